// Data folders, file expansion and folder security of the interface DLL.
#include "ui64/services/data_folders.h"

#include <cstddef>

#include "context/context.h"
#include "context/library_memory.h"
#include "files/settings_lists.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/file_utils.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "system/printer_names.h"
#include "system/system_queries.h"
#include "ui64/services/driver_paths.h"
#include "ui64/services/interface_bidi.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/profile.h"
#include "win/strings.h"

namespace {

// Stored in the list as the name of a quality entry given without one.
constexpr char16_t kNoQualityName[] = u"NoName";
// The key in a quality file's section that holds the entry's display name.
constexpr char16_t kQualityNameKey[] = u"qualityname";
// The settings-file key in the printer's section that holds how many quality entries are listed.
constexpr char16_t kQualityCountKey[] = u"QualityCount";
// Appended to an entry's key to form the key of its name.
constexpr char16_t kQualityNameSuffix[] = u"Name";
// Pattern that matches every entry of a folder, dot entries included.
constexpr char16_t kAllEntries[] = u"*.*";
// Characters of a formatted ini key ("SystemDir%d" and the like).
constexpr uint32_t kKeyChars = 32;
// The size the start-up record of the package programs declares.
constexpr DWORD kStartupInfoSize = 104;

bool IsDotEntry(const WCHAR* name) {
  // True only for "." and ".."; names such as ".x" or "..x" are ordinary entries.
  return name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0));
}

// folder + "\" + name into `path` (kPathChars): false when it does not fit.
bool JoinPath(WCHAR* path, const WCHAR* folder, const WCHAR* name) {
  // Stops at the first step that fails, so a partly built path is reported as false and must not
  // be used.
  return CopyPathText(path, kPathChars, folder) && AppendPathText(path, kPathChars, u"\\") &&
         AppendPathText(path, kPathChars, name);
}

// Sets a descriptor on the path of a working folder or of one of its
// entries that was found to be neither a link nor a file of several names.
void SetSecurityOf(const WCHAR* path, const SECURITY_ATTRIBUTES* attributes, SECURITY_INFORMATION information) {
  // The descriptor is applied directly to the path name.
  SetFileSecurityW(path, information, attributes->lpSecurityDescriptor);  // failures are not reported
}

// The security step of GrantEveryoneFullAccess and SetOwnerRecursive on a
// built descriptor.
void ApplyDescriptor(const WCHAR* path, PSECURITY_DESCRIPTOR descriptor, uint32_t flags,
                     SECURITY_INFORMATION information) {
  SECURITY_ATTRIBUTES attributes = {sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
  // The path is checked again here: a missing path or a reparse point gets no descriptor and is
  // not walked.
  DWORD found = GetFileAttributesW(path);
  if (found == INVALID_FILE_ATTRIBUTES || (found & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return;
  bool folder = (found & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // A file with a second hard link is left alone, because its descriptor would also change the
  // other name's file.
  if (!folder && !IsSingleNameFile(path)) return;
  SetSecurityOf(path, &attributes, information);
  // Without kSecurityFolderOnly the folder's entries are handled too, following the flags
  // ApplySecurityRecursive reads.
  if ((flags & kSecurityFolderOnly) == 0 && folder) ApplySecurityRecursive(path, &attributes, flags, information);
}

// Starts one package program of the driver folder, hidden, in `folder`,
// and waits for its end; a program that cannot be started is skipped.
void RunPackageProgram(const WCHAR* driverFolder, const WCHAR* name, const WCHAR* folder) {
  // Only a plain file name is run, so a value with a separator or drive cannot point outside the
  // driver folder.
  if (name[0] == 0 || !IsBareProgramName(name)) return;
  WCHAR program[kPathChars] = {};
  // The name is appended to the driver folder text directly; the folder text must end in a
  // separator.
  if (!CopyPathText(program, kPathChars, driverFolder) || !AppendPathText(program, kPathChars, name)) return;
  // CreateProcessW may write to its command-line buffer, so a writable empty one is passed; the
  // program gets no arguments.
  WCHAR commandLine[1] = {};
  STARTUPINFOW startup = {};
  startup.cb = kStartupInfoSize;
  // STARTF_USESHOWWINDOW makes the started program use wShowWindow, which hides its window.
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  // The working folder is `folder`, so the program's relative paths resolve there.
  if (!CreateProcessW(program, commandLine, nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &process)) return;
  // The wait is unbounded: the next program of the list starts only after this one ends.
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// The most programs one list of the "Expand File" section runs: a count
// above it, or above the keys the section holds, is not followed (each
// program is started and waited for).
constexpr int kExpandFileProgramLimit = 64;
// Characters of the "Expand File" section read at once: far above the few
// lines a package lists; a longer section is read as its first lines.
constexpr DWORD kExpandFileSectionChars = 16384;

// The "Expand File" section, read once: its "key=value" lines, each ended
// by a NUL, then a NUL.
struct ExpandFileSection {
  // Points into the caller's buffer, which must outlive the section.
  const WCHAR* text = nullptr;
  // The number of lines, counted when the section is read; it caps the program counts.
  int lines = 0;
};

// The value of `key` in the section, its quotes removed as a key read
// removes them, into `value` of kPathChars; empty when the section lacks it.
void FindExpandFileValue(const ExpandFileSection& section, const WCHAR* key, WCHAR* value) {
  // The value is emptied first, so a missing key, or a value too long to fit, leaves it empty.
  value[0] = 0;
  // Lines follow each other, each ended by a NUL, and an empty line ends the section; a null text
  // is treated as empty.
  for (const WCHAR* line = section.text; line != nullptr && *line != 0; line += lstrlenW(line) + 1) {
    const WCHAR* equals = line;
    while (*equals != 0 && *equals != u'=') ++equals;
    // A line without '=' is skipped, as is a key of 32 or more characters, because `name` must
    // keep room for its terminator.
    if (*equals == 0 || equals - line >= static_cast<std::ptrdiff_t>(kKeyChars)) continue;
    WCHAR name[kKeyChars] = {};
    for (const WCHAR* c = line; c != equals; ++c) name[c - line] = *c;
    // Keys compare case-insensitively, so "systemdir1" finds "SystemDir1=...".
    if (lstrcmpiW(name, key) != 0) continue;
    const WCHAR* text = equals + 1;
    size_t length = static_cast<size_t>(lstrlenW(text));
    // Quotes are removed only when the same quote character starts and ends the value:
    // "\"setup.exe\"" gives setup.exe, while "\"setup.exe'" keeps both characters.
    if (length >= 2 && (text[0] == u'"' || text[0] == u'\'') && text[length - 1] == text[0]) {
      ++text;
      length -= 2;
    }
    // A value of kPathChars or more characters is not copied, so the value stays empty.
    if (length >= kPathChars) return;
    for (size_t n = 0; n < length; ++n) value[n] = text[n];
    value[length] = 0;
    return;
  }
}

// Runs the programs "<key>1" to "<key><count>" of the "Expand File"
// section, the count held to the keys the section holds and to
// kExpandFileProgramLimit.
void RunProgramList(const ExpandFileSection& section, const WCHAR* keyFormat, int count, const WCHAR* driverFolder,
                    const WCHAR* folder) {
  // With count 100 and a section of 5 lines, only keys 1 to 5 are looked up.
  if (count > section.lines) count = section.lines;
  if (count > kExpandFileProgramLimit) count = kExpandFileProgramLimit;
  for (int n = 1; n <= count; ++n) {
    WCHAR key[kKeyChars] = {};
    // Keys are numbered from 1, so "SystemDir%d" gives SystemDir1, SystemDir2 and so on.
    wsprintfW(key, keyFormat, n);
    WCHAR name[kPathChars] = {};
    FindExpandFileValue(section, key, name);
    // A key the section lacks gives an empty name, which RunPackageProgram skips.
    RunPackageProgram(driverFolder, name, folder);
  }
}

}  // namespace

// True when a path is a link (a reparse point); false when it is missing.
bool IsLinkPath(const WCHAR* path) {
  // A path that cannot be read reports false, the same as an ordinary path.
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// True when a file may be given a descriptor: it is no link and has no
// second name through which a user could have brought another file here.
bool IsSingleNameFile(const WCHAR* path) {
  // Access 0 only asks for the file's information, and FILE_FLAG_BACKUP_SEMANTICS lets a folder be
  // opened the same way.
  HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info = {};
  BOOL ok = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  // A path that cannot be opened, or whose information cannot be read, counts as not single-named.
  return ok && info.nNumberOfLinks <= 1;
}

// ---- Paths.

WCHAR* GetUserDataPath(WCHAR* buffer, uint32_t size, const WCHAR* name) {
  // With bad arguments the buffer is returned untouched, not even emptied.
  if (buffer == nullptr || name == nullptr || size == 0) return buffer;
  buffer[0] = 0;
  WCHAR folder[kPathChars] = {};
  // Without a user work folder the result is the empty string.
  if (GetUserWorkFolderEx(folder, kPathChars) == 0) return buffer;
  if (!CopyPathText(buffer, size, folder) || !AppendPathText(buffer, size, u"\\") ||
      !AppendPathText(buffer, size, name)) {
    // A path that does not fit is emptied rather than left cut short.
    buffer[0] = 0;
  }
  return buffer;
}

const WCHAR* GetLanguageSectionName(SettingsContext* context) { return GetStampSectionName(context); }

WCHAR* CopySpoolerPrinterName(HANDLE printer, WCHAR* buffer, uint32_t size) {
  return GetSpoolerPrinterName(printer, buffer, size);
}

int GetSystemWindowsDirectoryChecked(WCHAR* buffer, uint32_t size) {
  // The result of the call is not checked, so the function returns 1 either way.
  GetSystemWindowsDirectoryW(buffer, size);
  return 1;
}

WCHAR* MakeAbsoluteDataPath(WCHAR* path, void* /*ignored*/, SettingsContext* context) {
  // A path with a drive letter is already absolute and is returned unchanged.
  if (path == nullptr || HasDriveLetter(path) || context == nullptr) return path;
  WCHAR absolute[kPathChars] = {};
  if (BuildDriverFolderPath(absolute, kPathChars, path, context->printer) && absolute[0] != 0) {
    // The buffer is rewritten only when the build succeeds and gives text, and it must hold
    // kPathChars characters.
    CopyPathText(path, kPathChars, absolute);
  }
  return path;
}

int ExpandDataPath(WCHAR* path, uint32_t size, SettingsContext* context) {
  // Macros are expanded in place within `size` characters.
  return ExpandFilePathMacros(path, size, context) ? 1 : 0;
}

// ---- Ini values and the quality list.

int IsIniKeySet(const WCHAR* file, const WCHAR* section, const WCHAR* key) {
  // Any value other than 0 counts as set; a missing key reads as 0.
  return ReadIniInt(section, key, 0, file) != 0 ? 1 : 0;
}

int AddQualityEntry(void* /*ignored*/, const WCHAR* qualityFile, const WCHAR* name, void* /*ignored2*/,
                    SettingsContext* context) {
  // The result is always 1, whether or not the entry was added.
  AddQualityListEntry(context, qualityFile, name != nullptr ? name : kNoQualityName);
  return 1;
}

int AddQualityListEntry(SettingsContext* context, const WCHAR* qualityFile, const WCHAR* name) {
  // Without a context or work area nothing is written and 0 is returned.
  if (context == nullptr || context->work == nullptr) return 0;
  const WCHAR* file = GetSettingsFilePath(context);
  const WCHAR* section = GetPrinterName(context);
  // The current count is the index of the new entry; entries are numbered from 0.
  int count = ReadQualityCount(context);
  // A full list takes no entry: its count would pass what the list reads.
  if (count >= kQualityListLimit) return 0;
  WCHAR key[kListNameChars] = {};
  // With count 3, the file is written under key 3 and the name under key 3 with "Name" appended,
  // and the count then becomes "4".
  WriteIniString(section, FormatQualityListKey(key, count, 0), qualityFile, file);
  WriteIniString(section, FormatQualityListKey(key, count, 1), name, file);
  WCHAR next[kKeyChars] = {};
  wsprintfW(next, u"%d", count + 1);
  // The count is written last, so entries written before a failure are not counted.
  return WriteIniString(section, kQualityCountKey, next, file);
}

int ReadQualityName(const WCHAR* qualityFile, const WCHAR* section, WCHAR* out) {
  // A missing key gives an empty name; the return value is always 0.
  ReadIniString(section, kQualityNameKey, u"", out, kPathChars, qualityFile);
  return 0;
}

WCHAR* FormatQualityListKey(WCHAR* buffer, int n, int suffix) {
  FormatQualityKey(buffer, n);
  // Only suffix 1 adds "Name"; any other suffix gives the file key.
  if (suffix == 1) lstrcatW(buffer, kQualityNameSuffix);
  return buffer;
}

int ResetQualityCount(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  // Only the count is reset; the old keys stay in the file and are overwritten as entries are
  // added again.
  return WriteIniString(GetPrinterName(context), kQualityCountKey, u"0", GetSettingsFilePath(context));
}

int WriteIniKeepFileTime(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file) {
  FILETIME written = {};
  bool known = false;
  {
    // OPEN_ALWAYS creates a missing file, so the ini file exists before it is written.
    ScopedFile before(CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    // The handle is closed when this block ends, because its share mode 0 would otherwise block
    // the profile write.
    known = before.valid() && GetFileTime(before.get(), nullptr, nullptr, &written);
  }
  int result = WriteIniString(section, key, value, file);
  if (known) {
    ScopedFile after(CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    // Only the last-write time is put back, and only when it could be read before the write.
    if (after.valid()) SetFileTime(after.get(), nullptr, nullptr, &written);
  }
  return result;
}

// ---- Package programs.

bool IsBareProgramName(const WCHAR* name) { return IsBareFileName(name); }

bool IsBareFileName(const WCHAR* name) {
  // A null or empty name, "." and ".." are not bare names.
  if (name == nullptr || name[0] == 0 || IsDotEntry(name)) return false;
  for (const WCHAR* c = name; *c != 0; ++c) {
    // Any separator or drive colon makes the name a path.
    if (*c == u'\\' || *c == u'/' || *c == u':') return false;
  }
  return true;
}

void RunExpandFiles(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return;
  WCHAR ini[kPathChars] = {};
  if (!CopyPathText(ini, kPathChars, GetDriverIniFilePath(context))) return;
  // Both counts come from the "Expand File" section; a missing key reads as 0.
  int systemCount = ReadIniInt(kExpandFileSection, kSystemDirCountKey, 0, ini);
  int driverCount = ReadIniInt(kExpandFileSection, kDriverDirCountKey, 0, ini);
  if (systemCount == 0 && driverCount == 0) return;
  // The driver folder is copied: the work area's buffer is rebuilt by the
  // next driver-folder call.
  WCHAR driverFolder[kPathChars] = {};
  if (!CopyPathText(driverFolder, kPathChars, GetDriverFolder(context)) || driverFolder[0] == 0) return;
  ScopedMem text(AllocZero(kExpandFileSectionChars * sizeof(WCHAR)));
  if (text.get() == nullptr) return;
  ExpandFileSection section;
  section.text = static_cast<WCHAR*>(text.get());
  // The section is read once into the zeroed buffer; both program lists search it.
  GetPrivateProfileSectionW(kExpandFileSection, static_cast<WCHAR*>(text.get()), kExpandFileSectionChars, ini);
  // The line count caps the lists, so a count larger than the section's keys does not cause extra
  // searches.
  for (const WCHAR* line = section.text; *line != 0; line += lstrlenW(line) + 1) ++section.lines;
  WCHAR folder[kPathChars] = {};
  // The system-folder programs run before the driver-folder programs.
  if (systemCount > 0) {
    GetSystemFolder(folder, kPathChars, context);
    RunProgramList(section, kSystemDirKey, systemCount, driverFolder, folder);
  }
  if (driverCount > 0) {
    // The driver-folder programs run with the driver folder itself as their working folder.
    CopyPathText(folder, kPathChars, driverFolder);
    RunProgramList(section, kDriverDirKey, driverCount, driverFolder, folder);
  }
}

// ---- Files.

int DeleteFilesByPattern(const WCHAR* pattern) {
  if (pattern == nullptr) return 0;
  WCHAR folder[kPathChars] = {};
  if (!CopyPathText(folder, kPathChars, pattern)) return 0;
  // The folder part runs up to the last backslash; a pattern without one leaves it empty, so names
  // stay relative to the current folder.
  WCHAR* cut = folder;
  for (WCHAR* c = folder; *c != 0; ++c) {
    if (*c == u'\\') cut = c + 1;
  }
  *cut = 0;
  WIN32_FIND_DATAW found = {};
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int result = 0;
  do {
    // The continue goes on to the next entry, because in a do-while it jumps to the loop
    // condition.
    if (IsDotEntry(found.cFileName)) continue;
    WCHAR path[kPathChars] = {};
    if (!CopyPathText(path, kPathChars, folder) || !AppendPathText(path, kPathChars, found.cFileName)) continue;
    // Attributes are reset first so that read-only files can be deleted.
    if (SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL)) {
      DeleteFileW(path);
      // Success means an attribute reset worked; whether the delete worked is not checked.
      result = 1;
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return result;
}

int ClearReadOnlyAttribute(const WCHAR* path) {
  DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    // Only the read-only bit is removed; the other attributes stay.
    SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  // The result is 1 even when the path is missing.
  return 1;
}

bool CreateFolderIfMissing(const WCHAR* path) {
  if (path == nullptr) return false;
  if (CreateDirectoryW(path, nullptr)) return true;
  // An existing name counts as created only when it is a folder.
  if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool InstallDriverFile(const WCHAR* target, const WCHAR* sourceName, int mode, SettingsContext* context,
                       int comparisonMode) {
  return InstallDriverFileEx(target, sourceName, mode, context, comparisonMode);
}

int SyncDataFile(const WCHAR* target, const WCHAR* source, int mode) {
  if (!HasDriveLetter(target) || !HasDriveLetter(source)) return 0;
  // Equal names, compared without case, count as already in step.
  if (lstrcmpiW(target, source) == 0) return 1;
  if (!FileExists(source)) return 0;
  if (mode == 1) {
    if (FileExists(target)) return 1;
    // Mode 1 copies only when the target is missing, so a file already there is kept.
    return CopyFileAsNormal(source, target, false) ? 1 : 0;
  }
  // In the other modes the same file under two names gives 0, which guards the deletion that
  // follows.
  if (IsSameFile(source, target, false)) return 0;
  // The old target is removed before the copy.
  if (FileExists(target)) DeleteFileForce(target);
  return CopyFileAsNormal(source, target, false) ? 1 : 0;
}

// ---- The working folder.

bool CreateContextDataDirectory(SettingsContext* context) {
  if (context == nullptr) return false;
  return CreateHiddenDataDirectory(context->printer);
}

bool CreateHiddenDataDirectory(HANDLE printer) {
  WCHAR path[kPathChars] = {};
  if (GetTplxDirectoryForPrinter(path, kPathChars, printer) == 0) return false;
  // A link planted in the folder's place would have the next steps work on
  // whatever it leads to.
  if (IsLinkPath(path)) return false;
  CreateFolderIfMissing(path);
  if (IsLinkPath(path)) return false;
  // The hidden attribute replaces all the folder's other attributes.
  SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN);
  // Owner and access are set on the folder only, not on its entries.
  SetOwnerRecursive(path, kSecurityFolderOnly);
  GrantEveryoneFullAccess(path, kSecurityFolderOnly);
  DWORD attributes = GetFileAttributesW(path);
  // The result reports whether a folder is at that path at the end, whatever the earlier steps
  // returned.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool RemoveTplxDirectory(void* /*ignored*/) {
  WCHAR path[kPathChars] = {};
  if (GetDefaultTplxDirectory(path, kPathChars) == 0) return false;
  // A link in the folder's place goes as a link; what it leads to stays.
  if (IsLinkPath(path)) return RemoveDirectoryW(path) != FALSE;
  if (!RemoveDirectoryTree(path)) return false;
  // The tree is emptied first, because RemoveDirectoryW fails on a folder that still has entries.
  return RemoveDirectoryW(path) != FALSE;
}

bool RemoveDirectoryTree(const WCHAR* folder) {
  WCHAR pattern[kPathChars] = {};
  if (folder == nullptr || !JoinPath(pattern, folder, kAllEntries)) return false;
  WIN32_FIND_DATAW found = {};
  HANDLE find = FindFirstFileW(pattern, &found);
  // A missing folder fails here and gives false.
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    if (IsDotEntry(found.cFileName)) continue;
    WCHAR path[kPathChars] = {};
    if (!JoinPath(path, folder, found.cFileName)) continue;
    bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    bool isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (isFolder) {
      // A linked folder is removed without being walked, so what it leads to stays.
      if (!isLink) RemoveDirectoryTree(path);
      RemoveDirectoryW(path);
    } else {
      DeleteFileW(path);
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  // The result is true once the folder is listed, even if single entries could not be removed.
  return true;
}

int SetDataDirectorySecurity(SettingsContext* context) {
  if (context == nullptr) return 0;
  // From NT 5 on the data folder is secured; older systems get a client ini file instead.
  if (IsNt5OrLater()) return SecurePrinterDataFolder(context->printer);
  return CreateClientIniFile(context);
}

int SecurePrinterDataFolder(HANDLE printer) {
  WCHAR path[kPathChars] = {};
  if (GetTplxDirectoryForPrinter(path, kPathChars, printer) == 0) return 0;
  // A link in the folder's place gets no new owner and no new access.
  if (IsLinkPath(path)) return 0;
  // With flags 0 the whole tree is handled, as ApplySecurityRecursive reads the flags.
  SetOwnerRecursive(path, 0);
  return GrantEveryoneFullAccess(path, 0) ? 1 : 0;
}

bool GrantEveryoneFullAccess(const WCHAR* path, uint32_t flags) {
  PSECURITY_DESCRIPTOR descriptor = BuildEveryoneFullAccessSD();
  if (descriptor == nullptr) return false;
  // The result is true once the descriptor is built, even with a null path or when ApplyDescriptor
  // skips the path.
  if (path != nullptr) ApplyDescriptor(path, descriptor, flags, DACL_SECURITY_INFORMATION);
  FreeEveryoneFullAccessSD(descriptor);
  return true;
}

bool SetOwnerRecursive(const WCHAR* path, uint32_t flags) {
  PSECURITY_DESCRIPTOR descriptor = BuildAdministratorsOwnerSD();
  if (descriptor == nullptr) return false;
  if (path != nullptr) ApplyDescriptor(path, descriptor, flags, OWNER_SECURITY_INFORMATION);
  FreeAdministratorsOwnerSD(descriptor);
  return true;
}

void ApplySecurityRecursive(const WCHAR* folder, const SECURITY_ATTRIBUTES* attributes, uint32_t flags,
                            SECURITY_INFORMATION information) {
  WCHAR pattern[kPathChars] = {};
  // Each later entry path is built from the folder and must fit in kPathChars.
  if (folder == nullptr || attributes == nullptr || !JoinPath(pattern, folder, kAllEntries)) return;
  WIN32_FIND_DATAW found = {};
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (IsDotEntry(found.cFileName)) continue;
    // A link is neither secured nor walked: it may lead anywhere.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
    WCHAR path[kPathChars] = {};
    if (!JoinPath(path, folder, found.cFileName)) continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // Subfolders get the descriptor only with kSecuritySubFolders, and their entries only with
      // kSecurityWalkSubFolders.
      if ((flags & kSecuritySubFolders) != 0) SetSecurityOf(path, attributes, information);
      if ((flags & kSecurityWalkSubFolders) != 0) ApplySecurityRecursive(path, attributes, flags, information);
    } else if (IsSingleNameFile(path)) {
      SetSecurityOf(path, attributes, information);
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

PSECURITY_DESCRIPTOR BuildEveryoneFullAccessSD() {
  SID_IDENTIFIER_AUTHORITY worldAuthority = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  if (!AllocateAndInitializeSid(&worldAuthority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
    return nullptr;
  }
  // The ACE already holds the SID's first DWORD (SidStart), so that DWORD is subtracted and the
  // full SID length added.
  DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(everyone);
  auto* descriptor = static_cast<PSECURITY_DESCRIPTOR>(LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH));
  auto* acl = static_cast<PACL>(LocalAlloc(LPTR, aclSize));
  // The steps run in order and stop at the first failure, so a failed step leaves `built` false.
  bool built = descriptor != nullptr && acl != nullptr &&
               InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) &&
               InitializeAcl(acl, aclSize, ACL_REVISION) &&
               AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                                     kEveryoneFullAccessMask, everyone) &&
               SetSecurityDescriptorDacl(descriptor, TRUE, acl, FALSE);
  // The ACE holds a copy of the SID, so the SID can be freed once the ACL is built.
  FreeSid(everyone);
  if (built) return descriptor;
  if (acl != nullptr) LocalFree(acl);
  // On failure both blocks are freed here and the caller gets null.
  if (descriptor != nullptr) LocalFree(descriptor);
  return nullptr;
}

void FreeEveryoneFullAccessSD(PSECURITY_DESCRIPTOR descriptor) {
  if (descriptor == nullptr) return;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL acl = nullptr;
  // The descriptor only points to the ACL, so the ACL is found through it and freed apart.
  if (GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) && present && !defaulted && acl != nullptr) {
    LocalFree(acl);
  }
  LocalFree(descriptor);
}

PSECURITY_DESCRIPTOR BuildAdministratorsOwnerSD() {
  // This descriptor comes from GlobalAlloc, not LocalAlloc, and is freed with GlobalFree.
  auto* descriptor = static_cast<PSECURITY_DESCRIPTOR>(GlobalAlloc(GPTR, SECURITY_DESCRIPTOR_MIN_LENGTH));
  if (descriptor == nullptr) return nullptr;
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                0, 0, &administrators)) {
    GlobalFree(descriptor);
    return nullptr;
  }
  // The descriptor points to the SID, so the SID lives until FreeAdministratorsOwnerSD frees it.
  if (!SetSecurityDescriptorOwner(descriptor, administrators, FALSE)) {
    FreeSid(administrators);
    GlobalFree(descriptor);
    return nullptr;
  }
  return descriptor;
}

void FreeAdministratorsOwnerSD(PSECURITY_DESCRIPTOR descriptor) {
  if (descriptor == nullptr) return;
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  // The owner SID is freed only when present and not defaulted.
  if (GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) && owner != nullptr && !defaulted) FreeSid(owner);
  GlobalFree(descriptor);
}
