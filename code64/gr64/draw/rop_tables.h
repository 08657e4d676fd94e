// The translation between the engine's raster operations and mixes and the
// ROP3 byte the device is sent: the ROP3 of a ROP code, the mixes a ROP4
// equals when it uses no source, and the ROP3 sent for a mix.
#pragma once

#include <array>
#include <cstdint>

#include "win/ddi.h"

// The R2 mix a ROP3 equals when it uses no source; 0 for every other ROP3.
extern const std::array<uint8_t, 256> Rop3ToMixTable;
// The ROP3 sent for a mix code 0-16, the pen taken as the source operand.
// Mix 1 (R2_BLACK) gives 0xFF and mix 16 (R2_WHITE) gives 0x00, which is
// what the device expects for these two; keep them so.
extern const std::array<uint8_t, 17> MixToRop3Table;

// The ROP3 of a ROP code such as SRCCOPY (0xCC0020): bits 16-23.
uint8_t GetRop3(DWORD rop);
// The mixes of a ROP4: low byte the mix of bits 0-7, high byte the mix of
// bits 8-15, each 0 when that ROP3 is no mix.
uint16_t Rop4ToMix(ROP4 rop4);
// The ROP3 sent for a mix byte; 0xCC (SRCCOPY) for any value above 16.
uint8_t MixToRop3(uint8_t mix);
