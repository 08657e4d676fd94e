// The drawing state of vector-mode calls: the device form of a call's
// brush, its colour operands, and the selection of brush, colour,
// background mode and ROP that writes a record only when the value differs
// from the one last sent on the page.
#pragma once

#include <cstdint>

#include "gr64/device/record_set.h"
#include "win/ddi.h"

struct TplxPdev;

// The device form of the call's brush: none without a brush; a pattern
// brush realised by the engine (which owns it) with the low bytes of the
// origin (0/0 without one), none when realising fails; a solid colour in
// the PDEV's solid slot. The host flag follows the brush's BR_HOST_ICM bit.
RealizedBrush* GetRealizedBrush(TplxPdev* pdev, SURFOBJ* target, BRUSHOBJ* brush, const POINTL* origin);
// Fills the mix, background mode (transparent when the background mix is
// R2_NOP) and third-colour flag of `state`; the caller fills the colours.
// Always 1.
int MakeSolidColorState(TplxPdev* pdev, MIX mix, ColorState* state, int thirdColorWanted);
// Exchanges bits 0-7 and 16-23 of the colour and clears bits 24-31.
uint32_t SwapRedBlue(uint32_t color);
// Swaps red and blue of the foreground and background colours, and of the
// third colour when it is not 0.
void SwapStateColors(ColorState* state);

// Each Select function writes its record when the page has none yet or the
// value differs from the last one sent, and remembers it. 1 when the
// device holds the value afterwards; 0 (nothing remembered) when the record
// cannot be reserved or the input is missing.
int SelectRop(TplxPdev* pdev, uint8_t rop3);
int SelectBackgroundMode(TplxPdev* pdev, uint8_t mode);
// A pattern brush is written every time, a solid one only after a pattern
// (or first on the page); a missing brush gives 0.
int SelectBrush(TplxPdev* pdev, const RealizedBrush* brush);
// Colours with red in bits 0-7 (after SwapStateColors). The host flag takes
// part in the comparison, so that colours corrected by the host and those
// the device corrects are never confused.
int SelectColor(TplxPdev* pdev, const ColorState* state);
