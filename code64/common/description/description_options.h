// What the description says about one item as a whole: whether it
// describes the item at all and whether the duplex unit is installed (the
// values of its enabled options: ListItemOptionValues, rules/condition_eval.h).
#pragma once

#include <cstdint>

struct SettingsContext;

// 1 when the item has an active node whose stored UI type is not
// "TypeUnknown"; the second argument is not read.
int IsItemInDescription(SettingsContext* context, uint32_t reserved, uint16_t id);
// 1 when item 10014 (the duplex unit) is non-zero.
int IsDuplexUnitInstalled(SettingsContext* context);
