// The driver's own files as targets of a save: a settings file written
// over the model settings file replaces the printer's section there (its
// custom-settings list, its stamps, its install marks), and one written
// into the driver folder or over a working file damages what the driver
// reads. Paths are compared in their full form and, where the files
// exist, by file identity, so that no spelling (case, "..", "/", a second
// name) slips past.
#include "ui64/services/save_targets.h"

#include "context/context.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/strings.h"

namespace {

// Characters of a full path and of a folder built here.
constexpr DWORD kFullPathChars = 1025;

// The per-user custom-setting files the driver names itself:
// "user" and four digits, extension "kst".
constexpr char16_t kUserFilePrefix[] = u"user";
constexpr int kUserFileDigits = 4;
constexpr char16_t kPersonSettingsExtension[] = u"kst";

struct FileIdentity {
  DWORD volume;
  DWORD indexHigh;
  DWORD indexLow;
};

// The full form of `path` into `out` (kFullPathChars characters); false
// when it cannot be formed or does not fit.
bool FullPath(const WCHAR* path, WCHAR* out) {
  out[0] = 0;
  if (path == nullptr || path[0] == 0) return false;
  DWORD n = GetFullPathNameW(path, kFullPathChars, out, nullptr);
  if (n == 0 || n >= kFullPathChars) {
    out[0] = 0;
    return false;
  }
  return true;
}

// A folder's full form without its closing backslash (a drive root keeps
// it).
bool FullFolder(const WCHAR* path, WCHAR* out) {
  if (!FullPath(path, out)) return false;
  int length = lstrlenW(out);
  if (length > 3 && out[length - 1] == u'\\') out[length - 1] = 0;
  return true;
}

bool IdentityOf(const WCHAR* path, FileIdentity* id) {
  HANDLE file = CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info = {};
  BOOL read = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!read) return false;
  *id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}

// Both full forms given: equal with case ignored, or one object on disk.
bool SameFullForms(const WCHAR* a, const WCHAR* b) {
  if (lstrcmpiW(a, b) == 0) return true;
  FileIdentity first = {};
  FileIdentity second = {};
  return IdentityOf(a, &first) && IdentityOf(b, &second) && first.volume == second.volume &&
         first.indexHigh == second.indexHigh && first.indexLow == second.indexLow;
}

// Whether the folder that holds the full path `full` is `folder` (any
// spelling); false when `folder` is empty or cannot be formed.
bool IsInFolder(const WCHAR* full, const WCHAR* folder) {
  if (folder == nullptr || folder[0] == 0) return false;
  WCHAR target[kFullPathChars];
  lstrcpynW(target, full, kFullPathChars);
  WCHAR* slash = nullptr;
  for (WCHAR* at = target; *at != 0; ++at) {
    if (*at == u'\\') slash = at;
  }
  if (slash == nullptr) return false;
  // A file of a drive root keeps the root's backslash.
  if (slash - target == 2) slash[1] = 0;
  else *slash = 0;
  WCHAR wanted[kFullPathChars];
  if (!FullFolder(folder, wanted)) return false;
  return SameFullForms(target, wanted);
}

// Whether the file name (no folder) is a settings file a person keeps in
// a data folder: extension ".kst" after at least one character, and not
// one of the driver's own custom-setting file names.
bool IsPersonSettingsFileName(const WCHAR* name) {
  uint32_t extensionLength = 0;
  const WCHAR* extension = FindFileExtension(name, &extensionLength);
  if (extension == nullptr || extension - name < 2 || lstrcmpiW(extension, kPersonSettingsExtension) != 0) {
    return false;
  }
  const int prefix = static_cast<int>(sizeof kUserFilePrefix / sizeof(char16_t)) - 1;
  const int userNameLength = prefix + kUserFileDigits + 1 + static_cast<int>(extensionLength);
  if (lstrlenW(name) != userNameLength || !StartsWithNoCase(name, kUserFilePrefix)) return true;
  for (int i = prefix; i < prefix + kUserFileDigits; ++i) {
    if (name[i] < u'0' || name[i] > u'9') return true;
  }
  return false;
}

bool IsExistingFile(const WCHAR* path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

bool IsSameFile(const WCHAR* a, const WCHAR* b) {
  WCHAR first[kFullPathChars];
  WCHAR second[kFullPathChars];
  if (!FullPath(a, first) || !FullPath(b, second)) return false;
  return SameFullForms(first, second);
}

bool IsDriverOwnFile(SettingsContext* context, const WCHAR* path) {
  if (path == nullptr || path[0] == 0) return false;
  if (context == nullptr || context->work == nullptr) return true;
  // A path the platform cannot put in its full form names no file that a
  // write could reach: the write itself fails and says so.
  WCHAR full[kFullPathChars];
  if (!FullPath(path, full)) return false;

  // The model settings file, in each of its places.
  WCHAR folder[kFullPathChars];
  if (IsSameFile(full, GetSettingsFilePath(context))) return true;
  for (int mode = 0; mode <= 1; ++mode) {
    if (GetIniFilePathForPrinter(folder, mode, context->printer) != 0 && IsSameFile(full, folder)) return true;
  }

  // Every file of the driver folder, there already or not.
  if (BuildDriverFolderPath(folder, MAX_PATH, u"", context->printer) && IsInFolder(full, folder)) return true;

  // The working files of the working and the per-user folder.
  if (!IsExistingFile(full)) return false;
  if (IsPersonSettingsFileName(FindFileName(full))) return false;
  if (GetWorkFolder(folder, MAX_PATH, context) != 0 && IsInFolder(full, folder)) return true;
  if (GetUserWorkFolderEx(folder, MAX_PATH) != 0 && IsInFolder(full, folder)) return true;
  return false;
}
