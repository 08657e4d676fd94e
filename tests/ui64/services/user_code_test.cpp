// User-code settings of the interface DLL (table of cases): a local
// printer set up for a server's user codes takes them from printer data
// and leaves ZT00C170.ini untouched; a remote printer answers 0 and
// changes nothing; without the printer-data switch the ini decides (its
// cases are the library's LoadUserCodeDefaults).
// The user-code state written to ZT00C170.ini (table of cases): modes 0,
// 1 and 2 with and without a user code against a section that held a
// recorded code, the last-used code kept apart from mode 1's.
#include "ui64/services/user_code.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "standin/spooler.h"
#include "support/ui_services_fixture.h"
#include "standin/core.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/printer_names.h"
#include "win/spool.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace user_code_test {

constexpr char kNoModule[] = "";
using UserCodeTest = uiservices::UiServicesTest<kNoModule>;

TEST_F(UserCodeTest, PrinterDataOrIni) {
  struct Case {
    const char* name;
    uint32_t location;
    uint8_t serverUse;
    int answer;
    ULONG_PTR use;
    std::string code;
    bool iniMade;
  } cases[] = {
      {"server user codes", kLocationLocal, 1, 1, 1, "12345678", false},
      {"remote printer", kLocationRemote, 1, 0, 7, "OLD", false},
      {"no server user codes", kLocationLocal, 0, 1, 0, "", true},
  };
  WCHAR ini[MAX_PATH] = {};
  ASSERT_TRUE(BuildWorkFolderPath(ini, MAX_PATH, u"ZT00C170.ini", context_));
  std::filesystem::path iniFile = standin::HostPathOf(ini);
  std::filesystem::create_directories(iniFile.parent_path());
  auto setData = [](const char16_t* name, const std::string& bytes) {
    SetPrinterDataW(printer_, name, REG_BINARY, reinterpret_cast<LPBYTE>(const_cast<char*>(bytes.data())),
                    static_cast<DWORD>(bytes.size()));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(iniFile);
    context_->work->location = c.location;
    setData(kServerUseValue, std::string(1, static_cast<char>(c.serverUse)));
    setData(kUserCodeUseValue, std::string(1, '\1'));
    // All nine bytes used: the code is cut to eight characters.
    setData(kUserCodeValue, "123456789");
    SetItemValue(context_, kItemLogCodeUse, 7);
    SetItemString(context_, FindItem(context_, kItemLogCode), u"OLD");

    EXPECT_EQ(ReadUserCodeSettings(context_), c.answer);
    EXPECT_EQ(GetItemValue(context_, kItemLogCodeUse), c.use);
    WCHAR code[32] = {};
    GetItemString(context_, FindItem(context_, kItemLogCode), code);
    EXPECT_EQ(std::u16string(code), std::u16string(c.code.begin(), c.code.end()));
    EXPECT_EQ(std::filesystem::exists(iniFile), c.iniMade);
  }
  for (const char16_t* name : {kServerUseValue, kUserCodeUseValue, kUserCodeValue}) DeletePrinterDataW(printer_, name);
}

TEST_F(UserCodeTest, WriteUserCodeStateByMode) {
  struct Case {
    const char* name;
    int mode;
    ULONG_PTR use;
    const char16_t* code;
    int answer;
    const char16_t* userCode;
    const char16_t* fixed;
    const char16_t* string;
    const char16_t* lastUsed;
  } cases[] = {
      {"reset with a code", 0, 1, u"4711", 1, u"1", u"1", u"4711", u"MRU"},
      {"reset without a code", 0, 1, u"", 0, u"0", u"0", u"", u"MRU"},
      {"reset with the switch off", 0, 0, u"4711", 0, u"0", u"0", u"", u"MRU"},
      {"record with a code", 1, 1, u"4711", 1, u"1", u"1", u"4711", u"4711"},
      {"record without a code", 1, 0, u"4711", 0, u"5", u"5", u"OLD", u"MRU"},
      {"clear with a code", 2, 1, u"4711", 1, u"0", u"0", u"OLD", u"MRU"},
      {"clear without a code", 2, 0, u"", 1, u"0", u"0", u"OLD", u"MRU"},
      {"unknown mode", 3, 1, u"4711", 0, u"5", u"5", u"OLD", u"MRU"},
  };
  WCHAR ini[MAX_PATH] = {};
  ASSERT_TRUE(BuildWorkFolderPath(ini, MAX_PATH, u"ZT00C170.ini", context_));
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(ini)).parent_path());
  const WCHAR* section = GetPrinterName(context_);
  auto read = [&](const WCHAR* sectionName, const char16_t* key) {
    WCHAR text[64] = {};
    ReadIniString(sectionName, key, u"<none>", text, 64, ini);
    return std::u16string(text);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(standin::HostPathOf(ini));
    WriteIniString(section, u"UserCode", u"5", ini);
    WriteIniString(section, u"UserCodeFIX", u"5", ini);
    WriteIniString(section, u"UserCodeString", u"OLD", ini);
    WriteIniString(u"ZANTO UserCode", u"MRUUserCode", u"MRU", ini);
    SetItemValue(context_, kItemLogCodeUse, c.use);
    SetItemString(context_, FindItem(context_, kItemLogCode), c.code);

    EXPECT_EQ(WriteUserCodeState(u"ignored", c.mode, context_), c.answer);
    EXPECT_EQ(read(section, u"UserCode"), c.userCode);
    EXPECT_EQ(read(section, u"UserCodeFIX"), c.fixed);
    EXPECT_EQ(read(section, u"UserCodeString"), c.string);
    EXPECT_EQ(read(u"ZANTO UserCode", u"MRUUserCode"), c.lastUsed);
  }

  // Without memory for its path nothing is written.
  std::filesystem::remove(standin::HostPathOf(ini));
  SetItemValue(context_, kItemLogCodeUse, 1);
  standin::FailAllocationAfter(0);
  int answer = WriteUserCodeState(nullptr, 1, context_);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(answer, 0);
  EXPECT_FALSE(std::filesystem::exists(standin::HostPathOf(ini)));
}

}  // namespace user_code_test
