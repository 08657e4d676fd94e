// Named-mutex subcommands of worldprobe.
#include <string>

#include "probe.h"
#include "win/kernel.h"

namespace probe {
namespace {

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

bool Acquired(DWORD result) { return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED; }

HANDLE CreateNamed(const std::string& name) {
  std::u16string wide = Wide(name);
  HANDLE h = CreateMutexW(nullptr, FALSE, wide.c_str());
  if (h == nullptr) Say("create failed " + std::to_string(GetLastError()));
  return h;
}

}  // namespace

int MutexHold(const Args& args) {
  uint32_t ms = 0;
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
  if (args.size() < 2 || !ParseMilliseconds(args[1], &ms)) return 2;
  std::u16string wide = Wide(args[0]);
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
  return 0;
}

}  // namespace probe
