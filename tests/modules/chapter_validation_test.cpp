// Validation of the chapters against the description's rules, on a small
// description whose action rule turns chapter tray 3 into tray 1: a
// chapter's tray is taken back from the rules, the first use-tray item
// that held the old tray follows it and later ones keep it; the chapter
// tray and print items keep their own values.
#include <gtest/gtest.h>

#include <string>

#include "context/library_memory.h"
#include "description/description_compiler.h"
#include "description/description_relocate.h"
#include "description/description_writer.h"
#include "items/items.h"
#include "modules/chapters.h"
#include "support/fixture_description.h"

namespace {

constexpr uint16_t kChapterMax = 1015;
constexpr uint16_t kChapterNum = 1017;
constexpr uint16_t kUseTray1 = 1018;
constexpr uint16_t kUseTray2 = 1019;
constexpr uint16_t kUseTray5 = 1027;
constexpr uint16_t kChapterTray = 1024;

// XPD_ChapterTray shares id 1024 with kChapterTray, so the description's rules act on the item the
// test sets.
constexpr ItemNameEntry kItems[] = {{1024, 1024, 0, "XPD_ChapterTray"}};
// CT_1, CT_3 and CT_5 carry values 1, 3 and 5, the same numbers the test writes into chapter trays
// and use-tray items.
constexpr ValueNameEntry kValues[] = {
    {1024, 1024, 1, 1, 0, "CT_1", 1},
    {1024, 1024, 3, 1, 0, "CT_3", 3},
    {1024, 1024, 5, 1, 0, "CT_5", 5},
};
constexpr ItemNameTable kItemTable = {1, kItems};
constexpr ValueNameTable kValueTable = {3, kValues};
const NameTables kTables = {&kItemTable, &kValueTable, &fixturedesc::kNoResources, &fixturedesc::kNoMessages, 0,
                            nullptr};

// A single transaction: when J_Three finds XPD_ChapterTray at CT_3, A_One sets it to CT_1.
const char kText[] =
    "*FileVersion: 7.89\n"
    "*Judge 1=J_Three: XPD_ChapterTray == CT_3\n"
    "*Action 1=A_One: { XPD_ChapterTray CT_1 }\n"
    "*Transact 1=T_Tray: { { J_Three A_One } }\n"
    "*Exclusive: { { XPD_ChapterTray NULL NULL NULL NULL T_Tray NULL NULL } }\n"
    "*OpenUI *XPD_ChapterTray: PickOne\n*XPD_ChapterTray CT_1: \"1\"\n*XPD_ChapterTray CT_3: \"3\"\n"
    "*XPD_ChapterTray CT_5: \"5\"\n*CloseUI\n";

class ChapterValidationTest : public fixturedesc::DescriptionContextTest {
 protected:
  // Returns false at the first failing step, so the test stops before the context points at a
  // half-built description.
  bool UseChapterDescription() {
    DescriptionCompileState* state =
        ParseDescriptionText(reinterpret_cast<const uint8_t*>(kText), sizeof kText - 1, &kTables);
    if (state == nullptr) return false;
    size_t size = MeasureDescription(state);
    auto* block = static_cast<uint8_t*>(AllocZero(size));
    if (block == nullptr) {
      // Serialization has not run yet, so the state is still owned here and must be freed.
      FreeCompileState(state);
      return false;
    }
    // The layout frees the state.
    if (SerializeDescription(block, size, state) != 1 || RelocateDescription(block, size) != 1) {
      FreeMem(block);
      return false;
    }
    images_.push_back(block);
    // The context reads straight from block, so block must stay allocated for the rest of the
    // test.
    context_->description = reinterpret_cast<const DescriptionImage*>(block);
    context_->valueNames = kTables.values;
    context_->resourceSymbols = kTables.resources;
    return true;
  }
};

TEST_F(ChapterValidationTest, ChangedTrayMovesTheFirstUseTrayOnly) {
  ASSERT_TRUE(UseChapterDescription());
  // A maximum of 4 with a count of 2 means only chapters 0 and 1 are validated.
  SetItemValue(context_, kChapterMax, 4);
  SetItemValue(context_, kChapterNum, 2);
  GetChapterEntry(context_, 0)->tray = 3;
  GetChapterEntry(context_, 1)->tray = 5;
  SetItemValue(context_, kUseTray1, 5);
  // UseTray2 and UseTray5 both hold 3: UseTray2, the earlier one, is expected to become 1, while
  // UseTray5 keeps 3.
  SetItemValue(context_, kUseTray2, 3);
  SetItemValue(context_, kUseTray5, 3);
  // Set to 5 rather than 3, so the expectation below shows the item is not touched by the rule.
  SetItemValue(context_, kChapterTray, 5);
  ValidateChapterEntries(context_);
  EXPECT_EQ(GetChapterEntry(context_, 0)->tray, 1);
  EXPECT_EQ(GetChapterEntry(context_, 1)->tray, 5);
  EXPECT_EQ(GetItemValue(context_, kUseTray1), 5u);
  EXPECT_EQ(GetItemValue(context_, kUseTray2), 1u);
  EXPECT_EQ(GetItemValue(context_, kUseTray5), 3u);
  EXPECT_EQ(GetItemValue(context_, kChapterTray), 5u);
}

}  // namespace
