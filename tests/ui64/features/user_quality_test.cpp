// The print-quality tab's user quality sets on the sample's page 1006 and
// save dialog 1033, with three sets stored in quality files:
// - The owner-drawn list draws each set's icon (its greyed form while the
//   list is greyed) and the name stored with the set, and painting leaves
//   the settings as they were.
// - Ticking the switch loads the set chosen in the list.
// - The save button runs the save dialog; the icon chosen there picks the
//   slot the current settings and the name are saved into, the list's
//   choice follows it and the list is drawn again with the new name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/settings_lists.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/snapshots.h"
#include "standin/display.h"
#include "standin/ui_script.h"
#include "support/dialog_engine_fixture.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "ui64/features/user_quality.h"
#include "ui64/services/control_items.h"
#include "ui64/services/user_lists.h"
#include "ui64/sheet/control_binding.h"
#include "win/files.h"
#include "win/gdi.h"

namespace user_quality_test {

using dialogengine::DialogEngineTest;

constexpr uint16_t kItemBrightness = 138;
constexpr uint16_t kItemUseUserMacro = 176;
constexpr uint16_t kItemUserPrintMacro = 179;
constexpr uint16_t kItemUserSetName = 948;

class UserQuality : public DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    std::u16string ini = GetSettingsFilePath(context_);
    CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
    CreateDirectoryW(u"C:\\quality", nullptr);
    PrepareDialogItems(context_, nullptr);
    // Slots 0-2 stored with brightness 10, 20 and 30 and their names; the
    // other slots have a file to be saved into.
    for (int n = 0; n < 8; ++n) {
      std::u16string number(1, static_cast<char16_t>(u'0' + n));
      WriteIniString(GetPresetSectionName(context_), (u"QualityList" + number).c_str(),
                     (u"C:\\quality\\set" + number + u".kst").c_str(), GetSettingsFilePath(context_));
      SetItemValue(context_, kItemBrightness, static_cast<ULONG_PTR>(10 * (n + 1)));
      SetName(n < 3 ? u"Set " + number : u"");
      ASSERT_EQ(InterfaceSaveQualityByIndex(context_, n), 1) << n;
    }
    SetItemValue(context_, kItemBrightness, 0);
    SetName(u"");
    standin::ClearTextJournal();
  }
  void TearDown() override {
    standin::SetUiScript({});
    DialogEngineTest::TearDown();
  }

  void SetName(const std::u16string& name) { SetItemString(context_, FindItem(context_, kItemUserSetName), name.c_str()); }
  std::u16string Name() {
    WCHAR text[1025] = {};
    GetItemString(context_, FindItem(context_, kItemUserSetName), text);
    return text;
  }
  std::u16string StoredName(int n) {
    WCHAR text[260] = {};
    std::u16string key = u"QualityList" + std::u16string(1, static_cast<char16_t>(u'0' + n)) + u"Name";
    ReadIniString(GetPresetSectionName(context_), key.c_str(), u"", text, 260, GetSettingsFilePath(context_));
    return text;
  }
  bool Drew(const std::u16string& text) {
    for (const standin::TextDrawn& drawn : standin::TextJournal()) {
      if (drawn.text == text) return true;
    }
    return false;
  }
  // The colours of the sample's icons: sets 1 and 3 and the greyed set 2.
  static COLORREF PictureColour(uint16_t id) {
    switch (id) {
      case 6137:
        return RGB(0xC0, 0x20, 0x20);
      case 6139:
        return RGB(0x20, 0x20, 0xC0);
      case 6153:
        return RGB(0x92, 0x92, 0x92);
      default:
        return CLR_INVALID;
    }
  }
};

// The library's callers (the colour modes kept at a dialog's OK, a
// settings file read under a user quality) reach the interface DLL's form
// through the table of replaceable operations: the entry's name is stored
// with its settings.
TEST_F(UserQuality, TheLibrarysSaveStoresTheName) {
  SetName(u"Renamed");
  ASSERT_EQ(SaveQualityByIndex(context_, 1), 1);
  EXPECT_EQ(StoredName(1), u"Renamed");
}

TEST_F(UserQuality, TheListDrawsEachSetsIconAndNameAndKeepsTheSettings) {
  ControlRecord* sets = Control(1006, 2134);
  ASSERT_NE(sets, nullptr);
  ASSERT_EQ(sets->controlType, 47) << "the sets' list is owner-drawn";
  SetItemValue(context_, kItemBrightness, 55);
  SetName(u"Current");
  struct Case {
    const char* name;
    UINT line;
    bool greyed;
    const char16_t* text;
    uint16_t picture;
  };
  const Case cases[] = {
      {"first set", 0, false, u"Set 0", 6137},
      {"third set", 2, false, u"Set 2", 6139},
      {"greyed list", 1, true, u"Set 1", 6153},
  };
  for (const Case& c : cases) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 42);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    sets->state = c.greyed ? (sets->state | kControlDisabledMask) : (sets->state & ~kControlDisabledMask);
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = 2134;
    item.itemID = c.line;
    item.itemAction = ODA_DRAWENTIRE;
    item.hDC = dc;
    item.rcItem = {0, 0, 200, 42};
    item.itemData = 135 + c.line;
    standin::ClearTextJournal();
    EXPECT_EQ(UserQualityPageProc(context_, Dialog(1006), sets, WM_DRAWITEM, 2134, reinterpret_cast<LPARAM>(&item)),
              1)
        << c.name;
    EXPECT_TRUE(Drew(c.text)) << c.name;
    SelectObject(dc, old);
    // The icon's colour in the entry's left square (the icon carries its
    // set's number in white over it).
    const auto pixels = standin::BitmapPixels(bitmap);
    int iconPixels = 0;
    for (int y = 0; y < 42; ++y) {
      for (int x = 0; x < 52; ++x) iconPixels += pixels.At(x, y) == PictureColour(c.picture);
    }
    EXPECT_GT(iconPixels, 400) << c.name;
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  sets->state &= ~kControlDisabledMask;
  EXPECT_EQ(GetItemValue(context_, kItemBrightness), 55u);
  EXPECT_EQ(Name(), u"Current");
}

TEST_F(UserQuality, TickingTheSwitchLoadsTheChosenSet) {
  HWND page = OpenPage(1006);
  ASSERT_NE(page, nullptr);
  HWND list = GetDlgItem(page, 2134);
  HWND box = GetDlgItem(page, 2133);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 8);
  SetItemValue(context_, kItemUseUserMacro, 0);
  SendMessageW(list, LB_SETCURSEL, 1, 0);
  SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(2133, BN_CLICKED), reinterpret_cast<LPARAM>(box));
  RunPosted(page);
  EXPECT_EQ(GetItemValue(context_, kItemBrightness), 20u) << "set 1 is loaded";
  EXPECT_EQ(Name(), u"Set 1");
  EXPECT_EQ(GetItemValue(context_, kItemUseUserMacro), 1u);
  // Cleared again: the settings stay as they are.
  SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(2133, BN_CLICKED), reinterpret_cast<LPARAM>(box));
  RunPosted(page);
  EXPECT_EQ(GetItemValue(context_, kItemUseUserMacro), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemBrightness), 20u);
}

TEST_F(UserQuality, SavingThroughTheDialogStoresTheChosenIconsSlot) {
  SetItemValue(context_, kItemUseUserMacro, 1);
  ULONG_PTR chosen = 0;
  auto checkAfterSave = standin::UiStep{};
  checkAfterSave.action = [&] { chosen = GetOptionById(context_, kItemUserPrintMacro); };
  RunPage(1006, {standin::UiStepOf("select", {"2134", "0"}), standin::UiStepOf("click", {"2136"}),
                 standin::UiStepOf("type", {"2455", "Vivid"}), standin::UiStepOf("select", {"2457", "2"}),
                 standin::UiStepOf("ok", {}), checkAfterSave, standin::UiStepOf("cancel", {})});
  // Icon option 6139 is slot 2 and list option 137.
  EXPECT_EQ(chosen, 137u);
  EXPECT_EQ(StoredName(2), u"Vivid");
  EXPECT_EQ(StoredName(0), u"Set 0");
  // Slot 2 now holds set 0's settings, which the save dialog began with.
  PushSettingsSnapshot(context_);
  ASSERT_EQ(LoadQualityByIndex(context_, 2), 1);
  EXPECT_EQ(GetItemValue(context_, kItemBrightness), 10u);
  PopSettingsSnapshot(context_, 1);
  EXPECT_TRUE(Drew(u"Vivid")) << "the list is drawn again with the saved set's name";
}

}  // namespace user_quality_test
