// Brush realisation. Groups:
// - Realisation: a table of hatches and pattern surfaces (each format,
//   8 x 8 and other sizes, either row order) realised on a hand-made PDEV,
//   the 32 x 32 result compared with what each pixel must become: the
//   hatch enlarged four times, 1-bit patterns doubled and inverted, two
//   colours of 24 bits in monochrome form, the colour forms tiled, 8 and
//   24-bit patterns of other sizes resampled, 5-5-5 scaled to 247, and
//   4, 16 and 32-bit patterns of other sizes tiled by their own size
//   (read within their rows, which the sanitizer build checks).
// - A compressed pattern has no colour form: black.
// - Failures: what gives FALSE and leaves no realised brush; a refused
//   resampling falls back to tiling and leaves no bitmap behind.
// - CountPatternColors on its own.
// - Records: pattern and hatch fills printed through the host send record
//   0x40 of the monochrome (136 bytes) or colour (3,080 bytes) form before
//   every pattern fill, and the solid form again after a pattern.
#include "gr64/draw/brushes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gr64/device/pdev.h"
#include "gr64/device/record_set.h"
#include "print_script.h"
#include "script_player.h"
#include "standin/engine.h"
#include "support/document_fixture.h"
#include "support/record_capture.h"

namespace {

using Bytes = std::vector<BYTE>;

// A hand-made PDEV bound to an engine device, and a target surface of it.
class BrushPdev : public records::StreamPdev {
 public:
  // The target is a 24-bit device surface whose dhpdev points back at this PDEV, and the engine
  // device is linked to the PDEV in both directions. The realisation reaches the PDEV through the
  // target it is given; the failure test swaps in a target pointing at a zeroed PDEV to get
  // ERROR_INVALID_PARAMETER.
  BrushPdev() {
    hdev_ = standin::CreateEngineDevice(DRVENABLEDATA{});
    pdev()->hdev = hdev_;
    standin::SetEngineDevicePdev(hdev_, reinterpret_cast<DHPDEV>(pdev()));
    target_.dhpdev = reinterpret_cast<DHPDEV>(pdev());
    target_.iType = STYPE_DEVICE;
    target_.iBitmapFormat = BMF_24BPP;
  }
  // The engine device is deleted only here, so each BrushPdev must outlive every brush realised on
  // its target.
  ~BrushPdev() { standin::DeleteEngineDevice(hdev_); }
  SURFOBJ* target() { return &target_; }

 private:
  HDEV hdev_ = nullptr;
  SURFOBJ target_{};
};

// A pattern bitmap whose pixel (x, y), counted from the top row as seen,
// gets value(x, y) in the format's bytes.
class Pattern {
 public:
  // With bottomUp, no BMF_TOPDOWN flag is passed, so the bitmap is stored bottom-up. Rows are
  // still reached through pvScan0 plus y times lDelta, so y counts rows as seen either way. Put
  // ORs 1-bit and 4-bit values into their bytes, which works only because the bitmap is created
  // zero-filled: BMF_NOZEROINIT is not passed.
  Pattern(ULONG format, LONG width, LONG height, bool bottomUp, const std::function<uint32_t(LONG, LONG)>& value) {
    HBITMAP bitmap = EngCreateBitmap(SIZEL{width, height}, 0, format, bottomUp ? 0 : BMF_TOPDOWN, nullptr);
    surface_ = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    for (LONG y = 0; y < height; ++y) {
      BYTE* row = static_cast<BYTE*>(surface_->pvScan0) + y * surface_->lDelta;
      for (LONG x = 0; x < width; ++x) Put(format, row, x, value(x, y));
    }
  }
  // The handle is read before the unlock because surface_ must not be touched once it is unlocked.
  ~Pattern() {
    HSURF handle = surface_->hsurf;
    EngUnlockSurface(surface_);
    EngDeleteSurface(handle);
  }
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;
  SURFOBJ* get() { return surface_; }

 private:
  // For 1-bit, the most significant bit comes first: x = 10 sets mask 0x20 in byte 1. For 4-bit,
  // even x takes the high nibble: x = 3 lands in the low nibble of byte 1, and v must be below 16.
  // 16-bit and 32-bit values are stored low byte first.
  static void Put(ULONG format, BYTE* row, LONG x, uint32_t v) {
    switch (format) {
      case BMF_1BPP:
        if (v != 0) row[x / 8] |= BYTE(0x80 >> (x % 8));
        break;
      case BMF_4BPP:
        row[x / 2] |= BYTE(x % 2 == 0 ? v << 4 : v);
        break;
      case BMF_8BPP: row[x] = BYTE(v); break;
      case BMF_16BPP:
        row[2 * x] = BYTE(v);
        row[2 * x + 1] = BYTE(v >> 8);
        break;
      case BMF_24BPP:  // v as 0xRRGGBB, stored B, G, R
        for (int i = 0; i < 3; ++i) row[3 * x + i] = BYTE(v >> (8 * i));
        break;
      case BMF_32BPP:
        for (int i = 0; i < 4; ++i) row[4 * x + i] = BYTE(v >> (8 * i));
        break;
    }
  }
  SURFOBJ* surface_ = nullptr;
};

// The monochrome form has 32 rows of 4 bytes, most significant bit first. For example, (9, 2)
// reads byte 2 × 4 + 1 = 9 with mask 0x40.
bool MonoBit(const RealizedBrush& b, int x, int y) { return (b.bits[y * 4 + x / 8] & (0x80 >> (x % 8))) != 0; }

// A colour pixel as 0xRRGGBB.
uint32_t ColorAt(const RealizedBrush& b, int x, int y) {
  // Colour rows are 32 × 3 = 96 bytes stored B, G, R, the same order Put uses for 24-bit. So byte
  // 0 lands in the low bits of 0xRRGGBB.
  const BYTE* p = b.bits + y * 96 + 3 * x;
  return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
}

// Every pixel of the result against the expected function; the first
// mismatch is reported.
void ExpectMono(const RealizedBrush& b, const std::function<bool(int, int)>& bit) {
  // Stopping at the first wrong pixel keeps a broken case to one failure instead of up to 1,024.
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (MonoBit(b, x, y) != bit(x, y)) {
        ADD_FAILURE() << "bit (" << x << ", " << y << ") is " << MonoBit(b, x, y);
        return;
      }
    }
  }
}
void ExpectColor(const RealizedBrush& b, const std::function<uint32_t(int, int)>& color) {
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (ColorAt(b, x, y) != color(x, y)) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << ColorAt(b, x, y) << " not "
                      << color(x, y);
        return;
      }
    }
  }
}

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kWhite = 0xFFFFFF;
// Three colours of an 8 x 8 pattern, by position.
uint32_t Three(LONG x, LONG y) {
  // The index (x + 2y) mod 3 gives each row a shifted colour order, so a tile offset by a pixel
  // shows up. For example, (1, 1) gives 3 mod 3 = 0, which is 0x102030.
  static const uint32_t colors[] = {0x102030, 0x405060, 0x708090};
  return colors[(x + 2 * y) % 3];
}
// The 16 distinct 5-5-5 values of a 4 x 4 pattern, and their 8-bit form.
uint32_t Rgb555(LONG x, LONG y) { return uint32_t(x * 0x1F / 3) << 10 | uint32_t(y * 9) << 5 | uint32_t(x + y); }
// Each 5-bit part is scaled by 255 / 32 with integer division, so 31 becomes 31 × 255 / 32 = 247.
// That is why 0x7FFF is expected as 0xF7F7F7, not white.
uint32_t Scaled555(uint32_t v) {
  auto part = [](uint32_t five) { return five * 255 / 32; };
  return part((v >> 10) & 0x1F) << 16 | part((v >> 5) & 0x1F) << 8 | part(v & 0x1F);
}

// A null pixel function means no pattern surface is passed, as in the hatch case. HS_DDI_MAX as
// the hatch means the pattern is used. kind, color1 and color2 are the values the realised brush
// must carry, and check inspects its bits.
struct RealizeCase {
  const char* name;
  ULONG format;
  LONG width, height;
  bool bottomUp;
  std::function<uint32_t(LONG, LONG)> pixel;  // as seen, from the top row
  std::vector<ULONG> table;                   // the translation; empty: none
  ULONG hatch;
  uint16_t kind;
  uint32_t color1, color2;
  std::function<void(const RealizedBrush&)> check;
};

TEST(BrushRealization, EachPatternBecomesItsDeviceForm) {
  std::vector<ULONG> palette36;
  // The entries are all distinct, because blue runs from 0 to 35 while green falls from 255. The
  // resampling case counts exactly 36 colours in its tile and depends on this.
  for (ULONG i = 0; i < 36; ++i) palette36.push_back(0x010000 * (i * 7) + 0x000100 * (255 - i) + i);
  std::vector<ULONG> palette16;
  // Sixteen distinct greys, from 0x000000 up to 0xFFFFFF in steps of 0x111111.
  for (ULONG i = 0; i < 16; ++i) palette16.push_back(0x111111 * i);
  const RealizeCase cases[] = {
      {"HS_CROSS enlarged four times, lines in entry 1", 0, 0, 0, false, nullptr, {0x0000FF, 0x00FF00}, HS_CROSS,
       kBrushMonoPattern, 0x00FF00, 0x0000FF,
       [](const RealizedBrush& b) {
         // The 8 × 8 cross enlarged four times puts its horizontal line in rows 16 to 19, all bits
         // set. Its vertical line falls in bits 16 to 19 of every other row, which is 0xF0 in byte
         // 2. The line colour color1 is table entry 1, 0x00FF00.
         for (int y = 0; y < 32; ++y) {
           Bytes row(b.bits + 4 * y, b.bits + 4 * y + 4);
           EXPECT_EQ(row, y >= 16 && y < 20 ? (Bytes{0xFF, 0xFF, 0xFF, 0xFF}) : (Bytes{0x00, 0x00, 0xF0, 0x00}))
               << "row " << y;
         }
       }},
      {"an 8 x 8 1-bit bottom-up pattern: doubled, inverted, upright", BMF_1BPP, 8, 8, true,
       [](LONG x, LONG y) { return x == 0 && y == 0 ? 1u : 0u; }, {0x112233, 0x445566}, HS_DDI_MAX,
       kBrushMonoPattern, 0x112233, 0x445566,
       [](const RealizedBrush& b) {
         // The single set pixel becomes a 2 × 2 block of clear bits in every 16 × 16 tile. Because
         // it stays at the top left although the pattern is stored bottom-up, (1, 1) and (16, 0)
         // are clear while (2, 0) is set. color1 and color2 are table entries 0 and 1.
         ExpectMono(b, [](int x, int y) { return !(x % 16 < 2 && y % 16 < 2); });
       }},
      {"a 1-bit 3 x 5 pattern tiled in memory order, inverted; black and white without a translation", BMF_1BPP, 3,
       5, false, [](LONG x, LONG y) { return (x + y) % 2 == 0 ? 1u : 0u; }, {}, HS_DDI_MAX, kBrushMonoPattern,
       0x000000, kWhite,
       [](const RealizedBrush& b) {
         // At 3 × 5 there is no doubling: bits repeat every 3 columns and 5 rows, inverted. For
         // example, (4, 6) gives 1 + 1 = 2, which is even, so it was a 1 pixel and is now clear.
         // Without a translation, the two colours are black and white.
         ExpectMono(b, [](int x, int y) { return (x % 3 + y % 5) % 2 != 0; });
       }},
      {"an 8 x 8 24-bit pattern of red and white: 1 bits on red", BMF_24BPP, 8, 8, false,
       [](LONG x, LONG y) { return (x + y) % 3 == 0 ? kRed : kWhite; }, {}, HS_DDI_MAX, kBrushMonoPattern, kRed,
       kWhite,
       [](const RealizedBrush& b) {
         // A pattern of just two 24-bit colours takes the monochrome form, doubled like a 1-bit
         // pattern, with red pixels as 1 bits and red as color1. For example, (4, 2) gives (2 + 1)
         // mod 3 = 0, so the bit is set.
         ExpectMono(b, [](int x, int y) { return (x / 2 % 8 + y / 2 % 8) % 3 == 0; });
       }},
      {"an 8 x 8 24-bit pattern of three colours: the tile four times each way", BMF_24BPP, 8, 8, false, Three, {},
       HS_DDI_MAX, kBrushColorPattern, 0x000000, kWhite,
       [](const RealizedBrush& b) { ExpectColor(b, [](int x, int y) { return Three(x % 8, y % 8); }); }},
      {"the same pattern bottom-up ends upright", BMF_24BPP, 8, 8, true, Three, {}, HS_DDI_MAX, kBrushColorPattern,
       0x000000, kWhite,
       [](const RealizedBrush& b) { ExpectColor(b, [](int x, int y) { return Three(x % 8, y % 8); }); }},
      {"a 6 x 6 8-bit pattern resampled to 16 x 16, twice each way", BMF_8BPP, 6, 6, false,
       [](LONG x, LONG y) { return uint32_t(y * 6 + x); }, palette36, HS_DDI_MAX, kBrushColorPattern, 0x000000,
       kWhite,
       [&palette36](const RealizedBrush& b) {
         // The 32 × 32 result must repeat its own 16 × 16 corner, the 6 × 6 pattern resampled.
         ExpectColor(b, [&b](int x, int y) { return ColorAt(b, x % 16, y % 16); });
         // Every source pixel must survive the resampling, and the corners must map to the first
         // and last palette entries.
         std::set<uint32_t> colors;
         for (int y = 0; y < 16; ++y) {
           for (int x = 0; x < 16; ++x) colors.insert(ColorAt(b, x, y));
         }
         EXPECT_EQ(colors.size(), 36u) << "every pixel of the pattern in the 16 x 16 tile";
         EXPECT_EQ(ColorAt(b, 0, 0), palette36[0]);
         EXPECT_EQ(ColorAt(b, 15, 15), palette36[35]);
       }},
      {"the same pattern bottom-up ends upright", BMF_8BPP, 6, 6, true,
       [](LONG x, LONG y) { return uint32_t(y * 6 + x); }, palette36, HS_DDI_MAX, kBrushColorPattern, 0x000000,
       kWhite,
       [&palette36](const RealizedBrush& b) {
         // Stored bottom-up, the top row as seen must still start the result at (0, 0), and the
         // last pixel must end it at (31, 31).
         EXPECT_EQ(ColorAt(b, 0, 0), palette36[0]);
         EXPECT_EQ(ColorAt(b, 31, 31), palette36[35]);
       }},
      {"16-bit 0x7FFF gives 247 in each part", BMF_16BPP, 8, 8, false,
       [](LONG x, LONG y) { return x == 0 && y == 0 ? 0x7C00u : 0x7FFFu; }, {}, HS_DDI_MAX, kBrushColorPattern,
       0x000000, kWhite,
       [](const RealizedBrush& b) {
         // Red 0x7C00 is 31 in its top part, so it becomes 0xF70000 and recurs every 8 pixels each
         // way.
         ExpectColor(b, [](int x, int y) { return x % 8 == 0 && y % 8 == 0 ? 0xF70000u : 0xF7F7F7u; });
       }},
      {"4-bit pixels through the table, high nibble first", BMF_4BPP, 8, 8, false,
       [](LONG x, LONG y) { return uint32_t(x + y) % 16; }, palette16, HS_DDI_MAX, kBrushColorPattern, 0x000000,
       kWhite,
       [&palette16](const RealizedBrush& b) {
         // Here x + y is at most 14, so each pixel indexes palette16 directly after tiling by 8.
         ExpectColor(b, [&palette16](int x, int y) { return palette16[(x % 8 + y % 8) % 16]; });
       }},
      {"32-bit pixels keep their first three bytes", BMF_32BPP, 8, 8, false,
       [](LONG x, LONG y) { return 0xAB000000u | Three(x, y); }, {}, HS_DDI_MAX, kBrushColorPattern, 0x000000,
       kWhite, [](const RealizedBrush& b) { ExpectColor(b, [](int x, int y) { return Three(x % 8, y % 8); }); }},
      // Patterns of these depths in other sizes are tiled by their own size.
      {"a 4 x 4 16-bit pattern tiled from its own 16 pixels", BMF_16BPP, 4, 4, false, Rgb555, {}, HS_DDI_MAX,
       kBrushColorPattern, 0x000000, kWhite,
       [](const RealizedBrush& b) {
         // Rgb555 gives red parts 0, 10, 20 and 31, so each of the 16 pixels differs, and any
         // tiling other than by 4 would show.
         ExpectColor(b, [](int x, int y) { return Scaled555(Rgb555(x % 4, y % 4)); });
       }},
      {"a 3 x 2 4-bit pattern tiled by its own size", BMF_4BPP, 3, 2, false,
       [](LONG x, LONG y) { return uint32_t(1 + x + 3 * y); }, palette16, HS_DDI_MAX, kBrushColorPattern, 0x000000,
       kWhite,
       [&palette16](const RealizedBrush& b) {
         // With 3 pixels of 4 bits, each row needs 2 bytes and the third pixel sits in a high
         // nibble. The values 1 to 6 tile every 3 columns and 2 rows.
         ExpectColor(b, [&palette16](int x, int y) { return palette16[1 + x % 3 + 3 * (y % 2)]; });
       }},
      {"a 5 x 3 32-bit pattern tiled by its own size", BMF_32BPP, 5, 3, false, Three, {}, HS_DDI_MAX,
       kBrushColorPattern, 0x000000, kWhite,
       [](const RealizedBrush& b) { ExpectColor(b, [](int x, int y) { return Three(x % 5, y % 3); }); }},
  };
  // Each case gets a fresh PDEV. A translation is created only when the case lists a table, and a
  // pattern surface only when the case has a pixel function.
  for (const RealizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    BrushPdev p;
    XLATEOBJ* xlate = c.table.empty() ? nullptr : standin::CreateTranslation(c.table);
    std::unique_ptr<Pattern> pattern;
    if (c.pixel != nullptr) pattern = std::make_unique<Pattern>(c.format, c.width, c.height, c.bottomUp, c.pixel);
    SURFOBJ* surface = pattern != nullptr ? pattern->get() : nullptr;
    // The colour 0xFFFFFFFF marks the brush as not solid, so it needs the realisation under test.
    BRUSHOBJ* brush = standin::CreateSolidBrush(p.target(), 0xFFFFFFFF);
    ASSERT_TRUE(DrvRealizeBrush(brush, p.target(), surface, nullptr, xlate, c.hatch));
    ASSERT_NE(brush->pvRbrush, nullptr);
    const auto& b = *static_cast<const RealizedBrush*>(brush->pvRbrush);
    EXPECT_EQ(b.kind, c.kind);
    // Whatever the input size, the result is always a 32 × 32 pattern: 1 bit per pixel in the
    // monochrome form and 24 in the colour form.
    EXPECT_EQ(b.bitsPerPixel, c.kind == kBrushMonoPattern ? 1 : 24);
    EXPECT_EQ(b.patternSize, 32);
    EXPECT_EQ(b.color1, c.color1);
    EXPECT_EQ(b.color2, c.color2);
    c.check(b);
    // The brush is deleted before its translation.
    standin::DeleteBrush(brush);
    if (xlate != nullptr) standin::DeleteTranslation(xlate);
  }
}

TEST(BrushRealization, FailuresLeaveNoBrush) {
  BrushPdev p;
  Pattern pattern(BMF_8BPP, 8, 8, false, [](LONG, LONG) { return 0u; });
  // Each copy breaks one property of a valid 8 × 8 8-bit pattern. Pixels lose their memory, the
  // memory becomes one byte short, or a width of 9 needs 9 bytes per row in rows of 8 bytes.
  SURFOBJ noMemory = *pattern.get();
  noMemory.pvBits = nullptr;
  SURFOBJ shortMemory = *pattern.get();
  shortMemory.cjBits -= 1;
  SURFOBJ narrowRows = *pattern.get();
  narrowRows.sizlBitmap.cx = 9;
  // A zeroed PDEV, reachable only through this target's dhpdev.
  TplxPdev broken{};
  SURFOBJ brokenTarget{};
  brokenTarget.dhpdev = reinterpret_cast<DHPDEV>(&broken);
  // A brush made outside the engine, for which the engine gives no realisation memory.
  BRUSHOBJ foreign{0xFFFFFFFF, nullptr, 0};
  struct Case {
    const char* name;
    bool engineBrush;
    SURFOBJ* target;
    SURFOBJ* pattern;
    ULONG hatch;
    DWORD error;
  };
  // Only the invalid PDEV sets an error code. Hatch 7 lies beyond HS_DDI_MAX and has no pattern to
  // fall back on.
  const Case cases[] = {
      {"hatch style 7 without a pattern", true, p.target(), nullptr, 7, 0},
      {"an invalid PDEV", true, &brokenTarget, pattern.get(), HS_DDI_MAX, ERROR_INVALID_PARAMETER},
      {"a pattern without pixel memory", true, p.target(), &noMemory, HS_DDI_MAX, 0},
      {"a pattern whose memory is short of its rows", true, p.target(), &shortMemory, HS_DDI_MAX, 0},
      {"a pattern whose rows are narrower than its pixels", true, p.target(), &narrowRows, HS_DDI_MAX, 0},
      {"a brush the engine gives no memory", false, p.target(), pattern.get(), HS_DDI_MAX, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BRUSHOBJ* brush = c.engineBrush ? standin::CreateSolidBrush(p.target(), 0xFFFFFFFF) : &foreign;
    // The error is cleared first, so the code checked afterwards comes from this call alone.
    SetLastError(0);
    EXPECT_FALSE(DrvRealizeBrush(brush, c.target, c.pattern, nullptr, nullptr, c.hatch));
    EXPECT_EQ(GetLastError(), c.error);
    // A failure must not leave a partly realised brush on the BRUSHOBJ.
    EXPECT_EQ(brush->pvRbrush, nullptr);
    if (c.engineBrush) standin::DeleteBrush(brush);
  }
}

TEST(BrushRealization, AFormatWithoutAColourFormIsBlack) {
  BrushPdev p;
  // The compressed surface has a size and a format but no pixel memory; realisation still
  // succeeds.
  SURFOBJ compressed{};
  compressed.sizlBitmap = SIZEL{8, 8};
  compressed.iBitmapFormat = BMF_8RLE;
  BRUSHOBJ* brush = standin::CreateSolidBrush(p.target(), 0xFFFFFFFF);
  ASSERT_TRUE(DrvRealizeBrush(brush, p.target(), &compressed, nullptr, nullptr, HS_DDI_MAX));
  const auto& b = *static_cast<const RealizedBrush*>(brush->pvRbrush);
  EXPECT_EQ(b.kind, kBrushColorPattern);
  // The colour form is all zero, black, across 32 × 32 × 3 = 3,072 bytes.
  EXPECT_EQ(Bytes(b.bits, b.bits + 3072), Bytes(3072, 0));
  standin::DeleteBrush(brush);
}

TEST(BrushRealization, ARefusedResamplingTilesThePatternAndLeavesNoBitmap) {
  auto value = [](LONG x, LONG y) { return uint32_t(0x10 * x + y); };
  for (standin::EngineFault fault : {standin::EngineFault::CreateBitmap, standin::EngineFault::StretchBlt}) {
    SCOPED_TRACE(fault == standin::EngineFault::CreateBitmap ? "no bitmap" : "no stretch");
    BrushPdev p;
    // A 24-bit pattern of 5 × 3 is normally resampled, so the temporary bitmap or the stretch is
    // needed, and refusing either one forces the tiling path.
    Pattern pattern(BMF_24BPP, 5, 3, false, value);
    BRUSHOBJ* brush = standin::CreateSolidBrush(p.target(), 0xFFFFFFFF);
    // The surface count is taken before the call, so any temporary bitmap left behind by the
    // failed resampling would show as an extra live surface.
    size_t surfaces = standin::LiveSurfaces();
    standin::FailEngineCall(fault, 1);
    EXPECT_TRUE(DrvRealizeBrush(brush, p.target(), pattern.get(), nullptr, nullptr, HS_DDI_MAX));
    standin::ClearEngineFaults();
    EXPECT_EQ(standin::LiveSurfaces(), surfaces);
    ASSERT_NE(brush->pvRbrush, nullptr);
    ExpectColor(*static_cast<const RealizedBrush*>(brush->pvRbrush),
                [&](int x, int y) { return value(x % 5, y % 3); });
    standin::DeleteBrush(brush);
  }
}

TEST(BrushRealization, CountPatternColors) {
  // Sixty-four 24-bit pixels: an 8 × 8 pattern.
  Bytes pixels(64 * 3, 0);
  for (int i = 0; i < 64; ++i) pixels[3 * i] = 0x11;  // every pixel 11 00 00
  // The sevens show that both slots are overwritten: the second is set to 0 when there is only one
  // colour.
  uint32_t two[2] = {7, 7};
  EXPECT_EQ(CountPatternColors(pixels.data(), BMF_24BPP, two), 1);
  EXPECT_EQ(two[0], 0x110000u) << "byte 0 in bits 16-23";
  EXPECT_EQ(two[1], 0u) << "one colour only";
  // The last pixel gets a second colour. With two colours the result is still 1, and the second
  // slot reads 0x110022 with byte 2 in the low bits.
  pixels[3 * 63 + 2] = 0x22;
  EXPECT_EQ(CountPatternColors(pixels.data(), BMF_24BPP, two), 1);
  EXPECT_EQ(two[1], 0x110022u);
  // A third colour anywhere gives 0.
  pixels[3 * 5 + 1] = 0x33;
  EXPECT_EQ(CountPatternColors(pixels.data(), BMF_24BPP, two), 0) << "a third colour";
  // The pixels are back to two colours, so the 0 comes from the 32-bit format alone.
  pixels[3 * 5 + 1] = 0;
  EXPECT_EQ(CountPatternColors(pixels.data(), BMF_32BPP, two), 0) << "another format";
}

// ---- Records of pattern fills, printed through the host.

// The opcodes and sizes of the records between page start and end.
struct PageRecord {
  // The record's code and all its bytes, header included.
  uint8_t op;
  Bytes bytes;
};

class BrushScripts : public document::DocumentTest {
 protected:
  // The module is installed into the driver folder before any page is printed; if that fails,
  // SetUp fails and the test does not run.
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_TRUE(
        standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEE100.DLL", standin::DriverFolder() + u"ZTAEE100.DLL"));
  }

  // The body is prefixed with a document line, parsed, played on the sample printer, and its job
  // stream decoded. Every entry must decode without issues. Non-record entries and codes 0x60 and
  // 0x61 are dropped, and each kept record is copied out of the job by its offset and length.
  std::vector<PageRecord> PrintPage(const std::string& body) {
    tplxprint::Script script;
    std::string error;
    std::string text = "document \"Brushes\"\n" + body;
    EXPECT_TRUE(tplxprint::ParseScript(text, "brushes.script", ".", &script, &error)) << error;
    tplxprint::PlayOptions options;
    options.printer = rendering::kSamplePrinterName;
    tplxprint::PlayResult result;
    EXPECT_TRUE(tplxprint::PlayScript(script, options, &result, &error)) << error;
    Bytes job = JobBytes(result.jobId);
    tplxstream::DecodedStream decoded = tplxstream::DecodeStream(job.data(), job.size(), {});
    std::vector<PageRecord> records;
    for (const tplxstream::Entry& e : decoded.entries) {
      EXPECT_TRUE(e.issues.empty());
      if (e.kind != tplxstream::EntryKind::kRecord || e.code == 0x60 || e.code == 0x61) continue;
      records.push_back({static_cast<uint8_t>(e.code), Bytes(job.begin() + static_cast<long>(e.offset),
                                                            job.begin() + static_cast<long>(e.offset + e.length))});
    }
    return records;
  }
};

// Two lowercase hex digits per record, separated by single spaces, for example "40 30 32 31 10".
// The buffer of 4 holds two digits and the terminator.
std::string Codes(const std::vector<PageRecord>& records) {
  std::string codes;
  for (const PageRecord& r : records) {
    char code[4];
    std::snprintf(code, sizeof code, "%02x", r.op);
    codes += (codes.empty() ? "" : " ") + std::string(code);
  }
  return codes;
}

// The "colour" bitmap uses three colours, so it cannot take the monochrome form and must be sent
// in colour.
const char kBitmaps[] =
    "bitmap mono 1 8 8 checker 0 1 2\n"
    "bitmap colour 24 8 8 rows\n"
    "FF0000 00FF00 0000FF FF0000 00FF00 0000FF FF0000 00FF00\n"
    "00FF00 0000FF FF0000 00FF00 0000FF FF0000 00FF00 0000FF\n"
    "0000FF FF0000 00FF00 0000FF FF0000 00FF00 0000FF FF0000\n"
    "FF0000 00FF00 0000FF FF0000 00FF00 0000FF FF0000 00FF00\n"
    "00FF00 0000FF FF0000 00FF00 0000FF FF0000 00FF00 0000FF\n"
    "0000FF FF0000 00FF00 0000FF FF0000 00FF00 0000FF FF0000\n"
    "FF0000 00FF00 0000FF FF0000 00FF00 0000FF FF0000 00FF00\n"
    "00FF00 0000FF FF0000 00FF00 0000FF FF0000 00FF00 0000FF\n";

TEST_F(BrushScripts, EveryPatternFillSendsItsBrushAndASolidFillAfterOneToo) {
  std::vector<PageRecord> r = PrintPage(std::string(kBitmaps) +
                                        "page\n"
                                        "  brush pattern mono\n  fill 0 0 64 64\n  fill 64 0 128 64\n"
                                        "  brush pattern colour\n  fill 0 64 64 128\n"
                                        "  brush solid #102030\n  fill 0 128 64 192\n"
                                        "endpage\n");
  // Record 0x40 comes before each of the four fills, even the second fill with the unchanged mono
  // brush. r[0] and r[5] are the mono sends, r[7] is the colour send and r[9] is the solid send.
  ASSERT_EQ(Codes(r), "40 30 32 31 10 40 10 40 10 40 30 10");
  // The 32 rows of 4 bytes account for 128 of the 136 bytes, and the colour form's 3,072 bytes
  // account for most of its 3,080.
  EXPECT_EQ(r[0].bytes.size(), 136u) << "the monochrome form";
  EXPECT_EQ(r[5].bytes.size(), 136u) << "sent again for the second fill";
  EXPECT_EQ(r[7].bytes.size(), 3080u) << "the colour form";
  EXPECT_EQ(r[9].bytes.size(), 8u) << "the solid form after a pattern";
}

TEST_F(BrushScripts, AHatchFillSendsTheEnlargedHatchInItsColours) {
  std::vector<PageRecord> r =
      PrintPage("page\n  brush hatch horizontal #112233 #FFFFFF\n  fill 0 0 64 64\nendpage\n");
  ASSERT_EQ(Codes(r), "40 30 32 31 10");
  ASSERT_EQ(r[0].bytes.size(), 136u);
  // The rows of the monochrome form start at byte 6, 4 bytes each. The horizontal hatch sets rows
  // 16 to 19, as in the HS_CROSS realisation case.
  for (int y = 0; y < 32; ++y) {
    BYTE expected = y >= 16 && y < 20 ? 0xFF : 0x00;
    EXPECT_EQ(Bytes(r[0].bytes.begin() + 6 + 4 * y, r[0].bytes.begin() + 10 + 4 * y), Bytes(4, expected))
        << "row " << y;
  }
  // Record 0x30: the lines' colour in front, white behind, red first.
  EXPECT_EQ(Bytes(r[1].bytes.begin() + 4, r[1].bytes.begin() + 10), (Bytes{0x11, 0x22, 0x33, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
