// The driver events, against the scripted job-control DLL and the
// process-start and profile-write journals. Groups:
// - NewPrinter: mode 0 fills the caller's buffer with the 1236-byte
//   DEVMODE and nothing past it, records the printer's names, writes the
//   bidi flags as zero REG_BINARY values of 4, 4 and 1 bytes, and leaves no
//   context in the cache; mode 5 answers the same DEVMODE.
// - Modes (table): for modes 0, 1, 2, 6 and 7, which of DrvInstVersion,
//   TPLXPrinterName, the bidi flags, ZCapability (model function 8 on and
//   off) and the connection's job values (mask 0x409e) each mode writes;
//   every mode sends the three driver announcements (mask 0x700) and runs
//   the driver's expand programs.
// - ModelDatabase (table): the model database is brought up to date by a
//   new or initialised printer (modes 0, 1 and 6) and left alone by a
//   connection (modes 2 and 7) when no feature module asks for it.
// - MovedWorkFolder (table): with another working folder in the registry,
//   a new printer of a model that asks for it (xdmHidden2Func7) removes the
//   default working folder, a folder link in it as a link only; otherwise
//   the folder stays.
// - ConnectionNotifications (table): a connection event tells the
//   feature modules 49 (and updates the model database when one answers
//   1) and 48; on a remote printer it loads the server's lock bits and then
//   tells them 60 and 59.
// - ServerSynchronisation (table), against the scripted status service:
//   the full synchronisation of an initialised printer (never of a user's
//   repeat), the server clear of a connection the service holds (never of
//   a user's repeat, nor of one it does not hold).
// - FontTableVariant (table): the font tables of an initialised printer
//   are saved the server's way (data block 2 saved first) unless the
//   model synchronises with a server that holds the connection, or the
//   model synchronises fully and a user repeats the initialisation.
// - ConnectionFirstUse: a connection used again with an equal
//   DrvInstVersion writes nothing; a changed one is reinstalled and gets the
//   driver's version, but keeps the old one when the reinstall's context
//   cannot open; a first use runs the connection event and records
//   the version.
// - UpgradeUserData (table): KstVersion missing or of an older major
//   version runs the connection event, an older minor version the upgrade,
//   the same or a newer one only compares DrvInstVersion; KstVersion and
//   DrvInstVersion end as the driver's unless nothing was due.
// - TerminalServerInstallType (table): a user's copy of install type 2
//   upgraded for an older minor KstVersion, refreshed for an equal one and
//   initialised anew for another major one, left unstamped when a version
//   is missing; types 3 and 4 initialise it anew; the user's stamp follows
//   each finished branch.
// - TerminalServerUser: the user's copy of the shared settings ini and its
//   listed presets, its profile folders made first, after which the user
//   is current; before Windows 5.0 the folder's three levels below the
//   system folder are made, owned by the Administrators and open to all.
#include "ui64/entry/driver_events.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "context/context.h"
#include "context/context_cache.h"
#include "context/library_ops.h"
#include "context/model_functions.h"
#include "context/module_broadcast.h"
#include "files/settings_lists.h"
#include "files/stored_items.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "standin/core.h"
#include "standin/files.h"
#include "standin/loader.h"
#include "standin/user.h"
#include "standin/world.h"
#include "support/file_bytes.h"
#include "support/job_control_double.h"
#include "support/status_service_double.h"
#include "support/ui_services_fixture.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "system/printer_names.h"
#include "system/system_queries.h"
#include "ui64/services/data_folders.h"
#include "ui64/services/driver_paths.h"
#include "ui64/services/install_files.h"
#include "win/files.h"
#include "win/profile.h"
#include "win/registry.h"
#include "win/spool.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace driver_events_test {

constexpr char kNoModule[] = "";
using uiservices::kPrinterName;
constexpr uint32_t kCapabilityFunction = 8;

std::u16string ReadKey(const std::u16string& file, const std::u16string& section, const char16_t* key) {
  WCHAR buffer[300] = {};
  GetPrivateProfileStringW(section.c_str(), key, u"<absent>", buffer, 300, file.c_str());
  return buffer;
}

// A feature-module row put before the package's rows: it notes the
// notifications of the events, answers notification 49 as told and notes
// the default-lock item when notification 60 arrives.
struct Notes {
  std::vector<uint32_t> codes;
  uint32_t answer49 = 0;
  ULONG_PTR lockAt60 = 0;
  // Saves of data block 2 in mode 0 after notification 48: the font
  // tables saved the server's way.
  int blockSavesAfter48 = 0;
};
Notes gNotes;
std::vector<FeatureModule> gRows;
const LibraryOps* gSavedOps = nullptr;

int32_t NoteNotification(SettingsContext* context, uint32_t code, void* parameter, void* /*block*/) {
  constexpr uint32_t kNotifySaved = 23;
  if (code == kNotifySaved && parameter != nullptr && !gNotes.codes.empty() && gNotes.codes.back() == 48) {
    const auto* saved = static_cast<const BlockModeRecord*>(parameter);
    if (saved->block == 2 && saved->mode == 0) ++gNotes.blockSavesAfter48;
  }
  if (code != 48 && code != 49 && code != 59 && code != 60) return 0;
  gNotes.codes.push_back(code);
  if (code == 49 && parameter != nullptr) static_cast<uint32_t*>(parameter)[1] = gNotes.answer49;
  if (code == 60) gNotes.lockAt60 = GetItemValue(context, kItemLockDefault);
  return 0;
}

const FeatureModule* NotingTable(int* count) {
  if (count != nullptr) *count = static_cast<int>(gRows.size());
  return gRows.data();
}

class NotingModules {
 public:
  NotingModules() {
    saved_ = *GetLibraryOps();
    int count = 0;
    const FeatureModule* rows = saved_.getFeatureModuleTable(&count);
    gRows.assign(1, FeatureModule{0, nullptr, nullptr, nullptr, &NoteNotification});
    gRows.insert(gRows.end(), rows, rows + count);
    gNotes = Notes();
    LibraryOps ops = saved_;
    ops.getFeatureModuleTable = NotingTable;
    SetLibraryOps(&ops);
  }
  ~NotingModules() { SetLibraryOps(&saved_); }
  NotingModules(const NotingModules&) = delete;
  NotingModules& operator=(const NotingModules&) = delete;

 private:
  LibraryOps saved_;
};

// Item xdmHidden2Func7 switched on in every context built while it is in
// force: the model asks for the default working folder to go when another
// is configured.
LibraryOps gMovedOps;
void DefaultsWithHidden2Func7(SettingsContext* context) {
  gMovedOps.initItemDefaults(context);
  SetItemValue(context, kItemHidden2Func7, 1);
}
int StoredItemsWithHidden2Func7(HANDLE printer, SettingsContext* context, int block, uint32_t mode) {
  int answer = gMovedOps.loadStoredItemsOfBlock(printer, context, block, mode);
  SetItemValue(context, kItemHidden2Func7, 1);
  return answer;
}

class DriverEventsTest : public uiservices::UiServicesTest<kNoModule> {
 protected:
  void SetUp() override {
    UiServicesTest::SetUp();
    jobControl_ = std::make_unique<jobcontroldouble::ScriptedJobControl>(world_->root());
    WCHAR path[MAX_PATH] = {};
    ASSERT_EQ(GetIniFilePathForPrinter(path, 0, printer_), 1);
    sharedIni_ = path;
    ForgetInstall();
  }
  void TearDown() override {
    OverrideModelFunction(kCapabilityFunction, 2);
    ForgetInstall();
    jobControl_.reset();
    UiServicesTest::TearDown();
  }
  void ForgetInstall() {
    for (const char16_t* name : {u"TPLXPrinterName", u"DriverName", u"BidiFlag", u"BidiExFlag", u"BidiFunc",
                                 u"ZCapability"}) {
      DeletePrinterDataW(printer_, name);
    }
    std::filesystem::remove(standin::HostPathOf(sharedIni_));
  }
  bool HasData(const char16_t* name, DWORD* type = nullptr, DWORD* size = nullptr, std::vector<BYTE>* bytes = nullptr) {
    std::vector<BYTE> buffer(600);
    DWORD t = 0, needed = 0;
    if (GetPrinterDataW(printer_, name, &t, buffer.data(), 600, &needed) != ERROR_SUCCESS) return false;
    if (type != nullptr) *type = t;
    if (size != nullptr) *size = needed;
    if (bytes != nullptr) *bytes = std::vector<BYTE>(buffer.begin(), buffer.begin() + needed);
    return true;
  }

  std::unique_ptr<jobcontroldouble::ScriptedJobControl> jobControl_;
  std::u16string sharedIni_;
};

// ---- NewPrinter

TEST_F(DriverEventsTest, NewPrinter) {
  std::vector<BYTE> out(1300, 0xAB);
  {
    ScopedSpoolerCall spooler;
    EXPECT_EQ(ProcessDriverEvent(printer_, reinterpret_cast<DEVMODEW*>(out.data()), kEventNewPrinter), 1);
  }
  DEVMODEW head;
  std::memcpy(&head, out.data(), sizeof head);
  EXPECT_EQ(head.dmSize + head.dmDriverExtra, GetDevmodeSize());
  EXPECT_EQ(GetDevmodeSize(), 1236u);
  for (size_t i = GetDevmodeSize(); i < out.size(); ++i) ASSERT_EQ(out[i], 0xAB) << i;

  std::vector<BYTE> bytes;
  ASSERT_TRUE(HasData(u"TPLXPrinterName", nullptr, nullptr, &bytes));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bytes.data())), kPrinterName);
  EXPECT_TRUE(HasData(u"DriverName"));
  struct Flag {
    const char16_t* name;
    DWORD size;
  } flags[] = {{u"BidiFlag", 4}, {u"BidiExFlag", 4}, {u"BidiFunc", 1}};
  for (const Flag& f : flags) {
    DWORD type = 0, size = 0;
    ASSERT_TRUE(HasData(f.name, &type, &size, &bytes)) << f.size;
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, f.size);
    EXPECT_EQ(bytes, std::vector<BYTE>(f.size, 0));
  }
  // The worker's context was freed, not cached.
  EXPECT_EQ(FindCachedContext(printer_, 0x301, kModeSheets | kModeInSpoolerCall, 0, nullptr), nullptr);
  EXPECT_EQ(FindCachedContext(printer_, 0x301, kModeSheets, 0, nullptr), nullptr);

  // Mode 5 loads the stored settings, then acts as mode 0.
  std::vector<BYTE> stored(1300, 0xAB);
  {
    ScopedSpoolerCall spooler;
    EXPECT_EQ(ProcessDriverEvent(printer_, reinterpret_cast<DEVMODEW*>(stored.data()), kEventNewPrinterStored), 1);
  }
  EXPECT_EQ(stored, out);
}

// The new printer's DEVMODE tells which companion tools the registry
// says are installed (the interface build's derived settings).
TEST_F(DriverEventsTest, NewPrinterKnowsTheCompanionTools) {
  struct Case {
    uint32_t merger, preview;
  } cases[] = {{1, 1}, {1, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.merger << c.preview);
    standin::SetCurrentUser("admin", true);
    for (auto [key, name, value] : {std::tuple{u"Software\\ZANTO\\ToolSuite\\BatchMerger", u"INSTALL_COUNT", c.merger},
                                    std::tuple{u"Software\\ZANTO\\ToolSuite\\Preview", u"VERSION", c.preview}}) {
      HKEY opened = nullptr;
      ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, key, &opened), ERROR_SUCCESS);
      RegSetValueExW(opened, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
      RegCloseKey(opened);
    }
    std::vector<BYTE> out(GetDevmodeSize(), 0);
    {
      ScopedSpoolerCall spooler;
      ASSERT_EQ(ProcessDriverEvent(printer_, reinterpret_cast<DEVMODEW*>(out.data()), kEventNewPrinter), 1);
    }
    EXPECT_EQ(ReadItemValueIn(out.data(), FindItem(context_, kItemBMInstalled)), c.merger);
    EXPECT_EQ(ReadItemValueIn(out.data(), FindItem(context_, kItemBRInstalled)), c.preview);
  }
}

// ---- NewPrinterPaper

TEST_F(DriverEventsTest, NewPrinterPaperAgrees) {
  // The locale's first-run paper, with the lengths and form name of that
  // paper (0.1 mm), whatever the description's default paper is.
  struct Case {
    const char* country;
    int16_t paper;
    int16_t width, length;
    const char16_t* form;
  } cases[] = {{"1", DMPAPER_LETTER, 2159, 2794, u"Letter"}, {"44", DMPAPER_A4, 2100, 2970, u"A4"}};
  WCHAR firstRun[MAX_PATH] = {};
  ASSERT_TRUE(BuildWorkFolderPath(firstRun, MAX_PATH, u"ZT00C170.ini", context_));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country);
    ForgetInstall();
    std::filesystem::remove(standin::HostPathOf(firstRun));
    standin::SetProfileValue("lcid", "9");
    standin::SetProfileValue("country", c.country);
    std::vector<BYTE> out(GetDevmodeSize(), 0);
    {
      ScopedSpoolerCall spooler;
      ASSERT_EQ(ProcessDriverEvent(printer_, reinterpret_cast<DEVMODEW*>(out.data()), kEventNewPrinter), 1);
    }
    DEVMODEW head;
    std::memcpy(&head, out.data(), sizeof head);
    EXPECT_EQ(head.dmPaperSize, c.paper);
    EXPECT_EQ(head.dmPaperWidth, c.width);
    EXPECT_EQ(head.dmPaperLength, c.length);
    EXPECT_EQ(std::u16string(head.dmFormName), c.form);
    EXPECT_NE(head.dmFields & DM_FORMNAME, 0u);
  }
  standin::SetProfileValue("lcid", "");
  standin::SetProfileValue("country", "");
  std::filesystem::remove(standin::HostPathOf(firstRun));
}

// ---- Modes

TEST_F(DriverEventsTest, Modes) {
  // An expand program of the driver ini, recorded when it starts.
  std::u16string driverIni = standin::DriverFolder() + u"ZTAEE172.ini";
  std::ifstream recorder(TPLX_SOURCE_DIR "/platform/tests/helpers/record_start.sh", std::ios::binary);
  std::stringstream text;
  text << recorder.rdbuf();
  filebytes::WriteBytes(standin::DriverFolder() + u"rec.exe", text.str());
  WritePrivateProfileStringW(kExpandFileSection, u"DriverDirfiles", u"1", driverIni.c_str());
  WritePrivateProfileStringW(kExpandFileSection, u"DriverDir1", u"rec.exe", driverIni.c_str());
  struct Case {
    uint32_t mode;
    bool version;      // DrvInstVersion in the working folder's ini
    bool names;        // TPLXPrinterName
    bool bidi;         // BidiFlag
    bool values;       // the job values of a connection (mask 0x409e)
  } cases[] = {
      {kEventNewPrinter, false, true, true, false},
      {kEventInitialize, false, true, true, false},
      {kEventConnection, true, false, false, true},
      {kEventUserInitialize, false, true, true, false},
      {kEventUserConnection, true, false, false, true},
  };
  // The three driver announcements (mask 0x700), sent in every mode.
  const std::vector<std::string> announced = {"SetValue 256 1 32 \"TPLX\"", "SetValue 257 1 32 \"7.89\"",
                                              "SetValue 258 4 4 0x409"};
  for (int capability : {1, 0}) {
    OverrideModelFunction(kCapabilityFunction, capability);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.mode) + " capability " + std::to_string(capability));
      ForgetInstall();
      jobControl_->ClearLog();
      standin::ClearProcessStarts();
      {
        ScopedSpoolerCall spooler;
        EXPECT_EQ(ProcessDriverEvent(printer_, nullptr, c.mode), 1);
      }
      EXPECT_EQ(ReadKey(sharedIni_, kPrinterName, u"DrvInstVersion") == u"7.89", c.version);
      EXPECT_EQ(HasData(u"TPLXPrinterName"), c.names);
      EXPECT_EQ(HasData(u"BidiFlag"), c.bidi);
      EXPECT_EQ(HasData(u"ZCapability"), c.bidi && capability == 1);
      std::vector<std::string> values = jobControl_->Calls("SetValue ");
      ASSERT_GE(values.size(), 3u);
      EXPECT_EQ(std::vector<std::string>(values.begin(), values.begin() + 3), announced);
      EXPECT_EQ(!jobControl_->Calls("SetValue 2 ").empty(), c.values);
      EXPECT_EQ(standin::ProcessStarts().size(), 1u);
    }
  }
  WritePrivateProfileStringW(kExpandFileSection, nullptr, nullptr, driverIni.c_str());
}

// ---- ModelDatabase

TEST_F(DriverEventsTest, ModelDatabase) {
  // The driver listed under a model of the installer ini.
  std::u16string driverIni = standin::DriverFolder() + u"ZTAEE172.ini";
  std::u16string driver = GetDriverName(context_);
  std::u16string installer = GetDriverFolderFile(context_);
  WritePrivateProfileStringW(u"Models", driver.c_str(), u"ModelB", driverIni.c_str());
  WritePrivateProfileStringW(u"ModelB", u"LoadDll32", u"b64.dll", installer.c_str());
  WritePrivateProfileStringW(u"ModelB", u"Version32", u"2.0", installer.c_str());
  WCHAR database[MAX_PATH] = {};
  ASSERT_TRUE(BuildSystemFolderPath(database, MAX_PATH, u"zandb.ini"));
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(database)).parent_path());
  struct Case {
    uint32_t mode;
    bool updated;
  } cases[] = {
      {kEventNewPrinter, true},       {kEventInitialize, true},      {kEventConnection, false},
      {kEventUserInitialize, true},   {kEventUserConnection, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ForgetInstall();
    std::filesystem::remove(standin::HostPathOf(database));
    {
      ScopedSpoolerCall spooler;
      EXPECT_EQ(ProcessDriverEvent(printer_, nullptr, c.mode), 1);
    }
    EXPECT_EQ(ReadKey(database, u"ModelB", u"LoadDll") == u"b64.dll", c.updated);
    EXPECT_EQ(ReadKey(database, u"ModelB", u"Version") == u"2.0", c.updated);
  }
  std::filesystem::remove(standin::HostPathOf(database));
  WritePrivateProfileStringW(u"Models", nullptr, nullptr, driverIni.c_str());
  WritePrivateProfileStringW(u"ModelB", nullptr, nullptr, installer.c_str());
}

// ---- MovedWorkFolder

TEST_F(DriverEventsTest, MovedWorkFolder) {
  // Another working folder in the registry, and a folder link inside the
  // default one.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZANTO\\TplxDrv", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            0);
  const std::u16string moved = u"C:\\moved";
  RegSetValueExW(key, u"_TPLXDirectory", 0, REG_SZ, reinterpret_cast<const BYTE*>(moved.c_str()),
                 static_cast<DWORD>((moved.size() + 1) * sizeof(char16_t)));
  struct Case {
    const char* name;
    bool modelAsks;  // xdmHidden2Func7 set
    bool removed;
  } cases[] = {{"the model asks", true, true}, {"the model does not ask", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(standin::HostPathOf(u"C:\\target"));
    std::filesystem::create_directories(standin::HostPathOf(u"C:\\_tplx\\sub"));
    filebytes::WriteBytes(u"C:\\target\\kept.ini", "kept");
    filebytes::WriteBytes(u"C:\\_tplx\\sub\\old.ini", "old");
    ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\_tplx\\sub\\link", u"C:\\target", SYMBOLIC_LINK_FLAG_DIRECTORY));
    const LibraryOps saved = *GetLibraryOps();
    gMovedOps = saved;
    if (c.modelAsks) {
      LibraryOps ops = saved;
      ops.initItemDefaults = DefaultsWithHidden2Func7;
      ops.loadStoredItemsOfBlock = StoredItemsWithHidden2Func7;
      SetLibraryOps(&ops);
    }
    {
      ScopedSpoolerCall spooler;
      EXPECT_EQ(ProcessDriverEvent(printer_, nullptr, kEventNewPrinter), 1);
    }
    SetLibraryOps(&saved);
    EXPECT_EQ(std::filesystem::exists(standin::HostPathOf(u"C:\\_tplx\\sub\\old.ini")), !c.removed);
    EXPECT_EQ(std::filesystem::is_symlink(standin::HostPathOf(u"C:\\_tplx\\sub\\link")), !c.removed);
    EXPECT_EQ(filebytes::ReadBytes(u"C:\\target\\kept.ini"), "kept") << "the link's target is intact";
    std::filesystem::remove_all(standin::HostPathOf(u"C:\\_tplx\\sub"));
  }
  RegDeleteValueW(key, u"_TPLXDirectory");
  RegCloseKey(key);
}

// ---- Notifications

TEST_F(DriverEventsTest, ConnectionNotifications) {
  // A connection of this machine to the sample printer on server SRV, with
  // the server's default lock bit in its printer data.
  standin::PrinterSetup setup;
  setup.name = kPrinterName;
  setup.server = u"SRV";
  setup.driver = u"ZANTO Aurel C3140 TPLX";
  ASSERT_TRUE(standin::AddPrinter(setup)) << GetLastError();
  std::u16string name = u"\\\\SRV\\Printer U";
  HANDLE connection = nullptr;
  PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(name.data(), &connection, &all));
  BYTE lockBits = 0x01;
  ASSERT_EQ(SetPrinterDataW(connection, u"xdmLock000InfoBit", REG_BINARY, &lockBits, 1), 0u);
  // The model database of the installer ini, brought up to date when a
  // feature module answers notification 49 with 1.
  std::u16string driverIni = standin::DriverFolder() + u"ZTAEE172.ini";
  std::u16string installer = GetDriverFolderFile(context_);
  std::u16string driver = GetDriverName(context_);
  WritePrivateProfileStringW(u"Models", driver.c_str(), u"ModelB", driverIni.c_str());
  WritePrivateProfileStringW(u"ModelB", u"LoadDll32", u"b64.dll", installer.c_str());
  WCHAR database[MAX_PATH] = {};
  ASSERT_TRUE(BuildSystemFolderPath(database, MAX_PATH, u"zandb.ini"));
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(database)).parent_path());
  struct Case {
    const char* name;
    HANDLE printer;
    uint32_t answer49;
    std::vector<uint32_t> codes;
    bool updated;
  } cases[] = {
      {"remote, update asked", connection, 1, {49, 48, 60, 59}, true},
      {"remote, no update", connection, 0, {49, 48, 60, 59}, false},
      {"local", printer_, 1, {49, 48}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(standin::HostPathOf(database));
    NotingModules modules;
    gNotes.answer49 = c.answer49;
    {
      ScopedSpoolerCall spooler;
      EXPECT_EQ(ProcessDriverEvent(c.printer, nullptr, kEventConnection), 1);
    }
    EXPECT_EQ(gNotes.codes, c.codes);
    EXPECT_EQ(ReadKey(database, u"ModelB", u"LoadDll") == u"b64.dll", c.updated);
    // The server's lock bits were loaded before the modules heard of them.
    if (c.printer == connection) {
      EXPECT_NE(gNotes.lockAt60, 0u);
    }
  }
  std::filesystem::remove(standin::HostPathOf(database));
  WritePrivateProfileStringW(u"Models", nullptr, nullptr, driverIni.c_str());
  WritePrivateProfileStringW(u"ModelB", nullptr, nullptr, installer.c_str());
  ClosePrinter(connection);
  ASSERT_TRUE(standin::DeletePrinter(name));
}

// ---- ServerSynchronisation

TEST_F(DriverEventsTest, ServerSynchronisation) {
  constexpr uint32_t kFullSyncFunction = 7;
  statusservice::StatusServiceDouble service(world_->root(), standin::DriverFolder());
  ASSERT_TRUE(service.ok());
  standin::SetProfileValue("suite_mask", "16");
  ResetSystemQueryAnswers();
  OverrideModelFunction(kFullSyncFunction, 1);
  // The full synchronisation starts with an initialised printer, never a
  // user's repeat of it; a connection the service holds (state 1) clears
  // the server's saved information, never a user's repeat of it.
  struct Case {
    uint32_t mode;
    int held;  // DorvelConnection before the event; -1: none
    size_t fetches;  // connections of a full fetch
    size_t clears;   // server clears, the full fetch's own among them
  } cases[] = {
      {kEventInitialize, -1, 1, 1},
      {kEventUserInitialize, -1, 0, 0},
      {kEventConnection, 1, 0, 1},
      {kEventConnection, 0, 0, 0},
      {kEventUserConnection, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " held " + std::to_string(c.held));
    ForgetInstall();
    DeletePrinterDataW(printer_, u"DorvelConnection");
    if (c.held >= 0) {
      DWORD held = static_cast<DWORD>(c.held);
      ASSERT_EQ(SetPrinterDataW(printer_, u"DorvelConnection", REG_BINARY, reinterpret_cast<BYTE*>(&held), 4), 0u);
    }
    service.ClearLog();
    {
      ScopedSpoolerCall spooler;
      EXPECT_EQ(ProcessDriverEvent(printer_, nullptr, c.mode), 1);
    }
    EXPECT_EQ(service.Log("ZMPrintConfigConnectEx").size(), c.fetches);
    EXPECT_EQ(service.Log("ZMSaveInformationClear").size(), c.clears);
  }
  DeletePrinterDataW(printer_, u"DorvelConnection");
  OverrideModelFunction(kFullSyncFunction, 2);
  standin::SetProfileValue("suite_mask", "0");
  ResetSystemQueryAnswers();
}

// ---- FontTableVariant

TEST_F(DriverEventsTest, FontTableVariant) {
  statusservice::StatusServiceDouble service(world_->root(), standin::DriverFolder());
  ASSERT_TRUE(service.ok());
  // The full synchronisation of the event itself fails at once: only the
  // font tables' own saves are seen.
  service.Script("fail ZMPrintConfigConnectEx 1");
  standin::SetProfileValue("suite_mask", "16");
  ResetSystemQueryAnswers();
  // The description's font lists are written in either case; the server's
  // way saves the changed items of data block 2 first.
  struct Case {
    const char* name;
    int basicSync, fullSync;
    uint32_t mode;
    bool held;  // the status service holds the connection
    int serverWay;
  } cases[] = {
      {"basic synchronisation, held", 1, 0, kEventInitialize, true, 0},
      {"basic synchronisation, not held", 1, 0, kEventInitialize, false, 1},
      {"full synchronisation, held", 0, 1, kEventInitialize, true, 0},
      {"full synchronisation, not held", 0, 1, kEventInitialize, false, 1},
      {"full synchronisation, a user's repeat", 0, 1, kEventUserInitialize, false, 0},
      {"no synchronisation, held", 0, 0, kEventInitialize, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverrideModelFunction(0, c.basicSync);
    OverrideModelFunction(7, c.fullSync);
    ForgetInstall();
    DWORD held = c.held ? 1 : 0;
    ASSERT_EQ(SetPrinterDataW(printer_, u"DorvelConnection", REG_BINARY, reinterpret_cast<BYTE*>(&held), 4), 0u);
    NotingModules modules;
    {
      ScopedSpoolerCall spooler;
      EXPECT_EQ(ProcessDriverEvent(printer_, nullptr, c.mode), 1);
    }
    EXPECT_EQ(gNotes.blockSavesAfter48, c.serverWay);
  }
  DeletePrinterDataW(printer_, u"DorvelConnection");
  OverrideModelFunction(0, 2);
  OverrideModelFunction(7, 2);
  standin::SetProfileValue("suite_mask", "0");
  ResetSystemQueryAnswers();
}

// ---- ConnectionFirstUse

TEST_F(DriverEventsTest, ConnectionFirstUse) {
  standin::PrinterSetup setup;
  setup.name = kPrinterName;
  setup.server = u"SRV";
  setup.driver = u"ZANTO Aurel C3140 TPLX";
  ASSERT_TRUE(standin::AddPrinter(setup)) << GetLastError();
  std::u16string name = u"\\\\SRV\\Printer U";
  HANDLE connection = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &connection, nullptr));
  WCHAR folder[MAX_PATH] = {};
  ASSERT_GT(GetTplxDirectoryForPrinter(folder, MAX_PATH, connection), 0u);
  std::u16string ini = std::u16string(folder) + u"\\ZTAEE170.ini";
  std::filesystem::create_directories(standin::HostPathOf(folder));

  // Used before with this driver: nothing to do, nothing written.
  WritePrivateProfileStringW(name.c_str(), u"BatchInstallDone", u"1", ini.c_str());
  WritePrivateProfileStringW(name.c_str(), u"DrvInstVersion", u"7.89", ini.c_str());
  standin::ClearProfileWriteJournal();
  jobControl_->ClearLog();
  uint64_t allocations = standin::AllocationCount();
  EXPECT_EQ(CheckUserFirstUse(connection), 1);
  // The allocations made before the version is compared.
  auto beforeOpen = static_cast<int>(standin::AllocationCount() - allocations);
  EXPECT_TRUE(standin::ProfileWriteJournal().empty());
  EXPECT_TRUE(jobControl_->Log().empty());

  // After a driver update whose reinstall cannot open its context: the
  // old version stays, so that the next use reinstalls.
  WritePrivateProfileStringW(name.c_str(), u"DrvInstVersion", u"7.80", ini.c_str());
  standin::FailAllocations(beforeOpen, 1 << 20);
  CheckUserFirstUse(connection);
  standin::FailAllocations(-1, 0);
  EXPECT_EQ(ReadKey(ini, name, u"DrvInstVersion"), u"7.80");

  // After a driver update: reinstalled, the new version recorded.
  EXPECT_EQ(CheckUserFirstUse(connection), 1);
  EXPECT_EQ(ReadKey(ini, name, u"DrvInstVersion"), u"7.89");

  // The first use: the connection event, then the version.
  WritePrivateProfileStringW(name.c_str(), nullptr, nullptr, ini.c_str());
  jobControl_->ClearLog();
  EXPECT_EQ(CheckUserFirstUse(connection), 1);
  EXPECT_FALSE(jobControl_->Calls("SetValue 2 ").empty());
  EXPECT_EQ(ReadKey(ini, name, u"DrvInstVersion"), u"7.89");

  ClosePrinter(connection);
  ASSERT_TRUE(standin::DeletePrinter(name));
}

// ---- UpgradeUserData

TEST_F(DriverEventsTest, UpgradeUserData) {
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(sharedIni_)).parent_path());
  const std::u16string file = u"C:\\_tplx\\upgrade.ini";
  struct Case {
    const char* name;
    const char16_t* kstVersion;  // null: none
    const char16_t* drvVersion;
    bool event;                  // the connection event ran
    bool written;                // KstVersion and DrvInstVersion rewritten
  } cases[] = {
      {"no KstVersion", nullptr, u"7.89", true, true},
      {"older minor", u"331", u"7.89", false, true},
      {"older major", u"232", u"7.89", true, true},
      {"same version", u"332", u"7.89", false, false},
      {"newer version", u"333", u"7.89", false, false},
      {"same version, older driver", u"332", u"7.80", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(standin::HostPathOf(file));
    if (c.kstVersion != nullptr) WritePrivateProfileStringW(kPrinterName, u"KstVersion", c.kstVersion, file.c_str());
    WritePrivateProfileStringW(kPrinterName, u"DrvInstVersion", c.drvVersion, file.c_str());
    jobControl_->ClearLog();
    standin::ClearProfileWriteJournal();
    EXPECT_EQ(UpgradeUserData(printer_, file.c_str(), kPrinterName), 1);
    EXPECT_EQ(!jobControl_->Calls("SetValue 2 ").empty(), c.event);
    bool written = false;
    for (const standin::ProfileWrite& w : standin::ProfileWriteJournal()) written = written || w.file == file;
    EXPECT_EQ(written, c.written);
    if (c.written) {
      EXPECT_EQ(ReadKey(file, kPrinterName, u"KstVersion"), u"332");
      EXPECT_EQ(ReadKey(file, kPrinterName, u"DrvInstVersion"), u"7.89");
    }
  }
  std::filesystem::remove(standin::HostPathOf(file));
}

// ---- TerminalServerInstallType

TEST_F(DriverEventsTest, TerminalServerInstallType) {
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzt00c150_probe.so",
                                     standin::DriverFolder() + kTerminalServerDll));
  setenv("ZT00C150_ANSWER", "1", 1);
  standin::SetProfileValue("suite_mask", "16");
  ResetSystemQueryAnswers();
  WCHAR path[MAX_PATH] = {};
  ASSERT_EQ(GetIniFilePathForPrinter(path, 1, printer_), 1);
  std::u16string user = path;
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(user)).parent_path());
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(sharedIni_)).parent_path());
  std::u16string section = GetStampSectionName(context_);
  ASSERT_FALSE(section.empty());
  struct Case {
    const char* name;
    uint16_t type;
    const char16_t* userVersion;  // KstVersion of the user's copy; null: none
    bool event;                   // initialised anew (the printer-side bidi flags written)
    bool stamped;                 // the user's DrvInstType written
  } cases[] = {
      {"upgrade, older minor", kInstallUpgrade, u"331", false, true},
      {"upgrade, same version", kInstallUpgrade, u"332", false, true},
      {"upgrade, older major", kInstallUpgrade, u"232", true, true},
      {"upgrade, no user version", kInstallUpgrade, nullptr, false, false},
      {"reinstalled", kInstallReinstall, u"332", true, true},
      {"no user time", kInstallNoUserTime, u"332", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetInstall();
    std::filesystem::remove(standin::HostPathOf(user));
    WritePrivateProfileStringW(section.c_str(), u"KstVersion", u"332", sharedIni_.c_str());
    if (c.userVersion != nullptr) {
      WritePrivateProfileStringW(section.c_str(), u"KstVersion", c.userVersion, user.c_str());
    }
    EXPECT_EQ(ApplyTerminalServerInstallType(printer_, c.type), 1);
    EXPECT_EQ(HasData(u"BidiFlag"), c.event);
    EXPECT_EQ(ReadKey(user, kPrinterName, u"DrvInstType") == u"1", c.stamped);
  }
  unsetenv("ZT00C150_ANSWER");
  standin::SetProfileValue("suite_mask", "0");
  ResetSystemQueryAnswers();
}

// ---- TerminalServerUser

TEST_F(DriverEventsTest, TerminalServerUser) {
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzt00c150_probe.so",
                                     standin::DriverFolder() + kTerminalServerDll));
  setenv("ZT00C150_ANSWER", "1", 1);
  standin::SetProfileValue("suite_mask", "16");
  ResetSystemQueryAnswers();
  WCHAR path[MAX_PATH] = {};
  ASSERT_EQ(GetIniFilePathForPrinter(path, 1, printer_), 1);
  std::u16string user = path;
  // A user whose profile folders do not exist yet.
  std::filesystem::remove_all(std::filesystem::path(standin::HostPathOf(user)).parent_path().parent_path());
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(sharedIni_)).parent_path());
  filebytes::WriteBytes(u"C:\\_tplx\\p1.ksd", "[preset]\r\n");
  WritePrivateProfileStringW(kPrinterName, u"Count", u"1", sharedIni_.c_str());
  WritePrivateProfileStringW(kPrinterName, u"PresetList0", u"C:\\_tplx\\p1.ksd", sharedIni_.c_str());
  ASSERT_EQ(WriteInstallStamp(printer_, kStampNewInstall, kStampFirstInstall), 1);
  uint16_t type = 0xEEEE;
  ASSERT_EQ(ReadInstallStampForPrinter(printer_, &type), 1);
  EXPECT_EQ(type, kInstallNoUserIni);

  EXPECT_NE(InstallTerminalServerUserData(printer_), 0);
  std::u16string folder = user.substr(0, user.rfind(u'\\') + 1);
  EXPECT_EQ(ReadKey(user, kPrinterName, u"PresetList0"), folder + u"p1.ksd");
  EXPECT_EQ(filebytes::ReadBytes(folder + u"p1.ksd"), "[preset]\r\n");
  EXPECT_EQ(ReadKey(user, kPrinterName, u"DrvInstTime"), ReadKey(sharedIni_, kPrinterName, u"DrvInstTime"));
  ASSERT_EQ(ReadInstallStampForPrinter(printer_, &type), 1);
  EXPECT_EQ(type, kInstallCurrent);
  EXPECT_EQ(CheckInstallState(printer_, 0, nullptr), 1);

  unsetenv("ZT00C150_ANSWER");
  standin::SetProfileValue("suite_mask", "0");
  ResetSystemQueryAnswers();
}

// Before Windows 5.0 the user's folder lies below the system folder
// (zanto\_tplx\<profile name>): its three levels are made, each owned by
// the Administrators group and open to Everyone, and the user's copies go
// there.
TEST_F(DriverEventsTest, TerminalServerUserBeforeWindows5) {
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzt00c150_probe.so",
                                     standin::DriverFolder() + kTerminalServerDll));
  standin::SetProfileValue("suite_mask", "16");
  standin::SetProfileValue("os_major", "4");
  standin::SetProfileValue("os_minor", "0");
  ResetSystemQueryAnswers();
  WCHAR path[MAX_PATH] = {};
  ASSERT_EQ(GetIniFilePathForPrinter(path, 1, printer_), 1);
  std::u16string user = path;
  WCHAR system[MAX_PATH] = {};
  UINT length = GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_GT(length, 0u);
  std::u16string zanto = std::u16string(system, length) + u"\\zanto";
  ASSERT_EQ(user.compare(0, zanto.size() + 7, zanto + u"\\_tplx\\"), 0) << std::string(user.begin(), user.end());
  // The shared settings ini lies in the system folder too.
  ASSERT_EQ(GetIniFilePathForPrinter(path, 0, printer_), 1);
  std::u16string shared = path;
  ASSERT_EQ(shared.compare(0, length, system, length), 0);
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(shared)).parent_path());
  std::filesystem::create_directories(standin::HostPathOf(u"C:\\_tplx"));
  filebytes::WriteBytes(u"C:\\_tplx\\p1.ksd", "[preset]\r\n");
  WritePrivateProfileStringW(kPrinterName, u"Count", u"1", shared.c_str());
  WritePrivateProfileStringW(kPrinterName, u"PresetList0", u"C:\\_tplx\\p1.ksd", shared.c_str());

  EXPECT_NE(InstallTerminalServerUserData(printer_), 0);
  std::u16string folder = user.substr(0, user.rfind(u'\\') + 1);
  EXPECT_EQ(ReadKey(user, kPrinterName, u"PresetList0"), folder + u"p1.ksd");
  EXPECT_EQ(filebytes::ReadBytes(folder + u"p1.ksd"), "[preset]\r\n");
  for (const std::u16string& level : {zanto, zanto + u"\\_tplx", folder.substr(0, folder.size() - 1)}) {
    std::vector<uint8_t> raw = standin::StoredFileSecurity(level);
    ASSERT_GE(raw.size(), 20u) << std::string(level.begin(), level.end());
    uint32_t ownerAt = 0;
    uint32_t daclAt = 0;
    std::memcpy(&ownerAt, raw.data() + 4, 4);
    std::memcpy(&daclAt, raw.data() + 16, 4);
    EXPECT_NE(ownerAt, 0u) << "an owner";
    EXPECT_NE(daclAt, 0u) << "an access list";
  }

  WritePrivateProfileStringW(kPrinterName, nullptr, nullptr, shared.c_str());
  standin::SetProfileValue("os_major", "");
  standin::SetProfileValue("os_minor", "");
  standin::SetProfileValue("suite_mask", "0");
  ResetSystemQueryAnswers();
}

}  // namespace driver_events_test
