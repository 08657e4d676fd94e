// Default settings files, presets and quality sets from the install, with
// the package's UI resource module for the messages. Groups:
// - QualityFiles (table): "NumDefqualityfiles" 0 or missing answers 1 and
//   installs nothing; an entry with a four-letter extension is skipped.
// - DefaultFileUserId (table): the default settings file's xdmUserID stays
//   when the install ini gave none and yields to one it gave; the
//   instruction is consumed (BatchInstallDone, DefaultKstName, DefaultKst
//   gone) and DrvInstSet recorded.
// - FailingInstall: a quality copy that cannot be installed restores the
//   settings image byte for byte and answers 0; the instruction is still
//   consumed.
// - UnusableFileThenBatchFile: a named file that does not exist consumes
//   the instruction and answers 0; the driver's batch file then sets
//   xdmBatchInst and records BatchInstallDone.
// - PackRefresh (table): PresetRefresh 1 never refreshes; on a terminal
//   server kinds 0 and 2 do nothing and 1 refreshes silently; elsewhere
//   kind 2 shows 7004, kind 0 shows it and refreshes only when the
//   sub-dialog ended with OK.
// - StampList (table): a file's stamp count past the slots gives 256
//   stamps, one past its sections the stamps its sections hold.
// - DropConfirm: with the switch 1 dropping an entry asks 10017 first and
//   Cancel keeps the list; with 0 nothing is asked.
#include "ui64/services/default_settings_install.h"
#include "ui64/sheet/sheet_apply.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "admin/file_conditions.h"
#include "context/context.h"
#include "context/model.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/user.h"
#include "standin/world.h"
#include "support/file_bytes.h"
#include "support/ui_services_fixture.h"
#include "system/file_paths.h"
#include "system/system_queries.h"
#include "ui64/services/data_folders.h"
#include "ui64/services/install_ini.h"
#include "win/profile.h"
#include "win/spool.h"
#include "win/user.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace default_settings_install_test {

constexpr char kPackageModule[] = "ZTAEC1US.DLL";
using Keys = std::vector<std::pair<std::u16string, std::u16string>>;

class DefaultSettingsInstallTest : public uiservices::UiServicesTest<kPackageModule> {
 protected:
  void SetUp() override {
    UiServicesTest::SetUp();
    WCHAR path[MAX_PATH] = {};
    BuildSystemIniPath(path, MAX_PATH);
    systemIni_ = path;
    std::filesystem::remove(standin::HostPathOf(systemIni_));
    section_ = GetPresetSectionName(context_);
    lang_ = GetLanguageSectionName(context_);
    settingsIni_ = GetSettingsFilePath(context_);
    work_ = settingsIni_.substr(0, settingsIni_.rfind(u'\\') + 1);
    std::filesystem::create_directories(standin::HostPathOf(work_));
    std::filesystem::create_directories(standin::HostPathOf(u"C:\\kst"));
    context_->work->authDefaults = 0;
    context_->work->userCodeFromInstall = 0;
  }
  void TearDown() override {
    std::filesystem::remove(standin::HostPathOf(systemIni_));
    UiServicesTest::TearDown();
  }

  static void WriteKeys(const std::u16string& file, const std::u16string& section, const Keys& keys) {
    for (const auto& [key, value] : keys) {
      ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()));
    }
  }
  static std::u16string ReadKey(const std::u16string& file, const std::u16string& section, const char16_t* key) {
    WCHAR buffer[300] = {};
    GetPrivateProfileStringW(section.c_str(), key, u"<absent>", buffer, 300, file.c_str());
    return buffer;
  }
  std::u16string Text(uint16_t id) {
    WCHAR buffer[600] = {};
    GetItemString(context_, FindItem(context_, id), buffer);
    return buffer;
  }
  void SetText(uint16_t id, const std::u16string& text) { SetItemString(context_, FindItem(context_, id), text.c_str()); }
  // A settings file this context reads: its printer section with the
  // header of this printer and the given lines, then the language section.
  void WriteSettingsFile(const std::u16string& path, const std::string& lines, const std::string& langLines) {
    std::string section(section_.begin(), section_.end());
    std::string lang(lang_.begin(), lang_.end());
    std::string header = "KstVersion=" + std::to_string(ModelNumber(context_->model, kModelSettingsFileVersion)) +
                         "\r\nKstMachine=" + std::to_string(ModelNumber(context_->model, kModelCode)) +
                         "\r\nKstLanguage=" + std::to_string(GetItemValue(context_, kItemLanguageId)) + "\r\n";
    filebytes::WriteBytes(path, "[" + section + "]\r\n" + header + lines + "[" + lang + "]\r\n" + langLines);
  }
  std::vector<BYTE> Image() const { return std::vector<BYTE>(context_->image, context_->image + GetSettingsImageSize()); }

  std::u16string systemIni_;
  std::u16string section_;
  std::u16string lang_;
  std::u16string settingsIni_;
  std::u16string work_;
};

// ---- StampList

// A file's stamp list is the stamps its sections hold: a count past the
// stamp slots (300) gives at most 256, the scratch stamp's slot untouched,
// and a count past the file's sections gives those sections alone, never
// stamps made up of what the last one left in the items.
TEST_F(DefaultSettingsInstallTest, StampListOfAFileCountsTheStampsItHolds) {
  const std::u16string file = u"C:\\kst\\stamps.ksb";
  const std::u16string stamps = GetStampSectionName(context_);
  std::string lang(stamps.begin(), stamps.end());
  auto count = [&](int n) { return "[" + lang + "]\r\nStampCount=" + std::to_string(n) + "\r\n"; };
  // Stamps first to last, of kinds 1 and 2 by turns.
  auto sections = [&](int first, int last) {
    std::string text;
    for (int n = first; n <= last; ++n) {
      text += "[Stamp" + std::to_string(n) + lang + "]\r\nxdmWmKind=" + std::to_string(n % 2 + 1) + "\r\n";
    }
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    int stamps;
  } cases[] = {
      {"300 with every section", count(300) + sections(0, 299), 256},
      {"300 with seven sections", count(300) + sections(0, 6), 7},
      {"five with stamp 2 missing", count(5) + sections(0, 1) + sections(3, 4), 2},
      {"a negative count", count(-1) + sections(0, 3), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(standin::HostPathOf(settingsIni_));
    filebytes::WriteBytes(file, c.text);
    EXPECT_EQ(ReplaceStampList(file.c_str(), stamps.c_str(), context_), 1);
    EXPECT_EQ(ReadStampCount(context_), c.stamps);
    for (int n : {0, 1, 6, 7, 255, 256}) {
      std::u16string kind = n < c.stamps ? (n % 2 == 0 ? u"1" : u"2") : u"<absent>";
      std::string digits = std::to_string(n);
      EXPECT_EQ(ReadKey(settingsIni_, u"Stamp" + std::u16string(digits.begin(), digits.end()) + stamps, u"xdmWmKind"),
                kind)
          << n;
    }
  }
}

// ---- QualityFiles

TEST_F(DefaultSettingsInstallTest, QualityFiles) {
  const std::u16string list = u"C:\\kst\\list.kst";
  filebytes::WriteBytes(standin::DriverFolder() + u"q2.ksq",
                        "[" + std::string(lang_.begin(), lang_.end()) + "]\r\nqualityname=Two\r\n");
  WCHAR copy[MAX_PATH] = {};
  ASSERT_TRUE(BuildUserFilePath(copy, u"q2.ksq", MAX_PATH, context_));
  struct Case {
    const char* name;
    Keys keys;
    std::u16string count;
    std::u16string first;
    std::u16string firstName;
  } cases[] = {
      {"count 0", {{u"NumDefqualityfiles", u"0"}, {u"Defqualityfiles1", u"q2.ksq"}}, u"0", u"<absent>", u"<absent>"},
      {"no count", {{u"Defqualityfiles1", u"q2.ksq"}}, u"0", u"<absent>", u"<absent>"},
      {"four-letter extension skipped",
       {{u"NumDefqualityfiles", u"2"}, {u"Defqualityfiles1", u"q1.ksqx"}, {u"Defqualityfiles2", u"q2.ksq"}},
       u"1",
       copy,
       u"Two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(standin::HostPathOf(list));
    std::filesystem::remove(standin::HostPathOf(settingsIni_));
    WriteKeys(list, lang_, c.keys);
    WriteKeys(settingsIni_, section_, {{u"QualityCount", u"5"}});
    EXPECT_EQ(InstallDefaultQualityFiles(list.c_str(), lang_.c_str(), kQualityInstallAdd, context_), 1);
    EXPECT_EQ(ReadKey(settingsIni_, section_, u"QualityCount"), c.count);
    EXPECT_EQ(ReadKey(settingsIni_, section_, u"QualityList0"), c.first);
    EXPECT_EQ(ReadKey(settingsIni_, section_, u"QualityList0Name"), c.firstName);
  }
  EXPECT_EQ(IsUsableSettingsFileName(u"C:\\kst\\list.kst"), 1);
  EXPECT_EQ(IsUsableSettingsFileName(u"C:\\kst\\absent.kst"), 0);
  EXPECT_EQ(IsBatchSettingsFile(u"C:\\kst\\list.kst"), 0);
}

// ---- DefaultFileUserId

TEST_F(DefaultSettingsInstallTest, DefaultFileUserId) {
  const std::u16string file = u"C:\\kst\\def.kst";
  WriteSettingsFile(file, "", "xdmUserID=FILEUSR\r\nxdmUserCode=4321\r\n");
  struct Case {
    const char* name;
    std::u16string before;
    std::u16string after;
  } cases[] = {
      {"the install ini gave none", u"", u"FILEUSR"},
      {"the install ini gave one", u"INIUSR", u"INIUSR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(standin::HostPathOf(systemIni_));
    WriteKeys(systemIni_, section_, {{u"DefaultKst", file}});
    SetText(kItemUserId, c.before);
    SetItemValue(context_, kItemPrintLog, 1);
    EXPECT_EQ(ApplyDefaultSettingsFiles(0, context_, 0), 1);
    EXPECT_EQ(Text(kItemUserId), c.after);
    // The file's all-digit user code counts: xdmPrintLog is cleared.
    EXPECT_EQ(GetItemValue(context_, kItemPrintLog), 0u);
    EXPECT_EQ(ReadKey(systemIni_, section_, u"BatchInstallDone"), u"1");
    EXPECT_EQ(ReadKey(systemIni_, section_, u"DefaultKst"), u"<absent>");
    EXPECT_EQ(IsDrvInstSet(systemIni_.c_str(), section_.c_str()), 1);
    // The mark 0 has the text of TPLX.ini stand for the file.
    EXPECT_EQ(ReadKey(systemIni_, section_, u"DefaultKstName"), file);
  }
  // Nothing asked: nothing done.
  std::filesystem::remove(standin::HostPathOf(systemIni_));
  EXPECT_EQ(ApplyDefaultSettingsFiles(0, context_, 0), 0);
  EXPECT_FALSE(std::filesystem::exists(standin::HostPathOf(systemIni_)));
}

// ---- FailingInstall

TEST_F(DefaultSettingsInstallTest, FailingInstallRestoresTheImage) {
  const std::u16string file = u"C:\\kst\\fail.kst";
  WriteSettingsFile(file, "",
                    "xdmUserID=FILEUSR\r\ndmCopies=7\r\nNumDefqualityfiles=1\r\n"
                    "Defqualityfiles1=%sysdir%\\qmiss.ksq\r\n");
  // The user copy exists and the driver folder has no such file: the
  // install fails.
  WCHAR copy[MAX_PATH] = {};
  ASSERT_TRUE(BuildUserFilePath(copy, u"qmiss.ksq", MAX_PATH, context_));
  filebytes::WriteBytes(copy, "[x]\r\n");
  WriteKeys(systemIni_, section_, {{u"DefaultKst", file}});
  SetText(kItemUserId, u"");
  std::vector<BYTE> before = Image();
  EXPECT_EQ(ApplyDefaultSettingsFiles(kQualityInstallCopy, context_, 0), 0);
  EXPECT_EQ(Image(), before);
  EXPECT_EQ(ReadKey(systemIni_, section_, u"BatchInstallDone"), u"1");
  EXPECT_EQ(ReadKey(systemIni_, section_, u"DefaultKst"), u"<absent>");
  std::filesystem::remove(standin::HostPathOf(copy));
}

// ---- UnusableFileThenBatchFile

TEST_F(DefaultSettingsInstallTest, UnusableFileThenBatchFile) {
  const std::u16string missing = u"C:\\kst\\missing.kst";
  WriteKeys(systemIni_, section_, {{u"DefaultKst", missing}});
  std::vector<BYTE> before = Image();
  EXPECT_EQ(ApplyDefaultSettingsFiles(0, context_, 0), 0);
  EXPECT_EQ(Image(), before);
  EXPECT_EQ(ReadKey(systemIni_, section_, u"BatchInstallDone"), u"1");
  EXPECT_EQ(ReadKey(systemIni_, section_, u"DefaultKst"), u"<absent>");
  EXPECT_EQ(ReadKey(systemIni_, section_, u"DefaultKstName"), missing);

  // The driver's batch file applies instead.
  const std::u16string batch = u"C:\\kst\\batch.ksb";
  WriteSettingsFile(batch, "", "");
  const std::u16string driverIni = GetDriverIniFilePath(context_);
  WriteKeys(driverIni, lang_, {{u"DefaultKst", batch}});
  std::filesystem::remove(standin::HostPathOf(settingsIni_));
  SetItemValue(context_, kItemBatchInst, 0);
  EXPECT_EQ(ApplyDefaultKstFile(0, 0, context_), 1);
  EXPECT_EQ(GetItemValue(context_, kItemBatchInst), 1u);
  EXPECT_EQ(ReadKey(settingsIni_, section_, u"BatchInstallDone"), u"1");
  EXPECT_EQ(ReadKey(systemIni_, section_, u"BatchInstallDone"), u"<absent>");
  EXPECT_EQ(ReadKey(systemIni_, section_, u"DefaultKstName"), u"<absent>");
  WritePrivateProfileStringW(lang_.c_str(), u"DefaultKst", nullptr, driverIni.c_str());
}

// ---- PackRefresh

TEST_F(DefaultSettingsInstallTest, PackRefresh) {
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzt00c150_probe.so",
                                     standin::DriverFolder() + kTerminalServerDll));
  struct Case {
    const char* name;
    const char* terminalServer;  // the test DLL's answer
    std::u16string refreshMark;  // PresetRefresh before
    int kind;
    uint32_t okFlag;
    size_t boxes;
    bool refreshed;
  } cases[] = {
      {"already refreshed", "0", u"1", kPresetRefreshDeviceApply, 0, 0, false},
      {"terminal server, document sheet", "1", u"0", kPresetRefreshDocumentSheet, 1, 0, false},
      {"terminal server, device sheet", "1", u"0", kPresetRefreshDeviceSheet, 0, 0, false},
      {"terminal server, device apply", "1", u"0", kPresetRefreshDeviceApply, 0, 0, true},
      {"device sheet", "0", u"0", kPresetRefreshDeviceSheet, 0, 1, true},
      {"document sheet, cancelled", "0", u"0", kPresetRefreshDocumentSheet, 0, 1, false},
      {"document sheet, OK", "0", u"0", kPresetRefreshDocumentSheet, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("ZT00C150_ANSWER", c.terminalServer, 1);
    WriteKeys(settingsIni_, section_, {{u"PresetRefresh", c.refreshMark}, {u"PackInstallDone", u"0"}});
    DeletePrinterDataW(printer_, u"PresetRefresh");
    context_->work->ui.sheetOk = c.okFlag;
    standin::ClearMessageBoxJournal();
    EXPECT_EQ(RefreshPresetsAfterPackInstall(context_, c.kind), 1);
    EXPECT_EQ(standin::MessageBoxJournal().size(), c.boxes);
    EXPECT_EQ(ReadKey(settingsIni_, section_, u"PresetRefresh"), c.refreshed ? u"1" : c.refreshMark);
    uint32_t data = 0;
    DWORD type = 0;
    DWORD needed = 0;
    bool stored = GetPrinterDataW(printer_, u"PresetRefresh", &type, reinterpret_cast<LPBYTE>(&data), sizeof data,
                                  &needed) == ERROR_SUCCESS;
    EXPECT_EQ(stored && data == 1, c.refreshed);
    EXPECT_EQ(context_->work->presetRefreshPrompt, 0);
  }
  unsetenv("ZT00C150_ANSWER");
  standin::SetModuleMissing("ZT00C150.dll", true);
  DeletePrinterDataW(printer_, u"PresetRefresh");
}

// ---- DropConfirm

TEST_F(DefaultSettingsInstallTest, DropConfirm) {
  const std::u16string list = u"C:\\kst\\deflist.kst";
  WriteKeys(list, GetKsdSectionName(context_), {{u"NumDeficonfiles", u"1"}, {u"Deficonfiles1", u"Default2.ksd"}});
  // A copy of a shipped preset whose condition fails now: it is dropped.
  const std::u16string preset = work_ + u"Default2.ksr";
  WriteKeys(preset, u"condition", {{u"ConditionOption0_0", u"Opt_LCT1"}});
  SetItemValue(context_, kItemLct1Option, 0);
  std::filesystem::remove(standin::HostPathOf(settingsIni_));
  WriteKeys(settingsIni_, section_, {{u"DefaultKst", list}, {u"Count", u"1"}, {u"PresetList0", preset}});

  standin::ClearMessageBoxJournal();
  standin::QueueMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(InterfaceRefreshPresetList(context_, 1), 0);
  ASSERT_EQ(standin::MessageBoxJournal().size(), 1u);
  EXPECT_EQ(ReadKey(settingsIni_, section_, u"Count"), u"1");
  EXPECT_EQ(ReadKey(settingsIni_, section_, u"PresetList0"), preset);

  standin::ClearMessageBoxJournal();
  InterfaceRefreshPresetList(context_, 0);
  EXPECT_TRUE(standin::MessageBoxJournal().empty());
  EXPECT_EQ(ReadKey(settingsIni_, section_, u"Count"), u"0");
  std::filesystem::remove(standin::HostPathOf(preset));
}

}  // namespace default_settings_install_test
