// The printer's stored default DEVMODE (PRINTER_INFO_2 pDevMode) taken
// over the head of a context's settings image.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// When the printer's stored DEVMODE has a known dmSpecVersion,
// the public DEVMODE size and this driver's private size, copies it
// (public and private part) over the start of the context's settings
// image: true; false when there is none, it does not qualify or the
// context has no image of its own.
bool LoadPrinterDevmodeIfSameDriver(SettingsContext* context);
// LoadPrinterDevmodeIfSameDriver, then true only when the copied private
// part is this model's at this size (IsSameModelAndSize). A copy that
// fails that test stays in the image for the caller to rebuild.
bool LoadPrinterDevmode(SettingsContext* context);

// The printer's stored DEVMODE, as far as its own dmSize + dmDriverExtra
// go and no further than `size` bytes or the spooler's answer holds it,
// copied into `buffer` (zero-filled first): true; false when the printer
// has none or its header does not fit in what the spooler answered.
bool ReadPrinterDevmodeBytes(HANDLE printer, BYTE* buffer, uint32_t size);
