// DrvRealizeBrush and the device patterns of hatch and pattern brushes.
#include "gr64/draw/brushes.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "gr64/draw/draw_state.h"
#include "gr64/draw/images.h"
#include "gr64/device/pdev.h"
#include "gr64/device/record_set.h"

// The engine calls this through its own function type.
static_assert(std::is_same_v<decltype(&DrvRealizeBrush), PFN_DrvRealizeBrush>);
static_assert(kColorPatternBytes <= kBrushPatternBytes);

namespace {

constexpr uint32_t kMonoRowBytes = kPatternSide / 8;
constexpr uint32_t kColorRowBytes = kPatternSide * 3;
// The side of the patterns the engine hands out most: doubled when
// monochrome, repeated as they are when in colour.
constexpr LONG kSmallSide = 8;
// Hatch pixels are enlarged this many times each way.
constexpr uint32_t kHatchScale = kPatternSide / 8;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// The hatch styles' rows, one byte a row, the leftmost pixel in the high
// bit; 1 bits are the hatch lines.
constexpr BYTE kHatchTable[HS_DDI_MAX][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

// A pattern surface's pixel memory, rows in memory order.
struct PatternBits {
  const BYTE* bits;  // first byte of the memory
  size_t stride;
  LONG width;
  LONG height;
  ULONG format;
  bool bottomUp;
};

uint32_t BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

// False when the surface's fields do not describe pixel memory holding
// every row: no memory, an empty size, rows narrower than their pixels or
// memory shorter than the rows. Formats whose pixels are never read pass
// on their size alone.
bool ReadPattern(const SURFOBJ* pattern, PatternBits* out) {
  if (pattern == nullptr || pattern->sizlBitmap.cx < 1 || pattern->sizlBitmap.cy < 1) return false;
  out->bits = static_cast<const BYTE*>(pattern->pvBits);
  out->stride = static_cast<size_t>(std::llabs(int64_t{pattern->lDelta}));
  out->width = pattern->sizlBitmap.cx;
  out->height = pattern->sizlBitmap.cy;
  out->format = pattern->iBitmapFormat;
  out->bottomUp = (pattern->fjBitmap & BMF_TOPDOWN) == 0;
  uint32_t bpp = BitsPerPixel(out->format);
  if (bpp == 0) return true;
  uint64_t rowBytes = (uint64_t(out->width) * bpp + 7) / 8;
  return out->bits != nullptr && out->stride >= rowBytes &&
         uint64_t{out->stride} * uint64_t(out->height) <= uint64_t{pattern->cjBits};
}

const BYTE* RowOf(const PatternBits& p, LONG y) { return p.bits + size_t(y) * p.stride; }

bool IsSmall(const PatternBits& p) { return p.width == kSmallSide && p.height == kSmallSide; }

bool HasTable(const XLATEOBJ* xlate) {
  return xlate != nullptr && (xlate->flXlate & XO_TRIVIAL) == 0 && xlate->pulXlate != nullptr &&
         xlate->cEntries > 0;
}

// The translation of an index: the index itself without a table, 0 past
// the table's end.
uint32_t Translate(const XLATEOBJ* xlate, uint32_t index) {
  if (!HasTable(xlate)) return index;
  return index < xlate->cEntries ? xlate->pulXlate[index] : 0;
}

bool MonoPixel(const PatternBits& p, LONG x, LONG y) {
  return (RowOf(p, y)[x / 8] & (0x80 >> (x % 8))) != 0;
}

void SetMonoBit(BYTE* out, uint32_t x, uint32_t y) { out[y * kMonoRowBytes + x / 8] |= BYTE(0x80 >> (x % 8)); }

// The pixel as blue, green and red bytes.
void ColorPixel(const PatternBits& p, const XLATEOBJ* xlate, LONG x, LONG y, BYTE* bgr) {
  const BYTE* row = RowOf(p, y);
  uint32_t color = 0;
  switch (p.format) {
    case BMF_4BPP:
      color = Translate(xlate, (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2]) & 0x0F);
      break;
    case BMF_8BPP:
      color = Translate(xlate, row[x]);
      break;
    case BMF_16BPP: {
      // 5-5-5, each part scaled by 255 / 32: full intensity is 247.
      uint32_t v = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
      bgr[0] = BYTE((v & 0x1F) * 255 / 32);
      bgr[1] = BYTE(((v >> 5) & 0x1F) * 255 / 32);
      bgr[2] = BYTE(((v >> 10) & 0x1F) * 255 / 32);
      return;
    }
    case BMF_24BPP:
      std::memcpy(bgr, row + 3 * size_t(x), 3);
      return;
    case BMF_32BPP:
      std::memcpy(bgr, row + 4 * size_t(x), 3);
      return;
    default:
      break;
  }
  bgr[0] = BYTE(color);
  bgr[1] = BYTE(color >> 8);
  bgr[2] = BYTE(color >> 16);
}

// Exchanges row i with row 31 - i.
void TurnOver(BYTE* bits, uint32_t rowBytes) {
  BYTE row[kColorRowBytes];
  for (uint32_t i = 0; i < kPatternSide / 2; ++i) {
    BYTE* a = bits + i * rowBytes;
    BYTE* b = bits + (kPatternSide - 1 - i) * rowBytes;
    std::memcpy(row, a, rowBytes);
    std::memcpy(a, b, rowBytes);
    std::memcpy(b, row, rowBytes);
  }
}

void SetMono(RealizedBrush* brush, uint32_t color1, uint32_t color2) {
  brush->kind = kBrushMonoPattern;
  brush->bitsPerPixel = 1;
  brush->color1 = color1;
  brush->color2 = color2;
}

// The hatch enlarged four times: 1 bits where the lines are.
void RealizeHatch(ULONG style, const XLATEOBJ* xlate, RealizedBrush* brush) {
  bool table = HasTable(xlate);
  SetMono(brush, table ? Translate(xlate, 1) : kBlack, table ? Translate(xlate, 0) : kWhite);
  for (uint32_t y = 0; y < kPatternSide; ++y) {
    for (uint32_t x = 0; x < kPatternSide; ++x) {
      if ((kHatchTable[style][y / kHatchScale] & (0x80 >> (x / kHatchScale))) != 0) SetMonoBit(brush->bits, x, y);
    }
  }
}

// A 1-bit pattern: 8 x 8 doubled, any other tiled, then inverted so that
// the pixels of index 0 are the 1 bits, painted with entry 0.
void RealizeMonoPattern(const PatternBits& p, const XLATEOBJ* xlate, RealizedBrush* brush) {
  bool table = HasTable(xlate);
  SetMono(brush, table ? Translate(xlate, 0) : kBlack, table ? Translate(xlate, 1) : kWhite);
  bool small = IsSmall(p);
  for (uint32_t y = 0; y < kPatternSide; ++y) {
    for (uint32_t x = 0; x < kPatternSide; ++x) {
      bool set = small ? MonoPixel(p, LONG(x / 2 % 8), LONG(y / 2 % 8)) : MonoPixel(p, LONG(x % uint32_t(p.width)),
                                                                                     LONG(y % uint32_t(p.height)));
      if (set) SetMonoBit(brush->bits, x, y);
    }
  }
  for (uint32_t i = 0; i < kMonoPatternBytes; ++i) brush->bits[i] = BYTE(~brush->bits[i]);
}

// An 8 x 8 24-bit pattern of two colours, doubled: 1 bits on the first
// pixel's colour.
void RealizeTwoColorPattern(const BYTE* pixels, const uint32_t twoColors[2], RealizedBrush* brush) {
  SetMono(brush, SwapRedBlue(twoColors[0]), SwapRedBlue(twoColors[1]));
  for (uint32_t y = 0; y < kPatternSide; ++y) {
    for (uint32_t x = 0; x < kPatternSide; ++x) {
      const BYTE* pixel = pixels + ((y / 2 % 8) * 8 + x / 2 % 8) * 3;
      uint32_t color = (uint32_t{pixel[0]} << 16) | (uint32_t{pixel[1]} << 8) | pixel[2];
      if (color == twoColors[0]) SetMonoBit(brush->bits, x, y);
    }
  }
}

// The colour form, each pixel of the pattern converted and the pattern
// repeated from the top-left in memory order by its own size (an 8 x 8
// pattern four times each way). Formats without a colour form stay black.
void TilePattern(const PatternBits& p, const XLATEOBJ* xlate, BYTE* out) {
  if (BitsPerPixel(p.format) <= 1) return;
  for (uint32_t y = 0; y < kPatternSide; ++y) {
    for (uint32_t x = 0; x < kPatternSide; ++x) {
      ColorPixel(p, xlate, LONG(x % uint32_t(p.width)), LONG(y % uint32_t(p.height)), out + y * kColorRowBytes + 3 * x);
    }
  }
}

}  // namespace

int CountPatternColors(const BYTE* pixels, ULONG format, uint32_t twoColors[2]) {
  if (pixels == nullptr || twoColors == nullptr || format != BMF_24BPP) return 0;
  uint32_t colors[2] = {0, 0};
  uint32_t found = 0;
  for (uint32_t i = 0; i < 64; ++i) {
    const BYTE* p = pixels + 3 * i;
    uint32_t color = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    if (found > 0 && color == colors[0]) continue;
    if (found > 1 && color == colors[1]) continue;
    if (found == 2) return 0;
    colors[found++] = color;
  }
  twoColors[0] = colors[0];
  twoColors[1] = colors[1];
  return 1;
}

int RealizePatternBrush(TplxPdev* pdev, SURFOBJ* pattern, XLATEOBJ* xlate, BYTE* out) {
  if (pdev == nullptr || pattern == nullptr || out == nullptr) return 0;
  LONG width = pattern->sizlBitmap.cx;
  LONG height = pattern->sizlBitmap.cy;
  if (width < 1 || height < 1 || (width == kSmallSide && height == kSmallSide)) return 0;
  LONG side = width < 3 ? 4 : width < 5 ? 8 : width < 11 ? 16 : LONG(kPatternSide);
  SURFOBJ* square = CreateTempBitmap(pdev, SIZEL{side, side}, BMF_24BPP);
  if (square == nullptr) return 0;
  RECTL into{0, 0, side, side};
  RECTL from{0, 0, width, height};
  if (!EngStretchBlt(square, pattern, nullptr, nullptr, xlate, nullptr, nullptr, &into, &from, nullptr,
                     COLORONCOLOR)) {
    DeleteTempBitmap(square);
    return 0;
  }
  const auto* scan0 = static_cast<const BYTE*>(square->pvScan0);
  for (uint32_t y = 0; y < kPatternSide; ++y) {
    const BYTE* row = scan0 + int64_t(y % uint32_t(side)) * square->lDelta;
    for (uint32_t x = 0; x < kPatternSide; x += uint32_t(side)) {
      std::memcpy(out + y * kColorRowBytes + 3 * x, row, 3 * size_t(side));
    }
  }
  DeleteTempBitmap(square);
  // Turned over here and again with every bottom-up pattern, so that the
  // engine's top-down resampling stays top-down.
  if ((pattern->fjBitmap & BMF_TOPDOWN) == 0) TurnOver(out, kColorRowBytes);
  return 1;
}

BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* /*mask*/, XLATEOBJ* xlate,
                              ULONG hatch) {
  TplxPdev* pdev = PdevOfSurface(target);
  if (IsValidPdev(pdev) == 0 || brush == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool isHatch = hatch < HS_DDI_MAX;
  PatternBits p{};
  if (!isHatch && !ReadPattern(pattern, &p)) return FALSE;

  // Built whole before the engine's memory is taken, so that a failure
  // leaves nothing behind.
  RealizedBrush built{};
  RealizedBrush* realized = &built;
  realized->patternSize = kPatternSide;
  if (isHatch) {
    RealizeHatch(hatch, xlate, realized);
  } else {
    BYTE pixels[64 * 3];
    uint32_t twoColors[2] = {0, 0};
    bool twoColor = false;
    if (p.format == BMF_24BPP && IsSmall(p)) {
      for (LONG y = 0; y < kSmallSide; ++y) std::memcpy(pixels + y * 24, RowOf(p, y), 24);
      twoColor = CountPatternColors(pixels, p.format, twoColors) != 0;
    }
    if (p.format == BMF_1BPP) {
      RealizeMonoPattern(p, xlate, realized);
    } else if (twoColor) {
      RealizeTwoColorPattern(pixels, twoColors, realized);
    } else {
      realized->kind = kBrushColorPattern;
      realized->bitsPerPixel = 24;
      realized->color1 = kBlack;
      realized->color2 = kWhite;
      bool resampled = (p.format == BMF_8BPP || p.format == BMF_24BPP) &&
                       RealizePatternBrush(pdev, pattern, xlate, realized->bits) != 0;
      if (!resampled) TilePattern(p, xlate, realized->bits);
    }
    if (p.bottomUp) {
      TurnOver(realized->bits, realized->kind == kBrushMonoPattern ? kMonoRowBytes : kColorRowBytes);
    }
  }
  void* memory = BRUSHOBJ_pvAllocRbrush(brush, sizeof(RealizedBrush));
  if (memory == nullptr) return FALSE;
  std::memcpy(memory, &built, sizeof(RealizedBrush));
  brush->pvRbrush = memory;
  return TRUE;
}
