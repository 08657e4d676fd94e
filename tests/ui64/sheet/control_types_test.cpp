// The control-type table and the rules every control type shares:
// - Table: the 34 type codes in their stored order, each found by
//   FindControlType, codes outside the table (7, 100) found by none; types
//   that share their handlers have the same rows.
// - Value lists (rule 1): a hand-made list node stops at its first option
//   valued 0, a String node gives its single value, a Numeric node none;
//   on the fixture description an option whose first condition holds is
//   left out.
// - Value records: the Numeric and String readers take each field from its
//   place and refuse nodes of the other kinds.
// - Combo values (rule 3): items of value types 2 and 5 compare in 16 bits,
//   so an item value with its high bits set finds its entry; others in 32.
// - Refusal (rule 5): of the eight combinations of second condition,
//   refusal flag and information message only all three refuse; the box
//   says the message under the caption "Information".
// - Owner-drawn entries (rule 6): the colour table, and an entry drawn in
//   its colours with the DC's colours put back.
#include "ui64/sheet/control_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "standin/display.h"
#include "standin/user.h"
#include "support/ui_services_fixture.h"
#include "win/windows.h"

namespace control_types_test {

// Each row must sit at the same position as in the list, and FindControlType must return that
// row's own address. Every row must also carry a window procedure.
TEST(ControlTypeTable, HoldsTheTypesInStoredOrderAndFindsEach) {
  // The codes are not in numeric order (24 comes before 22, and 23 after 63), so this list checks
  // the table's stored order rather than a sort.
  const std::vector<uint16_t> codes = {1,  2,  3,  4,  5,  6,  21, 24, 22, 41, 42, 43, 44, 45,  46,  47,  48,
                                       49, 50, 61, 62, 63, 23, 64, 65, 81, 82, 83, 84, 85, 101, 102, 104, 105};
  // Matching sizes make the loop below cover the whole table and nothing past it.
  ASSERT_EQ(codes.size(), static_cast<size_t>(kControlTypeCount));
  const ControlType* table = GetControlTypeTable();
  for (int i = 0; i < kControlTypeCount; ++i) {
    EXPECT_EQ(table[i].code, codes[i]) << "row " << i;
    EXPECT_EQ(FindControlType(codes[i]), &table[i]) << codes[i];
    EXPECT_NE(table[i].windowProc, nullptr) << codes[i];
  }
  // Zero lies below the smallest code, 7 and 100 fall in gaps between codes, and 106 and 0xFFFF
  // lie past the largest; none of them may find a row.
  for (uint16_t code : {0, 7, 100, 106, 0xFFFF}) EXPECT_EQ(FindControlType(code), nullptr) << code;
}

// Types that differ only where the engine tests the code share a row's
// handlers.
TEST(ControlTypeTable, SharedTypesHaveTheSameHandlers) {
  // Compares all six handler pointers of two rows. It dereferences both lookups unchecked, so
  // every code passed to it must be in the table.
  auto same = [](uint16_t a, uint16_t b) {
    const ControlType* x = FindControlType(a);
    const ControlType* y = FindControlType(b);
    return x->click == y->click && x->fill == y->fill && x->update == y->update && x->command == y->command &&
           x->message == y->message && x->windowProc == y->windowProc;
  };
  // These eleven codes share every handler with code 1.
  for (uint16_t label : {4, 5, 6, 44, 45, 46, 64, 65, 83, 101, 102}) EXPECT_TRUE(same(1, label)) << label;
  EXPECT_TRUE(same(61, 62));
  EXPECT_TRUE(same(23, 81));
  // At least one handler differs between these two codes, so the comparison also shows it can
  // fail.
  EXPECT_FALSE(same(82, 84));
  // Code 1 has no click or fill handler, so neither does any code that shares its row.
  EXPECT_EQ(FindControlType(1)->click, nullptr);
  EXPECT_EQ(FindControlType(1)->fill, nullptr);
}

// ---- Hand-made nodes in pointer form.

struct HandNode {
  // Zero-initialised so unset links and fields read as 0, and aligned to 8 so the stored 64-bit
  // codes and links are aligned. Only four option records fit, so a list node takes at most four
  // codes.
  alignas(8) uint8_t node[kItemNodeSize] = {};
  alignas(8) uint8_t options[4][kOptionSizePick] = {};
  alignas(8) uint8_t record[kNumericRecordSize] = {};
};

// A list node of the given UI type whose options carry `codes` in order.
void MakeListNode(HandNode* hand, uint16_t uiType, const std::vector<uint16_t>& codes) {
  // Each option links to the next through kOptNext. The last one's link stays zero from
  // initialisation, which ends the chain.
  StoreU16(hand->node, kNodeUiType, uiType);
  for (size_t i = 0; i < codes.size(); ++i) {
    StoreU64(hand->options[i], kOptCode, codes[i]);
    if (i + 1 < codes.size()) StoreLink(hand->options[i], kOptNext, hand->options[i + 1]);
  }
  // The node reaches its chain through the first option only.
  StoreLink(hand->node, kNodeOptions, hand->options[0]);
}

// Stores the words as consecutive 16-bit fields at offsets 0, 2, 4 and so on. For example, {153,
// 5} puts 153 at offset 0 and 5 at offset 2. The node's options link points at this record instead
// of an option chain.
void MakeRecordNode(HandNode* hand, uint16_t uiType, const std::vector<uint16_t>& words) {
  StoreU16(hand->node, kNodeUiType, uiType);
  for (size_t i = 0; i < words.size(); ++i) StoreU16(hand->record, 2 * i, words[i]);
  StoreLink(hand->node, kNodeOptions, hand->record);
}

// ListNodeValues returns the full list length even when that exceeds the capacity, so the count is
// clamped to 8 before the vector is built.
std::vector<uint16_t> Values(SettingsContext* context, const uint8_t* node) {
  uint16_t values[8] = {};
  int count = ListNodeValues(context, node, values, 8);
  return std::vector<uint16_t>(values, values + (count < 8 ? count : 8));
}

TEST(ControlTypeRules, ValueListsOfHandMadeNodes) {
  struct Case {
    const char* name;
    uint16_t uiType;
    std::vector<uint16_t> codes;
    std::vector<uint16_t> expected;
  };
  // Pick-many flags combined with the unknown-type bit still list every option. A zero first
  // option ends the list at once, giving none.
  const Case cases[] = {
      {"pick one stops at the first 0", kUiPickOne, {5, 7, 0, 9}, {5, 7}},
      {"pick many keeps every option", kUiPickMany | kUiTypeUnknown, {5, 7, 9}, {5, 7, 9}},
      {"a page list is a pick one", kUiPickPage, {11, 12}, {11, 12}},
      {"first option 0 gives none", kUiPickOne, {0, 7}, {}},
      {"a Boolean node has none", kUiBoolean, {5, 7}, {}},
  };
  for (const Case& c : cases) {
    HandNode hand;
    MakeListNode(&hand, c.uiType, c.codes);
    EXPECT_EQ(Values(nullptr, hand.node), c.expected) << c.name;
  }
  HandNode text;
  // A String record's first word is its single value, so it is the only value listed.
  MakeRecordNode(&text, kUiString, {31074, 20, kStringCharAscii, kStringShowPassword});
  EXPECT_EQ(Values(nullptr, text.node), (std::vector<uint16_t>{31074}));
  HandNode number;
  MakeRecordNode(&number, kUiNumeric, {153, 5});
  // A Numeric node lists nothing, even though its record holds words.
  EXPECT_EQ(Values(nullptr, number.node), (std::vector<uint16_t>{}));
  // A null node with zero capacity gives a count of 0.
  EXPECT_EQ(ListNodeValues(nullptr, nullptr, nullptr, 0), 0);
  // The count is the whole list even past the capacity.
  HandNode many;
  MakeListNode(&many, kUiPickOne, {1, 2, 3, 4});
  uint16_t two[2] = {};
  // Four is returned while only two slots are written. two[1] holds the second code.
  EXPECT_EQ(ListNodeValues(nullptr, many.node, two, 2), 4);
  EXPECT_EQ(two[1], 2);
}

TEST(ControlTypeRules, ValueRecordReaders) {
  HandNode number;
  // -10 is stored as the 16-bit word 0xFFF6, and the scale field must read it back as -10.
  MakeRecordNode(&number, kUiNumeric, {153, 5, static_cast<uint16_t>(-10), 7});
  StoreI32(number.record, kNumDefault, 250);
  StoreI32(number.record, kNumMinimum, -30000);
  StoreI32(number.record, kNumMaximum, 30000);
  NumericValueRecord numeric = {};
  ASSERT_EQ(ReadNumericValueRecord(number.node, &numeric), 1);
  EXPECT_EQ(numeric.unitStringId, 153);
  EXPECT_EQ(numeric.digitLimit, 5);
  EXPECT_EQ(numeric.scale, -10);
  EXPECT_EQ(numeric.page, 7);
  EXPECT_EQ(numeric.defaultValue, 250);
  EXPECT_EQ(numeric.minimum, -30000);
  EXPECT_EQ(numeric.maximum, 30000);
  StringValueRecord text = {};
  // The String reader refuses a Numeric node.
  EXPECT_EQ(ReadStringValueRecord(number.node, &text), 0);

  HandNode string;
  // The kUiIdentity bit does not stop the node from reading as a String.
  MakeRecordNode(&string, kUiString | kUiIdentity,
                 {31074, 20, kStringCharAscii | kStringCharNumeric, kStringShowPassword});
  ASSERT_EQ(ReadStringValueRecord(string.node, &text), 1);
  EXPECT_EQ(text.singleValue, 31074);
  EXPECT_EQ(text.maxLength, 20);
  EXPECT_EQ(text.charKinds, kStringCharAscii | kStringCharNumeric);
  EXPECT_EQ(text.displayKind, kStringShowPassword);
  EXPECT_EQ(ReadNumericValueRecord(string.node, &numeric), 0);
  // The refused read clears the output record; maximum held 30000 from the successful read above.
  EXPECT_EQ(numeric.maximum, 0);
  EXPECT_EQ(ReadNumericValueRecord(nullptr, &numeric), 0);
}

// Type S16 compares 0xFFFF with 0xFFFFFFFF on their low 16 bits, so they match. Type U16 matches
// 0x8005 with 0x18005 the same way. Type S8 is not masked to 8 bits, so 0x105 and 0x5 differ.
TEST(ControlTypeRules, ComboEntriesCompareInTheItemsWidth) {
  struct Case {
    const char* name;
    uint32_t valueType;
    ULONG_PTR entry;
    ULONG_PTR value;
    bool same;
  };
  const Case cases[] = {
      {"signed 16 with the high bits set", kTypeS16, 0xFFFF, 0xFFFFFFFF, true},
      {"unsigned 16 with the high bits set", kTypeU16, 0x8005, 0x18005, true},
      {"32 bits keep the high bits", kTypeI32, 0xFFFF, 0xFFFFFFFF, false},
      {"8 bits compare in 32", kTypeS8, 0x105, 0x5, false},
      {"equal values", kTypeU32, 0x12345678, 0x12345678, true},
  };
  for (const Case& c : cases) {
    SettingItem item = {};
    // Only the value type varies between the cases; the other two arguments stay fixed.
    item.typeWord = MakeTypeWord(1, c.valueType, 4);
    ControlRecord control;
    control.item = &item;
    EXPECT_EQ(IsComboEntryValue(&control, c.entry, c.value), c.same) << c.name;
  }
  ControlRecord unbound;
  // A control whose item is left at its default compares in 32 bits, so 0x100000005 matches 5.
  EXPECT_TRUE(IsComboEntryValue(&unbound, 0x100000005, 5));
}

TEST(ControlTypeRules, OwnerEntryColourTable) {
  struct Case {
    bool greyed;
    bool selected;
    int background;
    int text;
  };
  // Greyed wins over selected: both greyed rows get the same colours.
  const Case cases[] = {
      {true, true, COLOR_BTNFACE, COLOR_GRAYTEXT},
      {true, false, COLOR_BTNFACE, COLOR_GRAYTEXT},
      {false, true, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT},
      {false, false, COLOR_WINDOW, COLOR_MENUTEXT},
  };
  for (const Case& c : cases) {
    OwnerEntryColors colors = PickOwnerEntryColors(c.greyed, c.selected);
    EXPECT_EQ(colors.background, c.background) << c.greyed << c.selected;
    EXPECT_EQ(colors.text, c.text) << c.greyed << c.selected;
  }
}

TEST(ControlTypeRules, OwnerEntryDrawnInItsColours) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 20);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // A distinctive background colour set before drawing lets the test check that it is put back
  // afterwards.
  SetBkColor(dc, RGB(1, 2, 3));
  ControlRecord control;
  DRAWITEMSTRUCT item = {};
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = ODS_SELECTED;
  item.hDC = dc;
  item.rcItem = {0, 0, 120, 20};
  standin::ClearTextJournal();
  // The call draws with null context and dialog pointers and returns 1 once something is drawn.
  EXPECT_EQ(DrawOwnerEntry(nullptr, nullptr, &control, &item, u"Letter", 0, false), 1);
  std::vector<standin::TextDrawn> drawn = standin::TextJournal();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, u"Letter");
  EXPECT_EQ(drawn[0].color, GetSysColor(COLOR_HIGHLIGHTTEXT));
  // A pixel near the right edge of rcItem shows that the whole rectangle was filled with the
  // highlight colour, not just the area behind the text.
  EXPECT_EQ(standin::BitmapPixels(bitmap).At(118, 1), GetSysColor(COLOR_HIGHLIGHT));
  // After drawing, the text colour reads COLOR_MENUTEXT and the background colour is again the one
  // set before.
  EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_MENUTEXT));
  EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));

  // Greyed, and a refused value drawn grey whatever the state.
  control.state = 0x4;
  standin::ClearTextJournal();
  DrawOwnerEntry(nullptr, nullptr, &control, &item, u"Letter", 0, false);
  EXPECT_EQ(standin::TextJournal().at(0).color, GetSysColor(COLOR_GRAYTEXT));
  control.state = 0;
  standin::ClearTextJournal();
  // The last argument true draws grey with state 0 and the entry still selected.
  DrawOwnerEntry(nullptr, nullptr, &control, &item, u"Letter", 0, true);
  EXPECT_EQ(standin::TextJournal().at(0).color, GetSysColor(COLOR_GRAYTEXT));
  item.hDC = nullptr;
  // Without a DC nothing is drawn and the result is 0.
  EXPECT_EQ(DrawOwnerEntry(nullptr, nullptr, &control, &item, u"Letter", 0, false), 0);

  // The original bitmap is selected back in before the test bitmap is deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

// ---- Rules on the fixture description.

constexpr char kPackageModule[] = "ZTAEC1US.DLL";
constexpr uint16_t kMedia = 54;
constexpr uint16_t kDuplex = 58;
constexpr uint16_t kStaple = 63;
// Serves both as a control's message id and as the id of an option text in the fixture.
constexpr uint16_t kInformation = 31071;

uint16_t Code(const char* symbol) { return static_cast<uint16_t>(FindValueNameByName(nullptr, symbol)->code); }

// SetUp clears duplex and staple, so each test starts with neither of those two items set.
class ControlTypeFixtureRules : public uiservices::UiServicesTest<kPackageModule> {
 protected:
  void SetUp() override {
    UiServicesTest::SetUp();
    ASSERT_TRUE(UseFixture("ui64/services/fixtures/CONTROLS.XPD"));
    media_ = FindItemNode(kMedia, context_);
    ASSERT_NE(media_, nullptr);
    SetItemValue(context_, kDuplex, 0);
    SetItemValue(context_, kStaple, 0);
  }
  const uint8_t* media_ = nullptr;
};

TEST_F(ControlTypeFixtureRules, OptionsWhoseFirstConditionHoldsAreLeftOut) {
  uint16_t plain = Code("XDMMEDIA_PLAIN"), thick = Code("XDMMEDIA_THICK"), glossy = Code("XDMMEDIA_GLOSSY");
  // With both items at 0, all three media options are listed in their stored order.
  EXPECT_EQ(Values(context_, media_), (std::vector<uint16_t>{plain, thick, glossy}));
  SetItemValue(context_, kStaple, 1);  // hides plain
  EXPECT_EQ(Values(context_, media_), (std::vector<uint16_t>{thick, glossy}));
}

TEST_F(ControlTypeFixtureRules, RefusedOnlyWhenAllThreeHold) {
  uint16_t thick = Code("XDMMEDIA_THICK");
  int refusedCount = 0;
  for (int second = 0; second < 2; ++second) {
    for (int flag = 0; flag < 2; ++flag) {
      for (int message = 0; message < 2; ++message) {
        SetItemValue(context_, kDuplex, second);  // thick's second condition
        // Rebuilt on every pass. The first word is the block kind, the third the refusal flag and
        // the fifth the picture id.
        uint16_t block[6] = {kExtraBlockRefusal, 0, static_cast<uint16_t>(flag), 0, 6228, 0};
        ControlRecord control;
        control.node = media_;
        control.extra = block;
        control.messageId = message != 0 ? kInformation : 0;
        bool refused = IsValueRefused(context_, &control, thick);
        EXPECT_EQ(refused, second && flag && message) << second << flag << message;
        refusedCount += refused ? 1 : 0;
        // The picture comes from the flag alone; the second condition and the message do not
        // affect it.
        EXPECT_EQ(GetRefusalPicture(&control), flag != 0 ? 6228 : 0);
      }
    }
  }
  // Exactly one of the eight combinations refuses.
  EXPECT_EQ(refusedCount, 1);
  // A block of another kind is no refusal block.
  uint16_t scroll[4] = {kExtraBlockScrollSteps, 1, 10, 7955};
  ControlRecord control;
  control.node = media_;
  control.extra = scroll;
  control.messageId = kInformation;
  EXPECT_FALSE(IsValueRefused(context_, &control, thick));
}

TEST_F(ControlTypeFixtureRules, RefusalMessageBox) {
  ControlRecord control;
  control.messageId = kInformation;
  standin::ClearMessageBoxJournal();
  ShowRefusalMessage(context_, &control);
  std::vector<standin::MessageBoxRecord> boxes = standin::MessageBoxJournal();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Information");
  EXPECT_EQ(boxes[0].text, u"This media type cannot be used with the chosen tray.");
  EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_ICONINFORMATION));
  // Without a message id no box is shown, the result is 0 and the journal still holds a single
  // box.
  control.messageId = 0;
  EXPECT_EQ(ShowRefusalMessage(context_, &control), 0);
  EXPECT_EQ(standin::MessageBoxJournal().size(), 1u);
}

TEST_F(ControlTypeFixtureRules, OptionTextAndCurrentValue) {
  const WCHAR* text = LoadOptionText(context_, kInformation);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"This media type cannot be used with the chosen tray.");
  // A null context gives no option text.
  EXPECT_EQ(LoadOptionText(nullptr, kInformation), nullptr);
  ControlRecord control;
  control.item = FindItem(context_, kMedia);
  SetOptionById(context_, kMedia, Code("XDMMEDIA_THICK"));
  EXPECT_EQ(GetCurrentControlValue(context_, &control), Code("XDMMEDIA_THICK"));
  control.item = nullptr;
  // A control without an item reads as value 0.
  EXPECT_EQ(GetCurrentControlValue(context_, &control), 0u);
}

}  // namespace control_types_test
