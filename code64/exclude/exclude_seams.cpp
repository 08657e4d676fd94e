// The least behaviour of the operations declared in exclude_seams.h.
#include "exclude_seams.h"







int RunApiEnableSteps(SettingsContext*, HANDLE) { return 1; }

int32_t ApiGetDevmodeCore(uint32_t, SettingsContext*, uint32_t, void*, const void*) { return -1; }

int32_t ApiGetCapsCore(uint32_t, SettingsContext*, uint32_t, void*) { return 0; }

int32_t ApiGetStatusCore(uint32_t, SettingsContext*, uint32_t, void*, uint32_t) { return -1; }

int32_t ApiSetStatusCore(uint32_t, SettingsContext*, uint32_t, const void*, uint8_t*, int32_t) { return -1; }

int32_t ApiSaveQualityCore(SettingsContext*) { return 0; }

int32_t ApiRestoreQualityCore(SettingsContext*) { return 0; }
