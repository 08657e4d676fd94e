// The resolutions a printer offers now, read from the description's nodes
// of items 38 (dpi values) and 152 (resolution ids) against the current
// settings, and the lookups in the resolution table.
#pragma once

#include <cstdint>

struct ResolutionEntry;
struct SettingsContext;

// Kinds of ListResolutions: resolution ids, or pairs {x dpi, y dpi}.
constexpr int kListResolutionIds = 1;
constexpr int kListResolutionPairs = 0;

// Hook event that asks the feature modules whether disabled resolutions
// are listed too (a module sets its u64 parameter non-zero).
constexpr uint32_t kNotifyListAllResolutions = 30;

// Lists the enabled resolutions into `out` (i32 entries; a pair takes two)
// and returns the number of ids or pairs. Falls back to the model's default
// resolution (its id, or its pair). A null `out` only counts; callers size
// `out` by a counting call first, and no more entries are written than the
// count asks for.
int32_t ListResolutions(SettingsContext* context, int32_t* out, int kind);
// ListResolutions with kind 1.
int32_t ListResolutionIds(SettingsContext* context, int32_t* out);

// The table row of a non-zero id, or null.
const ResolutionEntry* FindResolutionById(uint16_t id);
// The id of the first row with both values; 0 when either is 0 or none.
uint16_t FindResolutionId(uint16_t xDpi, uint16_t yDpi);
// The id of the first row with that x; 0 when none.
uint16_t FindResolutionIdByX(uint16_t xDpi);
// The id of the first row after the row of `id` with that x; 0 when the id
// or the x is not found.
uint16_t FindNextResolutionIdByX(uint16_t xDpi, uint16_t id);
