// The interface DLL's forms of the settings library's DEVMODE merge and
// default settings: the merge honours the compact settings block, applies
// the administrator locks on every system and asks the job-control DLL for
// its values on a prompted merge; the defaults follow the registered
// companion tools and the help file's language and write locked items too;
// a custom size taken from the DEVMODE is turned in landscape; the silent
// device query runs with this DLL's flags.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;

// The job-control values asked for on a merge with DM_PROMPT.
constexpr uint32_t kPromptJobControlMask = 0x789F;

int InterfaceApplySettingsState(SettingsContext* context, const DEVMODEW* devmode, uint32_t flags);
void InterfaceInitDerivedSettings(SettingsContext* context);
void InterfaceInitItemDefaults(SettingsContext* context);
int InterfaceGetSpecialPaperSize(SettingsContext* context, SIZE* size, uint32_t paperId, int kind);
int InterfaceQueryDeviceConfigSilently(SettingsContext* context);
