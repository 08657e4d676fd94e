// The file dialogs on the sample context, the system's dialogs played by
// the UI script:
// - Flags by the launching control (multiple selection, save, open) and
//   the spool folder's classic template.
// - The walk over a file buffer: counts, the folder of a multiple
//   selection, a drive root.
// - Save targets: 258 characters pass, 259 give message 10024, an existing
//   read-only settings file gives 374, a new file passes; the settings
//   file (also spelt with "/" and in capitals, or by a second name) and a
//   new file of the
//   driver folder are the driver's own, a custom setting's file is its
//   own: each refused with its message.
// - Settings files chosen: three files with the second refused give 0,
//   count 3, the third not read and the settings as before; the preset
//   import's dialog leaves the reading to the import; a multiple selection
//   reads each file in order and remembers its folder; a file in a drive
//   root remembers the root with its backslash.
// - The stamp image whose file is gone: the old path stays, the dialog
//   starts in Documents from Vista on and in the system folder before.
// - The profile kind: pattern, two filter entries, its own remembered
//   folder, a refused file (message 10077) leaves the item alone.
// - The spool folder: missing values created empty and the Windows temp
//   folder as start; an empty name stores the folder shown (machine-wide
//   with the all-printers switch, else in printer data), the Windows temp
//   folder as an empty value.
// - Save (5001) then load (5002) round-trips the settings through the
//   chosen file, the billing code with them; after the load the basic
//   page's billing-code label shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/settings_files.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/paper_values.h"
#include "outside/resource_strings.h"
#include "standin/user.h"
#include "standin/world.h"
#include "support/dialog_engine_fixture.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/printer_names.h"
#include "system/printer_data.h"
#include "system/registry_values.h"
#include "ui64/services/control_items.h"
#include "ui64/services/driver_data.h"
#include "ui64/services/edit_state.h"
#include "ui64/services/save_targets.h"
#include "ui64/services/user_lists.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/features/color_matching.h"
#include "ui64/sheet/file_dialogs.h"
#include "ui64/sheet/item_dialogs.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/shell.h"
#include "win/spool.h"

namespace file_dialogs_test {

using dialogengine::DialogEngineTest;

std::u16string Text(const WCHAR* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

class FileDialogs : public DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    std::u16string ini = GetSettingsFilePath(context_);
    CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
    standin::ClearSessionJournals();
    context_->work->ui.lastCommandId = 0;
  }
  void TearDown() override {
    standin::SetUiScript({});
    DialogEngineTest::TearDown();
  }

  std::u16string String(uint16_t id) {
    WCHAR text[1025] = {};
    LoadResString(context_, id, text, 1025, 0);
    return text;
  }
  // Whether the one message box shown says string `id` (up to its "%s").
  bool ShowedOnly(uint16_t id) {
    auto boxes = standin::MessageBoxJournal();
    std::u16string said = String(id);
    said.resize(std::min(said.size(), said.find(u"%s")));
    return boxes.size() == 1 && !said.empty() && boxes[0].text.find(said) != std::u16string::npos;
  }
  std::u16string Remembered(const WCHAR* key) {
    WCHAR value[MAX_PATH] = {};
    ReadIniString(GetPrinterName(context_), key, u"", value, MAX_PATH, GetSettingsFilePath(context_));
    return value;
  }
  // A settings file of the current settings.
  void MakeSettingsFile(const std::u16string& path) {
    ASSERT_EQ(SaveSettingsFile(context_->printer, path.c_str(), 0, context_), 1);
  }
  static std::u16string WindowText(HWND window) {
    WCHAR text[1025] = {};
    GetWindowTextW(window, text, 1025);
    return text;
  }
  static void MakeFolder(const std::u16string& path) { CreateDirectoryW(path.c_str(), nullptr); }
  static void WriteFileBytes(const std::u16string& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  static std::string ReadFileBytes(const std::u16string& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string bytes(1 << 16, '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
  }
};

TEST_F(FileDialogs, FlagsFollowTheLaunchingControl) {
  struct Case {
    uint16_t lastCommand;
    uint16_t dialogId;
    DWORD flags;
  };
  const Case cases[] = {
      {2142, 4001, 0x81224}, {3241, 4009, 0x80826}, {2705, 4002, 0x80826}, {2033, 4002, 0x80826},
      {2042, 4002, 0x80826}, {0, 4001, 0x81024},    {3242, 4003, 0x81024}, {2142, 4015, 0x64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lastCommand) + " " + std::to_string(c.dialogId));
    FileDialogBlock block = {};
    context_->work->ui.lastCommandId = c.lastCommand;
    ASSERT_NE(Dialog(c.dialogId), nullptr);
    PrepareFileDialog(context_, Dialog(c.dialogId), &block);
    EXPECT_EQ(block.ofn.Flags, c.flags);
  }
  EXPECT_TRUE(IsBrowseDialog(Dialog(4015)));
  EXPECT_TRUE(IsNotBrowseDialog(Dialog(1002)));
}

TEST_F(FileDialogs, WalkOverTheFileBuffer) {
  const WCHAR multiple[] = u"C:\\data\0a.kst\0b.kst\0";
  const WCHAR root[] = u"D:\\\0x.kst\0";
  EXPECT_EQ(CountChosenFileNames(multiple, 1025), 2);
  // A single path in the dialog's zero-filled buffer.
  WCHAR single[1025] = u"C:\\data\\a.kst";
  EXPECT_EQ(CountChosenFileNames(single, 1025), 1);
  EXPECT_EQ(CountChosenFileNames(u"", 1025), 0);
  WCHAR folder[1025];
  WCHAR name[1025];
  EXPECT_EQ(GetChosenFileFolder(multiple, folder), 8);
  EXPECT_EQ(Text(folder), u"C:\\data\\");
  EXPECT_EQ(GetNextChosenFileName(multiple + 8, name), 6);
  EXPECT_EQ(Text(name), u"a.kst");
  EXPECT_EQ(GetNextChosenFileName(multiple + 14, name), 6);
  EXPECT_EQ(GetNextChosenFileName(multiple + 20, name), 0);
  EXPECT_EQ(GetChosenFileFolder(root, folder), 4);
  EXPECT_EQ(Text(folder), u"D:\\");
}

TEST_F(FileDialogs, SaveTargets) {
  MakeFolder(u"C:\\targets");
  std::u16string readOnly = u"C:\\targets\\locked.kst";
  WriteIniString(GetPrinterName(context_), u"Readonly", u"1", readOnly.c_str());
  std::u16string base = u"C:\\targets\\";
  auto ofLength = [&](size_t length) { return base + std::u16string(length - base.size() - 4, u'n') + u".kst"; };
  const std::u16string settingsFile = GetSettingsFilePath(context_);
  std::u16string otherSpelling = settingsFile;
  for (char16_t& c : otherSpelling) c = c == u'\\' ? u'/' : (c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c);
  WCHAR driverFolderFile[MAX_PATH] = {};
  ASSERT_TRUE(BuildDriverFolderPath(driverFolderFile, MAX_PATH, u"new.kst", context_->printer));
  // A custom setting listed with its file.
  const std::u16string presetFile = u"C:\\targets\\listed.kst";
  MakeSettingsFile(presetFile);
  WriteIniString(GetPrinterName(context_), u"PresetList0", presetFile.c_str(), settingsFile.c_str());
  WriteIniString(GetPrinterName(context_), u"Count", u"1", settingsFile.c_str());
  ASSERT_TRUE(CreateHardLinkW(u"C:\\targets\\link.kst", settingsFile.c_str(), nullptr)) << GetLastError();
  struct Case {
    const char* name;
    std::u16string path;
    int accepted;
    uint16_t message;
  };
  const Case cases[] = {
      {"258 characters", ofLength(258), 1, 0},
      {"259 characters", ofLength(259), 0, 10024},
      {"read-only settings file", readOnly, 0, 374},
      {"new file", u"C:\\targets\\new.kst", 1, 0},
      {"empty", u"", 0, 0},
      {"the settings file", settingsFile, 0, kMessageDriverOwnFile},
      {"the settings file spelt otherwise", otherSpelling, 0, kMessageDriverOwnFile},
      {"a second name of the settings file", u"C:\\targets\\link.kst", 0, kMessageDriverOwnFile},
      {"a new file of the driver folder", driverFolderFile, 0, kMessageDriverOwnFile},
      {"a custom setting's own file", presetFile, 0, kMessageTargetIsPresetFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::ClearMessageBoxJournal();
    EXPECT_EQ(CheckKstSaveTarget(nullptr, context_, c.path.c_str()), c.accepted);
    if (c.message != 0) {
      EXPECT_TRUE(ShowedOnly(c.message));
    } else {
      EXPECT_TRUE(standin::MessageBoxJournal().empty());
    }
  }
}

// The check of chosen settings files stops at the first one it cannot
// read. The custom settings' Load... does not run it: the import reads
// each file itself and names the cause of each refusal, so its dialog
// takes all three, reads none and keeps the settings.
TEST_F(FileDialogs, ImportStopsAtTheFirstRefusedFile) {
  MakeFolder(u"C:\\data");
  MakeSettingsFile(u"C:\\data\\a.kst");
  // An empty file holds no settings section: the read refuses it.
  WriteFileBytes(u"C:\\data\\b.kst", "");
  MakeSettingsFile(u"C:\\data\\c.kst");
  std::string third = ReadFileBytes(u"C:\\data\\c.kst");
  SetItemValue(context_, kItemCopies, 4);
  const std::u16string chosen(u"C:\\data\0a.kst\0b.kst\0c.kst\0", 26);
  WCHAR buffer[kFileDialogChars] = {};
  std::copy(chosen.begin(), chosen.end(), buffer);
  EXPECT_EQ(ValidateChosenSettingsFiles(nullptr, context_, nullptr, buffer), 0);
  EXPECT_EQ(static_cast<int>(GetOpenFileCount(context_)), 3);
  EXPECT_EQ(GetItemValue(context_, kItemCopies), 4u);
  EXPECT_EQ(ReadFileBytes(u"C:\\data\\c.kst"), third) << "the third file was not read";

  context_->work->ui.lastCommandId = 2142;
  standin::SetUiScript({standin::UiStepOf("files", {"C:\\data", "a.kst", "b.kst", "c.kst"})});
  EXPECT_EQ(OpenItemDialog(context_, kItemDialogSingle, 4001, nullptr), 1);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_EQ(static_cast<int>(GetOpenFileCount(context_)), 3);
  EXPECT_EQ(GetItemValue(context_, kItemCopies), 4u);
  EXPECT_EQ(Remembered(u"OpenFilePath"), u"C:\\data");
}

TEST_F(FileDialogs, ImportReadsEachFileAndRemembersItsFolder) {
  MakeFolder(u"C:\\data");
  MakeFolder(u"D:\\");
  MakeSettingsFile(u"C:\\data\\a.kst");
  MakeSettingsFile(u"C:\\data\\b.kst");
  MakeSettingsFile(u"D:\\x.kst");
  context_->work->ui.lastCommandId = 2142;
  standin::SetUiScript({standin::UiStepOf("files", {"C:\\data", "a.kst", "b.kst"})});
  EXPECT_EQ(OpenItemDialog(context_, kItemDialogSingle, 4001, nullptr), 1);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_EQ(static_cast<int>(GetOpenFileCount(context_)), 2);
  EXPECT_EQ(Remembered(u"OpenFilePath"), u"C:\\data");
  WCHAR* import = GetImportPathBuffer(context_);
  EXPECT_EQ(Text(import), u"C:\\data");
  EXPECT_EQ(GetImportNameOffset(), 8);
  EXPECT_EQ(Text(import + GetImportNameOffset()), u"a.kst");

  // One file under multiple selection: its full path; a drive root keeps
  // its backslash.
  standin::SetUiScript({standin::UiStepOf("file", {"D:\\x.kst"})});
  EXPECT_EQ(OpenItemDialog(context_, kItemDialogSingle, 4001, nullptr), 1);
  EXPECT_EQ(static_cast<int>(GetOpenFileCount(context_)), 1);
  EXPECT_EQ(Text(GetImportPathBuffer(context_)), u"D:\\x.kst");
  EXPECT_EQ(Remembered(u"OpenFilePath"), u"D:\\");
}

// The stamp image's record and a dialog whose control 2341 edits a text
// item, standing for the stamp dialog.
class StampImage : public FileDialogs {
 protected:
  void SetUp() override {
    FileDialogs::SetUp();
    stampControls_[0] = {.nameKey = FindItemNameByName(nullptr, "XPD_wdmOvlPath")->nameKey, .controlId = 2341,
                         .controlType = 61};
    dialogs_[0] = {4003, 0, 0x400, "XPD_FILEREFER", 0, nullptr, 0, 0, nullptr, 0};
    dialogs_[1] = {1036, 0, 0x0, "XPD_IDD_DIALOG_STAMP_IMAGE", 0, stampControls_, 0, 1, nullptr, 0};
    UseDialogs(&table_);
    PrepareDialogItems(context_, nullptr);
  }
  ControlRecord stampControls_[1];
  DialogRecord dialogs_[2];
  DialogTable table_ = {2, dialogs_};
};

TEST_F(StampImage, FileGoneKeepsThePathAndStartsInDocuments) {
  ASSERT_NE(SetOptionItemString(context_, 2341, u"C:\\gone\\stamp.bmp"), nullptr);
  WCHAR documents[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents), S_OK);
  WCHAR system[MAX_PATH] = {};
  ASSERT_NE(GetSystemDirectoryW(system, MAX_PATH), 0u);
  ASSERT_NE(Text(documents), Text(system));
  // The world's Windows version decides where a dialog without a folder
  // starts; the suite's world is shared, so its version is put back.
  const std::string major = standin::GetProfileValue("os_major", "10");
  const struct {
    const char* name;
    const char* osMajor;
    const WCHAR* folder;
  } rows[] = {
      {"Windows 10: Documents", "10", documents},
      {"Vista: Documents", "6", documents},
      {"XP: the system folder", "5", system},
  };
  for (const auto& row : rows) {
    standin::SetProfileValue("os_major", row.osMajor);
    FileDialogBlock block = {};
    PrepareFileDialog(context_, Dialog(4003), &block);
    EXPECT_EQ(Text(block.file), u"C:\\gone\\stamp.bmp") << row.name;
    EXPECT_EQ(Text(block.folder), Text(row.folder)) << row.name;
  }
  standin::SetProfileValue("os_major", major);
  FileDialogBlock block = {};
  // A file that is there starts the dialog in its own folder.
  MakeFolder(u"C:\\stamps");
  WriteFileBytes(u"C:\\stamps\\s.bmp", "BM");
  SetOptionItemString(context_, 2341, u"C:\\stamps\\s.bmp");
  block = {};
  PrepareFileDialog(context_, Dialog(4003), &block);
  EXPECT_EQ(Text(block.folder), u"C:\\stamps");
}

TEST_F(FileDialogs, ProfileKindRefusesWhatIsNoProfile) {
  DialogRecord* refer = Dialog(4003);
  ASSERT_NE(refer, nullptr);
  refer->flags = 0x4400;
  FileDialogBlock block = {};
  PrepareFileDialog(context_, refer, &block);
  EXPECT_EQ(Text(GetFileDialogPattern(refer)), u"*.ztm");
  // Two entries: profiles, then all files.
  std::vector<std::u16string> filter;
  for (const WCHAR* p = block.filter; *p != 0; p += std::char_traits<char16_t>::length(p) + 1) filter.push_back(p);
  EXPECT_EQ(filter, (std::vector<std::u16string>{String(918), u"*.ztm", String(920), u"*.*"}));
  EXPECT_EQ(Text(GetFileDialogFolderKey(refer)), u"RefFile2Path");

  MakeFolder(u"C:\\profiles");
  std::string header(128, '\0');
  std::memcpy(&header[4], kProfileCmmSignature, 4);
  std::memcpy(&header[12], "prtr", 4);
  std::memcpy(&header[20], "RGB ", 4);
  std::memcpy(&header[36], "acsp", 4);
  std::memcpy(&header[48], kProfileMakerSignature, 4);
  WriteFileBytes(u"C:\\profiles\\good.ztm", header);
  WriteFileBytes(u"C:\\profiles\\bad.ztm", std::string(128, 'x'));
  SetOptionItemString(context_, 2825, u"C:\\profiles\\old.ztm");
  standin::SetUiScript({standin::UiStepOf("file", {"C:\\profiles\\bad.ztm"})});
  EXPECT_EQ(OpenItemDialog(context_, kItemDialogSingle, 4003, nullptr), 0);
  EXPECT_TRUE(ShowedOnly(10077));
  WCHAR text[1025] = {};
  GetOptionItemString(context_, 2825, text);
  EXPECT_EQ(Text(text), u"C:\\profiles\\old.ztm");

  standin::ClearMessageBoxJournal();
  standin::SetUiScript({standin::UiStepOf("file", {"C:\\profiles\\good.ztm"})});
  EXPECT_EQ(OpenItemDialog(context_, kItemDialogSingle, 4003, nullptr), 1);
  GetOptionItemString(context_, 2825, text);
  EXPECT_EQ(Text(text), u"C:\\profiles\\good.ztm");
  EXPECT_EQ(Remembered(u"RefFile2Path"), u"C:\\profiles");
  EXPECT_EQ(Remembered(u"RefFilePath"), u"");
  refer->flags = 0x400;
}

TEST_F(FileDialogs, SpoolFolder) {
  WCHAR windows[MAX_PATH] = {};
  GetSystemWindowsDirectoryW(windows, MAX_PATH);
  std::u16string temp = std::u16string(windows) + u"\\temp";
  MakeFolder(temp);
  MakeFolder(u"C:\\spool");
  // Nothing stored: both values made empty, the switch off, the start in
  // the Windows temp folder.
  FileDialogBlock block = {};
  SetItemValue(context_, 1136, 1);
  PrepareFileDialog(context_, Dialog(4015), &block);
  EXPECT_EQ(GetItemValue(context_, 1136), 0u);
  EXPECT_EQ(Text(block.folder), temp);
  WCHAR value[MAX_PATH] = {u'x'};
  EXPECT_TRUE(ReadTPLXDrvRegistry(u"SpoolDirectory", value, sizeof(value)));
  EXPECT_EQ(Text(value), u"");
  value[0] = u'x';
  EXPECT_TRUE(ReadPrinterData(context_->printer, value, sizeof(value), u"SpoolDirectory"));
  EXPECT_EQ(Text(value), u"");

  struct Case {
    const char* name;
    const char* allPrinters;
    const char* folder;
    bool machine;
    std::u16string stored;
  };
  std::string tempText(temp.begin(), temp.end());
  const Case cases[] = {
      {"the printer's folder", "off", "C:\\spool", false, u"C:\\spool"},
      {"every printer's folder", "on", "C:\\spool", true, u"C:\\spool"},
      {"the default folder is stored empty", "off", tempText.c_str(), false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDrvRegistryString(u"SpoolDirectory", u"", sizeof(WCHAR));
    WritePrinterDataTyped(context_->printer, u"", sizeof(WCHAR), REG_SZ, u"SpoolDirectory");
    standin::SetUiScript({standin::UiStepOf("check", {"2897", c.allPrinters}), 
                          standin::UiStepOf("type", {"1152", c.folder}), standin::UiStepOf("key", {"1152", "ENTER"}),
                          standin::UiStepOf("type", {"1152", ""}), standin::UiStepOf("key", {"1152", "DELETE"}),
                          standin::UiStepOf("key", {"1152", "ENTER"})});
    EXPECT_EQ(OpenItemDialog(context_, kItemDialogSingle, 4015, nullptr), 0);
    EXPECT_EQ(standin::UiScriptFailure(), "");
    WCHAR stored[MAX_PATH] = {};
    if (c.machine) {
      EXPECT_TRUE(ReadTPLXDrvRegistry(u"SpoolDirectory", stored, sizeof(stored)));
    } else {
      EXPECT_TRUE(ReadPrinterData(context_->printer, stored, sizeof(stored), u"SpoolDirectory"));
    }
    EXPECT_EQ(Text(stored), c.stored);
  }
}

TEST_F(FileDialogs, SaveThenLoadRoundTrips) {
  MakeFolder(u"C:\\saved");
  SetItemValue(context_, kItemCopies, 6);
  SettingItem* billing = FindItem(context_, kItemBillingCode);
  ASSERT_NE(billing, nullptr);
  SetItemString(context_, billing, u"4711");
  context_->work->ui.lastCommandId = 3241;
  standin::SetUiScript({standin::UiStepOf("file", {"C:\\saved\\mine.kst"})});
  EXPECT_EQ(OpenItemDialog(context_, kItemDialogSingle, 4009, nullptr), 1);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_TRUE(CanReadFile(u"C:\\saved\\mine.kst"));

  SetItemValue(context_, kItemCopies, 1);
  SetItemString(context_, billing, u"");
  HWND basic = OpenPage(1002);
  RunPosted(basic);
  ASSERT_NE(GetDlgItem(basic, 3238), nullptr);
  EXPECT_EQ(WindowText(GetDlgItem(basic, 3238)), u"") << "the page opens with the cleared code";
  context_->work->ui.lastCommandId = 3242;
  standin::SetUiScript({standin::UiStepOf("file", {"C:\\saved\\mine.kst"})});
  EXPECT_EQ(OpenItemDialog(context_, kItemDialogSingle, 4001, nullptr), 1);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_EQ(GetItemValue(context_, kItemCopies), 6u);
  WCHAR code[1025] = {};
  GetItemString(context_, billing, code);
  EXPECT_EQ(Text(code), u"4711");
  EXPECT_EQ(WindowText(GetDlgItem(basic, 3238)), u"4711");
}

}  // namespace file_dialogs_test
