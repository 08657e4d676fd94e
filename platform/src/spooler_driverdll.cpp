// Calls from the stand-in spooler into a printer's interface DLL (the
// driver's config file), as the operating system makes them: the default
// DEVMODE and the printer events when a printer is added or deleted, and
// DocumentPropertiesW and DeviceCapabilitiesW forwarded to the DLL.
#include <cstring>

#include "spooler_handle.h"
#include "spooler_store.h"
#include "win/kernel.h"
#include "win/loader.h"
#include "win/spool.h"

namespace standin::spool {
namespace {

// The interface DLL's entries, as the operating system calls them.
typedef BOOL(WINAPI* DrvConvertDevModeProc)(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut,
                                            LONG* pcbNeeded, DWORD fMode);
typedef BOOL(WINAPI* DrvPrinterEventProc)(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
typedef LONG(WINAPI* DrvDocumentPropertiesProc)(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                PDEVMODEW pdmOutput, PDEVMODEW pdmInput, DWORD fMode);
typedef DWORD(WINAPI* DrvDeviceCapabilitiesProc)(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap,
                                                 PVOID pvOutput, PDEVMODEW pDevMode);

// Largest default DEVMODE the spooler takes from a driver.
constexpr LONG kMaxDevmodeBytes = 0xFFFF * 2;

// Loads the interface DLL of a printer's driver; null with the loader's
// last error, or ERROR_UNKNOWN_PRINTER_DRIVER when the driver is gone.
HMODULE LoadConfigDll(const PrinterRecord& p) {
  DriverRecord d;
  if (!FindDriver(p.driver, kDefaultEnvironment, &d)) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return nullptr;
  }
  std::u16string path = DriverFolderPath(d.environment, d.version) + d.configFile;
  return LoadLibraryW(path.c_str());
}

template <class Proc>
Proc Entry(HMODULE module, const char* name) {
  return reinterpret_cast<Proc>(GetProcAddress(module, name));
}

// Runs the driver's code as the spooler does: under the spooler's own
// identity, an administrator, whoever asked; the caller's identity is back
// afterwards.
class SpoolerIdentityScope {
 public:
  SpoolerIdentityScope() : client_(RevertToPrinterSelf()) {}
  ~SpoolerIdentityScope() {
    if (client_ != nullptr) ImpersonatePrinterClient(client_);
  }
  SpoolerIdentityScope(const SpoolerIdentityScope&) = delete;
  SpoolerIdentityScope& operator=(const SpoolerIdentityScope&) = delete;

 private:
  HANDLE client_;
};

// Asks the driver for its default DEVMODE through the two-call protocol
// of DrvConvertDevMode; empty when it gives none or a malformed one.
std::vector<uint8_t> DriverDefaultDevmode(DrvConvertDevModeProc convert, std::u16string name) {
  LONG size = 0;
  if (convert(name.data(), nullptr, nullptr, &size, CDM_DRIVER_DEFAULT) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || size < static_cast<LONG>(offsetof(DEVMODEW, dmFields) + 4) ||
      size > kMaxDevmodeBytes) {
    return {};
  }
  std::vector<uint8_t> devmode(static_cast<size_t>(size), 0);
  LONG given = size;
  if (!convert(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(devmode.data()), &given, CDM_DRIVER_DEFAULT)) {
    return {};
  }
  WORD dmSize = 0;
  WORD dmExtra = 0;
  std::memcpy(&dmSize, devmode.data() + offsetof(DEVMODEW, dmSize), sizeof dmSize);
  std::memcpy(&dmExtra, devmode.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof dmExtra);
  size_t total = size_t(dmSize) + dmExtra;
  if (dmSize < offsetof(DEVMODEW, dmFields) + 4 || total > devmode.size()) return {};
  devmode.resize(total);
  return devmode;
}

// The printer of a handle, or of a name when the handle is null (then
// opened here and closed by the caller through *opened).
bool ResolvePrinter(HANDLE hPrinter, LPCWSTR name, PrinterRecord* p, HANDLE* handle, HANDLE* opened) {
  *opened = nullptr;
  if (hPrinter != nullptr) {
    *handle = hPrinter;
    return PrinterOfHandle(hPrinter, p);
  }
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!OpenPrinterW(const_cast<LPWSTR>(name), opened, nullptr)) return false;
  *handle = *opened;
  if (!PrinterOfHandle(*opened, p)) {
    ClosePrinter(*opened);
    *opened = nullptr;
    return false;
  }
  return true;
}

}  // namespace

void InitializePrinterFromDriver(const PrinterRecord& p) {
  HMODULE module = LoadConfigDll(p);
  if (module == nullptr) return;
  std::u16string name = FullPrinterName(p);
  {
    SpoolerIdentityScope spooler;
    if (auto convert = Entry<DrvConvertDevModeProc>(module, "DrvConvertDevMode")) {
      std::vector<uint8_t> devmode = DriverDefaultDevmode(convert, name);
      if (!devmode.empty()) {
        StoreLock lock;
        PrinterRecord still;
        if (lock.ok() && LoadPrinter(p.id, &still)) SaveDevmode(p.id, devmode);
      }
    }
    if (auto event = Entry<DrvPrinterEventProc>(module, "DrvPrinterEvent")) {
      event(name.data(), p.server.empty() ? PRINTER_EVENT_INITIALIZE : PRINTER_EVENT_ADD_CONNECTION, 0, 0);
    }
  }
  FreeLibrary(module);
}

void NotifyDriverOfDeletion(const PrinterRecord& p) {
  HMODULE module = LoadConfigDll(p);
  if (module == nullptr) return;
  std::u16string name = FullPrinterName(p);
  {
    SpoolerIdentityScope spooler;
    if (auto event = Entry<DrvPrinterEventProc>(module, "DrvPrinterEvent")) {
      event(name.data(), p.server.empty() ? PRINTER_EVENT_DELETE : PRINTER_EVENT_DELETE_CONNECTION, 0, 0);
    }
  }
  FreeLibrary(module);
}

}  // namespace standin::spool

using namespace standin::spool;

WINBASEAPI LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                           PDEVMODEW pDevModeInput, DWORD fMode) {
  PrinterRecord p;
  HANDLE handle = nullptr;
  HANDLE opened = nullptr;
  if (!ResolvePrinter(hPrinter, pDeviceName, &p, &handle, &opened)) return -1;
  LONG result = -1;
  HMODULE module = LoadConfigDll(p);
  if (module != nullptr) {
    if (auto entry = Entry<DrvDocumentPropertiesProc>(module, "DrvDocumentProperties")) {
      std::u16string name = pDeviceName != nullptr ? std::u16string(pDeviceName) : FullPrinterName(p);
      result = entry(hWnd, handle, name.data(), pDevModeOutput, pDevModeInput, fMode);
    }
    DWORD error = GetLastError();
    FreeLibrary(module);
    SetLastError(error);
  }
  if (opened != nullptr) {
    DWORD error = GetLastError();
    ClosePrinter(opened);
    SetLastError(error);
  }
  return result;
}

WINBASEAPI int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput,
                                          const DEVMODEW* pDevMode) {
  (void)pPort;  // the printer's own port is used, as on Windows
  PrinterRecord p;
  HANDLE handle = nullptr;
  HANDLE opened = nullptr;
  if (!ResolvePrinter(nullptr, pDevice, &p, &handle, &opened)) return -1;
  int result = -1;
  HMODULE module = LoadConfigDll(p);
  if (module != nullptr) {
    if (auto entry = Entry<DrvDeviceCapabilitiesProc>(module, "DrvDeviceCapabilities")) {
      std::u16string name(pDevice);
      result = static_cast<int>(
          entry(handle, name.data(), fwCapability, pOutput, const_cast<PDEVMODEW>(pDevMode)));
    }
    DWORD error = GetLastError();
    FreeLibrary(module);
    SetLastError(error);
  }
  DWORD error = GetLastError();
  ClosePrinter(opened);
  SetLastError(error);
  return result;
}
