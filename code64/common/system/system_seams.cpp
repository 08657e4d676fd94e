// Least behaviour of the operations whose own modules come later.
#include "system/system_seams.h"

int GetCustomSizeRange(SettingsContext* /*context*/, const ControlRecord* /*control*/, int32_t* /*maximum*/,
                       int32_t* /*minimum*/) {
  return 0;
}

