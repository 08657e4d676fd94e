// The paper-selection refresh. Groups:
// - Refresh (kind 1): the papers are measured, and the fitting scale is
//   the smaller ratio of the output to the source extents; a source extent
//   of 0 gives 100 (not 65535 %); same-as-source without free scaling
//   resets to 100; free scaling is left alone.
// - Other kinds and a missing context leave the scale.
// - Paper values by size, on the paper table of tests/description/
//   fixtures/FACTS.XPD: with and without the 1.7 mm tolerance, either way
//   round; custom papers and papers the output item refuses are skipped.
#include "devmode/paper_selection.h"

#include <gtest/gtest.h>

#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "library/context_open.h"
#include "standin/world.h"
#include "support/fixture_description.h"
#include "support/paper_context_fixture.h"
#include "support/sample_printer.h"

namespace {

class PaperSelection : public PaperContextTest {};

TEST_F(PaperSelection, RefreshSetsTheFittingScale) {
  // The refresh measures the papers first: A4 to its fit paper A3 is
  // about 141 %, A3 scaled onto A4 about 70 %. A paper the description
  // does not know leaves the source extents as they were.
  constexpr ULONG_PTR kUnknownPaper = 9999;
  struct Case {
    const char* name;
    ULONG_PTR paper;
    ULONG_PTR outPaper;
    ULONG_PTR scaleOn;
    ULONG_PTR scaleType;
    uint32_t extents[4];  // source length, width; output length, width
    ULONG_PTR scale;
  } cases[] = {
      {"fit paper: smaller ratio", kPaperA3, 1025, 0, 2, {2000, 1000, 1500, 500}, 70},
      {"fit scaling", kPaperA3, 9, 1, 2, {2000, 1000, 1000, 900}, 70},
      {"source extents 0", kUnknownPaper, 1025, 0, 2, {0, 0, 1500, 500}, 100},
      {"source width 0", kUnknownPaper, 1026, 0, 2, {2000, 0, 1500, 500}, 100},
      {"same as source", kPaperA4, 1024, 0, 2, {2000, 1000, 1500, 500}, 100},
      {"same as source, free scaling", kPaperA4, 1024, 1, 1, {2000, 1000, 1500, 500}, 77},
      {"other paper", kPaperA4, 9, 0, 2, {2000, 1000, 1500, 500}, 77},
  };
  for (const Case& c : cases) {
    Set(kItemPaperSize, c.paper);
    Set(kItemOutPaperSize, c.outPaper);
    Set(kItemFuncSelectScale, c.scaleOn);
    Set(kItemScaleType, c.scaleType);
    SetExtents(c.extents[0], c.extents[1], c.extents[2], c.extents[3]);
    Set(kItemScaleH, 77);
    Set(kItemScaleV, 77);
    ApplyPaperSelection(context_, kPaperSelectionRefresh);
    EXPECT_EQ(Get(kItemScaleH), c.scale) << c.name;
    EXPECT_EQ(Get(kItemScaleV), c.scale) << c.name;
  }
}

TEST_F(PaperSelection, OtherKindsLeaveTheScale) {
  Set(kItemOutPaperSize, 1025);
  Set(kItemScaleH, 77);
  for (uint16_t kind : {0, 2, 3, 4, 5}) {
    ApplyPaperSelection(context_, kind);
    EXPECT_EQ(Get(kItemScaleH), 77u) << kind;
  }
  ApplyPaperSelection(nullptr, kPaperSelectionRefresh);
}

class PaperBySize : public fixturedesc::DescriptionContextTest {
 protected:
  void SetUp() override {
    DescriptionContextTest::SetUp();
    ASSERT_TRUE(UseFixture("description/fixtures/FACTS.XPD"));
    SetItemValue(context_, kItemPaperSize, kPaperA4);
    SetItemValue(context_, kItemOrientation, 1);
    SetItemValue(context_, kItemDstResolutionW, 600);
  }
};

TEST_F(PaperBySize, MatchesEitherWayWithinTheTolerance) {
  struct Case {
    const char* name;
    int32_t width;
    int32_t length;
    int tolerance;
    uint32_t expected;
  };
  const Case cases[] = {
      {"A4 within the tolerance", 2110, 2975, 1, 9},
      {"A4 turned within the tolerance", 2975, 2110, 1, 9},
      {"beyond the tolerance", 2120, 2970, 1, 0},
      {"below the size", 2099, 2970, 1, 0},
      {"exact without the tolerance", 2100, 2970, 0, 9},
      {"near without the tolerance", 2110, 2975, 0, 0},
      {"Letter", 2159, 2794, 0, 1},
      {"Legal, which the output item refuses", 2159, 3556, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindPaperValueBySize(context_, c.width, c.length, c.tolerance), c.expected) << c.name;
  }
  ASSERT_TRUE(UseDescription(fixturedesc::kNoNodes));
  EXPECT_EQ(FindPaperValueBySize(context_, 2100, 2970, 1), 0u);
}

}  // namespace
