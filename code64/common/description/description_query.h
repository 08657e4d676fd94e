// Questions asked of a compiled printer description by item id: the node
// of an item (direct slot or list walk), its type, default and options,
// nodes by name key, rule groups, the per-option conditions of a rule
// group and the custom-media rows. Records are in pointer form (layout in
// description_layout.h) and are shared read-only by every context; a
// missing node, block or record is answered with null, 0 or -1.
#pragma once

#include <cstdint>

#include "win/types.h"

struct CustomMediaItemRow;
struct SettingItem;
struct SettingsContext;

// The item node of an id in a description header (pointer form): its direct
// slot, or for an id without one the first node of the item list; null when
// the header is null or the item has no node.
const uint8_t* FindImageItemNode(const uint8_t* header, uint16_t id);
// Default of an item read from a description header without a context: the
// option code at the default index for list types, the Boolean value, the
// numeric default or the first u16 of a string record; 0 without a node or
// record. Works on the header a compile is still building.
int32_t GetImageItemDefault(uint16_t id, const uint8_t* header);
// The same default read from a node; 0 for a null node.
int32_t GetNodeDefault(const uint8_t* node);

// The header of the context's description; null for a context without one.
const uint8_t* GetDescriptionHeader(const SettingsContext* context);

// The node of an id in the context's description (FindImageItemNode); null
// for id 0, without a description or when the item has no node.
const uint8_t* FindItemNode(uint16_t id, const SettingsContext* context);

// The node that applies now: FindItemNode, except for items 340 and 341,
// whose node is chosen with item 1049 set to 1 (SelectItemNode with flag
// 1); item 1049 is written back to its old value through the ordinary item
// write, so it ends marked as written.
const uint8_t* FindActiveItemNode(uint16_t id, SettingsContext* context);
// Among the nodes of the id, the first whose tested conditions do not
// hold: its direct-slot node, else the first node of the item list with the
// id and linked key 0. Flags 1 test the first condition, 2 the second, 0
// none. Null when there is none.
const uint8_t* SelectItemNode(uint16_t id, SettingsContext* context, uint32_t flags);
// FindActiveItemNode of the item in the 0-based row of the item table;
// null for a row out of range.
const uint8_t* FindActiveItemNodeByRow(SettingsContext* context, uint32_t row);

// By id, on the node that applies now (FindActiveItemNode, which for items
// 340 and 341 writes item 1049 and puts it back):
// the node's rule group, or null;
const uint8_t* GetItemConditionBlock(uint16_t id, SettingsContext* context);
// the UI type without the modifier bits 0x1000 and 0x2000, or as stored;
// 0 without a node;
uint16_t GetItemUiType(uint16_t id, SettingsContext* context);
uint16_t GetItemRawUiType(uint16_t id, SettingsContext* context);
// the default (GetNodeDefault); 0 without a node;
int32_t GetItemDefault(uint16_t id, SettingsContext* context);
// the option list or value record; when `defaultIndex` is given and the
// type has bit 0 set the default option index is written to it. Null (and
// `defaultIndex` unchanged) without a node;
const uint8_t* GetItemOptionList(uint16_t id, SettingsContext* context, int16_t* defaultIndex);
// the number of options: 0 for "Boolean", "Numeric" and "String", -1
// without a node.
int32_t CountItemOptions(uint16_t id, SettingsContext* context);

// Fields of a node; 0 or null for a null node.
const uint8_t* GetNodeConditionBlock(const uint8_t* node);
const uint8_t* GetNodeOptions(const uint8_t* node);
uint16_t GetNodeItemId(const uint8_t* node);
uint16_t GetNodeNameKey(const uint8_t* node);
uint16_t GetNodeLinkedKey(const uint8_t* node);
uint16_t GetNodeRawUiType(const uint8_t* node);
// The next option of a list and an option's code (low 16 bits).
const uint8_t* GetNextOption(const uint8_t* option);
uint16_t GetOptionCode(const uint8_t* option);

// The code of the option the node lists for an item's option `code`: the
// same code's option when the node lists it, else the option of the code
// the item's other option list gives the same value (the description
// names a layout option once, by its upright code, while on a landscape
// page the item maps its value to the turned picture's code). Null when
// the node lists neither.
const uint8_t* FindDescribedOption(SettingsContext* context, const SettingItem* row, const uint8_t* node,
                                   ULONG_PTR code);

// Length of a linked list whose link is its first field; 0 for null.
int32_t CountListNodes(const uint8_t* list);

// The first node of the item list whose name key equals `nameKey`, or null.
const uint8_t* FindNodeByNameKey(uint16_t nameKey, const SettingsContext* context);
// The name other modules call the same lookup by.
inline constexpr auto& FindNodeByNameKeyAlias = FindNodeByNameKey;

// The first rule group of the description's list with the name key, or
// null (also for a description without rule groups).
const uint8_t* FindRuleGroup(uint16_t nameKey, const SettingsContext* context);
// The rule group's per-option conditions of the option code, or null.
const uint8_t* FindOptionConditions(const uint8_t* block, uint16_t optionCode);

// Fields of a rule group and of its per-option conditions: condition code
// or lists, null when absent or for a null record.
const uint8_t* GetBlockFirstCondition(const uint8_t* block);
const uint8_t* GetBlockSecondCondition(const uint8_t* block);
const uint8_t* GetBlockSwitchRules(const uint8_t* block);
const uint8_t* GetBlockActionRules(const uint8_t* block);
uint16_t GetBlockNameKey(const uint8_t* block);
const uint8_t* GetOptionFirstCondition(const uint8_t* optionConditions);
const uint8_t* GetOptionSecondCondition(const uint8_t* optionConditions);

// The custom-media row of an option code (13708 to 13723), or null.
const CustomMediaItemRow* FindCustomMediaRow(uint16_t optionCode);
