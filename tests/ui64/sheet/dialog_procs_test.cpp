// The dialog and page procedures, on the sample context and the package's
// UI resource module:
// - WM_MEASUREITEM before WM_INITDIALOG, without a context: answered from
//   the list-cell table, or going on to find no dialog (table).
// - A page's life on the test page (UITESTPG.DLL, page 9001): hidden,
//   disabled and initialising after WM_INITDIALOG; after UM_FITPAGE its
//   children scaled into the client area less 3, its label shown, the page
//   enabled and the flag cleared.
// - The custom-settings page: a command handled by a control reloads the
//   current custom setting and keeps the tray, media, output tray and both
//   colour items.
// - The hidden-functions gesture, and FindItemAtPoint's order and edges.
// - A modal dialog and a one-page sheet run on the engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "modules/preset_cache.h"
#include "standin/loader.h"
#include "support/control_type_rows.h"
#include "support/dialog_engine_fixture.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "ui64/services/dialog_tables.h"
#include "ui64/services/user_lists.h"
#include "ui64/sheet/control_binding.h"

namespace dialog_procs_test {

using DialogProcs = dialogengine::DialogEngineTest;

// The id of the test page's dialog resource in UITESTPG.DLL, and also the id of the only dialog
// record the TestPage fixture puts in the engine's table.
constexpr uint16_t kTestPage = 9001;
// The control id of the test page's label: Lifecycle expects it shown after the posted messages
// run, and the placement test expects its left and bottom edges to stay where they were.
constexpr uint16_t kLabel = 5001;

// A dialog procedure that handles nothing, so the dialog is created without the engine's procedure
// and ItemDialogProc can then be called directly with WM_MEASUREITEM before any WM_INITDIALOG has
// bound a context.
INT_PTR CALLBACK PlainProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Maps a child's screen rectangle into the parent's client coordinates; a null source window makes
// MapWindowPoints treat the input as screen points, and both corners of the RECT are mapped as two
// POINTs.
RECT RectIn(HWND parent, HWND child) {
  RECT rect = {};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Reads the window's own WS_VISIBLE bit rather than calling IsWindowVisible, which also checks the
// ancestors, so a child counts as shown even while its page is still hidden.
bool HasVisibleStyle(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

TEST_F(DialogProcs, MeasureItemBeforeTheContext) {
  HWND window = CreateDialogParamW(Module(), MAKEINTRESOURCEW(1001), Frame(), PlainProc, 0);
  ASSERT_NE(window, nullptr);
  windows_.push_back(window);
  struct Case {
    const char* name;
    uint16_t id;
    INT_PTR answer;
    UINT width;
    UINT height;
  } cases[] = {
      {"preset icons", 2001, TRUE, 108, 107},
      {"first row of 2085", 2085, TRUE, 77, 78},
      {"file dialog list", 1121, TRUE, 16, 14},
      {"a combo box of the sample", 2007, TRUE, 16, 14},
      {"no row: no dialog either", 4321, 0, 5, 6},
  };
  for (const Case& c : cases) {
    // Width and height start at 5 and 6, so the last case, whose id has no row, shows that the
    // procedure answered 0 and left both values as they were.
    MEASUREITEMSTRUCT measure = {ODT_LISTBOX, c.id, 0, 5, 6, 0};
    EXPECT_EQ(ItemDialogProc(window, WM_MEASUREITEM, c.id, reinterpret_cast<LPARAM>(&measure)), c.answer) << c.name;
    EXPECT_EQ(measure.itemWidth, c.width) << c.name;
    EXPECT_EQ(measure.itemHeight, c.height) << c.name;
  }
  // The table is also checked directly: id 2139 has a row with a cell width of 108, and id 0 has
  // no row.
  ASSERT_NE(FindListCellSize(2139), nullptr);
  EXPECT_EQ(FindListCellSize(2139)->cellWidth, 108);
  EXPECT_EQ(FindListCellSize(0), nullptr);
}

// Installs and loads the test page module and swaps the engine's dialog table for a one-row table
// holding page_. The page procedures then run on a layout the tests know.
class TestPage : public DialogProcs {
 protected:
  void SetUp() override {
    DialogProcs::SetUp();
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/UITESTPG.DLL", u"C:\\test\\UITESTPG.DLL"));
    module_ = LoadLibraryW(u"C:\\test\\UITESTPG.DLL");
    ASSERT_NE(module_, nullptr);
    // Each control record borrows its name key from a record of dialog 1002; the second one uses
    // the key of 2388 while binding control id 2017.
    controls_[0] = {.nameKey = Control(1002, 2007)->nameKey, .controlId = 2007, .controlType = 43};
    controls_[1] = {.nameKey = Control(1002, 2388)->nameKey, .controlId = 2017, .controlType = 61};
    // The page record points at controls_ with a count of 2, and table_ below holds only this
    // record, so UseDialogs makes it the one dialog the engine can find.
    page_ = {kTestPage, 0, 0x1, "XPD_IDD_TESTPAGE", 0, controls_, 0, 2, nullptr, 0};
    UseDialogs(&table_);
  }
  void TearDown() override {
    DialogProcs::TearDown();
    // The module is freed after the base teardown, and only if it loaded.
    if (module_ != nullptr) FreeLibrary(module_);
  }

  HMODULE module_ = nullptr;
  ControlRecord controls_[2];
  DialogRecord page_;
  DialogTable table_ = {1, &page_};
};

TEST_F(TestPage, Lifecycle) {
  PROPSHEETPAGEW record = Page(kTestPage);
  record.hInstance = module_;
  HWND page = CreateDialogParamW(module_, MAKEINTRESOURCEW(kTestPage), nullptr, ItemPageProc,
                                 reinterpret_cast<LPARAM>(&record));
  ASSERT_NE(page, nullptr);
  windows_.push_back(page);
  // WM_INITDIALOG bound the page: the context's dialog id, the record's window and the first page
  // id all name it.
  EXPECT_EQ(context_->dialogId, kTestPage);
  EXPECT_EQ(page_.window, page);
  EXPECT_EQ(context_->work->ui.firstPageId, kTestPage);
  std::vector<HWND> children;
  for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
    EXPECT_FALSE(HasVisibleStyle(child)) << GetDlgCtrlID(child);
  }
  ASSERT_EQ(children.size(), 3u);
  EXPECT_FALSE(IsWindowEnabled(page));
  EXPECT_EQ(context_->work->ui.pageInitialising, 1);
  EXPECT_EQ(controls_[0].window, GetDlgItem(page, 2007));

  RECT client = {};
  GetClientRect(page, &client);
  // w and h are the client area less 3; reachX and reachY end up as the farthest right and bottom
  // child edges, and never less than w and h.
  int w = client.right - 3;
  int h = client.bottom - 3;
  int reachX = w;
  int reachY = h;
  std::vector<RECT> before;
  for (HWND child : children) {
    before.push_back(RectIn(page, child));
    reachX = std::max(reachX, static_cast<int>(before.back().right));
    reachY = std::max(reachY, static_cast<int>(before.back().bottom));
  }
  // The resource must have children reaching past the target area, otherwise the scaling checked
  // below would be a no-op.
  ASSERT_GT(reachX, w);
  ASSERT_GT(reachY, h);
  // A value is set before the posted messages run, yet IsAnyItemChanged is expected to report 0
  // after them.
  SetItemValue(context_, kItemMediaType, 3);

  RunPosted(page);

  for (size_t i = 0; i < children.size(); ++i) {
    RECT after = RectIn(page, children[i]);
    // Each edge is scaled by the target over the reach: with w 297 and reachX 330, a left edge of
    // 110 becomes MulDiv(110, 297, 330) = 99.
    EXPECT_EQ(after.left, MulDiv(before[i].left, w, reachX)) << i;
    EXPECT_EQ(after.right, MulDiv(before[i].right, w, reachX)) << i;
    EXPECT_EQ(after.top, MulDiv(before[i].top, h, reachY)) << i;
    EXPECT_EQ(after.bottom, MulDiv(before[i].bottom, h, reachY)) << i;
  }
  EXPECT_TRUE(HasVisibleStyle(GetDlgItem(page, kLabel)));
  EXPECT_TRUE(IsWindowEnabled(page));
  EXPECT_EQ(context_->work->ui.pageInitialising, 0);
  EXPECT_EQ(IsAnyItemChanged(context_), 0);
}

TEST_F(TestPage, ChildrenWithinThePageKeepTheirPlaces) {
  PROPSHEETPAGEW record = Page(kTestPage);
  HWND page = CreateDialogParamW(module_, MAKEINTRESOURCEW(kTestPage), nullptr, ItemPageProc,
                                 reinterpret_cast<LPARAM>(&record));
  ASSERT_NE(page, nullptr);
  windows_.push_back(page);
  // A page large enough for every child.
  RECT frame = {};
  GetWindowRect(page, &frame);
  // The page is enlarged by 100 in each direction, so the fit should leave the label's left and
  // bottom edges where they were.
  SetWindowPos(page, nullptr, 0, 0, frame.right - frame.left + 100, frame.bottom - frame.top + 100,
               SWP_NOMOVE | SWP_NOZORDER);
  RECT label = RectIn(page, GetDlgItem(page, kLabel));
  RunPosted(page);
  RECT after = RectIn(page, GetDlgItem(page, kLabel));
  EXPECT_EQ(after.left, label.left);
  EXPECT_EQ(after.bottom, label.bottom);
}

TEST_F(TestPage, FindItemAtPointPrefersTheLaterRecordAndLeavesOutTheFarEdges) {
  PROPSHEETPAGEW record = Page(kTestPage);
  HWND page = CreateDialogParamW(module_, MAKEINTRESOURCEW(kTestPage), nullptr, ItemPageProc,
                                 reinterpret_cast<LPARAM>(&record));
  ASSERT_NE(page, nullptr);
  windows_.push_back(page);
  // Both records on the same window: the later one answers.
  controls_[1].window = controls_[0].window;
  RECT rect = {};
  GetWindowRect(controls_[0].window, &rect);
  EXPECT_EQ(FindItemAtPoint(&page_, rect.left, rect.top), &controls_[1]);
  // The hit area is half-open: right - 1 and bottom - 1 still hit, while the right edge or the
  // bottom edge itself misses.
  EXPECT_EQ(FindItemAtPoint(&page_, rect.right - 1, rect.bottom - 1), &controls_[1]);
  EXPECT_EQ(FindItemAtPoint(&page_, rect.right, rect.top), nullptr);
  EXPECT_EQ(FindItemAtPoint(&page_, rect.left, rect.bottom), nullptr);
  // A hidden control is passed over.
  controls_[1].state = 1;
  EXPECT_EQ(FindItemAtPoint(&page_, rect.left, rect.top), &controls_[0]);
  // A null dialog record finds nothing.
  EXPECT_EQ(FindItemAtPoint(nullptr, rect.left, rect.top), nullptr);
}

// Notifications 14 seen, with their records.
struct Gesture {
  // The dialog and control records arrive widened to 64 bits and are compared with the pointers
  // cast the same way.
  uint64_t dialog;
  uint64_t control;
};
// A global, because the notify hook is a plain function with no place for test state; each case
// clears it first.
std::vector<Gesture> gGestures;
// Copies the parameter only for the hidden-functions code and passes every notification on to
// DefaultModuleNotify, so the engine's other notifications behave as usual.
int32_t RecordGesture(SettingsContext* context, uint32_t code, void* parameter, void* block) {
  if (code == kNotifyHiddenFunctions) gGestures.push_back(*static_cast<Gesture*>(parameter));
  return DefaultModuleNotify(context, code, parameter, block);
}

TEST_F(DialogProcs, HiddenFunctionsGesture) {
  ModuleRow(0).notify = RecordGesture;
  gGestures.clear();
  HWND dialog = OpenDialog(1001);
  RunPosted(dialog);
  ControlRecord* marked = Control(1001, 2002);
  ControlRecord* plain = Control(1001, 2003);
  // Only control 2002 carries the flag; 2003 is the unmarked case.
  marked->flags |= kControlHiddenFunctions;
  auto centre = [&](const ControlRecord* control) {
    RECT rect = RectIn(dialog, control->window);
    // Packs the control's centre, in the dialog's client coordinates, as x in the low word and y
    // in the high word, the way mouse messages carry it.
    return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  };
  struct Case {
    const char* name;
    ControlRecord* control;
    WPARAM keys;
    size_t seen;
  } cases[] = {
      {"marked, Ctrl and Shift", marked, MK_CONTROL | MK_SHIFT, 1},
      {"marked, Ctrl only", marked, MK_CONTROL, 0},
      {"unmarked, Ctrl and Shift", plain, MK_CONTROL | MK_SHIFT, 0},
  };
  for (const Case& c : cases) {
    gGestures.clear();
    // A right double click returns 0 in every case; a notification is expected only when the
    // marked control is clicked with both Ctrl and Shift held.
    EXPECT_EQ(ItemDialogProc(dialog, WM_RBUTTONDBLCLK, c.keys, centre(c.control)), 0) << c.name;
    ASSERT_EQ(gGestures.size(), c.seen) << c.name;
    if (c.seen == 1) {
      EXPECT_EQ(gGestures[0].dialog, reinterpret_cast<uint64_t>(Dialog(1001))) << c.name;
      EXPECT_EQ(gGestures[0].control, reinterpret_cast<uint64_t>(marked)) << c.name;
    }
  }
}

// A command handler that takes the user's choices of the kept items.
LRESULT ChooseKeptItems(SettingsContext* context, DialogRecord*, ControlRecord*, WPARAM, LPARAM) {
  // Chooses tray 4 and media 5, which differ from the saved 2 and 2, so the test can tell kept
  // choices from reloaded ones.
  SetItemValue(context, kItemSelectedTray, 4);
  SetItemValue(context, kItemMediaType, 5);
  return 1;
}
// One control-type row for type 24, whose command slot is ChooseKeptItems; all its other handlers
// are null.
constexpr ControlType kButtonRows[] = {{24, nullptr, nullptr, nullptr, ChooseKeptItems, nullptr, nullptr}};

TEST_F(DialogProcs, CustomSettingsPageReloadsTheCurrentSettingKeepingPaperAndColour) {
  // Custom setting 2 in its own file, with a tray and media of its own.
  std::u16string ini = GetSettingsFilePath(context_);
  CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
  CreateDirectoryW(u"C:\\kst", nullptr);
  const WCHAR* section = context_->work->printerName;
  // The saved file records tray 2 and media 2, so a reload that did not keep the user's choices
  // would show 2 after the click.
  SetItemValue(context_, kItemSelectedTray, 2);
  SetItemValue(context_, kItemMediaType, 2);
  ASSERT_EQ(SaveSettingsFile(printer_, u"C:\\kst\\p2.kst", kTransferPreset, context_), 1);
  WriteIniString(section, u"PresetList2", u"C:\\kst\\p2.kst", ini.c_str());
  WriteIniString(section, u"PresetList2Name", u"Second", ini.c_str());
  WriteIniString(section, u"Count", u"3", ini.c_str());
  // Freeing the cache makes the next look-up read the list entries just written.
  ManagePresetCache(context_, nullptr, kPresetCacheFree);
  SetOptionById(context_, kItemPresetNo, 121);
  controltyperows::UseControlTypeRows(kButtonRows, 1);
  // The engine's own reload is pinned here: the custom-settings module,
  // which makes the maintenance dialog's choice current first, stays out.
  ModuleRow(0).dialog = NullModuleDialogProc;

  HWND dialog = OpenDialog(1001);
  RunPosted(dialog);
  // The name buffer is emptied so that "Second" afterwards can only come from the reload.
  GetPresetNameBuffer(context_)[0] = 0;
  // Item 53 and the two colour items are recorded before the click, to show the reload left them
  // unchanged.
  const uint16_t others[] = {53, kItemColor, kItemXdmColor};
  ULONG_PTR before[3];
  for (int i = 0; i < 3; ++i) before[i] = GetOptionById(context_, others[i]);
  HWND button = Control(1001, 2002)->window;
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(ItemDialogProc(dialog, WM_COMMAND, MAKEWPARAM(2002, BN_CLICKED), reinterpret_cast<LPARAM>(button)), TRUE);

  EXPECT_STREQ(GetPresetNameBuffer(context_), "Second");
  EXPECT_EQ(GetItemValue(context_, kItemSelectedTray), 4u);
  EXPECT_EQ(GetItemValue(context_, kItemMediaType), 5u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GetOptionById(context_, others[i]), before[i]) << others[i];
  MSG paint = {};
  // A pending WM_PAINT, peeked without removing it, shows the dialog was invalidated after the
  // reload.
  EXPECT_TRUE(PeekMessageW(&paint, dialog, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(DialogProcs, ModalDialogAndOnePageSheet) {
  std::vector<HWND> seen;
  // The single step records the dialog's window while it is open; with no further step the modal
  // dialog ends with IDCANCEL.
  EXPECT_EQ(RunDialog(1013, {standin::UiCall([&] { seen.push_back(Dialog(1013)->window); })}), IDCANCEL);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0], nullptr);
  EXPECT_EQ(context_->work->ui.pageInitialising, 0);

  // The first step checks the page is open, enabled and current; the "ok" step then closes the
  // sheet, which sets sheetOk.
  RunPage(1003, {standin::UiCall([&] {
                   HWND page = Dialog(1003)->window;
                   ASSERT_NE(page, nullptr);
                   EXPECT_TRUE(IsWindowEnabled(page));
                   EXPECT_EQ(context_->dialogId, 1003u);
                 }),
                 standin::UiStepOf("ok", {})});
  EXPECT_EQ(context_->work->ui.sheetOk, 1);
}

}  // namespace dialog_procs_test
