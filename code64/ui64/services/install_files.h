// Install files of the interface DLL: the settings-file version check that
// decides whether the install defaults' user lists replace a file's own.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// 1 when the ini file's "KstVersion" (in the context's language section)
// is absent or of another major version than the driver's settings files,
// else 0 (also without a context or path). `missing`, when given, is set
// to 1 only when the version is absent, else 0. The second path is not
// read.
int CheckKstVersion(const WCHAR* iniPath, const WCHAR* unused, int* missing, SettingsContext* context);
