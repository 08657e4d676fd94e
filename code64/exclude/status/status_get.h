// Reading status items through TPLXDrvGetStatus: the get core that finds
// the row, opens the printer and settles the structure version, and the
// helpers every getter shares (record fields, texts, versions and the
// capability questions asked on the request's own handle).
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

struct SettingsContext;
struct StatusVersionEntry;

// The body of TPLXDrvGetStatus after the handle and enabled-id tests: the
// structure's size in bytes or -1 (last error as the getter left it). A
// given structure gets its version field written once the getter ran.
int32_t GetStatusItemCore(uint32_t handle, SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
// 0 when the requested version is 0 or the row's, 1 when it is older, 2
// when it is newer (unsigned comparison).
int CompareStatusVersion(uint32_t statusId, uint32_t rowVersion, uint32_t requested);

// ---- For the getters.

// The version-table entry of `version` when the current API version may
// use it; null with last error 6 otherwise (or for a version past the
// table, which the core has already refused).
const StatusVersionEntry* CheckStatusVersion(SettingsContext* context, uint32_t statusId, uint32_t version);
// Asks capability `capsId` through the capability frame on the handle of
// the get that is running (0 outside one). The capability's answer.
int32_t AskStatusCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 1 when that capability answers neither 0 nor -1.
int IsStatusCapsOffered(SettingsContext* context, uint32_t capsId);

// Record fields at byte offsets of the caller's structure.
void PutStatusU32(void* record, size_t offset, uint32_t value);
void PutStatusI16(void* record, size_t offset, int16_t value);
uint32_t GetStatusU32(const void* record, size_t offset);
void ClearStatusBytes(void* record, size_t offset, size_t count);
// The 32-bit value of an item as the status structures carry it.
uint32_t GetStatusItemValue(SettingsContext* context, uint16_t item);
// Converts a wide text to ANSI and copies it into the field of
// `fieldBytes` bytes when it has `minChars` to `maxChars` characters and
// fits with its NUL after conversion (a double-byte character takes two
// bytes): true when copied; otherwise the field is left as it was.
bool PutStatusText(void* record, size_t offset, size_t fieldBytes, const WCHAR* text, size_t minChars, size_t maxChars);
// The same for an item's text.
bool PutStatusItemText(SettingsContext* context, void* record, size_t offset, size_t fieldBytes, uint16_t item,
                       size_t minChars, size_t maxChars);
// Runs the handler of capability `capsId`'s row directly, outside the
// frame (no gate, no printer of its own): its answer, 0 without a row or
// handler.
int32_t ComputeStatusCaps(SettingsContext* context, uint32_t capsId, void* buffer);
