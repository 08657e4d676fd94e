// Names for new entries of the person's lists whose names must differ
// (stamps, custom settings): a name that another entry has already gets
// the first free " (2)", " (3)", ... after it, as a person tells copies
// apart.
#pragma once

#include <functional>
#include <string>

#include "system/ini_value_form.h"
#include "win/types.h"

struct SettingsContext;
struct SettingItem;

// The first of "base (2)", "base (3)", ... "base (last)" that `taken`
// does not refuse, each in the form the lists read back
// (PutInReadBackForm), the base cut so that the whole name fits `room`
// bytes. Empty when none is free, the suffix alone does not fit, or
// memory runs out.
std::u16string FreeNumberedName(const std::u16string& base, int room, int last,
                                const std::function<bool(const std::u16string&)>& taken);

// Puts the text of the item `row` (a custom setting's name or comment as a
// person typed it) in the form the lists read back, cut to `room` bytes
// (PutInReadBackForm), so that it is checked as free and stored as it
// will read back. Returns the text as put; empty without the item or when
// memory runs out.
std::u16string PutItemInReadBackForm(SettingsContext* context, SettingItem* row, int room);
