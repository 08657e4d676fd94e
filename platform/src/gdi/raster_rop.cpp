// ROP3 evaluation: the general sum of the code's minterms, with direct loops
// for the codes drawing uses most.
#include "gdi/raster_rop.h"

namespace standin::raster {

bool RopUsesSource(BYTE rop3) { return (((rop3 >> 2) ^ rop3) & 0x33) != 0; }
bool RopUsesPattern(BYTE rop3) { return (((rop3 >> 4) ^ rop3) & 0x0F) != 0; }
bool RopUsesDest(BYTE rop3) { return (((rop3 >> 1) ^ rop3) & 0x55) != 0; }

ULONG Rop3(BYTE rop3, ULONG p, ULONG s, ULONG d) {
  ULONG result = 0;
  for (int i = 0; i < 8; ++i) {
    if (((rop3 >> i) & 1) == 0) continue;
    ULONG term = (i & 4) ? p : ~p;
    term &= (i & 2) ? s : ~s;
    term &= (i & 1) ? d : ~d;
    result |= term;
  }
  return result;
}

void RopRow(BYTE rop3, const ULONG* p, const ULONG* s, ULONG* d, LONG n, ULONG mask) {
  switch (rop3) {
    case 0x00:
      for (LONG i = 0; i < n; ++i) d[i] = 0;
      return;
    case 0xFF:
      for (LONG i = 0; i < n; ++i) d[i] = mask;
      return;
    case 0xAA: return;
    case 0x55:
      for (LONG i = 0; i < n; ++i) d[i] = ~d[i] & mask;
      return;
    case 0xCC:
      for (LONG i = 0; i < n; ++i) d[i] = s[i] & mask;
      return;
    case 0x33:
      for (LONG i = 0; i < n; ++i) d[i] = ~s[i] & mask;
      return;
    case 0xF0:
      for (LONG i = 0; i < n; ++i) d[i] = p[i] & mask;
      return;
    case 0x88:
      for (LONG i = 0; i < n; ++i) d[i] &= s[i];
      return;
    case 0xEE:
      for (LONG i = 0; i < n; ++i) d[i] = (d[i] | s[i]) & mask;
      return;
    case 0x66:
      for (LONG i = 0; i < n; ++i) d[i] = (d[i] ^ s[i]) & mask;
      return;
    case 0x5A:
      for (LONG i = 0; i < n; ++i) d[i] = (d[i] ^ p[i]) & mask;
      return;
    default: {
      for (LONG i = 0; i < n; ++i) {
        ULONG pv = p != nullptr ? p[i] : 0;
        ULONG sv = s != nullptr ? s[i] : 0;
        d[i] = Rop3(rop3, pv, sv, d[i]) & mask;
      }
      return;
    }
  }
}

BYTE Rop3OfMix(ULONG r2) {
  if (r2 < 1 || r2 > 16) return 0xAA;
  // The R2 code less one is the truth table over (pen, destination): bit
  // pen * 2 + destination. The ROP3 repeats it for both source values.
  ULONG table = r2 - 1;
  BYTE rop3 = 0;
  for (int i = 0; i < 8; ++i) {
    int pen = (i >> 2) & 1;
    int dest = i & 1;
    if ((table >> (pen * 2 + dest)) & 1) rop3 = static_cast<BYTE>(rop3 | (1 << i));
  }
  return rop3;
}

}  // namespace standin::raster
