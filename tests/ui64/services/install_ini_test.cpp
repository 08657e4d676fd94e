// The install ini TPLX.ini, against the scripted job-control DLL's call log
// and the stand-in's journal of profile writes. Groups:
// - SectionTests (table): which keys make a section hold an instruction
//   ("*" marks an absent key; an empty SetUserCode is an instruction, an
//   empty SetUserID is not); a missing file has none.
// - UserCode (table): an empty SetUserCode clears the code and records
//   UserCode 0 and UserCodeFIX 0 in ZT00C170.ini; eight digits set the
//   code, send it and set xdmPrintLog; "12ab" and nine digits are dropped;
//   an absent key leaves xdmPrintLog 0; the key is gone in every case.
// - UserDefaults (table): user ID of 8 and of 9 letters, a 16-character
//   owner of any kind, an empty network key (sent alone first, authentication
//   and secure mode on, the key blanked before it is deleted), secure mode
//   "2" (kept, authentication on), SetAuthenticationMode "0" beside a network
//   key (ends 1). After an applied key DrvInstSet is 1 and no consumed key
//   is left; no printer-data value holds the network key.
// - DefaultKstStep: no TPLX.ini answers 0 and applies nothing; a section
//   without a file name records BatchInstallDone in TPLX.ini, the settings
//   ini and printer data and answers 0; an empty section answers 1.
#include "ui64/services/install_ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "context/context.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "standin/files.h"
#include "standin/world.h"
#include "support/job_control_double.h"
#include "support/ui_services_fixture.h"
#include "system/file_paths.h"
#include "ui64/services/interface_job_control.h"
#include "win/profile.h"
#include "win/spool.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace install_ini_test {

constexpr char kNoModule[] = "";
using Keys = std::vector<std::pair<std::u16string, std::u16string>>;

class InstallIniTest : public uiservices::UiServicesTest<kNoModule> {
 protected:
  void SetUp() override {
    UiServicesTest::SetUp();
    WCHAR path[MAX_PATH] = {};
    BuildSystemIniPath(path, MAX_PATH);
    systemIni_ = path;
    std::filesystem::remove(standin::HostPathOf(systemIni_));
    section_ = GetPresetSectionName(context_);
    jobControl_ = std::make_unique<jobcontroldouble::ScriptedJobControl>(world_->root());
  }
  void TearDown() override {
    EndJobControl(context_);
    jobControl_.reset();
    std::filesystem::remove(standin::HostPathOf(systemIni_));
    UiServicesTest::TearDown();
  }

  void WriteSection(const Keys& keys) {
    for (const auto& [key, value] : keys) {
      ASSERT_TRUE(WritePrivateProfileStringW(section_.c_str(), key.c_str(), value.c_str(), systemIni_.c_str()));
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
  // The request indexes of the SetValue calls logged, and their values.
  std::vector<std::string> SentValues() {
    std::vector<std::string> sent;
    for (const std::string& line : jobControl_->Calls("SetValue ")) {
      size_t first = line.find(' ') + 1;
      size_t second = line.find(' ', first);
      size_t value = line.find(' ', line.find(' ', second + 1) + 1) + 1;
      sent.push_back(line.substr(first, second - first) + "=" + line.substr(value));
    }
    return sent;
  }

  std::u16string systemIni_;
  std::u16string section_;
  std::unique_ptr<jobcontroldouble::ScriptedJobControl> jobControl_;
};

// ---- SectionTests

TEST_F(InstallIniTest, SectionTests) {
  struct Case {
    const char* name;
    Keys keys;
    int empty;
  } cases[] = {
      {"no keys", {{u"Other", u"1"}}, 1},
      {"empty SetUserCode", {{u"SetUserCode", u""}}, 0},
      {"empty DefaultKst and SetUserID", {{u"DefaultKst", u""}, {u"SetUserID", u""}}, 1},
      {"DefaultKst", {{u"DefaultKst", u"a.kst"}}, 0},
      {"empty SetAuthenticationUserName", {{u"SetAuthenticationUserName", u""}}, 0},
      {"empty TPLXDirectoryClient", {{u"TPLXDirectoryClient", u""}}, 0},
      {"SpoolDirectory alone", {{u"SpoolDirectory", u"C:\\spool"}}, 1},
  };
  EXPECT_EQ(HasSystemInstallSection(section_.c_str()), 0);
  EXPECT_EQ(HasPrinterInstallSection(context_), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(standin::HostPathOf(systemIni_));
    WriteSection(c.keys);
    EXPECT_EQ(IsInstallSectionEmpty(systemIni_.c_str(), section_.c_str()), c.empty);
    EXPECT_EQ(HasSystemInstallSection(section_.c_str()), 1 - c.empty);
    EXPECT_EQ(HasPrinterInstallSection(context_), 1 - c.empty);
    EXPECT_EQ(HasInstallIniPrinterSection(printer_), 1 - c.empty);
  }
  EXPECT_EQ(IsInstallSectionEmpty(systemIni_.c_str(), nullptr), 0);
}

// ---- UserCode

TEST_F(InstallIniTest, UserCode) {
  struct Case {
    const char* name;
    Keys keys;
    uint32_t changed;
    std::u16string code;   // xdmUserCode and xdmLogCode afterwards
    ULONG_PTR use;         // xdmLogCodeUse afterwards
    ULONG_PTR printLog;
    std::vector<std::string> sent;
    std::u16string iniUserCode;  // ZT00C170.ini's UserCode afterwards
  } cases[] = {
      {"present and empty", {{u"SetUserCode", u""}}, 1, u"", 0, 0, {"1=\"\""}, u"0"},
      {"eight digits", {{u"SetUserCode", u"12345678"}}, 1, u"12345678", 1, 1, {"1=\"12345678\""}, u"<absent>"},
      {"letters", {{u"SetUserCode", u"12ab"}}, 1, u"OLD", 7, 0, {}, u"<absent>"},
      {"nine digits", {{u"SetUserCode", u"123456789"}}, 1, u"OLD", 7, 0, {}, u"<absent>"},
      {"absent", {{u"Other", u"1"}}, 0, u"OLD", 7, 0, {}, u"<absent>"},
  };
  WCHAR userCodeIni[MAX_PATH] = {};
  ASSERT_TRUE(BuildWorkFolderPath(userCodeIni, MAX_PATH, u"ZT00C170.ini", context_));
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(userCodeIni)).parent_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(standin::HostPathOf(userCodeIni));
    WriteSection(c.keys);
    SetText(kItemUserCode, u"OLD");
    SetText(kItemLogCode, u"OLD");
    SetItemValue(context_, kItemLogCodeUse, 7);
    SetItemValue(context_, kItemPrintLog, 1);
    ASSERT_EQ(StartJobControlIfEnabled(context_), 0u);
    jobControl_->ClearLog();
    uint32_t changed = 9;
    EXPECT_EQ(ApplyInstallUserCode(systemIni_.c_str(), section_.c_str(), &changed, context_), 1);
    EndJobControlIfEnabled(context_);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(Text(kItemUserCode), c.code);
    EXPECT_EQ(Text(kItemLogCode), c.code);
    EXPECT_EQ(GetItemValue(context_, kItemLogCodeUse), c.use);
    EXPECT_EQ(GetItemValue(context_, kItemPrintLog), c.printLog);
    EXPECT_EQ(SentValues(), c.sent);
    EXPECT_EQ(ReadKey(systemIni_, section_, u"SetUserCode"), u"<absent>");
    EXPECT_EQ(ReadKey(userCodeIni, section_, u"UserCode"), c.iniUserCode);
    if (c.iniUserCode == u"0") {
      EXPECT_EQ(ReadKey(userCodeIni, section_, u"UserCodeFIX"), u"0");
    }
  }
}

// ---- UserDefaults

TEST_F(InstallIniTest, UserDefaults) {
  struct Case {
    const char* name;
    Keys keys;
    int answer;
    std::vector<std::pair<uint16_t, std::u16string>> texts;
    ULONG_PTR mode;    // 10354 afterwards
    ULONG_PTR secure;  // 10355 afterwards
    std::vector<std::string> sent;
    bool drvInstSet;
  } cases[] = {
      {"user ID of 8", {{u"SetUserID", u"abcd1234"}}, 1, {{kItemUserId, u"abcd1234"}}, 0, 0, {"4=\"abcd1234\""}, true},
      {"user ID of 9", {{u"SetUserID", u"abcde1234"}}, 1, {{kItemUserId, u"OLD"}}, 0, 0, {}, false},
      {"owner of 16 of any kind",
       {{u"SetOwnerID", u"Ow-ner N.1 (x)_Z"}},
       1,
       {{kItemOwnerName, u"Ow-ner N.1 (x)_Z"}},
       0,
       0,
       {"2=\"Ow-ner N.1 (x)_Z\""},
       true},
      {"empty network key",
       {{u"SetAuthenticationNetworkKey", u""}},
       1,
       {{kItemAuthNetworkKey, u""}},
       1,
       1,
       {"11=\"\""},
       true},
      {"secure mode 2", {{u"SetAuthenticationSecureMode", u"2"}}, 1, {}, 1, 0, {}, false},
      {"mode 0 beside a network key",
       {{u"SetAuthenticationMode", u"0"}, {u"SetAuthenticationNetworkKey", u"key123"}},
       1,
       {{kItemAuthNetworkKey, u"key123"}},
       1,
       1,
       {"11=\"key123\""},
       true},
      {"nothing", {{u"Other", u"1"}}, 0, {}, 0, 0, {}, false},
  };
  const std::u16string consumed[] = {u"SetUserID", u"SetOwnerID", u"SetAuthenticationMode",
                                     u"SetAuthenticationSecureMode", u"SetAuthenticationNetworkKey",
                                     u"SetAuthenticationUserName"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(standin::HostPathOf(systemIni_));
    WriteSection(c.keys);
    for (uint16_t id : {kItemUserId, kItemOwnerName, kItemAuthNetworkKey}) SetText(id, u"OLD");
    SetOptionById(context_, kItemPrnFuncAuthMode, 0);
    SetOptionById(context_, kItemPrnFuncAuthSecureMode, 0);
    ASSERT_EQ(StartJobControlIfEnabled(context_), 0u);
    jobControl_->ClearLog();
    standin::ClearProfileWriteJournal();
    EXPECT_EQ(ApplyInstallUserDefaults(systemIni_.c_str(), section_.c_str(), context_), c.answer);
    EndJobControlIfEnabled(context_);
    for (const auto& [id, text] : c.texts) EXPECT_EQ(Text(id), text) << id;
    EXPECT_EQ(GetOptionById(context_, kItemPrnFuncAuthMode), c.mode);
    EXPECT_EQ(GetOptionById(context_, kItemPrnFuncAuthSecureMode), c.secure);
    EXPECT_EQ(SentValues(), c.sent);
    EXPECT_EQ(IsDrvInstSet(systemIni_.c_str(), section_.c_str()), c.drvInstSet ? 1 : 0);
    for (const std::u16string& key : consumed) {
      EXPECT_EQ(ReadKey(systemIni_, section_, key.c_str()), u"<absent>") << std::string(key.begin(), key.end());
    }
    // The network key's line is blanked before it is deleted.
    std::vector<std::u16string> networkKeyWrites;
    for (const standin::ProfileWrite& write : standin::ProfileWriteJournal()) {
      if (write.key == u"SetAuthenticationNetworkKey") {
        networkKeyWrites.push_back(write.deleted ? u"<deleted>" : write.value);
      }
    }
    bool keyGiven = false;
    for (const auto& key : c.keys) keyGiven = keyGiven || key.first == u"SetAuthenticationNetworkKey";
    std::vector<std::u16string> expected;
    if (keyGiven) expected = {u" ", u"<deleted>"};
    EXPECT_EQ(networkKeyWrites, expected);
  }
  // No printer-data value holds the network key.
  WCHAR name[256];
  BYTE data[1024];
  DWORD nameBytes = 0;
  DWORD type = 0;
  DWORD dataSize = 0;
  for (DWORD index = 0; EnumPrinterDataW(printer_, index, name, sizeof name, &nameBytes, &type, data, sizeof data,
                                         &dataSize) == ERROR_SUCCESS;
       ++index) {
    std::string bytes(reinterpret_cast<char*>(data), dataSize);
    const std::u16string key = u"key123";
    EXPECT_EQ(bytes.find(std::string(reinterpret_cast<const char*>(key.data()), key.size() * 2)), std::string::npos);
    EXPECT_EQ(bytes.find("key123"), std::string::npos);
  }
}

// ---- DefaultKstStep

TEST_F(InstallIniTest, DefaultKstStep) {
  // No TPLX.ini: nothing is applied.
  EXPECT_EQ(InstallDefaultKstFile(context_), 0);

  // A section that names no file still ends the instruction.
  const std::u16string settingsIni = GetSettingsFilePath(context_);
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(settingsIni)).parent_path());
  DeletePrinterDataW(printer_, const_cast<LPWSTR>(kBatchInstallDoneKey));
  WriteSection({{u"SetUserID", u"abc"}});
  EXPECT_EQ(InstallDefaultKstFile(context_), 0);
  EXPECT_EQ(ReadKey(systemIni_, section_, kBatchInstallDoneKey), u"1");
  EXPECT_EQ(ReadKey(settingsIni, section_, kBatchInstallDoneKey), u"1");
  EXPECT_EQ(IsBatchInstallDone(printer_), 1);
  EXPECT_EQ(Text(kItemUserId), u"abc");
  EXPECT_EQ(ReadKey(systemIni_, section_, u"SetUserID"), u"<absent>");

  // A section without instructions.
  EXPECT_EQ(InstallDefaultKstFile(context_), 1);
  DeletePrinterDataW(printer_, const_cast<LPWSTR>(kBatchInstallDoneKey));
  EXPECT_EQ(IsBatchInstallDone(printer_), 0);
}

}  // namespace install_ini_test
