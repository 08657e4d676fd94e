// The edit boxes and numeric edits on hand-made controls of the sample
// context (real edit windows, real setting items, hand-made nodes):
// - ParseNumberText: decimals by the scale, the language's separator, the
//   sign, texts without digits, and values past 32 bits answered 0 (also
//   those that would wrap to a positive number).
// - Edit boxes: the password character for every display kind with the
//   password bit, the text limits, line breaks stored as backslash-n and
//   shown as CR LF, blanks trimmed on leaving unless kept, text cut to the
//   item's ANSI bytes.
// - Typing and pasting into an edit box whose notifications reach its
//   handler and then the refresh (table): a character past the item's
//   bytes is not taken and the caret stays, at the end or in the middle;
//   a double-byte character that would cross the limit is not taken; a
//   character code page 1252 lacks becomes "?" in place; a paste keeps
//   what fits at the caret; a multi-line box takes a line break whole or
//   not at all, and a typed backslash-n becomes one.
// - Numeric edits: a length in inches shown with two decimals and the unit
//   text; typing that does not fit a length item taken back by a posted
//   backspace (a sign outside items 702, 703 and 709, 16-bit overflow, too
//   many whole units); leaving a free-size field outside the shown range
//   stores the bound and tells the modules; a field left as shown keeps
//   its exact length.
// - Ranges: the text limit holds the range's largest (and a negative
//   smallest) value as the field shows it, whatever the record's digit
//   limit says; a number typed outside the range becomes the nearer bound,
//   stored and shown, when the field is left or the sheet's OK comes
//   while it has the focus.
#include "ui64/sheet/edit_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "description/description_layout.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/units.h"
#include "modules/custom_paper.h"
#include "modules/feature_modules.h"
#include "outside/resource_strings.h"
#include "standin/user.h"
#include "standin/world.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/sheet/control_types.h"
#include "win/windows.h"

namespace edit_controls_test {

constexpr uint16_t kPresetName = 946;     // ANSI text of 37 bytes
constexpr uint16_t kPresetComment = 947;  // ANSI text of 513 bytes
constexpr uint16_t kLogCode = 10003;      // ANSI text of 9 bytes
constexpr uint16_t kFreeWidth = 937;      // u32 length
constexpr uint16_t kMarginOdd = 98;       // s16 length, range 0..2362 in the description
constexpr uint16_t kUnitText = 31001;     // any text of the UI module
constexpr uint16_t kEuropeanLanguage = 2;

struct Notice {
  uint32_t code;
  int64_t value;
};
std::vector<Notice> gNotices;

int32_t RecordNotify(SettingsContext* context, uint32_t code, void* parameter, void* block) {
  if (code >= kNotifyNumberOverride && code <= kNotifyNumberChanged && parameter != nullptr) {
    gNotices.push_back({code, static_cast<const ControlNotifyRecord*>(parameter)->value});
  }
  return DefaultModuleNotify(context, code, parameter, block);
}

// A node in pointer form with its value record.
struct HandNode {
  alignas(8) uint8_t node[kItemNodeSize] = {};
  alignas(8) uint8_t record[kNumericRecordSize] = {};
};

void MakeStringNode(HandNode* hand, uint16_t maxLength, uint16_t display) {
  StoreU16(hand->node, kNodeUiType, kUiString);
  StoreU16(hand->record, kStrMaxLength, maxLength);
  StoreU16(hand->record, kStrDisplay, display);
  StoreLink(hand->node, kNodeOptions, hand->record);
}

void MakeNumericNode(HandNode* hand, uint16_t unit, uint16_t digits, int16_t scale, int32_t minimum,
                     int32_t maximum) {
  StoreU16(hand->node, kNodeUiType, kUiNumeric);
  StoreU16(hand->record, kNumLeading, unit);
  StoreU16(hand->record, kNumFirst, digits);
  StoreU16(hand->record, kNumFifth, static_cast<uint16_t>(scale));
  StoreU32(hand->record, kNumMinimum, static_cast<uint32_t>(minimum));
  StoreU32(hand->record, kNumMaximum, static_cast<uint32_t>(maximum));
  StoreLink(hand->node, kNodeOptions, hand->record);
}

// The frame of the hand-made controls as the sheet treats an edit box's
// notifications: the control type's handler, then at once the refresh it
// asks for.
struct Routed {
  SettingsContext* context = nullptr;
  DialogRecord* dialog = nullptr;
  ControlRecord* control = nullptr;
  WNDPROC frameProc = nullptr;
};
Routed gRouted;

class EditControls : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    ModuleRow(0).notify = RecordNotify;
    gNotices.clear();
    gRouted = {};
    dialog_.dialogId = 1005;
    dialog_.window = Frame();
    SetItemValue(context_, kItemDspUnit, 0);  // millimetres
  }

  // A control of `type` on an edit window of `style`, bound to item `id`.
  ControlRecord* Make(uint16_t type, uint16_t id, const uint8_t* node, uint32_t style = ES_AUTOHSCROLL) {
    control_ = ControlRecord{};
    control_.controlId = 100;
    control_.controlType = type;
    control_.item = FindItem(context_, id);
    control_.node = node;
    control_.window = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 20, Frame(),
                                      reinterpret_cast<HMENU>(100), nullptr, nullptr);
    EXPECT_NE(control_.window, nullptr);
    EXPECT_NE(control_.item, nullptr);
    return &control_;
  }

  static std::u16string Text(HWND window) {
    WCHAR text[1025] = {};
    GetWindowTextW(window, text, 1025);
    return text;
  }
  std::u16string Stored(uint16_t id) {
    WCHAR text[1025] = {};
    GetItemString(context_, FindItem(context_, id), text);
    return text;
  }
  // The box's text as the user leaves it typed: the caret at its end.
  static void Type(HWND window, const std::u16string& text) {
    SetWindowTextW(window, text.c_str());
    SendMessageW(window, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
  }
  std::u16string Unit() {
    WCHAR unit[16] = {};
    LoadResString(context_, kUnitText, unit, 16, 1);
    return unit;
  }
  bool Told(uint32_t code, int64_t value) const {
    return std::any_of(gNotices.begin(), gNotices.end(),
                       [&](const Notice& n) { return n.code == code && n.value == value; });
  }

  LRESULT Command(uint16_t code) {
    const ControlType* type = FindControlType(control_.controlType);
    return type->command(context_, &dialog_, &control_, MAKEWPARAM(control_.controlId, code), 0);
  }

  // The text limit of a control of `type` bound to item `id` on `node`,
  // with `flags`, once its type has filled it; the control stays made.
  LRESULT FilledLimit(uint16_t type, uint16_t id, const uint8_t* node, uint32_t flags) {
    Make(type, id, node);
    control_.flags = flags;
    FindControlType(type)->fill(context_, &dialog_, &control_);
    return LimitText();
  }
  LRESULT LimitText() const { return SendMessageW(control_.window, EM_GETLIMITTEXT, 0, 0); }

  DialogRecord dialog_ = {};
  ControlRecord control_;
};

TEST_F(EditControls, ParseNumberTextTable) {
  struct Case {
    const char* name;
    const char16_t* text;
    int32_t scale;
    bool european;
    int32_t expected;
  };
  const Case cases[] = {
      {"a comma in a European language", u"12,5", 100, true, 1250},
      {"a point is no separator there", u"12.5", 100, true, 1200},
      {"two decimals taken of three", u"1.234", 100, false, 123},
      {"a sign", u"-3", 1, false, -3},
      {"decimals ignored at scale 1", u"3.5", 1, false, 3},
      {"missing decimals count as zero", u"2", 100, false, 200},
      {"a unit text after the number", u"25.40 in", 100, false, 2540},
      {"no digits", u"abc", 100, false, 0},
      {"empty", u"", 10, false, 0},
      {"the largest number", u"2147483647", 1, false, 2147483647},
      {"past 32 bits", u"99999999999", 1, false, 0},
      {"a value that would wrap to a positive one", u"4294967297", 1, false, 0},
      {"the scale takes it past 32 bits", u"30000000", 100, false, 0},
  };
  for (const Case& c : cases) {
    SetItemValue(context_, kItemLanguageId, c.european ? kEuropeanLanguage : 0);
    EXPECT_EQ(ParseNumberText(c.text, c.scale, context_), c.expected) << c.name;
  }
  EXPECT_EQ(ParseNumberText(nullptr, 10, context_), 0);
}

TEST_F(EditControls, PasswordCharacterForEveryPasswordDisplay) {
  struct Case {
    const char* name;
    uint16_t display;
    LRESULT expected;
  };
  const Case cases[] = {
      {"password", kStringShowPassword, u'*'},
      {"password shown in capitals", kStringShowPassword | kStringShowCapital, u'*'},
      {"password shown small", kStringShowPassword | kStringShowSmall, u'*'},
      {"capitals only", kStringShowCapital, 0},
  };
  for (const Case& c : cases) {
    HandNode hand;
    MakeStringNode(&hand, 20, c.display);
    Make(61, kPresetName, hand.node);
    EXPECT_EQ(FillEditItem(context_, &dialog_, &control_), 0);
    EXPECT_EQ(SendMessageW(control_.window, EM_GETPASSWORDCHAR, 0, 0), c.expected) << c.name;
    DestroyWindow(control_.window);
  }
}

TEST_F(EditControls, TextLimits) {
  struct Case {
    const char* name;
    bool record;
    uint32_t flags;
    LRESULT expected;
  };
  const Case cases[] = {
      {"the record's length", true, 0, 500},
      {"a path-sized limit", true, kControlFlagPathLimit, 260},
      {"without a record, the item's bytes less the terminator", false, 0, 36},
  };
  for (const Case& c : cases) {
    HandNode hand;
    MakeStringNode(&hand, 500, 0);
    EXPECT_EQ(FilledLimit(61, kPresetName, c.record ? hand.node : nullptr, c.flags), c.expected) << c.name;
    DestroyWindow(control_.window);
  }
}

TEST_F(EditControls, MultiLineTextKeepsBreaksAsBackslashN) {
  Make(62, kPresetComment, nullptr, ES_MULTILINE);
  SetWindowTextW(control_.window, u"one\r\ntwo");
  EXPECT_EQ(Command(EN_CHANGE), 1);
  EXPECT_EQ(Stored(kPresetComment), u"one\\ntwo");

  SetItemString(context_, control_.item, u"a\\nb\\nc");
  UpdateEditItem(context_, &dialog_, &control_);
  EXPECT_EQ(Text(control_.window), u"a\r\nb\r\nc");
}

TEST_F(EditControls, BlanksTrimmedOnLeavingUnlessKept) {
  Make(61, kPresetName, nullptr);
  SetItemString(context_, control_.item, u"");
  SetWindowTextW(control_.window, u"  abc  ");
  Command(EN_CHANGE);
  EXPECT_EQ(Stored(kPresetName), u"  abc  ");
  EXPECT_EQ(Command(EN_KILLFOCUS), 0);
  EXPECT_EQ(Stored(kPresetName), u"abc");
  EXPECT_EQ(Text(control_.window), u"abc");

  SetWindowTextW(control_.window, u"  abc  ");
  Command(EN_CHANGE);
  control_.flags = kControlFlagKeepBlanks;
  Command(EN_KILLFOCUS);
  EXPECT_EQ(Stored(kPresetName), u"  abc  ");
  EXPECT_EQ(Text(control_.window), u"  abc  ");
}

TEST_F(EditControls, TextBeyondTheItemsBytesNeverReachesIt) {
  Make(61, kLogCode, nullptr);
  SetWindowTextW(control_.window, u"1234567890123");
  EXPECT_EQ(Command(EN_CHANGE), 1);
  EXPECT_EQ(Stored(kLogCode), u"12345678");
  // The box's own write of the stored text comes back and ends there.
  UpdateEditItem(context_, &dialog_, &control_);
  EXPECT_EQ(Text(control_.window), u"12345678");
  EXPECT_EQ(Stored(kLogCode), u"12345678");
}

LRESULT CALLBACK RoutingFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ControlRecord* control = gRouted.control;
  if (message == WM_COMMAND && control != nullptr && LOWORD(wParam) == control->controlId) {
    const ControlType* type = FindControlType(control->controlType);
    if (type->command(gRouted.context, gRouted.dialog, control, wParam, lParam) != 0) {
      type->update(gRouted.context, gRouted.dialog, control);
    }
    return 0;
  }
  return CallWindowProcW(gRouted.frameProc, window, message, wParam, lParam);
}

TEST_F(EditControls, TypedTextKeepsItsOrderAndTheCaret) {
  const std::u16string report = u"\u56db\u534a\u671f\u5831\u544a\u66f8\u4e21\u9762\u5370\u5237";
  const std::u16string staple = u"\u30db\u30c1\u30ad\u30b9\u6b62\u3081\u7528\u8a2d\u5b9a\u4e8c";
  const std::u16string name = report + staple;  // 20 characters, 40 bytes in code page 932
  struct Case {
    const char* name;
    const char* acp;
    uint16_t id;
    uint32_t style;
    std::u16string before;  // the item's text, as stored
    int start;              // the selection when typing starts
    int end;
    std::u16string typed;   // one WM_CHAR each
    std::u16string pasted;  // then pasted, when set
    std::u16string shown;   // the box afterwards
    std::u16string stored;
    int caret;
  };
  const Case cases[] = {
      {"past the limit at the end", "1252", kLogCode, 0, u"1234567", 7, 7, u"89X", u"", u"12345678", u"12345678",
       8},
      {"in the middle", "1252", kLogCode, 0, u"1234567", 2, 2, u"ab", u"", u"12a34567", u"12a34567", 3},
      {"in the middle of a full item", "1252", kLogCode, 0, u"12345678", 3, 3, u"x", u"", u"12345678",
       u"12345678", 3},
      {"a double-byte character crossing the limit", "932", kLogCode, 0, u"12345", 5, 5, u"\u3042\u3044a",
       u"", u"12345\u3042a", u"12345\u3042a", 7},
      {"the twenty-character name", "932", kPresetName, 0, u"", 0, 0, name, u"", name.substr(0, 18),
       name.substr(0, 18), 18},
      {"a character 1252 lacks, typed", "1252", kPresetName, 0, u"", 0, 0, u"N\u0101me", u"", u"N?me", u"N?me", 4},
      {"a character 1252 lacks, in the middle", "1252", kPresetName, 0, u"Nme", 1, 1, u"\u0101", u"", u"N?me",
       u"N?me", 2},
      {"a character past the basic plane", "1252", kPresetName, 0, u"", 0, 0, u"A\U0001F600B", u"", u"A?B", u"A?B", 3},
      {"a paste cut at the caret", "1252", kLogCode, 0, u"ab", 1, 1, u"", u"0123456789", u"a012345b", u"a012345b", 7},
      {"a paste over a selection", "1252", kLogCode, 0, u"12345678", 2, 4, u"", u"abcdef", u"12ab5678", u"12ab5678",
       4},
      {"a paste in code page 932", "932", kPresetName, 0, u"", 0, 0, u"", name, name.substr(0, 18),
       name.substr(0, 18), 18},
      {"a line break that fits", "1252", kLogCode, ES_MULTILINE, u"ab\\ncd", 2, 2, u"\rx", u"",
       u"ab\r\n\r\ncd", u"ab\\n\\ncd", 4},
      {"a line break that does not fit", "1252", kLogCode, ES_MULTILINE, u"abc\\ncd", 3, 3, u"\r", u"",
       u"abc\r\ncd", u"abc\\ncd", 3},
      {"a backslash-n typed", "1252", kLogCode, ES_MULTILINE, u"", 0, 0, u"a\\nb", u"", u"a\r\nb", u"a\\nb",
       4},
  };
  gRouted = {context_, &dialog_, &control_, nullptr};
  gRouted.frameProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(Frame(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RoutingFrame)));
  for (const Case& c : cases) {
    standin::SetProfileValue("acp", c.acp);
    Make(61, c.id, nullptr, ES_AUTOHSCROLL | c.style);
    SetItemString(context_, control_.item, c.before.c_str());
    UpdateEditItem(context_, &dialog_, &control_);
    SendMessageW(control_.window, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    for (char16_t ch : c.typed) SendMessageW(control_.window, WM_CHAR, ch, 0);
    if (!c.pasted.empty()) {
      char bytes[64] = {};
      int length = WideCharToMultiByte(CP_ACP, 0, c.pasted.c_str(), static_cast<int>(c.pasted.size()), bytes,
                                       static_cast<int>(sizeof bytes), nullptr, nullptr);
      standin::SetClipboardText(std::string(bytes, static_cast<size_t>(std::max(length, 0))));
      SendMessageW(control_.window, WM_PASTE, 0, 0);
    }
    EXPECT_EQ(Text(control_.window), c.shown) << c.name;
    EXPECT_EQ(Stored(c.id), c.stored) << c.name;
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(control_.window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, static_cast<DWORD>(c.caret)) << c.name;
    EXPECT_EQ(end, static_cast<DWORD>(c.caret)) << c.name;
    DestroyWindow(control_.window);
  }
  gRouted = {};
  standin::SetProfileValue("acp", "1252");
  standin::ClearClipboard();
}

TEST_F(EditControls, LengthInInchesShowsTwoDecimalsAndTheUnit) {
  SetItemValue(context_, kItemDspUnit, 1);
  HandNode hand;
  MakeNumericNode(&hand, kUnitText, 6, 1, 0, 600000);
  Make(63, kFreeWidth, hand.node);
  control_.flags = kControlFlagLengthInUnits;
  SetItemValue(context_, kFreeWidth, 30480);  // 25.4 inches
  ResetChangeStates(context_);
  UpdateNumberItem(context_, &dialog_, &control_);
  EXPECT_EQ(Text(control_.window), u"25.40" + Unit());
  // Its own write comes back as EN_CHANGE and stores nothing.
  EXPECT_EQ(Command(EN_CHANGE), 0);
  EXPECT_EQ(GetItemValue(context_, kFreeWidth), 30480u);
}

TEST_F(EditControls, LengthTypingThatDoesNotFitIsTakenBack) {
  struct Case {
    const char* name;
    uint16_t item;
    const char16_t* text;
    bool refused;
  };
  const Case cases[] = {
      {"a negative length outside the adjustment items", kFreeWidth, u"-12", true},
      {"a sign in an adjustment item", kItemAjstPosVer, u"-5", false},
      {"more than a signed 16-bit item holds", kItemAjstPosVer, u"700", true},
      {"more whole millimetres than 2^31 / 1200 inch", kFreeWidth, u"45455071", true},
      {"a number past 32 bits", kFreeWidth, u"99999999999", true},
      {"a length that fits", kFreeWidth, u"210", false},
  };
  for (const Case& c : cases) {
    HandNode hand;
    MakeNumericNode(&hand, 0, 12, 1, -100000, 600000);
    Make(63, c.item, hand.node);
    control_.flags = kControlFlagLengthInUnits;
    SetItemValue(context_, c.item, 0);
    gNotices.clear();
    std::u16string text = c.text;
    Type(control_.window, text);
    int32_t raw = ParseNumberText(c.text, 10, context_);
    LRESULT answer = Command(EN_CHANGE);
    RunPosted(control_.window);
    if (c.refused) {
      EXPECT_EQ(answer, 0) << c.name;
      EXPECT_EQ(Text(control_.window), text.substr(0, text.size() - 1)) << c.name;
      EXPECT_EQ(GetItemValue(context_, c.item), 0u) << c.name;
    } else {
      EXPECT_EQ(answer, 1) << c.name;
      EXPECT_EQ(Text(control_.window), text) << c.name;
      int32_t stored = static_cast<int32_t>(GetOptionById(context_, c.item));
      if (c.item == kItemAjstPosVer) stored = static_cast<int16_t>(stored);
      EXPECT_EQ(stored, SetItemFromUserUnits(context_, 0, raw)) << c.name;
      EXPECT_TRUE(Told(kNotifyNumberTyped, raw)) << c.name;
    }
    DestroyWindow(control_.window);
  }
  // The pending size item lives only while the handler runs.
  EXPECT_EQ(context_->work->pendingItem, 0);
}

TEST_F(EditControls, LeavingAFreeSizeFieldOutsideTheShownRangeStoresTheBound) {
  dialog_.dialogId = 1017;
  HandNode hand;
  MakeNumericNode(&hand, 0, 6, 1, 0, 30000);
  Make(63, kMarginOdd, hand.node);
  control_.flags = kControlFlagLengthInUnits;
  int32_t minimum = 0;
  int32_t maximum = 0;
  ASSERT_EQ(GetNumericRangeInUserUnits(context_, &control_, &minimum, &maximum), 1);
  // The item went past the shown maximum while the field showed it.
  SetItemValue(context_, kMarginOdd, 2400);
  WCHAR shown[kScaledNumberChars] = {};
  Type(control_.window, FormatScaledNumber(shown, 10, GetItemInUserUnits(context_, 0, 2400), context_));
  EXPECT_EQ(HandleNumberMessage(context_, &dialog_, &control_, WM_KILLFOCUS, 0, 0), 0);
  int32_t bound = SetItemFromUserUnits(context_, 0, maximum);
  EXPECT_EQ(static_cast<int16_t>(GetItemValue(context_, kMarginOdd)), bound);
  EXPECT_TRUE(Told(kNotifyNumberChanged, bound));
  EXPECT_EQ(control_.item->stateGroup & kStateWriteMask, kStateWritten);
}

TEST_F(EditControls, LeavingAFieldAsShownKeepsTheExactLength) {
  HandNode hand;
  MakeNumericNode(&hand, kUnitText, 8, 1, 0, 600000);
  Make(63, kFreeWidth, hand.node);
  control_.flags = kControlFlagLengthInUnits;
  SetItemValue(context_, kFreeWidth, 30481);  // not a whole tenth of a millimetre
  ResetChangeStates(context_);
  UpdateNumberItem(context_, &dialog_, &control_);
  HandleNumberMessage(context_, &dialog_, &control_, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(GetItemValue(context_, kFreeWidth), 30481u);

  // A field the user changed takes the typed length.
  Type(control_.window, u"100" + Unit());
  HandleNumberMessage(context_, &dialog_, &control_, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(static_cast<int32_t>(GetItemValue(context_, kFreeWidth)), SetItemFromUserUnits(context_, 0, 1000));
}

TEST_F(EditControls, TheTextLimitHoldsTheRangesLargestValue) {
  struct Case {
    const char* name;
    uint16_t item;
    uint16_t digits;
    int16_t scale;
    int32_t minimum, maximum;
    bool length;
    LRESULT expected;
  };
  const Case cases[] = {
      {"copies 1-999 with a one-digit record", kItemCopies, 1, 0, 1, 999, false, 3},
      {"a record allowing more keeps its limit", kItemCopies, 6, 0, 1, 999, false, 6},
      {"one decimal and its separator", kItemCopies, 1, 10, 0, 1000, false, 5},
      {"a negative minimum takes its sign", kItemAjstPosVer, 1, 0, -500, 10, false, 4},
      {"a length of up to 600 mm shown in tenths", kFreeWidth, 1, 0, 0, 28346, true, 5},
  };
  for (const Case& c : cases) {
    HandNode hand;
    MakeNumericNode(&hand, 0, c.digits, c.scale, c.minimum, c.maximum);
    EXPECT_EQ(FilledLimit(63, c.item, hand.node, c.length ? kControlFlagLengthInUnits : 0), c.expected) << c.name;
    Type(control_.window, u"1");
    Command(EN_UPDATE);
    EXPECT_EQ(LimitText(), c.expected) << c.name;
    DestroyWindow(control_.window);
  }
}

TEST_F(EditControls, ANumberOutsideTheRangeIsHeldToTheNearerBound) {
  struct Case {
    const char* name;
    uint16_t item;
    int32_t minimum, maximum;
    const char16_t* typed;
    uint32_t held;
    const char16_t* shown;
  };
  const Case cases[] = {
      {"copies typed in range", kItemCopies, 1, 999, u"12", 12, u"12"},
      {"no copies at all", kItemCopies, 1, 999, u"0", 1, u"1"},
      {"a text without digits", kItemCopies, 1, 999, u"abc", 1, u"1"},
      {"below a minimum above one", kItemScaleH, 20, 400, u"5", 20, u"20"},
      {"above the maximum", kItemScaleH, 20, 400, u"450", 400, u"400"},
  };
  // The field is left (WM_KILLFOCUS), or the sheet's OK comes while it
  // still has the focus.
  for (bool leave : {true, false}) {
    for (const Case& c : cases) {
      HandNode hand;
      MakeNumericNode(&hand, 0, 3, 0, c.minimum, c.maximum);
      Make(63, c.item, hand.node);
      SetItemValue(context_, c.item, static_cast<ULONG_PTR>(c.minimum + 1));
      SetFocus(control_.window);
      Type(control_.window, c.typed);
      Command(EN_CHANGE);
      if (leave) {
        HandleNumberMessage(context_, &dialog_, &control_, WM_KILLFOCUS, 0, 0);
      } else {
        dialog_.controls = &control_;
        dialog_.controlCount = 1;
        HoldFocusedNumberInRange(context_, &dialog_);
        dialog_.controls = nullptr;
        dialog_.controlCount = 0;
      }
      EXPECT_EQ(GetItemValue(context_, c.item), c.held) << c.name << (leave ? " (left)" : " (OK)");
      EXPECT_EQ(Text(control_.window), std::u16string(c.shown)) << c.name << (leave ? " (left)" : " (OK)");
      DestroyWindow(control_.window);
    }
  }
}

}  // namespace edit_controls_test
