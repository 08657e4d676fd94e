// Calls from the stand-in spooler into a printer's interface DLL (the
// driver's config file), as the operating system makes them: the default
// DEVMODE and the printer events when a printer is added or deleted, the
// upgrade and DEVMODE conversion when its driver is replaced, and
// DocumentPropertiesW and DeviceCapabilitiesW forwarded to the DLL. What
// could not be called is noted for the host programs to tell.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "spooler_handle.h"
#include "spooler_store.h"
#include "standin/spooler.h"
#include "win/kernel.h"
#include "win/loader.h"
#include "win/spool.h"

namespace standin::spool {
namespace {

// The interface DLL's entries, as the operating system calls them.
typedef BOOL(WINAPI* DrvConvertDevModeProc)(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut,
                                            LONG* pcbNeeded, DWORD fMode);
typedef BOOL(WINAPI* DrvPrinterEventProc)(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
typedef BOOL(WINAPI* DrvUpgradePrinterProc)(DWORD Level, LPBYTE pDriverUpgradeInfo);
typedef LONG(WINAPI* DrvDocumentPropertiesProc)(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                PDEVMODEW pdmOutput, PDEVMODEW pdmInput, DWORD fMode);
typedef DWORD(WINAPI* DrvDeviceCapabilitiesProc)(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap,
                                                 PVOID pvOutput, PDEVMODEW pDevMode);

// Largest default DEVMODE the spooler takes from a driver.
constexpr LONG kMaxDevmodeBytes = 0xFFFF * 2;

// The notes of this process's driver calls, taken by TakeDriverCallNotes;
// a process that never takes them keeps only the latest.
constexpr size_t kMostNotes = 64;
std::mutex gNotesGuard;
std::vector<std::string> gNotes;

void Note(const std::string& line) {
  std::lock_guard<std::mutex> hold(gNotesGuard);
  if (gNotes.size() >= kMostNotes) gNotes.erase(gNotes.begin());
  gNotes.push_back(line);
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Loads the interface DLL of a printer's driver; null with the loader's
// last error, or ERROR_UNKNOWN_PRINTER_DRIVER when the driver is gone.
// `configFile` gets the DLL's file name when the driver is known.
HMODULE LoadConfigDll(const PrinterRecord& p, std::u16string* configFile = nullptr) {
  DriverRecord d;
  if (!FindDriver(p.driver, kDefaultEnvironment, &d)) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return nullptr;
  }
  if (configFile != nullptr) *configFile = d.configFile;
  std::u16string path = DriverFolderPath(d.environment, d.version) + d.configFile;
  return LoadLibraryW(path.c_str());
}

// The DLL of a printer's driver for an event; null (noted) when it does
// not load.
HMODULE LoadConfigDllForEvent(const PrinterRecord& p, std::u16string* configFile, const char* what) {
  HMODULE module = LoadConfigDll(p, configFile);
  if (module == nullptr) {
    DWORD error = GetLastError();
    Note((configFile->empty() ? std::string("the driver's interface DLL") : Narrow(*configFile)) +
         " could not be loaded (error " + std::to_string(error) + "): " + what + " of " +
         Narrow(FullPrinterName(p)) + " skipped");
    SetLastError(error);
  }
  return module;
}

template <class Proc>
Proc Entry(HMODULE module, const char* name) {
  return reinterpret_cast<Proc>(GetProcAddress(module, name));
}

// The entry, or null with a note that the DLL does not export it.
template <class Proc>
Proc EntryOrNote(HMODULE module, const std::u16string& configFile, const char* name) {
  Proc entry = Entry<Proc>(module, name);
  if (entry == nullptr) Note(Narrow(configFile) + " does not export " + name + ": skipped");
  return entry;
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

// The DEVMODE a driver answered, cut to its own size (dmSize +
// dmDriverExtra); empty when it is too short for its header or claims more
// than it gave.
std::vector<uint8_t> TrimmedDevmode(std::vector<uint8_t> devmode) {
  if (devmode.size() < offsetof(DEVMODEW, dmFields) + 4) return {};
  WORD dmSize = 0;
  WORD dmExtra = 0;
  std::memcpy(&dmSize, devmode.data() + offsetof(DEVMODEW, dmSize), sizeof dmSize);
  std::memcpy(&dmExtra, devmode.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof dmExtra);
  size_t total = size_t(dmSize) + dmExtra;
  if (dmSize < offsetof(DEVMODEW, dmFields) + 4 || total > devmode.size()) return {};
  devmode.resize(total);
  return devmode;
}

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
  return TrimmedDevmode(std::move(devmode));
}

// Asks the driver to convert a stored DEVMODE (CDM_CONVERT): an output
// buffer of the stored size first, and once more of the size the driver
// asks for when that is too small; empty when it converts nothing or
// answers a malformed DEVMODE.
std::vector<uint8_t> ConvertedDevmode(DrvConvertDevModeProc convert, std::u16string name,
                                      const std::vector<uint8_t>& stored) {
  std::vector<uint8_t> in = stored;
  LONG size = static_cast<LONG>(stored.size());
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::vector<uint8_t> out(static_cast<size_t>(size), 0);
    LONG given = size;
    SetLastError(ERROR_SUCCESS);
    if (convert(name.data(), reinterpret_cast<PDEVMODEW>(in.data()), reinterpret_cast<PDEVMODEW>(out.data()),
                &given, CDM_CONVERT)) {
      if (given > 0 && given < size) out.resize(static_cast<size_t>(given));
      return TrimmedDevmode(std::move(out));
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || given <= size || given > kMaxDevmodeBytes) return {};
    size = given;
  }
  return {};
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
  std::u16string config;
  HMODULE module = LoadConfigDllForEvent(p, &config, "the new printer's default DEVMODE and event");
  if (module == nullptr) return;
  std::u16string name = FullPrinterName(p);
  {
    SpoolerIdentityScope spooler;
    if (auto convert = EntryOrNote<DrvConvertDevModeProc>(module, config, "DrvConvertDevMode")) {
      std::vector<uint8_t> devmode = DriverDefaultDevmode(convert, name);
      if (!devmode.empty()) {
        StoreLock lock;
        PrinterRecord still;
        if (lock.ok() && LoadPrinter(p.id, &still)) SaveDevmode(p.id, devmode);
      }
    }
    if (auto event = EntryOrNote<DrvPrinterEventProc>(module, config, "DrvPrinterEvent")) {
      event(name.data(), p.server.empty() ? PRINTER_EVENT_INITIALIZE : PRINTER_EVENT_ADD_CONNECTION, 0, 0);
    }
  }
  FreeLibrary(module);
}

void NotifyDriverOfDeletion(const PrinterRecord& p) {
  std::u16string config;
  HMODULE module = LoadConfigDllForEvent(p, &config, "the delete event");
  if (module == nullptr) return;
  std::u16string name = FullPrinterName(p);
  {
    SpoolerIdentityScope spooler;
    if (auto event = EntryOrNote<DrvPrinterEventProc>(module, config, "DrvPrinterEvent")) {
      event(name.data(), p.server.empty() ? PRINTER_EVENT_DELETE : PRINTER_EVENT_DELETE_CONNECTION, 0, 0);
    }
  }
  FreeLibrary(module);
}

void UpgradePrintersOfDriver(const DriverRecord& d) {
  std::u16string folder = DriverFolderPath(d.environment, d.version);
  for (const PrinterRecord& p : LoadPrinters()) {
    if (!SameName(p.driver, d.name)) continue;
    std::u16string config;
    HMODULE module = LoadConfigDllForEvent(p, &config, "the driver upgrade");
    if (module == nullptr) continue;
    std::u16string name = FullPrinterName(p);
    {
      SpoolerIdentityScope spooler;
      if (auto upgrade = EntryOrNote<DrvUpgradePrinterProc>(module, config, "DrvUpgradePrinter")) {
        DRIVER_UPGRADE_INFO_1W info = {name.data(), folder.data()};
        upgrade(1, reinterpret_cast<LPBYTE>(&info));
      }
      std::shared_ptr<const std::vector<uint8_t>> stored = LoadDevmode(p.id);
      if (stored != nullptr && !stored->empty()) {
        if (auto convert = EntryOrNote<DrvConvertDevModeProc>(module, config, "DrvConvertDevMode")) {
          std::vector<uint8_t> converted = ConvertedDevmode(convert, name, *stored);
          if (!converted.empty()) {
            StoreLock lock;
            PrinterRecord still;
            if (lock.ok() && LoadPrinter(p.id, &still)) SaveDevmode(p.id, converted);
          }
        }
      }
    }
    FreeLibrary(module);
  }
}

}  // namespace standin::spool

namespace standin {

std::vector<std::string> TakeDriverCallNotes() {
  std::lock_guard<std::mutex> hold(spool::gNotesGuard);
  std::vector<std::string> notes;
  notes.swap(spool::gNotes);
  return notes;
}

}  // namespace standin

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
