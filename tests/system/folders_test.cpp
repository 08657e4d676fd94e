// Folders of the driver. Groups:
// - WorkingFolder: the table of where the working folder comes from (a
//   remote printer's _TPLXDirectoryClient in its three forms, present and
//   absent folders, the registry value, the drive-root default), the same
//   answer by context and by handle.
// - PrinterDataPath: the answers of the printer-data folder reader for
//   absent, empty and over-long values, a buffer too small, and -1 when
//   the per-user folder behind %USERPROFILE% cannot be found.
// - UserFolder: LocalAppDataLow on Vista and later, the profile on NT 5.x,
//   0 when their module is missing (no fall-back), the libraries given
//   back; a settings-file path already built keeps its folder.
// - DriverFolder: the folder of the driver file, and the empty folder of a
//   printer whose driver information cannot be read (no foreign folder in
//   its place), for which the terminal-server test then answers no.
#include "system/folders.h"

#include <gtest/gtest.h>

#include <string>

#include "support/files_fixture.h"

namespace {

using filesfixture::kAliceLocalLow;

class Folders : public filesfixture::FilesTest {};

std::u16string WorkFolderOf(SettingsContext* context) {
  WCHAR buffer[MAX_PATH] = {};
  GetTplxDirectory(buffer, MAX_PATH, context);
  return buffer;
}

TEST_F(Folders, WorkingFolderTable) {
  MakeFolder(u"C:\\Windows\\Temp");
  MakeFolder(u"C:\\Data");
  struct Case {
    const char* name;
    bool remote;
    const char16_t* client;    // _TPLXDirectoryClient, null: none
    const char16_t* registry;  // _TPLXDirectory, null: none
    const char16_t* expected;
  } cases[] = {
      {"remote, %SYSTEMROOT% folder present", true, u"%SYSTEMROOT%\\Temp", nullptr, u"C:\\Windows\\Temp\\_tplx"},
      {"remote, %systemroot% in lower case", true, u"%systemroot%\\Temp", nullptr, u"C:\\Windows\\Temp\\_tplx"},
      {"remote, %SYSTEMROOT% folder absent", true, u"%SYSTEMROOT%\\Absent", nullptr, u"C:\\_tplx"},
      {"remote, folder absent, registry set", true, u"%SYSTEMROOT%\\Absent", u"D:\\Shared", u"D:\\Shared"},
      {"remote, %USERPROFILE% is the whole per-user folder", true, u"%USERPROFILE%\\x", nullptr, kAliceLocalLow},
      {"remote, plain existing folder", true, u"C:\\Data", nullptr, u"C:\\Data\\_tplx"},
      {"remote, a folder with its backslash is not found", true, u"C:\\Data\\", nullptr, u"C:\\_tplx"},
      {"remote, plain missing folder", true, u"C:\\Nowhere", nullptr, u"C:\\_tplx"},
      {"local printers ignore the printer data", false, u"C:\\Data", nullptr, u"C:\\_tplx"},
      {"registry value as stored", false, nullptr, u"E:\\tplx", u"E:\\tplx"},
      {"empty registry value", false, nullptr, u"", u"C:\\_tplx"},
      {"default: the system drive's root", false, nullptr, nullptr, u"C:\\_tplx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE printer = c.remote ? remote_ : local_;
    DeletePrinterDataW(printer, kClientDirectoryValue);
    if (c.client != nullptr) SetPrinterText(printer, kClientDirectoryValue, c.client);
    HKEY key = nullptr;
    if (RegOpenKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZANTO\\TplxDrv", &key) == ERROR_SUCCESS) {
      RegDeleteValueW(key, kDirectoryValue);
      RegCloseKey(key);
    }
    if (c.registry != nullptr) SetRegistryText(u"SOFTWARE\\ZANTO\\TplxDrv", kDirectoryValue, c.registry);
    SettingsContext* context = OpenContext(printer);
    ASSERT_NE(context, nullptr);
    std::u16string expected(c.expected);
    EXPECT_EQ(WorkFolderOf(context), expected);
    WCHAR byHandle[MAX_PATH] = {};
    EXPECT_EQ(GetTplxDirectoryForPrinter(byHandle, MAX_PATH, printer), expected.size());
    EXPECT_EQ(std::u16string(byHandle), expected);
    WCHAR work[MAX_PATH] = {};
    EXPECT_EQ(GetWorkFolder(work, MAX_PATH, context), expected.size());
  }
}

TEST_F(Folders, WorkingFolderThatDoesNotFitIsEmpty) {
  SettingsContext* context = OpenContext(local_);
  WCHAR buffer[9] = {u'x', u'x'};
  EXPECT_EQ(GetTplxDirectory(buffer, 8, context), 0u);  // "C:\_tplx" and its terminator need 9
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(GetTplxDirectory(buffer, 9, context), 8u);
}

TEST_F(Folders, PrinterDataPathAnswers) {
  MakeFolder(u"C:\\Data");
  // An existing folder of 213 characters: with "\_tplx" and a file name
  // it would pass the 260-character limit.
  const std::u16string longFolder = u"C:\\Data\\" + std::u16string(205, u'a');
  MakeFolder(longFolder);
  const char16_t kValue[] = u"TestFolder";
  struct Case {
    const char* name;
    std::u16string value;  // empty: the value is absent
    int expected;
    std::u16string path;
  } cases[] = {
      {"absent", u"", 0, u""},
      {"folder present", u"C:\\Data", 1, u"C:\\Data\\_tplx"},
      {"213 characters leave no room for a file name", longFolder, 0, u""},
      {"%USERPROFILE% needs no folder", u"%USERPROFILE%", 1, kAliceLocalLow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeletePrinterDataW(local_, kValue);
    if (!c.value.empty()) SetPrinterText(local_, kValue, c.value);
    WCHAR buffer[MAX_PATH] = {};
    EXPECT_EQ(ReadPrinterDataPath(local_, kValue, buffer, MAX_PATH), c.expected);
    EXPECT_EQ(std::u16string(buffer), c.path);
  }
  SetPrinterText(local_, kValue, u"");
  EXPECT_EQ(ReadPrinterDataPath(local_, kValue, nullptr, 0), 0);

  // A buffer too small for the path keeps what it held; the answer is still 1.
  SetPrinterText(local_, kValue, u"C:\\Data");
  WCHAR small[5] = {u'k', 0};
  EXPECT_EQ(ReadPrinterDataPath(local_, kValue, small, 5), 1);
  EXPECT_EQ(std::u16string(small), u"k");
  EXPECT_EQ(ReadPrinterDataPath(local_, kValue, nullptr, 0), 1);

  SetPrinterText(local_, kValue, u"%USERPROFILE%\\x");
  standin::SetModuleMissing("shell32.dll", true);
  EXPECT_EQ(ReadPrinterDataPath(local_, kValue, nullptr, 0), -1);
  standin::SetModuleMissing("shell32.dll", false);
}

TEST_F(Folders, UserFolderByVersion) {
  struct Case {
    const char* name;
    int major, minor, productType;
    const char* missing;  // module made missing, or null
    std::u16string expected;
  } cases[] = {
      {"Vista and later: LocalAppDataLow", 6, 0, 1, nullptr, kAliceLocalLow},
      {"NT 5.x: the user profile", 5, 1, 1, nullptr, filesfixture::kAliceProfile},
      {"Vista without shell32.dll", 10, 0, 1, "shell32.dll", u""},
      {"Vista without ole32.dll", 10, 0, 1, "ole32.dll", u""},
      {"NT 5.x without UserEnv.dll: no fall-back", 5, 2, 3, "UserEnv.dll", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetVersion(c.major, c.minor, c.productType);
    if (c.missing != nullptr) standin::SetModuleMissing(c.missing, true);
    standin::ResetModuleCounts();
    WCHAR buffer[MAX_PATH] = {u'x', 0};
    EXPECT_EQ(GetUserWorkFolderEx(buffer, MAX_PATH), c.expected.size());
    EXPECT_EQ(std::u16string(buffer), c.expected);
    for (const char16_t* module : {u"shell32.dll", u"ole32.dll", u"UserEnv.dll"}) {
      EXPECT_EQ(standin::LoadCount(module), standin::FreeCount(module));
    }
    if (c.missing != nullptr) standin::SetModuleMissing(c.missing, false);
  }
}

TEST_F(Folders, UserFolderKeepsTheFolderOfTheSettingsFilePath) {
  SettingsContext* context = OpenContext(local_);
  WCHAR buffer[MAX_PATH] = {};
  EXPECT_EQ(std::u16string(buffer, GetUserWorkFolder(buffer, MAX_PATH, context)), kAliceLocalLow);
  std::u16string kept = u"D:\\Kept\\ZTAEE170.ini";
  kept.copy(context->work->settingsFilePath, kept.size());
  EXPECT_EQ(std::u16string(buffer, GetUserWorkFolder(buffer, MAX_PATH, context)), u"D:\\Kept");
  EXPECT_EQ(std::u16string(buffer, GetUserWorkFolderEx(buffer, MAX_PATH)), kAliceLocalLow);
}

TEST_F(Folders, DriverFolder) {
  SettingsContext* context = OpenContext(local_);
  EXPECT_EQ(std::u16string(GetDriverFolder(context)), standin::DriverFolder());
  WCHAR buffer[MAX_PATH] = {u'x', 0};
  EXPECT_EQ(std::u16string(GetDriverFolderOfPrinter(remote_, buffer)), standin::DriverFolder());

  // A printer whose driver information cannot be read has no driver
  // folder, and no package DLL is looked for elsewhere.
  context->printer = nullptr;
  EXPECT_EQ(std::u16string(GetDriverFolder(context)), u"");
  EXPECT_EQ(std::u16string(GetDriverFolderOfPrinter(nullptr, buffer)), u"");
  SetTerminalServer(true);
  EXPECT_EQ(IsTerminalServerDriver(local_), 1);
  EXPECT_EQ(IsTerminalServerDriver(nullptr), 1);  // the suite decides without a handle
  HANDLE closed = Open(u"Office");
  ClosePrinter(closed);
  EXPECT_EQ(IsTerminalServerDriver(closed), 0);
}

}  // namespace
