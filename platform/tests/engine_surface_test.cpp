// Engine surfaces and palettes. Groups:
// - Device surface: it carries the driver's handle, and once associated the
//   device's PDEV and the hooks given, as the host's dispatch reads them.
// - Failures: each injectable call fails on its turn only, and a failed
//   EngCreateBitmap leaves no live surface.
// - Bitmap arguments: zero fill, the caller's memory and stride, and the
//   refusal of unknown formats, empty sizes, short strides and sizes beyond
//   the engine's limit.
// - Releases: locks are counted; a second delete, an unbalanced unlock, a
//   lock of a deleted surface and a delete while locked are reported.
// - Palettes: indexed palettes keep their colours; a second delete is
//   reported.
#include <gtest/gtest.h>

#include <vector>

#include "standin/engine.h"
#include "win/ddi.h"
#include "win/kernel.h"

namespace {

// SetUp resets the engine's control state and records how many surfaces and palettes are live.
// TearDown checks both counts again, so each test must delete every surface and palette it makes.
// It then resets once more, so an armed fault or logged misuse does not carry into the next test.
class EngineSurface : public testing::Test {
 protected:
  void SetUp() override {
    standin::ResetEngineControl();
    surfaces_ = standin::LiveSurfaces();
    palettes_ = standin::LivePalettes();
  }
  void TearDown() override {
    EXPECT_EQ(standin::LiveSurfaces(), surfaces_);
    EXPECT_EQ(standin::LivePalettes(), palettes_);
    standin::ResetEngineControl();
  }
  // Matches a misuse only when both the call name and the message text are exactly equal, so the
  // strings passed here must follow the engine's wording word for word.
  static bool Reported(const std::string& call, const std::string& what) {
    for (const standin::EngineMisuse& m : standin::EngineMisuses()) {
      if (m.call == call && m.what == what) return true;
    }
    return false;
  }

 private:
  size_t surfaces_ = 0;
  size_t palettes_ = 0;
};

// EngCreateBitmap answers an HBITMAP, while lock and delete take an HSURF; the cast reuses the
// same handle value unchanged.
HSURF AsSurface(HBITMAP b) { return reinterpret_cast<HSURF>(b); }

TEST_F(EngineSurface, DeviceSurfaceCarriesHandleDeviceAndHooks) {
  // pdevStorage exists only to give the PDEV pointer a real address; nothing reads its contents.
  int pdevStorage = 0;
  DHPDEV pdev = reinterpret_cast<DHPDEV>(&pdevStorage);
  HDEV hdev = standin::CreateEngineDevice(DRVENABLEDATA{DDI_DRIVER_VERSION_NT5_01_SP1, 0, nullptr});
  standin::SetEngineDevicePdev(hdev, pdev);

  // The driver's handle passed here is the PDEV pointer itself, so the locked SURFOBJ below must
  // hand the same value back in dhsurf.
  HSURF hs = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), SIZEL{4960, 7016}, BMF_24BPP);
  ASSERT_NE(hs, nullptr);
  // 0x24EB is taken as an arbitrary mask; the surface state and the logged call must both carry
  // exactly these bits.
  ASSERT_TRUE(EngAssociateSurface(hs, hdev, 0x24EB));
  standin::SurfaceState state;
  ASSERT_TRUE(standin::QuerySurface(hs, &state));
  EXPECT_TRUE(state.device);
  EXPECT_TRUE(state.associated);
  EXPECT_EQ(state.hdev, hdev);
  EXPECT_EQ(state.hooks, 0x24EBu);

  SURFOBJ* so = EngLockSurface(hs);
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->iType, STYPE_DEVICE);
  EXPECT_EQ(so->dhsurf, reinterpret_cast<DHSURF>(pdev));
  EXPECT_EQ(so->dhpdev, pdev);
  EXPECT_EQ(so->hdev, hdev);
  EXPECT_EQ(so->hsurf, hs);
  EXPECT_EQ(so->sizlBitmap.cx, 4960);
  // A device surface has no engine-owned bits, so pvBits stays null.
  EXPECT_EQ(so->pvBits, nullptr);
  EngUnlockSurface(so);

  std::vector<standin::EngineCall> calls = standin::EngineCalls("EngAssociateSurface");
  // Exactly one association is logged at this point; the refused association below comes after
  // this check.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Arg("hooks"), 0x24EB);
  EXPECT_EQ(calls[0].Arg("result"), TRUE);

  // Only a device the host made is accepted.
  SetLastError(0);
  // The address of pdevStorage was never returned by CreateEngineDevice, so association fails and
  // sets ERROR_INVALID_HANDLE.
  EXPECT_FALSE(EngAssociateSurface(hs, reinterpret_cast<HDEV>(&pdevStorage), HOOK_BITBLT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(EngDeleteSurface(hs));
  standin::DeleteEngineDevice(hdev);
}

TEST_F(EngineSurface, InjectedFailuresHitTheirTurnOnly) {
  HDEV hdev = standin::CreateEngineDevice(DRVENABLEDATA{DDI_DRIVER_VERSION_NT5_01_SP1, 0, nullptr});
  // Made before any fault is armed, so the associate rows have a surface to work on.
  HSURF device = EngCreateDeviceSurface(nullptr, SIZEL{10, 10}, BMF_1BPP);
  ULONG two[2] = {0, 0xFFFFFF};
  struct Row {
    standin::EngineFault fault;
    const char* name;
  } rows[] = {
      {standin::EngineFault::CreateBitmap, "bitmap"},
      {standin::EngineFault::CreateDeviceSurface, "device surface"},
      {standin::EngineFault::AssociateSurface, "associate"},
      {standin::EngineFault::CreatePalette, "palette"},
  };
  for (const Row& r : rows) {
    size_t live = standin::LiveSurfaces();
    // Arms the fault for the second call of its kind. Calls 1 and 3 must succeed, which shows the
    // fault fires on that one turn only.
    standin::FailEngineCall(r.fault, 2);
    for (int call = 1; call <= 3; ++call) {
      SetLastError(0);
      bool ok = false;
      switch (r.fault) {
        case standin::EngineFault::CreateBitmap: {
          HBITMAP b = EngCreateBitmap(SIZEL{8, 8}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
          ok = b != nullptr;
          if (ok) EngDeleteSurface(AsSurface(b));
          break;
        }
        case standin::EngineFault::CreateDeviceSurface: {
          HSURF s = EngCreateDeviceSurface(nullptr, SIZEL{8, 8}, BMF_24BPP);
          ok = s != nullptr;
          if (ok) EngDeleteSurface(s);
          break;
        }
        case standin::EngineFault::AssociateSurface:
          ok = EngAssociateSurface(device, hdev, HOOK_BITBLT) != FALSE;
          break;
        // The palette row is the only one that reaches the default branch.
        default: {
          HPALETTE p = EngCreatePalette(PAL_INDEXED, 2, two, 0, 0, 0);
          ok = p != nullptr;
          if (ok) EngDeletePalette(p);
          break;
        }
      }
      EXPECT_EQ(ok, call != 2) << r.name << " call " << call;
      if (!ok) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << r.name;
      }
      // Every surface that was made is deleted at once, so the live count must be unchanged after
      // each call, failed or not.
      EXPECT_EQ(standin::LiveSurfaces(), live) << r.name;
    }
  }
  EngDeleteSurface(device);
  standin::DeleteEngineDevice(hdev);
}

TEST_F(EngineSurface, BitmapArguments) {
  // Engine memory is zero-filled unless told otherwise.
  HBITMAP b = EngCreateBitmap(SIZEL{7, 3}, 0, BMF_24BPP, 0, nullptr);
  ASSERT_NE(b, nullptr);
  SURFOBJ* so = EngLockSurface(AsSurface(b));
  const BYTE* bits = static_cast<const BYTE*>(so->pvBits);
  for (ULONG i = 0; i < so->cjBits; ++i) ASSERT_EQ(bits[i], 0) << i;
  // Without BMF_TOPDOWN the bitmap is bottom-up. A 7-pixel 24bpp row is 21 bytes, padded to 24, so
  // lDelta is -24. pvScan0 is the last of the 3 rows, 2 × 24 = 48 bytes in.
  EXPECT_EQ(so->lDelta, -24);
  EXPECT_EQ(static_cast<const BYTE*>(so->pvScan0), bits + 48);
  EngUnlockSurface(so);
  EngDeleteSurface(AsSurface(b));

  // The caller's memory and stride are used as they are, and stay the
  // caller's.
  std::vector<BYTE> mine(40 * 2, 0x5A);
  // A 10-pixel 24bpp row needs 30 bytes. The given stride of 40 is kept as it is, and with
  // BMF_TOPDOWN scan 0 is the start of the buffer.
  b = EngCreateBitmap(SIZEL{10, 2}, 40, BMF_24BPP, BMF_TOPDOWN, mine.data());
  ASSERT_NE(b, nullptr);
  so = EngLockSurface(AsSurface(b));
  EXPECT_EQ(so->pvBits, mine.data());
  EXPECT_EQ(so->pvScan0, mine.data());
  EXPECT_EQ(so->lDelta, 40);
  // The first byte still holds 0x5A, so memory from the caller is not zero-filled.
  EXPECT_EQ(mine[0], 0x5A);
  EngUnlockSurface(so);
  EngDeleteSurface(AsSurface(b));

  struct Bad {
    SIZEL size;
    LONG stride;
    ULONG format;
    const char* why;
  } bad[] = {
      {{8, 8}, 0, 0, "no format"},
      {{8, 8}, 0, BMF_8RLE, "compressed format"},
      {{0, 8}, 0, BMF_8BPP, "no width"},
      {{8, -1}, 0, BMF_8BPP, "negative height"},
      {{10, 2}, 20, BMF_24BPP, "stride shorter than a row"},
      {{8, 8}, -32, BMF_32BPP, "negative stride"},
      {{100000, 100000}, 0, BMF_24BPP, "beyond the engine's limit"},
  };
  // SetLastError(0) comes first so a stale code cannot pass the check. Take the stride case: 20
  // bytes is less than the 30 that a 10-pixel 24bpp row needs.
  for (const Bad& x : bad) {
    SetLastError(0);
    EXPECT_EQ(EngCreateBitmap(x.size, x.stride, x.format, 0, nullptr), nullptr) << x.why;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << x.why;
  }
}

TEST_F(EngineSurface, LocksAndRepeatedReleasesAreReported) {
  HSURF s = AsSurface(EngCreateBitmap(SIZEL{4, 4}, 0, BMF_8BPP, BMF_TOPDOWN, nullptr));
  ASSERT_NE(s, nullptr);
  SURFOBJ* a = EngLockSurface(s);
  SURFOBJ* b = EngLockSurface(s);
  // Locking twice gives the same SURFOBJ. Only the count rises, to 2, and two unlocks bring it
  // back to 0 with nothing reported.
  EXPECT_EQ(a, b);
  standin::SurfaceState state;
  ASSERT_TRUE(standin::QuerySurface(s, &state));
  EXPECT_EQ(state.locks, 2);
  EngUnlockSurface(a);
  EngUnlockSurface(b);
  ASSERT_TRUE(standin::QuerySurface(s, &state));
  EXPECT_EQ(state.locks, 0);
  EXPECT_TRUE(standin::EngineMisuses().empty());

  // A third unlock is only logged. The surface stays usable, as the banding mark that follows
  // shows.
  EngUnlockSurface(a);
  EXPECT_TRUE(Reported("EngUnlockSurface", "unlocked more often than locked"));
  EXPECT_TRUE(EngMarkBandingSurface(s));
  ASSERT_TRUE(standin::QuerySurface(s, &state));
  EXPECT_TRUE(state.banding);

  EXPECT_TRUE(EngDeleteSurface(s));
  // A second delete returns FALSE and is logged; locking the deleted handle then gives null.
  EXPECT_FALSE(EngDeleteSurface(s));
  EXPECT_TRUE(Reported("EngDeleteSurface", "surface already deleted"));
  EXPECT_EQ(EngLockSurface(s), nullptr);
  EXPECT_TRUE(Reported("EngLockSurface", "surface already deleted"));

  HSURF locked = AsSurface(EngCreateBitmap(SIZEL{4, 4}, 0, BMF_8BPP, 0, nullptr));
  ASSERT_NE(EngLockSurface(locked), nullptr);
  // Deleting while locked still succeeds and frees the surface, as TearDown's count confirms, but
  // the delete is logged and the lock is never undone.
  EXPECT_TRUE(EngDeleteSurface(locked));
  EXPECT_TRUE(Reported("EngDeleteSurface", "surface deleted while locked"));

  SURFOBJ foreign = {};
  // A zeroed SURFOBJ never came from EngLockSurface, so unlocking it is logged instead of acted
  // on.
  EngUnlockSurface(&foreign);
  EXPECT_TRUE(Reported("EngUnlockSurface", "not a locked engine surface"));
}

TEST_F(EngineSurface, Palettes) {
  ULONG mono[2] = {0x000000, 0xFFFFFF};
  HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0);
  ASSERT_NE(indexed, nullptr);
  mono[1] = 0x123456;  // the palette keeps its own copy
  ULONG mode = 0;
  std::vector<ULONG> colors;
  ASSERT_TRUE(standin::QueryPalette(indexed, &mode, &colors));
  EXPECT_EQ(mode, PAL_INDEXED);
  EXPECT_EQ(colors, (std::vector<ULONG>{0x000000, 0xFFFFFF}));

  // A PAL_BGR palette takes no colour table, so the count is 0 and the table null, and
  // QueryPalette is asked for the mode only.
  HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  ASSERT_NE(bgr, nullptr);
  ASSERT_TRUE(standin::QueryPalette(bgr, &mode, nullptr));
  EXPECT_EQ(mode, PAL_BGR);

  // An indexed palette with zero colours is refused, and so is mode 0x40.
  EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, mono, 0, 0, 0), nullptr);
  EXPECT_EQ(EngCreatePalette(0x40, 0, nullptr, 0, 0, 0), nullptr);

  EXPECT_TRUE(EngDeletePalette(indexed));
  EXPECT_TRUE(EngDeletePalette(bgr));
  // Deleting the same palette a second time returns FALSE and is logged.
  EXPECT_FALSE(EngDeletePalette(bgr));
  EXPECT_TRUE(Reported("EngDeletePalette", "palette already deleted"));
}

}  // namespace
