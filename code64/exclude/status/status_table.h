// The status rows of the TPLXDrv interface: a main table for ids 1 to 80
// and an extended one for ids 257 to 269, each row with its supported
// flag, structure version, gating item, set, verify and get handlers and
// the setting items it touches.
#pragma once

#include <cstdint>

#include "exclude/support/api_versions.h"

struct SettingsContext;

// Set and verify handlers: (context, status id, caller's record, changed-
// item bitmap or null, mode) -> 1 done, -1 refused.
using StatusSetHandler = int32_t (*)(SettingsContext* context, uint32_t statusId, const void* record,
                                     uint8_t* changedItems, int32_t mode);
// Get handler: (context, status id, caller's record, structure version)
// -> the record's size, or -1.
using StatusGetHandler = int32_t (*)(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);

constexpr int kStatusWatchedItems = 8;

struct StatusItem {
  uint32_t id;
  uint32_t supported;
  uint32_t structureVersion;
  uint16_t gatingItem;  // 0 when none
  StatusSetHandler setHandler;
  StatusSetHandler verifyHandler;
  StatusGetHandler getHandler;
  uint16_t items[kStatusWatchedItems];  // 0 ends the list early
};


// The row of `id` under the limits of `version`: null for 0; the main row
// for 1 to the basic limit, the extended row for 257 to the extended
// limit; null otherwise.
const StatusItem* FindStatusItemOf(int32_t version, uint32_t id);
// Whether the row of `id` under the limits of `version` exists and is
// supported (the enabled ids' rule, ApiRowSupported).
bool IsStatusRowSupported(int32_t version, uint32_t id);
// FindStatusItemOf under the current API version.
const StatusItem* GetStatusItem(uint32_t id);
// The row of `id` under the current API version when it is supported;
// null otherwise, with the context's last error set: the printer error
// when there is no row, the id-disabled error when it is not supported.
const StatusItem* GetSupportedStatusItem(SettingsContext* context, uint32_t id);

// One structure version of an id with a version table: the structure's
// size in bytes and the lowest API version that may use it.
struct StatusVersionEntry {
  uint32_t size;
  uint32_t minApiVersion;
};

// The version table of `id` (entry 0 is {0, 0}, entry n is structure
// version n) and its entry count through `count`; null with count 0 for
// an id without one (ids 7, 8, 10, 11, 14, 16, 19, 28, 47, 56, 67 have one).
const StatusVersionEntry* GetStatusVersionTable(uint32_t id, uint32_t* count);
