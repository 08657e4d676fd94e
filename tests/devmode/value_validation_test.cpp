// Value checks, validity answers and repairs on the small description of
// tests/devmode/fixtures/VALIDATE.XPD:
// - Validity table: options with and without rules (a disabled option is
//   refused, one whose second condition holds is valid), numbers, Booleans,
//   mapped values the map does not hold, the always-allowed 179/160 and
//   134/255, 133 with 200-215 and the answers 2 (no row or no name key) and
//   3 (no node, "TypeUnknown"); the raw codes of CheckItemValue.
// - Repairs: a disabled option kept under 0x80000, the scale clamped under
//   0x40000000 and reset without it, and the preset item, which writes
//   nothing for option codes it can read and option code 0 otherwise.
// - The N-up rule (items 91 and 92 kept in step while N-up is on) and the
//   linked switches (a disabled duplex type is refused only while the
//   duplex switch is on and its own conditions do not hold).
// - Selectable values: no per-item rule, no second condition, no
//   always-allowed values; the option-map answer of a mapped pick item.
#include <gtest/gtest.h>

#include "context/context.h"
#include "devmode/value_validation.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "support/fixture_description.h"

namespace {

constexpr uint16_t kGate = 1590;
constexpr uint16_t kNoKeyItem = 57;    // xdmFuncSelectPoster has no name key
constexpr uint16_t kNoNodeItem = 53;   // described by no node of the fixture
constexpr uint16_t kUnknownItem = 60;  // "Boolean|TypeUnknown"
constexpr uint16_t kMedia = 54;
constexpr ULONG_PTR kPlain = 1;
constexpr ULONG_PTR kThick = 257;  // disabled
constexpr ULONG_PTR kGlossy = 3;   // second condition holds
constexpr ULONG_PTR kNoOption = 4;  // in neither the option map nor the node

class ValueValidationTest : public fixturedesc::DescriptionContextTest {
 protected:
  void SetUp() override {
    DescriptionContextTest::SetUp();
    ASSERT_TRUE(UseFixture("devmode/fixtures/VALIDATE.XPD"));
  }
  ULONG_PTR Value(uint16_t id) { return GetItemValue(context_, id); }
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  void SetFlags(uint32_t flags) { context_->work->applyFlags = flags; }
  int Check(uint16_t id, ULONG_PTR value) { return CheckItemValueById(FindItem(context_, id), id, value, context_); }
};

TEST_F(ValueValidationTest, ValidityTable) {
  struct Case {
    const char* name;
    uint16_t id;
    ULONG_PTR value;
    int expected;
  };
  const Case cases[] = {
      {"an option without rules", kMedia, kPlain, 1},
      {"a disabled option", kMedia, kThick, 0},
      {"an option whose second condition holds", kMedia, kGlossy, 1},
      {"a value that is no option", kMedia, kNoOption, 0},
      {"item 179 with 160 whatever its node", kItemUserPrintMacro, 160, 1},
      {"item 179's mapped option is disabled", kItemUserPrintMacro, 32, 0},
      {"item 134 with 255 whatever its node", kItemColorMode, 255, 1},
      {"item 134 with a value it does not list", kItemColorMode, 2, 0},
      {"item 133 with a listed 200 although disabled", kItemColorMatchingMode, 200, 1},
      {"item 133 with an unlisted 201", kItemColorMatchingMode, 201, 0},
      {"a mapped item with a value its map does not hold", kItemNupType, 65, 0},
      {"a number at the top of its range", kItemScaleH, 400, 1},
      {"a number above its range", kItemScaleH, 401, 0},
      {"a number below its range", kItemScaleH, 19, 0},
      {"a Boolean 1", kItemNupOn, 1, 1},
      {"a Boolean 2", kItemNupOn, 2, 0},
      {"a text item takes anything", 114, 12345, 1},
      {"no name key", kNoKeyItem, 0, kValueNoNameKey},
      {"no item row", 1700, 0, kValueNoNameKey},
      {"no node", kNoNodeItem, 0, kValueNoNode},
      {"a TypeUnknown node", kUnknownItem, 1, kValueNoNode},
  };
  for (const Case& c : cases) EXPECT_EQ(IsItemValueValid(c.id, c.value, context_), c.expected) << c.name;
}

TEST_F(ValueValidationTest, CheckCodesOfTheDefaultRule) {
  EXPECT_EQ(Check(kMedia, kPlain), kCheckAllowed);
  EXPECT_EQ(Check(kMedia, kThick), kCheckOptionDisabled);
  EXPECT_EQ(Check(kMedia, kGlossy), kCheckSecondCondition);
  EXPECT_EQ(Check(kMedia, kNoOption), kCheckRefused);
  // Without a node every value passes the check itself.
  EXPECT_EQ(CheckItemValue(FindItem(context_, kMedia), kMedia, 3, context_, nullptr), kCheckAllowed);
}

TEST_F(ValueValidationTest, DisabledOptionIsKeptUnderTheKeepFlag) {
  Set(kMedia, kThick);
  SetFlags(kRequestKeepDisabledValue);
  EXPECT_EQ(ValidateItemValue(kMedia, kThick, context_), 1);
  EXPECT_EQ(Value(kMedia), kThick);
  SetFlags(0);
  EXPECT_EQ(ValidateItemValue(kMedia, kThick, context_), 1);
  EXPECT_EQ(Value(kMedia), kPlain);
  // A value that is no option at all is reset even under the keep flag.
  Set(kMedia, kNoOption);
  SetFlags(kRequestKeepDisabledValue);
  EXPECT_EQ(ValidateItemValue(kMedia, kNoOption, context_), 1);
  EXPECT_EQ(Value(kMedia), kPlain);
}

TEST_F(ValueValidationTest, ScaleIsClampedUnderTheClampFlagElseReset) {
  struct Case {
    const char* name;
    uint32_t flags;
    ULONG_PTR value;
    ULONG_PTR expected;
  };
  const Case cases[] = {
      {"above the range, clamped", kRequestClampScale, 500, 400},
      {"below the range, clamped", kRequestClampScale, 10, 20},
      {"above the range, reset", 0, 500, 100},
  };
  for (const Case& c : cases) {
    Set(kItemScaleH, c.value);
    SetFlags(c.flags);
    EXPECT_EQ(ValidateItemValue(kItemScaleH, c.value, context_), 1) << c.name;
    EXPECT_EQ(Value(kItemScaleH), c.expected) << c.name;
  }
  // Another item under the clamp flag is reset.
  Set(kMedia, kNoOption);
  SetFlags(kRequestClampScale);
  ValidateItemValue(kMedia, kNoOption, context_);
  EXPECT_EQ(Value(kMedia), kPlain);
}

TEST_F(ValueValidationTest, PresetRepairWritesOnlyWhatItCannotRead) {
  struct Case {
    const char* name;
    ULONG_PTR value;
    bool written;
  };
  const Case cases[] = {
      {"121, the option code of preset 2", 121, false},
      {"118, no preset", 118, false},
      {"a preset number", 5, false},
      {"200, no preset at all", 200, true},
  };
  SettingItem* row = FindItem(context_, kItemPresetNo);
  for (const Case& c : cases) {
    Set(kItemPresetNo, 50);
    row->stateGroup &= ~kStateWriteMask;
    EXPECT_EQ(ValidateItemValue(kItemPresetNo, c.value, context_), 1) << c.name;
    EXPECT_EQ((row->stateGroup & kStateWriteMask) != 0, c.written) << c.name;
    EXPECT_EQ(Value(kItemPresetNo), c.written ? 0u : 50u) << c.name;
  }
}

TEST_F(ValueValidationTest, NupRuleKeepsPostKindAndTypeInStep) {
  struct Case {
    const char* name;
    ULONG_PTR nupOn;
    ULONG_PTR orientation;
    ULONG_PTR postKind;
    ULONG_PTR type;
    ULONG_PTR expectedPostKind;
    ULONG_PTR expectedType;
  };
  // Item 92 starts at 0 so that every write of it shows.
  const Case cases[] = {
      {"post kind 2, a plain type: both follow", 1, 1, 2, 1, 1, 1},
      {"post kind 2, a plain type in landscape", 1, 2, 2, 1, 1, 3},
      {"post kind 1, its disabled plain type: the portrait type", 1, 1, 1, 3, 1, 1},
      {"post kind 1, its disabled plain type: the landscape type", 1, 2, 1, 3, 1, 3},
      {"post kind 1, a poster type: the post kind follows", 1, 1, 1, 129, 11, 0},
      {"post kind 10, its disabled booklet type in landscape", 1, 2, 10, 161, 10, 163},
      {"post kind 11, its enabled poster type: nothing", 1, 1, 11, 129, 11, 0},
      {"post kind 10, a plain type: as for post kind 2", 1, 1, 10, 1, 1, 1},
      {"another post kind: nothing", 1, 1, 5, 1, 5, 0},
      {"N-up off: nothing", 0, 1, 2, 1, 2, 0},
  };
  for (const Case& c : cases) {
    Set(kItemNupOn, c.nupOn);
    Set(kItemOrientation, c.orientation);
    Set(kItemNupPostKind, c.postKind);
    Set(kItemNupType, 0);
    EXPECT_EQ(IsItemValueValid(kItemNupType, c.type, context_), 1) << c.name;
    EXPECT_EQ(Value(kItemNupPostKind), c.expectedPostKind) << c.name;
    EXPECT_EQ(Value(kItemNupType), c.expectedType) << c.name;
  }
}

TEST_F(ValueValidationTest, NupRuleFollowsAnUnmappedTypeOfPostKindThree) {
  // Types of post kind 3 have no entry in item 92's option map, so the rule
  // sees them only on a row without the map.
  SettingItem* row = FindItem(context_, kItemNupType);
  const OptionMapEntry* map = row->extra->optionMap;
  row->extra->optionMap = nullptr;
  Set(kItemNupOn, 1);
  Set(kItemNupPostKind, 2);
  Set(kItemNupType, 0);
  EXPECT_EQ(IsItemValueValid(kItemNupType, 65, context_), 1);
  EXPECT_EQ(Value(kItemNupPostKind), 3u);
  EXPECT_EQ(Value(kItemNupType), 0u);
  // A type of the post kind in force changes nothing; one of another kind
  // takes the post kind along.
  EXPECT_EQ(IsItemValueValid(kItemNupType, 65, context_), 1);
  EXPECT_EQ(Value(kItemNupPostKind), 3u);
  EXPECT_EQ(IsItemValueValid(kItemNupType, 33, context_), 1);
  EXPECT_EQ(Value(kItemNupPostKind), 2u);
  row->extra->optionMap = map;
}

TEST_F(ValueValidationTest, NupPostKindOfType) {
  const struct {
    uint32_t type;
    uint32_t kind;
  } cases[] = {{1, 1}, {3, 1}, {34, 2}, {36, 0}, {69, 3}, {102, 4}, {129, 11}, {130, 11},
               {161, 10}, {164, 10}, {0x8002, 9}, {0x8004, 0}, {0, 0}};
  for (const auto& c : cases) {
    uint32_t out = 99;
    EXPECT_EQ(GetNupPostKindOfType(c.type, &out), c.kind) << c.type;
    EXPECT_EQ(out, c.kind) << c.type;
  }
}

TEST_F(ValueValidationTest, LinkedSwitchRefusesADisabledTypeOnlyWhileTheSwitchIsActive) {
  struct Case {
    const char* name;
    ULONG_PTR switchValue;
    ULONG_PTR gate;
    ULONG_PTR type;
    int expected;
  };
  const Case cases[] = {
      {"switch on, disabled type", 1, 0, 3, kCheckOptionDisabled},
      {"switch off, disabled type", 0, 0, 3, kCheckAllowed},
      {"switch's own condition holds", 1, 1, 3, kCheckAllowed},
      {"switch on, enabled type", 1, 0, 1, kCheckAllowed},
  };
  for (const Case& c : cases) {
    Set(kItemDuplexOn, c.switchValue);
    Set(kGate, c.gate);
    EXPECT_EQ(Check(kItemDuplexType, c.type), c.expected) << c.name;
  }
}

TEST_F(ValueValidationTest, SelectableValuesIgnoreTheItemRules) {
  EXPECT_EQ(IsValueSelectable(kMedia, kThick, context_), 0);
  EXPECT_EQ(IsValueSelectable(kMedia, kGlossy, context_), 1);
  EXPECT_EQ(IsValueSelectable(kItemUserPrintMacro, 160, context_), 0);
  EXPECT_EQ(IsValueSelectable(kItemColorMatchingMode, 200, context_), 0);
  EXPECT_EQ(IsValueSelectable(kNoKeyItem, 0, context_), kValueNoNameKey);
  EXPECT_EQ(IsValueSelectable(kUnknownItem, 1, context_), kValueNoNode);
}

TEST_F(ValueValidationTest, ValidateSelectableAnswersByTheMapOrRepairs) {
  // A mapped pick item: the map's answer, nothing written.
  Set(kItemUserPrintMacro, 34);
  EXPECT_EQ(ValidateSelectableValue(kItemUserPrintMacro, 33, context_), 1);
  EXPECT_EQ(ValidateSelectableValue(kItemUserPrintMacro, 160, context_), 0);
  EXPECT_EQ(Value(kItemUserPrintMacro), 34u);
  // So is the media type: its disabled thick paper is in the map and stays.
  Set(kMedia, kThick);
  EXPECT_EQ(ValidateSelectableValue(kMedia, kThick, context_), 1);
  EXPECT_EQ(Value(kMedia), kThick);
  EXPECT_EQ(ValidateSelectableValue(kMedia, kNoOption, context_), 0);
  EXPECT_EQ(Value(kMedia), kThick);
  // So is the colour-matching mode: a value outside its map is refused and
  // nothing is written.
  Set(kItemColorMatchingMode, 7);
  EXPECT_EQ(ValidateSelectableValue(kItemColorMatchingMode, 7, context_), 0);
  EXPECT_EQ(Value(kItemColorMatchingMode), 7u);
  EXPECT_EQ(ValidateSelectableValue(kItemColorMatchingMode, 201, context_), 1);
  // Other items are reset; the preset item is repaired.
  Set(kItemPresetNo, 50);
  EXPECT_EQ(ValidateSelectableValue(kItemPresetNo, 200, context_), 1);
  EXPECT_EQ(Value(kItemPresetNo), 0u);
}

TEST_F(ValueValidationTest, NumericCheckLooksAtTheRangeAlone) {
  EXPECT_EQ(IsNumericValueValid(kItemScaleH, 500, context_), 0);
  EXPECT_EQ(IsNumericValueValid(kItemScaleH, 20, context_), 1);
  EXPECT_EQ(IsNumericValueValid(kMedia, 3, context_), 1);
  EXPECT_EQ(IsNumericValueValid(kNoNodeItem, 3, context_), kValueNoNode);
}

}  // namespace
