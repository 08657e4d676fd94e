// The values of a command group's value nodes: the writers by UI type
// (option literal, switch literal, ratio value, item text) and the table of
// value kinds (the special-handling codes of the setting items), whose
// writers produce dates, names, paths, scaled margins, chapter lines,
// option texts and colour files.
#pragma once

#include <cstdint>

#include "gr64/pjl/pjl_output.h"
#include "win/types.h"

struct SettingItem;
struct SettingsContext;

// A value node being written: its description item, its setting item and
// the item's current value (GetItemOption).
struct PjlValueItem {
  SettingsContext* context;
  const uint8_t* node;
  SettingItem* row;
  ULONG_PTR value;
};

// Writers by UI type; each writes the item's before-text, the value and
// its after-text, and nothing at all when the value is absent. 0, except
// WriteItemStringValue: -1 when the item has no stored text at all.
int WriteOptionLiteral(PjlText* out, const PjlValueItem& item);
int WriteSwitchLiteral(PjlText* out, const PjlValueItem& item);
int WriteRatioValue(PjlText* out, const PjlValueItem& item);
int WriteItemStringValue(PjlText* out, const PjlValueItem& item);

// Writes the value by the item's value kind: 1 when the kind is one of the
// table's (even when it wrote nothing), 0 when the node goes on to the
// writers by UI type.
int WriteValueKind(PjlText* out, const PjlValueItem& item);

