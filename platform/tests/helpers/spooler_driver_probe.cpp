// A printer interface DLL for the spooler tests. Its default DEVMODE is a
// public part of 220 bytes followed by 16 private bytes, named after the
// printer; at PRINTER_EVENT_INITIALIZE it writes the printer-data value
// "Initialized", and at a driver upgrade "Upgraded", which need
// administrator access. A converted DEVMODE is the input with the private
// part "PROBECONVERTED.." and one copy more. Every call is logged; ProbeLog
// gives the log while the test keeps the module loaded. While the file
// C:\stall exists, PRINTER_EVENT_INITIALIZE never returns (after writing
// C:\stalled), as the add of a program killed midway.
#include <cstring>
#include <string>

#include "win/files.h"
#include "win/kernel.h"
#include "win/spool.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr WORD kPrivateBytes = 16;
constexpr LONG kDevmodeBytes = sizeof(DEVMODEW) + kPrivateBytes;
std::string g_log;

void Log(const std::string& entry, LPCWSTR name) {
  g_log += entry;
  g_log += ' ';
  for (const char16_t* c = name; c != nullptr && *c != 0; ++c) g_log += static_cast<char>(*c);
  g_log += ';';
}

// Writes a DWORD 1 under the value name with administrator access: false
// (logged) when the printer cannot be opened so.
bool MarkPrinter(LPWSTR printer, const char16_t* value) {
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  if (!OpenPrinterW(printer, &h, &defaults)) {
    Log("open-denied", printer);
    return false;
  }
  DWORD one = 1;
  SetPrinterDataW(h, value, REG_DWORD, reinterpret_cast<BYTE*>(&one), sizeof one);
  ClosePrinter(h);
  return true;
}

void FillDefault(LPCWSTR printer, BYTE* out) {
  std::memset(out, 0, kDevmodeBytes);
  DEVMODEW dm = {};
  for (int i = 0; i < CCHDEVICENAME - 1 && printer[i] != 0; ++i) dm.dmDeviceName[i] = printer[i];
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmDriverExtra = kPrivateBytes;
  dm.dmFields = DM_COPIES;
  dm.dmCopies = 1;
  std::memcpy(out, &dm, sizeof dm);
  std::memcpy(out + sizeof dm, "PROBEPRIVATEPART", kPrivateBytes);
}

}  // namespace

PROBE_EXPORT const char* ProbeLog() { return g_log.c_str(); }

PROBE_EXPORT BOOL DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, LONG* pcbNeeded,
                                    DWORD fMode) {
  Log("convert" + std::to_string(fMode), pPrinterName);
  if (fMode == CDM_CONVERT && pcbNeeded != nullptr && pdmIn != nullptr) {
    if (pdmOut == nullptr || *pcbNeeded < kDevmodeBytes) {
      *pcbNeeded = kDevmodeBytes;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    if (!OpenPrinterW(pPrinterName, &h, &defaults)) {
      Log("open-denied", pPrinterName);
    } else {
      ClosePrinter(h);
    }
    std::memcpy(pdmOut, pdmIn, sizeof(DEVMODEW));
    pdmOut->dmDriverExtra = kPrivateBytes;
    pdmOut->dmCopies = static_cast<short>(pdmIn->dmCopies + 1);
    std::memcpy(reinterpret_cast<BYTE*>(pdmOut) + sizeof(DEVMODEW), "PROBECONVERTED..", kPrivateBytes);
    *pcbNeeded = kDevmodeBytes;
    return TRUE;
  }
  if (pcbNeeded == nullptr || fMode != CDM_DRIVER_DEFAULT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pdmOut == nullptr || *pcbNeeded < kDevmodeBytes) {
    *pcbNeeded = kDevmodeBytes;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  FillDefault(pPrinterName, reinterpret_cast<BYTE*>(pdmOut));
  *pcbNeeded = kDevmodeBytes;
  return TRUE;
}

PROBE_EXPORT BOOL DrvPrinterEvent(LPWSTR pPrinterName, INT event, DWORD, LPARAM) {
  Log("event" + std::to_string(event), pPrinterName);
  if (event == PRINTER_EVENT_INITIALIZE && !MarkPrinter(pPrinterName, u"Initialized")) return FALSE;
  // While C:\stall exists the initialisation never ends, as that of a
  // program killed in the middle of its add; C:\stalled tells that it got
  // there.
  if (event == PRINTER_EVENT_INITIALIZE && GetFileAttributesW(u"C:\\stall") != INVALID_FILE_ATTRIBUTES) {
    HANDLE mark = CreateFileW(u"C:\\stalled", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
    for (;;) Sleep(1000);
  }
  return TRUE;
}

PROBE_EXPORT BOOL DrvUpgradePrinter(DWORD level, LPBYTE info) {
  if (level != 1 || info == nullptr) {
    Log("upgrade" + std::to_string(level), nullptr);
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DRIVER_UPGRADE_INFO_1W upgrade;
  std::memcpy(&upgrade, info, sizeof upgrade);
  Log("upgrade1", upgrade.pPrinterName);
  return MarkPrinter(upgrade.pPrinterName, u"Upgraded") ? TRUE : FALSE;
}

PROBE_EXPORT LONG DrvDocumentProperties(HWND, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                        PDEVMODEW pdmInput, DWORD fMode) {
  Log("docprops" + std::to_string(fMode), pDeviceName);
  if (fMode == 0 || pdmOutput == nullptr) return kDevmodeBytes;
  if (hPrinter == nullptr) return -1;
  if (pdmInput != nullptr && (fMode & DM_IN_BUFFER)) {
    std::memcpy(pdmOutput, pdmInput, kDevmodeBytes);
  } else {
    FillDefault(pDeviceName, reinterpret_cast<BYTE*>(pdmOutput));
  }
  return 1;  // IDOK
}

PROBE_EXPORT DWORD DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD capability, PVOID output,
                                         PDEVMODEW) {
  Log("caps" + std::to_string(capability), pDeviceName);
  if (hPrinter == nullptr) return 0xFFFFFFFFu;
  if (output != nullptr) std::memcpy(output, u"A4", sizeof(u"A4"));
  return 1000u + capability;
}
