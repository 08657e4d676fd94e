// Windows version and platform questions.
#include "context/os_version.h"

#include <atomic>

namespace {

// Per-process answers: 0 not yet known, 1 yes, 2 no.
constexpr int kUnknown = 0;
constexpr int kYes = 1;
constexpr int kNo = 2;

// Shared per-process answers; concurrent first callers may each query, but they store the same
// result.
std::atomic<int> gNt5State{kUnknown};
std::atomic<int> gWin9xState{kUnknown};

int StateAnswer(int state) { return state == kYes ? 1 : 0; }

}  // namespace

BOOL GetOsVersion(OSVERSIONINFOW* info) {
  if (info == nullptr) return FALSE;
  // GetVersionExW reads this size field to know which structure it was given, so it must be set
  // first.
  info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  return GetVersionExW(info);
}

int IsNt5OrLater() {
  int state = gNt5State.load();
  if (state == kUnknown) {
    OSVERSIONINFOW info = {};
    // A failed query is stored as kNo too, so it is not retried until ResetOsVersionAnswers clears
    // the state.
    state = GetOsVersion(&info) && info.dwMajorVersion >= 5 ? kYes : kNo;
    gNt5State.store(state);
  }
  return StateAnswer(state);
}

// Not cached; every call queries again. Example: 5.1 returns 0 at the minor check, while 5.2 needs
// the extended query below.
int IsServer2003OrLater() {
  OSVERSIONINFOW info = {};
  if (!GetOsVersion(&info)) return 0;
  if (info.dwMajorVersion <= 4) return 0;
  if (info.dwMajorVersion >= 6) return 1;
  if (info.dwMinorVersion <= 1) return 0;
  OSVERSIONINFOEXW extended = {};
  extended.dwOSVersionInfoSize = sizeof(extended);
  // A second query is needed because only OSVERSIONINFOEXW carries wProductType.
  if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&extended))) return 0;
  return extended.wProductType != VER_NT_WORKSTATION ? 1 : 0;
}

int IsVistaOrLater() {
  OSVERSIONINFOW info = {};
  // Major 5 gives 0 and major 6 gives 1.
  return GetOsVersion(&info) && info.dwMajorVersion > 5 ? 1 : 0;
}

int IsWin9x() {
  // The image sizes ask this on every access; the platform of a process
  // never changes, so it is asked once.
  int state = gWin9xState.load();
  if (state == kUnknown) {
    OSVERSIONINFOW info = {};
    state = GetOsVersion(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? kYes : kNo;
    gWin9xState.store(state);
  }
  return StateAnswer(state);
}

int IsWin98OrLater9x() {
  OSVERSIONINFOW info = {};
  // A 9x minor version of 0 gives 0; any other minor gives 1.
  return GetOsVersion(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && info.dwMinorVersion != 0 ? 1
                                                                                                            : 0;
}

void ResetOsVersionAnswers() {
  gNt5State.store(kUnknown);
  gWin9xState.store(kUnknown);
}
