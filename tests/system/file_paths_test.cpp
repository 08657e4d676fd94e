// Paths of the library's files. Groups:
// - SettingsFile: the table of where the model settings file lies (an
//   absolute name in the model record, a terminal-server printer on Vista
//   and on NT 5.x, the working-folder open flag, a per-user folder that
//   cannot be found, an ordinary printer); the path for a printer handle.
// - DriverIni: beside the driver file; empty when the driver information
//   cannot be read.
// - Macros: the table of folder macros on NT 5 and later and before
//   (driver, working, Windows and system folders, "..\" walks), and the
//   extension test of relative names.
// - ResourceDll: the language code spliced before the extension dot (not
//   into a name without one), the Japanese test.
// - Bounds: a 259-character driver folder with any name gives an empty
//   path or false, never a longer string.
// - FileNames: per-user "ksr" names and driver-folder "ksd"/"ksq" names.
#include "system/file_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description/description_layout.h"
#include "system/folders.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "support/files_fixture.h"
#include "support/sample_printer.h"

namespace {

using filesfixture::kAliceLocalLow;
using filesfixture::kAliceProfile;

class FilePaths : public filesfixture::FilesTest {
 protected:
  // Describes the context with a bare description header that names only
  // the UI resource DLL; undone before the context is released.
  void UseResourceDllName(SettingsContext* context, const std::u16string& name) {
    name_ = name;
    header_.assign(kDescHeaderSize, 0);
    StoreLink(header_.data(), kHdrUiResDllName, name_.c_str());
    context->description = reinterpret_cast<const DescriptionImage*>(header_.data());
  }
  void TearDown() override {
    for (SettingsContext* context : contexts_) context->description = nullptr;
    FilesTest::TearDown();
  }

  std::u16string name_;
  std::vector<uint8_t> header_;
};

TEST_F(FilePaths, SettingsFileTable) {
  struct Case {
    const char* name;
    int major, minor;
    bool terminalServer;
    bool workingFolderFlag;
    const char16_t* modelName;  // null: the model record's own
    const char* missing;        // module made missing, or null
    std::u16string expected;
  } cases[] = {
      {"absolute name in the model record", 10, 0, true, false, u"C:\\Data\\ZTAEE170.ini", nullptr,
       u"C:\\Data\\ZTAEE170.ini"},
      {"terminal server on Vista", 6, 0, true, false, nullptr, nullptr,
       std::u16string(kAliceLocalLow) + u"\\ZTAEE170.ini"},
      {"terminal server on NT 5.1", 5, 1, true, false, nullptr, nullptr,
       std::u16string(kAliceProfile) + u"\\ZTAEE170.ini"},
      {"terminal server, working-folder flag", 10, 0, true, true, nullptr, nullptr, u"C:\\_tplx\\ZTAEE170.ini"},
      {"terminal server, no per-user folder", 10, 0, true, false, nullptr, "shell32.dll", u"C:\\_tplx\\ZTAEE170.ini"},
      {"ordinary printer", 10, 0, false, false, nullptr, nullptr, u"C:\\_tplx\\ZTAEE170.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetVersion(c.major, c.minor, 1);
    SetTerminalServer(c.terminalServer);
    if (c.missing != nullptr) standin::SetModuleMissing(c.missing, true);
    SettingsContext* context = OpenContext(local_);
    ASSERT_NE(context, nullptr);
    if (c.workingFolderFlag) context->work->openMode |= kModeInSpoolerCall;
    if (c.modelName != nullptr) context->model->fields[kModelIniFileName].text = c.modelName;
    EXPECT_EQ(std::u16string(GetSettingsFilePath(context)), c.expected);
    EXPECT_EQ(std::u16string(context->work->settingsFilePath), c.expected);
    if (c.missing != nullptr) standin::SetModuleMissing(c.missing, false);
  }
}

TEST_F(FilePaths, SettingsFileForAPrinterHandle) {
  WCHAR buffer[MAX_PATH] = {};
  EXPECT_EQ(GetIniFilePathForPrinter(buffer, 1, local_), 1);
  EXPECT_EQ(std::u16string(buffer), std::u16string(kAliceLocalLow) + u"\\ZTAEE170.ini");
  EXPECT_EQ(GetIniFilePathForPrinter(buffer, 0, local_), 1);
  EXPECT_EQ(std::u16string(buffer), u"C:\\_tplx\\ZTAEE170.ini");
}

TEST_F(FilePaths, DriverIni) {
  SettingsContext* context = OpenContext(local_);
  EXPECT_EQ(std::u16string(GetDriverIniFilePath(context)), standin::DriverFolder() + u"ZTAEE172.ini");
  context->model->fields[kModelSecondIniFileName].text = u"D:\\ZTAEE172.ini";
  EXPECT_EQ(std::u16string(GetDriverIniFilePath(context)), u"D:\\ZTAEE172.ini");
  context->model->fields[kModelSecondIniFileName].text = u"ZTAEE172.ini";
  context->printer = nullptr;
  EXPECT_EQ(std::u16string(GetDriverIniFilePath(context)), u"");
}

TEST_F(FilePaths, MacroTable) {
  const std::u16string driver = standin::DriverFolder();
  struct Case {
    const char* name;
    bool nt5;
    const char16_t* in;
    bool ok;
    std::u16string out;
  } cases[] = {
      {"%windir%: the driver folder", true, u"%windir%x.ksd", true, driver + u"x.ksd"},
      {"%WINDIR% in capitals", true, u"%WINDIR%x.ksd", true, driver + u"x.ksd"},
      {"%sysdir%: the working folder", true, u"%sysdir%x.ksd", true, u"C:\\_tplx\\x.ksd"},
      {".\\: the driver folder", true, u".\\x.ksd", true, driver + u"x.ksd"},
      {"bare name: the driver folder", true, u"x.ksd", true, driver + u"x.ksd"},
      {"one ..\\ from the system folder", true, u"..\\x.ksd", true, u"C:\\Windows\\x.ksd"},
      {"two ..\\", true, u"..\\..\\x.ksd", true, u"C:\\x.ksd"},
      {"three ..\\: more than the backslashes", true, u"..\\..\\..\\x.ksd", false, u""},
      {"drive letter: unchanged", true, u"D:\\p\\x.ksd", true, u"D:\\p\\x.ksd"},
      {"before NT 5, %windir%: the Windows folder", false, u"%windir%x.ksd", true, u"C:\\Windows\\x.ksd"},
      {"before NT 5, %sysdir%: the system folder", false, u"%sysdir%x.ksd", true, u"C:\\Windows\\System32\\x.ksd"},
      {"before NT 5, bare name: the system folder", false, u"x.ksd", true, u"C:\\Windows\\System32\\x.ksd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetVersion(c.nt5 ? 10 : 4, 0, 1);
    SettingsContext* context = OpenContext(local_);
    WCHAR buffer[MAX_PATH] = {};
    std::u16string(c.in).copy(buffer, MAX_PATH - 1);
    EXPECT_EQ(ExpandFilePathMacros(buffer, MAX_PATH, context), c.ok);
    EXPECT_EQ(std::u16string(buffer), c.out);
  }
}

TEST_F(FilePaths, MacroRefusals) {
  SettingsContext* context = OpenContext(local_);
  struct Case {
    const char* name;
    std::u16string in;
  } cases[] = {
      {"no extension", u"x"},
      {"no base name", u".ksd"},
      {"four-letter extension", u"x.abcd"},
      {"prefixed name of 260 characters", u"%windir%" + std::u16string(248, u'a') + u".ksd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<WCHAR> buffer(400, 0);
    c.in.copy(buffer.data(), c.in.size());
    EXPECT_FALSE(ExpandRelativeFilePath(buffer.data(), static_cast<uint32_t>(buffer.size()), context));
  }
  WCHAR buffer[MAX_PATH] = u"x.ksd";
  EXPECT_TRUE(ExpandRelativeFilePath(buffer, MAX_PATH, context));
  // A printer whose driver information cannot be read: no path at all,
  // rather than the bare name.
  context->printer = nullptr;
  std::u16string(u"x.ksd").copy(buffer, 6);
  EXPECT_FALSE(ExpandFilePathMacros(buffer, MAX_PATH, context));
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(FilePaths, ResourceDllWithoutALanguagePlace) {
  const std::u16string driver = standin::DriverFolder();
  SettingsContext* context = OpenContext(local_);  // its language item reads 0, "jp"
  struct Case {
    const char16_t* name;
    std::u16string path;
    bool japanese;
  } cases[] = {
      {u"ZTAEC1US.DLL", driver + u"ZTAEC1jp.DLL", true},
      {u"ZTRESDLL", driver + u"ZTRESDLL", false},
      {u"A.DLL", driver + u"A.DLL", false},
      {u"", u"", false},
  };
  for (const Case& c : cases) {
    UseResourceDllName(context, c.name);
    EXPECT_EQ(std::u16string(GetResourceDllPath(context)), c.path);
    EXPECT_EQ(IsJapaneseResourceDll(context), c.japanese);
  }
}

TEST_F(FilePaths, DeepDriverFolderGivesEmptyPaths) {
  standin::DriverSetup driver;
  driver.name = u"Deep Model";
  // Folders below the driver folder that make the driver file's folder
  // 259 characters long.
  size_t room = 259 - standin::DriverFolder().size();
  std::u16string sub = std::u16string(room - 101, u'd') + u"\\" + std::u16string(99, u'e') + u"\\";
  driver.driverFile = sub + u"ZTAEE100.DLL";
  driver.configFile = u"ZTAEE130.DLL";
  driver.dataFile = u"ZTAEE1.XPD";
  ASSERT_TRUE(standin::AddDriver(driver));
  standin::PrinterSetup printer;
  printer.name = u"Deep";
  printer.driver = driver.name;
  ASSERT_TRUE(standin::AddPrinter(printer));
  HANDLE deep = Open(u"Deep");
  SettingsContext* context = OpenContext(deep);
  EXPECT_EQ(std::u16string(GetDriverFolder(context)).size(), 259u);
  EXPECT_EQ(std::u16string(BuildDriverFilePath(context, u"x.ksd")), u"");
  EXPECT_EQ(std::u16string(GetDriverIniFilePath(context)), u"");
  WCHAR buffer[MAX_PATH] = u"x.ksd";
  EXPECT_FALSE(ExpandFilePathMacros(buffer, MAX_PATH, context));
  EXPECT_EQ(buffer[0], 0);
  EXPECT_FALSE(BuildDriverFolderPath(buffer, MAX_PATH, u"x", deep));
  UseResourceDllName(context, u"ZTAEC1US.DLL");
  EXPECT_EQ(std::u16string(GetResourceDllPath(context)), u"");
  WCHAR out[MAX_PATH] = {};
  EXPECT_FALSE(BuildQualityFilePath(out, u"C:\\q.kst", context));
  ClosePrinter(deep);
}

TEST_F(FilePaths, FolderPathsAreBoundedBySize) {
  SettingsContext* context = OpenContext(local_);
  WCHAR buffer[MAX_PATH] = {};
  EXPECT_TRUE(BuildWorkFolderPath(buffer, 15, u"x.ksd", context));  // "C:\_tplx\x.ksd" is 14
  EXPECT_FALSE(BuildWorkFolderPath(buffer, 14, u"x.ksd", context));
  EXPECT_EQ(buffer[0], 0);
  EXPECT_TRUE(BuildSystemFolderPath(buffer, MAX_PATH, u"a.dll"));
  EXPECT_EQ(std::u16string(buffer), u"C:\\Windows\\System32\\a.dll");
  EXPECT_FALSE(BuildWindowsFolderPath(buffer, 12, u"a"));
  // The system folder itself must fit, though the result is shorter.
  EXPECT_TRUE(ResolveParentRelativePath(buffer, 20, u"..\\..\\x.ksd"));
  EXPECT_EQ(std::u16string(buffer), u"C:\\x.ksd");
  EXPECT_FALSE(ResolveParentRelativePath(buffer, 19, u"..\\..\\x.ksd"));
}

TEST_F(FilePaths, UserAndDriverFolderFileNames) {
  SettingsContext* context = OpenContext(local_);
  WCHAR out[MAX_PATH] = {};
  EXPECT_TRUE(BuildUserSettingsFilePath(out, u"D:\\any\\Preset.ksd", MAX_PATH, context));
  EXPECT_EQ(std::u16string(out), u"C:\\_tplx\\Preset.ksr");
  SetTerminalServer(true);
  EXPECT_TRUE(BuildUserFilePath(out, u"Preset.ksd", MAX_PATH, context));
  EXPECT_EQ(std::u16string(out), std::u16string(kAliceLocalLow) + u"\\Preset.ksr");
  standin::SetModuleMissing("shell32.dll", true);
  EXPECT_FALSE(BuildUserSettingsFilePath(out, u"Preset.ksd", MAX_PATH, context));  // no fall-back
  standin::SetModuleMissing("shell32.dll", false);

  const std::u16string driver = standin::DriverFolder();
  struct Case {
    uint32_t flags;
    std::u16string expected;
  } cases[] = {
      {kFileKindPreset, driver + u"Std.ksd"}, {kFileKindQuality, driver + u"Std.ksq"}, {0, driver + u"Std.kst"}};
  for (const Case& c : cases) {
    EXPECT_TRUE(BuildDriverFolderFileName(out, u"C:\\x\\Std.kst", c.flags, context));
    EXPECT_EQ(std::u16string(out), c.expected);
  }
  EXPECT_TRUE(BuildQualityFilePath(out, u"Q.kst", context));
  EXPECT_EQ(std::u16string(out), driver + u"Q.ksq");
}

// The sample printer's description names "ZTAEC1US.DLL".
class ResourceDll : public sampleprinter::SampleContextTest {};

TEST_F(ResourceDll, LanguageCodeOfTheItem) {
  struct Case {
    uint32_t language;
    const char16_t* file;
    bool japanese;
  } cases[] = {{0, u"ZTAEC1jp.DLL", true}, {1, u"ZTAEC1us.DLL", false}};
  for (const Case& c : cases) {
    SetItemValue(context_, kItemLanguageId, c.language);
    EXPECT_EQ(std::u16string(GetResourceDllPath(context_)), standin::DriverFolder() + c.file);
    EXPECT_EQ(IsJapaneseResourceDll(context_), c.japanese);
  }
}

}  // namespace
