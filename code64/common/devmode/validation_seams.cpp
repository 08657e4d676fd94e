// Least behaviour of the validation operations whose own modules come
// later.
#include "devmode/validation_seams.h"

int ValidateItemValue(uint16_t /*id*/, ULONG_PTR /*value*/, SettingsContext* /*context*/) { return 1; }

int ApplyDefaultFixups(BYTE* /*image*/, SettingsContext* context, uint32_t /*mode*/) {
  return context != nullptr ? 1 : 0;
}

int IsUserOrSpecialPaper(ULONG_PTR /*value*/) { return 0; }
