// Texts the driver keeps in the printer's data.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Reads the printer data value "HelpFileName" of the context's printer
// into the buffer of `byteSize` bytes, always terminated: 1 when read, 0
// for a null buffer, a size below one character or a failed read (the
// buffer is then empty).
int ReadHelpFileNameData(WCHAR* buffer, uint32_t byteSize, SettingsContext* context);
