// Rules for the public DEVMODE fields and the small paper, stamp and macro
// questions:
// - Without nodes the fixed rules answer: paper sizes are never valid,
//   duplex 1-3, orientation 1 and 2, sources 1-15 and item 13's list;
//   values are read as signed 16-bit numbers.
// - With a node the description's 0 is final, whatever the fixed rule
//   says; a mapped orientation is judged by its option map.
// - The fixed rules' edges, and the paper, stamp and macro questions
//   (user paper slots are not kept yet: no id is a user paper id).
#include <gtest/gtest.h>

#include "devmode/field_rules.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "support/fixture_description.h"

namespace {

class FieldRulesTest : public fixturedesc::DescriptionContextTest {};

TEST_F(FieldRulesTest, FixedRulesAnswerWithoutNodes) {
  ASSERT_TRUE(UseDescription(fixturedesc::kNoNodes));
  for (ULONG_PTR paper : {1, 9, 118, 256, 512}) EXPECT_EQ(IsPaperSizeValid(paper, context_), 0) << paper;
  struct Case {
    const char* name;
    int (*rule)(ULONG_PTR, SettingsContext*);
    ULONG_PTR value;
    int expected;
  };
  const Case cases[] = {
      {"duplex 0", IsDmDuplexValid, 0, 0},
      {"duplex 1", IsDmDuplexValid, 1, 1},
      {"duplex 3", IsDmDuplexValid, 3, 1},
      {"duplex 4", IsDmDuplexValid, 4, 0},
      {"duplex 3 in the low 16 bits", IsDmDuplexValid, 0x10003, 1},
      {"orientation 1", IsOrientationValid, 1, 1},
      {"orientation 2", IsOrientationValid, 2, 1},
      {"orientation 3", IsOrientationValid, 3, 0},
      {"source 15", IsDefaultSourceValid, 15, 1},
      {"source 16", IsDefaultSourceValid, 16, 0},
      {"source 256 of the static list", IsDefaultSourceValid, 256, 1},
      {"colour 2", IsColorValid, 2, 1},
      {"TrueType option 4", IsTTOptionValid, 4, 1},
      {"print quality 600 of the static list", IsPrintQualityValid, 600, 1},
      {"print quality -4", IsPrintQualityValid, static_cast<ULONG_PTR>(-4), 0},
      {"ICM method 4", IsIcmMethodValid, 4, 1},
      {"ICM intent 3", IsIcmIntentValid, 3, 0},
      {"media type 257 of the static list", IsMediaTypeValid, 257, 1},
      {"dither type 10", IsDitherTypeValid, 10, 1},
      {"dither type 5", IsDitherTypeValid, 5, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rule(c.value, context_), c.expected) << c.name;
}

TEST_F(FieldRulesTest, DescriptionRefusalIsFinal) {
  ASSERT_TRUE(UseDescription(
      "*FileVersion: 7.89\n"
      "*OpenUI *XPD_Duplex: PickOne\n*XPD_Duplex DX_SIMPLEX: \"SIMPLEX\"\n*CloseUI\n"
      "*OpenUI *XPD_PaperSize: PickPage\n*XPD_PaperSize P_A4: \"A4\"\n*CloseUI\n"
      "*OpenUI *XPD_Orientation: PickOne\n*XPD_Orientation O_PORTRAIT: \"PORTRAIT\"\n*CloseUI\n"));
  EXPECT_EQ(IsDmDuplexValid(1, context_), 1);
  EXPECT_EQ(IsDmDuplexValid(2, context_), 0);
  EXPECT_EQ(IsPaperSizeValid(9, context_), 1);
  EXPECT_EQ(IsPaperSizeValid(1, context_), 0);
  // Landscape is no option, but item 7's option map holds it.
  EXPECT_EQ(IsOrientationValid(2, context_), 1);
  EXPECT_EQ(IsOrientationValid(3, context_), 0);
}

TEST_F(FieldRulesTest, FixedRuleEdges) {
  EXPECT_EQ(IsPaperSizeBuiltIn(118, context_), 1);
  EXPECT_EQ(IsPaperSizeBuiltIn(119, context_), 0);
  EXPECT_EQ(IsPaperSizeBuiltIn(512, context_), 1);
  EXPECT_EQ(IsPaperSizeBuiltIn(516, context_), 0);
  EXPECT_EQ(IsDefaultSourceBuiltIn(0x10001, context_), 1);
  EXPECT_EQ(IsDmresValue(static_cast<ULONG_PTR>(-4)), 1);
  EXPECT_EQ(IsDmresValue(static_cast<ULONG_PTR>(-5)), 0);
  EXPECT_EQ(IsDmresValue(0), 0);
  EXPECT_EQ(IsAnyValueValid(12345, context_), 1);
}

TEST_F(FieldRulesTest, PaperStampAndMacroQuestions) {
  EXPECT_EQ(IsSameAsSourcePaper(1024), 1);
  EXPECT_EQ(IsSameAsSourcePaper(9), 0);
  for (ULONG_PTR paper : {384, 393, 448, 256}) EXPECT_EQ(IsUserOrSpecialPaper(paper), 1) << paper;
  for (ULONG_PTR paper : {383, 394, 9}) EXPECT_EQ(IsUserOrSpecialPaper(paper), 0) << paper;
  EXPECT_EQ(IsUserPaperId(context_, 384), 1);  // a slot of the user paper table
  EXPECT_EQ(IsUserPaperId(context_, 9), 0);
  SetItemValue(context_, kItemPaperSize, 9);
  EXPECT_EQ(GetSourceUserPaperSlot(context_), -1);
  SetItemValue(context_, kItemOutPaperSize, 1024);
  EXPECT_EQ(GetOutputUserPaperSlot(context_), -1);

  SetItemValue(context_, kItemWmId, 4);
  EXPECT_EQ(GetSelectedStampNumber(context_), -1);
  SetItemValue(context_, kItemFuncSelectWaterMark, 1);
  EXPECT_EQ(GetSelectedStampNumber(context_), 4);

  SetItemValue(context_, kItemUserPrintMacro, 34);  // option code 137
  EXPECT_EQ(GetUserMacroIndex(context_), -1);
  SetItemValue(context_, kItemUseUserMacro, 1);
  EXPECT_EQ(GetUserMacroIndex(context_), 2);
}

}  // namespace
