// The printer-options page (1011) on the sample's page:
// - A click on an option switches it with its related options by the
//   installable-options table: the bank tray on and off, a finisher on;
//   a disabled list ignores the table rows but still sets the list's item
//   to option 0 and runs its command handler (wParam 0x10000).
// - The large capacity tray stands on a paper-feed option: while neither
//   the bank nor the single tray is installed its row is greyed and a
//   click leaves it off; with either it switches on and off.
// - Remote-output options without a row are drawn greyed while the remote
//   output unit is missing.
// - The tray list (on fixtures/TRAYS.XPD: four trays, the second disabled
//   without a large-capacity tray): the disabled tray is not listed and
//   becomes unavailable, the first listed is selected; choosing a tray
//   loads its fields; the paper combo and the orientation radios store
//   into the selected tray only.
// - Row 5 of the module table serves the page.
// - The options and trays are one set: two applies at once (the bank tray
//   installed with its trays; the single-step tray chosen) leave one whole
//   set in printer data, three tries; an impossible combination read from
//   the printer is settled when the page opens: the table keeps one feed
//   option, the description's tray-list rules then set the bank's trays.
#include <gtest/gtest.h>

#include <vector>

#include "context/library_mutex.h"
#include "description/description_query.h"
#include "devmode/saved_copy.h"
#include "files/stored_items.h"
#include "files/context_queries.h"
#include "items/items.h"
#include "support/control_type_rows.h"
#include "support/dialog_engine_fixture.h"
#include "support/process_race.h"
#include "ui64/features/printer_options.h"
#include "ui64/services/control_items.h"
#include "ui64/services/installable_options.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/sheet/sheet_apply.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/sheet/control_types.h"
#include "ui64/entry/feature_module_table.h"
#include "win/commctrl.h"

namespace printer_options_test {

constexpr uint16_t kItemLct1 = 10018;
constexpr uint16_t kItemBank = 10020;
constexpr uint16_t kItemOneStep = 10023;
constexpr uint16_t kItemUpperBin = 10056;
constexpr uint16_t kItemShiftTray = 10065;
constexpr uint16_t kItemRemote = 10062;
constexpr uint16_t kFinishers[] = {10097, 10098, 10099, 10100, 10101};
constexpr uint16_t kItemOptionList = 1589;
constexpr uint16_t kItemTrayList = 1590;
constexpr uint16_t kItemTrayPaper = 1591;
constexpr uint16_t kItemTrayOrient = 1593;
constexpr uint16_t kItemTrayField0 = 10111;
constexpr uint16_t kItemTrayOrient0 = 10143;
constexpr uint16_t kItemTray1Paper = 10175;
// The fixture's tray values (tray indexes 0, 1, 2 and 3); 3 is disabled
// without a large-capacity tray.
constexpr uint16_t kTrays[] = {2, 3, 5, 6};
constexpr uint16_t kLanguageKey = 169;

struct Commands {
  std::vector<WPARAM> seen;
};
Commands gCommands;
LRESULT RecordCommand(SettingsContext*, DialogRecord*, ControlRecord*, WPARAM wParam, LPARAM) {
  gCommands.seen.push_back(wParam);
  return 0;
}

class PrinterOptions : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    PrepareDialogItems(context_, nullptr);
    gCommands = {};
  }
  void Set(uint16_t id, ULONG_PTR value) { SetOptionById(context_, id, value); }
  ULONG_PTR Get(uint16_t id) { return GetOptionById(context_, id); }
  ControlRecord* Options() { return Control(kDialogPrinterOptions, 2164); }
  ControlRecord* Trays() { return Control(kDialogPrinterOptions, 2166); }

  // The page with its option list holding the given option strings.
  HWND OpenWithOptions(std::initializer_list<uint16_t> keys) {
    HWND page = OpenPage(kDialogPrinterOptions);
    RunPosted(page);
    FillOptions(keys);
    return page;
  }
  void FillOptions(std::initializer_list<uint16_t> keys) {
    HWND list = Options()->window;
    EXPECT_NE(list, nullptr);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (uint16_t key : keys) {
      LRESULT index = SendMessageW(list, LB_ADDSTRING, 0, key);
      SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), key);
    }
  }
  // A click on the option of string `key`, through the dialog events.
  LRESULT Click(uint16_t key) {
    HWND list = Options()->window;
    int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      if (SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == key) {
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      }
    }
    return DispatchDialogEvent(context_, Dialog(kDialogPrinterOptions), Options(), WM_LBUTTONUP, 0, 0);
  }
  int TrayCount() { return static_cast<int>(SendMessageW(Trays()->window, LVM_GETITEMCOUNT, 0, 0)); }
};

TEST_F(PrinterOptions, TheBankTraySwitchesWithItsRelatedOptions) {
  OpenWithOptions({273, 365});
  Set(kItemBank, 0);
  Set(kItemOneStep, 1);
  Set(kItemLct1, 1);
  EXPECT_EQ(Click(273), 0);
  EXPECT_EQ(Get(kItemBank), 1u);
  EXPECT_EQ(Get(kItemOneStep), 0u);
  EXPECT_EQ(Get(kItemLct1), 1u);
  EXPECT_EQ(Click(273), 0);
  EXPECT_EQ(Get(kItemBank), 0u);
  EXPECT_EQ(Get(kItemLct1), 0u);
}

TEST_F(PrinterOptions, TheLargeCapacityTrayNeedsAPaperFeedOption) {
  struct Case {
    const char* name;
    ULONG_PTR bank;
    ULONG_PTR oneStep;
    ULONG_PTR afterClick;
  } cases[] = {
      {"no feed option: greyed, stays off", 0, 0, 0},
      {"the bank", 1, 0, 1},
      {"the single tray", 0, 1, 1},
  };
  for (const Case& c : cases) {
    OpenWithOptions({13901});
    Set(kItemBank, c.bank);
    Set(kItemOneStep, c.oneStep);
    Set(kItemLct1, 0);
    EXPECT_EQ(Click(13901), 0) << c.name;
    EXPECT_EQ(Get(kItemLct1), c.afterClick) << c.name;
    if (c.afterClick == 0) continue;
    Click(13901);
    EXPECT_EQ(Get(kItemLct1), 0u) << c.name;
  }
}

TEST_F(PrinterOptions, AFinisherSwitchesTheOthersOff) {
  OpenWithOptions({13903});
  for (uint16_t id : kFinishers) Set(id, 1);
  Set(kItemUpperBin, 1);
  Set(kItemShiftTray, 1);
  Set(10099, 0);
  Click(13903);
  EXPECT_EQ(Get(10099), 1u);
  for (uint16_t id : {10097, 10098, 10100, 10101, 10056, 10065}) EXPECT_EQ(Get(id), 0u) << id;
}

TEST_F(PrinterOptions, ADisabledListStillRunsTheCommand) {
  OpenWithOptions({273});
  ControlType row = *FindControlType(47);
  row.command = RecordCommand;
  controltyperows::UseControlTypeRows(&row, 1);
  Set(kItemBank, 0);
  Set(kItemOptionList, 7);
  Options()->state |= 1u << kControlDisabledShift;
  EXPECT_EQ(Click(273), 0);
  EXPECT_EQ(Get(kItemBank), 0u);
  EXPECT_EQ(Get(kItemOptionList), 0u);
  EXPECT_EQ(gCommands.seen, std::vector<WPARAM>{0x10000});
  // A key without a row runs the command all the same.
  Options()->state &= ~kControlDisabledMask;
  FillOptions({285});
  gCommands = {};
  Click(285);
  EXPECT_EQ(gCommands.seen, std::vector<WPARAM>{0x10000});
}

TEST_F(PrinterOptions, RemoteOptionsAreGreyedWithoutTheRemoteUnit) {
  OpenWithOptions({285, 13900});
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 20);
  HGDIOBJ old = SelectObject(dc, bitmap);
  auto background = [&](uint16_t key) {
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = 2164;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = Options()->window;
    item.hDC = dc;
    item.rcItem = {0, 0, 300, 20};
    item.itemData = key;
    EXPECT_EQ(OptionsPageHandler(context_, Dialog(kDialogPrinterOptions), Options(), WM_DRAWITEM, 2164,
                                 reinterpret_cast<LPARAM>(&item)),
              1);
    return GetPixel(dc, 298, 18);
  };
  Set(kItemRemote, 0);
  EXPECT_EQ(background(285), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(background(13900), GetSysColor(COLOR_WINDOW));
  Set(kItemRemote, 1);
  EXPECT_EQ(background(285), GetSysColor(COLOR_WINDOW));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

class TrayList : public PrinterOptions {
 protected:
  void SetUp() override {
    PrinterOptions::SetUp();
    ASSERT_TRUE(UseFixture("ui64/features/fixtures/TRAYS.XPD"));
    Trays()->node = GetItemNode(context_, kLanguageKey);
    ASSERT_NE(Trays()->node, nullptr);
  }
  uint16_t TrayAt(int index) {
    LVITEMW entry = {};
    entry.mask = LVIF_PARAM;
    entry.iItem = index;
    SendMessageW(Trays()->window, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry));
    return static_cast<uint16_t>(entry.lParam);
  }
  void Choose(HWND page, uint16_t tray) {
    NMLISTVIEW change = {};
    change.hdr.hwndFrom = Trays()->window;
    change.hdr.idFrom = 2166;
    change.hdr.code = LVN_ITEMCHANGED;
    change.uNewState = LVIS_SELECTED;
    change.lParam = tray;
    SendMessageW(page, WM_NOTIFY, 2166, reinterpret_cast<LPARAM>(&change));
  }
};

TEST_F(TrayList, TheDisabledTrayIsNotListed) {
  Set(kItemLct1, 0);
  for (int k = 0; k < 4; ++k) SetItemValue(context_, static_cast<uint16_t>(kItemTrayField0 + k), k == 1 ? 1 : 0);
  HWND page = OpenPage(kDialogPrinterOptions);
  RunPosted(page);
  ASSERT_EQ(TrayCount(), 3);
  EXPECT_EQ(TrayAt(0), kTrays[0]);
  EXPECT_EQ(TrayAt(1), kTrays[2]);
  EXPECT_EQ(TrayAt(2), kTrays[3]);
  EXPECT_EQ(GetItemValue(context_, kItemTrayField0 + 1), 0u);
  for (int k : {0, 2, 3}) EXPECT_EQ(GetItemValue(context_, static_cast<uint16_t>(kItemTrayField0 + k)), 1u) << k;
  EXPECT_EQ(Get(kItemTrayList), kTrays[0]);
  EXPECT_EQ(SendMessageW(Trays()->window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
}

TEST_F(TrayList, TheFieldsStoreIntoTheSelectedTray) {
  Set(kItemLct1, 1);
  for (int k = 0; k < 4; ++k) {
    SetItemValue(context_, static_cast<uint16_t>(kItemTray1Paper + k), 0);
    SetItemValue(context_, static_cast<uint16_t>(kItemTrayOrient0 + k), 0);
  }
  SetItemValue(context_, kItemTrayOrient0 + 2, 1);
  HWND page = OpenPage(kDialogPrinterOptions);
  RunPosted(page);
  ASSERT_EQ(TrayCount(), 4);
  Choose(page, kTrays[2]);
  EXPECT_EQ(Get(kItemTrayList), kTrays[2]);
  // The tray's fields are shown: its feed orientation is the second.
  EXPECT_EQ(Get(kItemTrayOrient), 2175u);

  Set(kItemTrayPaper, 9);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(2168, CBN_SELCHANGE), 0);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(GetItemValue(context_, static_cast<uint16_t>(kItemTray1Paper + k)), k == 2 ? 9u : 0u) << k;
  }
  Set(kItemTrayOrient, 2173);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(2173, BN_CLICKED), 0);
  EXPECT_EQ(GetItemValue(context_, kItemTrayOrient0 + 2), 0u);
  Choose(page, kTrays[1]);
  Set(kItemTrayOrient, 2175);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(2175, BN_CLICKED), 0);
  EXPECT_EQ(GetItemValue(context_, kItemTrayOrient0 + 1), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemTrayOrient0 + 2), 0u);
}

TEST_F(TrayList, TheBankTrayRefillsTheList) {
  Set(kItemLct1, 1);
  Set(kItemBank, 0);
  HWND page = OpenWithOptions({273});
  (void)page;
  ASSERT_EQ(TrayCount(), 4);
  // The click fills the list again: the entry taken out comes back; off,
  // the bank tray takes the large-capacity tray with it, and its tray.
  Set(kItemOneStep, 0);
  SendMessageW(Trays()->window, LVM_DELETEITEM, 0, 0);
  ASSERT_EQ(TrayCount(), 3);
  Click(273);
  EXPECT_EQ(TrayCount(), 4);
  Click(273);
  EXPECT_EQ(Get(kItemLct1), 0u);
  EXPECT_EQ(TrayCount(), 3);
}

TEST_F(PrinterOptions, RowFiveServesThePage) {
  const FeatureModule& row = GetInterfaceFeatureModuleTable(nullptr)[kModuleRowPrinterOptions];
  EXPECT_EQ(row.dialog, &OptionsDialogProc);
  EXPECT_EQ(OptionsDialogProc(context_, Dialog(1002), nullptr, WM_COMMAND, 2164, 0, nullptr), 0);
}

// Two printer-properties applies at once from the options as they were:
// one installs the bank tray and the two trays it brings, the other
// chooses the single-step tray. The printer data ends as one of the two
// sets whole, in each of three tries, never with both feed options on.
TEST_F(PrinterOptions, TwoAppliesAtOnceLeaveOneWholeSet) {
  const uint16_t set[] = {kItemBank, kItemOneStep, kItemTrayField0 + 2, kItemTrayField0 + 3};
  const std::vector<ULONG_PTR> bankSet = {1, 0, 1, 1};
  const std::vector<ULONG_PTR> oneStepSet = {0, 1, 0, 0};
  auto use = [&](const std::vector<ULONG_PTR>& values) {
    for (size_t i = 0; i < values.size(); ++i) Set(set[i], values[i]);
  };
  auto stored = [&]() {
    std::vector<ULONG_PTR> values;
    for (uint16_t id : set) {
      SettingItem* row = FindItem(context_, id);
      EXPECT_EQ(ReadItemFromPrinterData(printer_, context_, row, 0, nullptr), 1) << id;
      values.push_back(GetOptionById(context_, id));
    }
    return values;
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    use({0, 0, 0, 0});
    for (uint16_t id : set) ASSERT_EQ(WriteItemToPrinterData(printer_, context_, FindItem(context_, id)), 1);
    ASSERT_EQ(SaveSettingsSnapshot(context_), 1);
    // Each run takes the library's mutex as the property sheet's context
    // does, opened as a program of its own opens it (not through the
    // handle this process would hand down).
    auto apply = [&](const std::vector<ULONG_PTR>& values) {
      CloseGlobalMutex();
      context_->work->mutexFlag = 1;
      use(values);
      return SaveDeviceSettings(context_) == 1 ? 0 : 1;
    };
    std::vector<int> answers =
        processrace::RunAtOnce({[&]() { return apply(bankSet); }, [&]() { return apply(oneStepSet); }});
    EXPECT_EQ(answers, (std::vector<int>{0, 0}));
    std::vector<ULONG_PTR> after = stored();
    EXPECT_TRUE(after == bankSet || after == oneStepSet)
        << after[0] << " " << after[1] << " " << after[2] << " " << after[3];
  }
}

// Both feed options read as installed (left so by an older driver's two
// applies): the table settles them, the first row's option staying, and
// an option that excludes nothing stays as it is.
TEST_F(PrinterOptions, AnImpossibleCombinationIsSettledByTheTable) {
  Set(kItemBank, 1);
  Set(kItemOneStep, 1);
  Set(kItemUpperBin, 1);
  Set(kFinishers[0], 1);
  EXPECT_EQ(SettleInstalledOptions(context_), 2);
  EXPECT_EQ(Get(kItemBank), 1u);
  EXPECT_EQ(Get(kItemOneStep), 0u);
  EXPECT_EQ(Get(kItemUpperBin), 1u);
  EXPECT_EQ(Get(kFinishers[0]), 0u);
  EXPECT_EQ(SettleInstalledOptions(context_), 0);
}

// An impossible combination read from the printer, on the sample's page:
// of the two feed options the table keeps the bank tray, and the bank's
// two trays are then listed and available or left out and unavailable as
// the description's tray-list rules say.
TEST_F(PrinterOptions, AnImpossibleCombinationIsSettledWhenThePageOpens) {
  const uint16_t set[] = {kItemBank, kItemOneStep, kItemTrayField0 + 2, kItemTrayField0 + 3};
  struct Case {
    const char* what;
    std::vector<ULONG_PTR> read, settled;
  } cases[] = {{"both feed options, the bank's trays off", {1, 1, 0, 0}, {1, 0, 1, 1}},
               {"the single tray with the bank's trays on", {0, 1, 1, 1}, {0, 1, 0, 0}},
               {"the bank with its trays", {1, 0, 1, 1}, {1, 0, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t i = 0; i < std::size(set); ++i) Set(set[i], c.read[i]);
    HWND page = OpenPage(kDialogPrinterOptions);
    RunPosted(page);
    std::vector<ULONG_PTR> after;
    for (uint16_t id : set) after.push_back(Get(id));
    EXPECT_EQ(after, c.settled);
    DestroyWindow(page);
  }
}

}  // namespace printer_options_test
