// Raster operations of the raster core: every ROP3 code evaluated from its
// truth table.
//
// A ROP3 code is the truth table of a function of three bits, pattern P,
// source S and destination D: the result for (P, S, D) is bit
// P * 4 + S * 2 + D of the code (so 0xCC copies the source, 0xF0 the
// pattern, 0xAA leaves the destination, 0x00 gives all zero bits, the black
// of every format, and 0xFF all one bits). Pixel values are combined bit by
// bit and cut to the bits of the target's format.
#pragma once

#include "win/types.h"

namespace standin::raster {

bool RopUsesSource(BYTE rop3);
bool RopUsesPattern(BYTE rop3);
bool RopUsesDest(BYTE rop3);
// The code applied to one value of each operand.
ULONG Rop3(BYTE rop3, ULONG p, ULONG s, ULONG d);
// d[i] = Rop3(rop3, p[i], s[i], d[i]) & mask for n values; p or s may be
// null when the code does not use that operand.
void RopRow(BYTE rop3, const ULONG* p, const ULONG* s, ULONG* d, LONG n, ULONG mask);
// The ROP3 of a mix's R2 code (R2_BLACK 1 .. R2_WHITE 16; the pen is the
// pattern operand), 0xAA (leave the target) for any other value.
BYTE Rop3OfMix(ULONG r2);

}  // namespace standin::raster
