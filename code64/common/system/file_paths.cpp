// Paths of the library's files.
#include "system/file_paths.h"

#include <cstring>
#include <string_view>

#include "context/context.h"
#include "context/model.h"
#include "description/description_resource_dll.h"
#include "system/file_names.h"
#include "system/folders.h"
#include "system/languages.h"
#include "system/system_queries.h"
#include "win/files.h"

namespace {

// Both macros are matched with StartsWithNoCase, so "%WINDIR%" matches as well.
constexpr char16_t kWindowsMacro[] = u"%windir%";
constexpr char16_t kSystemMacro[] = u"%sysdir%";
// The two relative prefixes are matched case-exactly with starts_with, and only after the two
// macros have been tried.
constexpr char16_t kParentPrefix[] = u"..\\";
constexpr char16_t kCurrentPrefix[] = u".\\";
// Extension given to per-user settings file names by BuildUserSettingsFilePath.
constexpr char16_t kUserSettingsExtension[] = u"ksr";
constexpr size_t kLanguageCodeChars = 2;
// Characters from the end of a resource DLL path ("JP.DLL") where the
// language code stands.
constexpr size_t kLanguageFromEnd = 6;

WCHAR AsciiUpper(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

// Folder, a backslash and the name into `buffer` of `size` characters;
// false with the buffer empty when it does not fit.
bool JoinFolderAndName(WCHAR* buffer, uint32_t size, const WCHAR* folder, const WCHAR* name) {
  // Evaluation stops at the first failing step, and each failing step empties the buffer. So true
  // is never returned with a partial path.
  return CopyPathText(buffer, size, folder) && AppendPathText(buffer, size, u"\\") &&
         AppendPathText(buffer, size, name);
}

// True when settings files of the context go to the per-user folder: a
// terminal-server printer opened without the working-folder flag.
bool UsesUserFolder(SettingsContext* context) {
  // A set kModeInSpoolerCall bit in the work area's open mode keeps the working folder even for a
  // terminal-server printer. The terminal-server result must be exactly 1.
  if (context->work != nullptr && (context->work->openMode & kModeInSpoolerCall) != 0) return false;
  return IsTerminalServerPrinter(context->printer) == 1;
}

// The driver folder followed by `name` in the work area's driver-folder
// buffer; the empty text when either is unknown or it does not fit.
const WCHAR* DriverFolderPlus(SettingsContext* context, const WCHAR* name) {
  if (context == nullptr || context->work == nullptr) return u"";
  WCHAR* folder = context->work->driverFolder;
  // The return value is not used; the work area's driverFolder buffer is read after this call
  // instead.
  GetDriverFolder(context);
  if (folder[0] == 0 || name == nullptr || name[0] == 0) {
    folder[0] = 0;
    return folder;
  }
  // The name is appended in place, so the returned pointer is the shared work-area buffer. The
  // next DriverFolderPlus call (GetResourceDllPath or BuildDriverFilePath) overwrites it. A name
  // that does not fit empties the buffer.
  AppendPathText(folder, kPathChars, name);
  return folder;
}

// Puts the item language code over the two characters before the
// extension dot of the file name.
void SpliceLanguageCode(WCHAR* file, SettingsContext* context) {
  std::u16string_view name(file);
  size_t dot = name.rfind(u'.');
  // "UIEN.DLL" has its dot at 4, so with the code "JP" characters 2 and 3 are replaced, giving
  // "UIJP.DLL".
  if (dot == std::u16string_view::npos || dot < kLanguageCodeChars) return;
  const WCHAR* code = GetItemLanguageCode(context);
  // A code that is null or not exactly two characters leaves the name as it is.
  if (code == nullptr || std::u16string_view(code).size() != kLanguageCodeChars) return;
  file[dot - 2] = code[0];
  file[dot - 1] = code[1];
}

}  // namespace

const WCHAR* GetSettingsFilePath(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return u"";
  const WCHAR* name = ModelText(context->model, kModelIniFileName);
  if (name == nullptr) name = u"";
  // `path` starts empty, so when no folder is found the empty text is what replaces the kept path.
  WCHAR path[kPathChars] = {};
  if (HasDriveLetter(name)) {
    CopyPathText(path, kPathChars, name);
  } else {
    // The per-user folder may come from the path still kept, so the new
    // path is built aside before it replaces the old one.
    WCHAR folder[kPathChars] = {};
    uint32_t length = 0;
    if (UsesUserFolder(context)) length = GetUserWorkFolder(folder, kPathChars, context);
    // A per-user lookup that returns 0 falls back to the working folder here.
    if (length == 0) length = GetWorkFolder(folder, kPathChars, context);
    if (length != 0) JoinFolderAndName(path, kPathChars, folder, name);
  }
  // The copy into the work area lets the returned pointer outlive this call. Each call overwrites
  // it.
  CopyPathText(context->work->settingsFilePath, kPathChars, path);
  return context->work->settingsFilePath;
}

int GetIniFilePathForPrinter(WCHAR* buffer, int mode, HANDLE printer) {
  if (buffer == nullptr) return 0;
  buffer[0] = 0;
  WCHAR folder[kPathChars] = {};
  // Mode 1 selects the per-user folder; any other value selects the printer's working folder.
  uint32_t length =
      mode == 1 ? GetUserWorkFolderEx(folder, kPathChars) : GetWorkFolderForPrinter(folder, kPathChars, printer);
  if (length == 0) return 0;
  const WCHAR* name = ModelText(GetModelRecord(), kModelIniFileName);
  // `buffer` has no size parameter and is taken to hold kPathChars characters.
  return JoinFolderAndName(buffer, kPathChars, folder, name != nullptr ? name : u"") ? 1 : 0;
}

const WCHAR* GetDriverIniFilePath(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return u"";
  WCHAR* path = context->work->driverIniPath;
  // Emptied first, so every early return yields the empty text.
  path[0] = 0;
  const WCHAR* name = ModelText(context->model, kModelSecondIniFileName);
  if (name == nullptr || name[0] == 0) return path;
  if (HasDriveLetter(name)) {
    CopyPathText(path, kPathChars, name);
    return path;
  }
  // No backslash is inserted between this folder and the name, unlike GetSettingsFilePath, so the
  // folder text is used as it comes.
  const WCHAR* folder = GetDriverFolder(context);
  if (folder[0] == 0) return path;
  // If either step fails, that step empties `path`, so the empty text is returned.
  if (CopyPathText(path, kPathChars, folder)) AppendPathText(path, kPathChars, name);
  return path;
}

const WCHAR* GetResourceDllPath(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return u"";
  WCHAR file[kPathChars] = {};
  // A null or oversized resource name leaves `file` empty. DriverFolderPlus then returns the empty
  // text.
  if (!CopyPathText(file, kPathChars, GetResourceDllName(context))) file[0] = 0;
  SpliceLanguageCode(file, context);
  return DriverFolderPlus(context, file);
}

bool IsJapaneseResourceDll(SettingsContext* context) {
  std::u16string_view path(GetResourceDllPath(context));
  // "C:\drv\UIJP.DLL" has 15 characters, so `at` is 9, which points at "J", and 10 points at "P".
  if (path.size() < kLanguageFromEnd) return false;
  size_t at = path.size() - kLanguageFromEnd;
  // Only the two positions are checked; the extension itself is not.
  return AsciiUpper(path[at]) == u'J' && AsciiUpper(path[at + 1]) == u'P';
}

const WCHAR* BuildDriverFilePath(SettingsContext* context, const WCHAR* name) {
  return DriverFolderPlus(context, name);
}

bool BuildWorkFolderPath(WCHAR* buffer, uint32_t size, const WCHAR* name, SettingsContext* context) {
  if (buffer == nullptr || size == 0) return false;
  WCHAR folder[kPathChars] = {};
  // A null name short-circuits, so the folder is not looked up.
  if (name == nullptr || GetWorkFolder(folder, kPathChars, context) == 0) {
    buffer[0] = 0;
    return false;
  }
  return JoinFolderAndName(buffer, size, folder, name);
}

bool BuildWindowsFolderPath(WCHAR* buffer, uint32_t size, const WCHAR* name) {
  if (buffer == nullptr || size == 0) return false;
  WCHAR folder[kPathChars] = {};
  // When the folder does not fit, GetWindowsDirectoryW returns the size it needs, which is at
  // least kPathChars. Hence the >= test below.
  UINT length = GetWindowsDirectoryW(folder, kPathChars);
  if (name == nullptr || length == 0 || length >= kPathChars) {
    buffer[0] = 0;
    return false;
  }
  return JoinFolderAndName(buffer, size, folder, name);
}

bool BuildSystemFolderPath(WCHAR* buffer, uint32_t size, const WCHAR* name) {
  if (buffer == nullptr || size == 0) return false;
  WCHAR folder[kPathChars] = {};
  if (name == nullptr || GetSystemFolder(folder, kPathChars, nullptr) == 0) {
    buffer[0] = 0;
    return false;
  }
  return JoinFolderAndName(buffer, size, folder, name);
}

bool BuildDriverFolderPath(WCHAR* buffer, uint32_t size, const WCHAR* name, HANDLE printer) {
  if (buffer == nullptr || size == 0) return false;
  WCHAR folder[kPathChars] = {};
  GetDriverFolderOfPrinter(printer, folder);
  if (name == nullptr || folder[0] == 0) {
    buffer[0] = 0;
    return false;
  }
  // No backslash is added, so `name` is appended directly to the folder text.
  return CopyPathText(buffer, size, folder) && AppendPathText(buffer, size, name);
}

bool ResolveParentRelativePath(WCHAR* buffer, uint32_t size, const WCHAR* name) {
  if (buffer == nullptr || size == 0) return false;
  if (name == nullptr) {
    buffer[0] = 0;
    return false;
  }
  std::u16string_view rest(name);
  size_t prefixes = 0;
  // "..\..\x.dll" gives 2 prefixes and a rest of "x.dll". A "..\" later in the rest is kept as it
  // stands.
  while (rest.substr(0, 3) == kParentPrefix) {
    rest.remove_prefix(3);
    ++prefixes;
  }
  WCHAR system[kPathChars] = {};
  uint32_t length = GetSystemFolder(system, kPathChars, nullptr);
  // The system folder alone must fit in `size`.
  if (length == 0 || length >= size) {
    buffer[0] = 0;
    return false;
  }
  size_t kept = length;
  for (size_t n = 0; n < prefixes; ++n) {
    // Each prefix cuts back to the last backslash before `kept`. "C:\W\S" (6 characters) with two
    // prefixes gives 4 ("C:\W") and then 2 ("C:"), so the result is "C:\x.dll". A third prefix
    // finds no backslash and fails.
    size_t slash = kept == 0 ? std::u16string_view::npos : std::u16string_view(system, kept).rfind(u'\\');
    if (slash == std::u16string_view::npos) {
      buffer[0] = 0;
      return false;
    }
    kept = slash;
  }
  // The count is the kept folder, one backslash, the rest and the terminator.
  if (kept + 1 + rest.size() + 1 > size) {
    buffer[0] = 0;
    return false;
  }
  // The rest may lie in the buffer itself: it is moved before the folder
  // is written in front of it.
  std::memmove(buffer + kept + 1, rest.data(), rest.size() * sizeof(WCHAR));
  // `system` is a local array, so copying it after the memmove cannot overlap the rest.
  std::memcpy(buffer, system, kept * sizeof(WCHAR));
  buffer[kept] = u'\\';
  buffer[kept + 1 + rest.size()] = 0;
  return true;
}

bool ExpandFilePathMacros(WCHAR* buffer, uint32_t size, SettingsContext* context) {
  if (buffer == nullptr || size == 0) return false;
  // A name with a drive letter is left unchanged and counts as success.
  if (HasDriveLetter(buffer)) return true;
  // The name, from a copy, so that the buffer can take the result.
  WCHAR name[kPathChars] = {};
  size_t length = 0;
  while (length < size && buffer[length] != 0) ++length;
  // length == size means no terminator within `size` characters.
  if (length == size || length >= kPathChars) {
    buffer[0] = 0;
    return false;
  }
  std::memcpy(name, buffer, length * sizeof(WCHAR));
  std::u16string_view text(name, length);
  HANDLE printer = context != nullptr ? context->printer : nullptr;
  // The NT 5 result must be exactly 1; any other value takes the older-system branches.
  bool nt5 = IsNt5OrLater() == 1;
  if (StartsWithNoCase(text, kWindowsMacro)) {
    // The rest starts right after the macro's characters, and whatever follows is kept as it
    // stands.
    const WCHAR* rest = name + std::u16string_view(kWindowsMacro).size();
    if (nt5)
      BuildDriverFolderPath(buffer, size, rest, printer);
    else
      BuildWindowsFolderPath(buffer, size, rest);
  } else if (StartsWithNoCase(text, kSystemMacro)) {
    const WCHAR* rest = name + std::u16string_view(kSystemMacro).size();
    if (nt5)
      BuildWorkFolderPath(buffer, size, rest, context);
    else
      BuildSystemFolderPath(buffer, size, rest);
  } else if (text.starts_with(kParentPrefix)) {
    // The whole name, prefixes included, is passed on, because ResolveParentRelativePath counts
    // the prefixes itself. Reading it from the copy lets the buffer be overwritten.
    ResolveParentRelativePath(buffer, size, name);
  } else if (text.starts_with(kCurrentPrefix)) {
    const WCHAR* rest = name + std::u16string_view(kCurrentPrefix).size();
    if (nt5)
      BuildDriverFolderPath(buffer, size, rest, printer);
    else
      BuildSystemFolderPath(buffer, size, rest);
  } else if (nt5) {
    BuildDriverFolderPath(buffer, size, name, printer);
  } else {
    BuildSystemFolderPath(buffer, size, name);
  }
  // Every builder empties the buffer on failure, so a non-empty first character means success.
  return buffer[0] != 0;
}

bool ExpandRelativeFilePath(WCHAR* buffer, uint32_t size, SettingsContext* context) {
  // The extension is tested only on an expanded path. When that test fails, the buffer still holds
  // the expanded path.
  return ExpandFilePathMacros(buffer, size, context) && HasShortExtension(buffer);
}

bool BuildDriverFolderFileName(WCHAR* out, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  if (out == nullptr) return false;
  out[0] = 0;
  if (path == nullptr) return false;
  WCHAR file[kPathChars] = {};
  // Only the file-name part of `path` is used; its folder is dropped.
  const WCHAR* name = FindFileName(path);
  bool named = false;
  // When both bits are set, the preset flag wins and "ksd" is used.
  if (flags & kFileKindPreset)
    named = ChangeExtensionToKsd(file, name);
  else if (flags & kFileKindQuality)
    named = ChangeExtensionToKsq(file, name);
  else
    named = CopyPathText(file, kPathChars, name);
  // file[0] == 0 catches an empty file-name part, which CopyPathText copies with true.
  if (!named || file[0] == 0) return false;
  WCHAR folder[kPathChars] = {};
  CopyPathText(folder, kPathChars, GetDriverFolder(context));
  if (folder[0] == 0) return false;
  // The driver folder text is used without an added backslash, and `out` is taken to hold
  // kPathChars characters.
  return CopyPathText(out, kPathChars, folder) && AppendPathText(out, kPathChars, file);
}

bool BuildQualityFilePath(WCHAR* out, const WCHAR* path, SettingsContext* context) {
  return BuildDriverFolderFileName(out, path, kFileKindQuality, context);
}

bool BuildUserSettingsFilePath(WCHAR* out, const WCHAR* name, uint32_t size, SettingsContext* context) {
  if (out == nullptr || size == 0) return false;
  out[0] = 0;
  if (name == nullptr || context == nullptr) return false;
  WCHAR folder[kPathChars] = {};
  // The per-user folder is chosen without falling back: if its lookup returns 0, the function
  // fails.
  uint32_t length = UsesUserFolder(context) ? GetUserWorkFolder(folder, kPathChars, context)
                                            : GetWorkFolder(folder, kPathChars, context);
  if (length == 0) return false;
  WCHAR file[kPathChars] = {};
  // "C:\x\my.ini" becomes "my.ksr". A name ending in a backslash has an empty file-name part and
  // fails here.
  if (!ReplaceFileExtension(file, FindFileName(name), kUserSettingsExtension)) return false;
  return JoinFolderAndName(out, size, folder, file);
}

bool BuildUserFilePath(WCHAR* out, const WCHAR* name, uint32_t size, SettingsContext* context) {
  return BuildUserSettingsFilePath(out, name, size, context);
}
