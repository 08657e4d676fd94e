// Job settings. Collation pins how the image's dmFields and dmCollate set
// item 61 (off without DM_COLLATE, on for dmCollate 1, left for 0).
// OutputPaperRule pins the save and restore of the substitution rules:
// restore puts back items 46, 55 and 87 only while the rule is active, and
// both rules keep their own values.
#include "gr64/job/job_settings.h"

#include <gtest/gtest.h>

#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "support/sample_printer.h"

namespace {

class JobSettings : public sampleprinter::SampleContextTest {};

TEST_F(JobSettings, CollationFollowsTheDevmode) {
  struct Case {
    const char* name;
    bool collateField;
    uint32_t collate;
    uint32_t sortBefore;
    uint32_t sortAfter;
  };
  const Case cases[] = {
      {"no DM_COLLATE turns sorting off", false, 1, 1, 0},
      {"dmCollate 1 turns it on", true, 1, 0, 1},
      {"dmCollate 0 leaves it on", true, 0, 1, 1},
      {"dmCollate 0 leaves it off", true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    uint32_t fields = static_cast<uint32_t>(GetItemValue(context_, kItemFields));
    fields = c.collateField ? (fields | DM_COLLATE) : (fields & ~static_cast<uint32_t>(DM_COLLATE));
    SetItemValue(context_, kItemFields, fields);
    SetItemValue(context_, kItemCollate, c.collate);
    SetItemValue(context_, kItemSortOn, c.sortBefore);
    UpdatePageSettings(context_);
    EXPECT_EQ(GetItemValue(context_, kItemSortOn), c.sortAfter) << c.name;
  }
}

TEST_F(JobSettings, EachRuleRestoresItsOwnSavedPaperWhileActive) {
  SetItemValue(context_, kItemOutPaperSize, 1024);
  SetItemValue(context_, kItemFuncSelectScale, 0);
  SetItemValue(context_, kItemScaleType, 0);
  SaveOutputPaper(context_, 1);
  SetItemValue(context_, kItemOutPaperSize, 1025);
  SaveOutputPaperAlt(context_, 1);
  SetItemValue(context_, kItemOutPaperSize, 9);
  SetItemValue(context_, kItemFuncSelectScale, 1);
  SetItemValue(context_, kItemScaleType, 2);
  EXPECT_EQ(IsOutputPaperSubstituted(context_), 1);
  EXPECT_EQ(IsOutputPaperSubstitutedAlt(context_), 1);

  RestoreOutputPaperAlt(context_);
  EXPECT_EQ(GetItemValue(context_, kItemOutPaperSize), 1025u);
  RestoreOutputPaper(context_);
  EXPECT_EQ(GetItemValue(context_, kItemOutPaperSize), 1024u);
  EXPECT_EQ(GetItemValue(context_, kItemFuncSelectScale), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemScaleType), 0u);

  SetItemValue(context_, kItemOutPaperSize, 9);
  SaveOutputPaper(context_, 0);
  RestoreOutputPaper(context_);
  EXPECT_EQ(IsOutputPaperSubstituted(context_), 0);
  EXPECT_EQ(GetItemValue(context_, kItemOutPaperSize), 9u) << "an inactive rule restores nothing";
  EXPECT_EQ(IsOutputPaperSubstituted(nullptr), 0);
}

}  // namespace
