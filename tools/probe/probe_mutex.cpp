// Named-mutex subcommands of worldprobe.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "probe.h"
#include "standin/core.h"
#include "win/kernel.h"

namespace probe {
namespace {

// Must run straight after the wait, because the failed case reads GetLastError and a later call
// could change it.
std::string ResultName(DWORD result) {
  switch (result) {
    case WAIT_OBJECT_0:
      return "object";
    case WAIT_ABANDONED:
      return "abandoned";
    case WAIT_TIMEOUT:
      return "timeout";
    default:
      return "failed " + std::to_string(GetLastError());
  }
}

// An abandoned wait also hands the caller ownership, so both results must be released.
bool Acquired(DWORD result) { return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED; }

// With an initial owner of FALSE, this makes the mutex under that name or opens the existing one,
// and only a later wait takes it. A failure is reported here, so callers just return 1.
HANDLE CreateNamed(const std::string& name) {
  std::u16string wide = Wide(name);
  HANDLE h = CreateMutexW(nullptr, FALSE, wide.c_str());
  if (h == nullptr) Say("create failed " + std::to_string(GetLastError()));
  return h;
}

}  // namespace

int MutexHold(const Args& args) {
  uint32_t ms = 0;
  // The optional second argument is the hold time; without it, the hold ends on a line or the end
  // of standard input.
  if (args.empty() || (args.size() > 1 && !ParseMilliseconds(args[1], &ms))) return 2;
  HANDLE h = CreateNamed(args[0]);
  if (h == nullptr) return 1;
  DWORD result = WaitForSingleObject(h, INFINITE);
  Say("owned " + ResultName(result));
  if (!Acquired(result)) return 1;
  if (args.size() > 1) {
    Sleep(ms);
  } else {
    AwaitInput();
  }
  // The mutex is released before the handle closes, so the next waiter gets it as object rather
  // than abandoned.
  BOOL released = ReleaseMutex(h);
  CloseHandle(h);
  Say(released ? "released" : "release failed " + std::to_string(GetLastError()));
  return released ? 0 : 1;
}

int MutexHoldExit(const Args& args) {
  if (args.empty()) return 2;
  HANDLE h = CreateNamed(args[0]);
  if (h == nullptr) return 1;
  DWORD result = WaitForSingleObject(h, INFINITE);
  Say("owned " + ResultName(result));
  // Ends while owning the mutex: the next waiter finds it abandoned.
  return Acquired(result) ? 0 : 1;
}

int MutexTry(const Args& args) {
  uint32_t ms = 0;
  if (args.size() < 2 || args.size() > 3 || !ParseMilliseconds(args[1], &ms)) return 2;
  if (args.size() == 3) {
    if (args[2] != "die-on-wake") return 2;
    standin::SetMutexWakeHook(DieNow);
  }
  std::u16string wide = Wide(args[0]);
  // Opens without creating. SYNCHRONIZE allows the wait and MUTEX_MODIFY_STATE allows the release.
  HANDLE h = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, wide.c_str());
  if (h == nullptr) {
    Say("missing " + std::to_string(GetLastError()));
    return 1;
  }
  Say("waiting");
  DWORD result = WaitForSingleObject(h, ms);
  Say("wait " + ResultName(result));
  if (Acquired(result)) ReleaseMutex(h);
  CloseHandle(h);
  // The exit code is 0 whatever the wait gave; the result appears only in the "wait" line.
  return 0;
}

int MutexCount(const Args& args) {
  if (args.size() != 3 || args[2].empty() || args[2].size() > 6 ||
      args[2].find_first_not_of("0123456789") != std::string::npos) {
    return 2;
  }
  int takes = std::stoi(args[2]);
  // The counter file is opened before the mutex, so a missing file leaves no mutex handle to
  // close.
  int fd = open(args[1].c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    Say("no counter file");
    return 1;
  }
  HANDLE h = CreateNamed(args[0]);
  if (h == nullptr) {
    close(fd);
    return 1;
  }
  int counted = 0;
  for (; counted < takes; ++counted) {
    DWORD result = WaitForSingleObject(h, INFINITE);
    // Only WAIT_OBJECT_0 counts: an abandoned or failed wait ends the loop, reported by its result
    // name.
    if (result != WAIT_OBJECT_0) {
      Say("wait " + ResultName(result));
      break;
    }
    // Read, add one, write back: only exclusion keeps the sum exact.
    char text[24] = {};
    // Reads at most 23 bytes so the text stays terminated, and an empty or unreadable file counts
    // as 0. For example, "41\n" becomes "42\n", written back at offset 0.
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    long value = n > 0 ? std::strtol(text, nullptr, 10) : 0;
    std::string next = std::to_string(value + 1) + "\n";
    bool written = pwrite(fd, next.data(), next.size(), 0) == static_cast<ssize_t>(next.size());
    // Released before the write's result is checked, so a failing write never leaves the mutex
    // held.
    ReleaseMutex(h);
    if (!written) {
      Say("write failed");
      break;
    }
  }
  CloseHandle(h);
  close(fd);
  if (counted == takes) Say("counted " + std::to_string(counted));
  return counted == takes ? 0 : 1;
}

}  // namespace probe
