// The module loader and the built-in system modules.
//  - Life of a module: installed under a Windows name, loaded by its path in
//    other letter case, DllMain attach, an entry called, detach at the last
//    free; reference counts and the load/free counts of the test control.
//  - A data-file load runs no code until the module is loaded for code.
//  - Names: the bare-name search order and the ".dll" default.
//  - Failures as Windows reports them (missing file or module made missing,
//    not a module, refused attach, missing entry, unknown handle).
//  - The host program's module and the GetModuleFileNameW size protocol.
//  - Process exit detaches modules still loaded, in reverse load order.
//  - shell32/ole32/UserEnv reached through LoadLibrary and GetProcAddress.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "builtin_modules.h"
#include "standin/loader.h"
#include "standin/world.h"
#include "win/windows.h"

// posix_spawn gets this process's environment, LOADER_PROBE_LOG included, so the child's probes
// log to the same file.
extern char** environ;

namespace {

// The trailing separator lets a file name be appended directly.
const char16_t kDriverFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

// Host path of the built probe library for a tag; the tags used here are "a", "b" and "fail",
// which log as "A", "B" and "FAIL".
std::string ProbeFile(const char* tag) { return std::string(TPLX_BIN_DIR) + "/libloader_probe_" + tag + ".so"; }

// A fresh world whose probe modules log to a file inside it.
class LoaderTest : public ::testing::Test {
 protected:
  // Each test gets a log inside its own world, and ResetModuleCounts makes LoadCount and FreeCount
  // start from zero.
  void SetUp() override {
    log_ = world_.root() + "/probe.log";
    setenv("LOADER_PROBE_LOG", log_.c_str(), 1);
    standin::ResetModuleCounts();
  }
  // The variable is removed so later tests' probes do not log into a world that no longer exists.
  void TearDown() override { unsetenv("LOADER_PROBE_LOG"); }

  // Before any probe has written, the log file does not exist and the result is empty, as
  // DataFileLoadRunsNoCodeUntilLoadedForCode expects.
  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Places the probe library for a tag at a Windows path in the world, failing the test when the
  // install is refused.
  void Install(const char* tag, const std::u16string& windowsPath) {
    ASSERT_TRUE(standin::InstallModule(ProbeFile(tag), windowsPath));
  }

  standin::TempWorld world_;
  std::string log_;
};

// The returned count is the string length, so a failed call gives an empty string.
std::u16string ModulePath(HMODULE module) {
  WCHAR buffer[MAX_PATH];
  DWORD n = GetModuleFileNameW(module, buffer, MAX_PATH);
  return std::u16string(buffer, n);
}

// These match the two exports of the probe module, ProbeAdd and ProbeInstance.
typedef int(WINAPI* ProbeAddProc)(int, int);
typedef HINSTANCE(WINAPI* ProbeInstanceProc)();

// The module is installed in mixed case and loaded with every path component in another case;
// ModulePath then reports the installed spelling.
TEST_F(LoaderTest, ModuleLifeFromAttachToDetach) {
  Install("a", std::u16string(kDriverFolder) + u"ZTProbeA.dll");
  HMODULE h = LoadLibraryW(u"c:\\WINDOWS\\system32\\SPOOL\\Drivers\\X64\\3\\ztprobea.DLL");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Log(), "A attach\n");
  EXPECT_EQ(ModulePath(h), std::u16string(kDriverFolder) + u"ZTProbeA.dll");

  auto add = reinterpret_cast<ProbeAddProc>(GetProcAddress(h, "ProbeAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  auto instance = reinterpret_cast<ProbeInstanceProc>(GetProcAddress(h, "ProbeInstance"));
  ASSERT_NE(instance, nullptr);
  // The HINSTANCE that DllMain received equals the handle LoadLibraryW returned.
  EXPECT_EQ(instance(), h);

  // Only the module's own exports: not a missing name, not a symbol of the
  // stand-in it links, not an ordinal.
  for (const char* name : {"NoSuchEntry", "GetLastError"}) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(h, name), nullptr) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << name;
  }
  // This module resolves no ordinal; built-in modules do, as BuiltinEntriesByOrdinalAndComCounts
  // shows.
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCEA(1)), nullptr);

  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(Log(), "A attach\nA detach\n");
  SetLastError(0);
  // After the last free the handle is unknown: FreeLibrary fails with ERROR_INVALID_HANDLE and
  // GetModuleFileNameW returns 0.
  EXPECT_FALSE(FreeLibrary(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetModuleFileNameW(h, nullptr, 0), 0u);
}

TEST_F(LoaderTest, ReferenceCounts) {
  std::u16string path = std::u16string(kDriverFolder) + u"ZTPROBEA.DLL";
  Install("a", path);
  HMODULE first = LoadLibraryW(path.c_str());
  ASSERT_NE(first, nullptr);
  // A module already loaded is found again by its bare name, ".dll" implied.
  HMODULE second = LoadLibraryW(u"ztprobea");
  EXPECT_EQ(second, first);
  EXPECT_EQ(GetModuleHandleW(u"ZTPROBEA.dll"), first);
  EXPECT_EQ(GetModuleHandleW(path.c_str()), first);
  // Both loads are counted against one module, whether it was found by full path or by bare name.
  EXPECT_EQ(standin::LoadCount(u"ztprobea.dll"), 2);

  // The first free leaves one reference, so no detach is logged and entries still resolve.
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(Log(), "A attach\n");
  EXPECT_NE(GetProcAddress(first, "ProbeAdd"), nullptr);
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(Log(), "A attach\nA detach\n");
  // The frees are looked up by the full path here and the loads by the bare name, and both find
  // the same counts.
  EXPECT_EQ(standin::FreeCount(path), 2);
  EXPECT_EQ(GetModuleHandleW(u"ZTPROBEA.dll"), nullptr);
}

TEST_F(LoaderTest, DataFileLoadRunsNoCodeUntilLoadedForCode) {
  std::u16string path = std::u16string(kDriverFolder) + u"ZTPROBEA.DLL";
  Install("a", path);
  // A data-file load maps the module without attaching it and resolves no entry.
  HMODULE data = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(GetProcAddress(data, "ProbeAdd"), nullptr);
  // Loading it for code returns the same handle and only now runs the attach; two frees are then
  // needed before the detach.
  HMODULE code = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  EXPECT_EQ(code, data);
  EXPECT_EQ(Log(), "A attach\n");
  EXPECT_NE(GetProcAddress(code, "ProbeAdd"), nullptr);
  EXPECT_TRUE(FreeLibrary(code));
  EXPECT_TRUE(FreeLibrary(data));
  EXPECT_EQ(Log(), "A attach\nA detach\n");
}

// Each name is installed in two candidate folders, so where it is found shows which folder comes
// first: the host program's folder before Windows, System32 before Windows, Windows before PATH.
TEST_F(LoaderTest, BareNamesSearchHostSystemWindowsFoldersThenPath) {
  standin::SetProfileValue("host_image", "C:\\Program Files\\Host\\host.exe");
  Install("a", u"C:\\Windows\\ZTPROBE.DLL");
  Install("b", u"C:\\Program Files\\Host\\ZTPROBE.DLL");
  Install("b", u"C:\\Windows\\System32\\ZTSYS.DLL");
  Install("a", u"C:\\Windows\\ZTSYS.DLL");
  Install("a", u"C:\\Windows\\ZTWIN.DLL");
  Install("b", u"C:\\Tools\\ZTWIN.DLL");
  // ZTPATH lives only in a folder whose name contains ';', reachable only through the quoted PATH
  // entry.
  Install("b", u"C:\\Other;Folder\\ZTPATH.DLL");
  // The empty PATH entry is skipped, and the quotes keep the semicolon inside one folder name.
  ASSERT_TRUE(SetEnvironmentVariableW(u"PATH", u"C:\\Tools;;\"C:\\Other;Folder\""));
  struct Case {
    const char16_t* name;
    const char16_t* foundAt;
  } cases[] = {
      {u"ztprobe.dll", u"C:\\Program Files\\Host\\ZTPROBE.DLL"},
      {u"ZTSYS", u"C:\\Windows\\System32\\ZTSYS.DLL"},
      {u"ztwin.dll", u"C:\\Windows\\ZTWIN.DLL"},
      {u"ztpath", u"C:\\Other;Folder\\ZTPATH.DLL"},
  };
  for (const Case& c : cases) {
    HMODULE h = LoadLibraryW(c.name);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ModulePath(h), std::u16string(c.foundAt));
    // Each module is freed so the next case loads afresh.
    EXPECT_TRUE(FreeLibrary(h));
  }
}

TEST_F(LoaderTest, FailuresAsWindowsReportsThem) {
  Install("a", std::u16string(kDriverFolder) + u"ZTPROBEA.DLL");
  Install("fail", std::u16string(kDriverFolder) + u"ZTFAIL.DLL");
  // A host file with plain text stands where a module is searched, so its load fails with
  // ERROR_BAD_EXE_FORMAT.
  std::ofstream(standin::HostPathOf(u"C:\\Windows\\System32\\notcode.dll")) << "not a module";
  // The missing marks are set in one case and spelling, and the loads use others: "ZTProbeA.dll"
  // blocks a lowercase full path, and "shell32" blocks "SHELL32.DLL".
  standin::SetModuleMissing("ZTProbeA.dll", true);
  standin::SetModuleMissing("shell32", true);
  struct Case {
    const char16_t* name;
    DWORD error;
  } cases[] = {
      {u"C:\\Windows\\System32\\nothere.dll", ERROR_MOD_NOT_FOUND},
      {u"nothere", ERROR_MOD_NOT_FOUND},
      {u"C:\\Windows\\System32\\spool.", ERROR_MOD_NOT_FOUND},  // a folder
      {u"notcode.dll", ERROR_BAD_EXE_FORMAT},
      {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZTFAIL.DLL", ERROR_DLL_INIT_FAILED},
      {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ztprobea.dll", ERROR_MOD_NOT_FOUND},
      {u"SHELL32.DLL", ERROR_MOD_NOT_FOUND},
      {u"C:\\Windows\\..\\..\\escape.dll", ERROR_ACCESS_DENIED},
      {u"", ERROR_INVALID_PARAMETER},
  };
  // Clearing the error first ties each expected code to this load; the failure message shows the
  // host path the name maps to.
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(c.name), nullptr) << standin::HostPathOf(c.name);
    EXPECT_EQ(GetLastError(), c.error) << standin::HostPathOf(c.name);
  }
  // The refused attach was followed by its detach, and nothing stays loaded.
  EXPECT_EQ(Log(), "FAIL attach\nFAIL detach\n");
  // After the refused attach, the module is not left loaded.
  EXPECT_EQ(GetModuleHandleW(u"ZTFAIL.DLL"), nullptr);

  // Clearing the mark in another case lifts it; shell32 stays missing.
  standin::SetModuleMissing("ztprobea.dll", false);
  HMODULE h = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ztprobea.dll");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(LoadLibraryW(u"shell32.dll"), nullptr);
}

TEST_F(LoaderTest, HostModuleAndFileNameSizeProtocol) {
  // With no name, or with the null module, the loader reports the host image, which defaults to
  // spoolsv.exe; changing host_image changes the path at once.
  HMODULE host = GetModuleHandleW(nullptr);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(ModulePath(nullptr), u"C:\\Windows\\System32\\spoolsv.exe");
  EXPECT_EQ(ModulePath(host), u"C:\\Windows\\System32\\spoolsv.exe");
  EXPECT_EQ(GetModuleHandleW(u"SPOOLSV.EXE"), host);
  standin::SetProfileValue("host_image", "C:\\Windows\\explorer.exe");
  EXPECT_EQ(ModulePath(nullptr), u"C:\\Windows\\explorer.exe");

  // "C:\Windows\explorer.exe" has 23 characters.
  struct Case {
    DWORD size;
    DWORD result;
    DWORD error;
    const char16_t* text;
  } cases[] = {
      {0, 0, ERROR_INSUFFICIENT_BUFFER, u"#"},
      {4, 4, ERROR_INSUFFICIENT_BUFFER, u"C:\\"},
      {23, 23, ERROR_INSUFFICIENT_BUFFER, u"C:\\Windows\\explorer.ex"},
      {24, 23, 0, u"C:\\Windows\\explorer.exe"},
  };
  // With a buffer too small, the call writes size-1 characters and a terminator, returns size and
  // sets ERROR_INSUFFICIENT_BUFFER; with room for the terminator it returns the length without it.
  // Size 4 gives "C:\" and 4; size 24 gives all 23 characters and 23.
  for (const Case& c : cases) {
    WCHAR buffer[32];
    // The '#' seed shows that size 0 writes nothing.
    buffer[0] = u'#';
    buffer[1] = 0;
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, c.size), c.result) << c.size;
    EXPECT_EQ(GetLastError(), c.error) << c.size;
    EXPECT_EQ(std::u16string(buffer), std::u16string(c.text)) << c.size;
  }
  // Freeing the host module's handle succeeds.
  EXPECT_TRUE(FreeLibrary(host));
}

// The child loads A by bare name, then B by full path, and exits without freeing. The
// "detach-exit" lines show that DllMain got a non-null reserved pointer, B before A.
TEST_F(LoaderTest, ProcessExitDetachesInReverseLoadOrder) {
  Install("a", u"C:\\Windows\\ZTPROBEA.DLL");
  Install("b", u"C:\\Windows\\ZTPROBEB.DLL");
  std::string program = std::string(TPLX_BIN_DIR) + "/loader_exit_probe";
  char* argv[] = {program.data(), const_cast<char*>("ztprobea"), const_cast<char*>("C:\\Windows\\ztprobeb.dll"),
                  nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  // Status 0 means both loads in the child succeeded.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Log(), "A attach\nB attach\nB detach-exit\nA detach-exit\n");
}

// shell32 and ole32 are built in: reported under System32 without being installed, and the
// uppercase full path returns the same handle, which is why shell32 is freed twice below.
TEST_F(LoaderTest, ShellFoldersThroughLoadLibrary) {
  HMODULE shell = LoadLibraryW(u"shell32.dll");
  HMODULE ole = LoadLibraryA("OLE32.DLL");
  ASSERT_NE(shell, nullptr);
  ASSERT_NE(ole, nullptr);
  EXPECT_EQ(ModulePath(shell), u"C:\\Windows\\System32\\shell32.dll");
  EXPECT_EQ(LoadLibraryW(u"C:\\WINDOWS\\SYSTEM32\\SHELL32.DLL"), shell);
  auto known = reinterpret_cast<PFN_SHGetKnownFolderPath>(GetProcAddress(shell, "SHGetKnownFolderPath"));
  auto byCsidl = reinterpret_cast<PFN_SHGetFolderPathW>(GetProcAddress(shell, "SHGetFolderPathW"));
  auto memFree = reinterpret_cast<PFN_CoTaskMemFree>(GetProcAddress(ole, "CoTaskMemFree"));
  ASSERT_NE(known, nullptr);
  ASSERT_NE(byCsidl, nullptr);
  ASSERT_NE(memFree, nullptr);
  // CoTaskMemFree is reached only through ole32; shell32 does not export it.
  EXPECT_EQ(GetProcAddress(shell, "CoTaskMemFree"), nullptr);

  // The user profile value becomes the user folder name in the paths below.
  standin::SetProfileValue("user", "alice");
  struct Case {
    const KNOWNFOLDERID* id;
    int csidl;
    const char16_t* path;
  } cases[] = {
      {&FOLDERID_LocalAppDataLow, -1, u"C:\\Users\\alice\\AppData\\LocalLow"},
      {&FOLDERID_LocalAppData, CSIDL_LOCAL_APPDATA, u"C:\\Users\\alice\\AppData\\Local"},
      {&FOLDERID_RoamingAppData, CSIDL_APPDATA, u"C:\\Users\\alice\\AppData\\Roaming"},
      {&FOLDERID_Documents, CSIDL_PERSONAL, u"C:\\Users\\alice\\Documents"},
      {&FOLDERID_ProgramData, CSIDL_COMMON_APPDATA, u"C:\\ProgramData"},
  };
  for (const Case& c : cases) {
    PWSTR path = nullptr;
    ASSERT_EQ(known(*c.id, 0, nullptr, &path), S_OK);
    EXPECT_EQ(std::u16string(path), std::u16string(c.path));
    // The known-folder string is released with ole32's CoTaskMemFree.
    memFree(path);
    // LocalAppDataLow has no CSIDL, marked -1, so only its known-folder path is checked.
    if (c.csidl < 0) continue;
    WCHAR buffer[MAX_PATH];
    ASSERT_EQ(byCsidl(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, buffer), S_OK);
    EXPECT_EQ(std::u16string(buffer), std::u16string(c.path));
  }
  // The output is seeded with a non-null value, showing that an unknown id sets it to null.
  PWSTR none = reinterpret_cast<PWSTR>(1);
  EXPECT_EQ(known(GUID{1, 2, 3, {4}}, 0, nullptr, &none), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(none, nullptr);
  WCHAR buffer[MAX_PATH];
  // An unknown CSIDL gives E_INVALIDARG.
  EXPECT_EQ(byCsidl(nullptr, 0x7f, nullptr, 0, buffer), E_INVALIDARG);

  // KF_FLAG_CREATE makes the folder.
  PWSTR made = nullptr;
  ASSERT_EQ(known(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &made), S_OK);
  memFree(made);
  EXPECT_TRUE(std::filesystem::is_directory(standin::HostPathOf(u"C:\\Users\\alice\\AppData\\Roaming")));

  EXPECT_TRUE(FreeLibrary(shell));
  EXPECT_TRUE(FreeLibrary(shell));
  EXPECT_TRUE(FreeLibrary(ole));
  // Equal counts mean every load was matched by a free, looked up under different spellings of the
  // name.
  EXPECT_EQ(standin::LoadCount(u"shell32.dll"), standin::FreeCount(u"SHELL32"));
}

// The cases show that a short or missing buffer reports the needed 13 characters. A token without
// TOKEN_QUERY, a made-up handle or null fails while leaving the size at 64.
TEST_F(LoaderTest, UserProfileFolderThroughLoadLibrary) {
  standin::SetProfileValue("user", "bob");
  HMODULE userenv = LoadLibraryW(u"userenv.dll");
  ASSERT_NE(userenv, nullptr);
  auto profile =
      reinterpret_cast<PFN_GetUserProfileDirectoryW>(GetProcAddress(userenv, "GetUserProfileDirectoryW"));
  ASSERT_NE(profile, nullptr);
  HANDLE token = nullptr;
  HANDLE noQuery = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE, &noQuery));

  // "C:\Users\bob" needs 13 characters with its terminator.
  struct Case {
    HANDLE token;
    bool buffer;
    DWORD size;
    BOOL result;
    DWORD error;
    DWORD sizeAfter;
  } cases[] = {
      {token, false, 0, FALSE, ERROR_INSUFFICIENT_BUFFER, 13},
      {token, true, 12, FALSE, ERROR_INSUFFICIENT_BUFFER, 13},
      {token, true, 13, TRUE, 0, 13},
      {noQuery, true, 64, FALSE, ERROR_ACCESS_DENIED, 64},
      {reinterpret_cast<HANDLE>(0x1234), true, 64, FALSE, ERROR_INVALID_HANDLE, 64},
      {nullptr, true, 64, FALSE, ERROR_INVALID_HANDLE, 64},
  };
  for (const Case& c : cases) {
    // The zeroed buffer shows that failed calls write nothing.
    WCHAR buffer[64] = {};
    DWORD size = c.size;
    SetLastError(0);
    EXPECT_EQ(profile(c.token, c.buffer ? buffer : nullptr, &size), c.result) << c.size;
    EXPECT_EQ(GetLastError(), c.error) << c.size;
    EXPECT_EQ(size, c.sizeAfter) << c.size;
    EXPECT_EQ(std::u16string(buffer), c.result ? u"C:\\Users\\bob" : u"") << c.size;
  }

  // A thread that runs as the spooler gets the system profile.
  HANDLE client = RevertToPrinterSelf();
  ASSERT_NE(client, nullptr);
  HANDLE system = nullptr;
  // This token, opened while reverted, reports the system profile, unlike the earlier token, which
  // reports bob's folder.
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &system));
  WCHAR buffer[64];
  DWORD size = 64;
  EXPECT_TRUE(profile(system, buffer, &size));
  EXPECT_EQ(std::u16string(buffer), u"C:\\Windows\\System32\\config\\systemprofile");
  // The client token from RevertToPrinterSelf switches the thread back.
  EXPECT_TRUE(ImpersonatePrinterClient(client));

  for (HANDLE h : {token, noQuery, system}) EXPECT_TRUE(CloseHandle(h));
  EXPECT_TRUE(FreeLibrary(userenv));
  EXPECT_EQ(standin::LoadCount(u"UserEnv.dll"), standin::FreeCount(u"userenv"));
}

TEST_F(LoaderTest, BuiltinEntriesByOrdinalAndComCounts) {
  // The built-in module maps one entry, both by the name "Entry" and by ordinal 15, to
  // CoInitialize; ordinal 16 is unknown.
  standin::RegisterBuiltinModule(u"ordtest.dll", {{"Entry", 15, standin::ToFarProc(&CoInitialize)}});
  HMODULE h = LoadLibraryW(u"ORDTEST.DLL");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCEA(15)), standin::ToFarProc(&CoInitialize));
  EXPECT_EQ(GetProcAddress(h, "Entry"), standin::ToFarProc(&CoInitialize));
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCEA(16)), nullptr);
  EXPECT_TRUE(FreeLibrary(h));

  // The first CoInitialize gives S_OK and a nested one S_FALSE, so the depth is 2; the third
  // CoUninitialize leaves the depth at 0.
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(standin::ComInitDepth(), 2);
  CoUninitialize();
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(standin::ComInitDepth(), 0);
}

}  // namespace
