// Sub-dialogs opened for real on the sample context while the UI script
// plays the user:
// - Modal table: OK keeps every setting changed inside (notification 35,
//   PSM_CHANGED to the owner's sheet unless the dialog is 1020, the owner
//   page refreshed), Cancel gives them back (notification 34); the
//   modal-open flag holds while the dialog runs; the current dialog is the
//   owner's again afterwards.
// - An id without a record answers 0 with settings and current dialog put
//   back; without the UI resource module the answer is -1 and nothing shows.
// - Kind 16 opens the 0x10 records as one sheet at the requested page, a
//   0x20 record whose name key is constrained left out; a 0x20 record opens
//   the sheet of the 0x20 records captioned with string 5001; Cancel there
//   gives every setting back.
// - The in-use check of settings files marks and unmarks every listed file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "ui64/sheet/control_binding.h"
#include "outside/resource_strings.h"
#include "standin/user.h"
#include "support/dialog_engine_fixture.h"
#include "files/context_queries.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "ui64/sheet/item_dialogs.h"

namespace item_dialogs_test {

using dialogengine::DialogEngineTest;

std::vector<uint32_t> gNotifications;

int32_t RecordNotify(SettingsContext* context, uint32_t code, void* parameter, void* block) {
  if (code == kNotifySubDialogKept || code == kNotifySubDialogDropped) gNotifications.push_back(code);
  return DefaultModuleNotify(context, code, parameter, block);
}

constexpr uint16_t kOwnerPage = 1002;
constexpr uint16_t kSubDialog = 1013;
constexpr uint16_t kStatusDialog = 1020;

class ItemDialogs : public DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    dialogs_[0] = {kOwnerPage, 0, 0x1, "XPD_IDD_BASIC", 0, nullptr, 0, 0, nullptr, 0};
    dialogs_[1] = {kSubDialog, 0, 0x0, "XPD_IDD_DIALOG_UNIT", 0, nullptr, 0, 0, nullptr, 0};
    dialogs_[2] = {kStatusDialog, 0, 0x0, "XPD_IDD_DIALOG_STATUS", 0, nullptr, 0, 0, nullptr, 0};
    // Sub-pages: two of the 0x10 group and the group's 0x20 record (the
    // sample's page templates are child windows, as pages must be).
    dialogs_[3] = {1001, 0, 0x10, "XPD_IDD_PRESET", 0, nullptr, 0, 0, nullptr, 0};
    dialogs_[4] = {1003, 0, 0x10, "XPD_IDD_EDIT", 0, nullptr, 0, 0, nullptr, 0};
    dialogs_[5] = {1004, 0, 0x30, "XPD_IDD_FINISH", 0, nullptr, 0, 0, nullptr, 0};
    UseDialogs(&table_);
    // The owner sheet's first page runs the sheet-level apply, never a
    // sub-page.
    context_->work->ui.firstPageId = kOwnerPage;
    ModuleRow(0).notify = RecordNotify;
    gNotifications.clear();
    // The working folder, where the model settings file lies.
    std::u16string ini = GetSettingsFilePath(context_);
    CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
    standin::ClearSessionJournals();
  }
  void TearDown() override {
    standin::SetUiScript({});
    DialogEngineTest::TearDown();
  }

  // A step that changes two settings inside the dialog.
  standin::UiStep ChangeSettings(uint16_t expectedDialog) {
    return standin::UiCall([this, expectedDialog] {
      EXPECT_EQ(context_->dialogId, expectedDialog);
      SetItemValue(context_, kItemCopies, 9);
      SetItemValue(context_, kItemPresetNo, kNoPresetOption);
    });
  }

  DialogRecord dialogs_[6];
  DialogTable table_ = {6, dialogs_};
};

TEST_F(ItemDialogs, ModalDialogKeepsOrGivesBackItsSettings) {
  struct Case {
    const char* name;
    uint16_t dialogId;
    const char* close;
    int result;
    uint32_t told;
    bool marksSheet;
  };
  const Case cases[] = {
      {"OK keeps and marks the sheet", kSubDialog, "ENTER", IDOK, kNotifySubDialogKept, true},
      {"Cancel gives back", kSubDialog, "ESCAPE", IDCANCEL, kNotifySubDialogDropped, false},
      {"OK in the status dialog marks nothing", kStatusDialog, "ENTER", IDOK, kNotifySubDialogKept, false},
  };
  HWND owner = OpenPage(kOwnerPage);
  RunPosted(owner);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetItemValue(context_, kItemCopies, 1);
    ULONG_PTR preset = GetItemValue(context_, kItemPresetNo);
    context_->dialogId = kOwnerPage;
    gNotifications.clear();
    standin::JournalMessages(Frame());
    bool modalWhileOpen = false;
    standin::SetUiScript({ChangeSettings(c.dialogId), standin::UiCall([&] {
                            modalWhileOpen = (Dialog(c.dialogId)->state & 1) != 0;
                          }),
                          standin::UiStepOf("key", {c.close})});
    EXPECT_EQ(OpenItemDialog(context_, kItemDialogSingle, c.dialogId, owner), c.result);
    EXPECT_EQ(standin::UiScriptFailure(), "");
    EXPECT_TRUE(modalWhileOpen);
    EXPECT_EQ(Dialog(c.dialogId)->state & 1, 0u);
    EXPECT_EQ(context_->dialogId, kOwnerPage);
    EXPECT_EQ(gNotifications, std::vector<uint32_t>{c.told});
    bool kept = c.told == kNotifySubDialogKept;
    EXPECT_EQ(GetItemValue(context_, kItemCopies), kept ? 9u : 1u);
    EXPECT_EQ(GetItemValue(context_, kItemPresetNo), kept ? static_cast<ULONG_PTR>(kNoPresetOption) : preset);
    std::vector<UINT> frame = standin::JournalledMessages(Frame());
    EXPECT_EQ(std::count(frame.begin(), frame.end(), static_cast<UINT>(PSM_CHANGED)), c.marksSheet ? 1 : 0);
    standin::ClearMessageJournal();
  }
}

TEST_F(ItemDialogs, IdWithoutRecordPutsEverythingBack) {
  context_->dialogId = kOwnerPage;
  SetItemValue(context_, kItemCopies, 3);
  EXPECT_EQ(OpenItemDialog(context_, kItemDialogSingle, 4999, nullptr), 0);
  EXPECT_EQ(context_->dialogId, kOwnerPage);
  EXPECT_EQ(GetItemValue(context_, kItemCopies), 3u);
  EXPECT_TRUE(gNotifications.empty());
}

TEST_F(ItemDialogs, SubPagesOpenAsOneSheetAtTheRequestedPage) {
  // A name key whose own condition holds on the sample's settings makes
  // the 0x20 record constrained.
  uint16_t constrained = 0;
  for (uint16_t key = 1; key < 4000 && constrained == 0; ++key) {
    if (IsItemIdConstrained(context_, key) != 0) constrained = key;
  }
  struct Case {
    const char* name;
    uint16_t ownKey;
    std::vector<WORD> pages;
  };
  std::vector<Case> cases = {{"every record of the group", 0, {1001, 1003, 1004}}};
  if (constrained != 0) cases.push_back({"the constrained 0x20 record left out", constrained, {1001, 1003}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_[5].nameKey = c.ownKey;
    standin::ClearSessionJournals();
    standin::SetUiScript({ChangeSettings(1003), standin::UiStepOf("ok", {})});
    EXPECT_EQ(OpenItemDialog(context_, kItemDialogSubPages, 1003, nullptr), 1);
    EXPECT_EQ(standin::UiScriptFailure(), "");
    auto sheets = standin::PropertySheetJournal();
    ASSERT_EQ(sheets.size(), 1u);
    std::vector<WORD> pages;
    for (const auto& page : sheets[0].pages) pages.push_back(page.templateId);
    EXPECT_EQ(pages, c.pages);
    ASSERT_FALSE(sheets[0].shownOrder.empty());
    EXPECT_EQ(sheets[0].shownOrder[0], 1u) << "starts at the requested page";
    EXPECT_EQ(sheets[0].caption, std::u16string(context_->work->printerName));
    EXPECT_EQ(GetItemValue(context_, kItemCopies), 9u);
  }
  EXPECT_NE(constrained, 0) << "the sample has no constrained name key";
}

TEST_F(ItemDialogs, OwnSheetIsCaptionedAndCancelGivesBack) {
  SetItemValue(context_, kItemCopies, 2);
  standin::SetUiScript({ChangeSettings(1004), standin::UiStepOf("cancel", {})});
  EXPECT_EQ(OpenItemDialog(context_, kItemDialogSingle, 1004, nullptr), 0);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  auto sheets = standin::PropertySheetJournal();
  ASSERT_EQ(sheets.size(), 1u);
  ASSERT_EQ(sheets[0].pages.size(), 1u);
  EXPECT_EQ(sheets[0].pages[0].templateId, 1004);
  WCHAR caption[260] = {};
  LoadResString(context_, 5001, caption, 260, 0);
  EXPECT_NE(caption[0], 0);
  EXPECT_EQ(sheets[0].caption, std::u16string(caption));
  EXPECT_EQ(GetItemValue(context_, kItemCopies), 2u);
  // (The colour-matching module answers the dropped 0x20 dialog with a
  // kept notification of its own.)
  ASSERT_FALSE(gNotifications.empty());
  EXPECT_EQ(gNotifications[0], kNotifySubDialogDropped);
  EXPECT_EQ(std::count(gNotifications.begin(), gNotifications.end(), kNotifySubDialogDropped), 1);
}

TEST_F(ItemDialogs, InUseCheckLeavesEveryMarkCleared) {
  const WCHAR* section = GetPresetSectionName(context_);
  const WCHAR* ini = GetSettingsFilePath(context_);
  std::u16string folder = u"C:\\inuse";
  CreateDirectoryW(folder.c_str(), nullptr);
  std::u16string listed[] = {folder + u"\\p0.kst", folder + u"\\p1.kst", folder + u"\\q0.kst"};
  std::u16string other = folder + u"\\other.kst";
  for (const auto& file : listed) WriteIniString(u"TPLX", u"USED", u"0", file.c_str());
  WriteIniString(u"TPLX", u"USED", u"0", other.c_str());
  WriteIniString(section, u"Count", u"2", ini);
  WriteIniString(section, u"PresetList0", listed[0].c_str(), ini);
  WriteIniString(section, u"PresetList1", listed[1].c_str(), ini);
  WriteIniString(section, u"QualityCount", u"1", ini);
  WriteIniString(section, u"QualityList0", listed[2].c_str(), ini);
  EXPECT_EQ(IsSettingsFileInUse(context_, listed[1].c_str()), 1);
  EXPECT_EQ(IsSettingsFileInUse(context_, listed[2].c_str()), 1);
  EXPECT_EQ(IsSettingsFileInUse(context_, other.c_str()), 0);
  for (const auto& file : listed) EXPECT_EQ(ReadIniInt(u"TPLX", u"USED", -1, file.c_str()), 0);
  EXPECT_EQ(ReadIniInt(u"TPLX", u"USED", -1, other.c_str()), 0);
}

// The suite without the package's UI resource module.
inline constexpr char kNoModule[] = "";
class WithoutUiModule : public uiservices::UiServicesTest<kNoModule> {};

TEST_F(WithoutUiModule, NothingShows) {
  standin::ClearSessionJournals();
  standin::SetUiScript({});
  EXPECT_EQ(OpenItemDialog(context_, kItemDialogSingle, 1013, nullptr), -1);
  EXPECT_TRUE(standin::PropertySheetJournal().empty());
  EXPECT_TRUE(standin::FileDialogJournal().empty());
}

}  // namespace item_dialogs_test
