// Pixel conversion between the raster core's formats through a
// translation table.
//
// A source value becomes a target value by these rules:
// - Indexed source (1, 4, 8 bits) with a table: entry i of the table is the
//   target value of index i (a device colour for a 16/24/32-bit target, an
//   index for an indexed one); an index past the table gives 0.
// - Indexed source without a table: an indexed target takes the index as it
//   is (cut to its bits); an RGB target takes the grey ramp
//   i * 255 / (2^bits - 1) in each channel.
// - RGB source (16, 24, 32 bits): its device colour; the table is not
//   consulted. An RGB target takes the colour; an indexed target takes the
//   nearest entry of the target palette when one is given (least squared
//   distance, the first of equals), else its luminance: 1 bit white (1) when
//   the luminance is 128 or more, 4 bits luminance / 17, 8 bits luminance.
// Luminance is (30 R + 59 G + 11 B + 50) / 100.
#pragma once

#include "gdi/raster_bitmap.h"

namespace standin::raster {

struct Translation {
  const ULONG* table = nullptr;  // source index -> target value
  ULONG count = 0;
  const ULONG* targetPalette = nullptr;  // colours of a target's indices
  ULONG targetCount = 0;
  const ULONG* sourceColors = nullptr;  // colours of the source's indices
  ULONG sourceCount = 0;
};

ULONG Luminance(ULONG color);
// True when converting needs no work: same format and no table that could
// change a value (RGB sources ignore tables; an identity table counts as
// none).
bool IsIdentityConversion(ULONG sourceFormat, ULONG targetFormat, const Translation* t);
// Converts n source values to target values (in and out may be the same
// array).
void ConvertValues(ULONG sourceFormat, ULONG targetFormat, const Translation* t, const ULONG* in, ULONG* out, LONG n);
// The device colour a source value stands for, for halftoning: an indexed
// value takes its source colour, else its table entry, else the grey ramp.
ULONG ColorOfValue(ULONG sourceFormat, const Translation* t, ULONG value);
// Replaces n source values by the luminance of the colours they stand for
// (ColorOfValue, then Luminance).
void LuminanceOfValues(ULONG sourceFormat, const Translation* t, ULONG* values, size_t n);

}  // namespace standin::raster
