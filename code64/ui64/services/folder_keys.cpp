// The folder keys of the install ini files.
#include "ui64/services/folder_keys.h"

#include <string>
#include <string_view>

#include "context/context.h"
#include "context/library_memory.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "system/registry_values.h"
#include "ui64/services/data_folders.h"
#include "ui64/services/driver_data.h"
#include "ui64/services/driver_paths.h"
#include "ui64/services/environment_checks.h"
#include "ui64/services/install_ini.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/spool.h"

namespace {

// Buffer size in characters of every folder read from the ini and of every path built here. Each
// built path must stay below it, its terminator included.
constexpr uint32_t kPathChars = MAX_PATH;
// Characters of SpoolDirectoryAll read.
constexpr uint32_t kSwitchChars = 32;
// Room the working folder's longest file path needs below it, and the
// spool folder's.
constexpr size_t kWorkFolderReserve = 46;
constexpr size_t kSpoolFolderReserve = 21;
// The macros are matched as prefixes, case ignored. `std::size(...) - 1` is their length without
// the terminator, 13 and 12 characters, which is what ExpandFolderMacro cuts off.
constexpr char16_t kSystemDriveMacro[] = u"%SYSTEMDRIVE%";
constexpr char16_t kSystemRootMacro[] = u"%SYSTEMROOT%";
constexpr char16_t kSwitchOn[] = u"ON";

// Folds only ASCII a-z to upper case and compares every other character exactly. An empty prefix
// always matches, and a text shorter than the prefix never does.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t a = text[i];
    char16_t b = prefix[i];
    if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - u'a' + u'A');
    if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - u'a' + u'A');
    if (a != b) return false;
  }
  return true;
}

// Equal lengths plus a case-blind prefix match means whole-string equality: "on" equals "ON", but
// "ONE" does not.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

// The folder of a key with its leading macro expanded: %SYSTEMDRIVE%
// becomes the Windows folder's drive (two characters) and, where allowed,
// %SYSTEMROOT% the Windows folder. Empty when the Windows folder cannot be
// read.
std::u16string ExpandFolderMacro(std::u16string_view folder, bool withSystemRoot) {
  WCHAR windows[kPathChars] = {};
  bool driveMacro = StartsWithNoCase(folder, kSystemDriveMacro);
  bool rootMacro = withSystemRoot && StartsWithNoCase(folder, kSystemRootMacro);
  if (!driveMacro && !rootMacro) return std::u16string(folder);
  // The call returns the length without its terminator, or the size it needs when the buffer is
  // too small. So a result of kPathChars or more means truncation, and fewer than 2 characters
  // cannot supply a drive.
  UINT length = GetSystemWindowsDirectoryW(windows, kPathChars);
  if (length < 2 || length >= kPathChars) return std::u16string();
  // For example, with a Windows folder of "C:\Windows", "%systemdrive%\Spool" keeps "C:" and
  // becomes "C:\Spool".
  if (driveMacro) return std::u16string(windows, 2) + std::u16string(folder.substr(std::size(kSystemDriveMacro) - 1));
  // With the same Windows folder, "%SYSTEMROOT%\Work" becomes "C:\Windows\Work".
  return std::u16string(windows, length) + std::u16string(folder.substr(std::size(kSystemRootMacro) - 1));
}

// An empty string, which ExpandFolderMacro returns on failure, and a path naming a file rather
// than a folder both count as missing.
bool FolderExists(const std::u16string& folder) {
  if (folder.empty()) return false;
  DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Byte count including the terminator: "C:\a" has 4 characters and gives 10 bytes.
uint32_t TextBytes(const std::u16string& text) { return static_cast<uint32_t>((text.size() + 1) * sizeof(WCHAR)); }

// Deletes a key that was read present, keeping the file's time.
void ConsumeKey(const WCHAR* iniPath, const WCHAR* section, const WCHAR* key) {
  WriteIniKeepFileTime(section, key, nullptr, iniPath);
}

// Absence is told by the read returning the default text itself, so a key whose value is exactly
// that text also counts as absent.
bool IsAbsent(const WCHAR* text) { return std::u16string_view(text) == kAbsentKeyText; }

}  // namespace

int ApplySpoolDirectoryKeys(const WCHAR* iniPath, const WCHAR* section, SettingsContext* context) {
  // A missing ini path or section is no error: nothing is read and 1 is returned.
  if (iniPath == nullptr || iniPath[0] == 0 || section == nullptr) return 1;
  // One zeroed block holds both buffers: the folder in its first kPathChars characters and the
  // switch text in the next kSwitchChars.
  ScopedMem block(AllocZero((kPathChars + kSwitchChars) * sizeof(WCHAR)));
  auto* folder = static_cast<WCHAR*>(block.get());
  if (folder == nullptr) return 0;
  WCHAR* all = folder + kPathChars;
  ReadIniString(section, kSpoolDirectoryKey, kAbsentKeyText, folder, kPathChars, iniPath);
  bool folderGiven = !IsAbsent(folder);
  // An absent switch reads as "OFF".
  ReadIniString(section, kSpoolDirectoryAllKey, kAbsentKeyText, all, kSwitchChars, iniPath);
  bool switchGiven = !IsAbsent(all);
  bool machineWide = EqualsNoCase(all, kSwitchOn);
  if (folderGiven && folder[0] != 0) {
    std::u16string path = ExpandFolderMacro(folder, false);
    // The reserve leaves room for the spool folder's files. A 240-character path gives 240 + 21 =
    // 261, which is not below 260, so nothing is written.
    if (FolderExists(path) && path.size() + kSpoolFolderReserve < kPathChars) {
      if (machineWide) {
        WriteDrvRegistryString(kSpoolDirectoryValue, path.c_str(), TextBytes(path));
      } else if (context != nullptr) {
        WritePrinterDataString(context->printer, path.c_str(), TextBytes(path), kSpoolDirectoryValue);
      }
    }
  } else if (folderGiven && machineWide) {
    WriteDrvRegistryString(kSpoolDirectoryValue, u"", sizeof(WCHAR));
  }
  // Keys are deleted whenever they were present, even when the folder was missing or too long, so
  // a bad value is not tried again.
  if (folderGiven) ConsumeKey(iniPath, section, kSpoolDirectoryKey);
  if (switchGiven) ConsumeKey(iniPath, section, kSpoolDirectoryAllKey);
  return 1;
}

int ApplyDriverDirectoryKeys(HANDLE printer, const WCHAR* section, const WCHAR* iniPath) {
  if (iniPath == nullptr || iniPath[0] == 0 || section == nullptr) return 1;
  ScopedMem block(AllocZero(kPathChars * sizeof(WCHAR)));
  auto* folder = static_cast<WCHAR*>(block.get());
  if (folder == nullptr) return 0;

  // The same buffer is reused for the client key after the first key is handled.
  ReadIniString(section, kTplxDirectoryKey, kAbsentKeyText, folder, kPathChars, iniPath);
  if (!IsAbsent(folder)) {
    if (folder[0] == 0) {
      // sizeof(WCHAR) bytes is the terminator alone, which stores an empty string.
      WriteDrvRegistryString(kDirectoryValue, u"", sizeof(WCHAR));
    } else {
      std::u16string path = ExpandFolderMacro(folder, true);
      if (FolderExists(path)) {
        // The separator is added before the size check, so "D:\work" is measured as "D:\work\" and
        // then gets kWorkFolderName.
        if (path.back() != u'\\') path += u'\\';
        if (path.size() + kWorkFolderReserve < kPathChars) {
          path += kWorkFolderName;
          WriteDrvRegistryString(kDirectoryValue, path.c_str(), TextBytes(path));
        }
      }
    }
    ConsumeKey(iniPath, section, kTplxDirectoryKey);
  }

  ReadIniString(section, kTplxDirectoryClientKey, kAbsentKeyText, folder, kPathChars, iniPath);
  if (!IsAbsent(folder)) {
    // Only the printer's own machine tells its clients where to work; the
    // value carries its terminator, so that every reader takes it whole.
    if (folder[0] != 0 && IsLocalPrinterHandle(printer) == 1) {
      std::u16string path(folder);
      WritePrinterDataString(printer, path.c_str(), TextBytes(path), kClientDirectoryValue);
    }
    ConsumeKey(iniPath, section, kTplxDirectoryClientKey);
  }
  return 1;
}

// The context is not used.
int ApplyDriverFolderInstallIni(HANDLE printer, const WCHAR* section, SettingsContext* /*context*/) {
  ScopedMem block(AllocZero(kPathChars * sizeof(WCHAR)));
  auto* path = static_cast<WCHAR*>(block.get());
  // Running out of memory here returns 1, unlike ApplyDriverDirectoryKeys, which returns 0.
  if (path == nullptr) return 1;
  // The zeroed buffer means a path that was left unwritten reads as empty, and
  // ApplyDriverDirectoryKeys then returns 1 without reading anything.
  GetDriverDataPath(printer, path, kPathChars);
  return ApplyDriverDirectoryKeys(printer, section, path);
}

int ApplySystemFolderInstallIni(HANDLE printer, const WCHAR* section) {
  ScopedMem block(AllocZero(kPathChars * sizeof(WCHAR)));
  auto* path = static_cast<WCHAR*>(block.get());
  if (path == nullptr) return 1;
  BuildSystemIniPath(path, kPathChars);
  return ApplyDriverDirectoryKeys(printer, section, path);
}
