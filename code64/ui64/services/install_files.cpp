// Install files: the driver ini's file list and default presets and quality
// sets, the package's printer information, a renamed printer followed, the
// settings-file version check and the install stamps.
#include "ui64/services/install_files.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "admin/default_presets.h"
#include "bidi/bidi_cache.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "context/library_mutex.h"
#include "context/model.h"
#include "context/os_version.h"
#include "context/printer_info.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/file_utils.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "system/printer_data.h"
#include "system/printer_queries.h"
#include "system/system_queries.h"
#include "ui64/services/data_folders.h"
#include "ui64/services/default_settings_install.h"
#include "ui64/services/driver_data.h"
#include "ui64/services/driver_paths.h"
#include "ui64/services/first_run.h"
#include "ui64/services/printer_data_init.h"
#include "ui64/services/settings_export.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/profile.h"
#include "win/strings.h"

namespace {

// What a missing "KstVersion" or "NumInstallfiles" reads as.
constexpr int kNoKstVersion = 0xFFFF;
constexpr int kNoInstallFiles = 0xFFFF;
constexpr int kMostInstallFiles = 65534;
constexpr uint32_t kNameChars = 261;
// A stamp's time: 14 digits, compared as text.
constexpr size_t kStampTimeChars = 14;
constexpr uint32_t kStampTextChars = 32;
// The longest bidi cache section copied to a renamed printer.
constexpr uint32_t kBidiSectionChars = 30720;
// The printer data ClientName is read into 520 bytes.
constexpr uint32_t kClientNameBytes = 520;

constexpr char16_t kNumInstallFilesKey[] = u"NumInstallfiles";
constexpr char16_t kDefaultKstKey[] = u"DefaultKst";
constexpr char16_t kClientNameValue[] = u"ClientName";
constexpr char16_t kAdminChangeValue[] = u"AdminChange";


// Places a package file named by the model or the driver ini: an absolute
// name is installed in place and used; on Windows 2000 and later the file
// of the driver folder is used; before, it is installed into the system
// folder and taken from there. False when no path results.
bool PlacePackageFile(const WCHAR* name, WCHAR* path, SettingsContext* context) {
  path[0] = 0;
  if (name == nullptr || name[0] == 0) return false;
  if (HasDriveLetter(name)) {
    InstallDriverFile(name, nullptr, kInstallIfChanged, context);
    return CopyPathText(path, kPathChars, name);
  }
  if (IsNt5OrLater() == 1) {
    const WCHAR* folder = GetDriverFolder(context);
    if (folder[0] == 0) return false;
    return CopyPathText(path, kPathChars, folder) && AppendPathText(path, kPathChars, name);
  }
  InstallDriverFileToSystemFolder(name, nullptr, kInstallIfChanged, context);
  return BuildSystemFolderPath(path, kPathChars, name);
}

// The local time as a stamp: "%04d%02d%02d%02d%02d%02d".
void FormatStampTime(WCHAR* out) {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  char text[kStampTextChars] = {};
  std::snprintf(text, sizeof(text), "%04d%02d%02d%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  size_t i = 0;
  for (; text[i] != 0 && i + 1 < kStampTextChars; ++i) out[i] = static_cast<WCHAR>(text[i]);
  out[i] = 0;
}

// The first 14 characters of two stamp times compared as text: below 0
// when `first` is earlier, 0 equal, above 0 later.
int CompareStampTimes(const WCHAR* first, const WCHAR* second) {
  for (size_t i = 0; i < kStampTimeChars; ++i) {
    if (first[i] != second[i]) return first[i] < second[i] ? -1 : 1;
    if (first[i] == 0) return 0;
  }
  return 0;
}

// The decimal number at the start of the text; non-digits end it and a
// number too long to matter is held at its ceiling.
uint32_t LeadingNumber(std::u16string_view text) {
  uint32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    value = value > 100000000u ? value : value * 10 + static_cast<uint32_t>(c - u'0');
  }
  return value;
}

// A version text split at its last '.' into a major part (before) and a
// minor part (after); a text without a dot is all major.
void SplitVersion(const WCHAR* text, uint32_t* major, uint32_t* minor) {
  std::u16string_view view(text != nullptr ? text : u"");
  size_t dot = view.rfind(u'.');
  if (dot == std::u16string_view::npos) {
    *major = LeadingNumber(view);
    *minor = 0;
    return;
  }
  *major = LeadingNumber(view.substr(0, dot));
  *minor = LeadingNumber(view.substr(dot + 1));
}

// True when the version text is older than the driver's.
bool IsOlderVersion(const WCHAR* version, const WCHAR* driver) {
  uint32_t major = 0, minor = 0, driverMajor = 0, driverMinor = 0;
  SplitVersion(version, &major, &minor);
  SplitVersion(driver, &driverMajor, &driverMinor);
  if (major != driverMajor) return major < driverMajor;
  return minor < driverMinor;
}

const WCHAR* DriverVersionText() {
  const WCHAR* version = ModelText(GetModelRecord(), kModelDriverVersionText);
  return version != nullptr ? version : u"";
}

}  // namespace

int CheckKstVersion(const WCHAR* iniPath, const WCHAR* /*unused*/, int* missing, SettingsContext* context) {
  if (missing != nullptr) *missing = 0;
  if (context == nullptr || context->work == nullptr || iniPath == nullptr || iniPath[0] == 0) return 0;
  int version = ReadIniInt(GetStampSectionName(context), kKstVersionKey, kNoKstVersion, iniPath);
  if (version == kNoKstVersion) {
    if (missing != nullptr) *missing = 1;
    return 1;
  }
  uint32_t own = ModelNumber(context->model, kModelSettingsFileVersion);
  return IsSameMajorVersion(static_cast<uint32_t>(version), own) != 0 ? 0 : 1;
}

int InstallDefaultFiles(SettingsContext* context, uint32_t flags) {
  if (context == nullptr || context->work == nullptr) return 0;
  ScopedMem block(AllocZero(2 * kPathChars * sizeof(WCHAR)));
  auto* driverIni = static_cast<WCHAR*>(block.get());
  if (driverIni == nullptr) return 0;
  WCHAR* kst = driverIni + kPathChars;

  WriteDefaultFileLists(context);
  const WCHAR* lang = GetLanguageSectionName(context);
  if (!PlacePackageFile(ModelText(context->model, kModelSecondIniFileName), driverIni, context)) return 1;
  CopyInstallFiles(driverIni, lang, context);

  WCHAR name[kPathChars] = {};
  ReadIniString(lang, kDefaultKstKey, u"", name, kPathChars, driverIni);
  if (PlacePackageFile(name, kst, context)) {
    AddDefaultPresets(kst, lang, flags | kDefaultPresetsInstall, context, 0, nullptr);
    InstallDefaultQualityFiles(kst, lang, flags | kQualityInstallCopy, context);
  }
  return 1;
}

int CopyInstallFiles(const WCHAR* driverIni, const WCHAR* lang, SettingsContext* context) {
  if (driverIni == nullptr || lang == nullptr) return 1;
  int count = ReadIniInt(lang, kNumInstallFilesKey, kNoInstallFiles, driverIni);
  if (count == kNoInstallFiles || count <= 0) return 1;
  if (count > kMostInstallFiles) count = kMostInstallFiles;
  ScopedMem block(AllocZero(kPathChars * sizeof(WCHAR)));
  auto* target = static_cast<WCHAR*>(block.get());
  if (target == nullptr) return 0;
  for (int n = 1; n <= count; ++n) {
    WCHAR key[32] = {};
    char text[32] = {};
    std::snprintf(text, sizeof(text), "Installfiles%d", n);
    for (size_t i = 0; text[i] != 0; ++i) key[i] = static_cast<WCHAR>(text[i]);
    target[0] = 0;
    ReadIniString(lang, key, u"", target, kPathChars, driverIni);
    if (target[0] == 0 || !ExpandFilePathMacros(target, kPathChars, context)) continue;
    // The package file of that name, from the driver folder, replaces a
    // target that is older than it.
    InstallDriverFileEx(target, FindFileName(target), kInstallIfChanged, context, kCompareTargetNotOlder);
  }
  return 1;
}

int ImportPrinterInformation(HANDLE printer, void* reserved, int mode, SettingsContext* context) {
  return CopyPrinterInformation(printer, reserved, mode, context);
}

int CopyPrinterInformation(HANDLE /*printer*/, void* /*reserved*/, int mode, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  ScopedMem block(AllocZero(2 * kPathChars * sizeof(WCHAR)));
  auto* source = static_cast<WCHAR*>(block.get());
  if (source == nullptr) return 0;
  WCHAR* target = source + kPathChars;
  const WCHAR* folder = GetDriverFolder(context);
  const WCHAR* driverIni = ModelText(context->model, kModelSecondIniFileName);
  if (folder[0] == 0 || driverIni == nullptr || !CopyPathText(source, kPathChars, folder) ||
      !AppendPathText(source, kPathChars, driverIni)) {
    return 1;
  }
  if (!BuildWorkFolderPath(target, kPathChars, ModelText(context->model, kModelIniFileName), context)) return 1;
  if (mode == 1) {
    CopyKstVersion(target, source, context);
  } else {
    CopyFreeSizesAndStamps(target, source, context);
  }
  CopyPrinterInformationSection(nullptr, target, source);
  CopyFreeSizesKeepTime(target, source, context);
  return 1;
}

int HasClientName(SettingsContext* context) {
  if (context == nullptr) return 0;
  WCHAR name[kClientNameBytes / sizeof(WCHAR) + 1] = {};
  if (!ReadPrinterData(context->printer, name, kClientNameBytes, kClientNameValue)) return 0;
  return name[0] != 0 ? 1 : 0;
}

int SaveClientInfo(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  if (IsRemotePrinter(context) != 0 || HasClientName(context) == 1) return 0;
  HANDLE printer = context->printer;
  WCHAR current[kNameChars] = {};
  CopyPathText(current, kNameChars, context->work->printerName);
  if (current[0] == 0) return 0;
  WCHAR recorded[kNameChars] = {};
  if (ReadTplxPrinterName(printer, recorded, context) == 1 && lstrcmpiW(recorded, current) == 0) return 0;

  // The renamed printer's settings live in the working folder for these
  // steps, whoever opened the context.
  uint32_t savedMode = context->work->openMode;
  context->work->openMode |= kModeInSpoolerCall;
  InitDefaultDataPaths(context, 0, nullptr);
  if (recorded[0] != 0) {
    WCHAR cache[kPathChars] = {};
    ScopedMem block(AllocZero(kBidiSectionChars * sizeof(WCHAR)));
    auto* section = static_cast<WCHAR*>(block.get());
    if (section != nullptr && BuildBidiCachePath(cache, context)) {
      // The old section stays: another printer may still carry the name.
      DWORD length = GetPrivateProfileSectionW(recorded, section, kBidiSectionChars, cache);
      if (length != 0) WritePrivateProfileSectionW(current, section, cache);
    }
  }
  ApplyDefaultKstFile(kQualityInstallMigrate, -1, context);
  RepairUserDataLists(context);
  WriteFirstRunDefaults(current, context);
  context->work->openMode = savedMode;

  if (WriteInstallStamp(printer, kStampNewInstall, kStampWorkFolder) == 0) return 0;
  SaveTplxPrinterName(printer);
  SaveDriverNameData(printer);
  return 1;
}

int WriteInstallStamp(HANDLE printer, uint32_t type, int folderMode) {
  if (IsTerminalServerPrinter(printer) != 1) return 1;
  WCHAR time[kStampTextChars] = {};
  FormatStampTime(time);
  WCHAR section[kNameChars] = {};
  GetSpoolerPrinterName(printer, section, kNameChars);
  if (section[0] == 0) return 0;
  WCHAR typeText[kStampTextChars] = {};
  char text[kStampTextChars] = {};
  std::snprintf(text, sizeof(text), "%u", type);
  for (size_t i = 0; text[i] != 0; ++i) typeText[i] = static_cast<WCHAR>(text[i]);

  ScopedGlobalMutex mutex(nullptr);
  WCHAR path[kPathChars] = {};
  if (GetIniFilePathForPrinter(path, folderMode == kStampUserFolder ? 1 : 0, printer) == 0) return 0;
  if (WriteIniString(section, kDrvInstTimeKey, time, path) == 0) return 0;
  if (folderMode == kStampFirstInstall) WriteIniString(section, kDrvFirstInstTimeKey, time, path);
  WriteIniString(section, kDrvInstTypeKey, typeText, path);
  WriteIniString(section, kDrvInstVersionKey, DriverVersionText(), path);
  return 1;
}

int ClassifyInstallStamp(HANDLE printer, uint16_t* type, const PRINTER_INFO_2W* info) {
  if (type == nullptr || info == nullptr || info->pPrinterName == nullptr) return 0;
  *type = kInstallCurrent;
  WCHAR user[kPathChars] = {};
  if (GetIniFilePathForPrinter(user, 1, printer) == 0) return 1;
  if (GetFileAttributesW(user) == INVALID_FILE_ATTRIBUTES) {
    *type = kInstallNoUserIni;
    return 1;
  }
  const WCHAR* section = info->pPrinterName;
  ScopedGlobalMutex mutex(nullptr);
  WCHAR userTime[kStampTextChars] = {};
  ReadIniString(section, kDrvInstTimeKey, u"", userTime, kStampTextChars, user);
  WCHAR shared[kPathChars] = {};
  if (GetIniFilePathForPrinter(shared, 0, printer) == 0) return 1;
  WCHAR sharedTime[kStampTextChars] = {};
  ReadIniString(section, kDrvInstTimeKey, u"", sharedTime, kStampTextChars, shared);

  if (userTime[0] == 0) {
    *type = sharedTime[0] != 0 ? kInstallNoUserTime : kInstallUpgrade;
    return 1;
  }
  if (CompareStampTimes(sharedTime, userTime) <= 0) return 1;

  // The shared install is newer than the user's copy.
  DWORD adminChange = 0;
  ReadPrinterData(printer, &adminChange, sizeof(adminChange), kAdminChangeValue);
  WCHAR firstTime[kStampTextChars] = {};
  ReadIniString(section, kDrvFirstInstTimeKey, u"", firstTime, kStampTextChars, shared);
  int sharedType = ReadIniInt(section, kDrvInstTypeKey, 0, shared);
  if (adminChange != 0 || CompareStampTimes(firstTime, userTime) > 0 ||
      sharedType != static_cast<int>(kStampUpgrade)) {
    *type = kInstallReinstall;
    return 1;
  }
  WCHAR userVersion[kStampTextChars] = {};
  ReadIniString(section, kDrvInstVersionKey, u"", userVersion, kStampTextChars, user);
  *type = IsOlderVersion(userVersion, DriverVersionText()) ? kInstallUpgrade : kInstallCurrent;
  return 1;
}

int ReadInstallStampForPrinter(HANDLE printer, uint16_t* type) {
  if (type == nullptr) return 0;
  ScopedMem info(GetPrinterInfo(printer, kPrinterInfoLevel2));
  if (info.get() == nullptr) return 0;
  return ClassifyInstallStamp(printer, type, static_cast<const PRINTER_INFO_2W*>(info.get()));
}
