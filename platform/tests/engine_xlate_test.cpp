// Translation objects: XLATEOBJ_iXlate answers the table's entry, 0 past
// its end, and the colour itself without a table; the flags carry
// XO_HOST_ICM when asked.
#include <gtest/gtest.h>

#include "standin/engine.h"
#include "win/ddi.h"

namespace {

TEST(EngineXlate, EntriesAndFlags) {
  XLATEOBJ* x = standin::CreateTranslation({0x000000, 0xFFFFFF}, XO_HOST_ICM);
  EXPECT_EQ(x->flXlate, XO_TABLE | XO_HOST_ICM);
  EXPECT_EQ(x->cEntries, 2u);
  EXPECT_EQ(x->pulXlate[1], 0xFFFFFFu);
  EXPECT_EQ(XLATEOBJ_iXlate(x, 1), 0xFFFFFFu);
  EXPECT_EQ(XLATEOBJ_iXlate(x, 2), 0u);
  EXPECT_EQ(XLATEOBJ_iXlate(nullptr, 0x123456), 0x123456u);
  standin::DeleteTranslation(x);
}

}  // namespace
