// The PDEV's surface. Groups:
// - The surface table: each mode's surface, format, size and hooks on a
//   hand-made PDEV bound to an engine device (vector 0x24EB, 0x4EB with
//   the no stretch-ROP switch, one bit only for the one-bit switch on a
//   monochrome device; raster a banded bitmap of 0x0B, one bit only on a
//   monochrome device, as high as the band rule gives).
// - The band rule: rows by page width, the page's height at most.
// - Failures: an invalid PDEV, an empty page and every refused engine step
//   give no surface and leave none behind; disabling deletes the surface.
#include "gr64/draw/surfaces.h"

#include <gtest/gtest.h>

#include "gr64/draw/images.h"
#include "gr64/device/pdev.h"
#include "standin/engine.h"
#include "support/record_capture.h"

namespace {

// A hand-made PDEV bound to an engine device, with the page fields the
// surface reads.
class SurfacePdev : public records::StreamPdev {
 public:
  SurfacePdev() {
    hdev_ = standin::CreateEngineDevice(DRVENABLEDATA{});
    pdev()->hdev = hdev_;
    standin::SetEngineDevicePdev(hdev_, reinterpret_cast<DHPDEV>(pdev()));
    pdev()->printableWidthDots = 4760;
    pdev()->printableLengthDots = 6800;
    pdev()->surfaceWidth = 4960;
    pdev()->surfaceHeight = 7015;
    pdev()->color = 2;
  }
  ~SurfacePdev() {
    DrvDisableSurface(dhpdev());
    standin::DeleteEngineDevice(hdev_);
  }
  DHPDEV dhpdev() { return reinterpret_cast<DHPDEV>(pdev()); }

 private:
  HDEV hdev_ = nullptr;
};

struct SurfaceCase {
  const char* name;
  uint16_t rasterMode;
  uint16_t colorProcess;
  uint32_t color;
  uint16_t oneBitSurface;
  uint16_t noStretchRopHook;
  uint32_t surfaceHeight;
  // Expected.
  bool device;
  FLONG hooks;
  ULONG format;
  LONG width, height;
};

TEST(Surfaces, EachModeGetsItsSurfaceAndHooks) {
  const SurfaceCase cases[] = {
      {"vector: a 24-bit device surface of the printable page", 0, 0, 2, 0, 0, 7015, true, 0x24EB, BMF_24BPP, 4760,
       6800},
      {"vector without the stretch-ROP hook (xdmHiddenFunc5)", 0, 0, 2, 0, 1, 7015, true, 0x4EB, BMF_24BPP, 4760,
       6800},
      {"vector, one-bit switch, monochrome device", 0, 1, 1, 1, 0, 7015, true, 0x24EB, BMF_1BPP, 4760, 6800},
      {"vector, one-bit switch, colour device", 0, 1, 2, 1, 0, 7015, true, 0x24EB, BMF_24BPP, 4760, 6800},
      {"vector, monochrome device without the switch", 0, 1, 1, 0, 0, 7015, true, 0x24EB, BMF_24BPP, 4760, 6800},
      {"raster, colour: a 24-bit band of 512 rows", 1, 0, 2, 0, 0, 7015, false, 0x0B, BMF_24BPP, 4960, 512},
      {"raster, monochrome: a 1-bit band", 1, 1, 1, 0, 0, 7015, false, 0x0B, BMF_1BPP, 4960, 512},
      {"raster, colour process 1 but dmColor colour: 24 bits", 1, 1, 2, 0, 0, 7015, false, 0x0B, BMF_24BPP, 4960,
       512},
      {"raster, a page lower than a band: the band is the page", 1, 0, 2, 0, 0, 300, false, 0x0B, BMF_24BPP, 4960,
       300},
  };
  for (const SurfaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    SurfacePdev p;
    p.pdev()->rasterMode = c.rasterMode;
    p.pdev()->colorProcess = c.colorProcess;
    p.pdev()->color = c.color;
    p.pdev()->oneBitSurface = c.oneBitSurface;
    p.pdev()->noStretchRopHook = c.noStretchRopHook;
    p.pdev()->surfaceHeight = c.surfaceHeight;
    HSURF surface = DrvEnableSurface(p.dhpdev());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(p.pdev()->surface, surface);
    standin::SurfaceState state;
    ASSERT_TRUE(standin::QuerySurface(surface, &state));
    EXPECT_EQ(state.device, c.device);
    EXPECT_EQ(state.banding, !c.device);
    EXPECT_EQ(state.hooks, c.hooks);
    EXPECT_EQ(state.hdev, p.pdev()->hdev);
    SURFOBJ* so = EngLockSurface(surface);
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->iBitmapFormat, c.format);
    EXPECT_EQ(so->sizlBitmap.cx, c.width);
    EXPECT_EQ(so->sizlBitmap.cy, c.height);
    if (!c.device) {
      EXPECT_EQ(so->lDelta, static_cast<LONG>(GetBitmapStride(c.format, c.width))) << "top-down rows";
    }
    EngUnlockSurface(so);
  }
}

TEST(Surfaces, TheBandRule) {
  struct Case {
    uint32_t width, height, rows;
  } const cases[] = {
      {4960, 7015, 512},      // 620 bytes a row: 495 rows fit, 480 + 32
      {4960, 300, 300},       // the page is lower than a band
      {4960, 512, 512},       //
      {32, 1000000, 76832},   // 4 bytes a row: 76,800 rows fit, + 32
      {2457601, 99999, 32},   // a row over 307,200 bytes: 32 rows
      {0, 100, 0},            // no row
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetBandHeight(c.width, c.height), c.rows) << c.width << " x " << c.height;
  }
}

TEST(Surfaces, FailuresLeaveNoSurface) {
  struct Case {
    const char* name;
    uint16_t rasterMode;
    uint32_t width, height;
    bool inject;
    standin::EngineFault fault;
  } const cases[] = {
      {"raster, width 0", 1, 0, 7015, false, standin::EngineFault::CreateBitmap},
      {"raster, height 0", 1, 4960, 0, false, standin::EngineFault::CreateBitmap},
      {"raster, no bitmap", 1, 4960, 7015, true, standin::EngineFault::CreateBitmap},
      {"raster, not associated", 1, 4960, 7015, true, standin::EngineFault::AssociateSurface},
      {"vector, no device surface", 0, 4960, 7015, true, standin::EngineFault::CreateDeviceSurface},
      {"vector, not associated", 0, 4960, 7015, true, standin::EngineFault::AssociateSurface},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SurfacePdev p;
    p.pdev()->rasterMode = c.rasterMode;
    p.pdev()->surfaceWidth = c.width;
    p.pdev()->surfaceHeight = c.height;
    size_t surfaces = standin::LiveSurfaces();
    if (c.inject) standin::FailEngineCall(c.fault, 1);
    EXPECT_EQ(DrvEnableSurface(p.dhpdev()), nullptr);
    standin::ClearEngineFaults();
    EXPECT_EQ(p.pdev()->surface, nullptr);
    EXPECT_EQ(standin::LiveSurfaces(), surfaces);
  }

  TplxPdev broken{};
  SetLastError(0);
  EXPECT_EQ(DrvEnableSurface(reinterpret_cast<DHPDEV>(&broken)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  DrvDisableSurface(reinterpret_cast<DHPDEV>(&broken));
  EXPECT_EQ(GetLastError(), 0u) << "disabling sets no error";
}

TEST(Surfaces, DisablingDeletesTheSurface) {
  SurfacePdev p;
  size_t surfaces = standin::LiveSurfaces();
  HSURF surface = DrvEnableSurface(p.dhpdev());
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(standin::LiveSurfaces(), surfaces + 1);
  DrvDisableSurface(p.dhpdev());
  EXPECT_EQ(p.pdev()->surface, nullptr);
  EXPECT_EQ(standin::LiveSurfaces(), surfaces);
  DrvDisableSurface(p.dhpdev());  // nothing left to delete
  EXPECT_EQ(standin::LiveSurfaces(), surfaces);
}

}  // namespace
