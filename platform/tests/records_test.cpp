// Record sizes of the stand-in headers: every record whose size Windows
// fixes is held by static_assert in its header; including them all here
// makes the build check them.
#include <gtest/gtest.h>

#include "win/windows.h"

TEST(Records, WidthsMatchWindows) {
  EXPECT_EQ(sizeof(WCHAR), 2u);
  EXPECT_EQ(sizeof(LONG), 4u);
  EXPECT_EQ(sizeof(LONG_PTR), 8u);
  EXPECT_EQ(sizeof(DEVMODEW), 220u);
  EXPECT_EQ(sizeof(OSVERSIONINFOW), 276u);
  EXPECT_EQ(sizeof(FORM_INFO_1W), 40u);
}
