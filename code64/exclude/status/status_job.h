// The set and verify handlers of the job-level status items: the job type
// with the identities and passwords it needs (id 10), the user id (26)
// and the one-off sub-commands (50). Texts are checked before anything is
// stored or handed to the job-control DLL; a text with a control byte is
// refused with last error 11.
#pragma once

#include <cstdint>

struct SettingsContext;

int32_t SetJobTypeStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                         int32_t mode);
int32_t VerifyJobTypeStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                            int32_t mode);
int32_t SetUserIdStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                        int32_t mode);
int32_t SetCommandStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                         int32_t mode);
int32_t VerifyCommandStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                            int32_t mode);
// The verify of the ids whose set leaves nothing to read back: 1.
int32_t VerifyStatusAlways(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                           int32_t mode);
