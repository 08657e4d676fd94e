// Operations that the user paper lists call and whose own module comes
// later (the paper-size limits of the custom paper size module). Each has
// its real declaration and the least behaviour its callers need until its
// module replaces it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// The custom-size limits (1/1200 inch) of a tray and feed orientation for
// the width (isLength 0) or the length: 1 when a row was found. For now
// the limits cannot be read: 0 and the outs untouched.
int GetPaperSizeLimits(SettingsContext* context, int16_t tray, int16_t orientation, int32_t* maximum,
                       int32_t* minimum, int isLength);
