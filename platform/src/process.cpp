// Processes: CreateProcessW runs a program found at a Windows path of the
// world (a host executable or a "#!" script) with posix_spawn, never
// through a shell; the process handle is waitable and reports the exit
// code. Also the test control's ChildProcess, a host program with its
// standard input and output connected to the test.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "handles.h"
#include "paths.h"
#include "standin/core.h"
#include "unicode.h"
#include "win/kernel.h"
#include "world.h"

extern char** environ;

namespace standin {
namespace {

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
// Longest "#!" line read from a script.
constexpr size_t kMaxShebang = 256;

// Children whose handles were closed before they ended; reaped later so
// that they do not stay zombies.
std::mutex g_orphansMutex;
std::vector<pid_t> g_orphans;

void ReapOrphans() {
  std::lock_guard<std::mutex> lock(g_orphansMutex);
  for (size_t i = 0; i < g_orphans.size();) {
    int status;
    pid_t r = waitpid(g_orphans[i], &status, WNOHANG);
    if (r == 0) {
      ++i;
    } else {
      g_orphans.erase(g_orphans.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

DWORD ExitCodeOfStatus(int status) {
  if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return static_cast<DWORD>(128 + WTERMSIG(status));
  return 1;
}

struct ProcessObject : KernelObject {
  pid_t pid = -1;
  int pidfd = -1;  // readable once the process ended; -1 when unavailable
  std::mutex lock;
  bool ended = false;
  DWORD exitCode = STILL_ACTIVE;

  ~ProcessObject() override {
    if (pidfd >= 0) close(pidfd);
    if (!Reap()) {
      std::lock_guard<std::mutex> guard(g_orphansMutex);
      g_orphans.push_back(pid);
    }
  }
  ObjectKind Kind() const override { return ObjectKind::Process; }

  // Collects the exit status when the process has ended; true then.
  bool Reap() {
    std::lock_guard<std::mutex> guard(lock);
    if (ended) return true;
    int status;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      ended = true;
      exitCode = ExitCodeOfStatus(status);
    } else if (r < 0 && errno == ECHILD) {
      ended = true;
      exitCode = 1;
    }
    return ended;
  }

  DWORD Wait(DWORD milliseconds) override {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
      if (Reap()) return WAIT_OBJECT_0;
      int64_t remaining = -1;
      if (milliseconds != INFINITE) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        int64_t spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        remaining = static_cast<int64_t>(milliseconds) - spent;
        if (remaining <= 0) return WAIT_TIMEOUT;
      }
      if (pidfd >= 0) {
        pollfd p = {pidfd, POLLIN, 0};
        poll(&p, 1, remaining < 0 || remaining > 1000 ? 1000 : static_cast<int>(remaining));
      } else {
        timespec nap = {0, 5 * 1000000};
        nanosleep(&nap, nullptr);
      }
    }
  }
};

// The host environment for a child: this process's, with STANDIN_ROOT
// naming the current world.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (std::strncmp(*e, "STANDIN_ROOT=", 13) != 0) env.push_back(*e);
  }
  env.push_back("STANDIN_ROOT=" + WorldRoot());
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The program token of a command line: up to the next blank, or between
// quotes when it starts with one (no escapes in it). *rest is where the
// arguments start.
std::u16string ProgramToken(std::u16string_view line, size_t* rest) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  std::u16string token;
  if (i < line.size() && line[i] == u'"') {
    size_t end = line.find(u'"', i + 1);
    if (end == std::u16string_view::npos) end = line.size();
    token = std::u16string(line.substr(i + 1, end - i - 1));
    i = end < line.size() ? end + 1 : end;
  } else {
    size_t end = i;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    token = std::u16string(line.substr(i, end - i));
    i = end;
  }
  *rest = i;
  return token;
}

// Splits the arguments of a command line as the C runtime does: blanks
// separate, double quotes group, 2n backslashes before a quote stand for n
// and the quote groups, 2n+1 stand for n and a literal quote, "" inside
// quotes is a literal quote, other backslashes are literal.
std::vector<std::u16string> SplitArguments(std::u16string_view line) {
  std::vector<std::u16string> args;
  size_t i = 0;
  const size_t n = line.size();
  for (;;) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    std::u16string arg;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(line[i]))) {
      char16_t c = line[i];
      if (c == u'\\') {
        size_t count = 0;
        while (i < n && line[i] == u'\\') {
          ++count;
          ++i;
        }
        if (i < n && line[i] == u'"') {
          arg.append(count / 2, u'\\');
          if (count % 2 == 1) {
            arg += u'"';
            ++i;
          }
        } else {
          arg.append(count, u'\\');
        }
      } else if (c == u'"') {
        if (quoted && i + 1 < n && line[i + 1] == u'"') {
          arg += u'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += c;
        ++i;
      }
    }
    args.push_back(arg);
  }
  return args;
}

bool IsRegularFile(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HasExtension(std::u16string_view name) {
  size_t slash = name.find_last_of(u"\\/");
  size_t dot = name.find_last_of(u'.');
  return dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash);
}

// Finds the host file of a program named on a command line: as given
// (relative names from the current folder), with ".exe" when it has no
// extension, then bare names in the system and Windows folders.
bool FindProgram(const std::u16string& name, bool fromCommandLine, std::string* host) {
  std::vector<std::u16string> candidates = {name};
  if (fromCommandLine && !HasExtension(name)) candidates.push_back(name + u".exe");
  if (fromCommandLine && name.find_first_of(u"\\/:") == std::u16string::npos) {
    for (const std::u16string& dir : {ProfileSystemDir(), ProfileWindowsDir()}) {
      candidates.push_back(dir + u"\\" + name);
      if (!HasExtension(name)) candidates.push_back(dir + u"\\" + name + u".exe");
    }
  }
  DWORD firstError = ERROR_FILE_NOT_FOUND;
  bool mapped = false;
  for (const std::u16string& c : candidates) {
    std::string h;
    if (!MapPath(c, &h)) {
      if (!mapped) firstError = GetLastError();
      continue;
    }
    mapped = true;
    if (IsRegularFile(h)) {
      *host = h;
      return true;
    }
  }
  SetLastError(mapped ? ERROR_FILE_NOT_FOUND : firstError);
  return false;
}

// The host argument vector that runs `host` with `args`: the file itself
// when the host may execute it, else the interpreter of its "#!" line.
// False with the last error set when the file cannot be run.
bool ProgramVector(const std::string& host, const std::vector<std::string>& args, std::vector<std::string>* argv) {
  char head[kMaxShebang + 1] = {};
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  ssize_t got = read(fd, head, kMaxShebang);
  close(fd);
  if (got < 0) got = 0;
  std::string start(head, static_cast<size_t>(got));
  bool script = start.compare(0, 2, "#!") == 0;
  bool elf = start.compare(0, 4, "\x7f" "ELF") == 0;
  if (!script && !elf) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return false;
  }
  argv->clear();
  if (access(host.c_str(), X_OK) != 0) {
    if (!script) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    // A script without the execute bit (copied into the world by a file
    // call) runs through its interpreter, as the kernel would run it.
    std::string line = start.substr(2, start.find('\n') == std::string::npos ? std::string::npos : start.find('\n') - 2);
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos) {
      SetLastError(ERROR_BAD_EXE_FORMAT);
      return false;
    }
    size_t e = line.find_first_of(" \t", b);
    argv->push_back(line.substr(b, e == std::string::npos ? std::string::npos : e - b));
    if (e != std::string::npos) {
      size_t ab = line.find_first_not_of(" \t\r", e);
      size_t ae = line.find_last_not_of(" \t\r");
      if (ab != std::string::npos) argv->push_back(line.substr(ab, ae - ab + 1));
    }
  }
  argv->push_back(host);
  argv->insert(argv->end(), args.begin(), args.end());
  return true;
}

DWORD ErrorOfSpawn(int err) {
  switch (err) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INVALID_FUNCTION;
  }
}

std::mutex g_journalMutex;
std::vector<ProcessStart> g_journal;

}  // namespace

std::vector<ProcessStart> ProcessStarts() {
  std::lock_guard<std::mutex> lock(g_journalMutex);
  return g_journal;
}

void ClearProcessStarts() {
  std::lock_guard<std::mutex> lock(g_journalMutex);
  g_journal.clear();
}

namespace {

void JournalStart(LPCWSTR application, LPCWSTR commandLine, LPCWSTR folder, const STARTUPINFOW* startup) {
  ProcessStart start;
  if (application != nullptr) start.application = application;
  if (commandLine != nullptr) start.commandLine = commandLine;
  if (folder != nullptr) start.folder = folder;
  if (startup != nullptr) {
    start.startupFlags = startup->dwFlags;
    start.showWindow = startup->wShowWindow;
  }
  std::lock_guard<std::mutex> lock(g_journalMutex);
  g_journal.push_back(std::move(start));
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
}

bool ChildProcess::Start(const std::vector<std::string>& argv) {
  if (pid_ > 0 || argv.empty()) return false;
  // The input is a socket so that writing to a child that has gone answers
  // an error instead of raising SIGPIPE in the test.
  int inPair[2];
  int outPipe[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inPair) != 0) return false;
  if (pipe2(outPipe, O_CLOEXEC) != 0) {
    close(inPair[0]);
    close(inPair[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPair[1], 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  std::vector<std::string> args = argv;
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> argp = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(inPair[1]);
  close(outPipe[1]);
  if (rc != 0) {
    close(inPair[0]);
    close(outPipe[0]);
    return false;
  }
  pid_ = pid;
  in_ = inPair[0];
  out_ = outPipe[0];
  return true;
}

bool ChildProcess::ReadLine(std::string* line, int timeoutMs) {
  if (out_ < 0) return false;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    size_t nl = pending_.find('\n');
    if (nl != std::string::npos) {
      *line = pending_.substr(0, nl);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      pending_.erase(0, nl + 1);
      return true;
    }
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    int64_t spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (spent >= timeoutMs) return false;
    pollfd p = {out_, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(timeoutMs - spent));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char buf[512];
    ssize_t got = read(out_, buf, sizeof(buf));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // End of output: a last line without a line end still counts.
      if (pending_.empty()) return false;
      *line = pending_;
      pending_.clear();
      return true;
    }
    pending_.append(buf, static_cast<size_t>(got));
  }
}

bool ChildProcess::WriteLine(const std::string& line) {
  if (in_ < 0) return false;
  std::string data = line + "\n";
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = send(in_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void ChildProcess::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  CloseInput();
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) {
      pid_ = -1;
      return -1;
    }
  }
  pid_ = -1;
  return static_cast<int>(ExitCodeOfStatus(status));
}

}  // namespace standin

WINBASEAPI BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                      LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                      LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                                      DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                                      LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
  // Security attributes, inheritance, creation flags and the start-up
  // record (window placement) have no host meaning and are accepted; the
  // start-up record's show flags go to the journal.
  (void)lpProcessAttributes;
  (void)lpThreadAttributes;
  (void)bInheritHandles;
  (void)dwCreationFlags;
  if (lpProcessInformation == nullptr || lpEnvironment != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  standin::ReapOrphans();
  std::u16string_view line;
  if (lpCommandLine != nullptr) line = std::u16string_view(lpCommandLine, standin::Length16(lpCommandLine));
  bool fromCommandLine = lpApplicationName == nullptr || *lpApplicationName == 0;
  size_t rest = 0;
  std::u16string program;
  if (fromCommandLine) {
    program = standin::ProgramToken(line, &rest);
  } else {
    program = lpApplicationName;
    // By convention the command line starts with the program's name.
    if (!line.empty()) standin::ProgramToken(line, &rest);
  }
  if (program.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string host;
  if (!standin::FindProgram(program, fromCommandLine, &host)) return FALSE;
  std::vector<std::string> args;
  for (const std::u16string& a : standin::SplitArguments(line.substr(rest))) args.push_back(standin::Utf16ToUtf8(a));
  std::vector<std::string> argv;
  if (!standin::ProgramVector(host, args, &argv)) return FALSE;

  std::string folder;
  if (lpCurrentDirectory != nullptr && *lpCurrentDirectory != 0) {
    if (!standin::MapPath(lpCurrentDirectory, &folder)) return FALSE;
    if (!standin::IsFolder(folder)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
  } else {
    std::string current;
    if (standin::MapPath(standin::CurrentFolder(), &current) && standin::IsFolder(current)) folder = current;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<std::string> env = standin::ChildEnvironment();
  std::vector<char*> argp = standin::Pointers(argv);
  std::vector<char*> envp = standin::Pointers(env);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    SetLastError(standin::ErrorOfSpawn(rc));
    return FALSE;
  }
  auto process = std::make_shared<standin::ProcessObject>();
  process->pid = pid;
  process->pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  HANDLE hProcess = standin::InsertHandle(process);
  HANDLE hThread = standin::InsertHandle(process);
  if (hProcess == nullptr || hThread == nullptr) {
    if (hProcess != nullptr) standin::RemoveHandle(hProcess);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  standin::JournalStart(lpApplicationName, lpCommandLine, lpCurrentDirectory, lpStartupInfo);
  lpProcessInformation->hProcess = hProcess;
  lpProcessInformation->hThread = hThread;
  lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
  lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  if (lpExitCode == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hProcess == standin::kCurrentProcess) {
    *lpExitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto process = standin::LookupHandleAs<standin::ProcessObject>(hProcess, standin::ObjectKind::Process);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  process->Reap();
  std::lock_guard<std::mutex> guard(process->lock);
  *lpExitCode = process->exitCode;
  return TRUE;
}

WINBASEAPI BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  auto process = standin::LookupHandleAs<standin::ProcessObject>(hProcess, standin::ObjectKind::Process);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (process->Reap()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  kill(process->pid, SIGKILL);
  int status;
  while (waitpid(process->pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::lock_guard<std::mutex> guard(process->lock);
  process->ended = true;
  process->exitCode = uExitCode;
  return TRUE;
}
