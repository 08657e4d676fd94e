// The entry points of the function table whose modules come later still
// check their PDEV first: a surface without a valid PDEV gets the entry
// point's failure value and ERROR_INVALID_PARAMETER, except
// DrvDisableSurface, which sets no error.
#include "gr64/ddi_seams.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gr64/pdev.h"

namespace {

struct RefusalCase {
  const char* name;
  std::function<bool()> failed;  // calls the entry point; true for its failure value
  DWORD error;
};

TplxPdev gBroken = {};  // both signatures 0
SURFOBJ MakeSurface() {
  SURFOBJ surface = {};
  surface.dhpdev = reinterpret_cast<DHPDEV>(&gBroken);
  return surface;
}
SURFOBJ gSurface = MakeSurface();
const DHPDEV kPdev = reinterpret_cast<DHPDEV>(&gBroken);

const RefusalCase kCases[] = {
    {"EnableSurface", [] { return DrvEnableSurface(kPdev) == nullptr; }, ERROR_INVALID_PARAMETER},
    {"DisableSurface", [] { DrvDisableSurface(kPdev); return true; }, 0},
    {"RealizeBrush", [] { return !DrvRealizeBrush(nullptr, &gSurface, nullptr, nullptr, nullptr, 0); },
     ERROR_INVALID_PARAMETER},
};

TEST(LaterEntryPoints, AnInvalidPdevGetsTheFailureValue) {
  for (const RefusalCase& c : kCases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_TRUE(c.failed());
    EXPECT_EQ(GetLastError(), c.error);
  }
}

}  // namespace
