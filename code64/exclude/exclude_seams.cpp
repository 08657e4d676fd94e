// The least behaviour of the operations declared in exclude_seams.h.
#include "exclude_seams.h"

int32_t ApiGetStatusCore(uint32_t, SettingsContext*, uint32_t, void*, uint32_t) { return -1; }

