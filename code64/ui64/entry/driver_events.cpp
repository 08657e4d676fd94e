// The driver events: the install worker of every event mode, the install
// check of the entry points, the version upgrade of a printer's settings
// ini, and the terminal-server user's own copy of the printer data.
#include "ui64/entry/driver_events.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "admin/admin_locks.h"
#include "admin/default_section.h"
#include "bidi/bidi_cache.h"
#include "bidi/bidi_session.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "context/library_ops.h"
#include "context/library_mutex.h"
#include "context/model.h"
#include "context/model_functions.h"
#include "context/module_broadcast.h"
#include "context/os_version.h"
#include "context/printer_info.h"
#include "description/description_query.h"
#include "devmode/settings_versions.h"
#include "devmode/default_settings.h"
#include "devmode/devmode_writeback.h"
#include "devmode/public_fields.h"
#include "files/packed_locks.h"
#include "files/settings_lists.h"
#include "files/stored_items.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "modules/preset_cache.h"
#include "outside/job_control.h"
#include "outside/print_notification.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "system/lock_bits.h"
#include "system/printer_data.h"
#include "system/printer_queries.h"
#include "system/registry_values.h"
#include "system/system_queries.h"
#include "ui64/services/data_folders.h"
#include "ui64/services/default_settings_install.h"
#include "ui64/services/driver_data.h"
#include "ui64/services/driver_paths.h"
#include "ui64/services/edit_state.h"
#include "ui64/services/first_run.h"
#include "ui64/services/folder_keys.h"
#include "ui64/services/font_tables.h"
#include "ui64/services/install_files.h"
#include "ui64/services/install_ini.h"
#include "ui64/entry/interface_context.h"
#include "ui64/services/interface_job_control.h"
#include "ui64/services/printer_data_init.h"
#include "ui64/entry/server_sync.h"
#include "ui64/services/toolbar_plugin.h"
#include "win/files.h"
#include "win/strings.h"

namespace {

constexpr uint32_t kNameChars = 261;
constexpr uint32_t kVersionChars = 260;
// The ReadIniInt default that marks a missing KstVersion key; a stored value of 0xFFFF reads the
// same way.
constexpr int kNoKstVersion = 0xFFFF;

// Context kinds of the worker: the printer-initialisation kind, and the
// plain kind of every other event.
constexpr uint16_t kKindInitialize = 3;
constexpr uint16_t kKindPlain = 1;
// The open flags of the upgrade and user-copy contexts: kind 0, no global
// mutex, the caller taken as administrator.
constexpr uint16_t kUpgradeOpenFlags = kOpenNoMutex | kOpenNoAdminCheck;

// Job-control masks of the events: the three driver announcements, and
// the values a new connection writes.
constexpr uint32_t kAnnounceMask = 0x700;
// Mask of the job-control values written during a new connection's job-control session in
// ApplyInstallDefaults.
constexpr uint32_t kConnectionValuesMask = 0x409e;
// Mask handed to SetJobControlItemDefaultsIfEnabled for a new or initialised printer.
constexpr uint32_t kItemDefaultsMask = 0x789f;

// Model functions: basic and full server synchronisation, and ZCapability.
constexpr uint32_t kFunctionBasicSync = 0;
constexpr uint32_t kFunctionFullSync = 7;
constexpr uint32_t kFunctionCapability = 8;

// Feature-module notifications of the events.
constexpr uint32_t kNotifyInstallDone = 48;
// Sent only for a connection; the modules answer through ModelDatabaseQuery.answer.
constexpr uint32_t kNotifyModelDatabase = 49;
// LoadServerLocks sends 60 first and then 59, after the administrator locks are applied.
constexpr uint32_t kNotifyRemoteLocks = 60;
constexpr uint32_t kNotifyRemoteLocksDone = 59;


// The pair of notification 49: the event mode and the modules' answer
// (1: update the model database).
struct ModelDatabaseQuery {
  uint32_t mode;
  // Starts at 0; only an answer of exactly 1 makes ApplyInstallDefaults update the model database.
  uint32_t answer;
};

// These three printer-data values are reset to zero for every new or initialised printer, in
// ApplyPrinterSideData.
constexpr char16_t kBidiFlagValue[] = u"BidiFlag";
constexpr char16_t kBidiExFlagValue[] = u"BidiExFlag";
constexpr char16_t kBidiFuncValue[] = u"BidiFunc";

// Returns an empty string when the model has no version text, so the ini writes and version
// comparisons always receive a valid string.
const WCHAR* DriverVersionText() {
  const WCHAR* version = ModelText(GetModelRecord(), kModelDriverVersionText);
  return version != nullptr ? version : u"";
}

// The number written as KstVersion and compared against the stored KstVersion in UpgradeUserData.
uint32_t SettingsVersion() { return ModelNumber(GetModelRecord(), kModelSettingsFileVersion); }

// The number is formatted in ASCII and then widened; 16 characters hold the 10 digits of any
// uint32_t. Output is cut to size - 1 characters, so with size 3, 1234 becomes "12".
void DecimalText(uint32_t value, WCHAR* out, size_t size) {
  char text[16] = {};
  std::snprintf(text, sizeof(text), "%u", value);
  size_t i = 0;
  for (; text[i] != 0 && i + 1 < size; ++i) out[i] = static_cast<WCHAR>(text[i]);
  out[i] = 0;
}

// Closes a context of the events without caching it.
class EventContext {
 public:
  // The destructor closes the context with kCloseInstall on every return path, so event contexts
  // never go to the cache.
  explicit EventContext(SettingsContext* context) : context_(context) {}
  ~EventContext() { CloseSettingsContextEx(context_, kCloseInstall); }
  // Copying is deleted so that each context is closed exactly once.
  EventContext(const EventContext&) = delete;
  EventContext& operator=(const EventContext&) = delete;
  SettingsContext* get() const { return context_; }

 private:
  SettingsContext* context_;
};

// Kind 0 with no global mutex and no administrator check, opened in the property-sheet mode.
SettingsContext* OpenUpgradeContext(HANDLE printer) {
  return OpenPrinterContextEx(printer, printer, nullptr, kUpgradeOpenFlags, kModeSheets);
}

// The registry's working folder, read into the work area's text buffer:
// true when a value is there.
bool ReadMachineWorkFolder(SettingsContext* context) {
  // Uses the context's shared text buffer, overwriting what it held. Clearing the first character
  // leaves the buffer empty if the registry read fails.
  WCHAR* text = context->work->textBuffer;
  text[0] = 0;
  return ReadTPLXDrvRegistry(kDirectoryValue, text, kTextBufferChars * sizeof(WCHAR));
}

// The default working folder goes when another one is configured and the
// model asks for it (wdmCustomFunc1 or xdmHidden2Func7).
void RemoveDefaultWorkFolderIfMoved(SettingsContext* context, HANDLE printer, uint32_t mode) {
  // Only on NT 5 or later, and only when either model item asks for it.
  if (IsNt5OrLater() != 1) return;
  if (GetItemValue(context, kItemCustomFunc1) == 0 && GetItemValue(context, kItemHidden2Func7) == 0) return;
  // A connection counts as moved when the client directory printer data is present (answer 1), and
  // a new printer when the registry holds a working folder. No other mode ever removes the folder.
  bool moved = (mode == kEventConnection && ReadPrinterDataPath(printer, kClientDirectoryValue, nullptr, 0) == 1) ||
               (mode == kEventNewPrinter && ReadMachineWorkFolder(context));
  if (moved) RemoveTplxDirectory(nullptr);
}

// The install-ini defaults, job-control values and model database of the
// event (the steps that follow a successful default-file install).
void ApplyInstallDefaults(SettingsContext* context, uint32_t mode, bool repeatedInit, bool* packInstall) {
  // The three announcements are sent first, and a connection then writes its own values inside a
  // separate start/end job-control pair.
  ClearJobControlUserStatusIfEnabled(context);
  SendJobControlValuesIfEnabled(context, kAnnounceMask);
  if (mode == kEventConnection) {
    StartJobControlIfEnabled(context);
    WriteJobControlValuesExIfEnabled(context, kConnectionValuesMask);
    EndJobControlIfEnabled(context);
  }
  bool session = HasPrinterInstallSection(context) == 1;
  // With a printer install section, the whole remaining install runs inside one job-control
  // start/end pair.
  if (session) StartJobControlIfEnabled(context);

  int kst = InstallDefaultKstFile(context);
  // Any answer of InstallDefaultKstFile other than 1 leaves `applied` at 0, so the fallback below
  // runs for it as well.
  int applied = kst == 1 ? ApplyDefaultSettingsFiles(0, context, repeatedInit ? 1 : 0) : 0;
  if (kst == 0 || applied == 0) {
    // The fallback applies the default KST file for this mode and marks the pack install as not
    // done, so PackInstallDone is not written.
    ApplyDefaultKstFile(0, static_cast<int>(mode), context);
    *packInstall = false;
  }
  InitDefaultDataPaths(context, 0, nullptr);
  const WCHAR* settingsFile = GetSettingsFilePath(context);
  const WCHAR* section = GetPresetSectionName(context);
  if (*packInstall) WriteIniString(section, kPackInstallDoneKey, u"1", settingsFile);
  if (mode == kEventConnection) WriteIniString(section, kDrvInstVersionKey, DriverVersionText(), settingsFile);
  // A new or initialised printer always updates the model database; a connection does so only when
  // the modules answer 1.
  if (mode == kEventNewPrinter || mode == kEventInitialize) {
    UpdateModelDatabase(context);
  } else if (mode == kEventConnection) {
    ModelDatabaseQuery query = {mode, 0};
    BroadcastModuleNotify(context, kNotifyModelDatabase, &query);
    if (query.answer == 1) UpdateModelDatabase(context);
  }
  if (session) EndJobControlIfEnabled(context);
}

// The printer-side steps of a new or initialised printer.
void ApplyPrinterSideData(SettingsContext* context, HANDLE printer, bool repeatedInit) {
  LoadPrintNotificationItems(context, 0);
  SetJobControlItemDefaultsIfEnabled(context, kItemDefaultsMask);
  bool statusService = GetStatusServiceConnection(context) == kStatusServiceHolds;
  bool fullSync = HasModelFunction(kFunctionFullSync) == 1;
  // With full sync, a repeated initialise or a held status-service connection chooses the server
  // lists. With basic sync only, a held status service chooses them. Otherwise, for example full
  // sync on a first initialise with no status service, the tables go to SaveFontTablesForServer.
  bool serverLists = fullSync ? (repeatedInit || statusService)
                              : (HasModelFunction(kFunctionBasicSync) == 1 && statusService);
  if (serverLists) {
    SaveFontTablesMode1(printer, context);
  } else {
    SaveFontTablesForServer(printer, context);
  }
  // The image is copied into the shadow copy before WriteLockDefaultData, and only when both
  // buffers exist and the default is locked.
  if (GetDriverLockInfo(context) != 0 && IsDefaultLocked(context) != 0 && context->work->shadowCopy != nullptr &&
      context->image != nullptr) {
    std::memcpy(context->work->shadowCopy, context->image, GetSettingsImageSize());
    WriteLockDefaultData(printer, context);
  }
  SetSpoolerDriverInfo(printer, context);
  const uint32_t zero = 0;
  const BYTE zeroByte = 0;
  // The two flags are written as 4-byte zeros, and BidiFunc as a single zero byte.
  WritePrinterDataBinary(printer, &zero, sizeof(zero), kBidiFlagValue);
  WritePrinterDataBinary(printer, &zero, sizeof(zero), kBidiExFlagValue);
  WritePrinterDataBinary(printer, &zeroByte, sizeof(zeroByte), kBidiFuncValue);
  if (HasModelFunction(kFunctionCapability) == 1) {
    const uint32_t one = 1;
    WriteZCapability(printer, &one, context);
  }
}

// The lock bits and locked values of a connection's server.
void LoadServerLocks(SettingsContext* context, HANDLE printer) {
  // Each lock range is loaded only when its item row exists in the context; the last two arguments
  // bound the range of items it fills.
  if (SettingItem* row = FindItem(context, kItemLockDefault)) {
    LoadLockBitRange(printer, context, row, kPackedStorePrinterData, kTypeU8, u"xdmLock000InfoBit", kItemLockDefault,
                     kItemLockResolution);
  }
  if (SettingItem* row = FindItem(context, kItemLockColor)) {
    LoadLockBitRange(printer, context, row, kPackedStorePrinterData, kTypeU8, u"xdmLock001InfoBit", kItemLockColor,
                     kItemLockLast);
  }
  if (SettingItem* row = FindItem(context, kItemLockDstResolutionBoth)) {
    ReadItemFromPrinterData(printer, context, row, 0, nullptr);
  }
  ApplyAdministratorLocks(printer, context);
  BroadcastModuleNotify(context, kNotifyRemoteLocks, nullptr);
  BroadcastModuleNotify(context, kNotifyRemoteLocksDone, nullptr);
}

// KstVersion and DrvInstVersion of the section brought to the driver's,
// then the working folder's access rules.
int FinishUpgrade(SettingsContext* context, const WCHAR* path, const WCHAR* section) {
  // Writes KstVersion and then DrvInstVersion, then sets the folder's security; the result is
  // always 1.
  WCHAR version[16] = {};
  DecimalText(SettingsVersion(), version, 16);
  WriteIniString(section, kKstVersionKey, version, path);
  WriteIniString(section, kDrvInstVersionKey, DriverVersionText(), path);
  SetDataDirectorySecurity(context);
  return 1;
}

}  // namespace

int ProcessDriverEvent(HANDLE printer, DEVMODEW* output, uint32_t mode) {
  bool repeatedInit = false;
  bool repeatedConnection = false;
  // The user variants run as their base mode with a "repeated" flag, and that flag suppresses the
  // server synchronisation further down.
  if (mode == kEventUserInitialize) {
    mode = kEventInitialize;
    repeatedInit = true;
  } else if (mode == kEventUserConnection) {
    mode = kEventConnection;
    repeatedConnection = true;
  }
  // Initialise opens a context of kind 3 and every other mode of kind 1, both without the mutex or
  // administrator check; the stored-DEVMODE variant also loads the stored settings.
  uint16_t openFlags = static_cast<uint16_t>((mode == kEventInitialize ? kKindInitialize : kKindPlain) |
                                             kOpenNoMutex | kOpenNoAdminCheck);
  if (mode == kEventNewPrinterStored) openFlags |= kOpenLoadStored;
  EventContext holder(OpenPrinterContextEx(printer, printer, nullptr, openFlags, kModeSheets));
  SettingsContext* context = holder.get();
  // Returns 0 with nothing changed when no context or work area is available; the holder still
  // closes whatever was opened.
  if (context == nullptr || context->work == nullptr) return 0;
  // The stored variant differs only in how the context was opened; after this line it follows
  // every new-printer step.
  if (mode == kEventNewPrinterStored) mode = kEventNewPrinter;
  bool nt5 = IsNt5OrLater() == 1;

  WCHAR name[kNameChars] = {};
  // This copy of the printer name is the section used by both install ini files and by the system
  // install-section check.
  CopyPathText(name, kNameChars, context->work->printerName);
  ApplyDriverFolderInstallIni(printer, name, context);
  ApplySystemFolderInstallIni(printer, name);
  if (nt5) CreateHiddenDataDirectory(printer);

  // The custom-function item is reset to its default and saved before
  // RemoveDefaultWorkFolderIfMoved reads it, so that function sees the default value.
  SetItemValue(context, kItemCustomFunc1, static_cast<uint32_t>(GetItemDefault(kItemCustomFunc1, context)));
  SaveChangedItems(printer, context, 2, 4);
  RemoveDefaultWorkFolderIfMoved(context, printer, mode);

  // Decided before the defaults are applied; ApplyInstallDefaults can clear it when the default
  // KST path falls back.
  bool packInstall = HasSystemInstallSection(name) == 1;
  RunExpandFiles(context);
  SetItemValue(context, kItemOSKind, nt5 ? kOsKindNt5 : kOsKindNt4);
  if (mode != kEventConnection) SaveHelpFileNameData(context);
  ApplyFirstRunDefaults(name, context);
  ImportPrinterInformation(printer, nullptr, 0, context);
  // A connection skips these printer-wide saves, as it also skips the help file name above.
  if (mode != kEventConnection) {
    SaveTplxPrinterName(printer);
    SaveDriverNameData(printer);
    SaveDefaultFontTable(printer, context);
  }
  ClearBidiIniSection(context);
  // The install-ini defaults, job-control values and model database are applied only when the
  // default files were installed.
  if (InstallDefaultFiles(context, 0) != 0) ApplyInstallDefaults(context, mode, repeatedInit, &packInstall);

  RepairUserDataLists(context);
  BroadcastModuleNotify(context, kNotifyInstallDone, nullptr);
  if (mode == kEventNewPrinter || mode == kEventInitialize) ApplyPrinterSideData(context, printer, repeatedInit);
  SaveLogFileName(mode != kEventConnection ? 1 : 0, context);
  // Only a new printer with an output buffer and an image copies the full DEVMODE size out to the
  // caller.
  if (mode == kEventNewPrinter && output != nullptr && context->image != nullptr) {
    // The first-run defaults chose the paper after the image was built:
    // the paper lengths and the form name follow the chosen paper before
    // the DEVMODE leaves, so that all three describe one sheet.
    RefreshPaperItems(context->image, context, kDefaultKindWithPaper);
    MatchFormNameToPaper(context);
    // Through the table: the interface build's form also reads which
    // companion tools are installed.
    GetLibraryOps()->initDerivedSettings(context);
    std::memcpy(output, context->image, GetDevmodeSize());
  }
  // Runs in every mode, after all the files above have been written.
  SetDataDirectorySecurity(context);

  bool fullSync = HasModelFunction(kFunctionFullSync) == 1;
  // With basic sync only, a first connection runs the basic synchronisation. With full sync, a
  // first initialise runs the full synchronisation, and a first connection holding the status
  // service clears the saved server information. Repeated variants skip all of these.
  if (!fullSync && HasModelFunction(kFunctionBasicSync) == 1) {
    if (mode == kEventConnection && !repeatedConnection) RunServerSync(kFunctionBasicSync, nullptr, context);
  } else if (fullSync) {
    if (mode == kEventInitialize && !repeatedInit) RunServerSync(kFunctionFullSync, nullptr, context);
    if (mode == kEventConnection && !repeatedConnection &&
        GetStatusServiceConnection(context) == kStatusServiceHolds) {
      ClearServerSavedInformation(context);
    }
  }
  // Repeated connections load the server's locks too, because their mode was mapped to
  // kEventConnection above.
  if (mode == kEventConnection && IsRemotePrinter(context) == 1) LoadServerLocks(context, printer);
  // Once a context is open the answer is 1, whatever the individual steps returned.
  return 1;
}

// Passes no PRINTER_INFO_2, so CheckInstallState fetches it; this flag is what enables the
// connection first-use check.
int CheckUserFirstUse(HANDLE printer) { return CheckInstallState(printer, kCheckConnectionFirstUse, nullptr); }

namespace {

// The connection's first use by this user, or its reinstall after a
// driver update.
void CheckConnectionFirstUse(HANDLE printer, const PRINTER_INFO_2W* info) {
  if (info->pPrinterName == nullptr) return;
  WCHAR section[kNameChars] = {};
  // The printer name is copied into at most kNameChars - 1 characters and becomes the ini section;
  // a name that does not fit ends the check.
  if (!CopyPathText(section, kNameChars - 1, info->pPrinterName)) return;
  WCHAR folder[kPathChars] = {};
  // On NT 5 or later the ini lies in the printer's working folder, before that in the system
  // folder; in both cases the file is that folder, a backslash, and the model's ini name.
  uint32_t length = IsNt5OrLater() == 1 ? GetTplxDirectoryForInfo(folder, kPathChars, printer, info)
                                        : GetSystemFolder(folder, kPathChars, nullptr);
  const WCHAR* iniName = ModelText(GetModelRecord(), kModelIniFileName);
  WCHAR file[kPathChars] = {};
  if (length == 0 || iniName == nullptr || !CopyPathText(file, kPathChars, folder) ||
      !AppendPathText(file, kPathChars, u"\\") || !AppendPathText(file, kPathChars, iniName)) {
    return;
  }
  // A batch-installed connection is only refreshed. Its DrvInstVersion is compared
  // case-insensitively with the driver's version, and a match means nothing to do.
  if (ReadIniInt(section, kBatchInstallDoneKey, 0, file) != 0) {
    WCHAR version[kVersionChars] = {};
    ReadIniString(section, kDrvInstVersionKey, u"", version, kVersionChars, file);
    if (lstrcmpiW(version, DriverVersionText()) == 0) return;
    {
      EventContext holder(OpenPrinterContextEx(printer, printer, nullptr, kOpenNoAdminCheck, kModeSheets));
      SettingsContext* context = holder.get();
      // Without a context nothing was reinstalled: the version stays old,
      // so that the next use tries again.
      if (context == nullptr) return;
      // The user's copies are kept while the default files are reinstalled and the printer data
      // files are reinitialised.
      InstallDefaultFiles(context, kInstallKeepUserCopies);
      InitPrinterDataFiles(printer, context);
      SetDataDirectorySecurity(context);
    }
    WriteIniString(section, kDrvInstVersionKey, DriverVersionText(), file);
    return;
  }
  {
    // The spooler-call guard spans only the event. The user-connection mode marks it as repeated,
    // so it neither runs basic sync nor clears saved server information.
    ScopedSpoolerCall spoolerCall;
    ProcessDriverEvent(printer, nullptr, kEventUserConnection);
  }
  // The stamp goes to the working folder, and then the driver version is recorded so that later
  // uses match.
  WriteInstallStamp(printer, kStampNewInstall, kStampWorkFolder);
  WriteIniString(section, kDrvInstVersionKey, DriverVersionText(), file);
}

}  // namespace

int CheckInstallState(HANDLE printer, uint32_t flags, const PRINTER_INFO_2W* info) {
  // The block is fetched only when the caller passed no information, and it is freed on return.
  ScopedMem fetched(info == nullptr ? GetPrinterInfo(printer, kPrinterInfoLevel2) : nullptr);
  if (info == nullptr) info = static_cast<const PRINTER_INFO_2W*>(fetched.get());
  // The connection first-use check runs only when asked for and only for a served printer, that
  // is, one with a non-empty server name.
  if ((flags & kCheckConnectionFirstUse) != 0 && info != nullptr && info->pServerName != nullptr &&
      info->pServerName[0] != 0) {
    CheckConnectionFirstUse(printer, info);
  }
  // On a terminal server, a failed classification or missing information answers 0, a current
  // stamp answers 1, a missing user ini installs the user's data, and every other type goes to
  // ApplyTerminalServerInstallType.
  if (IsTerminalServerPrinter(printer) == 1) {
    uint16_t type = kInstallCurrent;
    if (info == nullptr || ClassifyInstallStamp(printer, &type, info) != 1) return 0;
    if (type == kInstallCurrent) return 1;
    if (type == kInstallNoUserIni) return InstallTerminalServerUserData(printer) != 0 ? 1 : 0;
    return ApplyTerminalServerInstallType(printer, type) != 0 ? 1 : 0;
  }
  if (info != nullptr && CheckClientFolderUpgrade(printer, info) != 0) return 1;
  return 0;
}

int CheckClientFolderUpgrade(HANDLE printer, const PRINTER_INFO_2W* info) {
  // Before NT 5, or without information, or for a local printer, there is nothing to upgrade and
  // the answer is 1.
  if (IsNt5OrLater() != 1 || info == nullptr || info->pServerName == nullptr || info->pServerName[0] == 0) return 1;
  // An answer of -1 is a failure (0), and 0 means no client directory value (1); any other answer
  // upgrades the user data.
  int answer = ReadPrinterDataPath(printer, kClientDirectoryValue, nullptr, 0);
  if (answer == -1) return 0;
  if (answer == 0) return 1;
  return UpgradeUserData(printer, nullptr, nullptr);
}

int UpgradeUserData(HANDLE printer, const WCHAR* iniPath, const WCHAR* section) {
  // One zeroed block holds the path, then the section name, then the version text.
  ScopedMem block(AllocZero((kPathChars + kNameChars + kVersionChars) * sizeof(WCHAR)));
  auto* path = static_cast<WCHAR*>(block.get());
  if (path == nullptr) return 0;
  WCHAR* name = path + kPathChars;
  WCHAR* version = name + kNameChars;
  if (iniPath != nullptr) {
    if (!CopyPathText(path, kPathChars, iniPath)) return 0;
  } else if (GetIniFilePathForPrinter(path, 0, printer) == 0) {
    return 0;
  }
  if (section != nullptr) {
    CopyPathText(name, kNameChars, section);
  } else {
    GetSpoolerPrinterName(printer, name, kNameChars);
  }
  if (name[0] == 0) return 0;

  int stored = ReadIniInt(name, kKstVersionKey, kNoKstVersion, path);
  // A missing KstVersion gives outcome 2 and runs the connection event. Otherwise
  // CompareVersionNumbers decides: 1 means a full reinstall, and any other answer goes on to the
  // driver-version check.
  int outcome = stored == kNoKstVersion
                    ? 2
                    : CompareVersionNumbers(static_cast<uint32_t>(stored), SettingsVersion());
  if (outcome == 1) {
    EventContext holder(OpenUpgradeContext(printer));
    SettingsContext* context = holder.get();
    if (context == nullptr) return 0;
    InitJobControl(context);
    InstallDefaultFiles(context, kInstallKeepUserCopies);
    InitPrinterDataFiles(printer, context);
    ImportPrinterInformation(printer, nullptr, 1, context);
    // The stored default settings are refreshed only when the driver has lock information and the
    // default is locked.
    if (GetDriverLockInfo(context) != 0 && IsDefaultLocked(context) != 0) RefreshDefaultSettings(context);
    return FinishUpgrade(context, path, name);
  }
  if (outcome == 2) {
    // The event runs before the upgrade context is opened; if the event fails, nothing is written.
    if (ProcessDriverEvent(printer, nullptr, kEventConnection) == 0) return 0;
    EventContext holder(OpenUpgradeContext(printer));
    SettingsContext* context = holder.get();
    if (context == nullptr) return 0;
    InitJobControl(context);
    return FinishUpgrade(context, path, name);
  }
  ReadIniString(name, kDrvInstVersionKey, u"", version, kVersionChars, path);
  // An exact, case-sensitive match answers 1 without reinstalling anything.
  if (lstrcmpW(version, DriverVersionText()) == 0) return 1;
  EventContext holder(OpenUpgradeContext(printer));
  SettingsContext* context = holder.get();
  if (context == nullptr) return 0;
  InitJobControl(context);
  InstallDefaultFiles(context, kInstallKeepUserCopies);
  ImportPrinterInformation(printer, nullptr, 1, context);
  return FinishUpgrade(context, path, name);
}

namespace {

// Each list entry of the shared ini's printer section ("<prefix><i>" for i
// below the count, held to the list's `limit`) copied into the user's
// folder and named there, the names written in one rewrite.
void CopyListedFiles(const WCHAR* shared, const WCHAR* user, const WCHAR* userFolder, const WCHAR* section,
                     const WCHAR* countKey, const char* prefix, int limit) {
  // The count is held to `limit` before any entry is read.
  int count = ClampListCount(ReadIniInt(section, countKey, 0, shared), limit);
  // Names are collected in the user's ini and written by the single Commit after the loop, so
  // skipped entries leave no key.
  IniKeyBatch names(section, user);
  for (int i = 0; i < count; ++i) {
    char text[32] = {};
    // Keys run "<prefix>0", "<prefix>1" and so on, for example "PresetList0"; the ASCII text is
    // widened character by character.
    std::snprintf(text, sizeof(text), "%s%d", prefix, i);
    WCHAR key[32] = {};
    for (size_t k = 0; text[k] != 0; ++k) key[k] = static_cast<WCHAR>(text[k]);
    WCHAR file[kPathChars] = {};
    ReadIniString(section, key, u"", file, kPathChars, shared);
    // Empty entries are skipped; the copy's path is the user folder followed by the name part of
    // the shared entry.
    if (file[0] == 0) continue;
    WCHAR copy[kPathChars] = {};
    if (!CopyPathText(copy, kPathChars, userFolder) || !AppendPathText(copy, kPathChars, FindFileName(file))) continue;
    names.Add(key, copy);
    SyncDataFile(copy, file, 2);
  }
  names.Commit();
}

// Creates the folder and each missing folder above it (a user's profile
// folders may not exist yet at the first use): true when it exists.
bool CreateFolderLevels(WCHAR* folder) {
  size_t length = std::char_traits<char16_t>::length(folder);
  // Starting at 3 keeps a drive root such as "C:\" intact. For "C:\Users\x\tplx" the backslashes
  // at 8 and 10 create "C:\Users" and then "C:\Users\x", before the full path.
  for (size_t i = 3; i < length; ++i) {
    if (folder[i] != u'\\') continue;
    folder[i] = 0;
    CreateFolderIfMissing(folder);
    folder[i] = u'\\';
  }
  // Only the result for the full path decides the answer; failures at the levels above it are
  // ignored.
  return CreateFolderIfMissing(folder);
}

// Before Windows 5.0 the per-user folder lies below the system folder
// (<system>\zanto\_tplx\<profile name>): each of its three levels gets
// the Administrators owner and Everyone full access, as the working
// folder does, so that every user of the machine can reach their own.
bool SecureUserFolderLevels(const WCHAR* folder) {
  WCHAR system[kPathChars] = {};
  uint32_t length = GetSystemFolder(system, kPathChars, nullptr);
  size_t total = std::char_traits<char16_t>::length(folder);
  // The folder has to begin with the system folder (compared case-insensitively) followed by a
  // backslash; otherwise nothing is secured and the answer is false.
  if (length == 0 || total <= length || lstrcmpiW(std::u16string(folder, length).c_str(), system) != 0 ||
      folder[length] != u'\\') {
    return false;
  }
  WCHAR level[kPathChars] = {};
  // Each backslash after the system folder, and the end of the path, marks one level. Each level
  // is secured in turn, from the outermost to the full path.
  for (size_t i = length + 1; i <= total; ++i) {
    if (i < total && folder[i] != u'\\') continue;
    if (!CopyPathText(level, kPathChars, std::u16string(folder, i).c_str())) return false;
    GrantEveryoneFullAccess(level, kSecurityFolderOnly);
    SetOwnerRecursive(level, kSecurityFolderOnly);
  }
  return true;
}

}  // namespace

int InstallTerminalServerUserData(HANDLE printer) {
  WCHAR user[kPathChars] = {};
  WCHAR shared[kPathChars] = {};
  // Index 1 is the user's ini and index 0 the shared one; both are needed.
  if (GetIniFilePathForPrinter(user, 1, printer) == 0 || GetIniFilePathForPrinter(shared, 0, printer) == 0) return 0;
  WCHAR folder[kPathChars] = {};
  CopyPathText(folder, kPathChars, user);
  // Cutting at the file name leaves the folder with its trailing backslash; a path that is only a
  // file name answers 0.
  WCHAR* nameStart = const_cast<WCHAR*>(FindFileName(folder));
  if (nameStart == folder) return 0;
  nameStart[0] = 0;
  // The folder with its trailing backslash; created without it.
  WCHAR bare[kPathChars] = {};
  CopyPathText(bare, kPathChars, folder);
  size_t length = std::char_traits<char16_t>::length(bare);
  if (length > 0 && bare[length - 1] == u'\\') bare[length - 1] = 0;
  if (!CreateFolderLevels(bare)) return 0;
  if (IsNt5OrLater() != 1 && !SecureUserFolderLevels(bare)) return 0;
  WCHAR copy[kPathChars] = {};
  // The user's copy takes the shared ini's file name inside the user folder.
  if (!CopyPathText(copy, kPathChars, folder) || !AppendPathText(copy, kPathChars, FindFileName(shared))) return 0;
  SyncDataFile(copy, shared, 2);

  WCHAR section[kNameChars] = {};
  // The spooler's printer name is the section whose lists are copied.
  GetSpoolerPrinterName(printer, section, kNameChars);
  if (section[0] == 0) return 0;
  // The global mutex is held across both list copies and the default data paths, and is released
  // on return.
  ScopedGlobalMutex mutex(nullptr);
  // The copied names are written into the user's copy of the ini, so its lists point at the user's
  // files.
  CopyListedFiles(shared, copy, folder, section, u"Count", "PresetList", kPresetCacheSlots);
  CopyListedFiles(shared, copy, folder, section, u"QualityCount", "QualityList", kQualityListLimit);
  WriteDefaultDataPaths(printer);
  return 1;
}

int ApplyTerminalServerInstallType(HANDLE printer, uint16_t type) {
  EventContext holder(OpenUpgradeContext(printer));
  SettingsContext* context = holder.get();
  if (context == nullptr || context->work == nullptr) return 0;
  // Outcome 2 is the default, so every type other than kInstallUpgrade runs the user-initialise
  // event below.
  int outcome = 2;
  if (type == kInstallUpgrade) {
    WCHAR user[kPathChars] = {};
    WCHAR shared[kPathChars] = {};
    ScopedGlobalMutex mutex(nullptr);
    // Missing ini paths or versions answer 1 and change nothing; the mutex and context are
    // released on the way out.
    if (GetIniFilePathForPrinter(user, 1, printer) == 0 || GetIniFilePathForPrinter(shared, 0, printer) == 0)
      return 1;
    const WCHAR* section = GetStampSectionName(context);
    int userVersion = ReadIniInt(section, kKstVersionKey, kNoKstVersion, user);
    int sharedVersion = ReadIniInt(section, kKstVersionKey, kNoKstVersion, shared);
    if (userVersion == kNoKstVersion || sharedVersion == kNoKstVersion) return 1;
    // The user's KstVersion is compared with the shared one.
    outcome = CompareVersionNumbers(static_cast<uint32_t>(userVersion), static_cast<uint32_t>(sharedVersion));
  }
  InitJobControl(context);
  LoadPrintNotificationItems(context, 1);
  // Outcome 1 is a full reinstall with printer data files and a lock refresh, and outcome 0
  // reinstalls and imports only. Any other outcome runs the user-initialise event, which opens its
  // own context while this one is still open.
  if (outcome == 1) {
    InstallDefaultFiles(context, kInstallKeepUserCopies);
    InitPrinterDataFiles(printer, context);
    ImportPrinterInformation(printer, nullptr, 1, context);
    if (GetDriverLockInfo(context) != 0 && IsDefaultLocked(context) != 0) RefreshDefaultSettings(context);
  } else if (outcome == 0) {
    InstallDefaultFiles(context, kInstallKeepUserCopies);
    ImportPrinterInformation(printer, nullptr, 1, context);
  } else if (ProcessDriverEvent(printer, nullptr, kEventUserInitialize) == 0) {
    return 0;
  }
  WriteDefaultDataPaths(printer);
  // If the stamp fails the answer is 0, and the data directory's security is not set.
  if (WriteInstallStamp(printer, kStampNewInstall, kStampUserFolder) == 0) return 0;
  SetDataDirectorySecurity(context);
  return 1;
}
