// Items bound to controls, on the fixture description fixtures/CONTROLS.XPD
// and the package's UI resource module:
// - The option-text table holds its 57 pairs and end row; pages and controls are found
//   by window, and the item a control edits by option code and text.
// - Hidden state: the EMF-spool choice is hidden with a node and shown
//   without one; an option's first condition hides its option button.
// - Disabled state: a feature module answering notification 3 decides, and
//   the control's stored bits 2-3 are the same after the call; without
//   one, an option's second condition.
// - A change only in a per-option condition makes both refresh tests
//   answer 1; a constant cell with operand 1 names no item.
// - Display texts (table): signed lengths in both units with their minus
//   sign, a European comma before the unit, list codes through the table
//   and without a string, On and Off, the stamp kind and the chosen
//   stamp's name.
#include <gtest/gtest.h>

#include <string>

#include "context/context.h"
#include "description/description_query.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/units.h"
#include "items/name_tables.h"
#include "support/ui_services_fixture.h"
#include "ui64/services/control_items.h"
#include "win/windows.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace control_items_test {

constexpr char kPackageModule[] = "ZTAEC1US.DLL";
using ControlItemsBase = uiservices::UiServicesTest<kPackageModule>;

constexpr uint16_t kMedia = 54;
constexpr uint16_t kDuplex = 58;
constexpr uint16_t kStaple = 63;
constexpr uint16_t kScaleH = 89;
constexpr uint16_t kLanguage = 169;
constexpr uint16_t kDisplayUnit = 171;
constexpr uint16_t kAdjustVertical = 702;
constexpr uint16_t kFontSubstitution = 2384;
constexpr uint16_t kFontDialog = 4004;

uint16_t Code(const char* symbol) { return static_cast<uint16_t>(FindValueNameByName(nullptr, symbol)->code); }

ControlRecord Control(uint16_t nameKey, uint16_t controlId, const uint8_t* node = nullptr, HWND window = nullptr) {
  ControlRecord control = {};
  control.nameKey = nameKey;
  control.controlId = controlId;
  control.node = node;
  control.window = window;
  return control;
}

class ControlItemsTest : public ControlItemsBase {
 protected:
  void SetUp() override {
    ControlItemsBase::SetUp();
    ASSERT_TRUE(UseFixture("ui64/services/fixtures/CONTROLS.XPD"));
    media_ = FindItemNode(kMedia, context_);
    ASSERT_NE(media_, nullptr);
    SetItemValue(context_, kDuplex, 0);
    SetItemValue(context_, kStaple, 0);
  }
  std::u16string Text(uint16_t item) {
    WCHAR buffer[64] = {};
    FormatItemValueText(context_, item, buffer, 64);
    return buffer;
  }
  const uint8_t* media_ = nullptr;
};

TEST_F(ControlItemsTest, OptionTextTable) {
  int count = 0;
  const OptionTextPair* table = GetOptionTextTable(&count);
  EXPECT_EQ(count, 57);  // and the end row
  EXPECT_EQ(table[0].optionCode, 2284);
  EXPECT_EQ(table[56].stringId, 13652);
  EXPECT_EQ(table[57].optionCode, 0);
  EXPECT_EQ(MapOptionToStringId(2669), 92);
  EXPECT_EQ(MapOptionToStringId(2672), 92);
  EXPECT_EQ(MapOptionToStringId(4242), 4242);
}

TEST_F(ControlItemsTest, FoundByWindowAndEditingTheirItems) {
  HWND pageWindow = reinterpret_cast<HWND>(0x5000);
  HWND mediaWindow = reinterpret_cast<HWND>(0x5002);
  ControlRecord controls[] = {Control(kMedia, 2064, media_, mediaWindow), Control(1142, 2310)};
  DialogRecord dialogs[] = {{1001, 0, 0, "A", 0, nullptr, 0, 0, nullptr, 0},
                            {1002, 0, 0, "B", 0, controls, 0, 2, pageWindow, 0}};
  DialogTable table = {2, dialogs};
  UseDialogs(&table);
  EXPECT_EQ(FindPageByWindow(context_, pageWindow), &dialogs[1]);
  EXPECT_EQ(FindPageByWindow(context_, nullptr), nullptr);
  EXPECT_EQ(FindControlByWindow(context_, nullptr, mediaWindow), &controls[0]);
  EXPECT_EQ(FindControlByWindow(context_, &dialogs[0], mediaWindow), nullptr);
  EXPECT_EQ(FindControlByWindow(nullptr, nullptr, mediaWindow), nullptr);

  SetControlItemOption(context_, &controls[0], Code("XDMMEDIA_THICK"));
  EXPECT_EQ(GetControlItemOption(context_, &controls[0]), Code("XDMMEDIA_THICK"));
  EXPECT_NE(SetOptionItemString(context_, 2310, u"Confidential"), nullptr);
  WCHAR text[260] = {};
  EXPECT_NE(GetOptionItemString(context_, 2310, text), nullptr);
  EXPECT_EQ(std::u16string(text), u"Confidential");
  EXPECT_EQ(GetOptionItemString(context_, 9999, text), nullptr);
  EXPECT_EQ(SetOptionItemString(context_, 9999, u"x"), nullptr);
}

TEST_F(ControlItemsTest, NodeOptions) {
  const uint8_t* first = GetNodeOptions(media_);
  const uint8_t* conditions = reinterpret_cast<const uint8_t*>(1);
  EXPECT_EQ(GetNodeOptionValue(media_, first, &conditions), Code("XDMMEDIA_PLAIN"));
  EXPECT_NE(conditions, nullptr);
  EXPECT_EQ(GetNodeOptionValue(FindItemNode(kDuplex, context_), first, &conditions), 0);
  EXPECT_EQ(conditions, nullptr);
}

TEST_F(ControlItemsTest, HiddenState) {
  EXPECT_EQ(IsNodeOptionDisabled(context_, media_, kControlEmfSpoolChoice), 1u);
  EXPECT_EQ(IsNodeOptionDisabled(context_, nullptr, kControlEmfSpoolChoice), 0u);
  uint16_t plain = Code("XDMMEDIA_PLAIN");
  EXPECT_EQ(IsNodeOptionDisabled(context_, media_, plain), 0u);
  SetItemValue(context_, kStaple, 1);
  EXPECT_EQ(IsNodeOptionDisabled(context_, media_, plain), 1u);
  EXPECT_EQ(IsNodeOptionDisabled(context_, media_, Code("XDMMEDIA_THICK")), 0u);
}

TEST_F(ControlItemsTest, DisabledState) {
  DialogRecord fonts = {kFontDialog, 0, 0, "F", 0, nullptr, 0, 0, nullptr, 0};
  ControlRecord answered = Control(0, kFontSubstitution, media_);
  answered.state = 0x30;
  EXPECT_EQ(GetControlConstraintState(context_, &fonts, &answered), 1u);
  EXPECT_EQ(answered.state, 0x30u);

  ControlRecord thick = Control(kMedia, Code("XDMMEDIA_THICK"), media_);
  thick.state = 0x8;
  EXPECT_EQ(GetControlConstraintState(context_, nullptr, &thick), 0u);
  SetItemValue(context_, kDuplex, 1);
  EXPECT_EQ(GetControlConstraintState(context_, nullptr, &thick), 1u);
  EXPECT_EQ(thick.state, 0x8u);
  ControlRecord unbound = Control(kMedia, 2064);
  unbound.state = 0x8;
  EXPECT_EQ(GetControlConstraintState(context_, nullptr, &unbound), 2u);
}

TEST_F(ControlItemsTest, ChangeOnlyInAnOptionConditionAsksForRefresh) {
  ControlRecord thick = Control(kMedia, Code("XDMMEDIA_THICK"), media_);
  ControlRecord plain = Control(kMedia, Code("XDMMEDIA_PLAIN"), media_);
  ClearChangeStates();
  EXPECT_EQ(NeedsDisabledStateRefresh(context_, nullptr, &thick), 0);
  EXPECT_EQ(HasControlStateChanged(context_, &plain), 0);
  SetItemValue(context_, kDuplex, 0);  // read only by thick's second condition
  SetItemValue(context_, kStaple, 0);  // read only by plain's first condition
  EXPECT_EQ(NeedsDisabledStateRefresh(context_, nullptr, &thick), 1);
  EXPECT_EQ(HasControlStateChanged(context_, &plain), 1);
  ControlRecord noNode = Control(kMedia, 2064);
  EXPECT_EQ(NeedsDisabledStateRefresh(context_, nullptr, &noNode), 0);
  EXPECT_EQ(HasControlStateChanged(context_, &noNode), 0);
}

TEST_F(ControlItemsTest, OnlyItemCellsNameItems) {
  ClearChangeStates();
  SetItemValue(context_, 1, GetItemValue(context_, 1));
  const uint8_t constantOne[] = {2, 0, 1, 0, 3, 0, 10, 0};
  const uint8_t itemOne[] = {1, 0, 1, 0, 3, 0, 10, 0};
  EXPECT_EQ(HasChangedItemInCondition(context_, constantOne), 0);
  EXPECT_EQ(HasChangedItemInCondition(context_, itemOne), 1);
  EXPECT_EQ(HasChangedItemInCondition(context_, nullptr), 0);
}

TEST_F(ControlItemsTest, DisplayTexts) {
  FindItem(context_, kAdjustVertical)->stateGroup |= kStateLengthFormat | kStateSignedLength;
  ControlRecord names[] = {Control(1142, 2310), Control(1143, 2339), Control(1144, 2584)};
  DialogRecord dialog = {4100, 0, 0, "S", 0, names, 0, 3, nullptr, 0};
  DialogTable table = {1, &dialog};
  UseDialogs(&table);
  SetOptionItemString(context_, 2310, u"Text stamp");
  SetOptionItemString(context_, 2339, u"Image stamp");
  SetOptionItemString(context_, 2584, u"Overlay");
  struct Case {
    const char* name;
    uint16_t item;
    uint32_t value;
    uint32_t unit;      // xdmDspUnit: 0 mm, 1 inch
    uint32_t language;  // xdmLanguageID: 2 is European
    uint32_t kind;      // xdmWmKind
    const char16_t* text;
  } cases[] = {
      {"minus half a millimetre", kAdjustVertical, static_cast<uint32_t>(-5), 0, 1, 0, u"-0.5mm"},
      {"minus 12.5 mm", kAdjustVertical, static_cast<uint32_t>(-125), 0, 1, 0, u"-12.5mm"},
      {"minus five hundredths", kAdjustVertical, static_cast<uint32_t>(-5), 1, 1, 0, u"-0.05inch"},
      {"European comma", kAdjustVertical, static_cast<uint32_t>(-125), 0, 2, 0, u"-12,5mm"},
      {"positive length", kAdjustVertical, 125, 0, 1, 0, u"12.5mm"},
      {"option 2669", kScaleH, 2669, 0, 1, 0, u"Off"},
      {"option 2672", kScaleH, 2672, 0, 1, 0, u"Off"},
      {"option by the table", kScaleH, 2284, 0, 1, 0, u"Normal"},
      {"code without string", kScaleH, 4242, 0, 1, 0, u"4242 is not string-ID"},
      {"Boolean on", kDuplex, 1, 0, 1, 0, u"On"},
      {"Boolean off", kDuplex, 0, 0, 1, 0, u"Off"},
      {"text stamp kind", 117, 1, 0, 1, 1, u"文字ｽﾀﾝﾌﾟ"},
      {"overlay kind", 117, 3, 0, 1, 3, u"合成"},
      {"no stamp kind", 117, 0, 0, 1, 0, u"None"},
      {"text stamp", 118, 0, 0, 1, 1, u"Text stamp"},
      {"image stamp", 118, 0, 0, 1, 2, u"Image stamp"},
      {"overlay", 118, 0, 0, 1, 3, u"Overlay"},
      {"no stamp", 118, 0, 0, 1, 0, u"None"},
  };
  for (const Case& c : cases) {
    SetItemValue(context_, kDisplayUnit, c.unit);
    SetItemValue(context_, kLanguage, c.language);
    SetItemValue(context_, 117, c.kind);
    if (c.item == kAdjustVertical) {
      SetItemFromUserUnits(context_, c.item, static_cast<int32_t>(c.value));
    } else if (c.item != 117) {
      SetItemValue(context_, c.item, c.value);
    }
    EXPECT_EQ(Text(c.item), c.text) << c.name;
  }
  // Items without a description node: a text item shows its text, never
  // the address its value is.
  const struct {
    const char* name;
    uint16_t item;
    const char16_t* text;
  } plain[] = {{"ANSI text", kItemSystemVersion, u"V2.0"}, {"wide text", 20, u"Letter"}};
  for (const auto& c : plain) {
    ASSERT_EQ(FindItemNode(c.item, context_), nullptr) << c.name;
    SetItemString(context_, FindItem(context_, c.item), c.text);
    EXPECT_EQ(Text(c.item), c.text) << c.name;
  }
  WCHAR small[4] = {};
  SetItemValue(context_, kDuplex, 1);
  FormatItemValueText(context_, kScaleH, small, 4);
  EXPECT_EQ(std::u16string(small).size(), 3u);
  EXPECT_EQ(IsPrintNotificationLoaded(), 0);
}

}  // namespace control_items_test
