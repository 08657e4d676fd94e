// A test double of the printer's interface DLL ZTAEE130 for the constraint
// DLL's tests: the stand-in spooler loads it for DocumentPropertiesW and
// DeviceCapabilitiesW as it would load the real one. Its DEVMODE is the
// public part named after the printer followed by 16 private bytes; with
// DM_IN_BUFFER the caller's public fields dmCopies and dmOrientation are
// taken over. Every call is counted; DoubleCallCount gives the count while
// the module is loaded.
#include <atomic>
#include <cstring>

#include "win/windows.h"

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr WORD kPrivateBytes = 16;
constexpr LONG kDevmodeBytes = sizeof(DEVMODEW) + kPrivateBytes;
constexpr DWORD kCapabilityUnknown = 0xFFFFFFFFu;
// The answer of a done DocumentProperties call (the dialog's OK).
constexpr LONG kIdOk = 1;
std::atomic<int> g_calls{0};

void FillDefault(LPCWSTR printer, BYTE* out) {
  std::memset(out, 0, kDevmodeBytes);
  DEVMODEW dm = {};
  for (int i = 0; i < CCHDEVICENAME - 1 && printer != nullptr && printer[i] != 0; ++i) dm.dmDeviceName[i] = printer[i];
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmDriverExtra = kPrivateBytes;
  dm.dmFields = DM_COPIES | DM_ORIENTATION;
  dm.dmCopies = 1;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  std::memcpy(out, &dm, sizeof dm);
  std::memcpy(out + sizeof dm, "DOUBLEPRIVATEPRT", kPrivateBytes);
}

}  // namespace

DOUBLE_EXPORT int DoubleCallCount() { return g_calls.load(); }

DOUBLE_EXPORT LONG WINAPI DrvDocumentProperties(HWND, HANDLE, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                                PDEVMODEW pdmInput, DWORD fMode) {
  ++g_calls;
  if (fMode == 0) return kDevmodeBytes;
  if ((fMode & DM_OUT_BUFFER) == 0) return kIdOk;
  if (pdmOutput == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto* out = reinterpret_cast<BYTE*>(pdmOutput);
  FillDefault(pDeviceName, out);
  if ((fMode & DM_IN_BUFFER) != 0 && pdmInput != nullptr && pdmInput->dmSize >= sizeof(DEVMODEW)) {
    DEVMODEW dm;
    std::memcpy(&dm, out, sizeof dm);
    if ((pdmInput->dmFields & DM_COPIES) != 0) dm.dmCopies = pdmInput->dmCopies;
    if ((pdmInput->dmFields & DM_ORIENTATION) != 0) dm.dmOrientation = pdmInput->dmOrientation;
    std::memcpy(out, &dm, sizeof dm);
  }
  return kIdOk;
}

DOUBLE_EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE, LPWSTR, WORD, PVOID, PDEVMODEW) {
  ++g_calls;
  return kCapabilityUnknown;
}
