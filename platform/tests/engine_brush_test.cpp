// Brush objects. Groups:
// - Realisation: a recording driver sees DrvRealizeBrush once for two
//   BRUSHOBJ_pvGetRbrush calls, with the hatch style and the two-entry
//   translation of a hatch, or a copy of the pattern surface (format, size,
//   row order and bytes kept) and its translation; the memory it allocates
//   is the realised form; a driver that refuses gives null every time.
// - Drawing: the engine paints with its own copy of a pattern (later
//   changes of the caller's surface do not reach it), bottom-up patterns
//   keep their top row on top, and the origin shifts the pattern; a hatch
//   paints its lines with entry 1 and the rest with entry 0.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi/raster_bitmap.h"
#include "standin/engine.h"
#include "win/ddi.h"

namespace {

struct Realized {
  int calls = 0;
  ULONG hatch = 0;
  SURFOBJ* pattern = nullptr;
  ULONG patternFormat = 0;
  SIZEL patternSize{};
  LONG patternDelta = 0;
  std::vector<BYTE> patternTopRow;
  std::vector<ULONG> xlate;
  BOOL answer = TRUE;
};
Realized g_realized;

BOOL APIENTRY StubRealizeBrush(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlate, ULONG hatch) {
  ++g_realized.calls;
  g_realized.hatch = hatch;
  g_realized.pattern = pattern;
  g_realized.xlate.clear();
  if (pattern != nullptr) {
    g_realized.patternFormat = pattern->iBitmapFormat;
    g_realized.patternSize = pattern->sizlBitmap;
    g_realized.patternDelta = pattern->lDelta;
    const BYTE* top = static_cast<const BYTE*>(pattern->pvScan0);
    g_realized.patternTopRow.assign(top, top + 4);
  }
  if (xlate != nullptr) {
    for (ULONG i = 0; i < xlate->cEntries; ++i) g_realized.xlate.push_back(XLATEOBJ_iXlate(xlate, i));
  }
  if (!g_realized.answer) return FALSE;
  void* mine = BRUSHOBJ_pvAllocRbrush(pbo, 16);
  if (mine == nullptr) return FALSE;
  std::memcpy(mine, "realised", 9);
  return TRUE;
}

class EngineBrush : public testing::Test {
 protected:
  void SetUp() override {
    g_realized = Realized{};
    function_ = DRVFN{INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(&StubRealizeBrush)};
    hdev_ = standin::CreateEngineDevice(DRVENABLEDATA{DDI_DRIVER_VERSION_NT5_01_SP1, 1, &function_});
    device_ = EngCreateDeviceSurface(nullptr, SIZEL{100, 100}, BMF_24BPP);
    EngAssociateSurface(device_, hdev_, HOOK_BITBLT);
    target_ = EngLockSurface(device_);
    surfaces_ = standin::LiveSurfaces();
  }
  void TearDown() override {
    EXPECT_EQ(standin::LiveSurfaces(), surfaces_);
    EngUnlockSurface(target_);
    EngDeleteSurface(device_);
    standin::DeleteEngineDevice(hdev_);
  }
  DRVFN function_{};
  HDEV hdev_ = nullptr;
  HSURF device_ = nullptr;
  SURFOBJ* target_ = nullptr;
  size_t surfaces_ = 0;
};

// A 3 x 2 bottom-up 8-bit pattern: top row 1 2 3, bottom row 4 5 6.
struct Pattern {
  Pattern() {
    handle = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{3, 2}, 0, BMF_8BPP, 0, nullptr));
    so = EngLockSurface(handle);
    BYTE* top = static_cast<BYTE*>(so->pvScan0);
    BYTE* bottom = top + so->lDelta;
    for (int x = 0; x < 3; ++x) {
      top[x] = static_cast<BYTE>(1 + x);
      bottom[x] = static_cast<BYTE>(4 + x);
    }
  }
  ~Pattern() {
    EngUnlockSurface(so);
    EngDeleteSurface(handle);
  }
  HSURF handle;
  SURFOBJ* so;
};

TEST_F(EngineBrush, HatchIsRealisedOnce) {
  size_t live = standin::LiveBrushes();
  BRUSHOBJ* hatch = standin::CreateHatchBrush(target_, HS_CROSS, 0xFFFFFF, 0x0000FF);
  ASSERT_NE(hatch, nullptr);
  EXPECT_EQ(standin::LiveBrushes(), live + 1);
  EXPECT_EQ(hatch->iSolidColor, 0xFFFFFFFFu);
  void* first = BRUSHOBJ_pvGetRbrush(hatch);
  void* second = BRUSHOBJ_pvGetRbrush(hatch);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(hatch->pvRbrush, first);
  EXPECT_STREQ(static_cast<const char*>(first), "realised");
  EXPECT_EQ(g_realized.calls, 1);
  EXPECT_EQ(g_realized.hatch, static_cast<ULONG>(HS_CROSS));
  EXPECT_EQ(g_realized.xlate, (std::vector<ULONG>{0xFFFFFF, 0x0000FF}));
  standin::DeleteBrush(hatch);
  EXPECT_EQ(standin::LiveBrushes(), live);
}

TEST_F(EngineBrush, PatternIsRealisedFromACopy) {
  Pattern pattern;
  XLATEOBJ* xlate = standin::CreateTranslation({0, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666});
  BRUSHOBJ* brush = standin::CreatePatternBrush(target_, pattern.so, xlate, BR_HOST_ICM);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->flColorType, BR_HOST_ICM);
  ASSERT_NE(BRUSHOBJ_pvGetRbrush(brush), nullptr);
  BRUSHOBJ_pvGetRbrush(brush);
  EXPECT_EQ(g_realized.calls, 1);
  EXPECT_GE(g_realized.hatch, HS_DDI_MAX);
  ASSERT_NE(g_realized.pattern, nullptr);
  EXPECT_NE(g_realized.pattern, pattern.so);
  EXPECT_EQ(g_realized.patternFormat, BMF_8BPP);
  EXPECT_EQ(g_realized.patternSize.cx, 3);
  EXPECT_EQ(g_realized.patternSize.cy, 2);
  EXPECT_LT(g_realized.patternDelta, 0);
  EXPECT_EQ(g_realized.patternTopRow[0], 1);
  EXPECT_EQ(g_realized.patternTopRow[2], 3);
  EXPECT_EQ(g_realized.xlate.size(), 7u);
  EXPECT_EQ(g_realized.xlate[6], 0x666666u);
  standin::DeleteBrush(brush);
  standin::DeleteTranslation(xlate);
}

TEST_F(EngineBrush, RefusingDriverGivesNull) {
  g_realized.answer = FALSE;
  BRUSHOBJ* hatch = standin::CreateHatchBrush(target_, HS_VERTICAL, 0, 1);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(hatch), nullptr);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(hatch), nullptr);
  EXPECT_EQ(g_realized.calls, 2);
  EXPECT_EQ(hatch->pvRbrush, nullptr);
  standin::DeleteBrush(hatch);
  EXPECT_EQ(standin::CreateHatchBrush(target_, HS_DDI_MAX, 0, 1), nullptr);
}

TEST_F(EngineBrush, EngineDrawsWithItsOwnCopy) {
  Pattern pattern;
  XLATEOBJ* xlate = standin::CreateTranslation({0, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666});
  HSURF bitmap = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{6, 2}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* so = EngLockSurface(bitmap);
  BRUSHOBJ* brush = standin::CreatePatternBrush(so, pattern.so, xlate);
  standin::DeleteTranslation(xlate);
  // Changes after the brush was made do not reach it.
  std::memset(pattern.so->pvBits, 0, pattern.so->cjBits);
  RECTL rect{0, 0, 6, 2};
  POINTL origin{1, 0};  // target column 1 takes pattern column 0
  ASSERT_TRUE(EngBitBlt(so, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, brush, &origin, 0xF0F0));
  standin::raster::Bitmap view{6, 2, BMF_24BPP, static_cast<BYTE*>(so->pvScan0), so->lDelta};
  const ULONG expected[2][6] = {{0x333333, 0x111111, 0x222222, 0x333333, 0x111111, 0x222222},
                                {0x666666, 0x444444, 0x555555, 0x666666, 0x444444, 0x555555}};
  for (LONG y = 0; y < 2; ++y) {
    for (LONG x = 0; x < 6; ++x) EXPECT_EQ(standin::raster::ReadPixel(view, x, y), expected[y][x]) << x << "," << y;
  }
  standin::DeleteBrush(brush);

  // A hatch: lines in entry 1, the rest in entry 0.
  HSURF square = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 0, BMF_24BPP, 0, nullptr));
  SURFOBJ* sq = EngLockSurface(square);
  BRUSHOBJ* cross = standin::CreateHatchBrush(sq, HS_CROSS, 0xFFFFFF, 0x0000FF);
  RECTL all{0, 0, 8, 8};
  ASSERT_TRUE(EngBitBlt(sq, nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, cross, nullptr, 0xF0F0));
  standin::raster::Bitmap grid{8, 8, BMF_24BPP, static_cast<BYTE*>(sq->pvScan0), sq->lDelta};
  for (LONG y = 0; y < 8; ++y) {
    for (LONG x = 0; x < 8; ++x) {
      ULONG expect = (x == 4 || y == 4) ? 0x0000FF : 0xFFFFFF;
      EXPECT_EQ(standin::raster::ReadPixel(grid, x, y), expect) << x << "," << y;
    }
  }
  standin::DeleteBrush(cross);
  EngUnlockSurface(sq);
  EngDeleteSurface(square);
  EngUnlockSurface(so);
  EngDeleteSurface(bitmap);
}

}  // namespace
