// The set handlers of the watermark status items: a watermark definition
// stored as the settings file's working stamp entry (id 16) and the
// choice of the stamp to print (id 17).
#pragma once

#include <cstdint>

struct SettingsContext;

// Id 16: every field is tested before the working entry is written; the
// live settings keep only the two stamp texts cleared. From version 3 a
// text stamp printed on two planes gets colour 0 in the caller's
// structure.
int32_t SetWatermarkStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                           int32_t mode);
// Id 17: stamp n + 1 of the capability's list, or 256 for the working
// entry, with the watermark switch at offset 28.
int32_t SetWatermarkSelectStatus(SettingsContext* context, uint32_t statusId, const void* record,
                                 uint8_t* changedItems, int32_t mode);
