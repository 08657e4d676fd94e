// The shadow copy of the administrator's locked defaults and its two
// mirrors: printer data "LockDefaultData" and the printer's default
// section ("<printer name>.DefaultSection") of the model settings file.
#pragma once

#include <cstdint>

struct SettingsContext;

// Rebuilds the shadow copy: from the default section when it is present,
// else from "LockDefaultData" (validated over items 35-717, 10001-10442
// and 1496-1586); then writes it to "LockDefaultData" and to the default
// section. The values of the working image are the same afterwards. 1,
// or 0 when the working copy cannot be allocated or either write fails.
int RefreshDefaultSettings(SettingsContext* context);
// ValidateItemValue for every item of the id range that has a row, with
// its current value.
void ValidateItemRange(SettingsContext* context, uint16_t firstId, uint16_t lastId);
// True when the default section holds a non-empty key of item 35 and was
// read into the items (its main items, then 10001-10442 and 1496-1586).
bool ReadDefaultSection(SettingsContext* context);
// Writes the items to the default section; true when every write worked.
bool WriteDefaultSection(SettingsContext* context);
