// Putting a setting item back to the default of its description node, the
// fall-back of every repair that finds a value it cannot keep.
#pragma once

#include <cstdint>

struct SettingItem;
struct SettingsContext;

// Writes the default of the item's active description node through the
// option path (SetItemOption; a text item gets the text of the default's
// string id). Items that hold neither a number nor a text are left alone.
// Returns the change word of the write, 0 when nothing was written.
uint32_t ResetItemToDefault(SettingsContext* context, SettingItem* row);
