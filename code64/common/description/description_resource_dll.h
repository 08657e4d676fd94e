// The name of the UI resource DLL that the description names.
#pragma once

#include "win/types.h"

struct SettingsContext;

// The description's UI resource DLL name (the "UIResDLLName" statement),
// owned by the description; null without a description or a name.
const WCHAR* GetResourceDllName(SettingsContext* context);
