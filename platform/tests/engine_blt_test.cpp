// The engine's blits on bitmaps and device surfaces. Groups:
// - Conversion: 1, 4, 8, 16 and 32-bit sources copied onto a 24-bit bitmap
//   through a translation table (16 and 32 bits take their own colours,
//   16 bits by the 5-5-5 expansion); 24 bits onto 1 bit by luminance. The
//   sources are bottom-up, the targets top-down.
// - Fills and erase: rop4 0x0000 paints black and 0xFFFF white in every
//   format (the engine's ordinary ROP meaning); an erase fills with a pixel
//   value cut to the format.
// - Device surfaces: a HALFTONE stretch onto a 1-bit device surface reaches
//   the driver's DrvCopyBits as a dithered 1-bit bitmap; a blit hands its
//   arguments to a hooked DrvBitBlt; reading a device fails unless its
//   driver copies; a driver entry re-entered through the engine is refused.
// - Failure injection of EngStretchBlt and the journal's arguments.
// - Extreme rectangles: blits whose rectangles reach the ends of the
//   coordinate range draw only what lies in both bitmaps, without
//   overflowing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi/raster_bitmap.h"
#include "standin/engine.h"
#include "win/ddi.h"
#include "win/kernel.h"

namespace {

// An engine bitmap locked for the test, deleted at the end.
struct EngBitmap {
  EngBitmap(LONG w, LONG h, ULONG format, bool topDown) {
    handle = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{w, h}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr));
    so = EngLockSurface(handle);
  }
  ~EngBitmap() {
    EngUnlockSurface(so);
    EngDeleteSurface(handle);
  }
  standin::raster::Bitmap View() const {
    return standin::raster::Bitmap{so->sizlBitmap.cx, so->sizlBitmap.cy, so->iBitmapFormat,
                                   static_cast<BYTE*>(so->pvScan0), so->lDelta};
  }
  ULONG At(LONG x, LONG y) const { return standin::raster::ReadPixel(View(), x, y); }
  void Set(LONG x, LONG y, ULONG v) { standin::raster::WritePixel(View(), x, y, v); }
  HSURF handle;
  SURFOBJ* so;
};

TEST(EngineBlt, ConversionThroughTranslationTables) {
  std::vector<ULONG> ramp(256);
  for (ULONG i = 0; i < 256; ++i) ramp[i] = (i << 16) | 0x0100 | (255 - i);
  struct Row {
    ULONG format;
    ULONG pixels[4];  // values as written (16-bit: raw 5-5-5 words)
    ULONG expected[4];
  } rows[] = {
      {BMF_1BPP, {0, 1, 1, 0}, {0x0001FF, 0x0101FE, 0x0101FE, 0x0001FF}},
      {BMF_4BPP, {0, 3, 15, 9}, {0x0001FF, 0x0301FC, 0x0F01F0, 0x0901F6}},
      {BMF_8BPP, {0, 5, 255, 128}, {0x0001FF, 0x0501FA, 0xFF0100, 0x80017F}},
      {BMF_16BPP, {0x7C00, 0x03E0, 0x001F, 0x4210}, {0xFF0000, 0x00FF00, 0x0000FF, 0x848484}},
      {BMF_32BPP, {0xAA123456, 0x00FFFFFF, 0xFF000000, 0x00000001}, {0x123456, 0xFFFFFF, 0x000000, 0x000001}},
  };
  for (const Row& r : rows) {
    EngBitmap source(4, 2, r.format, false);
    EngBitmap target(4, 1, BMF_24BPP, true);
    ASSERT_NE(source.so, nullptr);
    for (LONG x = 0; x < 4; ++x) {
      BYTE* row = static_cast<BYTE*>(source.so->pvScan0);  // the top row
      if (r.format == BMF_16BPP) {
        row[2 * x] = static_cast<BYTE>(r.pixels[x]);
        row[2 * x + 1] = static_cast<BYTE>(r.pixels[x] >> 8);
      } else if (r.format == BMF_32BPP) {
        std::memcpy(row + 4 * x, &r.pixels[x], 4);
      } else {
        source.Set(x, 0, r.pixels[x]);
      }
    }
    XLATEOBJ xlo = {};
    xlo.flXlate = XO_TABLE;
    xlo.cEntries = 256;
    xlo.pulXlate = ramp.data();
    RECTL rect{0, 0, 4, 1};
    POINTL origin{0, 0};
    ASSERT_TRUE(EngCopyBits(target.so, source.so, nullptr, &xlo, &rect, &origin)) << r.format;
    for (LONG x = 0; x < 4; ++x) EXPECT_EQ(target.At(x, 0), r.expected[x]) << "format " << r.format << " x " << x;
  }

  // 24 bits onto 1 bit without a palette: white from luminance 128 on.
  EngBitmap rgb(4, 1, BMF_24BPP, false);
  const ULONG colors[4] = {0x000000, 0xFFFFFF, 0x7F7F7F, 0x808080};
  for (LONG x = 0; x < 4; ++x) rgb.Set(x, 0, colors[x]);
  EngBitmap mono(4, 1, BMF_1BPP, true);
  RECTL rect{0, 0, 4, 1};
  POINTL origin{0, 0};
  ASSERT_TRUE(EngCopyBits(mono.so, rgb.so, nullptr, nullptr, &rect, &origin));
  EXPECT_EQ(static_cast<BYTE*>(mono.so->pvScan0)[0], 0x50);  // 0 1 0 1
}

TEST(EngineBlt, FillsAndErase) {
  for (ULONG format = BMF_1BPP; format <= BMF_32BPP; ++format) {
    EngBitmap b(9, 2, format, format % 2 == 0);
    RECTL rect{1, 0, 8, 2};
    ASSERT_TRUE(EngBitBlt(b.so, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0xFFFF));
    EXPECT_EQ(b.At(1, 1), standin::raster::AllOnesValue(format)) << format;
    EXPECT_EQ(b.At(0, 1), 0u) << format;
    EXPECT_EQ(b.At(8, 0), 0u) << format;
    ASSERT_TRUE(EngBitBlt(b.so, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(b.At(7, 1), 0u) << format;

    ASSERT_TRUE(EngEraseSurface(b.so, &rect, 0xFFFFFFFF));
    EXPECT_EQ(b.At(4, 0), standin::raster::AllOnesValue(format)) << format;
    EXPECT_EQ(b.At(0, 0), 0u) << format;
  }
  // A solid brush fills with its colour; a pattern brush the engine did not
  // make is refused.
  EngBitmap b(3, 1, BMF_24BPP, true);
  RECTL rect{0, 0, 3, 1};
  BRUSHOBJ solid = {0x123456, nullptr, 0};
  ASSERT_TRUE(EngBitBlt(b.so, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, &solid, nullptr, 0xF0F0));
  EXPECT_EQ(b.At(2, 0), 0x123456u);
  BRUSHOBJ foreign = {0xFFFFFFFF, nullptr, 0};
  EXPECT_FALSE(EngBitBlt(b.so, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, &foreign, nullptr, 0xF0F0));
  // A rectangular clip bounds the drawing.
  CLIPOBJ clip = {};
  clip.iDComplexity = DC_RECT;
  clip.rclBounds = RECTL{1, 0, 2, 1};
  ASSERT_TRUE(EngBitBlt(b.so, nullptr, nullptr, &clip, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(b.At(0, 0), 0x123456u);
  EXPECT_EQ(b.At(1, 0), 0u);
}

// ---- A recording driver for the device-surface tests.
struct Seen {
  int copyBits = 0;
  int bitBlt = 0;
  RECTL rect{};
  ULONG sourceFormat = 0;
  std::vector<BYTE> sourceRows;  // first byte of each source row
  ROP4 rop4 = 0;
  bool reenter = false;
  BOOL reenterResult = TRUE;
};
Seen g_seen;

BOOL APIENTRY StubCopyBits(SURFOBJ* trg, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* rect, POINTL* pt) {
  ++g_seen.copyBits;
  g_seen.rect = *rect;
  g_seen.sourceFormat = src->iBitmapFormat;
  g_seen.sourceRows.clear();
  if (src->iType == STYPE_BITMAP) {
    for (LONG y = 0; y < src->sizlBitmap.cy; ++y) {
      g_seen.sourceRows.push_back(static_cast<const BYTE*>(src->pvScan0)[y * src->lDelta]);
    }
  }
  if (g_seen.reenter) g_seen.reenterResult = EngCopyBits(trg, src, clip, xlate, rect, pt);
  return TRUE;
}

BOOL APIENTRY StubBitBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL* rect, POINTL*, POINTL*, BRUSHOBJ*,
                         POINTL*, ROP4 rop4) {
  ++g_seen.bitBlt;
  g_seen.rect = *rect;
  g_seen.rop4 = rop4;
  return TRUE;
}

class EngineDevice : public testing::Test {
 protected:
  void SetUp() override {
    g_seen = Seen{};
    standin::ResetEngineControl();
    functions_[0] = DRVFN{INDEX_DrvCopyBits, reinterpret_cast<PFN>(&StubCopyBits)};
    functions_[1] = DRVFN{INDEX_DrvBitBlt, reinterpret_cast<PFN>(&StubBitBlt)};
    hdev_ = standin::CreateEngineDevice(DRVENABLEDATA{DDI_DRIVER_VERSION_NT5_01_SP1, 2, functions_});
  }
  void TearDown() override {
    if (device_ != nullptr) {
      EngUnlockSurface(so_);
      EngDeleteSurface(device_);
    }
    standin::DeleteEngineDevice(hdev_);
    standin::ResetEngineControl();
  }
  SURFOBJ* Device(ULONG format, FLONG hooks) {
    device_ = EngCreateDeviceSurface(nullptr, SIZEL{64, 64}, format);
    EngAssociateSurface(device_, hdev_, hooks);
    so_ = EngLockSurface(device_);
    return so_;
  }

  DRVFN functions_[2];
  HDEV hdev_ = nullptr;
  HSURF device_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

TEST_F(EngineDevice, HalftoneStretchReachesDrvCopyBitsDithered) {
  SURFOBJ* device = Device(BMF_1BPP, HOOK_COPYBITS | HOOK_BITBLT);
  EngBitmap grey(2, 2, BMF_24BPP, false);
  for (LONG y = 0; y < 2; ++y) {
    for (LONG x = 0; x < 2; ++x) grey.Set(x, y, 0x808080);
  }
  RECTL dest{8, 4, 16, 6};
  RECTL src{0, 0, 2, 2};
  size_t live = standin::LiveSurfaces();
  ASSERT_TRUE(
      EngStretchBlt(device, grey.so, nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src, nullptr, HALFTONE));
  EXPECT_EQ(g_seen.copyBits, 1);
  EXPECT_EQ(g_seen.bitBlt, 0);
  EXPECT_EQ(g_seen.rect.left, 8);
  EXPECT_EQ(g_seen.rect.bottom, 6);
  EXPECT_EQ(g_seen.sourceFormat, BMF_1BPP);
  // Target rows 4 and 5 of the dither: 0xAA, then 0x55.
  EXPECT_EQ(g_seen.sourceRows, (std::vector<BYTE>{0xAA, 0x55}));
  EXPECT_EQ(standin::LiveSurfaces(), live) << "the prepared bitmap is gone";
}

TEST_F(EngineDevice, BlitsGoToTheHookedDriverAndDevicesAreNotRead) {
  SURFOBJ* device = Device(BMF_24BPP, HOOK_BITBLT);
  EngBitmap b(4, 4, BMF_24BPP, true);
  RECTL rect{0, 0, 4, 4};
  POINTL origin{0, 0};
  ASSERT_TRUE(EngBitBlt(device, b.so, nullptr, nullptr, nullptr, &rect, &origin, nullptr, nullptr, nullptr, 0x6666));
  EXPECT_EQ(g_seen.bitBlt, 1);
  EXPECT_EQ(g_seen.rop4, 0x6666u);

  // Without HOOK_COPYBITS nothing reads the device back.
  SetLastError(0);
  EXPECT_FALSE(EngCopyBits(b.so, device, nullptr, nullptr, &rect, &origin));
  EXPECT_EQ(g_seen.copyBits, 0);
  RECTL src{0, 0, 4, 4};
  EXPECT_FALSE(
      EngStretchBlt(b.so, device, nullptr, nullptr, nullptr, nullptr, nullptr, &rect, &src, nullptr, COLORONCOLOR));
}

TEST_F(EngineDevice, ReenteredDriverEntryIsRefused) {
  SURFOBJ* device = Device(BMF_24BPP, HOOK_COPYBITS);
  EngBitmap b(4, 4, BMF_24BPP, true);
  RECTL rect{0, 0, 4, 4};
  POINTL origin{0, 0};
  g_seen.reenter = true;
  ASSERT_TRUE(EngCopyBits(device, b.so, nullptr, nullptr, &rect, &origin));
  EXPECT_EQ(g_seen.copyBits, 1);
  EXPECT_FALSE(g_seen.reenterResult);
  ASSERT_EQ(standin::EngineMisuses().size(), 1u);
  EXPECT_EQ(standin::EngineMisuses()[0].what, "driver entry re-entered through the engine");
}

TEST(EngineBlt, ExtremeRectangles) {
  EngBitmap s(4, 4, BMF_8BPP, true);
  EngBitmap t(4, 4, BMF_8BPP, true);
  for (LONG i = 0; i < 4; ++i) s.Set(i, i, 7);
  RECTL huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  POINTL origin{0, 0};
  // Target pixel 0 would read source pixel 2^31: nothing lies in both.
  EXPECT_TRUE(EngBitBlt(t.so, s.so, nullptr, nullptr, nullptr, &huge, &origin, nullptr, nullptr, nullptr, 0xCCCC));
  EXPECT_EQ(t.At(0, 0), 0u);
  POINTL far{INT32_MAX, INT32_MAX};
  RECTL small{0, 0, 4, 4};
  EXPECT_TRUE(EngBitBlt(t.so, s.so, nullptr, nullptr, nullptr, &small, &far, nullptr, nullptr, nullptr, 0xCCCC));
  EXPECT_EQ(t.At(3, 3), 0u);
  // A stretch over the whole range samples the source's middle here.
  RECTL src{0, 0, 4, 4};
  EXPECT_TRUE(EngStretchBlt(t.so, s.so, nullptr, nullptr, nullptr, nullptr, &far, &huge, &src, nullptr, HALFTONE));
  EXPECT_TRUE(
      EngStretchBlt(t.so, s.so, nullptr, nullptr, nullptr, nullptr, nullptr, &huge, &src, nullptr, COLORONCOLOR));
  EXPECT_EQ(t.At(0, 0), 7u);  // source pixel (2, 2) lies under every target pixel
}

TEST(EngineBlt, StretchFailureInjectionAndJournal) {
  standin::ResetEngineControl();
  EngBitmap s(2, 2, BMF_8BPP, true);
  EngBitmap t(4, 4, BMF_8BPP, true);
  RECTL dest{0, 0, 4, 4};
  RECTL src{0, 0, 2, 2};
  standin::FailEngineCall(standin::EngineFault::StretchBlt, 1);
  SetLastError(0);
  EXPECT_FALSE(
      EngStretchBlt(t.so, s.so, nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src, nullptr, COLORONCOLOR));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_TRUE(
      EngStretchBlt(t.so, s.so, nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src, nullptr, COLORONCOLOR));
  std::vector<standin::EngineCall> calls = standin::EngineCalls("EngStretchBlt");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Arg("result"), FALSE);
  EXPECT_EQ(calls[1].Arg("right"), 4);
  EXPECT_EQ(calls[1].Arg("srcbottom"), 2);
  EXPECT_EQ(calls[1].Arg("mode"), COLORONCOLOR);
  EXPECT_EQ(calls[1].Arg("result"), TRUE);
  standin::ResetEngineControl();
}

}  // namespace

// The journal keeps the first 4,096 calls and counts the rest in a last
// entry, so that a long job does not grow it without end; a clear starts
// it afresh.
TEST(EngineBlt, JournalKeepsTheFirstCallsAndCountsTheRest) {
  standin::ClearEngineJournal();
  EngBitmap b(4, 4, BMF_24BPP, true);
  RECTL rect{0, 0, 4, 4};
  struct Case {
    int calls;
    size_t kept;
    int64_t dropped;  // -1: no "..." entry
  };
  const Case cases[] = {{1, 1, -1}, {4096, 4096, -1}, {4100, 4096, 4}};
  for (const Case& c : cases) {
    standin::ClearEngineJournal();
    for (int i = 0; i < c.calls; ++i) ASSERT_TRUE(EngEraseSurface(b.so, &rect, i));
    std::vector<standin::EngineCall> journal = standin::EngineJournal();
    std::vector<standin::EngineCall> erases = standin::EngineCalls("EngEraseSurface");
    EXPECT_EQ(erases.size(), c.kept) << c.calls;
    ASSERT_FALSE(erases.empty());
    EXPECT_EQ(erases.front().Arg("left"), 0) << c.calls;
    ASSERT_EQ(journal.size(), c.kept + (c.dropped < 0 ? 0 : 1)) << c.calls;
    if (c.dropped >= 0) {
      EXPECT_EQ(journal.back().name, "...");
      EXPECT_EQ(journal.back().Arg("dropped"), c.dropped);
    }
  }
  standin::ResetEngineControl();
}
