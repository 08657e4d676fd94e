// Small one-line queries on a context's items and feature modules.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// The description node of the 16-bit name key (FindNodeByNameKey).
const uint8_t* GetItemNode(SettingsContext* context, uint16_t key);
// 0 for key 0 or no node; else whether the node's own first condition
// holds (IsOptionDisabled with option 0).
uint32_t IsItemIdConstrained(SettingsContext* context, uint16_t key);
// The next option when the item node is of a list type (low byte of its
// UI type 1 or 2), else null.
const uint8_t* GetNextOptionNode(const uint8_t* itemNode, const uint8_t* optionNode);

// The stored value of items 1505 to 1536 (wdmCustomFunc0 to
// wdmCustomFunc31); 0 for any other id.
ULONG_PTR GetCustomFuncItemValue(SettingsContext* context, uint16_t id);
// Model function bit 15.
int IsModelFunction15On(SettingsContext* context);
// Stores the value in the item; the kind does not change the result.
uint32_t SetDeviceOptionItem(uint32_t kind, uint16_t item, ULONG_PTR value, SettingsContext* context);

// The driver's value in the section "Models" of the driver ini file (at
// most 32 characters) in the work area's model key; null when it is empty.
WCHAR* ReadModelList(SettingsContext* context);
