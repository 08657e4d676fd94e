// The resolution table lookups.
#include "description/description_resolutions.h"

#include "items/settings_image.h"

// Scans rows until the row whose id is 0, which ends the table, so an id of 0 could never match a
// row.
const ResolutionEntry* FindResolutionById(uint16_t id) {
  if (id == 0) return nullptr;
  for (const ResolutionEntry* row = GetResolutionTable(); row->id != 0; ++row) {
    if (row->id == id) return row;
  }
  return nullptr;
}

// For example, a stored 600 gives 3 and 1200 gives 4, while a stored 3 stays 3.
uint32_t LockedResolutionIdOf(uint32_t stored) {
  if (stored == 600) return 3;
  if (stored == 1200) return 4;
  return stored;
}

uint16_t FindResolutionId(uint16_t xDpi, uint16_t yDpi) {
  if (xDpi == 0 || yDpi == 0) return 0;
  for (const ResolutionEntry* row = GetResolutionTable(); row->id != 0; ++row) {
    if (row->xDpi == xDpi && row->yDpi == yDpi) return row->id;
  }
  return 0;
}

uint16_t FindResolutionIdByX(uint16_t xDpi) {
  for (const ResolutionEntry* row = GetResolutionTable(); row->id != 0; ++row) {
    if (row->xDpi == xDpi) return row->id;
  }
  return 0;
}

// The search starts one row past the row of `id`, so feeding each result back in walks every row
// with that x in table order.
uint16_t FindNextResolutionIdByX(uint16_t xDpi, uint16_t id) {
  const ResolutionEntry* row = FindResolutionById(id);
  if (row == nullptr) return 0;
  for (++row; row->id != 0; ++row) {
    if (row->xDpi == xDpi) return row->id;
  }
  return 0;
}
