// The driver's DEVMODE of a printer in ANSI form for the Exc interface:
// the stored settings of the printer as a DEVMODEA followed by the
// unchanged private part.
#pragma once

#include <cstdint>

#include "exclude/support/tplx_api.h"

// Bytes of the wide DEVMODE (public part and private part).
constexpr int kDriverDevmodeBytes = 1236;

// Turns the wide DEVMODE `devmode` (kDriverDevmodeBytes) into its ANSI
// form in `out` (kDriverDevmodeAnsiBytes): dmSize 64 bytes less, the form
// name converted, everything after it copied unchanged, and the printer
// name cut at 31 bytes on a character boundary as the device name. 1, or
// 0 when the sizes the DEVMODE states do not match its form.
int MakeAnsiDevmode(const uint8_t* devmode, const char* printerName, uint8_t* out);
// The driver DEVMODE of a printer in ANSI form, after the size and flag
// tests: the printer's stored settings as the flag-1 retrieval builds them.
// 0, or -1 when the printer, its context or the retrieval fails.
int ExcGetDriverDevmodeCore(const char* printerName, int size, DEVMODEA* buffer);
