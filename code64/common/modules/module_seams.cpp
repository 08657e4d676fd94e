// Least behaviour of the operations whose own modules come later.
#include "modules/module_seams.h"

#include "context/context.h"

// Each handler returns 0 and reads none of its arguments, the answer the general module's handlers
// give for a code they do not handle.
int32_t WatermarkModuleEvent(SettingsContext*, uint16_t, void*) { return 0; }
int32_t ColorMatchModuleEvent(SettingsContext*, uint16_t, void*) { return 0; }
int32_t ColorMatchModuleNotify(SettingsContext*, uint32_t, void*, void*) { return 0; }
int32_t PaperSizeModuleNotify(SettingsContext*, uint32_t, void*, void*) { return 0; }
int32_t ChapterModuleEvent(SettingsContext*, uint16_t, void*) { return 0; }
int32_t ChapterModuleNotify(SettingsContext*, uint32_t, void*, void*) { return 0; }
int32_t FontModuleNotify(SettingsContext*, uint32_t, void*, void*) { return 0; }
int32_t GeneralModuleEvent(SettingsContext*, uint16_t, void*) { return 0; }
int32_t GeneralModuleNotify(SettingsContext*, uint32_t, void*, void*) { return 0; }

// For every id, so each judge-hook item of the colour-matching and general groups reads as 0.
int32_t EvalCmmJudgeHook(SettingsContext*, uint16_t) { return 0; }
int32_t EvalGeneralJudgeHook(SettingsContext*, uint16_t) { return 0; }

