// The engine's own commands and the sheet apply on the sample's pages:
// - PSN_APPLY: a sheet with a store button refuses and posts the store
//   command; a page that is not the first answers PSNRET_NOERROR and tells
//   nobody; the first document page sends event 326 and notification 28.
// - Command 22222 refuses an empty name (10031) and the name of custom
//   setting 0 (10024), and a "No" to the overwrite question; each refusal
//   tells the dialog UM_CONFLICTREFUSED and stores nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "items/item_ids.h"
#include "items/items.h"
#include "outside/resource_strings.h"
#include "standin/user.h"
#include "support/dialog_engine_fixture.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "ui64/sheet/engine_commands.h"

namespace engine_commands_test {

struct Seen {
  std::vector<uint32_t> notifications;
  std::vector<uint16_t> events;
  int refusals = 0;
};
Seen gSeen;

int32_t RecordNotify(SettingsContext* context, uint32_t code, void* parameter, void* block) {
  gSeen.notifications.push_back(code);
  return DefaultModuleNotify(context, code, parameter, block);
}
int32_t RecordEvent(SettingsContext*, uint16_t code, void*) {
  gSeen.events.push_back(code);
  return 0;
}
LRESULT RecordDialogEvent(SettingsContext*, DialogRecord*, ControlRecord*, UINT message, WPARAM, LPARAM, void*) {
  if (message == UM_CONFLICTREFUSED) ++gSeen.refusals;
  return 0;
}

class EngineCommands : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    ModuleRow(0).notify = RecordNotify;
    ModuleRow(0).event = RecordEvent;
    ModuleRow(0).dialog = RecordDialogEvent;
    gSeen = {};
    standin::ClearMessageBoxJournal();
  }
  bool Told(uint32_t code) const {
    return std::find(gSeen.notifications.begin(), gSeen.notifications.end(), code) != gSeen.notifications.end();
  }
  std::u16string Text(uint16_t id) {
    WCHAR text[1025] = {};
    LoadResString(context_, id, text, 1025, 0);
    return text;
  }
};

TEST_F(EngineCommands, ApplyRunsOnceOnTheFirstPage) {
  HWND first = OpenPage(1002);
  HWND second = OpenPage(1003);
  RunPosted(first);
  RunPosted(second);
  ASSERT_EQ(context_->work->ui.firstPageId, 1002u);

  // A store button on the sheet: the store command goes first.
  AddChangeBits(context_, kChangeSheetHasStore);
  EXPECT_EQ(ApplySheetPage(context_, Dialog(1002), first), PSNRET_INVALID_NOCHANGEPAGE);
  MSG posted = {};
  ASSERT_TRUE(PeekMessageW(&posted, first, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(posted.wParam), IDC_SAVEANDOK);
  ClearChangeBits(context_, kChangeSheetHasStore);

  context_->work->ui.sheetOk = 0;
  EXPECT_EQ(ApplySheetPage(context_, Dialog(1003), second), PSNRET_NOERROR);
  EXPECT_EQ(context_->work->ui.sheetOk, 1);
  EXPECT_TRUE(gSeen.events.empty());
  EXPECT_FALSE(Told(kNotifyDocumentApplied));

  EXPECT_EQ(ApplySheetPage(context_, Dialog(1002), first), PSNRET_NOERROR);
  EXPECT_EQ(gSeen.events, std::vector<uint16_t>{kEventDocumentApply});
  EXPECT_TRUE(Told(kNotifyDocumentApplied));
  EXPECT_EQ(GetItemValue(context_, kItemUIStart), 1u);
  EXPECT_EQ(context_->work->ui.applyInProgress, 0);
}

TEST_F(EngineCommands, NamedStoreRefusals) {
  std::u16string ini = GetSettingsFilePath(context_);
  CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
  const WCHAR* section = context_->work->printerName;
  WriteIniString(section, u"Count", u"3", ini.c_str());
  WriteIniString(section, u"PresetList0Name", u"Default", ini.c_str());
  WriteIniString(section, u"PresetList1Name", u"One", ini.c_str());
  WriteIniString(section, u"PresetList2Name", u"Two", ini.c_str());
  HWND page = OpenPage(1002);
  RunPosted(page);
  struct Case {
    const char16_t* name;
    ULONG_PTR current;
    uint16_t message;
  } cases[] = {{u"", 119, kMessageNameEmpty},
               {u"Default", 119, kMessageNameInUse},
               {u"Default", 120, kMessageNameInUse},
               {u"Two", 120, kMessageOverwritePreset}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    gSeen = {};
    standin::ClearMessageBoxJournal();
    standin::QueueMessageBoxAnswer(IDNO);
    SetItemString(context_, FindItem(context_, 946), c.name);
    SetOptionById(context_, kItemPresetNo, c.current);
    AddChangeBits(context_, kChangeSheetHasStore);
    EXPECT_EQ(RunEngineCommand(context_, Dialog(1002), page, IDC_SAVENAMEDANDOK, IDC_SAVENAMEDANDOK, 0), 0);
    auto boxes = standin::MessageBoxJournal();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(Text(c.message)), std::u16string::npos);
    EXPECT_EQ(gSeen.refusals, 1);
    EXPECT_EQ(GetOptionById(context_, kItemPresetNo), c.current);
    EXPECT_NE(GetChangeBits(context_) & kChangeSheetHasStore, 0u);
    MSG posted = {};
    EXPECT_FALSE(PeekMessageW(&posted, page, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
  }
  ClearChangeBits(context_, kChangeSheetHasStore);
}

}  // namespace engine_commands_test
