// CreateProcessW. Groups:
// - Runs: a "#!" script at a Windows path of the world (with or without
//   the execute bit), named by the application name or by the command
//   line (quoted, or without its ".exe"); arguments split by the C
//   runtime's quoting rules; the working folder mapped; the exit code read
//   after waiting on the process handle.
// - Running: a timed wait times out, the exit code is STILL_ACTIVE until
//   the process ends, TerminateProcess sets it.
// - Refused: missing programs, files that are not programs, missing
//   working folders and paths that would leave the world.
// - Journal: a start is recorded as the caller gave it (application,
//   command line, folder, start-up flags and show flag), and the recording
//   test program writes its line in the world once it has run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "standin/core.h"
#include "standin/world.h"
#include "win/kernel.h"

namespace {

// Writes a host file at the place of a Windows path of the world.
std::string Place(const std::u16string& windowsPath, const std::string& text, bool executable) {
  std::string host = standin::HostPathOf(windowsPath);
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  std::ofstream(host, std::ios::binary) << text;
  chmod(host.c_str(), executable ? 0755 : 0644);
  return host;
}

std::string ReadAll(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs to the end; the exit code, or -1 when it did not start.
long RunToEnd(const char16_t* app, const char16_t* commandLine, const char16_t* folder) {
  std::u16string line = commandLine == nullptr ? u"" : commandLine;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(app, commandLine == nullptr ? nullptr : line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder, &si, &pi)) {
    return -1;
  }
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<long>(code);
}

const char kReport[] =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '[%s]' \"$a\"; done > args.txt\n"
    "pwd -P > folder.txt\n"
    "exit 7\n";

TEST(Process, RunsScriptsOfTheWorld) {
  standin::TempWorld world;
  Place(u"C:\\Tools\\report.sh", kReport, false);
  Place(u"C:\\Tools\\exec.sh", kReport, true);
  Place(u"C:\\Program Files\\Tplx\\report.exe", kReport, false);
  std::filesystem::create_directories(standin::HostPathOf(u"C:\\Work"));
  struct Row {
    const char* name;
    const char16_t* app;
    const char16_t* line;
    const char* args;
  } rows[] = {
      {"application name, no execute bit", u"c:\\tools\\REPORT.SH", u"report.sh \"two words\" a\\\\\\\"b \"\" c\"d\"e",
       "[two words][a\\\"b][][cde]"},
      {"application name, execute bit", u"C:\\Tools\\exec.sh", u"exec.sh x y", "[x][y]"},
      {"application name, no command line", u"C:\\Tools\\report.sh", nullptr, ""},
      {"quoted program on the command line", nullptr, u"\"C:\\Program Files\\Tplx\\report.exe\" p", "[p]"},
      {"command line without .exe", nullptr, u"\"C:\\Program Files\\Tplx\\report\" q", "[q]"},
  };
  std::string work = standin::HostPathOf(u"C:\\Work");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove(work + "/args.txt");
    ASSERT_EQ(RunToEnd(r.app, r.line, u"C:\\Work"), 7);
    EXPECT_EQ(ReadAll(work + "/args.txt"), r.args);
    EXPECT_EQ(ReadAll(work + "/folder.txt"), std::filesystem::canonical(work).string() + "\n");
  }
}

TEST(Process, RunningProcess) {
  standin::TempWorld world;
  Place(u"C:\\Tools\\wait.sh", "#!/bin/sh\nexec sleep 60\n", false);
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(u"C:\\Tools\\wait.sh", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_NE(pi.dwProcessId, 0u);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 50), WAIT_TIMEOUT);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  ASSERT_TRUE(TerminateProcess(pi.hProcess, 3));
  EXPECT_EQ(WaitForSingleObject(pi.hThread, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 3u);
  EXPECT_FALSE(TerminateProcess(pi.hProcess, 4));  // already ended
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

TEST(Process, Refused) {
  standin::TempWorld world;
  Place(u"C:\\Tools\\notes.txt", "just text\n", true);
  Place(u"C:\\Tools\\report.sh", kReport, false);
  struct Row {
    const char* name;
    const char16_t* app;
    const char16_t* folder;
    DWORD error;
  } rows[] = {
      {"missing program", u"C:\\Tools\\missing.exe", nullptr, ERROR_FILE_NOT_FOUND},
      {"a folder", u"C:\\Tools", nullptr, ERROR_FILE_NOT_FOUND},
      {"not a program", u"C:\\Tools\\notes.txt", nullptr, ERROR_BAD_EXE_FORMAT},
      {"missing working folder", u"C:\\Tools\\report.sh", u"C:\\Nowhere", ERROR_DIRECTORY},
      {"outside the world", u"C:\\..\\..\\..\\bin\\sh", nullptr, ERROR_ACCESS_DENIED},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    SetLastError(0);
    EXPECT_FALSE(CreateProcessW(r.app, nullptr, nullptr, nullptr, FALSE, 0, nullptr, r.folder, &si, &pi));
    EXPECT_EQ(GetLastError(), r.error);
  }
}

TEST(Process, JournalOfStarts) {
  standin::TempWorld world;
  std::filesystem::create_directories(standin::HostPathOf(u"C:\\Work"));
  Place(u"C:\\Tools\\record.exe", ReadAll(TPLX_SOURCE_DIR "/platform/tests/helpers/record_start.sh"), false);
  standin::ClearProcessStarts();
  ASSERT_EQ(RunToEnd(u"C:\\Tools\\record.exe", u"record.exe one", u"C:\\Work"), 0);
  std::vector<standin::ProcessStart> starts = standin::ProcessStarts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].application, u"C:\\Tools\\record.exe");
  EXPECT_EQ(starts[0].commandLine, u"record.exe one");
  EXPECT_EQ(starts[0].folder, u"C:\\Work");
  EXPECT_EQ(starts[0].startupFlags, STARTF_USESHOWWINDOW);
  EXPECT_EQ(starts[0].showWindow, SW_HIDE);
  std::string work = std::filesystem::canonical(standin::HostPathOf(u"C:\\Work")).string();
  EXPECT_EQ(ReadAll(standin::HostPathOf(u"C:\\started.log")), "record.exe|" + work + "|one\n");
  standin::ClearProcessStarts();
  EXPECT_TRUE(standin::ProcessStarts().empty());
}

}  // namespace
