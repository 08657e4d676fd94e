// The interface DLL's settings-file forms, with its table of replaceable
// operations in force (the first open put it there).
// - Header: a file of another major version read from the dialog shows
//   10023 with its path and changes nothing; a program's read is silent.
// - Locks: a file that would change the locked tray shows 12041, status 3,
//   the settings unchanged.
// - Job control: the read takes the user code (mask 1) and sends the job
//   values (mask 0x789e) before the settings-state merge.
// - Work file: flags 0 write "TPLXKsdSection" with only preset items and
//   the header, under the driver name, the printer name put back.
// - CopyDefaultKstItems writes only with SaveDeviceSetup on.
#include "ui64/services/interface_settings_files.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "context/context.h"
#include "context/library_ops.h"
#include "context/model.h"
#include "files/settings_files.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "standin/user.h"
#include "support/job_control_double.h"
#include "support/ui_services_fixture.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "system/printer_names.h"
#include "ui64/services/data_folders.h"
#include "ui64/entry/interface_library_ops.h"
#include "win/profile.h"
#include "win/registry.h"

namespace interface_settings_files_test {

// Inline constexpr because it is a template argument of the fixture below; the message boxes these
// tests read back come through the fixture set up with it.
inline constexpr char kMessages[] = "UITESTMS.DLL";
// The one settings file every test saves, edits and reads back; SetUp creates its folder and
// deletes it so no earlier test's edits carry over.
const std::u16string kFile = u"C:\\kst\\saved.kst";

class InterfaceSettingsFiles : public uiservices::UiServicesTest<kMessages> {
 protected:
  // Both folders must exist before any save or transfer writes into them, and deleting kFile first
  // means every read sees only what this test saved.
  void SetUp() override {
    UiServicesTest::SetUp();
    CreateDirectoryW(u"C:\\kst", nullptr);
    WCHAR work[MAX_PATH] = {};
    GetWorkFolder(work, MAX_PATH, context_);
    CreateDirectoryW(work, nullptr);
    DeleteFileW(kFile.c_str());
  }
  // Clears the tray lock one test sets and reinstalls the interface's operations table, so a test
  // that stops early after swapping the merge hook cannot leave the swap in place.
  void TearDown() override {
    SetItemValue(context_, kItemLockSourceTray, 0);
    SetLibraryOps(GetInterfaceLibraryOps());
    UiServicesTest::TearDown();
  }
  // The ini section the saved settings sit under; tests change the file by writing KstVersion or
  // an item's key into it.
  std::u16string DriverSection() { return GetDriverName(context_); }
  std::vector<standin::MessageBoxRecord> Boxes() { return standin::MessageBoxJournal(); }
};

TEST_F(InterfaceSettingsFiles, RefusedHeaderIsShownToTheDialogOnly) {
  ASSERT_EQ(SaveSettingsFile(printer_, kFile.c_str(), 0, context_), 1);
  uint32_t own = ModelNumber(context_->model, kModelSettingsFileVersion);
  // A version 100 above the model's own, so the header check cannot accept it: own 3 becomes
  // "103".
  std::string other = std::to_string(own + 100);
  WriteIniString(DriverSection().c_str(), u"KstVersion", std::u16string(other.begin(), other.end()).c_str(),
                 kFile.c_str());
  ULONG_PTR tray = GetItemValue(context_, kItemSelectedTray);
  // The tray entry is changed too, so a tray still equal to the old value after the read shows
  // that nothing from the file was applied.
  WriteIniString(DriverSection().c_str(), GetItemKeyName(context_, kItemSelectedTray), u"4321", kFile.c_str());

  ReadSettingsFile(printer_, kFile.c_str(), kTransferRead, context_);
  EXPECT_EQ(GetSettingFileStatus(context_), kSettingFileReadFailed);
  EXPECT_EQ(GetItemValue(context_, kItemSelectedTray), tray);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(u"Refused: " + kFile), std::u16string::npos);

  standin::ClearMessageBoxJournal();
  // Adding kTransferProgram marks a program's read: the same failed status, but no box is shown.
  ReadSettingsFile(printer_, kFile.c_str(), kTransferRead | kTransferProgram, context_);
  EXPECT_EQ(GetSettingFileStatus(context_), kSettingFileReadFailed);
  EXPECT_TRUE(Boxes().empty());
  // The default-preset install's own check passes no message switch.
  EXPECT_EQ(CheckSettingFileHeader(kFile.c_str(), DriverSection().c_str(), kTransferRead, 0, context_, nullptr,
                                   nullptr, 0, 1),
            0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(InterfaceSettingsFiles, LockedTrayRefusesTheFile) {
  ASSERT_EQ(SaveSettingsFile(printer_, kFile.c_str(), 0, context_), 1);
  ULONG_PTR tray = GetItemValue(context_, kItemSelectedTray);
  // Any value but the current one makes the file change the tray: 8 if the tray is 7, otherwise 7.
  WriteIniString(DriverSection().c_str(), GetItemKeyName(context_, kItemSelectedTray),
                 tray == 7 ? u"8" : u"7", kFile.c_str());
  SetItemValue(context_, kItemLockSourceTray, 1);
  // With the source tray locked, the read answers 0 rather than applying the file.
  EXPECT_EQ(ReadSettingsFile(printer_, kFile.c_str(), kTransferRead, context_), 0);
  EXPECT_EQ(GetSettingFileStatus(context_), kSettingFileLocked);
  EXPECT_EQ(GetItemValue(context_, kItemSelectedTray), tray);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(u"Locked: " + kFile), std::u16string::npos);
}

// The job-control log's length when the settings-state merge ran.
std::vector<size_t> gLogAtMerge;
// The recording hook is a free function with no captures, so it reaches the test's double through
// this global; the test clears it at the end.
jobcontroldouble::ScriptedJobControl* gJobControl = nullptr;
// Records how long the log was, then forwards to the interface's own merge so the read's result is
// unchanged.
int RecordingApply(SettingsContext* context, const DEVMODEW* devmode, uint32_t flags) {
  gLogAtMerge.push_back(gJobControl->Log().size());
  return GetInterfaceLibraryOps()->applySettingsState(context, devmode, flags);
}

TEST_F(InterfaceSettingsFiles, ReadExchangesJobValuesBeforeTheMerge) {
  jobcontroldouble::ScriptedJobControl jobControl(world_->root());
  gJobControl = &jobControl;
  gLogAtMerge.clear();
  ASSERT_EQ(SaveSettingsFile(printer_, kFile.c_str(), 0, context_), 1);
  // Copies the interface's table and replaces only the merge; the original is reinstalled right
  // after the read, before any assertion can end the test.
  LibraryOps ops = *GetInterfaceLibraryOps();
  ops.applySettingsState = RecordingApply;
  SetLibraryOps(&ops);
  jobControl.ClearLog();
  EXPECT_EQ(ReadSettingsFile(printer_, kFile.c_str(), kTransferRead, context_), 1);
  SetLibraryOps(GetInterfaceLibraryOps());
  std::vector<std::string> log = jobControl.Log();
  // Both start at log.size(), meaning not found; the loop records the first index of each kind of
  // call.
  size_t firstQuery = log.size();
  size_t firstSet = log.size();
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].rfind("QueryAvailability", 0) == 0 && firstQuery == log.size()) firstQuery = i;
    if (log[i].rfind("SetValue", 0) == 0 && firstSet == log.size()) firstSet = i;
  }
  ASSERT_LT(firstQuery, log.size());
  ASSERT_LT(firstSet, log.size());
  // The user-code query must come before the first job value is sent.
  EXPECT_LT(firstQuery, firstSet);
  ASSERT_FALSE(gLogAtMerge.empty());
  // The merge saw more entries than the index of the first SetValue, so it ran after that call: a
  // SetValue at index 4 needs a log length of at least 5 at the merge.
  EXPECT_GT(gLogAtMerge.back(), firstSet);
  // The read must restore the printer name, whatever name it used while it worked.
  EXPECT_EQ(std::u16string(context_->work->printerName), uiservices::kPrinterName);
  gJobControl = nullptr;
}

TEST_F(InterfaceSettingsFiles, WorkFileHoldsThePresetItems) {
  WCHAR work[MAX_PATH] = {};
  ASSERT_TRUE(BuildWorkFolderPath(work, MAX_PATH, kSettingWorkFileName, context_));
  // The work file is deleted first so the section checked below can only come from this transfer.
  DeleteFileW(work);
  EXPECT_EQ(TransferSettingFile(printer_, kFile.c_str(), 0, context_), 1);
  EXPECT_EQ(std::u16string(context_->work->printerName), uiservices::kPrinterName);

  // The allowed keys: the four header keys, plus each item whose stateGroup has bit 0x4 or 0x8, by
  // its key name and by its id in decimal.
  std::set<std::u16string> presetKeys = {u"KstVersion", u"KstMachine", u"KstLanguage", u"KstOSKind"};
  for (uint16_t i = 0; i < context_->items->count; ++i) {
    const SettingItem& row = context_->items->rows[i];
    if ((row.stateGroup & 0xC) == 0) continue;
    if (row.extra != nullptr && row.extra->keyName != nullptr) presetKeys.insert(row.extra->keyName);
    std::string id = std::to_string(row.id);
    presetKeys.insert(std::u16string(id.begin(), id.end()));
  }
  // GetPrivateProfileSectionW fills the buffer with NUL-terminated key=value strings and ends the
  // list with an empty string, which the loop below stops at.
  std::vector<WCHAR> text(65536);
  DWORD length = GetPrivateProfileSectionW(u"TPLXKsdSection", text.data(), static_cast<DWORD>(text.size()), work);
  ASSERT_GT(length, 0u);
  int keys = 0;
  bool header = false;
  for (const WCHAR* line = text.data(); *line != 0; line += std::char_traits<char16_t>::length(line) + 1) {
    std::u16string entry(line);
    std::u16string key = entry.substr(0, entry.find(u'='));
    EXPECT_TRUE(presetKeys.count(key) == 1) << std::string(key.begin(), key.end());
    if (key == u"KstVersion") header = true;
    ++keys;
  }
  EXPECT_TRUE(header);
  // More than four entries, so the section holds at least one entry beyond what the four header
  // keys alone could fill.
  EXPECT_GT(keys, 4);
}

// DefaultKst in the driver ini's language section names the target; for SaveDeviceSetup 0 and then
// 1, the copy answers 1 both times but leaves a KstVersion in the target only when the switch is
// 1.
TEST_F(InterfaceSettingsFiles, DefaultKstCopyFollowsTheRegistrySwitch) {
  const std::u16string target = u"C:\\kst\\default.kst";
  const WCHAR* lang = GetLanguageSectionName(context_);
  WriteIniString(lang, u"DefaultKst", target.c_str(), GetDriverIniFilePath(context_));
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"Software\\ZANTO\\TplxDrvCustomSetup", &key), ERROR_SUCCESS);
  for (DWORD on : {0u, 1u}) {
    // Each pass deletes the target so a file written by the 1 pass cannot count for another pass.
    DeleteFileW(target.c_str());
    RegSetValueExW(key, u"SaveDeviceSetup", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    EXPECT_EQ(CopyDefaultKstItems(context_), 1);
    // -1 is the default for a missing key, so any other value means the copy wrote the header.
    EXPECT_EQ(ReadIniInt(lang, u"KstVersion", -1, target.c_str()) != -1, on == 1) << on;
  }
  // Removes the switch and the DefaultKst entry again so later tests see neither.
  RegDeleteValueW(key, u"SaveDeviceSetup");
  RegCloseKey(key);
  WriteIniString(lang, u"DefaultKst", nullptr, GetDriverIniFilePath(context_));
}

}  // namespace interface_settings_files_test
