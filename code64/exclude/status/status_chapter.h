// The set and verify handlers of the chapter status item (id 67): the
// chapter function's switch, and adding, deleting or clearing chapters
// through the chapter access.
#pragma once

#include <cstdint>

struct SettingsContext;

int32_t SetChapterStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                         int32_t mode);
int32_t VerifyChapterStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                            int32_t mode);
