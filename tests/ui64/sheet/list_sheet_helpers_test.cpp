// The property-sheet helpers beside the user lists.
// - Window-procedure reset (table): with a top-level window of one of the
//   host's two classes, subclassed children get their class procedures
//   back; with none (or another class), nothing changes.
// - Tables: the greyed image only for a disabled control; captions stored
//   in the work area's caption word and cleared for other controls.
// - Dispatch: the feature modules' dialog handlers in row order until one
//   answers.
#include "ui64/sheet/list_sheet_helpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "context/context.h"
#include "items/name_tables.h"
#include "modules/feature_modules.h"
#include "modules/module_list.h"
#include "support/ui_services_fixture.h"
#include "win/user.h"

namespace list_sheet_helpers_test {

inline constexpr char kNoModule[] = "";

// ClassProc is the class procedure of every class this test registers, so a child whose
// GWLP_WNDPROC equals it after the call has had its class procedure put back.
LRESULT CALLBACK ClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}
// SubclassProc is a separate function only so the subclassed state can be told apart from the
// restored one; like ClassProc it just forwards to DefWindowProcW.
LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// Registers a class with ClassProc and no other fields set, so each class differs only by name.
void Register(const char16_t* name) {
  WNDCLASSEXW info = {};
  info.cbSize = sizeof info;
  info.lpfnWndProc = ClassProc;
  info.lpszClassName = name;
  RegisterClassExW(&info);
}

using ListSheetHelpers = uiservices::UiServicesTest<kNoModule>;

TEST_F(ListSheetHelpers, HostWindowBringsClassProceduresBack) {
  // The two host classes, a third top-level class that must not count, and the parent and child
  // classes used in every case.
  for (const char16_t* name : {u"CorelDRAW 8.0", u"CorelDRAW 9.0", u"Other Host", u"ListSheetParent", u"ListChild"}) {
    Register(name);
  }
  struct Case {
    const char16_t* host;  // null: no host window
    bool restored;
  } cases[] = {{u"CorelDRAW 8.0", true}, {u"CorelDRAW 9.0", true}, {u"Other Host", false}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host != nullptr ? "host" : "none");
    // The host window is never passed to RestoreCorelDrawWindowProcs, so it is created first and
    // must already exist when the call runs.
    HWND host = c.host != nullptr ? CreateWindowExW(0, c.host, u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)
                                  : nullptr;
    HWND parent = CreateWindowExW(0, u"ListSheetParent", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    std::vector<HWND> children;
    // Two children, so the reset has to reach every child and not only the first.
    for (int n = 0; n < 2; ++n) {
      HWND child =
          CreateWindowExW(0, u"ListChild", u"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
      ASSERT_NE(child, nullptr);
      SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc));
      children.push_back(child);
    }
    RestoreCorelDrawWindowProcs(context_, parent);
    for (HWND child : children) {
      WNDPROC now = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(child, GWLP_WNDPROC));
      // Exactly one of these two checks can hold for each child, so together they pin the
      // procedure to one of the two known functions.
      EXPECT_EQ(now == ClassProc, c.restored);
      EXPECT_EQ(now == SubclassProc, !c.restored);
    }
    // Destroying the parent also destroys its children; the host goes separately so the next case
    // starts without one.
    DestroyWindow(parent);
    if (host != nullptr) DestroyWindow(host);
  }
}

TEST_F(ListSheetHelpers, ImageAndCaptionTables) {
  ControlRecord control = {};
  control.controlId = 2937;
  // With state 0 the lookup gives 7447; setting bit 0x4 on the same control switches it to the
  // greyed id 7451.
  EXPECT_EQ(LookupControlAltId(&control, 13137), 7447);
  control.state = 0x4;
  EXPECT_EQ(LookupControlAltId(&control, 13137), 7451);
  // An image id with no row gives 0, whatever the control's state.
  EXPECT_EQ(LookupControlAltId(&control, 13141), 0);
  EXPECT_EQ(LookupControlAliasExtra(2937, 13140), 0);

  // The caption id is both returned and stored in frameTextId.
  EXPECT_EQ(SelectButtonCaptionForItem(context_, 2140), 13191);
  EXPECT_EQ(context_->work->ui.frameTextId, 13191);
  EXPECT_EQ(SelectButtonCaptionForItem(context_, 2002), kBuiltInCaption);
  // An unknown item returns 0 and clears frameTextId, overwriting the 13191 stored two calls
  // earlier.
  EXPECT_EQ(SelectButtonCaptionForItem(context_, 9999), 0);
  EXPECT_EQ(context_->work->ui.frameTextId, 0);
}

// Records the order of handler calls by number; cleared before the dispatch.
std::vector<int> gCalls;
// Returning 0 counts as no answer, so dispatch goes on to the next row.
LRESULT FirstSkips(SettingsContext*, DialogRecord*, ControlRecord*, UINT, WPARAM, LPARAM, void*) {
  gCalls.push_back(1);
  return 0;
}
// The nonzero 5 stops the dispatch and becomes DispatchDialogEvent's result.
LRESULT SecondAnswers(SettingsContext*, DialogRecord*, ControlRecord*, UINT, WPARAM, LPARAM, void*) {
  gCalls.push_back(2);
  return 5;
}
// Sits after the answering row, so it must never appear in gCalls.
LRESULT ThirdNeverAsked(SettingsContext*, DialogRecord*, ControlRecord*, UINT, WPARAM, LPARAM, void*) {
  gCalls.push_back(3);
  return 6;
}

TEST_F(ListSheetHelpers, DialogEventsReachTheModulesInRowOrder) {
  // rows[1] has no dialog handler and is passed over without a call.
  FeatureModule rows[4] = {};
  rows[0].dialog = FirstSkips;
  rows[2].dialog = SecondAnswers;
  rows[3].dialog = ThirdNeverAsked;
  ASSERT_EQ(LoadFeatureModuleRows(context_, rows, 4), 1);
  gCalls.clear();
  // 0x111 is WM_COMMAND; dialog and control may both be null here.
  EXPECT_EQ(DispatchDialogEvent(context_, nullptr, nullptr, 0x111, 0, 0), 5);
  EXPECT_EQ(gCalls, (std::vector<int>{1, 2}));
  // Runs after the checks so the context's module rows are loaded again before the local rows
  // array goes out of scope.
  LoadFeatureModules(context_);
}

}  // namespace list_sheet_helpers_test
