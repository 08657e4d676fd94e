// Folders of the driver.
#include "system/folders.h"

#include <cstring>
#include <string_view>

#include "context/context.h"
#include "context/library_memory.h"
#include "system/file_names.h"
#include "system/registry_values.h"
#include "system/printer_queries.h"
#include "system/scoped_module.h"
#include "system/system_queries.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/loader.h"
#include "win/security.h"
#include "win/shell.h"
#include "win/spool.h"

namespace {

constexpr char16_t kSystemRootMacro[] = u"%SYSTEMROOT%";
constexpr char16_t kUserProfileMacro[] = u"%USERPROFILE%";
// Room a folder named in printer data must leave in a 260-character path
// for what is put after it ("\_tplx", a backslash and a file name).
constexpr size_t kNamedFolderReserve = 47;
constexpr size_t kUserFolderReserve = 41;
// The drive root kept of the system folder ("C:\").
constexpr size_t kDriveRootChars = 3;
// The maker folder of the per-user folder before NT 5.
constexpr char16_t kMakerFolderName[] = u"zanto";

constexpr char16_t kUserEnvDll[] = u"UserEnv.dll";
constexpr char16_t kShell32Dll[] = u"shell32.dll";
constexpr char16_t kOle32Dll[] = u"ole32.dll";

// Copies a folder into the caller's buffer: its length, or 0 and an empty
// buffer when it does not fit.
uint32_t Deliver(WCHAR* buffer, uint32_t size, const WCHAR* folder) {
  // CopyPathText refuses a folder that does not fit, and then 0 comes back in place of a length;
  // otherwise the length is measured again from the copied text.
  if (!CopyPathText(buffer, size, folder)) return 0;
  return static_cast<uint32_t>(std::u16string_view(buffer).size());
}

// Appends a backslash and `name` to the folder in `path` (kPathChars).
bool AppendFolderName(WCHAR* path, const WCHAR* name) {
  // Stops at the first append that does not fit, so a false result may leave a lone trailing
  // backslash in `path`; every caller gives up with 0 in that case.
  return AppendPathText(path, kPathChars, u"\\") && AppendPathText(path, kPathChars, name);
}

// The working folder once the remote test is answered.
uint32_t WorkFolderOf(WCHAR* buffer, uint32_t size, HANDLE printer, bool remote) {
  if (buffer == nullptr || size == 0) return 0;
  buffer[0] = 0;
  WCHAR path[kPathChars] = {};
  // Both 0 and -1 from ReadPrinterDataPath fall through to the registry value, so a missing
  // per-user folder is not reported to the caller.
  if (remote && ReadPrinterDataPath(printer, kClientDirectoryValue, path, kPathChars) == 1) {
    return Deliver(buffer, size, path);
  }
  // One character more than the value may fill keeps it terminated.
  WCHAR value[kPathChars + 1] = {};
  // An empty registry value counts as unset, just like a missing one.
  if (ReadTPLXDrvRegistry(kDirectoryValue, value, kPathChars * sizeof(WCHAR)) && value[0] != 0) {
    return Deliver(buffer, size, value);
  }
  // Last fall-back: the system drive's root plus "_tplx", for example "C:\Windows\System32" gives
  // "C:\_tplx".
  return GetDefaultTplxDirectory(buffer, size);
}

// The thread's token, else (the thread does not impersonate) the
// process's, opened for query; null when neither opens.
HANDLE OpenQueryToken() {
  HANDLE token = nullptr;
  // TRUE asks for the token under the process's own security context, not the impersonated one.
  if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) return token;
  // Only "no token" leads on to the process token; any other failure (such as access denied) gives
  // null instead.
  if (GetLastError() != ERROR_NO_TOKEN) return nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return token;
  return nullptr;
}

// The per-user folder of the systems before NT 5: the system folder, the
// maker folder, "_tplx" and the last part of the user profile path.
uint32_t OldUserWorkFolder(WCHAR* folder) {
  WCHAR profile[kPathChars] = {};
  if (!GetUserProfileFolder(profile, kPathChars)) return 0;
  if (GetSystemFolder(folder, kPathChars, nullptr) == 0) return 0;
  if (!AppendFolderName(folder, kMakerFolderName) || !AppendFolderName(folder, kWorkFolderName) ||
      !AppendFolderName(folder, FindFileName(profile))) {
    return 0;
  }
  return 1;
}

}  // namespace

uint32_t GetSystemFolder(WCHAR* buffer, uint32_t size, SettingsContext* /*context*/) {
  if (buffer == nullptr || size == 0) return 0;
  UINT length = GetSystemDirectoryW(buffer, size);
  // GetSystemDirectoryW returns the size it needs (terminator included) when the buffer is too
  // small, so any length not below `size` means the folder did not fit.
  if (length == 0 || length >= size) {
    buffer[0] = 0;
    return 0;
  }
  return length;
}

uint32_t GetWorkFolder(WCHAR* buffer, uint32_t size, SettingsContext* context) {
  if (IsNt5OrLater()) return GetTplxDirectory(buffer, size, context);
  return GetSystemFolder(buffer, size, context);
}

uint32_t GetWorkFolderForPrinter(WCHAR* buffer, uint32_t size, HANDLE printer) {
  if (IsNt5OrLater()) return GetTplxDirectoryForPrinter(buffer, size, printer);
  return GetSystemFolder(buffer, size, nullptr);
}

uint32_t GetTplxDirectory(WCHAR* buffer, uint32_t size, SettingsContext* context) {
  // Without a context, the printer handle is null and the printer counts as local.
  HANDLE printer = context != nullptr ? context->printer : nullptr;
  bool remote = context != nullptr && IsRemotePrinter(context) == 1;
  return WorkFolderOf(buffer, size, printer, remote);
}

uint32_t GetTplxDirectoryForPrinter(WCHAR* buffer, uint32_t size, HANDLE printer) {
  return WorkFolderOf(buffer, size, printer, IsRemotePrinterHandle(printer) == 1);
}

uint32_t GetTplxDirectoryForInfo(WCHAR* buffer, uint32_t size, HANDLE printer, const PRINTER_INFO_2W* info) {
  if (info == nullptr) return GetTplxDirectoryForPrinter(buffer, size, printer);
  // The printer counts as remote exactly when the info names a non-empty server.
  bool remote = info->pServerName != nullptr && info->pServerName[0] != 0;
  return WorkFolderOf(buffer, size, printer, remote);
}

uint32_t GetDefaultTplxDirectory(WCHAR* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  buffer[0] = 0;
  WCHAR system[kPathChars] = {};
  // Anything shorter than "C:\" fails; otherwise the text is cut after the root's backslash, so
  // "_tplx" is appended without another separator.
  if (GetSystemFolder(system, kPathChars, nullptr) < kDriveRootChars) return 0;
  system[kDriveRootChars] = 0;
  if (!AppendPathText(system, kPathChars, kWorkFolderName)) return 0;
  return Deliver(buffer, size, system);
}

uint32_t GetUserWorkFolder(WCHAR* buffer, uint32_t size, SettingsContext* context) {
  if (buffer == nullptr || size == 0) return 0;
  // For example, a kept path "D:\data\_tplx\set.ini" gives "D:\data\_tplx".
  if (context != nullptr && context->work != nullptr && HasDriveLetter(context->work->settingsFilePath)) {
    WCHAR folder[kPathChars] = {};
    CopyPathText(folder, kPathChars, context->work->settingsFilePath);
    WCHAR* slash = const_cast<WCHAR*>(FindFileName(folder));
    // FindFileName returning the buffer start means there is no separator and so no folder part to
    // keep; the context-free form is used then.
    if (slash != folder) {
      slash[-1] = 0;
      return Deliver(buffer, size, folder);
    }
  }
  return GetUserWorkFolderEx(buffer, size);
}

uint32_t GetUserWorkFolderEx(WCHAR* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  buffer[0] = 0;
  WCHAR folder[kPathChars] = {};
  // Vista is tested first because Vista and later also pass the NT 5 test.
  if (IsVistaOrLater()) {
    if (!GetLocalAppDataLowFolder(folder, kPathChars) || !AppendFolderName(folder, kWorkFolderName)) return 0;
  } else if (IsNt5OrLater()) {
    if (!GetUserProfileFolder(folder, kPathChars) || !AppendFolderName(folder, kWorkFolderName)) return 0;
  } else if (OldUserWorkFolder(folder) == 0) {
    return 0;
  }
  return Deliver(buffer, size, folder);
}

int GetUserProfileFolder(WCHAR* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  buffer[0] = 0;
  ScopedModule userEnv(LoadLibraryW(kUserEnvDll));
  auto getProfile = reinterpret_cast<PFN_GetUserProfileDirectoryW>(userEnv.Entry("GetUserProfileDirectoryW"));
  // A DLL that does not load or lacks the export yields a null entry here, and then 0.
  if (getProfile == nullptr) return 0;
  HANDLE token = OpenQueryToken();
  if (token == nullptr) return 0;
  // `chars` goes in as the buffer size in characters; the call may overwrite it with the size it
  // needs.
  DWORD chars = size;
  BOOL ok = getProfile(token, buffer, &chars);
  // The token is closed before the result is looked at, so neither outcome leaks it.
  CloseHandle(token);
  if (!ok) {
    buffer[0] = 0;
    return 0;
  }
  return 1;
}

int GetLocalAppDataLowFolder(WCHAR* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  buffer[0] = 0;
  ScopedModule shell(LoadLibraryW(kShell32Dll));
  ScopedModule ole(LoadLibraryW(kOle32Dll));
  auto getKnownFolder = reinterpret_cast<PFN_SHGetKnownFolderPath>(shell.Entry("SHGetKnownFolderPath"));
  auto freeTaskMem = reinterpret_cast<PFN_CoTaskMemFree>(ole.Entry("CoTaskMemFree"));
  // Without the free the answer could not be given back: not asked.
  if (getKnownFolder == nullptr || freeTaskMem == nullptr) return 0;
  PWSTR path = nullptr;
  HRESULT hr = getKnownFolder(FOLDERID_LocalAppDataLow, KF_FLAG_DEFAULT, nullptr, &path);
  int found = 0;
  // The path must be strictly shorter than `size` to leave room for its terminator; a longer one
  // gives 0 but is still freed below.
  if (hr == S_OK && path != nullptr && std::u16string_view(path).size() < size) {
    CopyPathText(buffer, size, path);
    found = 1;
  }
  if (path != nullptr) freeTaskMem(path);
  return found;
}

int ReadPrinterDataPath(HANDLE printer, const WCHAR* valueName, WCHAR* buffer, uint32_t size) {
  if (valueName == nullptr) return 0;
  // The last character stays zero, so the value is always terminated.
  WCHAR value[kPathChars] = {};
  DWORD type = 0;
  DWORD needed = 0;
  if (GetPrinterDataW(printer, valueName, &type, reinterpret_cast<LPBYTE>(value), (kPathChars - 1) * sizeof(WCHAR),
                      &needed) != ERROR_SUCCESS ||
      value[0] == 0) {
    return 0;
  }
  std::u16string_view text(value);
  WCHAR path[kPathChars] = {};
  bool mustExist = true;
  // The macro is matched without regard to case, and only at the start of the value.
  if (StartsWithNoCase(text, kSystemRootMacro)) {
    WCHAR windows[kPathChars] = {};
    UINT length = GetWindowsDirectoryW(windows, kPathChars);
    if (length == 0 || length >= kPathChars) return 0;
    // Whatever follows the macro is kept as is, for example "%SYSTEMROOT%\spool" becomes "<Windows
    // folder>\spool".
    std::u16string_view rest = text.substr(std::u16string_view(kSystemRootMacro).size());
    // With a 10-character Windows folder and a 6-character rest, 10 + 6 + 47 = 63 is below 260, so
    // the value is accepted.
    if (length + rest.size() + kNamedFolderReserve >= kPathChars) return 0;
    // `path` is zero-filled, so the two copies end up terminated.
    std::memcpy(path, windows, length * sizeof(WCHAR));
    std::memcpy(path + length, rest.data(), rest.size() * sizeof(WCHAR));
  } else if (StartsWithNoCase(text, kUserProfileMacro)) {
    // The whole value stands for the per-user folder, "_tplx" included.
    uint32_t length = GetUserWorkFolderEx(path, kPathChars);
    // This is the only place the function gives -1.
    if (length == 0) return -1;
    if (length + kUserFolderReserve >= kPathChars) return 0;
    // The per-user folder already ends in "_tplx" and is taken without an existence check.
    mustExist = false;
  } else {
    if (text.size() + kNamedFolderReserve >= kPathChars) return 0;
    CopyPathText(path, kPathChars, value);
  }
  if (mustExist) {
    WIN32_FIND_DATAW found = {};
    // The named path must match an existing entry; the find handle is only a probe and is closed
    // at once.
    HANDLE find = FindFirstFileW(path, &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    FindClose(find);
    std::u16string_view folder(path);
    // A backslash is added only when missing, so "D:\shared\" and "D:\shared" both give
    // "D:\shared\_tplx".
    if (folder.back() != u'\\' && !AppendPathText(path, kPathChars, u"\\")) return 0;
    if (!AppendPathText(path, kPathChars, kWorkFolderName)) return 0;
  }
  size_t length = std::u16string_view(path).size();
  // The result is still 1 when the folder does not fit the caller's buffer.
  if (buffer != nullptr && size > length) CopyPathText(buffer, size, path);
  return 1;
}

const WCHAR* GetDriverFolder(SettingsContext* context) {
  // The literal empty text is returned here, not the work area's buffer.
  if (context == nullptr || context->work == nullptr) return u"";
  return GetDriverFolderOfPrinter(context->printer, context->work->driverFolder);
}

WCHAR* GetDriverFolderOfPrinter(HANDLE printer, WCHAR* buffer) {
  if (buffer == nullptr) return nullptr;
  buffer[0] = 0;
  ScopedMem info(GetPrinterDriverInfo(printer, 3));
  const auto* driver = static_cast<const DRIVER_INFO_3W*>(info.get());
  if (driver == nullptr || driver->pDriverPath == nullptr) return buffer;
  std::u16string_view path(driver->pDriverPath);
  size_t slash = path.rfind(u'\\');
  // "C:\drv\x.dll" has its last backslash at 6, so 7 characters "C:\drv\" are copied; a folder
  // part of 260 characters or more, or no backslash at all, leaves the buffer empty.
  if (slash == std::u16string_view::npos || slash + 1 >= kPathChars) return buffer;
  std::memcpy(buffer, path.data(), (slash + 1) * sizeof(WCHAR));
  buffer[slash + 1] = 0;
  return buffer;
}
