// Conversion of pixel values between formats (rules in the header).
#include "gdi/raster_convert.h"

namespace standin::raster {
namespace {

// Cuts a converted value to the bits a target pixel holds, for example 0x0F on a 4-bit target, so
// a table entry or index can never spill past the format.
ULONG TargetMask(ULONG format) { return AllOnesValue(format); }

// Scales the index, cut to the format's bits, to 0..255 and repeats it in blue, green and red; on
// 4 bits index 5 gives 5 * 255 / 15 = 85, so 0x555555. Only reached with an indexed format, whose
// all-ones value is never 0.
ULONG GreyRamp(ULONG format, ULONG index) {
  ULONG top = AllOnesValue(format);
  ULONG g = (index & top) * 255 / top;
  return g * 0x010101u;
}

// The nearest palette entry of a colour (least squared distance).
ULONG NearestIndex(ULONG color, const ULONG* palette, ULONG count) {
  ULONG best = 0;
  // -1 marks that no entry has been measured yet; the strict less-than below keeps the first of
  // equally near entries.
  int64_t bestDistance = -1;
  for (ULONG i = 0; i < count; ++i) {
    int64_t db = int64_t(color & 0xFF) - int64_t(palette[i] & 0xFF);
    int64_t dg = int64_t((color >> 8) & 0xFF) - int64_t((palette[i] >> 8) & 0xFF);
    int64_t dr = int64_t((color >> 16) & 0xFF) - int64_t((palette[i] >> 16) & 0xFF);
    int64_t d = db * db + dg * dg + dr * dr;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// An RGB colour as a value of an indexed target.
ULONG ColorToIndex(ULONG color, ULONG targetFormat, const Translation* t) {
  if (t != nullptr && t->targetPalette != nullptr && t->targetCount > 0) {
    // The palette may have more entries than the target has indices, so the found index is cut to
    // the target's bits.
    return NearestIndex(color, t->targetPalette, t->targetCount) & TargetMask(targetFormat);
  }
  // Without a palette the luminance picks the index; on 4 bits 255 / 17 = 15 is the top index and
  // luminance 100 gives 5.
  ULONG lum = Luminance(color);
  switch (targetFormat) {
    case BMF_1BPP: return lum >= 128 ? 1 : 0;
    case BMF_4BPP: return lum / 17;
    default: return lum;
  }
}

bool HasTable(const Translation* t) { return t != nullptr && t->table != nullptr; }

bool IsIdentityTable(const Translation* t, ULONG format) {
  // A shorter table is not an identity, since indices past it convert to 0; every index the format
  // can hold must map to itself.
  ULONG entries = AllOnesValue(format) + 1;
  if (t->count < entries) return false;
  for (ULONG i = 0; i < entries; ++i) {
    if (t->table[i] != i) return false;
  }
  return true;
}

// The luminance rule, for the calls of this file to inline.
ULONG LuminanceOfColor(ULONG color) {
  ULONG b = color & 0xFF;
  ULONG g = (color >> 8) & 0xFF;
  ULONG r = (color >> 16) & 0xFF;
  // The added 50 rounds the hundredths to the nearest whole: white gives 25550 / 100 = 255.
  return (30 * r + 59 * g + 11 * b + 50) / 100;
}

}  // namespace

ULONG Luminance(ULONG color) { return LuminanceOfColor(color); }

bool IsIdentityConversion(ULONG sourceFormat, ULONG targetFormat, const Translation* t) {
  if (sourceFormat != targetFormat) return false;
  if (!IsIndexedFormat(sourceFormat)) return true;
  // An RGB source ignores the table, so same-format RGB is always an identity; an indexed one
  // needs no table or an identity table.
  return !HasTable(t) || IsIdentityTable(t, sourceFormat);
}

void ConvertValues(ULONG sourceFormat, ULONG targetFormat, const Translation* t, const ULONG* in, ULONG* out, LONG n) {
  ULONG mask = TargetMask(targetFormat);
  if (IsIndexedFormat(sourceFormat)) {
    // At most 256 source values: look each one up once.
    ULONG lookup[256];
    // A power of two, 2, 16 or 256, so entries - 1 below masks any input to an index the lookup
    // holds.
    ULONG entries = AllOnesValue(sourceFormat) + 1;
    for (ULONG i = 0; i < entries; ++i) {
      if (HasTable(t)) {
        // Table entries win over the other rules; an index past the table becomes 0, and each
        // result is cut to the target's bits.
        lookup[i] = (i < t->count ? t->table[i] : 0) & mask;
      } else if (IsIndexedFormat(targetFormat)) {
        lookup[i] = i & mask;
      } else {
        lookup[i] = GreyRamp(sourceFormat, i);
      }
    }
    for (LONG k = 0; k < n; ++k) out[k] = lookup[in[k] & (entries - 1)];
    return;
  }
  if (!IsIndexedFormat(targetFormat)) {
    // RGB to RGB keeps the 24-bit colour; the packing for a 16-bit target happens when the row is
    // written.
    for (LONG k = 0; k < n; ++k) out[k] = in[k] & 0xFFFFFF;
    return;
  }
  // Runs of one colour are common: convert each new colour once.
  bool cached = false;
  ULONG lastColor = 0;
  ULONG lastValue = 0;
  for (LONG k = 0; k < n; ++k) {
    ULONG color = in[k] & 0xFFFFFF;
    // The flag is needed because the first colour may be 0 and would otherwise match the initial
    // lastColor; a run of 100 equal pixels costs one ColorToIndex.
    if (!cached || color != lastColor) {
      lastColor = color;
      lastValue = ColorToIndex(color, targetFormat, t);
      cached = true;
    }
    out[k] = lastValue;
  }
}

void LuminanceOfValues(ULONG sourceFormat, const Translation* t, ULONG* values, size_t n) {
  if (IsIndexedFormat(sourceFormat)) {
    // An indexed value goes through its colour first, so the source colours, then the table, then
    // the grey ramp decide its luminance.
    for (size_t i = 0; i < n; ++i) values[i] = Luminance(ColorOfValue(sourceFormat, t, values[i]));
    return;
  }
  // An RGB value is its colour.
  for (size_t i = 0; i < n; ++i) values[i] = LuminanceOfColor(values[i] & 0xFFFFFF);
}

ULONG ColorOfValue(ULONG sourceFormat, const Translation* t, ULONG value) {
  if (!IsIndexedFormat(sourceFormat)) return value & 0xFFFFFF;
  if (t != nullptr && t->sourceColors != nullptr) {
    // Source colours take precedence over the table; an index past either list stands for black.
    return value < t->sourceCount ? t->sourceColors[value] & 0xFFFFFF : 0;
  }
  if (HasTable(t)) return value < t->count ? t->table[value] & 0xFFFFFF : 0;
  return GreyRamp(sourceFormat, value);
}

}  // namespace standin::raster
