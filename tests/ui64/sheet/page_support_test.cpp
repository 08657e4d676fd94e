// Page support on the sample context's dialogs and the package's UI
// resource module:
// - The page handler, reached through the dialog events when a page opens:
//   the stamp choice, the N-up choice by model function, the two feed radio
//   buttons by the machine's feed, the billing code; nothing with a control
//   or another message; always 0.
// - Preset lists: the maintenance and icon lists go back to the first
//   preset when they show one past the stored presets; the other pairs keep
//   their value.
// - Binding facts: notification masks, control flags (a table on dialogs of
//   the test's own), shared name keys (a write through another tab's
//   preset combo reaches item 37), the preset map's "none", shared storage
//   in both directions, and the picture blocks every context shares.
// - Tray lines: the texts drawn in each mode (text journal), the grey text
//   of a greyed line, WM_ERASEBKGND posting WM_PAINT, the feed icon by the
//   tray's orientation and the machine's feed, the table.
#include "ui64/sheet/page_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/model_functions.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "standin/display.h"
#include "support/dialog_engine_fixture.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "ui64/services/control_items.h"
#include "ui64/entry/interface_context.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/sheet/control_types.h"

namespace page_support_test {

using PageSupport = dialogengine::DialogEngineTest;

constexpr uint16_t kMachineTypeFeed = 235;
constexpr uint16_t kItemTrayOrient0 = 10143;
constexpr uint16_t kItemTray1Paper = 10175;
constexpr uint16_t kItemTray1Media = 10207;

std::u16string WindowText(HWND window) {
  WCHAR text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

TEST_F(PageSupport, PageTextsSetWhenThePageOpens) {
  OverrideModelFunction(6, 1);
  HWND edit = OpenDialog(1003);
  OverrideModelFunction(6, 2);
  EXPECT_EQ(WindowText(GetDlgItem(edit, 2088)), u"Stamp/Overlay");
  EXPECT_EQ(WindowText(GetDlgItem(edit, 2082)), u"Pages per Sheet/Booklet");

  SetItemValue(context_, kMachineTypeFeed, 0);
  HWND option = OpenDialog(1011);
  EXPECT_EQ(WindowText(GetDlgItem(option, 2173)), u"Long Edge Feed");
  EXPECT_EQ(WindowText(GetDlgItem(option, 2175)), u"Short Edge Feed");
  SetItemValue(context_, kMachineTypeFeed, 1);
  DialogRecord* dialog = Dialog(1011);
  EXPECT_EQ(DispatchDialogEvent(context_, dialog, nullptr, WM_INITDIALOG, 0, 0), 0);
  EXPECT_EQ(WindowText(GetDlgItem(option, 2173)), u"Short Edge Feed");
  EXPECT_EQ(WindowText(GetDlgItem(option, 2175)), u"Long Edge Feed");
}

TEST_F(PageSupport, PageHandlerActsOnlyOnTheDialogsInitialisation) {
  SetItemValue(context_, kMachineTypeFeed, 0);
  HWND option = OpenDialog(1011);
  SetWindowTextW(GetDlgItem(option, 2173), u"kept");
  SetItemValue(context_, kMachineTypeFeed, 1);
  DialogRecord* dialog = Dialog(1011);
  EXPECT_EQ(InitPageExtras(context_, dialog, Control(1011, 2173), WM_INITDIALOG, 0, 0), 0);
  EXPECT_EQ(InitPageExtras(context_, dialog, nullptr, WM_PAINT, 0, 0), 0);
  EXPECT_EQ(InitPageExtras(context_, dialog, nullptr, WM_COMMAND, 0, 0), 0);
  EXPECT_EQ(WindowText(GetDlgItem(option, 2173)), u"kept");
  EXPECT_EQ(InitPageExtras(nullptr, dialog, nullptr, WM_INITDIALOG, 0, 0), 0);
  EXPECT_EQ(InitPageExtras(context_, nullptr, nullptr, WM_INITDIALOG, 0, 0), 0);
}

TEST_F(PageSupport, PresetListsPastTheStoredPresetsGoBackToTheFirst) {
  std::u16string ini = GetSettingsFilePath(context_);
  CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
  WriteIniString(context_->work->printerName, u"Count", u"3", ini.c_str());
  // The icon list and the basic page's combo show the preset list.
  Control(1001, 2001)->nameKey = kItemPresetNo;
  Control(1002, 2036)->nameKey = kItemPresetNo;

  OpenDialog(1002);
  SetOptionById(context_, kItemPresetNo, 125);
  RefreshPresetCombos(context_);  // only a later pair is open
  EXPECT_EQ(GetOptionById(context_, kItemPresetNo), 125u);

  OpenDialog(1001);
  SetOptionById(context_, kItemPresetNo, 121);
  RefreshPresetCombos(context_);
  EXPECT_EQ(GetOptionById(context_, kItemPresetNo), 121u);
  SetOptionById(context_, kItemPresetNo, 125);
  RefreshPresetCombos(context_);
  EXPECT_EQ(GetOptionById(context_, kItemPresetNo), 119u);
  SetOptionById(context_, kItemPresetNo, 118);  // none stays
  RefreshPresetCombos(context_);
  EXPECT_EQ(GetOptionById(context_, kItemPresetNo), 118u);
}

TEST_F(PageSupport, MasksSharedKeysAndSharedStorage) {
  InitItemFlags(context_);
  EXPECT_EQ(FindItem(context_, 7)->notifyMask, 0x1030000u);
  EXPECT_EQ(FindItem(context_, 10206)->notifyMask, 0x1030000u);
  EXPECT_EQ(FindItem(context_, 10062)->notifyMask, 0x1130000u);
  EXPECT_EQ(FindItem(context_, 96)->notifyMask, 0x80000000u);
  EXPECT_EQ(FindItem(context_, 702)->notifyMask, 0xC0000000u);
  EXPECT_EQ(FindItem(context_, 9)->notifyMask, 0u);
  EXPECT_EQ(FindItem(context_, 946)->stateGroup & 0xC, kGroupPreset);

  // Every tab's preset combo edits what the basic page's does.
  EXPECT_EQ(Control(1003, 2078)->nameKey, Control(1002, 2036)->nameKey);
  EXPECT_EQ(Control(1004, 2095)->nameKey, Control(1002, 2036)->nameKey);
  Control(1002, 2036)->nameKey = kItemPresetNo;
  InitItemFlags(context_);
  SetControlItemOption(context_, Control(1003, 2078), 122);
  EXPECT_EQ(GetOptionById(context_, kItemPresetNo), 122u);
  // The preset map gives "none" its own stored value.
  SetOptionById(context_, kItemPresetNo, 118);
  EXPECT_EQ(GetOptionById(context_, kItemPresetNo), 118u);
  EXPECT_EQ(static_cast<int8_t>(GetItemValue(context_, kItemPresetNo)), -1);

  SetItemValue(context_, 975, 2);
  EXPECT_EQ(GetItemValue(context_, kItemNupType), 2u);
  SetItemValue(context_, kItemNupType, 4);
  EXPECT_EQ(GetItemValue(context_, 975), 4u);
}

TEST_F(PageSupport, ControlFlagsByIdTypeAndDialog) {
  struct Row {
    uint16_t dialog;
    uint16_t id;
    uint16_t type;
    uint32_t before;
    uint32_t after;
  };
  const Row rows[] = {
      {1002, 2032, 43, 0x5, 0x100000},                                               // replaced
      {1002, 2041, 43, 0x5, 0x100000},  {1004, 2100, 47, 0x1, 0x10000 | 0x8000000},  // replaced, then a picture list
      {1004, 2102, 43, 0x1, 0x20000},   {1004, 2895, 43, 0x1, 0x1000000},
      {1002, 2038, 24, 0x1, 0x2000001},  // store button
      {1017, 2263, 63, 0x0, 0x200000},  {1017, 2341, 61, 0x0, 0x400000},
      {1017, 2243, 61, 0x0, 0x800000},  {1039, 2667, 61, 0x0, 0x800000},    // blanks kept only here
      {1040, 2667, 61, 0x0, 0x0},       {1025, 2361, 24, 0x0, 0x20000000},  // document sheet
      {1003, 2085, 47, 0x0, 0x8000000}, {1003, 2085, 43, 0x0, 0x0},         // pictures only in a type-47 list
      {1011, 2164, 47, 0x0, 0x4000000}, {1011, 2164, 50, 0x0, 0x0},
      {1002, 2036, 43, 0x0, 0x4000000},
  };
  std::vector<ControlRecord> controls(std::size(rows));
  std::vector<DialogRecord> dialogs;
  for (size_t i = 0; i < std::size(rows); ++i) {
    controls[i].controlId = rows[i].id;
    controls[i].controlType = rows[i].type;
    controls[i].flags = rows[i].before;
    dialogs.push_back({rows[i].dialog, 0, 0, "D", 0, &controls[i], 0, 1, nullptr, 0});
  }
  ControlRecord limited[2];
  limited[0].lockedMessageId = 31073;
  dialogs.push_back({4031, 0, 0, "L", 0, limited, 0, 2, nullptr, 0});
  DialogTable table = {static_cast<uint16_t>(dialogs.size()), dialogs.data()};
  UseDialogs(&table);
  SetItemValue(context_, kItemPropertyType, 0);
  InitItemFlags(context_);
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(controls[i].flags, rows[i].after) << rows[i].dialog << ":" << rows[i].id << " type " << rows[i].type;
  }
  EXPECT_EQ(limited[0].extraFlags, 1u);
  EXPECT_EQ(limited[1].extraFlags, 0u);

  // On the device sheet the hidden functions stay off.
  controls[11].flags = 0;
  SetItemValue(context_, kItemPropertyType, 1);
  InitItemFlags(context_);
  EXPECT_EQ(controls[11].flags, 0u);
}

TEST_F(PageSupport, PictureBlocksSharedByEveryContext) {
  InitItemFlags(context_);
  const uint8_t* preview = GetPagePreviewPictureBlock();
  ASSERT_NE(preview, nullptr);
  const uint16_t expected[] = {8, 950, 966, 972, 959, 968, 958, 965, 967, 951, 973, 960, 961, 956, 962};
  for (size_t word = 0; word < std::size(expected); ++word) {
    EXPECT_EQ(LoadU16(preview, 2 * word), expected[word]) << "word " << word;
  }
  EXPECT_EQ(Control(1002, 2039)->extra, preview);
  EXPECT_EQ(Control(1001, 2001)->extra, preview);
  EXPECT_EQ(Control(1007, 2139)->extra, preview);
  const uint8_t* sample = GetColorAdjustPictureBlock();
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(Control(1038, 2249)->extra, sample);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(LoadU16(sample, 6 + 2 * i), 138 + i) << i;

  SettingsContext* other = OpenPrinterContextEx(printer_, printer_, nullptr, uiservices::kOpenFlags, kModeSheets);
  ASSERT_NE(other, nullptr);
  InitItemFlags(other);
  EXPECT_EQ(FindControlByCtrlId(other, FindDialog(other, 1002), 2039)->extra, preview);
  EXPECT_EQ(FindControlByCtrlId(other, FindDialog(other, 1038), 2249)->extra, sample);
  EXPECT_EQ(LoadU16(preview, 4), 966);
  CloseSettingsContextEx(other, kCloseFree);
}

// ---- Tray lines.

class TrayLines : public PageSupport {
 protected:
  void SetUp() override {
    PageSupport::SetUp();
    // The option page's paper and media choices name the tray's paper and
    // media by the items' own options.
    Control(1011, 2168)->nameKey = kItemPaperSize;
    Control(1011, 2170)->nameKey = kItemMediaType;
    init_ = OpenDialog(1010);
    line_ = Control(1010, 2410);
    ASSERT_NE(line_->window, nullptr);
    RunPosted(init_);
  }
  std::vector<std::u16string> Paint(DialogRecord* dialog, int tray, int mode) {
    standin::ClearTextJournal();
    EXPECT_EQ(PaintTrayStatus(context_, dialog, line_, WM_PAINT, tray, mode), 1);
    std::vector<std::u16string> texts;
    for (const standin::TextDrawn& drawn : standin::TextJournal()) texts.push_back(drawn.text);
    return texts;
  }
  HWND init_ = nullptr;
  ControlRecord* line_ = nullptr;
};

TEST_F(TrayLines, TextsByMode) {
  SetOptionById(context_, kItemTray1Paper, 1);  // Letter
  SetOptionById(context_, kItemTray1Media, 0);
  DialogRecord* init = Dialog(1010);
  EXPECT_EQ(Paint(init, 0, kTrayPaintTextOnly), (std::vector<std::u16string>{u"Tray 1"}));
  // The line's own text takes the separator before the paper.
  std::vector<std::u16string> full = Paint(init, 0, kTrayPaintFull);
  ASSERT_GE(full.size(), 3u);
  EXPECT_EQ(full[0], u"Tray 1: ");
  EXPECT_EQ(full[1], u"Letter");
  EXPECT_EQ(full[2].substr(0, 1), u"/");
  std::vector<std::u16string> noMedia = Paint(init, 0, kTrayPaintNoMedia);
  EXPECT_EQ(noMedia, (std::vector<std::u16string>{u"Tray 1: ", u"Letter"}));
  // A tray without a paper or media says so.
  SetItemValue(context_, kItemTray1Paper, 0);
  SetItemValue(context_, kItemTray1Media, 0);
  std::vector<std::u16string> unset = Paint(init, 0, kTrayPaintFull);
  ASSERT_GE(unset.size(), 3u);
  EXPECT_EQ(unset[1], u"not set");
  EXPECT_EQ(unset[2], u"/not set");
  SetOptionById(context_, kItemTray1Paper, 1);

  // Elsewhere the first text is the line item's option with the separator,
  // which the text-only mode leaves out.
  DialogRecord other = *init;
  other.dialogId = 1042;
  std::vector<std::u16string> first = Paint(&other, 0, kTrayPaintNoMedia);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0], u"Letter: ");
  EXPECT_EQ(Paint(&other, 0, kTrayPaintTextOnly), (std::vector<std::u16string>{u"Letter"}));

  // Tray 29 has neither feed icon nor media.
  for (int mode : {kTrayPaintFull, kTrayPaintNoMedia, kTrayPaintTextOnly}) {
    for (const std::u16string& text : Paint(init, 29, mode)) EXPECT_NE(text.substr(0, 1), u"/") << mode;
  }
  EXPECT_EQ(GetTrayFeedPicture(context_, 29), 0u);
  EXPECT_EQ(GetTrayFeedPicture(context_, -1), 0u);
  EXPECT_EQ(PaintTrayStatus(context_, init, line_, WM_PAINT, 32, kTrayPaintFull), 0);
}

TEST_F(TrayLines, GreyTextEraseAndMessages) {
  line_->state |= 0x4;
  standin::ClearTextJournal();
  EXPECT_EQ(PaintTrayStatus(context_, Dialog(1010), line_, WM_PAINT, 0, kTrayPaintTextOnly), 1);
  ASSERT_FALSE(standin::TextJournal().empty());
  EXPECT_EQ(standin::TextJournal()[0].color, GetSysColor(COLOR_GRAYTEXT));
  line_->state &= ~0xCu;

  RunPosted(line_->window);
  EXPECT_EQ(PaintTrayStatus(context_, Dialog(1010), line_, WM_ERASEBKGND, 0, kTrayPaintFull), 1);
  MSG posted = {};
  EXPECT_TRUE(PeekMessageW(&posted, line_->window, WM_PAINT, WM_PAINT, PM_REMOVE));
  EXPECT_EQ(PaintTrayStatus(context_, Dialog(1010), line_, WM_SETTEXT, 0, kTrayPaintFull), 0);

  // Without a control, erasing the page paints its first shown line.
  standin::ClearTextJournal();
  EXPECT_EQ(PaintTrayStatusControls(context_, Dialog(1010), nullptr, WM_ERASEBKGND), 1);
  ASSERT_FALSE(standin::TextJournal().empty());
  EXPECT_EQ(standin::TextJournal()[0].text, u"Tray 1: ");
  EXPECT_EQ(PaintTrayStatusControls(context_, Dialog(1010), nullptr, WM_PAINT), 0);
  EXPECT_EQ(PaintTrayStatusControls(context_, Dialog(1010), Control(1010, 2152), WM_PAINT), 0);
  line_->state |= 0x1;
  EXPECT_EQ(PaintTrayStatusControls(context_, Dialog(1010), line_, WM_PAINT), 0);
}

TEST_F(TrayLines, FeedIconByOrientationAndMachineFeed) {
  struct Case {
    ULONG_PTR orientation;
    ULONG_PTR machineFeed;
    ULONG_PTR picture;
  };
  const Case cases[] = {{0, 0, 6194}, {1, 1, 6194}, {1, 0, 6193}, {0, 1, 6193}, {2, 1, 6194}};
  for (const Case& c : cases) {
    SetItemValue(context_, kItemTrayOrient0 + 3, c.orientation);
    SetItemValue(context_, 235, c.machineFeed);
    EXPECT_EQ(GetTrayFeedPicture(context_, 3), c.picture) << c.orientation << " " << c.machineFeed;
  }
}

TEST(TrayStatusTable, RowsAndPresetMap) {
  int count = 0;
  const TrayStatusRow* rows = GetTrayStatusTable(&count);
  EXPECT_EQ(count, 58);
  EXPECT_EQ(rows[0].controlId, 2410);
  EXPECT_EQ(rows[3].trayIndex, 28);
  EXPECT_EQ(rows[57].controlId, 2811);
  EXPECT_EQ(rows[57].trayIndex, 29);
  EXPECT_EQ(rows[58].controlId, 0);
  const OptionMapEntry* map = GetPresetOptionMap();
  EXPECT_EQ(map[0].value, 0xFFFFFFFFu);
  EXPECT_EQ(map[0].code, 118);
  EXPECT_EQ(map[16].value, 15u);
  EXPECT_EQ(map[16].code, 134);
  EXPECT_EQ(map[17].code, 0);
}

}  // namespace page_support_test
