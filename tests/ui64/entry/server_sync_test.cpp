// Server synchronisation against a scripted status-service DLL
// (tests/helpers/zm_service.cpp, installed as ZMBIDISS.dll and VODOZUZI.dll
// in the system folder) that serves files from a "server" folder of the
// world and logs every call; the printer is a terminal-server printer
// (ZT00C150.dll answering 1) with the service flags set.
// - Full fetch: the files land in <work>\<printer name>, the server's
//   printer data of data block 2 is kept locally when it has the item's
//   size, the marks DorvelConnection, DorvelIni and DorvelFlg read 1, and
//   ZMSetDevmode is asked once with this DLL's path and "DrvConvertDevMode".
// - Basic fetch: the server's cache lands in <work>\tplx and its answers in
//   the local cache; an empty server cache empties the local copy and
//   counts as done.
// - Failures (table): a type 19 server clears and fetches nothing; any
//   call answering non-zero advances no mark.
// - Merge: a user whose file is the working folder's answers 0 and
//   DorvelIni stays 1; otherwise the lists are written under the working
//   folder, their files saved and the marks become 2; counts of 0 write
//   only the count keys. The user's copy is current (equal install
//   stamps); a user without a settings file gets the working folder's copy
//   first, and nothing is merged when that cannot be made.
// - The server's counts are bounded by the lists' sizes (the preset list's
//   16).
// - A listed file whose copy is missing, unreadable or another model's
//   (table; a list value without a backslash ends the copying before it):
//   its user file is left as it was, never saved with the settings of the
//   entry before it; the entries around it are saved with their own, and
//   the merge answers that a file was kept.
// - Hostile lists: names after the last backslash that are no bare file
//   names are neither copied nor listed (empty paths); good ones beside
//   them are.
// - DEVMODE: 1235 bytes refused, 1236 of a type 18 server copied, a type
//   17 server asked for none.
// - StripInvalidPathChars (table).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "context/context.h"
#include "context/library_memory.h"
#include "context/model.h"
#include "context/model_functions.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "files/server_data_accessor.h"
#include "items/settings_image.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "support/ui_services_fixture.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "system/languages.h"
#include "system/system_queries.h"
#include "ui64/entry/interface_context.h"
#include "ui64/entry/server_sync.h"
#include "win/files.h"
#include "win/profile.h"
#include "win/registry.h"

namespace server_sync_test {

inline constexpr char kPackageModule[] = "ZTAEC1US.DLL";
constexpr char16_t kServiceKey[] = u"Software\\ZANTO\\Vantor Printer Driver";
constexpr char16_t kCopyFolder[] = u"C:\\_tplx\\Printer U";
using uiservices::kPrinterName;

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string HostText(const std::u16string& path) {
  std::ifstream in(standin::HostPathOf(path), std::ios::binary);
  if (!in) return "<missing>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string IniValue(const std::u16string& file, const char16_t* section, const std::u16string& key) {
  WCHAR buffer[300] = {};
  GetPrivateProfileStringW(section, key.c_str(), u"<none>", buffer, 300, file.c_str());
  return Narrow(buffer);
}

class ServerSyncTest : public uiservices::UiServicesTest<kPackageModule> {
 protected:
  static void SetUpTestSuite() {
    UiServicesTest::SetUpTestSuite();
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzt00c150_probe.so",
                                       standin::DriverFolder() + u"ZT00C150.dll"));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kServiceKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    DWORD one = 1;
    RegSetValueExW(key, u"ZMBIDI_FLG", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegSetValueExW(key, u"DORVEL_FLG", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
  }
  void SetUp() override {
    setenv("ZT00C150_ANSWER", "1", 1);
    scriptPath_ = world_->root() + "/zmsync.script";
    logPath_ = world_->root() + "/zmsync.log";
    serverPath_ = world_->root() + "/server";
    setenv("ZMSYNC_SCRIPT", scriptPath_.c_str(), 1);
    setenv("ZMSYNC_LOG", logPath_.c_str(), 1);
    std::filesystem::remove_all(serverPath_);
    std::filesystem::create_directories(serverPath_);
    std::filesystem::remove(logPath_);
    OverrideModelFunction(7, 1);
    OverrideModelFunction(0, 0);
    ResetSystemQueryAnswers();
    UiServicesTest::SetUp();
    WCHAR system[MAX_PATH] = {};
    ASSERT_GT(GetSystemFolder(system, MAX_PATH, context_), 0u);
    systemFolder_ = system;
    InstallService("zm_service_double", u"ZMBIDISS.dll");
    InstallService("zm_service_double", u"VODOZUZI.dll");
    std::u16string user(GetSettingsFilePath(context_));
    settingsName_ = FindFileName(user.c_str());
    // The user's folder, which the first use of the printer makes.
    std::filesystem::create_directories(standin::HostPathOf(user.substr(0, user.rfind(u'\\'))));
    Script("");
    ForgetMarks();
    StampCurrentUser();
  }
  void TearDown() override {
    ForgetMarks();
    OverrideModelFunction(7, 2);
    OverrideModelFunction(0, 2);
    unsetenv("ZT00C150_ANSWER");
    unsetenv("ZMSYNC_SCRIPT");
    unsetenv("ZMSYNC_LOG");
    UiServicesTest::TearDown();
    ResetSystemQueryAnswers();
  }

  void InstallService(const char* build, const char16_t* name) {
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/lib" + build + ".so",
                                       systemFolder_ + u"\\" + name));
  }
  // The user's copy of the printer data is as new as the working folder's:
  // both carry the same install time.
  void StampCurrentUser() {
    WCHAR shared[MAX_PATH] = {};
    ASSERT_EQ(GetIniFilePathForPrinter(shared, 0, printer_), 1);
    std::filesystem::create_directories(standin::HostPathOf(std::u16string(shared).substr(0, std::u16string(shared).rfind(u'\\'))));
    for (const std::u16string& file : {std::u16string(shared), std::u16string(GetSettingsFilePath(context_))}) {
      ASSERT_TRUE(WritePrivateProfileStringW(kPrinterName, u"DrvInstTime", u"20260101090000", file.c_str()));
    }
  }
  void ForgetMarks() {
    for (const char16_t* name : {u"DorvelConnection", u"DorvelIni", u"PresetRefresh", u"CoverTray", u"MarkTray"})
      DeletePrinterDataW(printer_, name);
    std::filesystem::remove_all(standin::HostPathOf(u"C:\\_tplx"));
  }
  void Script(const std::string& text) {
    std::ofstream(scriptPath_, std::ios::trunc) << "server " << serverPath_ << "\n" << text << "\n";
  }
  void ServerFile(const std::string& name, const std::string& text) {
    std::ofstream(serverPath_ + "/" + name, std::ios::binary | std::ios::trunc) << text;
  }
  std::vector<std::string> Log(const std::string& prefix = "") {
    std::vector<std::string> lines;
    std::ifstream file(logPath_);
    for (std::string line; std::getline(file, line);)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }
  // A 4-byte printer-data mark; -1 when absent.
  int Mark(const char16_t* name) {
    BYTE bytes[4] = {};
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer_, name, &type, bytes, 4, &needed) != ERROR_SUCCESS || needed != 4) return -1;
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
  }
  std::string IniLanguage() { return Narrow(CopyLanguageCode(context_)); }
  std::u16string CopiedSettings() { return std::u16string(kCopyFolder) + u"\\" + settingsName_; }
  // The header lines that let this printer read a settings file: its own
  // version, model and language.
  std::string HeaderLines() const {
    return "KstVersion=" + std::to_string(ModelNumber(context_->model, kModelSettingsFileVersion)) +
           "\r\nKstMachine=" + std::to_string(ModelNumber(context_->model, kModelCode)) +
           "\r\nKstLanguage=" + std::to_string(GetItemValue(context_, kItemLanguageId)) + "\r\n";
  }
  // The server's files of a full fetch: the cache, the settings file with
  // the given list lines, and every listed file, which this printer reads.
  void ServeSettings(const std::string& lists, const std::vector<std::string>& files) {
    ServerFile("ZT00C171.ini", "[Server Printer]\r\nBidiFlag=1\r\nBidiFunc=3\r\n");
    ServerFile(Narrow(settingsName_), "[Server Printer]\r\n" + lists);
    for (const std::string& file : files) ServerFile(file, "[Server Printer]\r\n" + HeaderLines());
  }

  std::string scriptPath_;
  std::string logPath_;
  std::string serverPath_;
  std::u16string systemFolder_;
  std::u16string settingsName_;
};

TEST_F(ServerSyncTest, FullFetch) {
  ServeSettings("Count=1\r\nPresetList0=C:\\srv\\p1.ksd\r\nQualityCount=1\r\nQualityList0=C:\\srv\\q1.ksq\r\n",
                {"p1.ksd", "q1.ksq"});
  // CoverTray has its item's two bytes; MarkTray three, which are refused.
  Script("data CoverTray 0700\ndata MarkTray 070000");
  EXPECT_EQ(SyncServedPrinterData(context_), 1);

  for (const char16_t* name : {u"ZT00C171.ini", u"p1.ksd", u"q1.ksq"})
    EXPECT_NE(HostText(std::u16string(kCopyFolder) + u"\\" + name), "<missing>") << Narrow(name);
  EXPECT_EQ(IniValue(CopiedSettings(), u"dorvel", u"DorvelFlg"), "1");
  EXPECT_EQ(Mark(u"DorvelConnection"), 1);
  EXPECT_EQ(Mark(u"DorvelIni"), 1);
  EXPECT_EQ(Mark(u"PresetRefresh"), 1);
  BYTE cover[4] = {};
  DWORD type = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataW(printer_, u"CoverTray", &type, cover, 4, &needed), 0u);
  EXPECT_EQ(needed, 2u);
  EXPECT_EQ(cover[0], 7);
  EXPECT_EQ(GetItemValue(context_, kItemCoverDefTray), 7u);
  EXPECT_EQ(Mark(u"MarkTray"), -1);

  std::vector<std::string> set = Log("ZMSetDevmode");
  ASSERT_EQ(set.size(), 1u);
  // The interface DLL's path in the driver folder, with one backslash.
  std::string folder = Narrow(GetDriverFolder(context_));
  ASSERT_FALSE(folder.empty());
  std::string dll = folder + (folder.back() == '\\' ? "" : "\\") + "ZTAEE130.DLL";
  EXPECT_EQ(dll.find("\\\\"), std::string::npos) << dll;
  EXPECT_EQ(set[0], "ZMSetDevmode 18 Printer U " + dll + " DrvConvertDevMode 0 0");
  // The connection is closed again; the service holds it from now on.
  EXPECT_EQ(Log("ZMPrintConfigDisConnect 1").size(), 1u);
  EXPECT_EQ(SyncServedPrinterData(context_), 1);
  EXPECT_EQ(Log("ZMGetServerType").size(), 1u);
}

TEST_F(ServerSyncTest, BasicFetch) {
  OverrideModelFunction(7, 0);
  OverrideModelFunction(0, 1);
  ServerFile("ZT00C171.ini", "[Server Printer]\r\nBidiFlag=1\r\nBidiFunc=3\r\n");
  EXPECT_EQ(SyncServedPrinterDataBasic(context_), 1);
  EXPECT_NE(HostText(u"C:\\_tplx\\tplx\\ZT00C171.ini"), "<missing>");
  EXPECT_EQ(IniValue(u"C:\\_tplx\\ZT00C171.ini", kPrinterName, u"BidiFlag"), "1");
  EXPECT_EQ(Mark(u"DorvelConnection"), 1);
  EXPECT_EQ(Mark(u"DorvelIni"), -1);
  EXPECT_TRUE(Log("ZMSetDevmode").empty());
  EXPECT_EQ(Log("ZMPrintConfigConnect ").size(), 1u);

  // An empty server cache: the local copy becomes empty, and that is done.
  ForgetMarks();
  std::filesystem::create_directories(standin::HostPathOf(u"C:\\_tplx\\tplx"));
  std::ofstream(standin::HostPathOf(u"C:\\_tplx\\tplx\\ZT00C171.ini")) << "[old]\r\nBidiFlag=1\r\n";
  ServerFile("ZT00C171.ini", "");
  EXPECT_EQ(SyncServedPrinterDataBasic(context_), 1);
  EXPECT_EQ(HostText(u"C:\\_tplx\\tplx\\ZT00C171.ini"), "");
  EXPECT_EQ(Mark(u"DorvelConnection"), 1);
}

TEST_F(ServerSyncTest, FailuresAdvanceNoMark) {
  struct Case {
    const char* name;
    std::string script;
    bool connected;
  } cases[] = {
      {"type 19 only clears", "type 19", false},
      {"unknown type", "type 20", false},
      {"clear fails", "fail ZMSaveInformationClear 1", false},
      {"connect fails", "fail ZMPrintConfigConnectEx 1", false},
      {"OS type fails", "fail ZMClientOSType 1", true},
      {"file copy fails", "fail ZMGetDataFile 4", true},
      {"disconnect fails", "fail ZMPrintConfigDisConnect 1", true},
      {"DEVMODE registration fails", "fail ZMSetDevmode 1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetMarks();
    std::filesystem::remove(logPath_);
    ServeSettings("Count=0\r\n", {});
    Script(c.script);
    EXPECT_EQ(SyncServedPrinterData(context_), 0);
    EXPECT_EQ(Mark(u"DorvelConnection"), -1);
    EXPECT_EQ(Mark(u"DorvelIni"), -1);
    EXPECT_EQ(IniValue(CopiedSettings(), u"dorvel", u"DorvelFlg"), "<none>");
    EXPECT_EQ(Log("ZMSaveInformationClear").size(), c.script == "type 20" ? 0u : 1u);
    EXPECT_EQ(Log("ZMPrintConfigDisConnect").size(), c.connected ? 1u : 0u);
  }
  // A type 19 server is still told to clear, and nothing is fetched.
  ForgetMarks();
  std::filesystem::remove(logPath_);
  Script("type 19");
  EXPECT_EQ(ClearServerSavedInformation(context_), 0);
  Script("type 17");
  EXPECT_EQ(ClearServerSavedInformation(context_), 1);
  EXPECT_TRUE(Log("ZMRegFileGetSize").empty());
}

TEST_F(ServerSyncTest, BindingNeedsItsEntries) {
  // A DLL without ZMSetDevmode serves the basic binding, not the full one.
  InstallService("zm_service_nosetdevmode", u"ZMBIDISS.dll");
  ServerSyncRecord* record = static_cast<ServerSyncRecord*>(AllocZero(sizeof(ServerSyncRecord)));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(BindServerSyncDll(record, context_), 1);
  EXPECT_EQ(UnbindServerSyncDll(record, context_), 1);
  EXPECT_EQ(BindServerSyncDllEx(record, context_), 0);
  EXPECT_EQ(UnbindServerSyncDll(record, context_), 1);
  EXPECT_EQ(record->module, nullptr);
  FreeMem(record);
  EXPECT_EQ(SyncServedPrinterData(context_), 0);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(Mark(u"DorvelConnection"), -1);
  // No DLL at all.
  DeleteFileW((systemFolder_ + u"\\ZMBIDISS.dll").c_str());
  EXPECT_EQ(SyncServedPrinterData(context_), 0);
}

TEST_F(ServerSyncTest, MergeIntoTheUsersSettingsFile) {
  ServeSettings(
      "Count=1\r\nPresetList0=C:\\srv\\p1.ksd\r\nPresetList0Name=First\r\nPresetList0Comment=Note\r\n"
      "QualityCount=1\r\nQualityList0=C:\\srv\\q1.ksq\r\nQualityList0Name=Fine\r\n",
      {"p1.ksd", "q1.ksq"});
  ASSERT_EQ(SyncServedPrinterData(context_), 1);

  // A user whose file is the working folder's own: nothing merged.
  {
    ScopedSpoolerCall spooler;
    SettingsContext* shared = OpenPrinterContextEx(printer_, printer_, nullptr, uiservices::kOpenFlags, kModeSheets);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(SyncDataFromServer(shared), 0);
    CloseSettingsContextEx(shared, kCloseFree);
  }
  EXPECT_EQ(Mark(u"DorvelIni"), 1);

  std::u16string user(GetSettingsFilePath(context_));
  ASSERT_NE(user, CopiedSettings());
  EXPECT_EQ(SyncDataFromServer(context_), 1);
  EXPECT_EQ(Mark(u"DorvelIni"), 2);
  EXPECT_EQ(IniValue(CopiedSettings(), u"dorvel", u"DorvelFlg"), "2");
  EXPECT_EQ(IniValue(user, kPrinterName, u"Count"), "1");
  EXPECT_EQ(IniValue(user, kPrinterName, u"PresetList0"), "C:\\_tplx\\p1.ksd");
  EXPECT_EQ(IniValue(user, kPrinterName, u"PresetList0Name"), "First");
  EXPECT_EQ(IniValue(user, kPrinterName, u"PresetList0Comment"), "Note");
  EXPECT_EQ(IniValue(user, kPrinterName, u"QualityCount"), "1");
  EXPECT_EQ(IniValue(user, kPrinterName, u"QualityList0"), "C:\\_tplx\\q1.ksq");
  EXPECT_EQ(IniValue(user, kPrinterName, u"QualityList0Name"), "Fine");
  EXPECT_NE(HostText(u"C:\\_tplx\\p1.ksd"), "<missing>");
  EXPECT_NE(HostText(u"C:\\_tplx\\q1.ksq"), "<missing>");
  // Done once: the next sheet finds DorvelIni 2.
  EXPECT_EQ(SyncDataFromServer(context_), 0);
}

TEST_F(ServerSyncTest, NewUserIsInstalledBeforeTheMerge) {
  ServeSettings("Count=0\r\nQualityCount=0\r\n", {});
  ASSERT_EQ(SyncServedPrinterData(context_), 1);
  std::u16string user(GetSettingsFilePath(context_));
  std::string userFolder = standin::HostPathOf(user.substr(0, user.rfind(u'\\')));
  // A user without a settings file whose folder cannot be made: the install
  // check fails and nothing is merged.
  std::filesystem::remove_all(userFolder);
  std::ofstream(userFolder) << "in the way";
  EXPECT_EQ(SyncDataFromServer(context_), 0);
  EXPECT_EQ(Mark(u"DorvelIni"), 1);
  // Once the folder can be made the user gets the working folder's copy
  // with its stamp, and the merge runs.
  std::filesystem::remove(userFolder);
  EXPECT_EQ(SyncDataFromServer(context_), 1);
  EXPECT_EQ(Mark(u"DorvelIni"), 2);
  EXPECT_EQ(IniValue(user, kPrinterName, u"DrvInstTime"), "20260101090000");
}

TEST_F(ServerSyncTest, MergeOfEmptyLists) {
  ServeSettings("Count=0\r\nQualityCount=0\r\n", {});
  ASSERT_EQ(SyncServedPrinterData(context_), 1);
  std::u16string user(GetSettingsFilePath(context_));
  WritePrivateProfileStringW(kPrinterName, u"PresetList0", nullptr, user.c_str());
  WritePrivateProfileStringW(kPrinterName, u"QualityList0", nullptr, user.c_str());
  EXPECT_EQ(SyncDataFromServer(context_), 1);
  EXPECT_EQ(IniValue(user, kPrinterName, u"Count"), "0");
  EXPECT_EQ(IniValue(user, kPrinterName, u"QualityCount"), "0");
  EXPECT_EQ(IniValue(user, kPrinterName, u"PresetList0"), "<none>");
  EXPECT_EQ(IniValue(user, kPrinterName, u"QualityList0"), "<none>");
}

TEST_F(ServerSyncTest, ServerCountsAreBounded) {
  // The server's counts are its word: the user's file takes at most the ten
  // paper slots and the preset list's 16 entries, whatever the server
  // claims.
  ServeSettings("Count=100000\r\n", {});
  ASSERT_EQ(SyncServedPrinterData(context_), 1);
  std::u16string copied = CopiedSettings();
  std::u16string language = Wide(IniLanguage());
  WritePrivateProfileStringW(language.c_str(), u"FreeSizeCount", u"5000", copied.c_str());
  ASSERT_EQ(SyncDataFromServer(context_), 1);
  std::u16string user(GetSettingsFilePath(context_));
  EXPECT_EQ(IniValue(user, kPrinterName, u"Count"), "16");
  EXPECT_EQ(IniValue(user, language.c_str(), u"FreeSizeCount"), "10");
}

TEST_F(ServerSyncTest, AFileNotCopiedKeepsItsEntrysOwnFile) {
  const std::string header = HeaderLines();
  const std::u16string copy1 = std::u16string(kCopyFolder) + u"\\p1.ksd";
  struct Case {
    const char* what;
    std::string second;               // the server's PresetList1
    void (*spoil)(const std::u16string& copy);  // what becomes of p1's copy
    int answer;
    bool thirdSaved;
  } cases[] = {
      {"every copy read", "C:\\srv\\p1.ksd", [](const std::u16string&) {}, kServerMergeDone, true},
      {"a value without a backslash ends the copying", "p1.ksd", [](const std::u16string&) {}, kServerMergeFilesKept,
       false},
      {"a copy missing", "C:\\srv\\p1.ksd", [](const std::u16string& copy) { DeleteFileW(copy.c_str()); },
       kServerMergeFilesKept, true},
      {"a copy that cannot be read",
       "C:\\srv\\p1.ksd",
       [](const std::u16string& copy) {
         DeleteFileW(copy.c_str());
         CreateDirectoryW(copy.c_str(), nullptr);
       },
       kServerMergeFilesKept, true},
      {"a copy of another model", "C:\\srv\\p1.ksd",
       [](const std::u16string& copy) {
         std::ofstream(standin::HostPathOf(copy), std::ios::binary | std::ios::trunc)
             << "[Server Printer]\r\nKstVersion=1\r\nKstMachine=1\r\nKstLanguage=1\r\ndmColor=2\r\n";
       },
       kServerMergeFilesKept, true},
  };
  const std::string mine = "[Printer U]\r\nmine=1\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetMarks();
    ServeSettings("Count=3\r\nPresetList0=C:\\srv\\p0.ksd\r\nPresetList1=" + c.second +
                      "\r\nPresetList2=C:\\srv\\p2.ksd\r\nQualityCount=0\r\n",
                  {});
    ServerFile("p0.ksd", "[Server Printer]\r\n" + header + "dmColor=1\r\n");
    ServerFile("p1.ksd", "[Server Printer]\r\n" + header + "dmColor=2\r\n");
    ServerFile("p2.ksd", "[Server Printer]\r\n" + header + "dmColor=2\r\n");
    ASSERT_EQ(SyncServedPrinterData(context_), 1);
    c.spoil(copy1);
    // The user's own files of the second and third entries.
    for (const char16_t* name : {u"C:\\_tplx\\p1.ksd", u"C:\\_tplx\\p2.ksd"})
      std::ofstream(standin::HostPathOf(name), std::ios::binary | std::ios::trunc) << mine;

    EXPECT_EQ(SyncDataFromServer(context_), c.answer);
    EXPECT_EQ(Mark(u"DorvelIni"), 2);
    EXPECT_EQ(IniValue(u"C:\\_tplx\\p0.ksd", kPrinterName, u"dmColor"), "1");
    if (c.answer == kServerMergeDone) {
      EXPECT_EQ(IniValue(u"C:\\_tplx\\p1.ksd", kPrinterName, u"dmColor"), "2");
    } else {
      EXPECT_EQ(HostText(u"C:\\_tplx\\p1.ksd"), mine);
    }
    if (c.thirdSaved) {
      EXPECT_EQ(IniValue(u"C:\\_tplx\\p2.ksd", kPrinterName, u"dmColor"), "2");
    } else {
      EXPECT_EQ(HostText(u"C:\\_tplx\\p2.ksd"), mine);
    }
    RemoveDirectoryW(copy1.c_str());
  }
}

TEST_F(ServerSyncTest, HostileListNamesStayInTheirFolders) {
  ServeSettings(
      "Count=5\r\nPresetList0=C:\\srv\\x/../../evil.ksd\r\nPresetList1=C:\\srv\\a:b.ksd\r\n"
      "PresetList2=C:\\srv\\..\r\nPresetList3=C:\\srv\\C:evil.ksd\r\nPresetList4=C:\\srv\\good.ksd\r\n"
      "QualityCount=1\r\nQualityList0=C:\\srv\\q/../evil.ksq\r\n",
      {"good.ksd", "evil.ksd", "b.ksd", "evil.ksq"});
  ASSERT_EQ(SyncServedPrinterData(context_), 1);
  // Only the good name was fetched.
  std::vector<std::string> copies = Log("ZMGetDataFile");
  ASSERT_EQ(copies.size(), 3u);  // the cache, the settings file, good.ksd
  EXPECT_NE(copies[2].find("good.ksd"), std::string::npos);
  EXPECT_NE(HostText(std::u16string(kCopyFolder) + u"\\good.ksd"), "<missing>");

  ASSERT_EQ(SyncDataFromServer(context_), 1);
  std::u16string user(GetSettingsFilePath(context_));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(IniValue(user, kPrinterName, u"PresetList" + Wide(std::to_string(i))), "") << i;
  EXPECT_EQ(IniValue(user, kPrinterName, u"PresetList4"), "C:\\_tplx\\good.ksd");
  EXPECT_EQ(IniValue(user, kPrinterName, u"QualityList0"), "");
  // Nothing of the hostile names was written anywhere on drive C:.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(standin::HostPathOf(u"C:\\"))) {
    std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find("evil"), std::string::npos) << entry.path();
    EXPECT_NE(name, "b.ksd") << entry.path();
  }
}

TEST_F(ServerSyncTest, DevmodeFromTheServer) {
  struct Case {
    const char* name;
    std::string script;
    int answer;
    uint8_t type;
    size_t sizeCalls;
  } cases[] = {
      {"one byte short", "devmode 1235", 0, 18, 1},
      {"this driver's size", "devmode 1236", 1, 18, 1},
      {"type 17 asks for none", "type 17\ndevmode 1236", 0, 17, 0},
      {"size call fails", "devmode 1236\nfail ZMDevmodeSize 1", 0, 18, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(logPath_);
    Script(c.script);
    std::vector<BYTE> devmode(2000, 0);
    uint8_t type = 0;
    EXPECT_EQ(SyncDevmodeFromServer(context_, devmode.data(), &type), c.answer);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(Log("ZMDevmodeSize").size(), c.sizeCalls);
    EXPECT_EQ(devmode[0], c.answer == 1 ? 0xA5 : 0);
    EXPECT_EQ(devmode[1236], 0);
  }
  // Not a served printer: nothing is loaded.
  setenv("ZT00C150_ANSWER", "0", 1);
  std::filesystem::remove(logPath_);
  std::vector<BYTE> devmode(2000, 0);
  EXPECT_EQ(SyncDevmodeFromServer(context_, devmode.data(), nullptr), 0);
  EXPECT_TRUE(Log().empty());
}

TEST(ServerSyncNames, StripInvalidPathChars) {
  struct Case {
    const char* name;
    std::u16string text;
    std::u16string stripped;
  } cases[] = {
      {"colon stays", u"a/b:c", u"ab:c"},
      {"all eight go", u"\\/*?\"<>|x", u"x"},
      {"nothing to strip", u"Printer U", u"Printer U"},
      {"empty", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WCHAR buffer[32] = {};
    std::copy(c.text.begin(), c.text.end(), buffer);
    EXPECT_EQ(StripInvalidPathChars(buffer, 32), 1);
    EXPECT_EQ(std::u16string(buffer), c.stripped);
  }
  // No terminator within the length: unchanged.
  WCHAR full[3] = {u'a', u'/', u'b'};
  EXPECT_EQ(StripInvalidPathChars(full, 3), 0);
  EXPECT_EQ(full[1], u'/');
}

}  // namespace server_sync_test
