// Paper sizes and printable areas on the paper table of tests/description/
// fixtures/FACTS.XPD (A4 with two portrait areas at 600 dpi, the first
// under a condition; Letter with a landscape area only):
// - Paper sizes by item, turned in landscape; none for a paper the table
//   does not hold.
// - Printable areas: the orientation's entry whose condition holds, else
//   the resolution's entry of the other orientation turned; none for a
//   resolution without entries.
// - Current, output and special sizes: user and custom sizes come from the
//   free-size items while the user paper table keeps no slots; the output
//   paper is measured through item 8, which is put back.
// - Binding adjust positions rounded away from zero.
#include <gtest/gtest.h>

#include "description/description_papers.h"
#include "files/user_paper_sizes.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "support/fixture_description.h"
#include "win/spool.h"

namespace {

constexpr ULONG_PTR kA4 = 9;
constexpr ULONG_PTR kLetter = 1;
constexpr uint16_t kFlag = 60;

class DescriptionPapersTest : public fixturedesc::DescriptionContextTest {
 protected:
  void SetUp() override {
    DescriptionContextTest::SetUp();
    ASSERT_TRUE(UseFixture("description/fixtures/FACTS.XPD"));
    Set(kItemPaperSize, kA4);
    Set(kItemOrientation, 1);
    Set(kItemDstResolutionW, 600);
  }
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  static std::pair<LONG, LONG> Pair(const SIZE& size) { return {size.cx, size.cy}; }
};

TEST_F(DescriptionPapersTest, PaperSizeByItemAndOrientation) {
  SIZE size = {};
  EXPECT_EQ(GetPaperSize(context_, &size, 0), 1);
  EXPECT_EQ(Pair(size), std::make_pair(2100, 2970));
  Set(kItemOutPaperSize, kLetter);
  EXPECT_EQ(GetPaperSize(context_, &size, kItemOutPaperSize), 1);
  EXPECT_EQ(Pair(size), std::make_pair(2159, 2794));
  Set(kItemOrientation, 2);
  EXPECT_EQ(GetPaperSize(context_, &size, 0), 1);
  EXPECT_EQ(Pair(size), std::make_pair(2970, 2100));
  Set(kItemPaperSize, 11);
  size = {-1, -1};
  EXPECT_EQ(GetPaperSize(context_, &size, 0), 0);
  EXPECT_EQ(size.cx, -1);
}

TEST_F(DescriptionPapersTest, PrintableAreas) {
  struct Case {
    const char* name;
    uint16_t paper;
    ULONG_PTR orientation;
    ULONG_PTR flag;
    RECT area;
    std::pair<LONG, LONG> size;
  };
  const Case cases[] = {
      {"portrait", 9, 1, 0, {100, 120, 4861, 6896}, {4961, 7016}},
      {"portrait under the condition", 9, 1, 1, {90, 95, 4871, 6921}, {4961, 7016}},
      {"landscape from the portrait entry, turned", 9, 2, 0, {120, 100, 6896, 4861}, {7016, 4961}},
      {"portrait from the landscape entry, turned", 1, 1, 0, {100, 110, 5000, 6510}, {5100, 6600}},
  };
  for (const Case& c : cases) {
    Set(kItemOrientation, c.orientation);
    Set(kFlag, c.flag);
    RECT area = {};
    SIZE size = {};
    EXPECT_EQ(GetPaperMargins(context_, &area, &size, c.paper), 1) << c.name;
    EXPECT_EQ(area.left, c.area.left) << c.name;
    EXPECT_EQ(area.top, c.area.top) << c.name;
    EXPECT_EQ(area.right, c.area.right) << c.name;
    EXPECT_EQ(area.bottom, c.area.bottom) << c.name;
    EXPECT_EQ(Pair(size), c.size) << c.name;
  }
  Set(kItemDstResolutionW, 1200);
  RECT area = {-1, -1, -1, -1};
  SIZE size = {};
  EXPECT_EQ(GetPaperMargins(context_, &area, &size, 9), 0);
  EXPECT_EQ(area.left, -1);
  EXPECT_EQ(GetPaperMargins(context_, &area, &size, 11), 0);
}

TEST_F(DescriptionPapersTest, CurrentAndOutputSizes) {
  SIZE size = {};
  EXPECT_EQ(GetCurrentPaperSize(context_, &size), 1);
  EXPECT_EQ(Pair(size), std::make_pair(2100, 2970));
  // The output paper is measured on item 8, which is put back.
  Set(kItemOutPaperSize, kLetter);
  EXPECT_EQ(GetOutputPaperSize(context_, &size), 1);
  EXPECT_EQ(Pair(size), std::make_pair(2159, 2794));
  EXPECT_EQ(GetItemValue(context_, kItemPaperSize), kA4);
  Set(kItemOutPaperSize, 1024);
  EXPECT_EQ(GetOutputPaperSize(context_, &size), 1);
  EXPECT_EQ(Pair(size), std::make_pair(2100, 2970));
}

TEST_F(DescriptionPapersTest, SpecialSizesFromTheFreeSizeItems) {
  // 9921 by 14031 in 1/1200 inch is 2100 by 2970 in 0.1 mm.
  Set(kItemFreeSizeWidth, 9921);
  Set(kItemFreeSizeLength, 14031);
  Set(kItemPaperWidth, 1000);
  Set(kItemPaperLength, 2000);
  // The custom sizes reach their slots from their own items; a user size
  // is read from its FreeSize section, which this settings file lacks, so
  // it is an unnamed size of 0 by 0.
  for (uint16_t id : {340, 344}) Set(id, 9921);
  for (uint16_t id : {341, 345}) Set(id, 14031);
  struct Case {
    const char* name;
    ULONG_PTR fields;
    ULONG_PTR paper;
    ULONG_PTR overSize;
    ULONG_PTR orientation;
    std::pair<LONG, LONG> size;
  };
  const Case cases[] = {
      {"a user size named by dmPaperSize", DM_PAPERSIZE, 384, 0, 1, {0, 0}},
      {"a user size in landscape", DM_PAPERSIZE, 384, 0, 2, {0, 0}},
      {"over-size custom paper from its slot", DM_PAPERSIZE, 256, 1, 2, {2970, 2100}},
      {"custom paper from the DEVMODE's own size", DM_PAPERSIZE, 256, 0, 2, {1000, 2000}},
  };
  for (const Case& c : cases) {
    Set(kItemFields, c.fields);
    Set(kItemPaperSize, c.paper);
    Set(kItemFreeShortOver, c.overSize);
    Set(kItemOrientation, c.orientation);
    SIZE size = {};
    EXPECT_EQ(GetCurrentPaperSize(context_, &size), 1) << c.name;
    EXPECT_EQ(Pair(size), c.size) << c.name;
  }
  // Stored sizes are never turned.
  SIZE size = {};
  Set(kItemOutPaperSize, 448);
  EXPECT_EQ(GetOutputPaperSize(context_, &size), 1);
  EXPECT_EQ(Pair(size), std::make_pair(2100, 2970));
  EXPECT_EQ(GetUserSlotPaperSize(context_, &size, 448), 1);
  EXPECT_EQ(Pair(size), std::make_pair(0, 0));
  Set(kItemBodyPrint, 385);
  EXPECT_EQ(GetBodyPrintPaperSize(context_, &size), 1);
  EXPECT_EQ(Pair(size), std::make_pair(0, 0));
  Set(kItemPfectBindFinSize, 9);
  EXPECT_EQ(GetPerfectBindPaperSize(context_, &size), 0);
}

TEST_F(DescriptionPapersTest, BindingAdjustRoundsAwayFromZero) {
  const struct {
    int kind;
    uint16_t id;
    int32_t dots;
    int32_t tenths;
  } cases[] = {{1, kItemAjstPosVer, 100, 22},   {2, kItemAjstPosHor, -100, -22}, {3, kItemCutPosHead, 0, 0},
               {7, kItemCutPosAdjst, 1200, 254}, {6, kItemCutPosWidth, 4724, 1000}};
  for (const auto& c : cases) {
    Set(c.id, static_cast<uint32_t>(c.dots));
    EXPECT_EQ(GetBindingAdjustTenthMm(context_, c.kind), c.tenths) << c.kind;
  }
  EXPECT_EQ(GetBindingAdjustTenthMm(context_, 8), 0);
  EXPECT_EQ(GetBindingAdjustTenthMm(context_, 0), 0);
}

}  // namespace
