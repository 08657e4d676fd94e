// System-folder macros at the head of a path. The rest of the path is
// appended as it stands, so a rest that begins with a backslash gives a
// doubled one, which Windows paths accept.
#include "devmode/system_path_macros.h"

#include <string>

#include "system/file_paths.h"
#include "system/folders.h"

namespace {

constexpr char16_t kSystemDriveMacro[] = u"%SYSTEMDRIVE%";
constexpr char16_t kSystemRootMacro[] = u"%SYSTEMROOT%";
constexpr uint32_t kPathChars = 260;
// Drive, colon and backslash of a folder path.
constexpr uint32_t kDriveRootChars = 3;

uint32_t TextLength(const WCHAR* text) {
  return text != nullptr ? static_cast<uint32_t>(std::char_traits<WCHAR>::length(text)) : 0;
}

WCHAR FoldUpper(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

// True when `path` begins with `macro`, letters in either case.
bool StartsWithMacro(const WCHAR* path, const char16_t* macro) {
  for (; *macro != 0; ++path, ++macro) {
    if (FoldUpper(*path) != *macro) return false;
  }
  return true;
}

// Characters of the path before its terminator, looking no further than
// the buffer's length; `length` when the buffer holds no terminator.
uint32_t BoundedLength(const WCHAR* path, uint32_t length) {
  uint32_t n = 0;
  while (n < length && path[n] != 0) ++n;
  return n;
}

// The rest of a path shorter than kPathChars after the macro, kept aside
// before the buffer is rewritten.
void CopyRestAfter(const WCHAR* path, const char16_t* macro, WCHAR (&rest)[kPathChars]) {
  const WCHAR* from = path + std::char_traits<char16_t>::length(macro);
  uint32_t n = 0;
  for (; from[n] != 0; ++n) rest[n] = from[n];
  rest[n] = 0;
}

}  // namespace

void ExpandSystemDrivePath(WCHAR* buffer, uint32_t length, const WCHAR* rest, SettingsContext* context) {
  if (buffer == nullptr || length == 0) return;
  uint32_t restLength = TextLength(rest);
  uint32_t folderLength = GetSystemFolder(buffer, length, context);
  if (folderLength < kDriveRootChars || folderLength >= length ||
      static_cast<uint64_t>(restLength) + kDriveRootChars + 1 > length) {
    buffer[0] = 0;
    return;
  }
  for (uint32_t i = 0; i < restLength; ++i) buffer[kDriveRootChars + i] = rest[i];
  buffer[kDriveRootChars + restLength] = 0;
}

void ExpandSystemRootPath(WCHAR* buffer, uint32_t length, const WCHAR* rest, SettingsContext* /*context*/) {
  if (buffer == nullptr || length == 0) return;
  if (!BuildWindowsFolderPath(buffer, length, rest != nullptr ? rest : u"")) buffer[0] = 0;
}

bool ExpandSystemPathMacro(WCHAR* path, uint32_t length, SettingsContext* context) {
  if (path == nullptr || length == 0 || path[0] == 0) return false;
  if (length > 1 && path[1] == u':') return true;
  uint32_t pathLength = BoundedLength(path, length);
  // A path without its terminator in the buffer, or of 260 characters or
  // more, is left alone.
  if (pathLength == length || pathLength >= kPathChars) return false;
  WCHAR rest[kPathChars];
  if (StartsWithMacro(path, kSystemDriveMacro)) {
    CopyRestAfter(path, kSystemDriveMacro, rest);
    ExpandSystemDrivePath(path, length, rest, context);
    return path[0] != 0;
  }
  if (StartsWithMacro(path, kSystemRootMacro)) {
    CopyRestAfter(path, kSystemRootMacro, rest);
    ExpandSystemRootPath(path, length, rest, context);
    return path[0] != 0;
  }
  return false;
}
