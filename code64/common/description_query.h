// Questions asked of a compiled printer description by item id.
#pragma once

#include <cstdint>

// The item node of an id in a description header (pointer form): its direct
// slot, or for an id without one the first node of the item list; null when
// the header is null or the item has no node.
const uint8_t* FindImageItemNode(const uint8_t* header, uint16_t id);
// Default of an item read from a description header without a context: the
// option code at the default index for list types, the Boolean value, the
// numeric default or the first u16 of a string record; 0 without a node or
// record. Works on the header a compile is still building.
int32_t GetImageItemDefault(uint16_t id, const uint8_t* header);
