// Buttons and labels on hand-made controls in a hidden frame (the frame is
// the dialog window, each control a child window with its id):
// - Check boxes and radio buttons: a command while the button agrees with
//   the item does nothing; a disagreement or a click changes the item
//   (table); a radio button compares the option with its id in 16 bits.
// - Labels: the number directive shows the option, "%%" one "%", every
//   other directive stays as typed, and the text is cut at the buffer
//   (table); a text a module decorates with "50%s off %n" shows as typed;
//   with several allowed options the last one's text remains.
// - Caption buttons: a kind-9 block joins its two texts with a blank; a
//   disabled one is drawn embossed, white one pixel right and down, then
//   grey; with the built-in caption (0xFFFF) the option's picture is drawn
//   centred, beside a caption text it moves left.
// - Repeat buttons: each linked field moves by its step and stops at its
//   range; a missing field is passed over; the item control's repeat loop
//   steps at once and ends on its stop message; held with the mouse it
//   waits three ticks, then steps each tick while the pointer is inside.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "context/context.h"
#include "description/description_layout.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "modules/color_matching.h"
#include "standin/core.h"
#include "standin/display.h"
#include "standin/ui_script.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/services/control_items.h"
#include "ui64/sheet/button_controls.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/dialog_procs.h"
#include "ui64/sheet/item_control.h"
#include "win/gdi.h"
#include "win/user.h"

namespace button_controls_test {

// A description node in pointer form: a list of options or a Numeric
// record.
struct HandNode {
  alignas(8) uint8_t node[kItemNodeSize] = {};
  alignas(8) uint8_t options[4][kOptionSizePick] = {};
  alignas(8) uint8_t record[kNumericRecordSize] = {};

  void PickOne(const std::vector<uint16_t>& codes) {
    StoreU16(node, kNodeUiType, kUiPickOne);
    for (size_t i = 0; i < codes.size(); ++i) {
      StoreU64(options[i], kOptCode, codes[i]);
      if (i + 1 < codes.size()) StoreLink(options[i], kOptNext, options[i + 1]);
    }
    StoreLink(node, kNodeOptions, options[0]);
  }
  void Numeric(int32_t minimum, int32_t maximum) {
    StoreU16(node, kNodeUiType, kUiNumeric);
    StoreI32(record, kNumMinimum, minimum);
    StoreI32(record, kNumMaximum, maximum);
    StoreLink(node, kNodeOptions, record);
  }
};

// The texts the test module gives the module-decorated strings 565, 566.
std::u16string gModuleTexts[2];

int32_t DecorateText(SettingsContext*, uint32_t code, void* parameter, void*) {
  constexpr uint32_t kNotifyDecorateText = 16;
  if (code != kNotifyDecorateText) return 0;
  auto* request = static_cast<CmmTextRequest*>(parameter);
  if (request->stringId < 565 || request->stringId > 566) return 0;
  const std::u16string& text = gModuleTexts[request->stringId - 565];
  size_t n = std::min<size_t>(text.size(), request->size - 1);
  text.copy(request->buffer, n);
  request->buffer[n] = 0;
  return 1;
}

class Buttons : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    dialog_.window = Frame();
  }
  void TearDown() override {
    for (HWND w : children_) DestroyWindow(w);
    children_.clear();
    DialogEngineTest::TearDown();
  }

  // A control record of the id and type on a child window of the frame,
  // bound to item `itemId`.
  ControlRecord* MakeControl(uint16_t id, uint16_t type, uint16_t itemId, const char16_t* windowClass = u"Button",
                             DWORD style = 0) {
    records_.push_back(std::make_unique<ControlRecord>());
    ControlRecord* control = records_.back().get();
    control->controlId = id;
    control->controlType = type;
    control->item = itemId != 0 ? FindItem(context_, itemId) : nullptr;
    control->window = CreateWindowExW(0, windowClass, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 120, 40, Frame(),
                                      reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    children_.push_back(control->window);
    return control;
  }
  ULONG_PTR OptionOf(const ControlRecord* control) { return GetControlItemOption(context_, control); }
  std::u16string WindowText(const ControlRecord* control) {
    WCHAR text[kTextBufferChars] = {};
    GetWindowTextW(control->window, text, kTextBufferChars);
    return text;
  }

  DialogRecord dialog_ = {};
  std::vector<std::unique_ptr<ControlRecord>> records_;
  std::vector<HWND> children_;
};

TEST_F(Buttons, CheckBoxCommandsChangeOnlyWhatDisagrees) {
  ControlRecord* box = MakeControl(3001, 22, kItemCopies, u"Button", BS_AUTOCHECKBOX);
  ASSERT_NE(box->item, nullptr);
  struct Case {
    const char* name;
    UINT checked;
    ULONG_PTR option;
    LRESULT handled;
    ULONG_PTR after;
  };
  const Case cases[] = {
      {"unchecked while on turns off", BST_UNCHECKED, 1, 1, 0},
      {"checked while off turns on", BST_CHECKED, 0, 1, 1},
      {"checked while on agrees", BST_CHECKED, 1, 0, 1},
      {"unchecked while off agrees", BST_UNCHECKED, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SetControlItemOption(context_, box, c.option);
    CheckDlgButton(Frame(), 3001, c.checked);
    EXPECT_EQ(HandleCheckBoxCommand(context_, &dialog_, box, MAKEWPARAM(3001, BN_CLICKED), 0), c.handled) << c.name;
    EXPECT_EQ(OptionOf(box), c.after) << c.name;
  }

  SetControlItemOption(context_, box, 0);
  EXPECT_EQ(ToggleCheckBoxItem(context_, &dialog_, box, WM_LBUTTONUP, 0, 0), 1);
  EXPECT_EQ(OptionOf(box), 1u);
  SetCheckBoxItem(context_, &dialog_, box);
  EXPECT_EQ(IsDlgButtonChecked(Frame(), 3001), BST_CHECKED);
  ToggleCheckBoxItem(context_, &dialog_, box, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(OptionOf(box), 0u);
  SetCheckBoxItem(context_, &dialog_, box);
  EXPECT_EQ(IsDlgButtonChecked(Frame(), 3001), BST_UNCHECKED);
}

TEST_F(Buttons, RadioButtonsStandForTheirIds) {
  // A 32-bit item, so that an option with bits above the id's can be held.
  ControlRecord* mm = MakeControl(2182, 41, kItemDstPaperLengthDot, u"Button", BS_AUTORADIOBUTTON);
  ControlRecord* inch = MakeControl(2183, 41, kItemDstPaperLengthDot, u"Button", BS_AUTORADIOBUTTON);
  struct Case {
    const char* name;
    UINT checked;
    ULONG_PTR option;
    LRESULT handled;
    ULONG_PTR after;
  };
  const Case cases[] = {
      {"checked and chosen agrees", BST_CHECKED, 2182, 0, 2182},
      {"unchecked and another chosen agrees", BST_UNCHECKED, 2183, 0, 2183},
      {"checked while another is chosen takes its id", BST_CHECKED, 2183, 1, 2182},
      {"unchecked while chosen stores its id again", BST_UNCHECKED, 2182, 1, 2182},
  };
  for (const Case& c : cases) {
    SetControlItemOption(context_, mm, c.option);
    CheckDlgButton(Frame(), 2182, c.checked);
    EXPECT_EQ(HandleRadioCommand(context_, &dialog_, mm, MAKEWPARAM(2182, BN_CLICKED), 0), c.handled) << c.name;
    EXPECT_EQ(OptionOf(mm), c.after) << c.name;
  }

  EXPECT_EQ(SelectRadioItem(context_, &dialog_, inch, WM_LBUTTONUP, 0, 0), 1);
  EXPECT_EQ(OptionOf(inch), 2183u);
  // Compared in 16 bits: 0x10000 + 2183 is the inch button's.
  SetControlItemOption(context_, inch, 0x10000 + 2183);
  CheckRadioItem(context_, &dialog_, mm);
  CheckRadioItem(context_, &dialog_, inch);
  EXPECT_EQ(IsDlgButtonChecked(Frame(), 2182), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(Frame(), 2183), BST_CHECKED);
}

TEST(LabelText, NumberDirectiveOnlyAndBounded) {
  struct Case {
    const char* name;
    const char16_t* format;
    int64_t value;
    size_t capacity;
    std::u16string expected;
  };
  const Case cases[] = {
      {"plain number", u"%d copies", 3, 1025, u"3 copies"},
      {"percent sign", u"100%% of %d", 7, 1025, u"100% of 7"},
      {"typed directives stay", u"50%s off %n", 3, 1025, u"50%s off %n"},
      {"only the first number", u"%d and %d", 4, 1025, u"4 and %d"},
      {"flags and width", u"[%05d] [%-3d]", 42, 1025, u"[00042] [%-3d]"},
      {"hex with a long", u"%lx/%X", 255, 1025, u"ff/%X"},
      {"unsigned of a negative", u"%u", -1, 1025, u"4294967295"},
      {"a lone percent at the end", u"5%", 1, 1025, u"5%"},
      {"cut at the buffer", u"%d copies", 12345, 6, u"12345"},
      {"cut inside the number", u"%d", 123456, 4, u"123"},
  };
  for (const Case& c : cases) {
    WCHAR buffer[1025];
    size_t n = FormatLabelText(buffer, c.capacity, c.format, c.value);
    EXPECT_EQ(std::u16string(buffer), c.expected) << c.name;
    EXPECT_EQ(n, c.expected.size()) << c.name;
  }
  EXPECT_EQ(FormatLabelText(nullptr, 10, u"%d", 1), 0u);
}

TEST_F(Buttons, LabelsShowTheirOptionTexts) {
  ModuleRow(0).notify = DecorateText;
  ControlRecord* label = MakeControl(3039, 1, kItemCopies, u"Static");
  HandNode node;
  node.PickOne({565, 566});
  label->node = node.node;
  SetControlItemOption(context_, label, 3);

  gModuleTexts[0] = u"%d copies";
  gModuleTexts[1] = u"";
  ShowItemText(context_, &dialog_, label);
  EXPECT_EQ(WindowText(label), u"3 copies") << "an empty text is passed over";

  gModuleTexts[1] = u"Copies: %d";
  ShowItemText(context_, &dialog_, label);
  EXPECT_EQ(WindowText(label), u"Copies: 3") << "the last allowed option's text remains";

  // A name a user typed goes through the decoration into the label.
  gModuleTexts[0] = u"";
  gModuleTexts[1] = u"50%s off %n %%";
  ShowItemText(context_, &dialog_, label);
  EXPECT_EQ(WindowText(label), u"50%s off %n %");

  label->node = nullptr;
  SetWindowTextW(label->window, u"kept");
  ShowItemText(context_, &dialog_, label);
  EXPECT_EQ(WindowText(label), u"kept") << "no node, nothing set";
}

TEST_F(Buttons, CaptionButtonWithTwoTexts) {
  ControlRecord* button = MakeControl(2801, 24, 0);
  // Strings 1 ("Letter") and 9 ("A4"), line flag on.
  uint16_t block[] = {kExtraBlockCaptionTexts, 1, 9, 0, 1, 0};
  button->extra = block;
  EXPECT_EQ(FillCaptionItem(context_, &dialog_, button), 1);
  EXPECT_EQ(WindowText(button), u"Letter A4");

  button->extra = nullptr;
  SetWindowTextW(button->window, u"kept");
  EXPECT_EQ(FillCaptionItem(context_, &dialog_, button), 1) << "fills still answer 1";
  EXPECT_EQ(WindowText(button), u"kept");

  // Disabled: each text white one pixel right and down, then grey in place.
  button->extra = block;
  EnableWindow(button->window, FALSE);
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 60);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  DRAWITEMSTRUCT item = {};
  item.CtlType = ODT_BUTTON;
  item.CtlID = 2801;
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = button->window;
  item.hDC = dc;
  item.rcItem = {0, 0, 200, 60};
  standin::ClearTextJournal();
  EXPECT_EQ(DrawCaptionItem(context_, &dialog_, button, WM_DRAWITEM, 2801, reinterpret_cast<LPARAM>(&item)), 1);
  std::vector<standin::TextDrawn> drawn;
  for (const standin::TextDrawn& t : standin::TextJournal()) {
    if (t.dc == dc && (t.text == u"Letter" || t.text == u"A4")) drawn.push_back(t);
  }
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn[0].text, u"Letter");
  EXPECT_EQ(drawn[0].color, 0xFFFFFFu);
  EXPECT_EQ(drawn[2].text, u"Letter");
  EXPECT_EQ(drawn[2].color, GetSysColor(COLOR_GRAYTEXT));
  EXPECT_EQ(drawn[0].position.x, drawn[2].position.x + 1);
  EXPECT_EQ(drawn[0].position.y, drawn[2].position.y + 1);
  EXPECT_GT(drawn[3].position.y, drawn[2].position.y) << "the second text below the first";
  // The text rectangle starts the button's height from its left edge.
  EXPECT_EQ(drawn[2].position.x, 60);

  MEASUREITEMSTRUCT measure = {};
  EXPECT_EQ(DrawCaptionItem(context_, &dialog_, button, WM_MEASUREITEM, 2801, reinterpret_cast<LPARAM>(&measure)),
            1);
  EXPECT_EQ(measure.itemWidth, 120u);
  EXPECT_EQ(measure.itemHeight, 40u);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(Buttons, CaptionPictureIsCentredWithoutACaptionText) {
  HandNode node;
  node.PickOne({6228});  // a 32 x 32 bitmap of one colour
  constexpr LONG kWidth = 200;
  constexpr LONG kHeight = 40;
  constexpr LONG kRow = kHeight / 2;
  // The columns of the picture's colour in the middle row, after drawing
  // the button of the id.
  auto drawn = [&](uint16_t id, COLORREF* colour) {
    ControlRecord* button = MakeControl(id, 24, kItemCopies);
    button->node = node.node;
    HDC dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_BUTTON;
    item.CtlID = id;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = button->window;
    item.hDC = dc;
    item.rcItem = {0, 0, kWidth, kHeight};
    EXPECT_EQ(DrawCaptionItem(context_, &dialog_, button, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&item)), 1);
    SelectObject(dc, old);
    standin::Pixels p = standin::BitmapPixels(bitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (*colour == 0xFFFFFFFFu) *colour = p.At(kWidth / 2, kRow);
    std::pair<LONG, LONG> span = {-1, -1};
    for (LONG x = 0; x < kWidth; ++x) {
      if (p.At(x, kRow) != *colour) continue;
      if (span.first < 0) span.first = x;
      span.second = x;
    }
    return span;
  };
  // 2037 has the built-in caption: the picture stands in the square of the
  // button's height at its middle (its 32 pixels centred at 80 + 16).
  COLORREF picture = 0xFFFFFFFFu;
  std::pair<LONG, LONG> centred = drawn(2037, &picture);
  ASSERT_GE(centred.first, 0);
  EXPECT_EQ((centred.first + centred.second + 1) / 2, kWidth / 2 - kHeight / 2 + 16)
      << centred.first << ".." << centred.second;
  // 2801 has no caption row: "..." is its text, and the picture moves left
  // of it.
  std::pair<LONG, LONG> beside = drawn(2801, &picture);
  ASSERT_GE(beside.first, 0);
  EXPECT_LT(beside.first, centred.first) << "a caption text moves the picture left";
}

TEST_F(Buttons, RepeatButtonStepsItsFieldsWithinTheirRanges) {
  ControlRecord* up = MakeControl(3101, 21, 0);
  ControlRecord* copies = MakeControl(3102, 63, kItemCopies, u"Edit");
  ControlRecord* length = MakeControl(3103, 63, kItemDstPaperLengthDot, u"Edit");
  HandNode copiesNode;
  copiesNode.Numeric(1, 10);
  copies->node = copiesNode.node;
  HandNode lengthNode;
  lengthNode.Numeric(-5, 100);
  length->node = lengthNode.node;
  std::vector<ControlRecord> table = {*up, *copies, *length};
  DialogRecord dialog = {};
  dialog.window = Frame();
  dialog.controls = table.data();
  dialog.controlCount = static_cast<int16_t>(table.size());
  LinkedItemRow rows[] = {{3102, 0, 4}, {3199, 0, 1}, {3103, 0, -3}};
  LinkedItemsBlock block = {kExtraBlockLinkedItems, 3, rows};
  table[0].extra = &block;

  SetControlItemOption(context_, copies, 5);
  SetControlItemOption(context_, length, 1);
  EXPECT_EQ(StepLinkedItems(context_, &dialog, &table[0]), 1);
  EXPECT_EQ(OptionOf(copies), 9u);
  EXPECT_EQ(static_cast<int32_t>(OptionOf(length)), -2);
  StepLinkedItems(context_, &dialog, &table[0]);
  EXPECT_EQ(OptionOf(copies), 10u) << "held at the maximum";
  EXPECT_EQ(static_cast<int32_t>(OptionOf(length)), -5) << "held at the minimum";
  StepLinkedItems(context_, &dialog, &table[0]);
  EXPECT_EQ(OptionOf(copies), 10u);
  EXPECT_EQ(static_cast<int32_t>(OptionOf(length)), -5);

  table[0].extra = nullptr;
  SetControlItemOption(context_, copies, 5);
  EXPECT_EQ(StepLinkedItems(context_, &dialog, &table[0]), 1);
  EXPECT_EQ(OptionOf(copies), 5u) << "no block, no step";
}

TEST_F(Buttons, RepeatLoopStepsAtOnceAndEndsOnItsStopMessage) {
  HWND window = OpenDialog(1002);
  ASSERT_NE(window, nullptr);
  RunPosted(window);
  ControlRecord* button = Control(1002, 2037);
  ControlRecord* field = Control(1002, 2388);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(field, nullptr);
  // The records are the context's: put back before the dialog goes.
  struct Restore {
    ControlRecord* control;
    ControlRecord saved;
    ~Restore() { *control = saved; }
  } restoreButton{button, *button}, restoreField{field, *field};
  HandNode node;
  node.Numeric(1, 99);
  field->node = node.node;
  field->item = FindItem(context_, kItemCopies);
  LinkedItemRow rows[] = {{2388, 0, 2}};
  LinkedItemsBlock block = {kExtraBlockLinkedItems, 1, rows};
  button->extra = &block;
  SetControlItemOption(context_, field, 5);

  PostMessageW(button->window, UM_REPEATCLICK, 0, 0);
  EXPECT_EQ(SendMessageW(button->window, UM_REPEATCLICK, WM_LBUTTONDOWN, 0), 0);
  EXPECT_EQ(OptionOf(field), 7u) << "one step before the stop message ended the loop";
  SendMessageW(button->window, UM_REPEATCLICK, 0, 0);
  EXPECT_EQ(OptionOf(field), 7u) << "outside a loop nothing steps";
  RunPosted(window);
}

// Held with the mouse: one step at the press, none for three ticks of
// 100 ms, then one a tick while the pointer stays on the button; the
// release ends the loop.
TEST_F(Buttons, RepeatLoopWaitsThreeTicksThenStepsEachTickWhileInside) {
  HWND window = OpenDialog(1002);
  ASSERT_NE(window, nullptr);
  RunPosted(window);
  ShowWindow(Frame(), SW_SHOW);
  ShowWindow(window, SW_SHOW);
  ControlRecord* button = Control(1002, 2037);
  ControlRecord* field = Control(1002, 2388);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(field, nullptr);
  struct Restore {
    ControlRecord* control;
    ControlRecord saved;
    ~Restore() { *control = saved; }
  } restoreButton{button, *button}, restoreField{field, *field};
  struct Clock {
    ~Clock() { standin::UseRealClock(); }
  } clock;
  standin::SetTick(50000);
  HandNode node;
  node.Numeric(1, 99);
  field->node = node.node;
  field->item = FindItem(context_, kItemCopies);
  LinkedItemRow rows[] = {{2388, 0, 2}};
  LinkedItemsBlock block = {kExtraBlockLinkedItems, 1, rows};
  button->extra = &block;
  SetControlItemOption(context_, field, 5);

  std::vector<ULONG_PTR> seen;
  auto look = [&] { return standin::UiCall([&] { seen.push_back(OptionOf(field)); }); };
  auto tick = [] { return standin::UiStepOf("advance", {"100"}); };
  standin::SetUiScript({standin::UiStepOf("press", {"2037"}), look(), tick(), tick(), tick(), look(), tick(), look(),
                        tick(), look(), standin::UiStepOf("hover", {"2388"}), tick(), look(),
                        standin::UiStepOf("hover", {"2037"}), tick(), look(), standin::UiStepOf("release", {}),
                        look()});
  MSG message = {};
  while (standin::UiStepsLeft() > 0 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  EXPECT_EQ(standin::UiScriptFailure(), "");
  // At the press; after three ticks; after the fourth and fifth; a tick
  // outside; one back inside; after the release.
  EXPECT_EQ(seen, (std::vector<ULONG_PTR>{7, 7, 9, 11, 11, 13, 13}));
  RunPosted(window);
  RunPosted(button->window);
  EXPECT_EQ(OptionOf(field), 13u) << "the loop ended with the release";
}

}  // namespace button_controls_test
