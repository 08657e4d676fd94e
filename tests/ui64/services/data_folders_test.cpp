// Data folders, file expansion and folder security of the interface DLL:
// - Folders: a remote printer's PRINTER_INFO_2 takes the printer-data
//   folder over the registry's, a local one the registry's, else the
//   system drive's "_tplx"; the per-user data path empties when it does
//   not fit.
// - Security walks on a fixture of a file, a sub-folder with a file, a
//   hard link to an outside file and a folder link to an outside folder:
//   flags 0 reach the folder and its file, flags 6 the sub-folder and its
//   file too; the outside file and folder keep their descriptors whatever
//   the flags, and a user who is no administrator still gets the DACL.
// - The working folder: created hidden, owned by the Administrators and
//   open to Everyone; a working folder that is a folder link is neither
//   created through nor secured; the tree removal removes links as links.
// - Package programs (table): an empty entry is skipped, the programs run
//   hidden in the system or the driver folder and have ended on return;
//   names that leave the driver folder start nothing; hostile counts (far
//   past the section's keys, negative, past the list's limit) read the
//   section once and start nothing beyond its keys.
// - Files: SyncDataFile (table), the file time kept by
//   WriteIniKeepFileTime, read-only files deleted by pattern, the quality
//   list (a full one takes no entry), and the descriptors' allocation failures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "context/context.h"
#include "context/context_cache.h"
#include "description/description_list.h"
#include "files/settings_lists.h"
#include "standin/core.h"
#include "standin/files.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "ui64/services/data_folders.h"
#include "ui64/entry/interface_context.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/registry.h"
#include "win/spool.h"

// A named namespace: the test programs are compiled in unity batches, in
// which the anonymous namespaces of several files are one.
namespace data_folders_test {

constexpr char16_t kPrinter[] = u"Printer F";
constexpr char16_t kWorkFolder[] = u"C:\\_tplx";
constexpr uint16_t kFoldersFlags = 0x300;

void WriteText(const std::u16string& path, const std::string& text) {
  std::string host = standin::HostPathOf(path);
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  std::ofstream(host, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadText(const std::u16string& path) {
  std::ifstream in(standin::HostPathOf(path), std::ios::binary);
  if (!in) return "<missing>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void SetRegistryDirectory(const char16_t* value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZANTO\\TplxDrv", &key), ERROR_SUCCESS);
  if (value == nullptr) {
    RegDeleteValueW(key, u"_TPLXDirectory");
  } else {
    std::u16string text = value;
    RegSetValueExW(key, u"_TPLXDirectory", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  }
  RegCloseKey(key);
}

// What the descriptor stored for a path says: its owner is the
// Administrators group; its DACL is the one Everyone entry of the
// working folder.
struct Security {
  bool administratorsOwner = false;
  bool everyoneFullAccess = false;
  std::vector<uint8_t> raw;
};
Security SecurityOf(const std::u16string& path) {
  Security s;
  s.raw = standin::StoredFileSecurity(path);
  if (s.raw.size() < 20) return s;
  uint32_t ownerAt;
  uint32_t daclAt;
  std::memcpy(&ownerAt, s.raw.data() + 4, 4);
  std::memcpy(&daclAt, s.raw.data() + 16, 4);
  const uint8_t admins[] = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0};
  s.administratorsOwner = ownerAt != 0 && std::memcmp(s.raw.data() + ownerAt, admins, sizeof admins) == 0;
  if (daclAt != 0) {
    const uint8_t* acl = s.raw.data() + daclAt;
    uint32_t mask;
    std::memcpy(&mask, acl + 12, 4);
    const uint8_t everyone[] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    s.everyoneFullAccess = acl[4] == 1 && acl[9] == (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) &&
                           mask == kEveryoneFullAccessMask && std::memcmp(acl + 16, everyone, sizeof everyone) == 0;
  }
  return s;
}

class DataFoldersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new standin::TempWorld();
    standin::SetCurrentUser("admin", true);
    ClosePrinter(sampleprinter::InstallSamplePrinter(kPrinter));
    std::u16string name = kPrinter;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    OpenPrinterW(name.data(), &printer_, &defaults);
  }
  static void TearDownTestSuite() {
    PurgeContextCache(1);
    FreeAllDescriptions();
    ClosePrinter(printer_);
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(printer_, nullptr);
    standin::SetCurrentUser("admin", true);
    SetRegistryDirectory(nullptr);
    std::filesystem::remove_all(standin::HostPathOf(kWorkFolder));
    context_ = OpenPrinterContextEx(printer_, printer_, nullptr, kFoldersFlags, kModeSheets);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override { CloseSettingsContextEx(context_, kCloseFree); }

  static std::u16string DriverFolder() {
    WCHAR folder[MAX_PATH] = {};
    GetDriverFolderOfPrinter(printer_, folder);
    return folder;
  }

  inline static standin::TempWorld* world_ = nullptr;
  inline static HANDLE printer_ = nullptr;
  SettingsContext* context_ = nullptr;
};

TEST_F(DataFoldersTest, WorkingAndUserFolders) {
  WCHAR buffer[MAX_PATH] = {};
  EXPECT_EQ(GetDefaultTplxDirectory(buffer, MAX_PATH), 8u);
  EXPECT_EQ(std::u16string(buffer), kWorkFolder);

  // A remote printer's folder from printer data wins over the registry's.
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Client", nullptr));
  std::u16string client = u"C:\\Client";
  ASSERT_EQ(SetPrinterDataW(printer_, u"_TPLXDirectoryClient", REG_SZ, reinterpret_cast<BYTE*>(client.data()),
                            static_cast<DWORD>((client.size() + 1) * sizeof(char16_t))),
            static_cast<DWORD>(ERROR_SUCCESS));
  SetRegistryDirectory(u"D:\\Shared");
  WCHAR server[] = u"\\\\server";
  PRINTER_INFO_2W remote = {};
  remote.pServerName = server;
  PRINTER_INFO_2W local = {};
  struct Case {
    const char* name;
    const PRINTER_INFO_2W* info;
    bool registry;
    std::u16string expected;
  } cases[] = {
      {"remote: the printer-data folder", &remote, true, u"C:\\Client\\_tplx"},
      {"local: the registry folder", &local, true, u"D:\\Shared"},
      {"local without registry: the default", &local, false, kWorkFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRegistryDirectory(c.registry ? u"D:\\Shared" : nullptr);
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(GetTplxDirectoryForInfo(buffer, MAX_PATH, printer_, c.info), c.expected.size());
    EXPECT_EQ(std::u16string(buffer), c.expected);
  }
  DeletePrinterDataW(printer_, u"_TPLXDirectoryClient");

  WCHAR folder[MAX_PATH] = {};
  ASSERT_GT(GetUserWorkFolderEx(folder, MAX_PATH), 0u);
  std::u16string expected = std::u16string(folder) + u"\\a.ksd";
  EXPECT_EQ(std::u16string(GetUserDataPath(buffer, MAX_PATH, u"a.ksd")), expected);
  EXPECT_EQ(std::u16string(GetUserDataPath(buffer, static_cast<uint32_t>(expected.size()), u"a.ksd")), u"");
  WCHAR kept[] = u"kept";
  EXPECT_EQ(std::u16string(GetUserDataPath(kept, 0, u"a.ksd")), u"kept");
}

TEST_F(DataFoldersTest, SecurityWalksLeaveLinkedFilesAlone) {
  WriteText(u"C:\\_tplx\\a.ini", "a");
  WriteText(u"C:\\_tplx\\sub\\b.ini", "b");
  WriteText(u"C:\\outside.ini", "outside");
  WriteText(u"C:\\outdir\\c.ini", "c");
  ASSERT_TRUE(CreateHardLinkW(u"C:\\_tplx\\hard.ini", u"C:\\outside.ini", nullptr));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\_tplx\\link", u"C:\\outdir", SYMBOLIC_LINK_FLAG_DIRECTORY));
  const std::u16string outside[] = {u"C:\\outside.ini", u"C:\\outdir", u"C:\\outdir\\c.ini"};
  std::vector<std::vector<uint8_t>> before;
  for (const std::u16string& path : outside) before.push_back(SecurityOf(path).raw);

  struct Case {
    const char* name;
    uint32_t flags;
    std::vector<std::u16string> reached;
    std::vector<std::u16string> notReached;
  } cases[] = {
      {"flags 0: the folder and its files", 0, {u"C:\\_tplx", u"C:\\_tplx\\a.ini"},
       {u"C:\\_tplx\\sub", u"C:\\_tplx\\sub\\b.ini"}},
      {"flags 6: the sub-folder and its file too", kSecuritySubFolders | kSecurityWalkSubFolders,
       {u"C:\\_tplx\\sub", u"C:\\_tplx\\sub\\b.ini"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(GrantEveryoneFullAccess(kWorkFolder, c.flags));
    for (const std::u16string& path : c.reached) EXPECT_TRUE(SecurityOf(path).everyoneFullAccess) << path.size();
    for (const std::u16string& path : c.notReached) EXPECT_FALSE(SecurityOf(path).everyoneFullAccess) << path.size();
    for (size_t i = 0; i < std::size(outside); ++i) EXPECT_EQ(SecurityOf(outside[i]).raw, before[i]) << i;
  }

  // The whole rule of a printer's folder: the owner too (an
  // administrator's), the files directly inside; the outside untouched.
  ASSERT_EQ(SetDataDirectorySecurity(context_), 1);
  EXPECT_TRUE(SecurityOf(kWorkFolder).administratorsOwner);
  EXPECT_TRUE(SecurityOf(u"C:\\_tplx\\a.ini").administratorsOwner);
  EXPECT_FALSE(SecurityOf(u"C:\\_tplx\\sub").administratorsOwner);
  for (size_t i = 0; i < std::size(outside); ++i) EXPECT_EQ(SecurityOf(outside[i]).raw, before[i]) << i;

  // A user who is no administrator cannot make the group the owner; the
  // DACL still comes.
  WriteText(u"C:\\_tplx\\user.ini", "u");
  standin::SetCurrentUser("user", false);
  EXPECT_EQ(SecurePrinterDataFolder(printer_), 1);
  EXPECT_FALSE(SecurityOf(u"C:\\_tplx\\user.ini").administratorsOwner);
  EXPECT_TRUE(SecurityOf(u"C:\\_tplx\\user.ini").everyoneFullAccess);
}

TEST_F(DataFoldersTest, HiddenWorkingFolder) {
  ASSERT_TRUE(CreateContextDataDirectory(context_));
  EXPECT_EQ(GetFileAttributesW(kWorkFolder), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
  Security made = SecurityOf(kWorkFolder);
  EXPECT_TRUE(made.administratorsOwner);
  EXPECT_TRUE(made.everyoneFullAccess);
  EXPECT_TRUE(CreateHiddenDataDirectory(printer_));  // already there

  // A folder link in the working folder's place is refused, its target
  // left as it was.
  ASSERT_TRUE(RemoveDirectoryW(kWorkFolder));
  ASSERT_TRUE(CreateDirectoryW(u"C:\\elsewhere", nullptr));
  ASSERT_TRUE(CreateSymbolicLinkW(kWorkFolder, u"C:\\elsewhere", SYMBOLIC_LINK_FLAG_DIRECTORY));
  std::vector<uint8_t> before = SecurityOf(u"C:\\elsewhere").raw;
  EXPECT_FALSE(CreateHiddenDataDirectory(printer_));
  EXPECT_EQ(SetDataDirectorySecurity(context_), 0);
  EXPECT_EQ(SecurityOf(u"C:\\elsewhere").raw, before);
  EXPECT_EQ(GetFileAttributesW(u"C:\\elsewhere"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  // Removing the working folder removes the link only.
  WriteText(u"C:\\elsewhere\\keep.ini", "keep");
  EXPECT_TRUE(RemoveTplxDirectory(nullptr));
  EXPECT_FALSE(Exists(kWorkFolder));
  EXPECT_EQ(ReadText(u"C:\\elsewhere\\keep.ini"), "keep");
}

TEST_F(DataFoldersTest, TreeRemovalKeepsLinkTargets) {
  WriteText(u"C:\\_tplx\\a.ini", "a");
  WriteText(u"C:\\_tplx\\sub\\deeper\\b.ini", "b");
  WriteText(u"C:\\target\\kept.ini", "kept");
  WriteText(u"C:\\target.ini", "file");
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\_tplx\\sub\\link", u"C:\\target", SYMBOLIC_LINK_FLAG_DIRECTORY));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\_tplx\\file.ini", u"C:\\target.ini", SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
  ASSERT_TRUE(CreateHardLinkW(u"C:\\_tplx\\hard.ini", u"C:\\target.ini", nullptr));
  EXPECT_TRUE(RemoveTplxDirectory(nullptr));
  EXPECT_FALSE(Exists(kWorkFolder));
  EXPECT_EQ(ReadText(u"C:\\target\\kept.ini"), "kept");
  EXPECT_EQ(ReadText(u"C:\\target.ini"), "file");
  EXPECT_FALSE(RemoveTplxDirectory(nullptr));  // nothing to list
}

TEST_F(DataFoldersTest, ExpandFilePrograms) {
  std::u16string driver = DriverFolder();
  std::string recorder = TPLX_SOURCE_DIR "/platform/tests/helpers/record_start.sh";
  std::ifstream in(recorder, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The recording program at the place of every name, so that only the
  // name rule can keep one from starting.
  for (const std::u16string& path : {driver + u"rec.exe", driver + u"sub\\prog", driver + u"..\\prog",
                                     std::u16string(u"C:\\x\\prog")}) {
    WriteText(path, text.str());
  }
  WCHAR system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  std::string systemHost = std::filesystem::canonical(standin::HostPathOf(system)).string();
  std::string driverHost = std::filesystem::canonical(standin::HostPathOf(driver)).string();
  std::u16string ini = GetDriverIniFilePath(context_);
  // A list one past the programs a list may run, its last the only one
  // that could start.
  std::vector<std::pair<std::u16string, std::u16string>> pastLimit = {{u"DriverDirfiles", u"65"}};
  for (int n = 1; n <= 64; ++n) {
    std::string key = "DriverDir" + std::to_string(n);
    pastLimit.emplace_back(std::u16string(key.begin(), key.end()), u"missing.exe");
  }
  pastLimit.emplace_back(u"DriverDir65", u"rec.exe");
  struct Case {
    const char* name;
    std::vector<std::pair<std::u16string, std::u16string>> keys;
    std::vector<std::u16string> folders;  // of the starts, in order
    std::string log;
  } cases[] = {
      {"an empty first entry is skipped",
       {{u"SystemDirfiles", u"2"}, {u"SystemDir1", u""}, {u"SystemDir2", u"rec.exe"}},
       {system},
       "rec.exe|" + systemHost + "|\n"},
      {"system programs, then driver programs",
       {{u"SystemDirfiles", u"1"}, {u"SystemDir1", u"rec.exe"}, {u"DriverDirfiles", u"1"}, {u"DriverDir1", u"rec.exe"}},
       {system, driver},
       "rec.exe|" + systemHost + "|\nrec.exe|" + driverHost + "|\n"},
      {"names leaving the driver folder start nothing",
       {{u"DriverDirfiles", u"4"},
        {u"DriverDir1", u"..\\prog"},
        {u"DriverDir2", u"C:\\x\\prog"},
        {u"DriverDir3", u"sub\\prog"},
        {u"DriverDir4", u"missing.exe"}},
       {},
       "<missing>"},
      // Hostile counts: the section is read once, whatever the count.
      {"a count far past the keys the section holds",
       {{u"SystemDirfiles", u"100000"}, {u"SystemDir1", u"rec.exe"}},
       {system},
       "rec.exe|" + systemHost + "|\n"},
      {"a negative count", {{u"DriverDirfiles", u"-3"}, {u"DriverDir1", u"rec.exe"}}, {}, "<missing>"},
      {"a count past the programs a list may run", pastLimit, {}, "<missing>"},
      {"a key in other case and a quoted name",
       {{u"DriverDirfiles", u"1"}, {u"driverdir1", u"\"rec.exe\""}},
       {driver},
       "rec.exe|" + driverHost + "|\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIniString(kExpandFileSection, nullptr, nullptr, ini.c_str());
    for (const auto& [key, value] : c.keys) {
      WriteIniString(kExpandFileSection, key.c_str(), value.c_str(), ini.c_str());
    }
    std::filesystem::remove(standin::HostPathOf(u"C:\\started.log"));
    standin::ClearProcessStarts();
    standin::ResetFileOpenCounts();
    RunExpandFiles(context_);
    // The two counts and the section.
    EXPECT_LE(standin::FileOpenCount(ini), 3);
    // Each program ended before the call returned: its line is written.
    EXPECT_EQ(ReadText(u"C:\\started.log"), c.log);
    std::vector<standin::ProcessStart> starts = standin::ProcessStarts();
    ASSERT_EQ(starts.size(), c.folders.size());
    for (size_t i = 0; i < starts.size(); ++i) {
      EXPECT_EQ(starts[i].application, driver + u"rec.exe");
      EXPECT_EQ(starts[i].commandLine, u"");
      EXPECT_EQ(starts[i].folder, c.folders[i]);
      EXPECT_EQ(starts[i].startupFlags, STARTF_USESHOWWINDOW);
      EXPECT_EQ(starts[i].showWindow, SW_HIDE);
    }
  }
  for (const char16_t* name : {u"..", u".", u"a:b", u"a/b", u""}) EXPECT_FALSE(IsBareProgramName(name));
  EXPECT_TRUE(IsBareProgramName(u"setup.exe"));
}

TEST_F(DataFoldersTest, SyncDataFile) {
  struct Case {
    const char* name;
    const char16_t* target;
    const char16_t* source;
    int mode;
    bool sourceThere;
    bool targetThere;
    bool targetIsSource;  // a second name of the source
    int result;
    std::string targetAfter;
  } cases[] = {
      {"mode 1 keeps a present target", u"C:\\d\\t.ini", u"C:\\d\\s.ini", 1, true, true, false, 1, "old"},
      {"mode 1 copies to a missing target", u"C:\\d\\t.ini", u"C:\\d\\s.ini", 1, true, false, false, 1, "new"},
      {"mode 2 replaces the target", u"C:\\d\\t.ini", u"C:\\d\\s.ini", 2, true, true, false, 1, "new"},
      {"source missing deletes nothing", u"C:\\d\\t.ini", u"C:\\d\\s.ini", 2, false, true, false, 0, "old"},
      {"a relative path", u"d\\t.ini", u"C:\\d\\s.ini", 2, true, true, false, 0, "old"},
      {"equal paths in other case", u"C:\\d\\S.INI", u"c:\\d\\s.ini", 2, true, false, false, 1, "new"},
      {"mode 2 refuses the source under another name", u"C:\\d\\t.ini", u"C:\\d\\s.ini", 2, true, false, true, 0,
       "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(standin::HostPathOf(u"C:\\d"));
    std::filesystem::create_directories(standin::HostPathOf(u"C:\\d"));
    if (c.sourceThere) WriteText(u"C:\\d\\s.ini", "new");
    if (c.targetThere) WriteText(u"C:\\d\\t.ini", "old");
    if (c.targetIsSource) {
      ASSERT_TRUE(CreateHardLinkW(u"C:\\d\\t.ini", u"C:\\d\\s.ini", nullptr));
    }
    EXPECT_EQ(SyncDataFile(c.target, c.source, c.mode), c.result);
    std::u16string target = c.target[1] == u':' ? c.target : u"C:\\d\\t.ini";
    EXPECT_EQ(ReadText(target), c.targetAfter);
  }
}

TEST_F(DataFoldersTest, IniTimeAndFileDeletion) {
  const std::u16string ini = u"C:\\_tplx\\TPLX.ini";
  WriteText(ini, "[P]\r\nKey=1\r\n");
  FILETIME old = {0xD53E8000u, 0x01A8E79Fu};  // a time long past
  HANDLE h = CreateFileW(ini.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &old));
  CloseHandle(h);
  EXPECT_NE(WriteIniKeepFileTime(u"P", u"Key", nullptr, ini.c_str()), 0);
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  ASSERT_TRUE(GetFileAttributesExW(ini.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(std::make_pair(data.ftLastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwHighDateTime),
            std::make_pair(old.dwLowDateTime, old.dwHighDateTime));
  EXPECT_EQ(ReadIniInt(u"P", u"Key", 7, ini.c_str()), 7);
  EXPECT_NE(WriteIniKeepFileTime(u"P", u"Made", u"1", u"C:\\_tplx\\new.ini"), 0);
  EXPECT_EQ(ReadIniInt(u"P", u"Made", 0, u"C:\\_tplx\\new.ini"), 1);

  WriteText(u"C:\\_tplx\\one.ksd", "1");
  WriteText(u"C:\\_tplx\\two.ksd", "2");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\_tplx\\two.ksd", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(DeleteFilesByPattern(u"C:\\_tplx\\*.ksd"), 1);
  EXPECT_FALSE(Exists(u"C:\\_tplx\\one.ksd"));
  EXPECT_FALSE(Exists(u"C:\\_tplx\\two.ksd"));
  EXPECT_TRUE(Exists(ini));
  EXPECT_EQ(DeleteFilesByPattern(u"C:\\_tplx\\*.ksd"), 0);
  EXPECT_EQ(DeleteFilesByPattern(nullptr), 0);
}

TEST_F(DataFoldersTest, QualityList) {
  std::u16string file = GetSettingsFilePath(context_);
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(file)).parent_path());
  ResetQualityCount(context_);
  EXPECT_EQ(AddQualityEntry(nullptr, u"C:\\q\\a.ksq", nullptr, nullptr, context_), 1);
  EXPECT_NE(AddQualityListEntry(context_, u"C:\\q\\b.ksq", u"Fine"), 0);
  WCHAR key[kListNameChars] = {};
  EXPECT_EQ(std::u16string(FormatQualityListKey(key, 1, 1)), u"QualityList1Name");
  WCHAR value[MAX_PATH] = {};
  ReadIniString(kPrinter, u"QualityList0Name", u"", value, MAX_PATH, file.c_str());
  EXPECT_EQ(std::u16string(value), u"NoName");
  ReadIniString(kPrinter, u"QualityList1", u"", value, MAX_PATH, file.c_str());
  EXPECT_EQ(std::u16string(value), u"C:\\q\\b.ksq");
  EXPECT_EQ(ReadIniInt(kPrinter, u"QualityCount", 0, file.c_str()), 2);
  EXPECT_EQ(IsIniKeySet(file.c_str(), kPrinter, u"QualityCount"), 1);
  // A full list takes no further entry.
  WriteIniString(kPrinter, u"QualityCount", u"256", file.c_str());
  EXPECT_EQ(AddQualityListEntry(context_, u"C:\\q\\c.ksq", u"Past"), 0);
  EXPECT_EQ(ReadIniInt(kPrinter, u"QualityCount", 0, file.c_str()), 256);
  EXPECT_EQ(ReadIniString(kPrinter, u"QualityList256", u"", value, MAX_PATH, file.c_str()), 0u);
  ResetQualityCount(context_);
  EXPECT_EQ(IsIniKeySet(file.c_str(), kPrinter, u"QualityCount"), 0);
}

TEST_F(DataFoldersTest, DescriptorsOutOfMemory) {
  for (int failAt = 0; failAt < 2; ++failAt) {
    SCOPED_TRACE(failAt);
    size_t live = standin::LiveAllocations();
    standin::FailAllocationAfter(failAt);
    EXPECT_EQ(BuildEveryoneFullAccessSD(), nullptr);
    standin::FailAllocationAfter(-1);
    EXPECT_EQ(standin::LiveAllocations(), live);
  }
  standin::FailAllocationAfter(0);
  EXPECT_EQ(BuildAdministratorsOwnerSD(), nullptr);
  standin::FailAllocationAfter(0);
  EXPECT_FALSE(GrantEveryoneFullAccess(kWorkFolder, 0));
  standin::FailAllocationAfter(-1);
  size_t live = standin::LiveAllocations();
  FreeEveryoneFullAccessSD(BuildEveryoneFullAccessSD());
  FreeAdministratorsOwnerSD(BuildAdministratorsOwnerSD());
  EXPECT_EQ(standin::LiveAllocations(), live);
}

}  // namespace data_folders_test
