// The built-in shell32.dll, ole32.dll and UserEnv.dll: per-user and common
// folders, COM task memory, per-thread COM initialisation counts and the
// user profile folder.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "builtin_modules.h"
#include "handles.h"
#include "identity.h"
#include "paths.h"
#include "standin/loader.h"
#include "unicode.h"
#include "win/kernel.h"
#include "win/security.h"
#include "win/shell.h"
#include "world.h"

namespace standin {
namespace {

// Provides the built-in shell32.dll, ole32.dll and UserEnv.dll exports from a small table of known
// folders. A shell call first resolves the user from a token or from the calling thread. It then
// looks the folder up by KNOWNFOLDERID or CSIDL and builds its path under that user's profile or
// the system drive root. If asked, it creates the folder on the host through MapPath, and then
// copies the path out. t_comDepth counts the unmatched CoInitialize calls of each thread and is
// read by ComInitDepth.
thread_local int t_comDepth = 0;

// The system drive's root, e.g. "C:\".
std::u16string SystemDriveRoot() {
  std::u16string windows = ProfileWindowsDir();
  // Takes the first three characters, so "D:\Windows" gives "D:\"; a Windows folder shorter than
  // that falls back to "C:\".
  return windows.size() >= 3 ? windows.substr(0, 3) : std::u16string(u"C:\\");
}

// Profile folder of a user: C:\Users\<user>, and for the spooler's own
// account the system profile, as Windows keeps it.
std::u16string UserProfileFolder(const std::u16string& user) {
  // The comparison ignores case, so "system" also maps to <system dir>\config\systemprofile.
  if (EqualNoCase(user, u"SYSTEM")) return ProfileSystemDir() + u"\\config\\systemprofile";
  return SystemDriveRoot() + u"Users\\" + user;
}

// The user a shell call asks for: the token's, or with no token the
// calling thread's. False with the Windows error for a handle that is not
// a token or lacks TOKEN_QUERY.
bool UserOfToken(HANDLE token, std::u16string* user, DWORD* error) {
  // With no token, the folder belongs to whoever the calling thread runs as.
  if (token == nullptr) {
    *user = ThreadUserName();
    return true;
  }
  std::shared_ptr<TokenObject> t = LookupHandleAs<TokenObject>(token, ObjectKind::Token);
  if (!t) {
    *error = ERROR_INVALID_HANDLE;
    return false;
  }
  // The handle is a token, but it was opened without the right to read its user.
  if ((t->access & TOKEN_QUERY) == 0) {
    *error = ERROR_ACCESS_DENIED;
    return false;
  }
  *user = t->identity->user;
  return true;
}

enum class FolderBase { User, Common };

struct KnownFolder {
  const KNOWNFOLDERID* id;
  int csidl;
  FolderBase base;
  const char16_t* below;
};

// A csidl of -1 marks a folder that has no CSIDL, so only its KNOWNFOLDERID can reach it.
const KnownFolder kKnownFolders[] = {
    {&FOLDERID_LocalAppDataLow, -1, FolderBase::User, u"AppData\\LocalLow"},
    {&FOLDERID_LocalAppData, CSIDL_LOCAL_APPDATA, FolderBase::User, u"AppData\\Local"},
    {&FOLDERID_RoamingAppData, CSIDL_APPDATA, FolderBase::User, u"AppData\\Roaming"},
    {&FOLDERID_Documents, CSIDL_PERSONAL, FolderBase::User, u"Documents"},
    {&FOLDERID_ProgramData, CSIDL_COMMON_APPDATA, FolderBase::Common, u"ProgramData"},
};

// Common folders hang from the drive root, giving "C:\ProgramData"; user folders sit under the
// profile, giving "C:\Users\<user>\AppData\Local".
std::u16string FolderPath(const KnownFolder& f, const std::u16string& user) {
  if (f.base == FolderBase::Common) return SystemDriveRoot() + f.below;
  return UserProfileFolder(user) + u"\\" + f.below;
}

const KnownFolder* FindKnownFolder(const KNOWNFOLDERID& id) {
  for (const KnownFolder& f : kKnownFolders) {
    // Compares the GUIDs byte for byte.
    if (std::memcmp(f.id, &id, sizeof id) == 0) return &f;
  }
  return nullptr;
}

const KnownFolder* FindCsidlFolder(int csidl) {
  for (const KnownFolder& f : kKnownFolders) {
    if (f.csidl == csidl) return &f;
  }
  return nullptr;
}

// Creates a folder in the world; HRESULT of the outcome.
HRESULT CreateFolder(const std::u16string& path) {
  std::string host;
  // The error MapPath left as last error is returned as an HRESULT.
  if (!MapPath(path, &host)) return HRESULT_FROM_WIN32(GetLastError());
  std::error_code ec;
  std::filesystem::create_directories(host, ec);
  // An existing folder counts as success; any host failure is reported as access denied.
  return ec ? HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) : S_OK;
}

// Registration runs during static initialisation; the stored bools are never read.
[[maybe_unused]] const bool kShell32 = RegisterBuiltinModule(
    u"shell32.dll", {
                        {"SHGetKnownFolderPath", 0, ToFarProc(&SHGetKnownFolderPath)},
                        {"SHGetFolderPathW", 0, ToFarProc(&SHGetFolderPathW)},
                    });
[[maybe_unused]] const bool kOle32 = RegisterBuiltinModule(u"ole32.dll", {
                                                                             {"CoTaskMemAlloc", 0, ToFarProc(&CoTaskMemAlloc)},
                                                                             {"CoTaskMemFree", 0, ToFarProc(&CoTaskMemFree)},
                                                                             {"CoInitialize", 0, ToFarProc(&CoInitialize)},
                                                                             {"CoUninitialize", 0, ToFarProc(&CoUninitialize)},
                                                                         });
[[maybe_unused]] const bool kUserEnv = RegisterBuiltinModule(
    u"UserEnv.dll", {{"GetUserProfileDirectoryW", 0, ToFarProc(&GetUserProfileDirectoryW)}});

}  // namespace

int ComInitDepth() { return t_comDepth; }

}  // namespace standin

WINBASEAPI HRESULT WINAPI SHGetKnownFolderPath(REFKNOWNFOLDERID rfid, DWORD dwFlags, HANDLE hToken, PWSTR* ppszPath) {
  if (ppszPath == nullptr) return E_INVALIDARG;
  *ppszPath = nullptr;
  std::u16string user;
  DWORD error = 0;
  if (!standin::UserOfToken(hToken, &user, &error)) return HRESULT_FROM_WIN32(error);
  const standin::KnownFolder* folder = standin::FindKnownFolder(rfid);
  if (folder == nullptr) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  std::u16string path = standin::FolderPath(*folder, user);
  if ((dwFlags & KF_FLAG_CREATE) != 0) {
    HRESULT hr = standin::CreateFolder(path);
    if (FAILED(hr)) return hr;
  }
  // The size includes the terminator, and the caller frees the buffer with CoTaskMemFree.
  auto* copy = static_cast<PWSTR>(CoTaskMemAlloc((path.size() + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return E_OUTOFMEMORY;
  std::memcpy(copy, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  *ppszPath = copy;
  return S_OK;
}

WINBASEAPI HRESULT WINAPI SHGetFolderPathW(HWND, int csidl, HANDLE hToken, DWORD, LPWSTR pszPath) {
  if (pszPath == nullptr) return E_INVALIDARG;
  pszPath[0] = 0;
  std::u16string user;
  DWORD error = 0;
  if (!standin::UserOfToken(hToken, &user, &error)) return HRESULT_FROM_WIN32(error);
  // Strips the flag bits such as CSIDL_FLAG_CREATE so that only the folder number is looked up.
  const standin::KnownFolder* folder = standin::FindCsidlFolder(csidl & ~CSIDL_FLAG_MASK);
  if (folder == nullptr) return E_INVALIDARG;
  std::u16string path = standin::FolderPath(*folder, user);
  // Checked before any folder is created, so a path too long for the caller's MAX_PATH buffer
  // creates nothing.
  if (path.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  if ((csidl & CSIDL_FLAG_CREATE) != 0) {
    HRESULT hr = standin::CreateFolder(path);
    if (FAILED(hr)) return hr;
  }
  std::memcpy(pszPath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return S_OK;
}

// A zero-byte request still gets a one-byte block, so success never returns null.
WINBASEAPI LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb == 0 ? 1 : cb); }

WINBASEAPI void WINAPI CoTaskMemFree(LPVOID pv) { std::free(pv); }

// Post-increment: the thread's first call returns S_OK and nested calls return S_FALSE.
WINBASEAPI HRESULT WINAPI CoInitialize(LPVOID) { return standin::t_comDepth++ == 0 ? S_OK : S_FALSE; }

WINBASEAPI void WINAPI CoUninitialize() {
  // Extra calls without a matching CoInitialize leave the count at zero.
  if (standin::t_comDepth > 0) --standin::t_comDepth;
}

WINBASEAPI BOOL WINAPI GetUserProfileDirectoryW(HANDLE hToken, LPWSTR lpProfileDir, LPDWORD lpcchSize) {
  if (lpcchSize == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string user;
  DWORD error = 0;
  // Unlike the shell calls, a null token here is an error rather than the calling thread's user.
  if (hToken == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!standin::UserOfToken(hToken, &user, &error)) {
    SetLastError(error);
    return FALSE;
  }
  std::u16string path = standin::UserProfileFolder(user);
  DWORD needed = static_cast<DWORD>(path.size() + 1);
  // Size query: for "C:\Users\abc" (12 characters) needed is 13, which is written back with
  // ERROR_INSUFFICIENT_BUFFER.
  if (lpProfileDir == nullptr || *lpcchSize < needed) {
    *lpcchSize = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(lpProfileDir, path.c_str(), needed * sizeof(WCHAR));
  *lpcchSize = needed;
  return TRUE;
}
