// The folder keys of the install ini files, on a machine whose Windows
// folder is D:\Windows. Groups:
// - WorkingFolder (table): %SYSTEMDRIVE%\data with D:\data present stores
//   D:\data\_tplx as _TPLXDirectory; a missing folder leaves the value; an
//   empty key empties it; the key is deleted and the ini keeps its time.
// - ClientFolder: TPLXDirectoryClient is stored with its terminator, and a
//   remote printer's working folder resolves from it.
// - SpoolFolder (table): "ON" writes the registry value, anything else the
//   printer data; both keys are deleted.
#include "ui64/services/folder_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "context/context.h"
#include "standin/world.h"
#include "support/ui_services_fixture.h"
#include "system/folders.h"
#include "system/registry_values.h"
#include "ui64/services/driver_data.h"
#include "ui64/services/install_ini.h"
#include "win/profile.h"
#include "win/spool.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace folder_keys_test {

constexpr char kNoModule[] = "";
constexpr char16_t kSection[] = u"Printer U";
constexpr char16_t kUnset[] = u"unset";
using Keys = std::vector<std::pair<std::u16string, std::u16string>>;

class FolderKeysTest : public uiservices::UiServicesTest<kNoModule> {
 protected:
  void SetUp() override {
    UiServicesTest::SetUp();
    windowsDir_ = standin::GetProfileValue("windows_dir");
    standin::SetProfileValue("windows_dir", "D:\\Windows");
    std::filesystem::create_directories(standin::HostPathOf(u"D:\\data"));
    WCHAR path[MAX_PATH] = {};
    BuildSystemIniPath(path, MAX_PATH);
    systemIni_ = path;
    std::filesystem::remove(standin::HostPathOf(systemIni_));
  }
  void TearDown() override {
    standin::SetProfileValue("windows_dir", windowsDir_);
    std::filesystem::remove(standin::HostPathOf(systemIni_));
    UiServicesTest::TearDown();
  }

  // Writes the keys and sets the file's time well in the past.
  void WriteSection(const Keys& keys) {
    for (const auto& [key, value] : keys) {
      ASSERT_TRUE(WritePrivateProfileStringW(kSection, key.c_str(), value.c_str(), systemIni_.c_str()));
    }
    std::filesystem::last_write_time(standin::HostPathOf(systemIni_), kOldTime);
  }
  std::u16string ReadKey(const char16_t* key) {
    WCHAR buffer[300] = {};
    GetPrivateProfileStringW(kSection, key, u"<absent>", buffer, 300, systemIni_.c_str());
    return buffer;
  }
  static std::u16string Registry(const char16_t* name) {
    WCHAR value[MAX_PATH + 1] = {};
    if (!ReadTPLXDrvRegistry(name, value, MAX_PATH * sizeof(WCHAR))) return u"<absent>";
    return value;
  }
  static void SetRegistry(const char16_t* name, const std::u16string& text) {
    ASSERT_EQ(WriteDrvRegistryString(name, text.c_str(), static_cast<uint32_t>((text.size() + 1) * 2)), 1);
  }
  // The printer-data value's bytes; empty when missing.
  static std::vector<BYTE> Data(const char16_t* name) {
    DWORD type = 0;
    DWORD needed = 0;
    GetPrinterDataW(printer_, name, &type, nullptr, 0, &needed);
    std::vector<BYTE> bytes(needed);
    if (needed == 0 || GetPrinterDataW(printer_, name, &type, bytes.data(), needed, &needed) != ERROR_SUCCESS) return {};
    return bytes;
  }
  static std::vector<BYTE> TextBytes(const std::u16string& text) {
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(bytes, bytes + (text.size() + 1) * 2);
  }
  bool KeptTime() { return std::filesystem::last_write_time(standin::HostPathOf(systemIni_)) == kOldTime; }

  // Whole seconds, which every file-time form holds exactly.
  inline static const std::filesystem::file_time_type kOldTime = std::chrono::floor<std::chrono::seconds>(
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 30));
  std::string windowsDir_;
  std::u16string systemIni_;
};

TEST_F(FolderKeysTest, WorkingFolder) {
  struct Case {
    const char* name;
    std::u16string folder;
    std::u16string stored;
  } cases[] = {
      {"system drive macro", u"%SYSTEMDRIVE%\\data", u"D:\\data\\_tplx"},
      {"trailing backslash", u"D:\\data\\", u"D:\\data\\_tplx"},
      {"system root macro", u"%SystemRoot%", u"D:\\Windows\\_tplx"},
      {"missing folder", u"D:\\absent", kUnset},
      {"empty", u"", u""},
  };
  std::filesystem::create_directories(standin::HostPathOf(u"D:\\Windows"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRegistry(kDirectoryValue, kUnset);
    WriteSection({{u"TPLXDirectory", c.folder}, {u"Other", u"1"}});
    EXPECT_EQ(ApplySystemFolderInstallIni(printer_, kSection), 1);
    EXPECT_EQ(Registry(kDirectoryValue), c.stored);
    EXPECT_EQ(ReadKey(u"TPLXDirectory"), u"<absent>");
    EXPECT_EQ(ReadKey(u"Other"), u"1");
    EXPECT_TRUE(KeptTime());
  }
}

TEST_F(FolderKeysTest, ClientFolder) {
  DeletePrinterDataW(printer_, kClientDirectoryValue);
  WriteSection({{u"TPLXDirectoryClient", u"D:\\data"}});
  EXPECT_EQ(ApplySystemFolderInstallIni(printer_, kSection), 1);
  EXPECT_EQ(Data(kClientDirectoryValue), TextBytes(u"D:\\data"));
  EXPECT_EQ(ReadKey(u"TPLXDirectoryClient"), u"<absent>");
  EXPECT_TRUE(KeptTime());

  // A client of the printer works in the folder its printer data names.
  std::u16string server = u"\\\\server";
  PRINTER_INFO_2W info = {};
  info.pServerName = server.data();
  WCHAR folder[MAX_PATH] = {};
  ASSERT_GT(GetTplxDirectoryForInfo(folder, MAX_PATH, printer_, &info), 0u);
  EXPECT_EQ(std::u16string(folder), u"D:\\data\\_tplx");
  DeletePrinterDataW(printer_, kClientDirectoryValue);
}

TEST_F(FolderKeysTest, SpoolFolder) {
  struct Case {
    const char* name;
    Keys keys;
    std::u16string registry;
    std::u16string data;  // empty: no printer data
  } cases[] = {
      {"machine-wide", {{u"SpoolDirectory", u"%SYSTEMDRIVE%\\data"}, {u"SpoolDirectoryAll", u"ON"}}, u"D:\\data", u""},
      {"this printer", {{u"SpoolDirectory", u"D:\\data"}, {u"SpoolDirectoryAll", u"OFF"}}, kUnset, u"D:\\data"},
      {"no switch", {{u"SpoolDirectory", u"D:\\data"}}, kUnset, u"D:\\data"},
      {"empty, machine-wide", {{u"SpoolDirectory", u""}, {u"SpoolDirectoryAll", u"ON"}}, u"", u""},
      {"missing folder", {{u"SpoolDirectory", u"D:\\absent"}, {u"SpoolDirectoryAll", u"ON"}}, kUnset, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRegistry(kSpoolDirectoryValue, kUnset);
    DeletePrinterDataW(printer_, kSpoolDirectoryValue);
    WriteSection(c.keys);
    EXPECT_EQ(ApplySpoolDirectoryKeys(systemIni_.c_str(), kSection, context_), 1);
    EXPECT_EQ(Registry(kSpoolDirectoryValue), c.registry);
    EXPECT_EQ(Data(kSpoolDirectoryValue), c.data.empty() ? std::vector<BYTE>{} : TextBytes(c.data));
    EXPECT_EQ(ReadKey(u"SpoolDirectory"), u"<absent>");
    EXPECT_EQ(ReadKey(u"SpoolDirectoryAll"), u"<absent>");
    EXPECT_TRUE(KeptTime());
  }
  DeletePrinterDataW(printer_, kSpoolDirectoryValue);
}

}  // namespace folder_keys_test
