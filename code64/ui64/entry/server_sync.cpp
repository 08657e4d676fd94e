// Server synchronisation: the binding of the status service's DLL, the
// fetches of the server's files, printer data and DEVMODE, the merge of the
// server's lists into the user's settings file, and the marks of progress.
#include "ui64/entry/server_sync.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

#include "bidi/bidi_cache.h"
#include "bidi/bidi_session.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "context/model.h"
#include "context/model_functions.h"
#include "items/snapshots.h"
#include "files/server_data_accessor.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "files/stored_items.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "items/settings_image.h"
#include "items/text_convert.h"
#include "modules/preset_cache.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "system/languages.h"
#include "system/printer_data.h"
#include "system/printer_names.h"
#include "system/system_queries.h"
#include "ui64/services/data_folders.h"
#include "ui64/entry/driver_events.h"
#include "ui64/services/install_files.h"
#include "ui64/services/user_lists.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/loader.h"

namespace {

constexpr char16_t kConnectionValue[] = u"DorvelConnection";
constexpr char16_t kDorvelIniValue[] = u"DorvelIni";
constexpr char16_t kPresetRefreshValue[] = u"PresetRefresh";
constexpr char16_t kSystemDriveMacro[] = u"%SYSTEMDRIVE%";
constexpr char16_t kDriverMacro[] = u"%Driver%";
constexpr char16_t kServerCopyFolder[] = u"tplx";
constexpr char kConvertEntry[] = "DrvConvertDevMode";
// Where the service's DLL puts the server copy and the printer copy; it
// resolves "%SystemDrive%" itself.
constexpr char16_t kServerCopyPrefix[] = u"%SystemDrive%\\_tplx\\tplx\\";
constexpr char16_t kPrinterCopyPrefix[] = u"%SystemDrive%\\_tplx\\";
// The server-file row's sources by the server's OS version.
constexpr char16_t kSourceNt5[] = u"%SystemDrive%\\_tplx\\";
constexpr char16_t kSourceOlder[] = u"%SystemRoot%\\";
constexpr DWORD kNt5Major = 5;
// The constraint DLL's name with this character made '3' names this DLL.
constexpr size_t kDllDigitIndex = 6;
// Sizes ZMGetServerType is told of its two text buffers.
constexpr uint32_t kServerNameBytes = 520;
// The settings read of a preset and of a quality file from the copy.
constexpr uint32_t kPresetReadFlags = 0x8004;
constexpr uint32_t kQualityReadFlags = 0x10;
// Characters of a copied ini value.
constexpr uint32_t kValueChars = 1025;
// The most entries of a quality or stamp list a merge or a copy takes
// from the server's file (stamp numbers stop below the scratch stamp): the
// counts there are the server's word, and each entry costs rewrites of the
// user's file. User paper sizes have their ten slots, the preset list its
// own limit (kPresetListMax).
constexpr int kMaxServerListEntries = kScratchStamp;

constexpr char16_t kCountKey[] = u"Count";
constexpr char16_t kQualityCountKey[] = u"QualityCount";
constexpr char16_t kFreeSizeCountKey[] = u"FreeSizeCount";
constexpr char16_t kStampCountKey[] = u"StampCount";

// Items whose keys a user paper size section carries.
constexpr uint16_t kFreeSizeKeyItems[] = {
    936,  // wdmFreeSizeName
    937,  // wdmFreeSizeWidth
    938,  // wdmFreeSizeLength
    939,  // wdmFreeSizeTray
    940,  // wdmFreeSizeOrient
};
// Items whose keys a stamp section carries, in the order they are copied.
constexpr uint16_t kStampKeyItems[] = {
    117,   // xdmWmKind
    956,   // wdmWmOpaque
    957,   // wdmWmUnit
    958,   // wdmWmDensity
    959,   // wdmWmEffect
    960,   // wdmWmPosi
    961,   // wdmWmPosiTile
    962,   // wdmWmPage
    963,   // wdmWmStartPage
    964,   // wdmWmEndPage
    965,   // wdmWmAngle
    118,   // xdmWmID
    966,   // wdmWmFontName
    967,   // wdmWmFontPoint
    968,   // wdmWmColor
    969,   // wdmWmColorR
    970,   // wdmWmColorG
    971,   // wdmWmColorB
    972,   // wdmWmFontStyle
    973,   // wdmWmFontScale
    950,   // wdmWmChar
    951,   // wdmWmImage
    952,   // wdmWmCharName
    953,   // wdmWmImageName
    954,   // wdmWmFont
    1111,  // wdmWMPrinterStamp2PlanePrint
    1128,  // wdmWMFuncSelectOrder
};

// A zero-filled entry record, unbound and freed when it goes out of scope.
class RecordHolder {
 public:
  explicit RecordHolder(SettingsContext* context) : context_(context) {
    record_ = static_cast<ServerSyncRecord*>(AllocZero(sizeof(ServerSyncRecord)));
  }
  ~RecordHolder() {
    if (record_ != nullptr) {
      UnbindServerSyncDll(record_, context_);
      FreeMem(record_);
    }
  }
  RecordHolder(const RecordHolder&) = delete;
  RecordHolder& operator=(const RecordHolder&) = delete;
  ServerSyncRecord* get() const { return record_; }

 private:
  SettingsContext* context_;
  ServerSyncRecord* record_ = nullptr;
};

// A heap path buffer of 260 characters.
class PathBuffer {
 public:
  PathBuffer() : path_(static_cast<WCHAR*>(AllocZero(kPathChars * sizeof(WCHAR)))) {}
  ~PathBuffer() { FreeMem(path_); }
  PathBuffer(const PathBuffer&) = delete;
  PathBuffer& operator=(const PathBuffer&) = delete;
  bool ok() const { return path_ != nullptr; }
  WCHAR* get() const { return path_; }

 private:
  WCHAR* path_;
};

bool IsDotEntryName(const WCHAR* name) {
  return name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0));
}

WCHAR Lower(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c; }

// True when `text` starts with `prefix`, case ignored.
bool StartsWithNoCase(const WCHAR* text, const WCHAR* prefix) {
  for (size_t i = 0; prefix[i] != 0; ++i) {
    if (text[i] == 0 || Lower(text[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

bool EqualsNoCase(const WCHAR* a, const WCHAR* b) {
  size_t i = 0;
  for (; a[i] != 0 && b[i] != 0; ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return a[i] == b[i];
}

// Joins texts into `out` of kPathChars: false (out empty) when they do not
// fit.
bool Join(WCHAR* out, std::initializer_list<const WCHAR*> parts) {
  out[0] = 0;
  for (const WCHAR* part : parts) {
    if (part == nullptr || !AppendPathText(out, kPathChars, part)) {
      out[0] = 0;
      return false;
    }
  }
  return true;
}

std::u16string Decimal(int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  return std::u16string(digits, digits + std::strlen(digits));
}

std::u16string IndexedKey(const char16_t* base, int i, const char16_t* suffix = u"") {
  return std::u16string(base) + Decimal(i) + suffix;
}

int ClampServerCount(int count, int limit = kMaxServerListEntries) {
  if (count < 0) return 0;
  return count > limit ? limit : count;
}

bool WriteFlag(HANDLE printer, uint32_t value, const WCHAR* name) {
  BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                   static_cast<BYTE>(value >> 24)};
  return WritePrinterDataBinary(printer, bytes, sizeof bytes, name);
}

// The stripped printer name into `out` of kPathChars.
bool StrippedPrinterName(WCHAR* out, SettingsContext* context) {
  if (!CopyPathText(out, kPathChars, GetPrinterName(context))) return false;
  return StripInvalidPathChars(out, kPathChars) == 1 && out[0] != 0;
}

// "%SYSTEMDRIVE%" at the start of `path` resolved to the Windows folder's
// drive into `out` of kPathChars; false when the path has no such start or
// the result does not fit.
bool ResolveSystemDrive(WCHAR* out, const WCHAR* path) {
  if (path == nullptr || !StartsWithNoCase(path, kSystemDriveMacro)) return false;
  WCHAR windows[kPathChars] = {};
  if (GetSystemWindowsDirectoryW(windows, kPathChars) < 2) return false;
  WCHAR drive[3] = {windows[0], windows[1], 0};
  size_t macro = std::char_traits<char16_t>::length(kSystemDriveMacro);
  return Join(out, {drive, path + macro});
}

// The file name of the model settings file, after its last backslash.
const WCHAR* SettingsFileName(SettingsContext* context) {
  const WCHAR* path = GetSettingsFilePath(context);
  return path != nullptr ? FindFileName(path) : nullptr;
}

// <working folder>\<stripped printer name>\<settings file name>: the
// copied settings file.
bool BuildCopiedSettingsPath(WCHAR* out, SettingsContext* context) {
  WCHAR folder[kPathChars] = {};
  const WCHAR* name = SettingsFileName(context);
  if (!BuildPrinterDataFolderPath(folder, kPathChars, context) || name == nullptr || name[0] == 0) return false;
  return Join(out, {folder, u"\\", name});
}

// The server-file row's source for the server's OS version.
bool BuildServerSource(WCHAR* out, const ServerSyncRecord* record, const WCHAR* name) {
  return Join(out, {record->serverOsVersion.dwMajorVersion >= kNt5Major ? kSourceNt5 : kSourceOlder, name});
}

// Binds one entry; false when missing.
template <typename Proc>
bool BindEntry(Proc* slot, HMODULE module, const char* name) {
  *slot = reinterpret_cast<Proc>(GetProcAddress(module, name));
  return *slot != nullptr;
}

// Clears the record and loads the model's service DLL by its full path.
bool LoadServiceDll(ServerSyncRecord* record, SettingsContext* context) {
  std::memset(record, 0, sizeof *record);
  WCHAR path[kPathChars] = {};
  if (!GetStatusServiceDllPath(path, sizeof path, context)) return false;
  record->module = LoadLibraryW(path);
  return record->module != nullptr;
}

bool BindBasicEntries(ServerSyncRecord* r) {
  HMODULE m = r->module;
  bool ok = BindEntry(&r->regFileGetSize, m, "ZMRegFileGetSize");
  ok = BindEntry(&r->regFileGetData, m, "ZMRegFileGetData") && ok;
  ok = BindEntry(&r->getPrinterData, m, "ZMGetPrinterData") && ok;
  ok = BindEntry(&r->getPrinterDataSize, m, "ZMGetPrinterDataSize") && ok;
  ok = BindEntry(&r->devmode, m, "ZMDevmode") && ok;
  ok = BindEntry(&r->devmodeSize, m, "ZMDevmodeSize") && ok;
  ok = BindEntry(&r->getDataFile, m, "ZMGetDataFile") && ok;
  ok = BindEntry(&r->disconnect, m, "ZMPrintConfigDisConnect") && ok;
  ok = BindEntry(&r->connect, m, "ZMPrintConfigConnect") && ok;
  ok = BindEntry(&r->saveInformationClear, m, "ZMSaveInformationClear") && ok;
  ok = BindEntry(&r->clientOsType, m, "ZMClientOSType") && ok;
  ok = BindEntry(&r->getServerType, m, "ZMGetServerType") && ok;
  return ok;
}

// ZMGetServerType for the context's printer: the type (19 taken as 17,
// `clearOnly` set) or 0 when it is none of 17 to 19. The server's printer
// name is kept within its buffer and converted to 8-bit.
uint8_t AskServerType(ServerSyncRecord* record, SettingsContext* context, bool* clearOnly) {
  *clearOnly = false;
  uint32_t answer = record->getServerType(GetPrinterName(context), kServerNameBytes, kServerSyncTextBytes,
                                          record->serverPrinterName, record->serverText);
  record->serverPrinterName[kServerSyncPathChars - 1] = 0;
  record->serverText[kServerSyncTextBytes - 1] = 0;
  uint8_t type = static_cast<uint8_t>(answer);
  if (type == kServerTypeClearOnly) {
    type = kServerTypeClient;
    *clearOnly = true;
  }
  record->serverType = type;
  return type;
}

void ConvertServerPrinterName(ServerSyncRecord* record) {
  WideToAnsi(record->serverPrinterNameAnsi, record->serverPrinterName, kServerSyncPathChars);
}

bool IsFetchType(uint8_t type) { return type == kServerTypeClient || type == kServerTypeFull; }

// Copies one list of the server's copied settings file ("PresetList<i>"
// under "Count", "QualityList<i>" under "QualityCount"), at most `limit`
// entries: each bare file name after the last backslash of a server path
// into the printer copy folder. False when a copy failed; `ended` when a
// value without a backslash ended the copying.
bool CopyListedFiles(ServerSyncRecord* record, const WCHAR* copied, const WCHAR* prefix, const char16_t* countKey,
                     const char16_t* listKey, int limit, bool* ended) {
  int count = ClampServerCount(ReadIniInt(record->serverPrinterName, countKey, 0, copied), limit);
  for (int i = 0; i < count; ++i) {
    WCHAR value[kPathChars] = {};
    ReadIniString(record->serverPrinterName, IndexedKey(listKey, i).c_str(), u"", value, kPathChars, copied);
    const WCHAR* name = FindFileName(value);
    if (name == value) {
      *ended = true;
      return true;
    }
    // A name that could reach outside the copy folder is not copied.
    if (!IsBareFileName(name)) continue;
    WCHAR destination[kPathChars] = {};
    if (!Join(destination, {prefix, name})) return false;
    if (CopyServerFile(record, value, destination, name) != 1) return false;
  }
  return true;
}

// Copies the keys of a section from the server's file to the user's.
void CopySectionKeys(const WCHAR* section, const WCHAR* from, const WCHAR* to, SettingsContext* context,
                     const uint16_t* items, size_t count) {
  WCHAR* value = static_cast<WCHAR*>(AllocZero(kValueChars * sizeof(WCHAR)));
  if (value == nullptr) return;
  ReadIniString(section, kKstVersionKey, u"", value, kValueChars, from);
  if (value[0] != 0) WriteIniString(section, kKstVersionKey, value, to);
  for (size_t k = 0; k < count; ++k) {
    const WCHAR* key = GetItemKeyName(context, items[k]);
    if (key == nullptr) continue;
    value[0] = 0;
    ReadIniString(section, key, u"", value, kValueChars, from);
    WriteIniString(section, key, value, to);
  }
  FreeMem(value);
}

// Copies one key's value from a section of the server's file into a
// section of the user's.
void CopyKey(const WCHAR* fromSection, const WCHAR* toSection, const WCHAR* key, const WCHAR* from,
             const WCHAR* to) {
  WCHAR* value = static_cast<WCHAR*>(AllocZero(kValueChars * sizeof(WCHAR)));
  if (value == nullptr) return;
  ReadIniString(fromSection, key, u"", value, kValueChars, from);
  WriteIniString(toSection, key, value, to);
  FreeMem(value);
}

// Merges one list of at most `limit` entries: its count, each path
// rewritten into the working folder (a name that is not bare becomes an
// empty path) and the named suffix keys.
void MergeList(ServerSyncRecord* record, const WCHAR* from, const WCHAR* to, const WCHAR* work,
               SettingsContext* context, const char16_t* countKey, const char16_t* listKey, int limit,
               std::initializer_list<const char16_t*> suffixes) {
  const WCHAR* section = GetPresetSectionName(context);
  int count = ClampServerCount(ReadIniInt(record->serverPrinterName, countKey, 0, from), limit);
  WriteIniString(section, countKey, Decimal(count).c_str(), to);
  for (int i = 0; i < count; ++i) {
    std::u16string key = IndexedKey(listKey, i);
    WCHAR value[kPathChars] = {};
    ReadIniString(record->serverPrinterName, key.c_str(), u"", value, kPathChars, from);
    const WCHAR* name = FindFileName(value);
    WCHAR local[kPathChars] = {};
    if (!IsBareFileName(name) || !Join(local, {work, u"\\", name})) local[0] = 0;
    WriteIniString(section, key.c_str(), local, to);
    for (const char16_t* suffix : suffixes)
      CopyKey(record->serverPrinterName, section, IndexedKey(listKey, i, suffix).c_str(), from, to);
  }
}

// Reads each listed file of the user's list from the printer copy folder
// (under the server's printer name) and saves it into the user's file.
// Each entry is read over the settings as they were before the first, so
// that none takes what the entry before it left. An entry whose copy is
// missing or could not be read is not saved: its user file keeps what it
// held. Returns the number of such entries.
template <typename Save>
int SaveListedFiles(ServerSyncRecord* record, SettingsContext* context, int count, const char16_t* listKey,
                    uint32_t readFlags, const WCHAR* copyFolder, Save save) {
  const WCHAR* userFile = GetSettingsFilePath(context);
  WCHAR* name = context->work->printerName;
  int kept = 0;
  for (int i = 0; i < ClampServerCount(count); ++i) {
    std::u16string key = IndexedKey(listKey, i);
    WCHAR listed[kPathChars] = {};
    ReadIniString(GetPresetSectionName(context), key.c_str(), u"", listed, kPathChars, userFile);
    const WCHAR* file = FindFileName(listed);
    WCHAR source[kPathChars] = {};
    if (!IsBareFileName(file) || !Join(source, {copyFolder, u"\\", file})) continue;
    PushSettingsSnapshot(context);
    WCHAR own[kPrinterNameChars];
    std::memcpy(own, name, sizeof own);
    bool read = false;
    if (CopyPathText(name, kPrinterNameChars, record->serverPrinterName)) {
      SetSettingFileStatus(context, kSettingFileDone);
      read = ReadSettingsFile(context->printer, source, readFlags, context) != 0 &&
             GetSettingFileStatus(context) == kSettingFileDone;
    }
    std::memcpy(name, own, sizeof own);
    if (read) {
      save(context, key.c_str());
    } else {
      ++kept;
    }
    PopSettingsSnapshot(context, 1);
  }
  return kept;
}

// Asks the server type and clears the saved server information: true when
// a fetch follows (a fetch type, the clear done, and more than a clear
// asked for).
bool PrepareServerFetch(ServerSyncRecord* record, SettingsContext* context) {
  bool clearOnly = false;
  if (!IsFetchType(AskServerType(record, context, &clearOnly))) return false;
  ConvertServerPrinterName(record);
  return record->saveInformationClear(GetPrinterName(context), record->serverType) == 0 && !clearOnly;
}

}  // namespace

// ---- Printer data.

int ReadDorvelIni(HANDLE printer, void* buffer, SettingsContext* /*context*/) {
  return ReadPrinterData(printer, buffer, sizeof(uint32_t), kDorvelIniValue) ? 1 : 0;
}

int WriteDorvelIni(HANDLE printer, uint32_t value, SettingsContext* /*context*/) {
  return WriteFlag(printer, value, kDorvelIniValue) ? 1 : 0;
}

int WriteStatusServiceConnection(HANDLE printer, uint32_t value, SettingsContext* /*context*/) {
  return WriteFlag(printer, value, kConnectionValue) ? 1 : 0;
}

int IsServedPrinter(SettingsContext* context) {
  if (context == nullptr) return 0;
  return IsTerminalServerDriver(context->printer) && IsStatusServiceInstalled(context) ? 1 : 0;
}

// ---- Folders.

int IsInvalidPathChar(WCHAR c) {
  switch (c) {
    case u'\\':
    case u'/':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
      return 1;
    default:
      return 0;
  }
}

int StripInvalidPathChars(WCHAR* text, uint32_t length) {
  if (text == nullptr || length == 0) return 0;
  uint32_t end = 0;
  while (end < length && text[end] != 0) ++end;
  if (end == length) return 0;
  uint32_t out = 0;
  for (uint32_t i = 0; i < end; ++i) {
    if (!IsInvalidPathChar(text[i])) text[out++] = text[i];
  }
  text[out] = 0;
  return 1;
}

int BuildServerCopyFolderPath(WCHAR* buffer, uint32_t length, SettingsContext* context) {
  if (buffer == nullptr || length == 0 || context == nullptr) return 0;
  buffer[0] = 0;
  WCHAR work[kPathChars] = {};
  WCHAR path[kPathChars] = {};
  if (GetTplxDirectoryForPrinter(work, kPathChars, context->printer) == 0) return 0;
  if (!Join(path, {work, u"\\", kServerCopyFolder})) return 0;
  return CopyPathText(buffer, length, path) ? 1 : 0;
}

int BuildPrinterDataFolderPath(WCHAR* buffer, uint32_t length, SettingsContext* context) {
  if (buffer == nullptr || length == 0 || context == nullptr) return 0;
  buffer[0] = 0;
  WCHAR work[kPathChars] = {};
  WCHAR name[kPathChars] = {};
  WCHAR path[kPathChars] = {};
  if (GetTplxDirectoryForPrinter(work, kPathChars, context->printer) == 0) return 0;
  if (!StrippedPrinterName(name, context) || IsDotEntryName(name)) return 0;
  if (!Join(path, {work, u"\\", name})) return 0;
  return CopyPathText(buffer, length, path) ? 1 : 0;
}

int CreateServerCopyFolder(SettingsContext* context) {
  if (context == nullptr || !CreateHiddenDataDirectory(context->printer)) return 0;
  WCHAR path[kPathChars] = {};
  if (!BuildServerCopyFolderPath(path, kPathChars, context) || IsLinkPath(path)) return 0;
  return CreateFolderIfMissing(path) ? 1 : 0;
}

int CreatePrinterCopyFolder(SettingsContext* context) {
  if (context == nullptr || !CreateHiddenDataDirectory(context->printer)) return 0;
  WCHAR path[kPathChars] = {};
  if (!BuildPrinterDataFolderPath(path, kPathChars, context) || IsLinkPath(path)) return 0;
  return CreateFolderIfMissing(path) ? 1 : 0;
}

// ---- Binding.

int BindServerSyncDll(ServerSyncRecord* record, SettingsContext* context) {
  if (record == nullptr || !LoadServiceDll(record, context)) return 0;
  return BindBasicEntries(record) ? 1 : 0;
}

int BindServerSyncDllEx(ServerSyncRecord* record, SettingsContext* context) {
  if (record == nullptr || !LoadServiceDll(record, context)) return 0;
  bool ok = BindBasicEntries(record);
  ok = BindEntry(&record->setDevmode, record->module, "ZMSetDevmode") && ok;
  ok = BindEntry(&record->saveDevmodeClear, record->module, "ZMSaveDevmodeClear") && ok;
  ok = BindEntry(&record->connectEx, record->module, "ZMPrintConfigConnectEx") && ok;
  return ok ? 1 : 0;
}

int UnbindServerSyncDll(ServerSyncRecord* record, SettingsContext* /*context*/) {
  if (record != nullptr && record->module != nullptr) {
    FreeLibrary(record->module);
    record->module = nullptr;
  }
  return 1;
}

// ---- File copies.

int DeleteExpandedFile(const WCHAR* path) {
  WCHAR local[kPathChars] = {};
  if (!ResolveSystemDrive(local, path)) return 0;
  DeleteFileW(local);
  HANDLE file = CreateFileW(local, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(file);
  return 1;
}

int CopyServerFile(ServerSyncRecord* record, const WCHAR* source, const WCHAR* destination, const WCHAR* fileName) {
  if (record == nullptr || source == nullptr || destination == nullptr || fileName == nullptr) return 0;
  WideToAnsi(record->pathA, source, kServerSyncPathChars);
  WideToAnsi(record->pathB, destination, kServerSyncPathChars);
  const char* serverName = StartsWithNoCase(source, kDriverMacro) ? record->serverPrinterNameAnsi : nullptr;
  uint32_t size = 0;
  if (record->regFileGetSize(record->connection, record->serverType, record->pathA, 1, serverName, &size) != 0)
    return 0;
  if (size > 0)
    return record->getDataFile(record->connection, record->serverType, record->pathA, record->pathB, 0, 0, size) == 0
               ? 1
               : 0;
  // An empty cache file on the server empties the local copy.
  if (StartsWithNoCase(fileName, kServerCacheFileName)) {
    DeleteExpandedFile(destination);
    return 1;
  }
  return 0;
}

int CopyServerFileList(ServerSyncRecord* record, SettingsContext* context) {
  if (record == nullptr || !CreateServerCopyFolder(context)) return 0;
  WCHAR source[kPathChars] = {};
  WCHAR destination[kPathChars] = {};
  if (!BuildServerSource(source, record, kServerCacheFileName) ||
      !Join(destination, {kServerCopyPrefix, kServerCacheFileName}))
    return 0;
  return CopyServerFile(record, source, destination, kServerCacheFileName);
}

int CopyServerDataFiles(ServerSyncRecord* record, SettingsContext* context) {
  if (record == nullptr || !CreatePrinterCopyFolder(context)) return 0;
  WCHAR name[kPathChars] = {};
  WCHAR prefix[kPathChars] = {};
  if (!StrippedPrinterName(name, context) || !Join(prefix, {kPrinterCopyPrefix, name, u"\\"})) return 0;

  WCHAR source[kPathChars] = {};
  WCHAR destination[kPathChars] = {};
  if (!BuildServerSource(source, record, kServerCacheFileName) ||
      !Join(destination, {prefix, kServerCacheFileName}) ||
      CopyServerFile(record, source, destination, kServerCacheFileName) != 1)
    return 0;

  const WCHAR* settingsName = SettingsFileName(context);
  if (settingsName == nullptr || !IsBareFileName(settingsName) || !BuildServerSource(source, record, settingsName) ||
      !Join(destination, {prefix, settingsName}) || CopyServerFile(record, source, destination, settingsName) != 1)
    return 0;

  WCHAR copied[kPathChars] = {};
  if (!BuildCopiedSettingsPath(copied, context)) return 0;
  bool ended = false;
  if (!CopyListedFiles(record, copied, prefix, kCountKey, u"PresetList", kPresetListMax, &ended)) return 0;
  if (ended) return 1;
  if (!CopyListedFiles(record, copied, prefix, kQualityCountKey, u"QualityList", kMaxServerListEntries, &ended))
    return 0;
  return 1;
}

int SaveServerPresetState(ServerSyncRecord* record, SettingsContext* context) {
  if (record == nullptr || context == nullptr) return 0;
  LoadStoredItems(context->printer, context, 2, kStoredModeAccessor, record);
  WriteFlag(context->printer, 1, kPresetRefreshValue);
  const WCHAR* settingsFile = GetSettingsFilePath(context);
  if (settingsFile != nullptr && HasDriveLetter(settingsFile))
    WriteIniString(GetPrinterName(context), kPresetRefreshValue, u"1", settingsFile);
  return 1;
}

int RefreshCachedSettingsFromServerCopy(ServerSyncRecord* record, SettingsContext* context) {
  if (record == nullptr) return 0;
  WCHAR macro[kPathChars] = {};
  WCHAR path[kPathChars] = {};
  if (!Join(macro, {kServerCopyPrefix, kServerCacheFileName}) || !ResolveSystemDrive(path, macro)) return 0;
  return RefreshCachedPrinterSettings(path, record->serverPrinterName, context);
}

int RefreshCachedSettingsFromPrinterCopy(ServerSyncRecord* record, SettingsContext* context) {
  if (record == nullptr) return 0;
  WCHAR name[kPathChars] = {};
  WCHAR macro[kPathChars] = {};
  WCHAR path[kPathChars] = {};
  if (!StrippedPrinterName(name, context) || !Join(macro, {kPrinterCopyPrefix, name, u"\\", kServerCacheFileName}) ||
      !ResolveSystemDrive(path, macro))
    return 0;
  return RefreshCachedPrinterSettings(path, record->serverPrinterName, context);
}

// ---- Fetches.

int SyncServerDataFilesBasic(SettingsContext* context) {
  if (context == nullptr) return 0;
  RecordHolder holder(context);
  ServerSyncRecord* record = holder.get();
  if (record == nullptr || !BindServerSyncDll(record, context) || !PrepareServerFetch(record, context)) return 0;
  int answer = 0;
  if (record->connect(record->serverType, &record->connection, record->connectionBlock) == 0) {
    if (record->clientOsType(record->connection, record->serverType, &record->serverOsVersion) == 0 &&
        CopyServerFileList(record, context) == 1 && SaveServerPresetState(record, context) == 1)
      answer = 1;
  }
  if (record->connection != 0) record->disconnect(record->connection, record->connectionBlock, record->serverType);
  // The files are fetched: the cache refresh from them does not change
  // the answer.
  if (answer == 1) RefreshCachedSettingsFromServerCopy(record, context);
  return answer;
}

int SyncServerDataFiles(SettingsContext* context) {
  if (context == nullptr) return 0;
  RecordHolder holder(context);
  ServerSyncRecord* record = holder.get();
  if (record == nullptr || !BindServerSyncDllEx(record, context) || !PrepareServerFetch(record, context)) return 0;
  int answer = 0;
  uint32_t connectResult = 0;
  if (record->connectEx(record->serverType, &record->connection, record->connectionBlock, record->serverText,
                        &connectResult) == 0) {
    if (record->clientOsType(record->connection, record->serverType, &record->serverOsVersion) == 0 &&
        CopyServerDataFiles(record, context) == 1) {
      SaveServerPresetState(record, context);
      answer = 1;
    }
  }
  if (record->connection != 0 &&
      record->disconnect(record->connection, record->connectionBlock, record->serverType) != 0)
    answer = 0;
  if (answer == 1) {
    // The server converts its DEVMODEs for this printer through this DLL:
    // the constraint DLL's name with its digit made '3'.
    WCHAR dll[kPathChars] = {};
    const WCHAR* folder = GetDriverFolder(context);
    const WCHAR* constraint = ModelText(GetModelRecord(), kModelConstraintDllName);
    WCHAR own[kPathChars] = {};
    if (constraint == nullptr || !CopyPathText(own, kPathChars, constraint) ||
        std::char_traits<char16_t>::length(own) <= kDllDigitIndex || folder == nullptr || folder[0] == 0)
      return 0;
    // The driver folder may already end with its backslash.
    size_t folderLength = std::char_traits<char16_t>::length(folder);
    const WCHAR* separator = folder[folderLength - 1] == u'\\' ? u"" : u"\\";
    own[kDllDigitIndex] = u'3';
    if (!Join(dll, {folder, separator, own})) return 0;
    if (record->setDevmode(record->serverType, GetPrinterName(context), dll, kConvertEntry, 0, 0) != 0) answer = 0;
  }
  if (answer == 1) {
    WCHAR copied[kPathChars] = {};
    if (BuildCopiedSettingsPath(copied, context)) WriteIniString(kDorvelSection, kDorvelFlagKey, u"1", copied);
  }
  return answer;
}

int SyncServedPrinterDataBasic(SettingsContext* context) {
  switch (GetStatusServiceConnection(context)) {
    case kStatusServiceHolds:
      return 1;
    case kStatusServiceFree:
      if (SyncServerDataFilesBasic(context) != 1) return 0;
      WriteStatusServiceConnection(context->printer, 1, context);
      return 1;
    default:
      return 0;
  }
}

int SyncServedPrinterData(SettingsContext* context) {
  switch (GetStatusServiceConnection(context)) {
    case kStatusServiceHolds:
      return 1;
    case kStatusServiceFree:
      if (SyncServerDataFiles(context) != 1) return 0;
      WriteStatusServiceConnection(context->printer, 1, context);
      WriteDorvelIni(context->printer, 1, context);
      return 1;
    default:
      return 0;
  }
}

int ClearServerSavedInformation(SettingsContext* context) {
  if (context == nullptr) return 0;
  RecordHolder holder(context);
  ServerSyncRecord* record = holder.get();
  if (record == nullptr || !BindServerSyncDllEx(record, context)) return 0;
  return PrepareServerFetch(record, context) ? 1 : 0;
}

int SyncDevmodeFromServer(SettingsContext* context, BYTE* devmode, uint8_t* type) {
  if (context == nullptr || devmode == nullptr || !IsServedPrinter(context)) return 0;
  RecordHolder holder(context);
  ServerSyncRecord* record = holder.get();
  if (record == nullptr || !BindServerSyncDllEx(record, context)) return 0;
  uint8_t served = static_cast<uint8_t>(record->getServerType(GetPrinterName(context), kServerNameBytes,
                                                              kServerSyncTextBytes, record->serverPrinterName,
                                                              record->serverText));
  record->serverPrinterName[kServerSyncPathChars - 1] = 0;
  record->serverText[kServerSyncTextBytes - 1] = 0;
  record->serverType = served;
  if (type != nullptr) *type = served;
  if (served != kServerTypeFull) return 0;
  ConvertServerPrinterName(record);
  int answer = 0;
  uint32_t connectResult = 0;
  if (record->connectEx(served, &record->connection, record->connectionBlock, record->serverText,
                        &connectResult) == 0) {
    uint32_t size = 0;
    if (record->devmodeSize(record->connection, served, record->serverPrinterNameAnsi, &size) == 0 &&
        size == GetDevmodeSize() &&
        record->devmode(record->connection, served, record->serverPrinterNameAnsi, size, devmode) == 0)
      answer = 1;
  }
  if (record->connection != 0) record->disconnect(record->connection, record->connectionBlock, served);
  return answer;
}

// ---- The merge.

int MergeServerUserLists(ServerSyncRecord* record, SettingsContext* context) {
  if (record == nullptr || context == nullptr || context->work == nullptr) return 0;
  PathBuffer source;
  PathBuffer work;
  PathBuffer own;
  PathBuffer copyFolder;
  if (!source.ok() || !work.ok() || !own.ok() || !copyFolder.ok()) return 0;
  PathBuffer userFile;
  if (!userFile.ok() || !CopyPathText(userFile.get(), kPathChars, GetSettingsFilePath(context))) return 0;
  const WCHAR* user = userFile.get();
  const WCHAR* settingsName = SettingsFileName(context);
  if (settingsName == nullptr || !BuildCopiedSettingsPath(source.get(), context) ||
      GetTplxDirectoryForPrinter(work.get(), kPathChars, context->printer) == 0 ||
      !Join(own.get(), {work.get(), u"\\", settingsName}) ||
      !BuildPrinterDataFolderPath(copyFolder.get(), kPathChars, context))
    return 0;
  // The working folder's own settings file is where the copy came from.
  if (EqualsNoCase(user, own.get())) return 0;
  const WCHAR* from = source.get();

  // User paper sizes and stamps, in the language's sections.
  WCHAR language[kListNameChars] = {};
  CopyPathText(language, kListNameChars, CopyLanguageCode(context));
  int sizes = ClampServerCount(ReadIniInt(language, kFreeSizeCountKey, 0, from), kFreeSizeCount);
  WriteIniString(language, kFreeSizeCountKey, Decimal(sizes).c_str(), user);
  for (int i = 0; i < sizes; ++i) {
    WCHAR section[kListNameChars] = {};
    FormatFreeSizeSectionName(section, i, context);
    CopySectionKeys(section, from, user, context, kFreeSizeKeyItems, std::size(kFreeSizeKeyItems));
  }
  int stamps = ClampServerCount(ReadIniInt(language, kStampCountKey, 0, from));
  WriteIniString(language, kStampCountKey, Decimal(stamps).c_str(), user);
  for (int i = 0; i < stamps; ++i) {
    WCHAR section[kListNameChars] = {};
    FormatStampSectionName(section, i, context);
    CopySectionKeys(section, from, user, context, kStampKeyItems, std::size(kStampKeyItems));
  }

  // The lists, their paths moved into the working folder.
  MergeList(record, from, user, work.get(), context, kCountKey, u"PresetList", kPresetListMax, {u"Name", u"Comment"});
  MergeList(record, from, user, work.get(), context, kQualityCountKey, u"QualityList", kMaxServerListEntries,
            {u"Name"});

  // The listed files, read from the printer copy and saved as the user's.
  int kept = SaveListedFiles(record, context, ReadPresetCount(context), u"PresetList", kPresetReadFlags,
                             copyFolder.get(), [](SettingsContext* c, const WCHAR* key) { SavePresetFile(c, key); });
  kept += SaveListedFiles(record, context, ReadQualityCount(context), u"QualityList", kQualityReadFlags,
                          copyFolder.get(), [](SettingsContext* c, const WCHAR* key) { SaveQualityByKey(c, key); });
  return kept == 0 ? kServerMergeDone : kServerMergeFilesKept;
}

int SyncDataFromServer(SettingsContext* context) {
  if (context == nullptr) return 0;
  uint16_t installType = 0;
  if (ReadInstallStampForPrinter(context->printer, &installType) != 1) return 0;
  if (installType == 1) {
    if (CheckInstallState(context->printer, 0, nullptr) != 1) return 0;
  } else if (installType != 0) {
    return 0;
  }
  BYTE progress[4] = {};
  if (GetStatusServiceConnection(context) != kStatusServiceHolds || !ReadDorvelIni(context->printer, progress, context) ||
      progress[0] != 1 || progress[1] != 0 || progress[2] != 0 || progress[3] != 0)
    return 0;

  RecordHolder holder(context);
  ServerSyncRecord* record = holder.get();
  if (record == nullptr || !BindServerSyncDllEx(record, context)) return 0;
  bool clearOnly = false;
  AskServerType(record, context, &clearOnly);
  ConvertServerPrinterName(record);
  WCHAR copied[kPathChars] = {};
  if (!BuildCopiedSettingsPath(copied, context)) return 0;
  if (ReadIniInt(kDorvelSection, kDorvelFlagKey, 0, copied) != 1) return 0;
  int merged = MergeServerUserLists(record, context);
  if (merged == 0) return 0;
  RefreshCachedSettingsFromPrinterCopy(record, context);
  WriteDorvelIni(context->printer, 2, context);
  WriteIniString(kDorvelSection, kDorvelFlagKey, u"2", copied);
  return merged;
}

int RunServerSync(uint32_t function, void* /*ignored*/, SettingsContext* context) {
  if (function != kServerSyncBasic && function != kServerSyncFull) return 0;
  if (HasModelFunction(function) == 0) return 0;
  return function == kServerSyncBasic ? SyncServedPrinterDataBasic(context) : SyncServedPrinterData(context);
}
