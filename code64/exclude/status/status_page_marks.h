// The set and verify handlers of the marks printed on every page: header
// and footer (id 47) and copy-protection patterns (id 55).
#pragma once

#include <cstdint>

struct SettingsContext;

// Id 47: date, page number and string by the flags (other bits cleared in
// the caller's structure), with their font; the margin function goes on.
int32_t SetHeaderFooterStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                              int32_t mode);
int32_t VerifyHeaderFooterStatus(SettingsContext* context, uint32_t statusId, const void* record,
                                 uint8_t* changedItems, int32_t mode);
// Id 55: mode 0 off, 1 copy guard, 2 pattern, 3 pattern with copy guard.
int32_t SetCopyProtectStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                             int32_t mode);
int32_t VerifyCopyProtectStatus(SettingsContext* context, uint32_t statusId, const void* record,
                                uint8_t* changedItems, int32_t mode);
