// Least behaviour of the operations whose own modules come later.
#include "gr64/device/gr64_seams.h"

#include <cstring>

#include "context/context.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "win/spool.h"

const ControlRecord* FindCmmProfileControl(SettingsContext* /*context*/) { return nullptr; }
