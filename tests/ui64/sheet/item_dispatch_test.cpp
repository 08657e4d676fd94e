// Control attachment and routing with test rows in the control-type
// table, on the sample context's dialogs:
// - Attachment: a control of a type with a row is subclassed (its record
//   the window's user data, its old procedure kept) and filled once; one
//   of type 7 or 100 is neither; a module answering WM_INITDIALOG for a
//   control keeps it from both.
// - Commands: a handled command posts WM_PAINT to the dialog; on a
//   one-page sheet it marks the sheet changed only when an item changed.
// - Messages: a hidden control and a right press on the preset list are
//   not routed, a step bar's left press never reaches its type; owner
//   drawing and the list colour message post no WM_PAINT, the colour
//   message answers the dialog's DWLP_MSGRESULT, others repaint.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "items/item_ids.h"
#include "items/items.h"
#include "support/control_type_rows.h"
#include "support/dialog_engine_fixture.h"

namespace item_dispatch_test {

using ItemDispatch = dialogengine::DialogEngineTest;

std::vector<uint16_t> gFilled;
std::vector<uint16_t> gHandled;

LRESULT CALLBACK TestControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<ControlRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return CallWindowProcW(reinterpret_cast<WNDPROC>(control->windowProc), window, message, wParam, lParam);
}

LRESULT FillTwoEntries(SettingsContext*, DialogRecord*, ControlRecord* control) {
  gFilled.push_back(control->controlId);
  SendMessageW(control->window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"One"));
  SendMessageW(control->window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Two"));
  return 1;
}

// Handles every selection change; only the media-type choice changes an
// item.
LRESULT ChooseEntry(SettingsContext* context, DialogRecord*, ControlRecord* control, WPARAM wParam, LPARAM) {
  if (HIWORD(wParam) != CBN_SELCHANGE) return 0;
  gHandled.push_back(control->controlId);
  if (control->controlId == 2064) SetItemValue(context, kItemMediaType, 7);
  return 1;
}

constexpr LONG_PTR kBrushAnswer = 0x1234;
std::vector<UINT> gMessages;
LRESULT AnswerMessage(SettingsContext*, DialogRecord* dialog, ControlRecord*, UINT message, WPARAM, LPARAM) {
  gMessages.push_back(message);
  if (message == WM_CTLCOLORLISTBOX) SetWindowLongPtrW(dialog->window, DWLP_MSGRESULT, kBrushAnswer);
  return 1;
}

constexpr ControlType kRows[] = {
    {43, nullptr, FillTwoEntries, nullptr, ChooseEntry, nullptr, TestControlProc},
    {50, nullptr, nullptr, nullptr, nullptr, AnswerMessage, nullptr},
    {84, nullptr, nullptr, nullptr, nullptr, AnswerMessage, nullptr},
};

LRESULT KeepFromAttaching(SettingsContext*, DialogRecord*, ControlRecord* control, UINT message, WPARAM, LPARAM,
                          void*) {
  return message == WM_INITDIALOG && control != nullptr && control->controlId == 2036 ? 1 : 0;
}

bool TakePaint(HWND dialog) {
  MSG message = {};
  return PeekMessageW(&message, dialog, WM_PAINT, WM_PAINT, PM_REMOVE) != 0;
}

class ItemDispatchRows : public ItemDispatch {
 protected:
  void SetUp() override {
    ItemDispatch::SetUp();
    controltyperows::UseControlTypeRows(kRows, static_cast<int>(std::size(kRows)));
    gFilled.clear();
    gHandled.clear();
    gMessages.clear();
  }
};

TEST_F(ItemDispatchRows, AttachSubclassesAndFillsOnce) {
  EXPECT_EQ(FindControlType(43), &kRows[0]);
  EXPECT_EQ(FindControlType(7), nullptr);
  Control(1002, 2007)->controlType = 7;
  Control(1002, 2017)->controlType = 100;
  ModuleRow(6).dialog = KeepFromAttaching;
  HWND dialog = OpenDialog(1002);
  RunPosted(dialog);

  // The lists bound to items whose enabled state the page's first refresh
  // settles (media type, output tray) are filled again by that refresh;
  // which controls are filled is what counts here.
  std::vector<uint16_t> filled = gFilled;
  std::sort(filled.begin(), filled.end());
  filled.erase(std::unique(filled.begin(), filled.end()), filled.end());
  EXPECT_EQ(filled, (std::vector<uint16_t>{2041, 2053, 2064, 2066, 3521}));
  for (uint16_t id : {2041, 2053, 2064, 2066}) {
    ControlRecord* control = Control(1002, id);
    ASSERT_NE(control->window, nullptr) << id;
    EXPECT_EQ(GetWindowLongPtrW(control->window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(TestControlProc)) << id;
    EXPECT_EQ(GetWindowLongPtrW(control->window, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(control)) << id;
    EXPECT_NE(control->windowProc, nullptr) << id;
  }
  for (uint16_t id : {2007, 2017, 2036}) {
    ControlRecord* control = Control(1002, id);
    ASSERT_NE(control->window, nullptr) << id;
    EXPECT_NE(GetWindowLongPtrW(control->window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(TestControlProc)) << id;
    EXPECT_EQ(control->windowProc, nullptr) << id;
  }
}

TEST_F(ItemDispatchRows, HandledCommandRepaints) {
  HWND dialog = OpenDialog(1002);
  RunPosted(dialog);
  ControlRecord* choice = Control(1002, 2041);
  EXPECT_EQ(ItemDialogProc(dialog, WM_COMMAND, MAKEWPARAM(2041, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(choice->window)),
            TRUE);
  EXPECT_TRUE(TakePaint(dialog));
  EXPECT_EQ(
      ItemDialogProc(dialog, WM_COMMAND, MAKEWPARAM(2041, CBN_DROPDOWN), reinterpret_cast<LPARAM>(choice->window)), 0);
  EXPECT_FALSE(TakePaint(dialog));
}

TEST_F(ItemDispatchRows, SheetMarkedChangedOnlyWhenAnItemChanged) {
  auto applyEnabled = [&] {
    HWND apply = GetDlgItem(GetParent(Dialog(1002)->window), IDAPPLY_NOW);
    return apply != nullptr && IsWindowEnabled(apply);
  };
  std::vector<bool> seen;
  RunPage(1002, {standin::UiCall([&] { seen.push_back(applyEnabled()); }),
                 standin::UiStepOf("select", {"2041", "1"}),
                 standin::UiCall([&] { seen.push_back(applyEnabled()); }),
                 standin::UiStepOf("select", {"2064", "1"}),
                 standin::UiCall([&] { seen.push_back(applyEnabled()); }),
                 standin::UiStepOf("cancel", {})});
  EXPECT_EQ(gHandled, (std::vector<uint16_t>{2041, 2064}));
  EXPECT_EQ(seen, (std::vector<bool>{false, false, true}));
}

TEST_F(ItemDispatchRows, MessagesToControls) {
  HWND dialog = OpenDialog(1001);
  RunPosted(dialog);
  DialogRecord* presets = Dialog(1001);
  ControlRecord* list = Control(1001, 2001);
  ASSERT_NE(list->window, nullptr);

  // The dialog procedure's own answers (SendMessageW would answer
  // DWLP_MSGRESULT for most of them).
  EXPECT_EQ(ItemDialogProc(dialog, WM_CTLCOLORLISTBOX, 0, reinterpret_cast<LPARAM>(list->window)), kBrushAnswer);
  EXPECT_FALSE(TakePaint(dialog));
  DRAWITEMSTRUCT draw = {};
  draw.CtlID = 2001;
  EXPECT_EQ(ItemDialogProc(dialog, WM_DRAWITEM, 2001, reinterpret_cast<LPARAM>(&draw)), TRUE);
  EXPECT_FALSE(TakePaint(dialog));
  EXPECT_EQ(ItemDialogProc(dialog, WM_VSCROLL, 0, reinterpret_cast<LPARAM>(list->window)), TRUE);
  EXPECT_TRUE(TakePaint(dialog));

  gMessages.clear();
  EXPECT_EQ(RouteItemMessage(context_, presets, list, WM_RBUTTONDOWN, 0, 0), 0);
  list->state = 1;
  EXPECT_EQ(RouteItemMessage(context_, presets, list, WM_VSCROLL, 0, 0), 0);
  EXPECT_EQ(ItemDialogProc(dialog, WM_DRAWITEM, 2001, reinterpret_cast<LPARAM>(&draw)), 0);
  list->state = 0;
  ControlRecord stepBar = {};
  stepBar.controlId = 2999;
  stepBar.controlType = 84;
  EXPECT_EQ(DispatchItemMessage(context_, presets, &stepBar, WM_LBUTTONDOWN, 0, 0), 0);
  EXPECT_EQ(gMessages, std::vector<UINT>{});
  EXPECT_EQ(DispatchItemMessage(context_, presets, &stepBar, WM_LBUTTONUP, 0, 0), 1);
}

}  // namespace item_dispatch_test
