// Least behaviour of the operations the paper rules call before their own
// modules exist.
#include "rules/rules_seams.h"

uint16_t AdjustOutputResolution(SettingsContext* /*context*/, uint32_t /*which*/) { return 0; }
