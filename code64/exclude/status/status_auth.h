// The set and verify handlers of authentication and load sharing: the
// authentication user and password (id 59), the authentication mode with
// its network key (60) and the load-share mode (61).
#pragma once

#include <cstdint>

struct SettingsContext;

int32_t SetAuthenticationStatus(SettingsContext* context, uint32_t statusId, const void* record,
                                uint8_t* changedItems, int32_t mode);
// Id 60: the two mode items go to printer data at once; when a write
// fails both items are put back (and a first write undone) before the
// refusal.
int32_t SetAuthModeStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                          int32_t mode);
int32_t VerifyAuthModeStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                             int32_t mode);
int32_t SetLoadShareStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                           int32_t mode);
int32_t VerifyLoadShareStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                              int32_t mode);
