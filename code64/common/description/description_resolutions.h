// The lookups in the resolution table (the resolutions a printer offers
// now: ListResolutions, outside/capability_lists.h).
#pragma once

#include <cstdint>

struct ResolutionEntry;
struct SettingsContext;

// The table row of a non-zero id, or null.
const ResolutionEntry* FindResolutionById(uint16_t id);
// The resolution-lock id a stored lock value names: 600 and 1200, the dots
// settings of earlier builds stored, become their ids 3 and 4; others stand.
uint32_t LockedResolutionIdOf(uint32_t stored);
// The id of the first row with both values; 0 when either is 0 or none.
uint16_t FindResolutionId(uint16_t xDpi, uint16_t yDpi);
// The id of the first row with that x; 0 when none.
uint16_t FindResolutionIdByX(uint16_t xDpi);
// The id of the first row after the row of `id` with that x; 0 when the id
// or the x is not found.
uint16_t FindNextResolutionIdByX(uint16_t xDpi, uint16_t id);
