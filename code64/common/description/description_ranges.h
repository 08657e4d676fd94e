// Numeric ranges read from the description (the value records of "Numeric"
// nodes), the maximum copies, and the model's custom paper limits with the
// custom-size extents the capability answers give in 0.1 mm.
#pragma once

#include <cstdint>

struct SettingsContext;

// The minimum and maximum of a node that is "Numeric" (modifier bits
// aside) and has a value record: 1 and the outs that are given written; 0
// for any other node.
int GetNodeNumericRange(const uint8_t* node, int32_t* minimum, int32_t* maximum);

// The model record's custom paper limits in 1/1200 inch, {width, length}
// each: 1 when both outs are given, else 0 and nothing written.
int GetCustomPaperLimitsRaw(SettingsContext* context, int32_t* minimum, int32_t* maximum);
// One of those four limits (1/1200 inch).
int32_t GetMinCustomWidth(SettingsContext* context);
int32_t GetMaxCustomWidth(SettingsContext* context);
int32_t GetMinCustomLength(SettingsContext* context);
int32_t GetMaxCustomLength(SettingsContext* context);
// The custom-size extents in 0.1 mm as {width, length}: the maximum
// limits for a non-zero flag, else the minimum, converted up to 0.1 mm and
// held within the limits of items 937 and 938 taken in 0.1 mm whatever the
// display unit. 1; 0 for a null context or out.
int ComputePaperExtentLong(SettingsContext* context, int32_t* extent, int flag);

// The maximum of the "Numeric" node of item 12 (the twelfth row of the
// item table), else the model record's maximum copies.
int32_t GetMaxCopies(SettingsContext* context);
// 1 and the range of the item's active node when it is "Numeric" with a
// value record; 0 when neither out is given or it has none. Only the outs
// given are written.
int GetItemRange(SettingsContext* context, uint16_t id, int32_t* minimum, int32_t* maximum);
// The ranges of items 89 and 90 as 16-bit values, {89, 90} each: 1 when
// both items have ranges; 0 when neither out is given or either has none
// (nothing written then).
int GetScaleRange(SettingsContext* context, int16_t* minimum, int16_t* maximum);
// The ranges of a pair of margin items: 98/99, 96/97 and 691/692. An item
// is looked at only when one of its outs is given. 1, or 0 when no out is
// given or a looked-at item has no range.
int GetBindingMarginRange(SettingsContext* context, int32_t* minimum1, int32_t* maximum1, int32_t* minimum2,
                          int32_t* maximum2);
int GetShiftMarginRange(SettingsContext* context, int32_t* minimum1, int32_t* maximum1, int32_t* minimum2,
                        int32_t* maximum2);
int GetCreepMarginRange(SettingsContext* context, int32_t* minimum1, int32_t* maximum1, int32_t* minimum2,
                        int32_t* maximum2);
