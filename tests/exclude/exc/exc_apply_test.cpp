// Applying PJL values to an Exc handle of the sample printer. Groups:
// - Apply: COLLATE = OFF switches sorting off without touching the sort
//   type and is written back as OFF; a recorded sort switch alone still
//   writes COLLATE; TRAY3 with only the one-step feeder takes the second
//   TRAY3 row; a value the model does not offer (TRAY4 without its bank)
//   is a request not taken: the base keeps its value and the change list
//   names it.
// - Fitting: punch values for the hole kinds (kind 6 gives 66, base 1
//   gives kind 2 while 2 or 3 is recorded) and binding values for the
//   three booklet kinds.
// - Formatting: a non-zero number that scales to 0 is written as 1,
//   margins go out in destination dots.
// - CommandText: a text past 4096 bytes keeps every line; a growth that
//   fails leaves its line out without overrun.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exclude/exc/exc_apply.h"
#include "exclude/exc/exc_buffer.h"
#include "exclude/exc/exc_format.h"
#include "exclude/exc/exc_lines.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "standin/core.h"
#include "support/exc_fixture.h"

namespace {

using excfixture::kBase;
using excfixture::Line;
using ExcApply = excfixture::ExcHandleTest;

std::string Text(ExcHandle* handle) {
  CommandBuffer buffer;
  EXPECT_TRUE(CreateCommandBuffer(&buffer));
  EXPECT_TRUE(BuildCommandText(&buffer, handle));
  std::string text(buffer.bytes, static_cast<size_t>(buffer.length));
  FreeCommandBuffer(&buffer);
  return text;
}

TEST_F(ExcApply, CollateOffKeepsTheSortType) {
  Open();
  int length = 0;
  ASSERT_EQ(ExcSetCommandBase(ref_, (std::string(kBase) + Line("COLLATE", "SORT")).c_str(), &length), 0);
  ULONG_PTR sortType = GetItemValue(handle_->context, kItemSortType);
  EXPECT_EQ(GetItemValue(handle_->context, kItemSortOn), 1u);
  EXPECT_EQ(ExcUpdateCommand(ref_, Line("COLLATE", "OFF").c_str(), &length), 0);
  EXPECT_EQ(GetItemValue(handle_->context, kItemSortOn), 0u);
  EXPECT_EQ(GetItemValue(handle_->context, kItemSortType), sortType);
  EXPECT_NE(Base().find(Line("COLLATE", "OFF")), std::string::npos);
}

TEST_F(ExcApply, RecordedSortSwitchAloneWritesCollate) {
  Open();
  ASSERT_EQ(ExcSetCommandBase(ref_, kBase, nullptr), 0);
  ASSERT_EQ(Text(handle_).find("COLLATE"), std::string::npos);
  SetItemValue(handle_->context, kItemSortOn, 0);
  RecordItemValue(handle_, kItemSortOn, 0);
  EXPECT_NE(Text(handle_).find(Line("COLLATE", "OFF")), std::string::npos);
}

TEST_F(ExcApply, TrayThreeWithTheOneStepFeederTakesTheSecondRow) {
  Open({{u"OnlyTray", 1}});
  const PjlOptionRow* tray = FindPjlOption(handle_, "TRAY", kPjlKindCommand);
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(GetItemValue(handle_->context, 10023), 1u);
  EXPECT_EQ(FindPjlValueRow(handle_->context, tray, "TRAY3"), &tray->values.rows[4]);
  ApplyPjlOption(handle_, tray, "TRAY", "TRAY3", kApplyBase);
  EXPECT_EQ(RecordedValue(handle_, kItemSelectedTray), 2);
}

TEST_F(ExcApply, AValueTheModelDoesNotOfferIsNotTaken) {
  Open();
  ASSERT_EQ(ExcSetCommandBase(ref_, (std::string(kBase) + Line("DUPLEX", "ON")).c_str(), nullptr), 0);
  std::vector<std::string> trays = PrinterOptions("TRAY");
  ASSERT_EQ(std::find(trays.begin(), trays.end(), "TRAY4"), trays.end()) << "the bank is not installed";
  ULONG_PTR tray = GetItemValue(handle_->context, kItemSelectedTray);
  std::string before = Base();
  struct Row {
    const char* update;
    const char* change;  // the change list
    const char* kept;    // a line the base still holds
  } rows[] = {
      {"TRAY = TRAY4", "@PJL SET TRAY = ALL \r\n", "@PJL SET TRAY = ALL \r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.update);
    int length = 0;
    std::string line = std::string("@PJL SET ") + row.update + " \r\n";
    EXPECT_EQ(ExcUpdateCommand(ref_, line.c_str(), &length), 1);
    std::vector<char> change(static_cast<size_t>(length));
    int needed = 0;
    ASSERT_EQ(ExcGetCommandChange(ref_, length, change.data(), &needed), 0);
    EXPECT_EQ(std::string(change.data()), row.change);
    EXPECT_NE(Base().find(row.kept), std::string::npos) << Base();
  }
  EXPECT_EQ(GetItemValue(handle_->context, kItemSelectedTray), tray);
  EXPECT_NE(before.find("TRAY = ALL"), std::string::npos);
}

TEST_F(ExcApply, PunchAndBindingFitting) {
  Open();
  struct PunchCase {
    int kind;
    uint32_t value;
    uint32_t fitted;
  };
  for (const PunchCase& c : {PunchCase{6, 1, 66}, PunchCase{6, 3, 66}, PunchCase{3, 2, 18}, PunchCase{4, 3, 35},
                             PunchCase{5, 1, 49}, PunchCase{7, 66, 69}, PunchCase{1, 0, 0}}) {
    RecordItemValue(handle_, kPjlPositionPunchHole, c.kind);
    EXPECT_EQ(PunchValueForKind(handle_, c.value), c.fitted) << c.kind << " " << c.value;
  }
  struct HoleCase {
    int recorded;
    uint32_t punch;
    int kind;
  };
  for (const HoleCase& c : {HoleCase{2, 1, 2}, HoleCase{3, 2, 2}, HoleCase{1, 3, 1}, HoleCase{5, 3, 1},
                            HoleCase{1, 18, 3}, HoleCase{1, 51, 5}, HoleCase{4, 99, 4}}) {
    RecordItemValue(handle_, kPjlPositionPunchHole, c.recorded);
    EXPECT_EQ(HoleKindOfPunch(handle_, c.punch), c.kind) << c.recorded << " " << c.punch;
  }
  struct BindingCase {
    int kind;
    uint32_t left, right, top;
  };
  for (const BindingCase& c : {BindingCase{0, 3, 2, 1}, BindingCase{1, 19, 18, 17}, BindingCase{2, 22, 21, 20}}) {
    RecordItemValue(handle_, kPjlPositionBooklet, c.kind);
    EXPECT_EQ(BindingValueForKind(handle_, 3), c.left);
    EXPECT_EQ(BindingValueForKind(handle_, 2), c.right);
    EXPECT_EQ(BindingValueForKind(handle_, 1), c.top);
  }
}

TEST_F(ExcApply, NumbersScaleAndMarginsGoOutInDots) {
  Open();
  SettingsContext* context = handle_->context;
  SetItemValue(context, kItemDstResolutionW, 600);
  const uint8_t* margin = FindDescCommandNode(context, kItemMarginOdd, 0);
  ASSERT_NE(margin, nullptr);
  struct Case {
    uint32_t value;
    const char* text;
  };
  for (const Case& c : {Case{1200, "600"}, Case{1, "1"}, Case{0, "0"}, Case{2362, "1181"}}) {
    CommandBuffer out;
    ASSERT_TRUE(CreateCommandBuffer(&out));
    EXPECT_TRUE(AppendDescValue(context, margin, kItemMarginOdd, c.value, kDescValueNumber, &out));
    EXPECT_STREQ(out.bytes, c.text);
    FreeCommandBuffer(&out);
  }
  int32_t parsed = 0;
  EXPECT_TRUE(ParseDescNumber(context, margin, kItemMarginOdd, "600", &parsed));
  EXPECT_EQ(parsed, 1200);
  EXPECT_FALSE(ParseDescNumber(context, margin, kItemMarginOdd, "6x", &parsed));
  EXPECT_FALSE(ParseDescNumber(context, margin, kItemMarginOdd, "99999999999", &parsed));
}

TEST_F(ExcApply, LongCommandTextKeepsEveryLineAndAFailedGrowthDropsOne) {
  Open();
  ASSERT_EQ(ExcSetCommandBase(ref_, kBase, nullptr), 0);
  std::string one = Text(handle_);
  ASSERT_FALSE(one.empty());
  CommandBuffer buffer;
  ASSERT_TRUE(CreateCommandBuffer(&buffer));
  std::string expected;
  while (buffer.length <= kCommandBufferStep) {
    ASSERT_TRUE(BuildCommandText(&buffer, handle_));
    expected += one;
  }
  EXPECT_EQ(std::string(buffer.bytes, static_cast<size_t>(buffer.length)), expected);
  // Growing the block fails once: the line that needed it is left out,
  // the text before it stays whole.
  while (buffer.capacity - buffer.length > static_cast<int>(one.size()) / 2) {
    ASSERT_TRUE(PjlWriteSet(&buffer, "X", "Y"));
    expected += Line("X", "Y");
  }
  standin::FailAllocationAfter(0);
  bool complete = BuildCommandText(&buffer, handle_);
  standin::FailAllocationAfter(-1);
  EXPECT_FALSE(complete);
  std::string text(buffer.bytes, static_cast<size_t>(buffer.length));
  EXPECT_EQ(text.compare(0, expected.size(), expected), 0);
  EXPECT_LT(text.size(), expected.size() + one.size());
  FreeCommandBuffer(&buffer);
}

}  // namespace
