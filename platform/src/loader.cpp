// The module loader: Windows module names and paths resolved in the world,
// shared objects loaded with dlopen, built-in system modules answered from
// the registry, reference counts, DllMain attach and detach.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "builtin_modules.h"
#include "modules.h"
#include "paths.h"
#include "standin/loader.h"
#include "unicode.h"
#include "win/kernel.h"
#include "win/loader.h"
#include "win/strings.h"
#include "world.h"

namespace standin {
namespace {

struct Module {
  std::u16string windowsPath;  // full path, in the case stored in the world
  std::u16string fileName;     // last component of windowsPath
  std::string hostPath;        // "" for built-in modules
  void* dl = nullptr;          // dlopen handle of a shared object
  link_map* map = nullptr;     // its link map, to tell its own symbols
  const BuiltinModule* builtin = nullptr;
  DLLMAIN_PROC dllMain = nullptr;
  const STANDIN_RESOURCE_TABLE* resources = nullptr;
  int refs = 0;
  bool attached = false;   // loaded for code (DllMain attach answered TRUE)
  bool unloading = false;  // last reference gone, detach running
  bool threadCalls = true;
};

// The host program's own module (GetModuleHandleW(nullptr)). Its path comes
// from the profile at each call; its symbols are the main program's.
struct HostModule {
  bool probed = false;
  const STANDIN_RESOURCE_TABLE* resources = nullptr;
};

struct LoaderState {
  // Recursive: DllMain runs under the lock and may load other modules, as
  // it may under the Windows loader lock.
  std::recursive_mutex mutex;
  std::vector<Module*> modules;  // in load order
  HostModule host;
  std::map<std::u16string, int> loads;  // by upper-cased file name
  std::map<std::u16string, int> frees;
};

// Never destroyed: modules may be freed or detached while the process
// exits, after other static objects are gone.
LoaderState& State() {
  static LoaderState* state = new LoaderState;
  return *state;
}

HMODULE ToHandle(Module* m) { return reinterpret_cast<HMODULE>(m); }

// The host program's module handle: an address no module record can have.
HMODULE HostHandle() { return reinterpret_cast<HMODULE>(&State().host); }

// The record of a handle; a module whose detach is running is still found
// (DllMain may query its own module), but is never handed out again.
Module* FindLoaded(LoaderState& s, HMODULE h) {
  for (Module* m : s.modules) {
    if (ToHandle(m) == h) return m;
  }
  return nullptr;
}

std::u16string UpperName(std::u16string_view s) {
  std::u16string r;
  for (char16_t c : s) r += FoldUpper(c);
  return r;
}

size_t FileNameStart(std::u16string_view path) {
  size_t pos = path.find_last_of(u"\\/");
  if (pos != std::u16string_view::npos) return pos + 1;
  if (path.size() >= 2 && path[1] == u':') return 2;
  return 0;
}

std::u16string FileNamePart(std::u16string_view path) {
  return std::u16string(path.substr(FileNameStart(path)));
}

// A bare module name is searched; anything with a folder or drive is a path.
bool IsBareName(std::u16string_view name) { return FileNameStart(name) == 0; }

// The Windows rule for module names: a file name without an extension gets
// ".dll"; a trailing dot says "no extension" and is dropped.
std::u16string WithDefaultExtension(std::u16string_view name) {
  std::u16string r(name);
  size_t start = FileNameStart(r);
  if (r.size() > start && r.back() == u'.') {
    while (r.size() > start && r.back() == u'.') r.pop_back();
    return r;
  }
  if (r.find(u'.', start) == std::u16string::npos) r += u".dll";
  return r;
}

std::u16string HostImagePath() {
  std::string configured = ProfileString("host_image", "");
  if (!configured.empty()) return Utf8ToUtf16(configured);
  return ProfileSystemDir() + u"\\spoolsv.exe";
}

std::u16string FolderOf(const std::u16string& path) {
  size_t pos = path.find_last_of(u"\\/");
  return pos == std::u16string::npos ? std::u16string() : path.substr(0, pos);
}

std::vector<std::u16string> SplitList(std::u16string_view list) {
  std::vector<std::u16string> items;
  std::u16string cur;
  for (char16_t c : list) {
    if (c == u';') {
      if (!cur.empty()) items.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) items.push_back(cur);
  return items;
}

// Modules reported missing are kept in the machine profile, so that a
// fresh world starts with none and processes started on the world agree.
std::vector<std::u16string> MissingModules() {
  return SplitList(Utf8ToUtf16(ProfileString("missing_modules", "")));
}

bool IsModuleMissing(std::u16string_view fileName) {
  for (const std::u16string& m : MissingModules()) {
    if (EqualNoCase(m, fileName)) return true;
  }
  return false;
}

bool IsRegularFile(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folders of the process's PATH (';' between them, quotes allowed).
std::vector<std::u16string> PathFolders() {
  DWORD needed = GetEnvironmentVariableW(u"PATH", nullptr, 0);
  if (needed == 0) return {};
  std::u16string value(needed, u'\0');
  DWORD got = GetEnvironmentVariableW(u"PATH", value.data(), needed);
  if (got == 0 || got >= needed) return {};
  value.resize(got);
  std::vector<std::u16string> folders;
  std::u16string folder;
  bool quoted = false;
  for (char16_t c : value) {
    if (c == u'"') {
      quoted = !quoted;
    } else if (c == u';' && !quoted) {
      if (!folder.empty()) folders.push_back(folder);
      folder.clear();
    } else {
      folder += c;
    }
  }
  if (!folder.empty()) folders.push_back(folder);
  return folders;
}

// Folders searched for a bare name, in the Windows order.
std::vector<std::u16string> SearchFolders() {
  std::vector<std::u16string> folders;
  folders.push_back(FolderOf(HostImagePath()));
  folders.push_back(ProfileSystemDir());
  folders.push_back(ProfileWindowsDir());
  for (std::u16string& folder : PathFolders()) folders.push_back(std::move(folder));
  return folders;
}

// Where a module name leads: a built-in module or a file of the world.
struct Resolved {
  const BuiltinModule* builtin = nullptr;
  Module* loaded = nullptr;  // a module already loaded under this bare name
  std::string hostPath;
  std::u16string fileName;
};

bool ResolveModule(LoaderState& s, std::u16string_view name, Resolved* out) {
  std::u16string withExt = WithDefaultExtension(name);
  out->fileName = FileNamePart(withExt);
  if (out->fileName.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return false;
  }
  if (IsModuleMissing(out->fileName)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return false;
  }
  if (IsBareName(withExt)) {
    out->builtin = FindBuiltinModule(out->fileName);
    if (out->builtin != nullptr) return true;
    // Windows takes a module already loaded under the same name first.
    for (Module* m : s.modules) {
      if (!m->unloading && m->builtin == nullptr && EqualNoCase(m->fileName, out->fileName)) {
        out->loaded = m;
        return true;
      }
    }
    for (const std::u16string& folder : SearchFolders()) {
      std::string host;
      if (folder.empty() || !MapPath(folder + u"\\" + withExt, &host)) continue;
      if (IsRegularFile(host)) {
        out->hostPath = host;
        return true;
      }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return false;
  }
  std::u16string full;
  if (!FullWindowsPath(withExt, &full)) return false;
  const BuiltinModule* builtin = FindBuiltinModule(out->fileName);
  if (builtin != nullptr && EqualNoCase(FolderOf(full), ProfileSystemDir())) {
    out->builtin = builtin;
    return true;
  }
  if (!MapPath(full, &out->hostPath)) return false;
  if (!IsRegularFile(out->hostPath)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return false;
  }
  return true;
}

// A symbol defined by the object itself (dlsym would also answer symbols
// of the object's dependencies, which Windows never exports for it).
void* OwnSymbol(void* dl, link_map* map, const char* name) {
  dlerror();
  void* address = dlsym(dl, name);
  if (address == nullptr) return nullptr;
  Dl_info info;
  void* owner = nullptr;
  if (dladdr1(address, &info, &owner, RTLD_DL_LINKMAP) == 0) return nullptr;
  return static_cast<link_map*>(owner) == map ? address : nullptr;
}

const STANDIN_RESOURCE_TABLE* ResourceTableOf(void* dl, link_map* map) {
  auto* table = static_cast<const STANDIN_RESOURCE_TABLE*>(OwnSymbol(dl, map, "StandinResources"));
  if (table == nullptr || table->magic != STANDIN_RESOURCE_MAGIC) return nullptr;
  if (table->count != 0 && table->entries == nullptr) return nullptr;
  return table;
}

bool HasElfMagic(const std::string& hostPath) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char magic[4] = {};
  ssize_t got = read(fd, magic, sizeof magic);
  close(fd);
  return got == 4 && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
}

// The Windows error for a shared object that dlopen refused.
DWORD LoadErrorOf(const char* message) {
  std::string text = message != nullptr ? message : "";
  if (text.find("undefined symbol") != std::string::npos) return ERROR_PROC_NOT_FOUND;
  if (text.find("cannot open shared object file") != std::string::npos) return ERROR_MOD_NOT_FOUND;
  return ERROR_BAD_EXE_FORMAT;
}

void CountLoad(LoaderState& s, const Module& m) { ++s.loads[UpperName(m.fileName)]; }

// Process exit: modules still loaded are detached in reverse load order.
// It is registered again after every new shared object, so that it runs
// before the static destructors of every module loaded so far; once run it
// finds nothing more to do.
void DetachAtExit() {
  LoaderState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  for (auto it = s.modules.rbegin(); it != s.modules.rend(); ++it) {
    Module* m = *it;
    if (!m->attached) continue;
    m->attached = false;
    if (m->dllMain != nullptr) m->dllMain(ToHandle(m), DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1));
  }
}

// Calls DllMain(DLL_PROCESS_ATTACH); a FALSE answer is followed by the
// detach call, as Windows does.
bool Attach(Module* m) {
  m->attached = true;
  if (m->dllMain == nullptr) return true;
  if (m->dllMain(ToHandle(m), DLL_PROCESS_ATTACH, nullptr)) return true;
  m->dllMain(ToHandle(m), DLL_PROCESS_DETACH, nullptr);
  m->attached = false;
  return false;
}

void Unload(LoaderState& s, Module* m) {
  m->unloading = true;
  if (m->attached && m->dllMain != nullptr) m->dllMain(ToHandle(m), DLL_PROCESS_DETACH, nullptr);
  m->attached = false;
  for (auto it = s.modules.begin(); it != s.modules.end(); ++it) {
    if (*it == m) {
      s.modules.erase(it);
      break;
    }
  }
  if (m->dl != nullptr) dlclose(m->dl);
  delete m;
}

HMODULE LoadBuiltin(LoaderState& s, const BuiltinModule* b) {
  for (Module* m : s.modules) {
    if (m->builtin == b && !m->unloading) {
      ++m->refs;
      CountLoad(s, *m);
      return ToHandle(m);
    }
  }
  auto* m = new Module;
  m->builtin = b;
  m->fileName = b->name;
  m->windowsPath = ProfileSystemDir() + u"\\" + b->name;
  m->resources = b->resources;
  m->refs = 1;
  m->attached = true;
  s.modules.push_back(m);
  CountLoad(s, *m);
  return ToHandle(m);
}

// One more reference to a loaded module; a module loaded as data so far
// is attached when it is now loaded for code.
HMODULE AddReference(LoaderState& s, Module* m, bool asData) {
  if (!asData && !m->attached && !Attach(m)) {
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  ++m->refs;
  CountLoad(s, *m);
  return ToHandle(m);
}

HMODULE LoadSharedObject(LoaderState& s, const std::string& hostPath, bool asData) {
  for (Module* m : s.modules) {
    if (!m->unloading && m->hostPath == hostPath) return AddReference(s, m, asData);
  }
  if (!HasElfMagic(hostPath)) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  void* dl = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (dl == nullptr) {
    SetLastError(LoadErrorOf(dlerror()));
    return nullptr;
  }
  // Another world path of the same file (a hard link) is the same module.
  for (Module* m : s.modules) {
    if (!m->unloading && m->dl == dl) {
      dlclose(dl);
      return AddReference(s, m, asData);
    }
  }
  link_map* map = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
    dlclose(dl);
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  auto* m = new Module;
  m->hostPath = hostPath;
  m->windowsPath = HostToWindowsPath(hostPath);
  m->fileName = FileNamePart(m->windowsPath);
  m->dl = dl;
  m->map = map;
  m->dllMain = reinterpret_cast<DLLMAIN_PROC>(OwnSymbol(dl, map, "DllMain"));
  m->resources = ResourceTableOf(dl, map);
  m->refs = 1;
  // Listed before DllMain runs, so that it can query its own module.
  s.modules.push_back(m);
  if (!asData && !Attach(m)) {
    s.modules.pop_back();
    dlclose(dl);
    delete m;
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  std::atexit(DetachAtExit);
  CountLoad(s, *m);
  return ToHandle(m);
}

HMODULE LoadModule(LPCWSTR name, bool asData) {
  if (name == nullptr || *name == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LoaderState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Resolved r;
  if (!ResolveModule(s, name, &r)) return nullptr;
  if (r.builtin != nullptr) return LoadBuiltin(s, r.builtin);
  if (r.loaded != nullptr) return AddReference(s, r.loaded, asData);
  return LoadSharedObject(s, r.hostPath, asData);
}

// A module name in the ANSI code page as UTF-16; false when it does not
// convert.
bool AnsiModuleName(LPCSTR name, std::u16string* out) {
  int needed = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  if (needed <= 0) return false;
  out->resize(static_cast<size_t>(needed));
  if (MultiByteToWideChar(CP_ACP, 0, name, -1, out->data(), needed) != needed) return false;
  out->pop_back();  // the terminator
  return true;
}

const STANDIN_RESOURCE_TABLE* HostResources(LoaderState& s) {
  if (!s.host.probed) {
    s.host.probed = true;
    void* self = dlopen(nullptr, RTLD_NOW);
    link_map* map = nullptr;
    if (self != nullptr && dlinfo(self, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) {
      s.host.resources = ResourceTableOf(self, map);
    }
  }
  return s.host.resources;
}

int CountOf(const std::map<std::u16string, int>& counts, const std::u16string& name) {
  auto it = counts.find(UpperName(FileNamePart(WithDefaultExtension(name))));
  return it == counts.end() ? 0 : it->second;
}

}  // namespace

bool ModuleResourceTable(HMODULE module, const STANDIN_RESOURCE_TABLE** table) {
  LoaderState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (module == nullptr || module == HostHandle()) {
    *table = HostResources(s);
    return true;
  }
  Module* m = FindLoaded(s, module);
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  *table = m->resources;
  return true;
}

// ---- Test control.

void SetModuleMissing(const std::string& name, bool missing) {
  std::u16string fileName = FileNamePart(WithDefaultExtension(Utf8ToUtf16(name)));
  std::u16string joined;
  for (const std::u16string& m : MissingModules()) {
    if (EqualNoCase(m, fileName)) continue;
    joined += (joined.empty() ? u"" : u";") + m;
  }
  if (missing) joined += (joined.empty() ? u"" : u";") + fileName;
  ProfileSet("missing_modules", Utf16ToUtf8(joined));
}

int LoadCount(const std::u16string& name) {
  LoaderState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  return CountOf(s.loads, name);
}

int FreeCount(const std::u16string& name) {
  LoaderState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  return CountOf(s.frees, name);
}

void ResetModuleCounts() {
  LoaderState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.loads.clear();
  s.frees.clear();
}

bool InstallModule(const std::string& hostFile, const std::u16string& windowsPath) {
  std::string target;
  if (!MapPath(windowsPath, &target)) return false;
  std::error_code ec;
  std::filesystem::path to(target);
  std::filesystem::create_directories(to.parent_path(), ec);
  if (ec) return false;
  // Copied beside the target and renamed over it: a module that is loaded
  // from the old file keeps its own copy.
  std::filesystem::path temp = to;
  temp += ".install-" + std::to_string(getpid());
  std::filesystem::copy_file(hostFile, temp, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return false;
  std::filesystem::rename(temp, to, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace standin

using standin::LoaderState;
using standin::Module;

WINBASEAPI HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) { return standin::LoadModule(lpLibFileName, false); }

WINBASEAPI HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
  if (lpLibFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string name;
  if (!standin::AnsiModuleName(lpLibFileName, &name)) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  return standin::LoadModule(name.c_str(), false);
}

WINBASEAPI HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  if (hFile != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return standin::LoadModule(lpLibFileName, (dwFlags & LOAD_LIBRARY_AS_DATAFILE) != 0);
}

WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  LoaderState& s = standin::State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (hModule == nullptr || hModule == standin::HostHandle()) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  Module* m = standin::FindLoaded(s, hModule);
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  FARPROC proc = nullptr;
  bool byName = (reinterpret_cast<uintptr_t>(lpProcName) >> 16) != 0;
  if (m->builtin != nullptr) {
    proc = standin::FindBuiltinEntry(*m->builtin, lpProcName);
  } else if (byName && m->attached) {
    proc = reinterpret_cast<FARPROC>(standin::OwnSymbol(m->dl, m->map, lpProcName));
  }
  if (proc == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
  return proc;
}

WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  LoaderState& s = standin::State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (hLibModule == standin::HostHandle()) return TRUE;
  Module* m = standin::FindLoaded(s, hLibModule);
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (m->unloading) return TRUE;
  ++s.frees[standin::UpperName(m->fileName)];
  if (--m->refs == 0) standin::Unload(s, m);
  return TRUE;
}

WINBASEAPI HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  if (lpModuleName == nullptr) return standin::HostHandle();
  std::u16string name = standin::WithDefaultExtension(lpModuleName);
  LoaderState& s = standin::State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  bool bare = standin::IsBareName(name);
  std::u16string full;
  if (!bare && !standin::FullWindowsPath(name, &full)) return nullptr;
  for (Module* m : s.modules) {
    if (m->unloading) continue;
    if (bare ? standin::EqualNoCase(m->fileName, name) : standin::EqualNoCase(m->windowsPath, full)) {
      return standin::ToHandle(m);
    }
  }
  std::u16string host = standin::HostImagePath();
  if (bare ? standin::EqualNoCase(standin::FileNamePart(host), name) : standin::EqualNoCase(host, full)) {
    return standin::HostHandle();
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

WINBASEAPI DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  if (lpFilename == nullptr && nSize != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string path;
  {
    LoaderState& s = standin::State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (hModule == nullptr || hModule == standin::HostHandle()) {
      path = standin::HostImagePath();
    } else {
      Module* m = standin::FindLoaded(s, hModule);
      if (m == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
      }
      path = m->windowsPath;
    }
  }
  if (nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() >= nSize) {
    std::memcpy(lpFilename, path.data(), (nSize - 1) * sizeof(WCHAR));
    lpFilename[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  std::memcpy(lpFilename, path.data(), path.size() * sizeof(WCHAR));
  lpFilename[path.size()] = 0;
  return static_cast<DWORD>(path.size());
}

WINBASEAPI BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule) {
  LoaderState& s = standin::State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Module* m = standin::FindLoaded(s, hLibModule);
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  m->threadCalls = false;
  return TRUE;
}
