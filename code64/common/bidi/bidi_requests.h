// The requests of a conversation with the printer and the setting items
// their answers fill: trays with their papers, media, locks and default
// trays, fitted options, memory, versions, two-colour printing, custom
// media and the status requests. Every answer is read within its own
// length: a short answer gives 0 (or an empty name) for what it lacks.
#pragma once

#include <cstdint>

#include "bidi/bidi_api.h"
#include "modules/feature_modules.h"
#include "rules/device_code_maps.h"

struct SettingsContext;

// Request codes of SendRequest.
constexpr uint32_t kBidiRequestTrays = 1;
constexpr uint32_t kBidiRequestFunctions = 2;
constexpr uint32_t kBidiRequestSystemVersion = 8;
constexpr uint32_t kBidiRequestMemory = 11;
constexpr uint32_t kBidiRequestTrayPapers = 20;
constexpr uint32_t kBidiRequestTrayMedia = 21;
constexpr uint32_t kBidiRequestTrayFlags = 23;
constexpr uint32_t kBidiRequestCustomMedia = 80;
constexpr uint32_t kBidiRequestCustomMediaTypes = 81;
constexpr uint32_t kBidiRequestCustomMediaNames = 82;
constexpr uint32_t kBidiRequestCustomMediaCharSets = 83;
constexpr uint32_t kBidiRequestTwoColor = 90;

// Status kinds of SendStatusRequest.
constexpr uint32_t kBidiStatusMemoryType = 258;
constexpr uint32_t kBidiStatusEmulationVersion = 2;
constexpr uint32_t kBidiStatusOther = 259;


// Flag-word bits of request 23 and bits of the bidi function byte.
constexpr uint32_t kTrayFlagLocked = 0x1;
constexpr uint32_t kTrayFlagCover = 0x4;
constexpr uint32_t kTrayFlagMark = 0x8;
constexpr uint32_t kTrayFlagBackCover = 0x200;
constexpr uint8_t kBidiFuncCover = 0x1;
constexpr uint8_t kBidiFuncMark = 0x2;
constexpr uint8_t kBidiFuncChapterSep1 = 0x4;
constexpr uint8_t kBidiFuncChapterSep2 = 0x8;
constexpr uint8_t kBidiFuncChapterSep3 = 0x10;
constexpr uint8_t kBidiFuncBackCover = 0x40;

// Bytes kept of one custom-media name, and the bytes asked per medium.
constexpr uint32_t kCustomMediaNameBytes = 256;
constexpr uint32_t kCustomMediaNameSlot = 257;

// All configuration requests in order; on a failed group data block 2 is
// put back as it was. 1 on success, 0 on failure.
int RunDeviceConfigRequests(const BidiFunctionTable* table, uint64_t port, uint64_t request,
                            SettingsContext* context);
// Request 8, then the emulation-version status request; the result of
// request 8's group.
int RunDeviceStatusRequests(const BidiFunctionTable* table, uint64_t port, uint64_t request,
                            SettingsContext* context);

// One request group each: 1 also when the printer gives no answer, 0 only
// when a buffer cannot be allocated.
int QueryInstalledOptions(const BidiFunctionTable* table, uint64_t request, SettingsContext* context);
int QueryDeviceFunctions(const BidiFunctionTable* table, uint64_t request, SettingsContext* context);
int QueryPrinterMemory(const BidiFunctionTable* table, uint64_t request, SettingsContext* context);
int QuerySystemVersion(const BidiFunctionTable* table, uint64_t request, SettingsContext* context);
int QueryTwoColorSupport(const BidiFunctionTable* table, uint64_t request, SettingsContext* context);
int QueryDeviceOptionTable(const BidiFunctionTable* table, uint64_t request, SettingsContext* context);
// The status kinds 258, 2 and 259 (always 1), or kind 2 alone (0 only
// when its buffer cannot be allocated).
int QueryDeviceStatusBlob(const BidiFunctionTable* table, uint64_t port, uint64_t request, SettingsContext* context);
int QueryDeviceStatusOnly(const BidiFunctionTable* table, uint64_t port, uint64_t request, SettingsContext* context);

// Of the non-zero codes, the one earliest in the tray priority list; 0
// when none is listed. On equal positions the earlier entry wins.
int32_t PickPriorityTray(const int32_t* codes, uint32_t count);
