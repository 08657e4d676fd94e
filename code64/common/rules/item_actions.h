// Running the action rules of the items' description nodes: for one item,
// or for every item of the context's table after settings were applied.
#pragma once

#include <cstdint>

struct SettingsContext;

// Runs the action rules of the item's active description node; the dialog
// id of an action that stops the run, else 0 (also without a node).
uint16_t ApplyItemActions(SettingsContext* context, uint16_t id);
// ApplyItemActions for every row of the context's item table that has an
// id and an active node, in table order; the number of rows of the table
// (0 without one).
int ApplyAllItemActions(SettingsContext* context);
