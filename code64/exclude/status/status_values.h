// The set and verify handlers of the single-value status items: plain
// values at offset 4, colour adjustments of the current adjustment object
// at offset 8 and the four plane switches. Each answers 1, or -1 when it
// refuses (the caller then reports last error 7).
#pragma once

#include <cstdint>

struct SettingsContext;

// Plain values: the u32 at offset 4 checked against the row's item and
// written, with the item's precondition and extra step.
int32_t SetPlainStatusValue(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                            int32_t mode);
int32_t VerifyPlainStatusValue(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                               int32_t mode);
// Colour adjustments: the i16 values from offset 8 (three for id 43)
// checked against the base items and written to the item of the current
// adjustment object.
int32_t SetColourAdjustStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                              int32_t mode);
int32_t VerifyColourAdjustStatus(SettingsContext* context, uint32_t statusId, const void* record,
                                 uint8_t* changedItems, int32_t mode);
// Plane use (id 35): cyan, magenta, yellow and black at offsets 4 to 16;
// all four 0 is refused.
int32_t SetPlaneUseStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                          int32_t mode);
int32_t VerifyPlaneUseStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                             int32_t mode);
