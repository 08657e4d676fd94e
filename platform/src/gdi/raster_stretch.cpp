// Nearest-pixel stretching (rules and the dither in the header): column and
// row maps are computed once for the whole target rectangle, so that a clip
// never shifts the sampling; each target row gathers its source values,
// converts or dithers them, and is combined like a block transfer.
#include "gdi/raster_stretch.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "gdi/raster_rop.h"

namespace standin::raster {

const BYTE kDitherMatrix[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

namespace {

struct Axis {
  int64_t low = 0;     // normalised start
  int64_t extent = 0;  // normalised size (up to 2^32 - 1)
  bool inverted = false;
};

Axis Normalise(LONG a, LONG b) {
  Axis axis;
  axis.inverted = b < a;
  axis.low = std::min(a, b);
  axis.extent = int64_t(std::max(a, b)) - std::min(a, b);
  return axis;
}

// Source offset (0 .. sourceExtent - 1) sampled by target offset i; the
// product needs more than 64 bits for rectangles spanning the whole range.
int64_t Sample(int64_t i, int64_t targetExtent, int64_t sourceExtent, bool mirrored) {
  __int128 j = (__int128(2) * i + 1) * sourceExtent / (__int128(2) * targetExtent);
  return mirrored ? sourceExtent - 1 - static_cast<int64_t>(j) : static_cast<int64_t>(j);
}

LONG Clamp(int64_t v, LONG size) { return static_cast<LONG>(std::clamp<int64_t>(v, 0, size - 1)); }

LONG PositiveModulo(LONG a, LONG m) {
  LONG r = a % m;
  return r < 0 ? r + m : r;
}

// A halftone level: a luminance of 0 .. 255 reaches the threshold
// 4 * d + 2 of dither cell d exactly when its level exceeds d.
BYTE HalftoneLevel(ULONG luminance) { return static_cast<BYTE>((luminance + 2) >> 2); }

constexpr uint64_t kHighBits = 0x8080808080808080u;
constexpr uint64_t kLowBits = 0x0101010101010101u;
// Multiplied by eight bits each at the bottom of its byte, gathers them
// into the top byte, the first byte's bit highest.
constexpr uint64_t kGatherBits = 0x8040201008040201u;

// Writes n one-bit pixels of row y from x on: pixel k is set where its
// luminance reaches threshold k mod 8 (thresholds start at pixel x).
// Pixels up to a byte boundary and after the last whole byte go through
// the row writer. Each whole byte is eight compares at once: with the
// pixels' levels (0 .. 64) in the bytes of a word and each byte's high bit
// set, subtracting each pixel's dither cell plus one (1 .. 64) keeps the
// high bit of a byte exactly where the level exceeds the cell, and no byte
// borrows from the next.
void PackHalftoneRow(const Bitmap& t, LONG x, LONG y, size_t n, const ULONG* luminance, const BYTE* levels,
                     const ULONG thresholds[8]) {
  size_t k = 0;
  auto single = [&](size_t i) {
    ULONG v = luminance[i] >= thresholds[i & 7] ? 1 : 0;
    WriteRow(t, x + static_cast<LONG>(i), y, 1, &v);
  };
  for (; k < n && ((x + static_cast<LONG>(k)) & 7) != 0; ++k) single(k);
  uint64_t cells = 0;
  for (size_t i = 0; i < 8; ++i) cells |= uint64_t((thresholds[(k + i) & 7] - 2) / 4 + 1) << (8 * i);
  BYTE* row = RowAt(t, y);
  for (; k + 8 <= n; k += 8) {
    const BYTE* v = levels + k;
    uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&word, v, sizeof word);  // byte i of the word is v[i]
    } else {
      for (size_t i = 0; i < 8; ++i) word |= uint64_t(v[i]) << (8 * i);
    }
    uint64_t reached = ((word | kHighBits) - cells) & kHighBits;
    row[(x + static_cast<LONG>(k)) >> 3] = static_cast<BYTE>((((reached >> 7) & kLowBits) * kGatherBits) >> 56);
  }
  for (; k < n; ++k) single(k);
}

}  // namespace

bool StretchBlt(const StretchArgs& a, const Clip& clip) {
  if (a.target == nullptr || BitsPerPixel(a.target->format) == 0) return false;
  const Bitmap& t = *a.target;
  BYTE fg = static_cast<BYTE>(a.rop4 & 0xFF);
  BYTE bg = static_cast<BYTE>((a.rop4 >> 8) & 0xFF);
  bool masked = a.mask != nullptr && fg != bg;
  bool useSource = RopUsesSource(fg) || (masked && RopUsesSource(bg));
  bool usePattern = RopUsesPattern(fg) || (masked && RopUsesPattern(bg));
  if (useSource && (a.source == nullptr || BitsPerPixel(a.source->format) == 0)) return false;
  if (usePattern && a.brush == nullptr) return false;
  if (masked && (a.mask->format != BMF_1BPP || a.mask->width <= 0 || a.mask->height <= 0)) return false;

  Axis tx = Normalise(a.targetRect.left, a.targetRect.right);
  Axis ty = Normalise(a.targetRect.top, a.targetRect.bottom);
  Axis sxAxis = Normalise(a.sourceRect.left, a.sourceRect.right);
  Axis syAxis = Normalise(a.sourceRect.top, a.sourceRect.bottom);
  if (tx.extent == 0 || ty.extent == 0) return true;
  if (useSource && (sxAxis.extent == 0 || syAxis.extent == 0 || a.source->width <= 0 || a.source->height <= 0)) {
    return true;
  }
  bool mirrorX = tx.inverted != sxAxis.inverted;
  bool mirrorY = ty.inverted != syAxis.inverted;
  // Without a source the mask alone is sampled over the source rectangle's
  // extent (or, with none, one to one).
  int64_t sw = sxAxis.extent > 0 ? sxAxis.extent : tx.extent;
  int64_t sh = syAxis.extent > 0 ? syAxis.extent : ty.extent;

  RECTL whole{static_cast<LONG>(tx.low), static_cast<LONG>(ty.low),
              static_cast<LONG>(std::min<int64_t>(tx.low + tx.extent, INT32_MAX)),
              static_cast<LONG>(std::min<int64_t>(ty.low + ty.extent, INT32_MAX))};
  RECTL targetBounds{0, 0, t.width, t.height};
  RECTL base;
  if (!IntersectRect(whole, targetBounds, &base)) return true;

  bool halftone = a.mode == HALFTONE && t.format == BMF_1BPP && useSource;
  const std::vector<RECTL> all{base};
  const std::vector<RECTL>& rects = clip.all ? all : clip.rects;

  // Per clip rectangle, the source and mask column of each target column
  // (the clamp done once); per source row read, its values (and for a
  // halftone their luminance, each source pixel converted once however
  // often it is sampled).
  // Values of the target's format already need no conversion.
  bool identity = useSource && !halftone && IsIdentityConversion(a.source->format, t.format, a.translation);
  // A plain copy writes a target row from its source row alone, so a row
  // that samples the same source row as the row above is that row's bytes
  // again (a halftone depends on the row, a copy within one bitmap may
  // have changed its source).
  int targetBits = BitsPerPixel(t.format);
  bool plainCopy = useSource && !masked && !halftone && fg == 0xCC && targetBits >= 8 && t.format != BMF_16BPP &&
                   a.source->scan0 != t.scan0;
  // A plain halftone copy to one bit a pixel packs its bits straight into
  // the row's whole bytes.
  bool packHalftone = halftone && !masked && fg == 0xCC;
  std::vector<size_t> sourceColumns, maskColumns;
  std::vector<ULONG> sourceRow, gathered, maskRow, maskBits;
  std::vector<BYTE> levels;  // of the gathered row, for a packed halftone
  RowScratch scratch;
  for (const RECTL& c : rects) {
    RECTL r;
    if (!IntersectRect(base, c, &r)) continue;
    LONG w = r.right - r.left;
    size_t n = static_cast<size_t>(w);
    sourceColumns.resize(useSource ? n : 0);
    maskColumns.resize(masked ? n : 0);
    for (LONG x = r.left; x < r.right; ++x) {
      int64_t offset = Sample(int64_t(x) - tx.low, tx.extent, sw, mirrorX);
      size_t k = static_cast<size_t>(x - r.left);
      if (useSource) sourceColumns[k] = static_cast<size_t>(Clamp(sxAxis.low + offset, a.source->width));
      if (masked) maskColumns[k] = static_cast<size_t>(Clamp(int64_t(a.maskPoint.x) + offset, a.mask->width));
    }
    gathered.resize(n);
    levels.resize(packHalftone ? n : 0);
    maskBits.resize(n);
    LONG lastSourceY = -1;
    LONG lastMaskY = -1;
    for (LONG y = r.top; y < r.bottom; ++y) {
      int64_t jy = Sample(int64_t(y) - ty.low, ty.extent, sh, mirrorY);
      const ULONG* s = nullptr;
      if (useSource) {
        LONG syRow = Clamp(syAxis.low + jy, a.source->height);
        if (plainCopy && y > r.top && syRow == lastSourceY) {
          size_t bytes = n * static_cast<size_t>(targetBits / 8);
          int64_t from = static_cast<int64_t>(r.left) * (targetBits / 8);
          std::memcpy(RowAt(t, y) + from, RowAt(t, y - 1) + from, bytes);
          continue;
        }
        if (syRow != lastSourceY) {
          sourceRow.resize(static_cast<size_t>(a.source->width));
          ReadRow(*a.source, 0, syRow, a.source->width, sourceRow.data());
          if (halftone) {
            LuminanceOfValues(a.source->format, a.translation, sourceRow.data(), sourceRow.size());
          }
          lastSourceY = syRow;
          // The packed halftone only reads the gathered row, so it is
          // gathered once for the rows that sample one source row.
          if (packHalftone) {
            for (size_t k = 0; k < n; ++k) {
              gathered[k] = sourceRow[sourceColumns[k]];
              levels[k] = HalftoneLevel(gathered[k]);
            }
          }
        }
        if (!packHalftone) {
          for (size_t k = 0; k < n; ++k) gathered[k] = sourceRow[sourceColumns[k]];
        }
        if (halftone) {
          const BYTE* dither = kDitherMatrix[PositiveModulo(y - a.halftoneOrigin.y, 8)];
          ULONG thresholds[8];
          for (LONG i = 0; i < 8; ++i) thresholds[i] = 4u * dither[PositiveModulo(r.left + i - a.halftoneOrigin.x, 8)] + 2;
          if (packHalftone) {
            PackHalftoneRow(t, r.left, y, n, gathered.data(), levels.data(), thresholds);
            continue;
          }
          for (size_t k = 0; k < n; ++k) gathered[k] = gathered[k] >= thresholds[k & 7] ? 1 : 0;
        } else if (!identity) {
          ConvertValues(a.source->format, t.format, a.translation, gathered.data(), gathered.data(), w);
        }
        s = gathered.data();
      }
      const ULONG* m = nullptr;
      if (masked) {
        LONG my = Clamp(int64_t(a.maskPoint.y) + jy, a.mask->height);
        if (my != lastMaskY) {
          maskRow.resize(static_cast<size_t>(a.mask->width));
          ReadRow(*a.mask, 0, my, a.mask->width, maskRow.data());
          for (size_t k = 0; k < n; ++k) maskBits[k] = maskRow[maskColumns[k]];
          lastMaskY = my;
        }
        m = maskBits.data();
      }
      CombineRow(t, r.left, y, w, fg, bg, s, m, a.brush, scratch);
    }
  }
  return true;
}

}  // namespace standin::raster
