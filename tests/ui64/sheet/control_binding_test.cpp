// Binding of the sample context's dialogs, on the package's UI resource
// module:
// - Every control record of the sample gets the live item and the node of
//   its name key and its home id, and is found again by the context's
//   lookups; on a table of controls keyed by their items (table) a coupled
//   scroll bar takes its partner's node and a home id is kept.
// - The first-use state: wdmUIStart at option 0 becomes 1 without a change
//   state, the chapter table is made with wdmChapterMax + 1 entries and the
//   modules are asked for the hook flag, brushes and cursors are made, the
//   current custom setting's name is read, every change state cleared.
// - Binding runs once per context, even when the first dialog binds no
//   node (no second snapshot, the same brushes): a module's rebinding at
//   its dialog's WM_INITDIALOG survives a second dialog, while steps 1-2
//   still run there.
// - The change-state pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "context/library_memory.h"
#include "files/context_queries.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "modules/chapters.h"
#include "support/dialog_engine_fixture.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "ui64/services/user_lists.h"
#include "ui64/sheet/control_binding.h"

namespace control_binding_test {

using ControlBinding = dialogengine::DialogEngineTest;

constexpr uint16_t kCoupledScroll = 23;

// Notifications seen by the recording module (row 0's own handler still
// answers after it).
std::vector<uint32_t> gNotifications;
int32_t RecordNotify(SettingsContext* context, uint32_t code, void* parameter, void* block) {
  gNotifications.push_back(code);
  return DefaultModuleNotify(context, code, parameter, block);
}

TEST_F(ControlBinding, EveryControlTakesTheItemAndNodeOfItsKey) {
  ASSERT_NE(context_->description, nullptr);
  PrepareDialogItems(context_, nullptr);
  DialogTable* dialogs = context_->dialogs;
  ASSERT_NE(dialogs, nullptr);
  int partners = 0;
  for (uint16_t d = 0; d < dialogs->count; ++d) {
    DialogRecord& dialog = dialogs->rows[d];
    EXPECT_EQ(FindDialog(context_, dialog.dialogId), &dialog);
    for (int i = 0; i < dialog.controlCount; ++i) {
      ControlRecord& control = dialog.controls[i];
      std::string where = std::to_string(dialog.dialogId) + "/" + std::to_string(control.controlId);
      EXPECT_EQ(FindControlByCtrlId(context_, &dialog, control.controlId), &control) << where;
      // The custom settings' maintenance list takes its selection item
      // (which has no name key) by its id.
      bool maintenanceList = dialog.dialogId == 1007 && control.controlId == 2139;
      EXPECT_EQ(control.item, maintenanceList ? FindItem(context_, 1588) : FindItemByKey(context_, control.nameKey))
          << where;
      EXPECT_EQ(control.homeId, control.controlId) << where;
      uint16_t nodeKey = control.nameKey;
      if (control.controlType == kCoupledScroll && control.partnerId != 0) {
        const ControlRecord* partner = FindControlByCtrlId(context_, &dialog, static_cast<uint16_t>(control.partnerId));
        ASSERT_NE(partner, nullptr) << where;
        nodeKey = partner->nameKey;
        ++partners;
      }
      EXPECT_EQ(control.node, GetItemNode(context_, nodeKey)) << where;
    }
  }
  EXPECT_GT(partners, 0);
}

TEST_F(ControlBinding, ControlsKeyedByTheirItems) {
  const uint16_t mediaKey = FindItem(context_, kItemMediaType)->nameKey;
  const uint16_t trayKey = FindItem(context_, kItemSelectedTray)->nameKey;
  const uint8_t* media = GetItemNode(context_, mediaKey);
  const uint8_t* tray = GetItemNode(context_, trayKey);
  ASSERT_NE(media, nullptr);
  ASSERT_NE(tray, nullptr);
  ControlRecord controls[] = {
      {.nameKey = mediaKey, .controlId = 2064, .controlType = 43},
      {.nameKey = trayKey, .controlId = 2007, .controlType = 43, .homeId = 2999},
      {.nameKey = trayKey, .controlId = 2221, .controlType = kCoupledScroll, .partnerId = 2064},
      {.nameKey = trayKey, .controlId = 2225, .controlType = kCoupledScroll, .partnerId = 4444},
      {.nameKey = 0, .controlId = 2017, .controlType = 43},
  };
  DialogRecord dialog = {1002, 0, 0x1, "XPD_IDD_BASIC", 0, controls, 0, 5, nullptr, 0};
  DialogTable table = {1, &dialog};
  UseDialogs(&table);
  PrepareDialogItems(context_, nullptr);
  struct Row {
    const char* name;
    uint16_t item;
    const uint8_t* node;
    uint16_t home;
  } rows[] = {
      {"the media choice", kItemMediaType, media, 2064},
      {"a home id kept", kItemSelectedTray, tray, 2999},
      {"a coupled scroll bar takes its partner's node", kItemSelectedTray, media, 2221},
      {"a partner not on the dialog", kItemSelectedTray, tray, 2225},
      {"no key", 0, nullptr, 2017},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(controls[i].item != nullptr ? controls[i].item->id : 0, rows[i].item) << rows[i].name;
    EXPECT_EQ(controls[i].item, rows[i].item != 0 ? FindItem(context_, rows[i].item) : nullptr) << rows[i].name;
    EXPECT_EQ(controls[i].node, rows[i].node) << rows[i].name;
    EXPECT_EQ(controls[i].homeId, rows[i].home) << rows[i].name;
  }
}

TEST_F(ControlBinding, FirstUseState) {
  SetOptionById(context_, kItemUIStart, 0);
  FreeMem(context_->work->chapterEntries);
  context_->work->chapterEntries = nullptr;
  context_->work->chapterCount = 0;
  ModuleRow(0).notify = RecordNotify;
  gNotifications.clear();
  // Custom setting 2 is current, with its name in the settings file.
  std::u16string file = GetSettingsFilePath(context_);
  CreateDirectoryW(file.substr(0, file.rfind(u'\\')).c_str(), nullptr);
  WriteIniString(GetPresetSectionName(context_), u"PresetList2Name", u"Second", file.c_str());
  SetOptionById(context_, kItemPresetNo, 121);

  PrepareDialogItems(context_, nullptr);

  SettingItem* uiStart = nullptr;
  EXPECT_EQ(GetOptionById(context_, kItemUIStart, &uiStart), 1u);
  ASSERT_NE(uiStart, nullptr);
  EXPECT_EQ(uiStart->stateGroup & kStateWriteMask, 0u);
  uint32_t capacity = 0;
  EXPECT_NE(GetChapterArray(context_, &capacity), nullptr);
  EXPECT_EQ(capacity, GetItemValue(context_, kItemChapterMax) + 1);
  EXPECT_EQ(std::count(gNotifications.begin(), gNotifications.end(), kNotifyHookFlag), 1);
  EXPECT_STREQ(GetPresetNameBuffer(context_), "Second");
  const DialogUiState& ui = context_->work->ui;
  EXPECT_NE(ui.buttonFaceBrush, nullptr);
  EXPECT_NE(ui.whiteBrush, nullptr);
  EXPECT_NE(ui.handCursor, nullptr);
  EXPECT_NE(ui.pressedCursor, nullptr);
  EXPECT_EQ(ui.buttonFaceColor, GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(IsAnyItemChanged(context_), 0);
  EXPECT_EQ(context_->work->modified, 0u);

  // Steps 1-2 again at the next call; the brushes stay those of the
  // binding.
  HBRUSH face = ui.buttonFaceBrush;
  SetOptionById(context_, kItemUIStart, 0);
  gNotifications.clear();
  PrepareDialogItems(context_, nullptr);
  EXPECT_EQ(GetOptionById(context_, kItemUIStart), 1u);
  EXPECT_EQ(gNotifications, std::vector<uint32_t>{});
  EXPECT_EQ(ui.buttonFaceBrush, face);
}

// A module that gives control 2007 of dialog 1002 another node when that
// dialog initialises.
const uint8_t* gRebound = nullptr;
LRESULT RebindAtInit(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message, WPARAM,
                     LPARAM, void*) {
  if (message != WM_INITDIALOG || control != nullptr || dialog == nullptr || dialog->dialogId != 1002) return 0;
  FindControlByCtrlId(context, dialog, 2007)->node = gRebound;
  return 0;
}

TEST_F(ControlBinding, ARebindingSurvivesTheNextDialog) {
  gRebound = GetItemNode(context_, FindItem(context_, kItemMediaType)->nameKey);
  ASSERT_NE(gRebound, nullptr);
  ModuleRow(5).dialog = RebindAtInit;
  OpenDialog(1002);
  EXPECT_EQ(Control(1002, 2007)->node, gRebound);
  OpenDialog(1003);
  EXPECT_EQ(Control(1002, 2007)->node, gRebound);
}

TEST_F(ControlBinding, ChangeStates) {
  ResetChangeStates(context_);
  EXPECT_EQ(IsAnyItemChanged(context_), 0);
  SetItemValue(context_, kItemMediaType, 3);
  EXPECT_EQ(IsAnyItemChanged(context_), 1);
  ResetChangeStates(context_);
  EXPECT_EQ(IsAnyItemChanged(context_), 0);
  EXPECT_EQ(IsAnyItemChanged(nullptr), 0);
}

}  // namespace control_binding_test
