// Operations that the paper rules call and whose own modules come later
// (the resolution fit). Each has its real declaration and the least
// behaviour the rules need until its module replaces it.
#pragma once

#include <cstdint>

struct SettingsContext;

// Fits the resolution (which = 0: dmPrintQuality, else xdmDstResolutionW)
// to the resolution lock and the paper extent in the ceiling-lock form and
// returns the resolution the caller must force, 0 for none. For now no
// change is ever needed: 0, and nothing is written.
uint16_t AdjustOutputResolution(SettingsContext* context, uint32_t which);
