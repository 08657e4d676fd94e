// The least behaviour of the operations declared in exclude_seams.h.
#include "exclude_seams.h"








int32_t ApiSetStatusCore(uint32_t, SettingsContext*, uint32_t, const void*, uint8_t*, int32_t) { return -1; }

int32_t GetAllCapabilities(uint32_t) { return 0; }

int32_t FreeAllCapabilities(void*) { return 1; }
