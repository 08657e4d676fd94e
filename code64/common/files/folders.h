// Folders of the driver package.
#pragma once

#include "win/types.h"

// The folder of the printer's driver file with a trailing backslash
// (level-3 driver path without its file part), else the system folder's
// spool\drivers\w32x86\2\ folder; a path that would not fit 260
// characters gives the empty text. Returns the buffer (260 characters),
// null when none was given.
WCHAR* GetDriverFolderOfPrinter(HANDLE printer, WCHAR* buffer);
