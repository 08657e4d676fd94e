// The custom paper size dialogs on the sample's dialogs 1013, 1017 and 1041,
// with fixtures/PAPER.XPD describing the source paper's custom length and
// width (A4 by default):
// - The unit change: millimetres to inches converts a default length
//   directly and any other through 0.1 mm rounded up, truncated to 0.01
//   inch and clamped to the spin range; back to millimetres a default
//   length stays and 0.01 inch is rounded up to 0.1 mm; an unchanged unit
//   converts nothing.
// - Command 202 makes every length at least its width and stores the
//   edited slot again; commands outside 200-205 are not this module's.
// - The size range of a control follows its dialog's tray and orientation
//   items (in the input dialog those of the paper its controls edit);
//   other controls and dialogs have none.
// - The slot list shows the ten slot names; choosing a slot stores the
//   edits into the previous one; Default resets every slot; a spin step
//   stores into the current slot.
// - OK holds the sizes (table): the input dialog's length and width to the
//   range of the tray and feed chosen when OK is pressed, in the user's
//   unit (a value at the bound's own 0.1 mm is kept; in inches the range
//   the labels show, a bound held as typing it stores it, also a value
//   below it that shows as the bound); the user paper sizes' every slot
//   to the range of its own tray and feed, in either unit; a size typed
//   there outside its range becomes the nearer bound when its field is
//   left, and so does an inch width of the input dialog that shows as
//   its bound but lies below it.
// - Row 3 of the module table reaches these handlers.
#include <gtest/gtest.h>

#include <string>

#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/units.h"
#include "modules/custom_paper.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/features/custom_paper.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/services/user_lists.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/sheet/edit_controls.h"
#include "ui64/entry/feature_module_table.h"

namespace custom_paper_dialogs_test {

constexpr uint16_t kItemPaperTray = 342;
constexpr uint16_t kItemPaperOrient = 343;
constexpr uint16_t kItemPrintTray = 346;
constexpr uint16_t kItemPrintOrient = 347;
constexpr uint16_t kItemInchLength = 594;
constexpr uint16_t kItemInchWidth = 595;
constexpr uint16_t kItemConvertedUnit = 1149;
constexpr uint16_t kItemSlotTray = 939;
constexpr uint16_t kItemPrintLength = 345;
constexpr uint16_t kItemPrintWidth = 344;
// The fixture's defaults of the source paper's custom size (A4).
constexpr int32_t kDefaultLength = 14031;
constexpr int32_t kDefaultWidth = 9921;

class CustomPaperDialogs : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    ASSERT_TRUE(UseFixture("ui64/features/fixtures/PAPER.XPD"));
    PrepareDialogItems(context_, nullptr);
    ASSERT_EQ(InterfacePaperSizeModuleEvent(context_, kEventBindSourcePaper, nullptr), 1);
    Set(kItemPaperSize, 256);
    Set(kItemInputFreeSizeType, 1);
    // A tray without a size-range row: the spins take the description's
    // range.
    Set(kItemPaperTray, 5);
    Set(kItemPaperOrient, 1);
  }
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  int32_t Get(uint16_t id) { return static_cast<int32_t>(GetItemValue(context_, id)); }
  // Closes the unit dialog with unit `to` chosen.
  void ChangeUnit(int to) {
    Set(kItemDspUnit, static_cast<ULONG_PTR>(to));
    EXPECT_EQ(PaperSizeDialogProc(context_, Dialog(kDialogDisplayUnit), nullptr, WM_COMMAND, IDOK, 0, nullptr), 0);
  }
  void ShowUnit(int unit) {
    Set(kItemDspUnit, static_cast<ULONG_PTR>(unit));
    Set(kItemConvertedUnit, static_cast<ULONG_PTR>(unit));
  }
};

TEST_F(CustomPaperDialogs, MillimetresToInches) {
  struct Case {
    const char* name;
    int32_t length;
    int32_t inches;
  } cases[] = {
      {"the default converts directly", kDefaultLength, 1170},
      {"another length is rounded up to 0.1 mm and truncated", kDefaultLength + 1, 1169},
      {"a length past the spin range is clamped", 30000, 1800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowUnit(0);
    Set(kItemPaperFreeSizeLength, static_cast<uint32_t>(c.length));
    Set(kItemPaperFreeSizeWidth, kDefaultWidth);
    ChangeUnit(1);
    EXPECT_EQ(Get(kItemInchLength), c.inches);
    EXPECT_EQ(Get(kItemInchWidth), 827);
    EXPECT_EQ(Get(kItemConvertedUnit), 1);
  }
}

TEST_F(CustomPaperDialogs, InchesToMillimetres) {
  struct Case {
    const char* name;
    int32_t length;
    int32_t inches;
    bool spinsShown;
    int32_t tenthMm;  // the length afterwards in 0.1 mm; 0: unchanged
  } cases[] = {
      {"the default stays", kDefaultLength, 500, true, 0},
      {"one inch becomes 25.4 mm", 12000, 100, true, 254},
      {"0.01 inch is rounded up to 0.3 mm", 12000, 1, false, 3},
  };
  DialogRecord* input = Dialog(kDialogCustomSizeInput);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint16_t id : {2682, 2683, 2684}) FindControlByCtrlId(context_, input, id)->state = c.spinsShown ? 0 : 1;
    ShowUnit(1);
    Set(kItemPaperFreeSizeLength, static_cast<uint32_t>(c.length));
    Set(kItemInchLength, static_cast<uint32_t>(c.inches));
    ChangeUnit(0);
    if (c.tenthMm == 0) {
      EXPECT_EQ(Get(kItemPaperFreeSizeLength), c.length);
    } else {
      EXPECT_EQ(GetItemInUserUnits(context_, kItemPaperFreeSizeLength, 0), c.tenthMm);
    }
  }
}

TEST_F(CustomPaperDialogs, AnUnchangedUnitConvertsNothing) {
  ShowUnit(0);
  Set(kItemPaperFreeSizeLength, kDefaultLength);
  Set(kItemInchLength, 7);
  ChangeUnit(0);
  EXPECT_EQ(Get(kItemInchLength), 7);
  // Another input than the source paper's converts nothing either.
  Set(kItemInputFreeSizeType, 0);
  ChangeUnit(1);
  EXPECT_EQ(Get(kItemInchLength), 7);
  EXPECT_EQ(Get(kItemConvertedUnit), 1);
}

TEST_F(CustomPaperDialogs, LengthBecomesAtLeastWidth) {
  ShowUnit(0);
  context_->work->ui.freeSizeSlot = 2;
  SetItemFromUserUnits(context_, kItemFreeSizeWidth, 3000);
  SetItemFromUserUnits(context_, kItemFreeSizeLength, 2000);
  SetItemFromUserUnits(context_, kItemPrintWidth, 2970);
  SetItemFromUserUnits(context_, kItemPrintLength, 2100);
  Set(kItemPaperFreeSizeLength, kDefaultLength);
  Set(kItemPaperFreeSizeWidth, kDefaultWidth);
  EXPECT_EQ(InterfacePaperSizeModuleEvent(context_, kEventLengthAtLeastWidth, nullptr), 1);
  EXPECT_EQ(GetItemInUserUnits(context_, kItemFreeSizeLength, 0), 3000);
  EXPECT_EQ(GetItemInUserUnits(context_, kItemFreeSizeWidth, 0), 2000);
  EXPECT_EQ(GetItemInUserUnits(context_, kItemPrintLength, 0), 2970);
  EXPECT_EQ(GetItemInUserUnits(context_, kItemPrintWidth, 0), 2100);
  EXPECT_EQ(Get(kItemPaperFreeSizeLength), kDefaultLength);
  int32_t width = 0;
  int32_t length = 0;
  ASSERT_EQ(ReadUserPaperSlotSize(context_, 2, &width, &length), 1);
  EXPECT_EQ(length, Get(kItemFreeSizeLength));
  EXPECT_EQ(width, Get(kItemFreeSizeWidth));

  EXPECT_EQ(InterfacePaperSizeModuleEvent(context_, 199, nullptr), 0);
  EXPECT_EQ(InterfacePaperSizeModuleEvent(context_, 206, nullptr), 0);
}

TEST_F(CustomPaperDialogs, BindingFollowsTheEditedPaper) {
  DialogRecord* input = Dialog(kDialogCustomSizeInput);
  EXPECT_EQ(FindControlByCtrlId(context_, input, 2686)->item, FindItem(context_, kItemPaperFreeSizeLength));
  ASSERT_EQ(InterfacePaperSizeModuleEvent(context_, kEventBindOutputPaper, nullptr), 1);
  EXPECT_EQ(FindControlByCtrlId(context_, input, 2686)->item, FindItem(context_, kItemPrintLength));
  EXPECT_EQ(FindControlByCtrlId(context_, input, 2691)->item, FindItem(context_, kItemPrintWidth));
  EXPECT_EQ(FindControlByCtrlId(context_, input, 2697)->item, FindItem(context_, kItemPrintTray));
  EXPECT_EQ(FindControlByCtrlId(context_, input, 2702)->item, FindItem(context_, kItemPrintOrient));
}

TEST_F(CustomPaperDialogs, SizeRangeOfTheDialogsControls) {
  Set(kItemSlotTray, 1);
  Set(kItemFreeSizeOrient, 2);
  Set(kItemPaperTray, 2);
  Set(kItemPaperOrient, 1);
  Set(kItemPrintTray, 3);
  Set(kItemPrintOrient, 1);
  // The input dialog's range is the one of the paper its controls edit,
  // whatever item 1049 says.
  struct Case {
    const char* name;
    uint16_t dialog;
    uint16_t control;
    uint16_t binding;  // module command 200 (source) or 201 (output)
    int sourceInput;   // item 1049
    int16_t tray;      // 0: no range
    int16_t orientation;
    int isLength;
  } cases[] = {
      {"user sizes: length edit", kDialogUserPaperSizes, 2220, kEventBindSourcePaper, 1, 1, 2, 1},
      {"user sizes: width spin", kDialogUserPaperSizes, 2225, kEventBindSourcePaper, 1, 1, 2, 0},
      {"input of the source paper", kDialogCustomSizeInput, 2682, kEventBindSourcePaper, 0, 2, 1, 1},
      {"input of the output paper", kDialogCustomSizeInput, 2692, kEventBindOutputPaper, 1, 3, 1, 0},
      {"a tray control", kDialogCustomSizeInput, 2697, kEventBindSourcePaper, 1, 0, 0, 0},
      {"another dialog", kDialogDisplayUnit, 2182, kEventBindSourcePaper, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(InterfacePaperSizeModuleEvent(context_, c.binding, nullptr), 1);
    Set(kItemInputFreeSizeType, static_cast<ULONG_PTR>(c.sourceInput));
    const ControlRecord* control = FindControlByCtrlId(context_, Dialog(c.dialog), c.control);
    ASSERT_NE(control, nullptr);
    int32_t minimum = -1;
    int32_t maximum = -1;
    int found = GetCustomSizeRangeForDialog(context_, Dialog(c.dialog), control, &minimum, &maximum);
    if (c.tray == 0) {
      EXPECT_EQ(found, 0);
      EXPECT_EQ(minimum, -1);
      continue;
    }
    int32_t expectedMin = 0;
    int32_t expectedMax = 0;
    ASSERT_EQ(GetPaperSizeLimits(context_, c.tray, c.orientation, &expectedMax, &expectedMin, c.isLength), 1);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(minimum, expectedMin);
    EXPECT_EQ(maximum, expectedMax);
  }
}

TEST_F(CustomPaperDialogs, SpinLimitsFromTheNodeRoundInwards) {
  const ControlRecord* spin = FindControlByCtrlId(context_, Dialog(kDialogCustomSizeInput), 2682);
  int32_t minimum = 0;
  int32_t maximum = 0;
  ShowUnit(0);
  ASSERT_EQ(GetPaperSpinLimits(context_, Dialog(kDialogCustomSizeInput), spin, &minimum, &maximum), 1);
  // 1180 and 21600 in 1/1200 inch are 24.98 and 457.2 mm.
  EXPECT_EQ(minimum, 250);
  EXPECT_EQ(maximum, 4572);
  ShowUnit(1);
  ASSERT_EQ(GetPaperSpinLimits(context_, Dialog(kDialogCustomSizeInput), spin, &minimum, &maximum), 1);
  EXPECT_EQ(minimum, 99);
  EXPECT_EQ(maximum, 1800);
}

TEST_F(CustomPaperDialogs, OkHoldsTheSizeToTheTrayAndFeedChosen) {
  struct Case {
    const char* name;
    int unit;  // 0 millimetres, 1 inches
    int16_t tray;
    ULONG_PTR feed;  // the radio chosen: 2701 short edge first, 2702 long
    uint16_t item;
    int32_t typed;  // 1/1200 inch
    int32_t held;
  } cases[] = {
      {"500 mm long on tray 1: its 432 mm", 0, 1, 2701, kItemPaperFreeSizeLength, 23622, 20408},
      {"500 mm long fed long edge first: 305 mm", 0, 4, 2702, kItemPaperFreeSizeLength, 23622, 14408},
      {"20 mm long on tray 1: its 182 mm", 0, 1, 2701, kItemPaperFreeSizeLength, 944, 8598},
      {"400 mm wide on tray 1: its 297 mm", 0, 1, 2701, kItemPaperFreeSizeWidth, 18896, 14030},
      {"210 mm wide on the bypass tray: kept", 0, 4, 2701, kItemPaperFreeSizeWidth, 9920, 9920},
      {"305 mm at the nearest unit shows the bound's 305.0 mm: kept", 0, 4, 2702, kItemPaperFreeSizeLength, 14409,
       14409},
      // The bypass tray in inches: 3.55 to 12.00 wide, 5.83 to 23.62 long,
      // each bound held as typing it stores it.
      {"3.55 inches wide: the bound, kept", 1, 4, 2701, kItemPaperFreeSizeWidth, 4260, 4260},
      {"3.54 inches wide: just below, 3.55", 1, 4, 2701, kItemPaperFreeSizeWidth, 4248, 4260},
      {"90 mm wide, shown as 3.55 inches: 3.55", 1, 4, 2701, kItemPaperFreeSizeWidth, 4250, 4260},
      {"1.00 inch wide: far below, 3.55", 1, 4, 2701, kItemPaperFreeSizeWidth, 1200, 4260},
      {"12.00 inches wide: the bound, kept", 1, 4, 2701, kItemPaperFreeSizeWidth, 14400, 14400},
      {"12.01 inches wide: above, 12.00", 1, 4, 2701, kItemPaperFreeSizeWidth, 14412, 14400},
      {"5.83 inches long: the bound, kept", 1, 4, 2701, kItemPaperFreeSizeLength, 6996, 6996},
      {"5.82 inches long: just below, 5.83", 1, 4, 2701, kItemPaperFreeSizeLength, 6984, 6996},
      {"148 mm long, shown as 5.83 inches: 5.83", 1, 4, 2701, kItemPaperFreeSizeLength, 6992, 6996},
      {"3.00 inches long: far below, 5.83", 1, 4, 2701, kItemPaperFreeSizeLength, 3600, 6996},
      {"23.63 inches long: above, 23.62", 1, 4, 2701, kItemPaperFreeSizeLength, 28356, 28344},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowUnit(c.unit);
    Set(kItemPaperTray, static_cast<ULONG_PTR>(c.tray));
    Set(kItemPaperOrient, c.feed);
    Set(kItemPaperFreeSizeLength, kDefaultLength);
    Set(kItemPaperFreeSizeWidth, kDefaultWidth);
    Set(c.item, static_cast<ULONG_PTR>(c.typed));
    EXPECT_EQ(PaperSizeDialogProc(context_, Dialog(kDialogCustomSizeInput), nullptr, WM_COMMAND, IDOK, 0, nullptr), 0);
    EXPECT_EQ(Get(c.item), c.held);
  }
  // In inches: 99 inches long on the bypass tray becomes its 23.62 inches.
  ShowUnit(1);
  Set(kItemPaperTray, 4);
  Set(kItemPaperOrient, 2701);
  Set(kItemPaperFreeSizeLength, 118800);
  PaperSizeDialogProc(context_, Dialog(kDialogCustomSizeInput), nullptr, WM_COMMAND, IDOK, 0, nullptr);
  EXPECT_EQ(GetItemInUserUnits(context_, kItemPaperFreeSizeLength, 0), 2362);
  EXPECT_EQ(Get(kItemInchLength), 2362);
}

class UserPaperSizes : public CustomPaperDialogs {
 protected:
  HWND OpenSizes() {
    HWND window = OpenDialog(kDialogUserPaperSizes);
    RunPosted(window);
    return window;
  }
  ControlRecord* List() { return Control(kDialogUserPaperSizes, 2364); }
  void Choose(HWND window, int slot) {
    SendMessageW(List()->window, LB_SETCURSEL, static_cast<WPARAM>(slot), 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(2364, LBN_SELCHANGE), reinterpret_cast<LPARAM>(List()->window));
  }
  int32_t SlotWidth(int slot) {
    int32_t width = 0;
    int32_t length = 0;
    ReadUserPaperSlotSize(context_, slot, &width, &length);
    return width;
  }
};

TEST_F(UserPaperSizes, TheListShowsTenSlots) {
  OpenSizes();
  HWND list = List()->window;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 10);
  // Each line is drawn from the string of its data: 109 + its slot.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0), 109 + i);
  EXPECT_EQ(context_->work->ui.freeSizeSlot, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
}

TEST_F(UserPaperSizes, ChoosingASlotStoresThePreviousOne) {
  HWND window = OpenSizes();
  ShowUnit(0);
  int32_t before = SlotWidth(3);
  SetItemFromUserUnits(context_, kItemFreeSizeWidth, 1234);
  int32_t typed = Get(kItemFreeSizeWidth);
  ASSERT_NE(typed, before);
  Choose(window, 3);
  EXPECT_EQ(context_->work->ui.freeSizeSlot, 3);
  EXPECT_EQ(SlotWidth(0), typed);
  EXPECT_EQ(Get(kItemFreeSizeWidth), before);

  // A spin step stores into the current slot.
  SetItemFromUserUnits(context_, kItemFreeSizeWidth, 1500);
  ControlRecord* spin = Control(kDialogUserPaperSizes, 2221);
  ASSERT_NE(spin->window, nullptr);
  EXPECT_EQ(FreeSizeDialogProc(context_, Dialog(kDialogUserPaperSizes), spin, WM_VSCROLL, SB_LINEUP,
                               reinterpret_cast<LPARAM>(spin->window)),
            1);
  EXPECT_EQ(SlotWidth(3), Get(kItemFreeSizeWidth));
  EXPECT_EQ(SendMessageW(List()->window, LB_GETCURSEL, 0, 0), 3);
}

TEST_F(UserPaperSizes, DefaultResetsEverySlot) {
  HWND window = OpenSizes();
  ShowUnit(0);
  LoadFreeSizeTable(context_);
  int32_t defaults[10];
  for (int i = 0; i < 10; ++i) defaults[i] = SlotWidth(i);
  Choose(window, 4);
  SetItemFromUserUnits(context_, kItemFreeSizeWidth, 1111);
  Choose(window, 5);
  ASSERT_NE(SlotWidth(4), defaults[4]);
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(2227, BN_CLICKED), 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(SlotWidth(i), defaults[i]) << i;
  EXPECT_EQ(context_->work->ui.freeSizeSlot, 0);
  EXPECT_EQ(SendMessageW(List()->window, LB_GETCURSEL, 0, 0), 0);
}

TEST_F(CustomPaperDialogs, RowThreeServesTheDialogs) {
  const FeatureModule& row = GetInterfaceFeatureModuleTable(nullptr)[kModuleRowPaperSize];
  EXPECT_EQ(row.dialog, &PaperSizeDialogProc);
  EXPECT_EQ(row.event, &InterfacePaperSizeModuleEvent);
  // The unit dialog's OK reaches the module through the dialog events.
  ShowUnit(0);
  Set(kItemPaperFreeSizeLength, kDefaultLength);
  Set(kItemDspUnit, 1);
  EXPECT_EQ(DispatchDialogEvent(context_, Dialog(kDialogDisplayUnit), nullptr, WM_COMMAND, IDOK, 0), 0);
  EXPECT_EQ(Get(kItemInchLength), 1170);
  // Event 202 reaches the row's event slot.
  SetItemFromUserUnits(context_, kItemFreeSizeWidth, 3000);
  SetItemFromUserUnits(context_, kItemFreeSizeLength, 2000);
  BroadcastModuleEvent(context_, kEventLengthAtLeastWidth);
  EXPECT_GT(Get(kItemFreeSizeLength), Get(kItemFreeSizeWidth));
}

TEST_F(UserPaperSizes, OkHoldsEverySlotToTheRangeOfItsTray) {
  struct Case {
    const char* name;
    int unit;  // 0 millimetres, 1 inches
    int slot;
    int16_t tray;
    int32_t length;  // in the unit, as typed
    int32_t width;
    int32_t heldLength;  // 1/1200 inch
    int32_t heldWidth;
  } cases[] = {
      {"9999 mm on the bypass tray: its 600 mm", 0, 0, 4, 99990, 2100, 28346, 9920},
      {"1 mm: the shortest, 148 mm", 0, 1, 4, 10, 2100, 6992, 9920},
      {"tray 1: 432 by 297 mm", 0, 2, 1, 5000, 4000, 20408, 14030},
      {"in range: kept", 0, 3, 1, 2970, 2100, 14030, 9920},
      // The bypass tray in inches: 5.83 to 23.62 by 3.55 to 12.00.
      {"3.00 by 1.00 inches: far below, 5.83 by 3.55", 1, 4, 4, 300, 100, 6996, 4260},
      {"5.82 by 3.54 inches: just below, 5.83 by 3.55", 1, 5, 4, 582, 354, 6996, 4260},
      {"5.83 by 3.55 inches: the bounds, kept", 1, 6, 4, 583, 355, 6996, 4260},
      {"23.62 by 12.00 inches: the bounds, kept", 1, 7, 4, 2362, 1200, 28344, 14400},
      {"23.63 by 12.01 inches: above, 23.62 by 12.00", 1, 8, 4, 2363, 1201, 28344, 14400},
  };
  LoadFreeSizeTable(context_);
  for (int unit : {0, 1}) {
    ShowUnit(unit);
    for (const Case& c : cases) {
      if (c.unit != unit) continue;
      CopyFreeSizeToEditItems(context_, static_cast<uint32_t>(c.slot));
      Set(kItemSlotTray, static_cast<ULONG_PTR>(c.tray));
      Set(kItemFreeSizeOrient, 1);
      SetItemFromUserUnits(context_, kItemFreeSizeLength, c.length);
      SetItemFromUserUnits(context_, kItemFreeSizeWidth, c.width);
      StoreFreeSizeFromEditItems(context_, c.slot);
    }
    // Slot 2 is the one being edited.
    context_->work->ui.freeSizeSlot = 2;
    CopyFreeSizeToEditItems(context_, 2);
    EXPECT_EQ(PaperSizeDialogProc(context_, Dialog(kDialogUserPaperSizes), nullptr, WM_COMMAND, IDOK, 0, nullptr),
              0);
    for (const Case& c : cases) {
      if (c.unit != unit) continue;
      SCOPED_TRACE(c.name);
      int32_t width = 0;
      int32_t length = 0;
      ASSERT_EQ(ReadUserPaperSlotSize(context_, c.slot, &width, &length), 1);
      EXPECT_EQ(length, c.heldLength);
      EXPECT_EQ(width, c.heldWidth);
    }
    // The edited slot stays in the edit items: tray 1's 432 mm, which in
    // inches is its 17.00.
    EXPECT_EQ(Get(kItemFreeSizeLength), unit == 0 ? 20408 : 20400);
    EXPECT_EQ(context_->work->ui.freeSizeSlot, 2);
  }
}

TEST_F(UserPaperSizes, ATypedSizeIsHeldWhenItsFieldIsLeft) {
  struct Case {
    const char* name;
    int unit;  // 0 millimetres, 1 inches
    uint16_t edit;
    uint16_t item;
    int32_t typed;  // in the unit
    int32_t held;   // 1/1200 inch
  } cases[] = {
      {"9999 mm long: the bypass tray's 600 mm", 0, 2220, kItemFreeSizeLength, 99990, 28346},
      {"3.54 inches wide: 3.55", 1, 2224, kItemFreeSizeWidth, 354, 4260},
      {"1.00 inch wide: 3.55", 1, 2224, kItemFreeSizeWidth, 100, 4260},
      {"3.00 inches long: 5.83", 1, 2220, kItemFreeSizeLength, 300, 6996},
      {"12.01 inches wide: 12.00", 1, 2224, kItemFreeSizeWidth, 1201, 14400},
  };
  LoadFreeSizeTable(context_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowUnit(c.unit);
    context_->work->ui.freeSizeSlot = 0;
    CopyFreeSizeToEditItems(context_, 0);
    Set(kItemSlotTray, 4);
    Set(kItemFreeSizeOrient, 1);
    SetItemFromUserUnits(context_, c.item, c.typed);
    ControlRecord* edit = Control(kDialogUserPaperSizes, c.edit);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(FreeSizeDialogProc(context_, Dialog(kDialogUserPaperSizes), edit, WM_COMMAND,
                                 MAKEWPARAM(c.edit, EN_KILLFOCUS), 0),
              1);
    EXPECT_EQ(Get(c.item), c.held);
    int32_t width = 0;
    int32_t length = 0;
    ASSERT_EQ(ReadUserPaperSlotSize(context_, 0, &width, &length), 1);
    EXPECT_EQ(c.item == kItemFreeSizeWidth ? width : length, c.held);
  }
}

// The input dialog's width field left while it shows 3.55 inches over a
// width below that bound's own value (90 mm, 4250, as a range in
// millimetres held it): the width becomes 3.55 inches as typed.
TEST_F(CustomPaperDialogs, AnInchWidthShownAsTheBoundIsHeldWhenItsFieldIsLeft) {
  OpenDialog(kDialogCustomSizeInput);
  ShowUnit(1);
  Set(kItemPaperTray, 4);
  Set(kItemPaperOrient, 2701);
  ControlRecord* edit = Control(kDialogCustomSizeInput, 2692);
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(edit->window, nullptr);
  Set(kItemPaperFreeSizeWidth, 4250);
  UpdateNumberItem(context_, Dialog(kDialogCustomSizeInput), edit);
  EXPECT_EQ(HandleNumberMessage(context_, Dialog(kDialogCustomSizeInput), edit, WM_KILLFOCUS, 0, 0), 0);
  EXPECT_EQ(Get(kItemPaperFreeSizeWidth), 4260);
}

}  // namespace custom_paper_dialogs_test
