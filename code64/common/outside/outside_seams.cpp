// Least behaviour of the operations whose own modules come later.
#include "outside/outside_seams.h"

#include "context/context.h"

int GetPaperSizeLimits(SettingsContext* /*context*/, int16_t /*tray*/, int16_t /*orientation*/, int32_t* /*maximum*/,
                       int32_t* /*minimum*/, int /*isLength*/) {
  return 0;
}
