// What the description says about one item as a whole: whether it
// describes the item at all, the stored values of its enabled options, and
// whether the duplex unit is installed.
#pragma once

#include <cstdint>

struct SettingsContext;

// 1 when the item has an active node whose stored UI type is not
// "TypeUnknown"; the second argument is not read.
int IsItemInDescription(SettingsContext* context, uint32_t reserved, uint16_t id);
// The stored values (value-name rows) of the enabled options of a
// "PickOne" item, appended to `out` when given; their number, or -1 when
// none was appended, the node is missing or not "PickOne", or an option
// has no usable value-name row (entries may have been written by then).
// Callers size `out` by a counting call first.
int32_t ListItemOptionValues(SettingsContext* context, int32_t* out, uint16_t id);
// 1 when item 10014 (the duplex unit) is non-zero.
int IsDuplexUnitInstalled(SettingsContext* context);
