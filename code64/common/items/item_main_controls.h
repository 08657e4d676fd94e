// Finding the dialog control through which a setting item is chiefly
// edited, in the item main-control table.
#pragma once

#include <cstdint>

#include "items/constant_tables.h"

// The row of the item main-control table for the item, or null.
const ItemMainControl* FindItemMainControl(uint16_t itemId);
