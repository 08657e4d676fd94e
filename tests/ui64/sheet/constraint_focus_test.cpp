// Conflict rules, answers and lock conditions on the fixture description
// fixtures/CONTROLS.XPD (media type: two conflict rules, two answers, lock
// conditions that differ from the second conditions):
// - The first rule whose condition holds is found past one that does not.
// - An answer key no entry has runs nothing, leaves the focus and answers
//   0; a known key runs its actions and puts the focus on its control of
//   the dialog's window.
// - An action of item 1048 with value 2 marks every item changed and
//   leaves item 1048; the library's callers (rule groups by key) reach the
//   interface's form through the table of replaceable operations.
// - The lock condition of an option without a record of its own is 0, not
//   the whole item's.
#include <gtest/gtest.h>

#include "context/context.h"
#include "context/library_ops.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "rules/rule_actions.h"
#include "support/ui_services_fixture.h"
#include "ui64/sheet/constraint_focus.h"
#include "ui64/services/edit_state.h"
#include "win/windows.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace constraint_focus_test {

constexpr char kNoModule[] = "";
using ConstraintFocusTest = uiservices::UiServicesTest<kNoModule>;

constexpr uint16_t kMedia = 54;
constexpr uint16_t kDuplex = 58;
constexpr uint16_t kStaple = 63;
constexpr uint16_t kBasicDialog = 1002;
constexpr uint16_t kMediaControl = 2064;
constexpr uint32_t kChangeEverything = 0x10000000;

uint16_t Code(const char* symbol) { return static_cast<uint16_t>(FindValueNameByName(nullptr, symbol)->code); }
uint16_t Key(const char* symbol) { return FindItemNameByName(nullptr, symbol)->nameKey; }

class FocusTest : public ConstraintFocusTest {
 protected:
  void SetUp() override {
    ConstraintFocusTest::SetUp();
    ASSERT_TRUE(UseFixture("ui64/services/fixtures/CONTROLS.XPD"));
    media_ = FindItemNode(kMedia, context_);
    ASSERT_NE(media_, nullptr);
    rules_ = GetBlockSwitchRules(GetNodeConditionBlock(media_));
    ASSERT_NE(rules_, nullptr);
  }
  const uint8_t* media_ = nullptr;
  const uint8_t* rules_ = nullptr;
};

TEST_F(FocusTest, FirstRuleThatHolds) {
  SetItemValue(context_, kDuplex, 1);
  EXPECT_EQ(FindMatchingCondition(rules_, context_), LoadLink(rules_, kSrNext));
  SetItemValue(context_, kDuplex, 0);
  EXPECT_EQ(FindMatchingCondition(rules_, context_), nullptr);
  EXPECT_EQ(FindMatchingCondition(nullptr, context_), nullptr);
}

TEST_F(FocusTest, AnswersRunTheirActionsAndFocus) {
  const uint8_t* rule = LoadLink(rules_, kSrNext);
  DialogRecord* basic = FindDialog(context_, kBasicDialog);
  ASSERT_NE(basic, nullptr);
  HWND page = CreateWindowExW(0, u"Page", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  HWND mediaControl = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD, 0, 0, 0, 0, page,
                                      reinterpret_cast<HMENU>(static_cast<intptr_t>(kMediaControl)), nullptr, nullptr);
  HWND elsewhere = CreateWindowExW(0, u"Other", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  basic->window = page;
  SetFocus(elsewhere);
  SetOptionById(context_, kMedia, Code("XDMMEDIA_PLAIN"));

  EXPECT_EQ(FocusConditionControl(media_, rule, 4242, context_), 0u);
  EXPECT_EQ(GetOptionById(context_, kMedia), Code("XDMMEDIA_PLAIN"));
  EXPECT_EQ(GetFocus(), elsewhere);
  EXPECT_EQ(FocusConstraintControl(nullptr, Key("XPD_xdmFuncSelectDuplex"), context_), 0u);

  EXPECT_EQ(FocusConditionControl(media_, rule, Key("XPD_xdmFuncSelectDuplex"), context_), 0u);
  EXPECT_EQ(GetOptionById(context_, kMedia), Code("XDMMEDIA_THICK"));
  EXPECT_EQ(GetFocus(), mediaControl);
  basic->window = nullptr;
  DestroyWindow(page);
  DestroyWindow(elsewhere);
}

TEST_F(FocusTest, RefreshActionMarksEverythingChanged) {
  const uint8_t* rule = LoadLink(rules_, kSrNext);
  SetItemValue(context_, 1048, 7);
  ClearChangeBits(context_, kChangeEverything);
  EXPECT_EQ(FocusConstraintControl(rule, Key("XPD_xdmFuncSelectStaple"), context_), 0u);
  EXPECT_NE(GetChangeBits(context_) & kChangeEverything, 0u);
  EXPECT_EQ(GetItemValue(context_, 1048), 7u);

  // The library's own callers reach the interface form.
  EXPECT_EQ(GetLibraryOps()->runActionRules, &RunConditionActions);
  ClearChangeBits(context_, kChangeEverything);
  EXPECT_EQ(ApplyRuleGroupActions(kStaple, 0, context_), 0);
  EXPECT_NE(GetChangeBits(context_) & kChangeEverything, 0u);
  EXPECT_EQ(GetItemValue(context_, 1048), 7u);
}

TEST_F(FocusTest, LockConditions) {
  const uint8_t* block = GetNodeConditionBlock(media_);
  SetItemValue(context_, kDuplex, 1);  // the whole item's lock and thick's second condition
  SetItemValue(context_, kStaple, 0);  // thick's lock condition
  EXPECT_EQ(EvaluateOptionCondition(block, 0, context_), 1u);
  EXPECT_EQ(EvaluateOptionCondition(block, Code("XDMMEDIA_GLOSSY"), context_), 0u);
  EXPECT_EQ(EvaluateItemOptionCondition(media_, Code("XDMMEDIA_THICK"), context_), 0u);
  SetItemValue(context_, kStaple, 1);
  EXPECT_EQ(EvaluateItemOptionCondition(media_, Code("XDMMEDIA_THICK"), context_), 1u);
  EXPECT_EQ(EvaluateOptionCondition(nullptr, 0, context_), 0u);
}

}  // namespace constraint_focus_test
