// Paths that begin with a system-folder macro ("%SYSTEMDRIVE%",
// "%SYSTEMROOT%"), as settings files may name them, made into full paths.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Makes the path in `path` (a buffer of `length` characters) usable: a
// path with a drive letter is kept; "%SYSTEMDRIVE%" and "%SYSTEMROOT%" at
// its head (either letter case, whole path below 260 characters) are
// expanded in place. True when the buffer then holds a path; false for
// any other path, and with an empty buffer when an expansion failed.
bool ExpandSystemPathMacro(WCHAR* path, uint32_t length, SettingsContext* context);
// The drive of the system folder ("C:\") followed by `rest` as it stands;
// the buffer is empty when the folder cannot be read or the result would
// not fit.
void ExpandSystemDrivePath(WCHAR* buffer, uint32_t length, const WCHAR* rest, SettingsContext* context);
// The Windows folder, a backslash and `rest` as it stands; empty as above.
void ExpandSystemRootPath(WCHAR* buffer, uint32_t length, const WCHAR* rest, SettingsContext* context);
