// Operations that units and paper values call and whose own modules come
// later (paper geometry, user paper sizes). Each has its real declaration
// and the least behaviour its callers need until its module replaces it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct SettingsContext;

// The size range of a custom-size length or width control of the current
// dialog in 1/1200 inch: 1 when a row was found. For now no row: 0.
int GetCustomSizeRange(SettingsContext* context, const ControlRecord* control, int32_t* maximum, int32_t* minimum);

