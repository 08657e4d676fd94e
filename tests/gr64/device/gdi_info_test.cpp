// GetHalftonePatternSize: the smaller resolution decides, and each row sits
// at or just below one of the thresholds of the pattern codes.
#include "gr64/device/gdi_info.h"

#include <gtest/gtest.h>

namespace {

struct HalftoneCase {
  ULONG x;
  ULONG y;
  ULONG code;
};

TEST(Halftone, GivesThePatternCodeOfTheSmallerResolution) {
  const HalftoneCase cases[] = {
      {1200, 600, 7}, {600, 1200, 7}, {2400, 2400, 15}, {1800, 1800, 13}, {1200, 1200, 11},
      {900, 900, 9},  {400, 400, 7},  {399, 399, 5},    {180, 180, 5},    {179, 179, 3},
  };
  for (const HalftoneCase& c : cases) {
    EXPECT_EQ(GetHalftonePatternSize(c.x, c.y), c.code) << c.x << " x " << c.y;
  }
}

}  // namespace
