// The settings-set export: folder and file names, the set code, the
// content of each file, the order of writing, and the deletion.
#include "ui64/services/settings_export.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "context/context.h"
#include "context/library_memory.h"
#include "context/model.h"
#include "files/printer_config_file.h"
#include "files/settings_file_items.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "modules/module_list.h"
#include "modules/preset_cache.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/file_utils.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "system/lock_bits.h"
#include "system/printer_names.h"
#include "ui64/services/data_folders.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/profile.h"

namespace {

// Section name shared by the user's file, the main file, each set file and the list file.
// DeleteSettingFileSet reads "DefaultKst" from it.
constexpr char16_t kHeaderSection[] = u"ScenarioInstallData";
// The leading backslash lets this be appended straight onto the working folder that
// GetTplxDirectory answers.
constexpr char16_t kTplxFolder[] = u"\\tplx";
// Prefixed to the bare file names written into the main file's preset and quality lists, in place
// of a folder path.
constexpr char16_t kSystemMacro[] = u"%sysdir%";
// "\tplx\", the 14-character stamp, "\", "K......1.ksb" and a terminator.
constexpr int kExportPathOverhead = 34;
// The main file's name: "K", the code, the digit, ".ksb".
constexpr int kSetFileNameChars = 12;
// Offsets counted back from the end of a path ending in "K......1.ksb" (12 characters). Length-5
// is the digit before ".ksb", length-3 is the first extension character and length-11 is the first
// code character.
constexpr int kDigitFromEnd = 5;
constexpr int kExtensionFromEnd = 3;
constexpr int kCodeFromEnd = 11;
// Upper bound on the preset count; a larger count fails the export. With at most 16, each preset's
// single digit stays within 0-F.
constexpr int kPresetSlots = 16;
// Radix of the set code, and also the cap on the quality count, since one base-36 digit (0-9, A-Z)
// names each quality file.
constexpr int kBase36Digits = 36;
// Write, without the log-code items 10001-10003.
constexpr uint32_t kRangeWriteFlags = 10;
constexpr uint16_t kFirstSheetItem = 1496;
constexpr uint16_t kLastSheetItem = 1586;
// Number of custom-size sections copied into the main file; all ten must exist in the settings
// file, or the export fails.
constexpr int kFreeSizeSections = 10;
// Read limit for the "ZANTOINFO" value; the buffer is one character longer for the terminator.
constexpr uint32_t kPrinterInfoChars = 260;

// Formats with the narrow snprintf and widens each character; the digits are ASCII, so the
// widening is exact. Sixteen characters hold the ten digits of any 32-bit value.
std::u16string Decimal(uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%u", value);
  return std::u16string(digits, digits + std::char_traits<char>::length(digits));
}

// Meant for 0-35: 10 gives 'A' and 35 gives 'Z'. Callers pass a value modulo 36 or an index
// already checked against 16 or 36.
WCHAR Base36Digit(uint32_t value) {
  return static_cast<WCHAR>(value < 10 ? u'0' + value : u'A' + (value - 10));
}

// Turns WriteIniString's non-zero status into a bool.
bool Write(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file) {
  return WriteIniString(section, key, value, file) != 0;
}

// The digit and extension of a set file's path, changed in place.
void SetSetFile(WCHAR* path, WCHAR digit, const char16_t* extension) {
  size_t length = std::char_traits<WCHAR>::length(path);
  // A path shorter than a set file name is left unchanged.
  if (length < static_cast<size_t>(kSetFileNameChars)) return;
  path[length - kDigitFromEnd] = digit;
  // Copies exactly three characters, leaving the terminator in place.
  for (int i = 0; i < 3; ++i) path[length - kExtensionFromEnd + i] = extension[i];
}

// The returned pointer aims into `path` itself, so stepping the code through it renames the path
// in place; null for a path too short to hold a set file name.
WCHAR* CodeOf(WCHAR* path) {
  size_t length = std::char_traits<WCHAR>::length(path);
  return length < static_cast<size_t>(kSetFileNameChars) ? nullptr : path + length - kCodeFromEnd;
}

// The file-name part of a path.
std::u16string_view FileNameOf(std::u16string_view path) {
  // Either separator ends the folder part; a path without one is all file name.
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// Copies a section of one ini file into a section of another, at most
// kExportCopyChars characters. False when the source section is missing or
// empty, or the write fails.
bool CopySection(const WCHAR* fromSection, const WCHAR* fromFile, const WCHAR* toSection, const WCHAR* toFile,
                 WCHAR* buffer) {
  // Clearing the first two characters makes the buffer an empty double-terminated section list
  // before the read.
  buffer[0] = 0;
  buffer[1] = 0;
  // Returns the characters copied, without the final terminator; 0 means the section is missing or
  // empty. A longer section is cut at kExportCopyChars.
  DWORD copied = GetPrivateProfileSectionW(fromSection, buffer, kExportCopyChars, fromFile);
  if (copied == 0) return false;
  return WritePrivateProfileSectionW(toSection, buffer, toFile) != FALSE;
}

// The list's "Name"/"Comment" of a key.
std::u16string ReadListText(SettingsContext* context, const std::u16string& key) {
  // Read from the preset section of the settings file; a missing key gives an empty string.
  WCHAR text[1025] = {};
  ReadIniString(GetPresetSectionName(context), key.c_str(), u"", text, 1025, GetSettingsFilePath(context));
  return text;
}

// Reads the file path the list keeps under `key` into `out` (kExportPathChars), and accepts it
// only when IsListedSettingsFile agrees; false stops the export.
bool ReadListPath(SettingsContext* context, const WCHAR* key, WCHAR* out) {
  ReadIniString(GetPresetSectionName(context), key, u"", out, kExportPathChars, GetSettingsFilePath(context));
  return IsListedSettingsFile(out);
}

// Folds only ASCII a-z; every other character must match exactly.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i] >= u'a' && a[i] <= u'z' ? static_cast<char16_t>(a[i] - 32) : a[i];
    char16_t y = b[i] >= u'a' && b[i] <= u'z' ? static_cast<char16_t>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// Upper case only; FormatBase36Counter writes upper-case digits, so its codes pass.
bool IsCodeCharacter(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'); }

// True when `path` is {working folder}\tplx\{one folder}\K{code}1.ksb.
bool IsExportMainFile(std::u16string_view path, std::u16string_view workFolder) {
  // Refusing ".." and "/" keeps the prefix test below from being escaped by parent steps or by the
  // other separator.
  if (workFolder.empty() || path.find(u"..") != std::u16string_view::npos || path.find(u'/') != std::u16string_view::npos) {
    return false;
  }
  std::u16string root = std::u16string(workFolder) + kTplxFolder + u"\\";
  if (path.size() <= root.size() || !EqualsIgnoringCase(path.substr(0, root.size()), root)) return false;
  std::u16string_view rest = path.substr(root.size());
  size_t slash = rest.find(u'\\');
  // A slash at 0 means an empty folder name; no slash means the file sits directly in tplx. Both
  // are refused.
  if (slash == 0 || slash == std::u16string_view::npos) return false;
  std::u16string_view file = rest.substr(slash + 1);
  // Exactly twelve characters with no further backslash, so the file is exactly one folder level
  // below tplx.
  if (file.size() != static_cast<size_t>(kSetFileNameChars) || file.find(u'\\') != std::u16string_view::npos) {
    return false;
  }
  if (file[0] != u'K' && file[0] != u'k') return false;
  for (int i = 1; i <= kSetCodeChars; ++i) {
    if (!IsCodeCharacter(file[i])) return false;
  }
  // With work "C:\W", "C:\W\tplx\S\K0ABCDE1.ksb" passes, but "C:\W\tplx\K0ABCDE1.ksb" fails
  // because it has no folder level.
  return EqualsIgnoringCase(file.substr(kSetCodeChars + 1), u"1.ksb");
}

}  // namespace

// Fills from the right, least significant digit first, and drops anything above 36^6. Example: 37
// = 1*36+1 gives "000011".
void FormatBase36Counter(uint32_t value, WCHAR* out) {
  if (out == nullptr) return;
  for (int i = kSetCodeChars - 1; i >= 0; --i) {
    out[i] = Base36Digit(value % kBase36Digits);
    value /= kBase36Digits;
  }
  out[kSetCodeChars] = 0;
}

// Example: "00000Z" becomes "000010" because the 'Z' carries. "ZZZZZZ" wraps to "000000".
void NextFileNameCounter(WCHAR* code) {
  if (code == nullptr) return;
  for (int i = kSetCodeChars - 1; i >= 0; --i) {
    if (code[i] == u'9') {
      code[i] = u'A';
      return;
    }
    if (code[i] != u'Z') {
      ++code[i];
      return;
    }
    code[i] = u'0';
  }
}

// Mirror of NextFileNameCounter: "000010" becomes "00000Z", and "000000" wraps to "ZZZZZZ".
void PreviousFileNameCounter(WCHAR* code) {
  if (code == nullptr) return;
  for (int i = kSetCodeChars - 1; i >= 0; --i) {
    if (code[i] == u'A') {
      code[i] = u'9';
      return;
    }
    if (code[i] != u'0') {
      --code[i];
      return;
    }
    code[i] = u'Z';
  }
}

// Mixed radix 12, 31, 24, 60, 60. Example: 1970, month 1, day 1, 00:00:00 gives ((1*31+1)*24)*3600
// = 2,764,800.
uint32_t PackTimeStampSeconds(const SYSTEMTIME& local) {
  uint32_t value = static_cast<uint32_t>(local.wYear) - 1970u;
  value = value * 12u + local.wMonth;
  value = value * 31u + local.wDay;
  value = value * 24u + local.wHour;
  value = value * 60u + local.wMinute;
  value = value * 60u + local.wSecond;
  return value;
}

int CreateExportFolder(const WCHAR* userFile, WCHAR* mainPath, SettingsContext* context) {
  if (userFile == nullptr || mainPath == nullptr || context == nullptr) return 0;
  mainPath[0] = 0;
  std::u16string_view file = FileNameOf(userFile);
  size_t dot = file.find_last_of(u'.');
  // The file name without its last extension; a name without a dot is used whole.
  std::u16string name(dot == std::u16string_view::npos ? file : file.substr(0, dot));
  WCHAR work[kExportPathChars] = {};
  uint32_t workLength = GetTplxDirectory(work, kExportPathChars, context);
  if (workLength == 0) return 0;
  // room = 260 - 34 - working-folder length. Example: a working folder of 100 characters leaves
  // 126, so a longer name is cut to 126 characters.
  int room = static_cast<int>(kExportPathChars) - kExportPathOverhead - static_cast<int>(workLength);
  // A working folder this long leaves no room for the set's paths.
  if (room < 0) return 0;
  if (name.size() > static_cast<size_t>(room)) name.resize(static_cast<size_t>(room));

  // The data folder is made first so that tplx has a parent.
  CreateContextDataDirectory(context);
  std::u16string folder = std::u16string(work) + kTplxFolder;
  // `made` tracks whether tplx exists; when it fails, the stamp folder is not attempted.
  bool made = CreateFolderIfMissing(folder.c_str());

  SYSTEMTIME now = {};
  GetLocalTime(&now);
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  WCHAR code[kSetCodeChars + 1];
  // The code is taken from the same local time as the stamp.
  FormatBase36Counter(PackTimeStampSeconds(now), code);

  folder += u"\\";
  folder.append(stamp, stamp + std::char_traits<char>::length(stamp));
  // The name follows the stamp with no separator.
  folder += name;
  if (made) made = CreateFolderIfMissing(folder.c_str());
  std::u16string main = folder + u"\\K" + code + u"1.ksb";
  if (main.size() >= kExportPathChars) return 0;
  std::char_traits<WCHAR>::copy(mainPath, main.c_str(), main.size() + 1);
  // 0 here still leaves `mainPath` filled, which lets SaveSettingsSet remove whatever was made.
  return made ? 1 : 0;
}

int WriteSettingFileHeader(const WCHAR* file, SettingsContext* context) {
  if (file == nullptr || context == nullptr) return 0;
  const WCHAR* version = ModelText(context->model, kModelDriverVersionText);
  const WCHAR* driver = GetDriverName(context);
  // Each later Write runs before `&& ok` is tested, so every key is attempted even after a
  // failure.
  bool ok = Write(kHeaderSection, u"DriverType", u"TPLX", file);
  ok = Write(kHeaderSection, u"KstFileOSVersion", u"1", file) && ok;
  ok = Write(kHeaderSection, u"DriverVersion", version != nullptr ? version : u"", file) && ok;
  ok = Write(kHeaderSection, u"DrvInst", driver != nullptr ? driver : u"", file) && ok;
  return ok ? 1 : 0;
}

int WriteScenarioFileLists(WCHAR* mainPath, WCHAR* copyBuffer, const WCHAR* userFile, SettingsContext* context) {
  if (mainPath == nullptr || copyBuffer == nullptr || userFile == nullptr || context == nullptr) return 0;
  WCHAR* code = CodeOf(mainPath);
  if (code == nullptr) return 0;
  const WCHAR* lang = GetLanguageSectionName(context);
  const WCHAR* settingsIni = GetSettingsFilePath(context);
  // `setCode` is the unstepped code used for the preset names. Quality names use the code stepped
  // up once: "00ABCD" gives "K00ABCD0.ksd" but "K00ABCE0.ksq". ExportQualityFiles and
  // WriteSettingFileList step the code the same way, so the names agree.
  std::u16string setCode(code, kSetCodeChars);
  WCHAR nextCode[kSetCodeChars + 1];
  std::char_traits<WCHAR>::copy(nextCode, code, kSetCodeChars);
  nextCode[kSetCodeChars] = 0;
  NextFileNameCounter(nextCode);

  int presets = ReadPresetCount(context);
  if (presets < 0 || presets > kPresetSlots) return 0;
  int qualities = ReadQualityCount(context);
  if (qualities < 0 || qualities > kBase36Digits) return 0;
  // Entries are numbered from 1 while digits start at 0: "Deficonfiles1" names K{code}0.ksd.
  bool ok = Write(lang, u"NumDeficonfiles", Decimal(static_cast<uint32_t>(presets)).c_str(), mainPath);
  for (int i = 1; ok && i <= presets; ++i) {
    std::u16string value = std::u16string(kSystemMacro) + u"K" + setCode +
                           Base36Digit(static_cast<uint32_t>(i - 1)) + u".ksd";
    ok = Write(lang, (u"Deficonfiles" + Decimal(static_cast<uint32_t>(i))).c_str(), value.c_str(), mainPath);
  }
  ok = ok && Write(lang, u"NumDefqualityfiles", Decimal(static_cast<uint32_t>(qualities)).c_str(), mainPath);
  for (int i = 1; ok && i <= qualities; ++i) {
    std::u16string value = std::u16string(kSystemMacro) + u"K" + nextCode +
                           Base36Digit(static_cast<uint32_t>(i - 1)) + u".ksq";
    ok = Write(lang, (u"Defqualityfiles" + Decimal(static_cast<uint32_t>(i))).c_str(), value.c_str(), mainPath);
  }
  if (!ok || WriteSettingsFileHeader(mainPath, nullptr, context, lang, 0, 0) == 0) return 0;
  WCHAR key[kSettingsNameChars] = {};
  // Item ranges written with flag 10 (no log-code items): the extension items, then the sheet
  // items.
  if (WriteItemRange(mainPath, kRangeWriteFlags, context, lang, key, kFirstExtensionItem, kLastExtensionItem) == 0 ||
      WriteItemRange(mainPath, kRangeWriteFlags, context, lang, key, kFirstSheetItem, kLastSheetItem) == 0) {
    return 0;
  }
  // The stamps the settings file holds, as every reader counts them.
  int stamps = CountStoredStamps(context);
  // "FreeSizeCount" is always 10.
  if (!Write(lang, u"FreeSizeCount", Decimal(kFreeSizeSections).c_str(), mainPath) ||
      !Write(lang, u"StampCount", Decimal(static_cast<uint32_t>(stamps < 0 ? 0 : stamps)).c_str(), mainPath)) {
    return 0;
  }
  WCHAR section[kListNameChars];
  for (int n = 0; n < kFreeSizeSections; ++n) {
    FormatFreeSizeSectionName(section, n, context);
    // A missing or empty section fails the whole export.
    if (!CopySection(section, settingsIni, section, mainPath, copyBuffer)) return 0;
  }
  for (int n = 0; n < stamps; ++n) {
    FormatStampSectionName(section, n, context);
    if (!CopySection(section, settingsIni, section, mainPath, copyBuffer)) return 0;
  }
  if (WriteSettingFileHeader(mainPath, context) == 0) return 0;
  // Records the user's own file path in the main file.
  return Write(kHeaderSection, u"DefaultKstName", userFile, mainPath) ? 1 : 0;
}

int ExportPresetFiles(WCHAR* mainPath, WCHAR* copyBuffer, SettingsContext* context) {
  if (mainPath == nullptr || copyBuffer == nullptr || context == nullptr || CodeOf(mainPath) == nullptr) return 0;
  const WCHAR* lang = GetLanguageSectionName(context);
  int count = ReadPresetCount(context);
  if (count < 0 || count > kPresetSlots) return 0;
  WCHAR source[kExportPathChars];
  for (int i = 0; i < count; ++i) {
    // Each pass renames `mainPath` to K{code}{i}.ksd, so after the loop it names the last preset
    // file. ExportSettingsSet resets it afterwards.
    SetSetFile(mainPath, Base36Digit(static_cast<uint32_t>(i)), u"ksd");
    WCHAR key[kListNameChars];
    FormatPresetKey(key, i, 0);
    if (!ReadListPath(context, key, source)) return 0;
    // The preset section of the listed source file becomes the language section of the set file.
    if (!CopySection(GetPresetSectionName(context), source, lang, mainPath, copyBuffer)) return 0;
    std::u16string base(key);
    if (!Write(lang, u"setname", ReadListText(context, base + u"Name").c_str(), mainPath) ||
        !Write(lang, u"setcomment", ReadListText(context, base + u"Comment").c_str(), mainPath)) {
      return 0;
    }
    // The conditions of a shipped preset travel with it when it has them.
    for (const char16_t* section : {u"condition", u"disable"}) {
      copyBuffer[0] = 0;
      copyBuffer[1] = 0;
      // A missing or empty section is skipped; only a failed write fails the export.
      if (GetPrivateProfileSectionW(section, copyBuffer, kExportCopyChars, source) != 0 &&
          WritePrivateProfileSectionW(section, copyBuffer, mainPath) == FALSE) {
        return 0;
      }
    }
    if (WriteSettingFileHeader(mainPath, context) == 0) return 0;
  }
  return 1;
}

int ExportQualityFiles(WCHAR* mainPath, WCHAR* copyBuffer, SettingsContext* context) {
  if (mainPath == nullptr || copyBuffer == nullptr || context == nullptr) return 0;
  WCHAR* code = CodeOf(mainPath);
  if (code == nullptr) return 0;
  const WCHAR* lang = GetLanguageSectionName(context);
  int count = ReadQualityCount(context);
  // One base-36 digit names each quality file.
  if (count < 0 || count > kBase36Digits) return 0;
  // Steps the code inside `mainPath` up for the quality names. The matching step down restores it
  // even after a failure, so only the digit and extension stay changed.
  NextFileNameCounter(code);
  int result = 1;
  WCHAR source[kExportPathChars];
  for (int i = 0; i < count && result == 1; ++i) {
    SetSetFile(mainPath, Base36Digit(static_cast<uint32_t>(i)), u"ksq");
    WCHAR key[kListNameChars];
    FormatQualityKey(key, i);
    if (!ReadListPath(context, key, source) ||
        !CopySection(GetPresetSectionName(context), source, lang, mainPath, copyBuffer) ||
        !Write(lang, u"qualityname", ReadListText(context, std::u16string(key) + u"Name").c_str(), mainPath) ||
        WriteSettingFileHeader(mainPath, context) == 0) {
      result = 0;
    }
  }
  PreviousFileNameCounter(code);
  return result;
}

int WriteSettingFileList(const WCHAR* mainPath, const WCHAR* userFile, SettingsContext* context) {
  if (mainPath == nullptr || userFile == nullptr || context == nullptr) return 0;
  WCHAR main[kExportPathChars];
  WCHAR list[kExportPathChars];
  // Works on a copy, so the caller's `mainPath` is untouched.
  if (!CopyPathText(main, kExportPathChars, mainPath) || CodeOf(main) == nullptr) return 0;
  if (!ReplaceFileExtension(list, userFile, u"lst")) return 0;
  // Resets the copy to the main file's name whatever state `mainPath` was left in.
  SetSetFile(main, u'1', u"ksb");
  int presets = ReadPresetCount(context);
  int qualities = ReadQualityCount(context);
  if (presets < 0 || presets > kPresetSlots || qualities < 0 || qualities > kBase36Digits) return 0;
  bool ok = Write(kHeaderSection, u"ZANTOTPLXDriverFileList", u"1", list);
  ok = ok && Write(kHeaderSection, u"DefaultKst", main, list);
  // Numbering continues from the presets into the qualities: 2 presets and 3 qualities give .ksd
  // files at OtherFiles1-2 and .ksq files at OtherFiles3-5.
  uint32_t number = 1;
  WCHAR file[kExportPathChars];
  CopyPathText(file, kExportPathChars, main);
  for (int i = 0; ok && i < presets; ++i, ++number) {
    SetSetFile(file, Base36Digit(static_cast<uint32_t>(i)), u"ksd");
    ok = Write(kHeaderSection, (u"OtherFiles" + Decimal(number)).c_str(), file, list);
  }
  NextFileNameCounter(CodeOf(file));
  for (int i = 0; ok && i < qualities; ++i, ++number) {
    SetSetFile(file, Base36Digit(static_cast<uint32_t>(i)), u"ksq");
    ok = Write(kHeaderSection, (u"OtherFiles" + Decimal(number)).c_str(), file, list);
  }
  return ok && WriteSettingFileHeader(list, context) != 0 ? 1 : 0;
}

int ExportSettingsSet(const WCHAR* userFile, WCHAR* mainPath, SettingsContext* context) {
  if (userFile == nullptr || mainPath == nullptr || context == nullptr) return 0;
  // One zeroed copy buffer serves every section copy and is freed on each return.
  ScopedMem block(AllocZero(kExportCopyBytes));
  auto* copy = static_cast<WCHAR*>(block.get());
  if (copy == nullptr) return 0;
  if (WriteSettingFileHeader(userFile, context) == 0) return 0;
  if (WriteScenarioFileLists(mainPath, copy, userFile, context) == 0) return 0;
  if (ExportPresetFiles(mainPath, copy, context) == 0) return 0;
  // The lock is read once; both notifications use this one reading.
  bool locked = HasAdminLock(context) != 0;
  if (locked) BroadcastModuleNotify(context, kNotifyPresetsExported, mainPath);
  if (ExportQualityFiles(mainPath, copy, context) == 0) return 0;
  if (locked) BroadcastModuleNotify(context, kNotifyQualitiesExported, mainPath);
  int result = WriteSettingFileList(mainPath, userFile, context);
  // `mainPath` ends as the main file's path whether or not the list was written.
  SetSetFile(mainPath, u'1', u"ksb");
  return result;
}

int SaveSettingsSet(const WCHAR* userFile, SettingsContext* context) {
  if (userFile == nullptr || context == nullptr) return 0;
  WCHAR main[kExportPathChars] = {};
  int result = CreateExportFolder(userFile, main, context);
  // The current settings go into the main file before ExportSettingsSet adds its sections there.
  if (result != 0) result = SaveSettingsFile(context->printer, main, kTransferLanguageSection, context);
  if (result != 0) result = ExportSettingsSet(userFile, main, context);
  // Only a filled path has a folder to remove; an early refusal in CreateExportFolder leaves
  // `main` empty.
  if (result == 0 && main[0] != 0) RemoveExportFolder(main);
  return result != 0 ? 1 : 0;
}

int RemoveExportFolder(const WCHAR* fileInFolder) {
  if (fileInFolder == nullptr) return 0;
  std::u16string folder(fileInFolder);
  size_t slash = folder.find_last_of(u'\\');
  // A path with no backslash, or one at position 0, has no usable folder part and is refused.
  if (slash == std::u16string::npos || slash == 0) return 0;
  folder.resize(slash);
  // RemoveDirectoryW fails while subfolders or undeletable files remain, so the result can be 0
  // after the files are gone.
  DeleteFilesByPattern((folder + u"\\*.*").c_str());
  return RemoveDirectoryW(folder.c_str()) != FALSE ? 1 : 0;
}

int DeleteSettingFileSet(const WCHAR* userFile, SettingsContext* context) {
  // No user file means nothing to delete, which counts as success.
  if (userFile == nullptr) return 1;
  // One block holds three path buffers: list, main and work.
  ScopedMem block(AllocZero(3 * kExportPathChars * sizeof(WCHAR)));
  auto* list = static_cast<WCHAR*>(block.get());
  if (list == nullptr) return 0;
  WCHAR* main = list + kExportPathChars;
  WCHAR* work = main + kExportPathChars;
  // Without a list file there is no set to remove.
  if (!ReplaceFileExtension(list, userFile, u"lst") || GetFileAttributesW(list) == INVALID_FILE_ATTRIBUTES) return 1;
  ReadIniString(kHeaderSection, u"DefaultKst", u"", main, kExportPathChars, list);
  // Without a context there is no working folder, so only the list file is removed.
  uint32_t workLength = context != nullptr ? GetTplxDirectory(work, kExportPathChars, context) : 0;
  // Only a set's own folder is removed: a list that names anything else
  // (which every user may write) must not make this delete other files.
  if (workLength != 0 && IsExportMainFile(main, std::u16string_view(work, workLength))) RemoveExportFolder(main);
  DeleteFileForce(list);
  return 1;
}

int CopyPrinterInformationSection(void* /*ignored*/, const WCHAR* target, const WCHAR* source) {
  if (target == nullptr || source == nullptr) return 1;
  WCHAR value[kPrinterInfoChars + 1] = {};
  // A missing key reads as empty, and that empty value is still written into the target.
  ReadIniString(u"PrinterInformation", u"ZANTOINFO", u"", value, kPrinterInfoChars, source);
  WriteIniString(u"PrinterInformation", u"ZANTOINFO", value, target);
  return 1;
}
