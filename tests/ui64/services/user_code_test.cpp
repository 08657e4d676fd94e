// User-code settings of the interface DLL (table of cases): a local
// printer set up for a server's user codes takes them from printer data
// and leaves ZT00C170.ini untouched; a remote printer answers 0 and
// changes nothing; without the printer-data switch the ini decides (its
// cases are the library's LoadUserCodeDefaults).
#include "ui64/services/user_code.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "standin/spooler.h"
#include "support/ui_services_fixture.h"
#include "system/file_paths.h"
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

}  // namespace user_code_test
