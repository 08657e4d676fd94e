// Printer DCs: CreateDCW loads the printer's rendering DLL through the
// loader and enables its device as the engine does; documents, pages,
// device resets and escapes reach the driver's entry points in the
// engine's order, and the interface DLL hears the document events when it
// exports DrvDocumentEvent. Every call into the driver is traced; a driver
// that refuses, or gives no PDEV or surface, fails the call with a reason
// that names the entry point and the last error.
//
// Order of a device reset (ResetDCW), chosen here: DrvEnablePDEV(new),
// DrvResetPDEV(old, new), DrvCompletePDEV(new), DrvDisableSurface(old),
// DrvDisablePDEV(old), DrvEnableSurface(new). The old device keeps the DC
// until the new PDEV has taken its document over.
#include "gdi/printer_dc.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "gdi/display_dc.h"
#include "gdi/engine_state.h"
#include "standin/core.h"
#include "standin/spooler.h"
#include "win/kernel.h"
#include "win/loader.h"
#include "win/spool.h"

namespace standin::printer {
namespace {

// The engine version the DC announces to DrvEnableDriver.
constexpr ULONG kEngineVersion = DDI_DRIVER_VERSION_NT5;
// Most entries a driver's function table may have.
constexpr ULONG kMaxDriverFunctions = 1024;
// A DEVMODE must reach at least to the end of dmFields.
constexpr size_t kMinDevmodeSize = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);
constexpr size_t kUserNameChars = 257;

// Calls the trace keeps; the calls after them are only counted, so that a
// long document costs the trace no more memory than a short one.
constexpr size_t kTraceKept = 4096;

// One mutex guards the DC map and the trace together; DCs are held by unique_ptr so a Dc* handed
// out by FindDc stays valid after the lock is dropped, until DeleteDC erases it.
struct Table {
  std::mutex mutex;
  std::map<uint64_t, std::unique_ptr<Dc>> dcs;
  std::vector<PrinterCall> trace;
  // Counted only once trace holds kTraceKept calls; PrinterTrace reports it as one closing entry.
  uint64_t traceDropped = 0;  // calls made after the trace was full
};

// Allocated once and never deleted, so the table outlives other statics.
Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

// Kept per thread, so each thread reads only the reason for its own last failed call.
thread_local std::string t_failure;

// Unlisted codes give null, and LastErrorText then prints the number alone.
const char* ErrorName(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS: return "ERROR_SUCCESS";
    case ERROR_FILE_NOT_FOUND: return "ERROR_FILE_NOT_FOUND";
    case ERROR_PATH_NOT_FOUND: return "ERROR_PATH_NOT_FOUND";
    case ERROR_ACCESS_DENIED: return "ERROR_ACCESS_DENIED";
    case ERROR_INVALID_HANDLE: return "ERROR_INVALID_HANDLE";
    case ERROR_NOT_ENOUGH_MEMORY: return "ERROR_NOT_ENOUGH_MEMORY";
    case ERROR_NOT_SUPPORTED: return "ERROR_NOT_SUPPORTED";
    case ERROR_INVALID_PARAMETER: return "ERROR_INVALID_PARAMETER";
    case ERROR_INSUFFICIENT_BUFFER: return "ERROR_INSUFFICIENT_BUFFER";
    case ERROR_INVALID_LEVEL: return "ERROR_INVALID_LEVEL";
    case ERROR_MOD_NOT_FOUND: return "ERROR_MOD_NOT_FOUND";
    case ERROR_PROC_NOT_FOUND: return "ERROR_PROC_NOT_FOUND";
    case ERROR_BAD_EXE_FORMAT: return "ERROR_BAD_EXE_FORMAT";
    case ERROR_BAD_DRIVER_LEVEL: return "ERROR_BAD_DRIVER_LEVEL";
    case ERROR_INVALID_PRINTER_NAME: return "ERROR_INVALID_PRINTER_NAME";
    case ERROR_UNKNOWN_PRINTER_DRIVER: return "ERROR_UNKNOWN_PRINTER_DRIVER";
    default: return nullptr;
  }
}

// Names in the trace and in failures (printer, document, DLL path) as
// UTF-8, the host's text, whatever letters they hold.
std::string Narrow(const std::u16string& s) { return standin::Utf16ToUtf8(s); }

std::string BoolText(BOOL b) { return b ? "TRUE" : "FALSE"; }

// Calls the interface DLL's document event when it has one; answers
// DOCUMENTEVENT_UNSUPPORTED otherwise.
INT SendDocumentEvent(const Dc& dc, HDC hdc, INT event, const char* name, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                      PVOID pvOut) {
  // Only calls that reach the DLL are traced; a DC with no event entry answers without a trace
  // line.
  if (dc.documentEvent == nullptr) return DOCUMENTEVENT_UNSUPPORTED;
  INT answer = dc.documentEvent(dc.printer, hdc, event, cbIn, pvIn, cbOut, pvOut);
  Trace("DrvDocumentEvent", std::string(name) + " -> " + std::to_string(answer));
  return answer;
}

// A copy of a caller's DEVMODE: its dmSize + dmDriverExtra bytes; false for
// one too short to hold its own size fields.
bool CopyDevmode(const DEVMODEW* dm, std::vector<BYTE>* out) {
  if (dm == nullptr) {
    out->clear();
    return true;
  }
  if (dm->dmSize < kMinDevmodeSize) return false;
  size_t total = size_t(dm->dmSize) + dm->dmDriverExtra;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(dm);
  // The source may lie in *out itself.
  std::vector<BYTE> copy(bytes, bytes + total);
  out->swap(copy);
  return true;
}

// Compares case-blind over the eight characters of "DISPLAY" including its terminator: "display"
// matches, while "DISPLAY1" fails on '1' at the eighth character.
bool IsDisplay(LPCWSTR driver) {
  if (driver == nullptr) return false;
  static const char kDisplay[] = "DISPLAY";
  for (size_t i = 0; i < sizeof kDisplay; ++i) {
    char16_t c = driver[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != static_cast<char16_t>(kDisplay[i])) return false;
    if (c == 0) return true;
  }
  return false;
}

// ---- The device's life.

// DrvEnablePDEV on a new engine device; false with the failure set.
bool EnablePdev(const Dc& dc, Device* d) {
  // The engine device is made before the driver is called, because DrvEnablePDEV receives its
  // hdev; a refused PDEV deletes it again.
  auto enable = reinterpret_cast<PFN_DrvEnablePDEV>(DriverFunction(dc, INDEX_DrvEnablePDEV));
  d->hdev = CreateEngineDevice(dc.enableData);
  HSURF patterns[HS_DDI_MAX] = {};
  // Copied because the driver takes a writable string and dc is const here.
  std::u16string name = dc.printerName;
  DEVMODEW* dm = d->devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(d->devmode.data());
  // Clearing the error first means LastErrorText reports only what the driver set.
  SetLastError(ERROR_SUCCESS);
  d->pdev = enable(dm, nullptr, HS_DDI_MAX, patterns, sizeof(GDIINFO), reinterpret_cast<ULONG*>(&d->gdiInfo),
                   sizeof(DEVINFO), &d->devInfo, d->hdev, name.data(), dc.printer);
  std::string devmodeText = dm == nullptr ? "none" : std::to_string(d->devmode.size()) + " bytes";
  Trace("DrvEnablePDEV", "devmode=" + devmodeText + " device=\"" + Narrow(name) + "\" -> " +
                             (d->pdev != nullptr ? "PDEV" : "null"));
  if (d->pdev == nullptr) {
    SetFailure("DrvEnablePDEV gave no PDEV (" + LastErrorText() + ")");
    DeleteEngineDevice(d->hdev);
    d->hdev = nullptr;
    return false;
  }
  // Links the PDEV to the engine device, which EnableSurface then checks against the surface's
  // hdev.
  SetEngineDevicePdev(d->hdev, d->pdev);
  return true;
}

void CompletePdev(const Dc& dc, const Device& d) {
  auto complete = reinterpret_cast<PFN_DrvCompletePDEV>(DriverFunction(dc, INDEX_DrvCompletePDEV));
  // The driver gives no result here, so nothing can fail.
  complete(d.pdev, d.hdev);
  Trace("DrvCompletePDEV", "");
}

const char* ModeName(PrinterMode mode) {
  switch (mode) {
    case PrinterMode::Vector: return "vector";
    case PrinterMode::Raster: return "raster";
    case PrinterMode::Bitmap: return "bitmap";
  }
  return "?";
}

// DrvEnableSurface, and what the surface tells of the mode: a device
// surface is vector mode, a bitmap marked for banding raster mode, any
// other bitmap is drawn as the whole page. False with the failure set.
bool EnableSurface(const Dc& dc, Device* d) {
  // The returned handle must be an engine surface associated with this device; anything else fails
  // the call even though the driver answered.
  auto enable = reinterpret_cast<PFN_DrvEnableSurface>(DriverFunction(dc, INDEX_DrvEnableSurface));
  SetLastError(ERROR_SUCCESS);
  d->surface = enable(d->pdev);
  if (d->surface == nullptr) {
    Trace("DrvEnableSurface", "-> null");
    SetFailure("DrvEnableSurface gave no surface (" + LastErrorText() + ")");
    return false;
  }
  std::string problem;
  {
    // The surface table belongs to the engine, so it is read under the engine's mutex, not the
    // table's.
    std::lock_guard<std::mutex> lock(engine::EngineMutex());
    engine::Surface* s = engine::FindSurface(engine::ValueOf(d->surface));
    if (s == nullptr) {
      problem = "a handle that is no engine surface";
    } else if (!s->associated || s->obj.hdev != d->hdev) {
      problem = "a surface not associated with its device";
    } else {
      d->surfaceObject = &s->obj;
      d->hooks = s->hooks;
      // A device surface wins over the banding flag: a device surface marked for banding is still
      // vector mode.
      d->mode = s->device ? PrinterMode::Vector : s->banding ? PrinterMode::Raster : PrinterMode::Bitmap;
      d->surfaceSize = s->obj.sizlBitmap;
    }
  }
  if (!problem.empty()) {
    Trace("DrvEnableSurface", "-> " + problem);
    SetFailure("DrvEnableSurface gave " + problem);
    return false;
  }
  // A raster page takes its size from GDIINFO, because the banded surface is smaller than the
  // page; e.g. a 4800x100 band surface with 4800x6600 resolution gives a 4800x6600 page. Other
  // modes, or a nonpositive resolution, use the surface size.
  d->page = SIZEL{static_cast<LONG>(d->gdiInfo.ulHorzRes), static_cast<LONG>(d->gdiInfo.ulVertRes)};
  if (d->mode != PrinterMode::Raster || d->page.cx <= 0 || d->page.cy <= 0) d->page = d->surfaceSize;
  std::string detail = std::string("-> ") + ModeName(d->mode) + " " + std::to_string(d->surfaceSize.cx) + "x" +
                       std::to_string(d->surfaceSize.cy) + " hooks=" + Hex(d->hooks);
  if (d->mode == PrinterMode::Raster) {
    detail += " page=" + std::to_string(d->page.cx) + "x" + std::to_string(d->page.cy);
  }
  Trace("DrvEnableSurface", detail);
  return true;
}

// Does nothing without a surface, so a second call or a device whose surface was never enabled
// passes. The driver is handed the PDEV, not the surface.
void DisableSurface(const Dc& dc, Device* d) {
  if (d->surface == nullptr) return;
  auto disable = reinterpret_cast<PFN_DrvDisableSurface>(DriverFunction(dc, INDEX_DrvDisableSurface));
  disable(d->pdev);
  Trace("DrvDisableSurface", "");
  d->surface = nullptr;
  d->surfaceObject = nullptr;
}

// Also deletes the engine device; a device with no PDEV is left alone, so a repeated call does
// nothing.
void DisablePdev(const Dc& dc, Device* d) {
  if (d->pdev == nullptr) return;
  auto disable = reinterpret_cast<PFN_DrvDisablePDEV>(DriverFunction(dc, INDEX_DrvDisablePDEV));
  disable(d->pdev);
  Trace("DrvDisablePDEV", "");
  DeleteEngineDevice(d->hdev);
  d->pdev = nullptr;
  d->hdev = nullptr;
}

// Everything a DC holds, released in the engine's order; the driver's
// own DrvDisableDriver comes last before the DLL is freed.
void ReleaseDc(Dc* dc) {
  // A lost DC has already disabled both its old and its fresh device, so only the driver and DLLs
  // remain.
  if (!dc->lost) {
    DisableSurface(*dc, &dc->device);
    DisablePdev(*dc, &dc->device);
  }
  // Set only once DrvEnableDriver succeeded; the export is looked up by name rather than in the
  // function table, and a DLL without it just skips the call.
  if (dc->driverEnabled) {
    auto disable = reinterpret_cast<PFN_DrvDisableDriver>(GetProcAddress(dc->driverModule, "DrvDisableDriver"));
    if (disable != nullptr) {
      disable();
      Trace("DrvDisableDriver", "");
    }
  }
  // Saved so that freeing the DLLs and closing the printer do not replace the error the failed
  // call reports.
  DWORD error = GetLastError();
  if (dc->driverModule != nullptr) FreeLibrary(dc->driverModule);
  if (dc->configModule != nullptr) FreeLibrary(dc->configModule);
  if (dc->printer != nullptr) ClosePrinter(dc->printer);
  SetLastError(error);
}

// The printer's rendering DLL and interface DLL paths; false with the
// failure set.
bool DriverPaths(const Dc& dc, std::u16string* driverPath, std::u16string* configPath) {
  DWORD needed = 0;
  // The first call only asks for the size; the buffer is never smaller than the structure itself,
  // even when needed comes back zero.
  GetPrinterDriverW(dc.printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed > sizeof(DRIVER_INFO_2W) ? needed : sizeof(DRIVER_INFO_2W));
  if (!GetPrinterDriverW(dc.printer, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
    SetFailure("cannot read the printer's driver (" + LastErrorText() + ")");
    return false;
  }
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  *driverPath = info->pDriverPath != nullptr ? info->pDriverPath : u"";
  *configPath = info->pConfigFile != nullptr ? info->pConfigFile : u"";
  return true;
}

// Loads the rendering DLL and enables its driver; false with the failure
// set.
bool EnableDriver(Dc* dc, const std::u16string& driverPath) {
  // On failure the module stays null, so ReleaseDc frees nothing for it.
  dc->driverModule = LoadLibraryW(driverPath.c_str());
  if (dc->driverModule == nullptr) {
    SetFailure("cannot load the rendering DLL " + Narrow(driverPath) + " (" + LastErrorText() + ")");
    return false;
  }
  auto enable = reinterpret_cast<PFN_DrvEnableDriver>(GetProcAddress(dc->driverModule, "DrvEnableDriver"));
  if (enable == nullptr) {
    SetFailure("the rendering DLL " + Narrow(driverPath) + " exports no DrvEnableDriver");
    return false;
  }
  DRVENABLEDATA data{};
  // Cleared so that a refusal's reason shows only an error the driver set.
  SetLastError(ERROR_SUCCESS);
  BOOL ok = enable(kEngineVersion, sizeof data, &data);
  Trace("DrvEnableDriver", "version=" + Hex(kEngineVersion) + " size=" + std::to_string(sizeof data) + " -> " +
                               BoolText(ok) + " functions=" + std::to_string(data.c) +
                               " driver version=" + Hex(data.iDriverVersion));
  if (!ok) {
    SetFailure("DrvEnableDriver refused (" + LastErrorText() + ")");
    return false;
  }
  // Marked before the table is checked, so a rejected table still gets DrvDisableDriver when the
  // DC is released.
  dc->driverEnabled = true;
  // A table of 0 or more than 1024 entries, or with no pointer, is refused before it is copied.
  if (data.pdrvfn == nullptr || data.c == 0 || data.c > kMaxDriverFunctions) {
    SetFailure("DrvEnableDriver gave a function table of " + std::to_string(data.c) + " entries");
    return false;
  }
  dc->enableData = data;
  // Copied into the DC, so the driver's own table is not read again after this call.
  dc->functions.assign(data.pdrvfn, data.pdrvfn + data.c);
  // The table is looked up by index, whatever its order.
  static const struct {
    ULONG index;
    const char* name;
  } kRequired[] = {
      {INDEX_DrvEnablePDEV, "DrvEnablePDEV"},       {INDEX_DrvCompletePDEV, "DrvCompletePDEV"},
      {INDEX_DrvDisablePDEV, "DrvDisablePDEV"},     {INDEX_DrvEnableSurface, "DrvEnableSurface"},
      {INDEX_DrvDisableSurface, "DrvDisableSurface"},
  };
  // Only the functions every DC needs to be created or reset are required here; document, page,
  // band and escape entries are checked when those calls are made.
  for (const auto& r : kRequired) {
    if (DriverFunction(*dc, r.index) == nullptr) {
      SetFailure(std::string("the driver's function table has no ") + r.name);
      return false;
    }
  }
  return true;
}

// The interface DLL, kept while the DC lives when it exports
// DrvDocumentEvent; a DLL that cannot be loaded just sends no events.
void LoadDocumentEvents(Dc* dc, const std::u16string& configPath) {
  // The caller's last error is kept whether or not the DLL loads, since a missing interface DLL
  // does not fail the DC.
  if (configPath.empty()) return;
  DWORD error = GetLastError();
  HMODULE module = LoadLibraryW(configPath.c_str());
  if (module != nullptr) {
    auto event = reinterpret_cast<PFN_DrvDocumentEvent>(GetProcAddress(module, "DrvDocumentEvent"));
    if (event != nullptr) {
      dc->configModule = module;
      dc->documentEvent = event;
    } else {
      FreeLibrary(module);
    }
  }
  SetLastError(error);
}

// The handle value comes from the engine's counter under the engine mutex, then the DC is stored
// under the table mutex; the two locks are never held at once here.
HDC Register(std::unique_ptr<Dc> dc) {
  uint64_t value;
  {
    std::lock_guard<std::mutex> lock(engine::EngineMutex());
    value = engine::NewHandleValue();
  }
  dc->handle = engine::HandleOf<HDC>(value);
  HDC handle = dc->handle;
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.dcs[value] = std::move(dc);
  return handle;
}

// The surface object the driver's document calls get.
SURFOBJ* DocumentSurface(const Dc& dc) { return dc.device.surfaceObject; }

// A DC whose device is usable; null with the failure set.
Dc* UsableDc(HDC hdc, const char* call) {
  Dc* dc = FindDc(hdc, call);
  if (dc != nullptr && dc->lost) {
    SetLastError(ERROR_INVALID_HANDLE);
    SetFailure(std::string(call) + ": the DC lost its device in a failed reset");
    return nullptr;
  }
  return dc;
}

// The band loop of a raster page: DrvStartBanding, then for each band the
// band drawer and DrvNextBand, until the driver answers the origin
// (-1, -1). Each band must lie below the one before, so a driver that
// never ends the page is stopped after as many bands as the page has rows.
bool RunBands(Dc* dc) {
  auto start = reinterpret_cast<PFN_DrvStartBanding>(DriverFunction(*dc, INDEX_DrvStartBanding));
  auto next = reinterpret_cast<PFN_DrvNextBand>(DriverFunction(*dc, INDEX_DrvNextBand));
  if (start == nullptr || next == nullptr) {
    SetFailure(std::string("the driver's function table has no ") +
               (start == nullptr ? "DrvStartBanding" : "DrvNextBand") + " for its banded surface");
    return false;
  }
  SURFOBJ* so = DocumentSurface(*dc);
  POINTL origin{0, 0};
  SetLastError(ERROR_SUCCESS);
  // The driver may move the origin at the start; an answer of (-1, -1) here ends the page with no
  // band drawn.
  BOOL ok = start(so, &origin);
  Trace("DrvStartBanding", "-> " + BoolText(ok) + " origin=" + std::to_string(origin.x) + "," +
                               std::to_string(origin.y));
  if (!ok) {
    SetFailure("DrvStartBanding refused (" + LastErrorText() + ")");
    return false;
  }
  // One more than the page's rows: a 6600-row page allows 6601 bands before the loop is stopped.
  int64_t limit = int64_t(dc->device.page.cy) + 1;
  int64_t bands = 0;
  while (!(origin.x == -1 && origin.y == -1)) {
    if (++bands > limit) {
      SetFailure("DrvNextBand did not end the page after " + std::to_string(limit) + " bands");
      return false;
    }
    if (dc->bandDrawer) {
      // drawingBand is true only while the drawer runs.
      dc->drawingBand = true;
      bool drawn = dc->bandDrawer(origin);
      dc->drawingBand = false;
      if (!drawn) {
        // A reason the drawer set itself is kept; only a silent failure gets this generic one.
        if (PrinterFailure().empty()) SetFailure("the band at " + std::to_string(origin.y) + " was not drawn");
        return false;
      }
    }
    SetLastError(ERROR_SUCCESS);
    ok = next(so, &origin);
    Trace("DrvNextBand", "-> " + BoolText(ok) + " origin=" + std::to_string(origin.x) + "," +
                             std::to_string(origin.y));
    if (!ok) {
      SetFailure("DrvNextBand refused (" + LastErrorText() + ")");
      return false;
    }
  }
  return true;
}

}  // namespace

// The returned pointer stays usable after the lock is released because the table owns the DC
// through unique_ptr.
Dc* FindDc(HDC hdc, const char* call) {
  Table& t = TheTable();
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.dcs.find(engine::ValueOf(hdc));
    if (it != t.dcs.end()) return it->second.get();
  }
  SetLastError(ERROR_INVALID_HANDLE);
  SetFailure(std::string(call) + ": not a printer DC");
  return nullptr;
}

// A linear scan; the first entry with the index wins, and an absent index gives null, which
// callers treat as a driver without that function.
PFN DriverFunction(const Dc& dc, ULONG index) {
  for (const DRVFN& f : dc.functions) {
    if (f.iFunc == index) return f.pfn;
  }
  return nullptr;
}

// Once 4096 calls are kept, later ones only raise the count, so memory stays fixed however long
// the document.
void Trace(const std::string& name, const std::string& detail) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (t.trace.size() < kTraceKept) {
    t.trace.push_back(PrinterCall{name, detail});
  } else {
    ++t.traceDropped;
  }
}

void SetFailure(const std::string& reason) { t_failure = reason; }
void ClearFailure() { t_failure.clear(); }

// ERROR_ACCESS_DENIED gives "last error 5 ERROR_ACCESS_DENIED"; an unlisted code gives only "last
// error " and its number.
std::string LastErrorText() {
  DWORD error = GetLastError();
  const char* name = ErrorName(error);
  std::string text = "last error " + std::to_string(error);
  return name != nullptr ? text + " " + name : text;
}

// Upper-case digits with no padding: 255 gives "0xFF", 4096 gives "0x1000", and 0 gives "0" with
// no prefix.
std::string Hex(uint64_t value) {
  if (value == 0) return "0";
  static const char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  for (; value != 0; value >>= 4) digits.insert(digits.begin(), kDigits[value & 15]);
  return "0x" + digits;
}

}  // namespace standin::printer

using standin::PrinterMode;
using namespace standin::printer;

HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR, const DEVMODEW* pdm) {
  ClearFailure();
  // Display DCs are made elsewhere and never enter this table.
  if (IsDisplay(pwszDriver)) return standin::display::CreateDisplayDc();
  auto dc = std::make_unique<Dc>();
  // The caller's DEVMODE is copied into the DC's device first, so the PDEV is enabled from the
  // DC's own bytes.
  if (pwszDevice == nullptr || !CopyDevmode(pdm, &dc->device.devmode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    SetFailure(pwszDevice == nullptr ? "CreateDCW: no printer name" : "CreateDCW: the DEVMODE is malformed");
    return nullptr;
  }
  dc->printerName = pwszDevice;
  // Nothing is loaded yet, so a failed open needs no release; the handle is reset so no later
  // release closes it.
  if (!OpenPrinterW(dc->printerName.data(), &dc->printer, nullptr)) {
    dc->printer = nullptr;
    SetFailure("cannot open the printer '" + Narrow(dc->printerName) + "' (" + LastErrorText() + ")");
    return nullptr;
  }
  std::u16string driverPath;
  std::u16string configPath;
  if (!DriverPaths(*dc, &driverPath, &configPath)) {
    ReleaseDc(dc.get());
    return nullptr;
  }
  LoadDocumentEvents(dc.get(), configPath);

  // CREATEDCPRE may hand the DC a DEVMODE of the interface DLL's own, which
  // is copied before CREATEDCPOST gives the DLL its pointer back.
  std::u16string driverName = pwszDriver != nullptr ? pwszDriver : u"";
  // The DEVMODE passed is the DC's copy, or null when the caller gave none.
  DOCEVENT_CREATEDCPRE pre{driverName.data(), dc->printerName.data(),
                           dc->device.devmode.empty() ? nullptr
                                                      : reinterpret_cast<PDEVMODEW>(dc->device.devmode.data()),
                           FALSE};
  PDEVMODEW eventDevmode = nullptr;
  bool ok = true;
  // Only DOCUMENTEVENT_FAILURE fails the DC; an unsupported event or a DC without an interface DLL
  // goes on.
  if (SendDocumentEvent(*dc, nullptr, DOCUMENTEVENT_CREATEDCPRE, "CREATEDCPRE", sizeof pre, &pre,
                        sizeof eventDevmode, &eventDevmode) == DOCUMENTEVENT_FAILURE) {
    SetFailure("DrvDocumentEvent refused CREATEDCPRE");
    ok = false;
  }
  // A DEVMODE given back by the interface DLL replaces the caller's copy, so the PDEV is enabled
  // with the DLL's settings.
  if (ok && eventDevmode != nullptr && !CopyDevmode(eventDevmode, &dc->device.devmode)) {
    SetFailure("DrvDocumentEvent gave a malformed DEVMODE in CREATEDCPRE");
    ok = false;
  }
  // The chain stops at the first failure, and each step sets its own reason.
  ok = ok && EnableDriver(dc.get(), driverPath) && EnablePdev(*dc, &dc->device);
  if (ok) {
    CompletePdev(*dc, dc->device);
    ok = EnableSurface(*dc, &dc->device);
  }
  // The interface DLL still hears CREATEDCPOST, with no DC, before everything is released; the
  // error is saved so the event and release do not replace it.
  if (!ok) {
    DWORD error = GetLastError();
    SendDocumentEvent(*dc, nullptr, DOCUMENTEVENT_CREATEDCPOST, "CREATEDCPOST", sizeof eventDevmode, &eventDevmode,
                      0, nullptr);
    ReleaseDc(dc.get());
    SetLastError(error);
    return nullptr;
  }
  // The raw pointer is taken before the DC is moved into the table, which owns it from then on.
  Dc* record = dc.get();
  HDC hdc = standin::printer::Register(std::move(dc));
  SendDocumentEvent(*record, hdc, DOCUMENTEVENT_CREATEDCPOST, "CREATEDCPOST", sizeof eventDevmode, &eventDevmode,
                    0, nullptr);
  // A DC that was created carries no failure reason.
  ClearFailure();
  return hdc;
}

BOOL WINAPI DeleteDC(HDC hdc) {
  ClearFailure();
  BOOL deleted = FALSE;
  // A display DC is deleted there and reported with its own result.
  if (standin::display::DeleteDisplayDc(hdc, &deleted)) return deleted;
  Dc* dc = FindDc(hdc, "DeleteDC");
  if (dc == nullptr) return FALSE;
  // A document left open is ended as aborted, so that the driver lets go
  // of its output.
  if (dc->inDocument && !dc->lost) {
    auto end = reinterpret_cast<PFN_DrvEndDoc>(DriverFunction(*dc, INDEX_DrvEndDoc));
    if (end != nullptr) {
      BOOL ok = end(standin::printer::DocumentSurface(*dc), ED_ABORTDOC);
      Trace("DrvEndDoc", "flags=" + standin::printer::Hex(ED_ABORTDOC) + " -> " + BoolText(ok));
    }
    dc->inDocument = false;
  }
  // The driver and DLLs are released before the DC leaves the table, while its record is still
  // found.
  ReleaseDc(dc);
  // The DC is moved out under the lock and destroyed only when this function returns, after the
  // mutex is released.
  std::unique_ptr<Dc> gone;
  {
    auto& t = standin::printer::TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.dcs.find(standin::engine::ValueOf(hdc));
    if (it != t.dcs.end()) {
      gone = std::move(it->second);
      t.dcs.erase(it);
    }
  }
  return TRUE;
}

HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* lpdm) {
  ClearFailure();
  Dc* dc = standin::printer::UsableDc(hdc, "ResetDCW");
  if (dc == nullptr) return nullptr;
  Device fresh;
  // A reset is refused while a page is open; with a document open it is allowed, as the new PDEV
  // takes it over.
  if (dc->inPage || !CopyDevmode(lpdm, &fresh.devmode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    SetFailure(dc->inPage ? "ResetDCW: a page is open" : "ResetDCW: the DEVMODE is malformed");
    return nullptr;
  }
  // A refused new PDEV leaves the old device whole, so the DC stays usable.
  if (!EnablePdev(*dc, &fresh)) return nullptr;
  // DrvResetPDEV is optional; a refusal disables only the new PDEV, and the old device keeps the
  // DC.
  if (auto reset = reinterpret_cast<PFN_DrvResetPDEV>(DriverFunction(*dc, INDEX_DrvResetPDEV))) {
    SetLastError(ERROR_SUCCESS);
    BOOL ok = reset(dc->device.pdev, fresh.pdev);
    Trace("DrvResetPDEV", "-> " + BoolText(ok));
    if (!ok) {
      std::string reason = "DrvResetPDEV refused (" + LastErrorText() + ")";
      DisablePdev(*dc, &fresh);
      SetFailure(reason);
      return nullptr;
    }
  }
  CompletePdev(*dc, fresh);
  DisableSurface(*dc, &dc->device);
  DisablePdev(*dc, &dc->device);
  // By now the old device is gone, so a failed new surface leaves the DC with no device and marks
  // it lost; later calls fail until DeleteDC.
  if (!EnableSurface(*dc, &fresh)) {
    std::string reason = standin::PrinterFailure();
    DisablePdev(*dc, &fresh);
    dc->lost = true;
    SetFailure(reason);
    return nullptr;
  }
  // The DC takes the new device only after its surface is enabled.
  dc->device = std::move(fresh);
  return hdc;
}

int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi) {
  ClearFailure();
  Dc* dc = standin::printer::UsableDc(hdc, "StartDocW");
  if (dc == nullptr) return SP_ERROR;
  if (dc->inDocument || lpdi == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    SetFailure(dc->inDocument ? "StartDocW: a document is already started" : "StartDocW: no DOCINFO");
    return SP_ERROR;
  }
  // The event receives a pointer to the DOCINFO pointer, not the DOCINFO itself.
  const DOCINFOW* info = lpdi;
  if (SendDocumentEvent(*dc, hdc, DOCUMENTEVENT_STARTDOC, "STARTDOC", sizeof info, &info, 0, nullptr) ==
      DOCUMENTEVENT_FAILURE) {
    SetFailure("DrvDocumentEvent refused STARTDOC");
    return SP_ERROR;
  }
  WCHAR user[kUserNameChars] = {};
  DWORD userChars = kUserNameChars;
  // A failed lookup leaves the user name empty rather than failing the document.
  if (!GetUserNameW(user, &userChars)) user[0] = 0;
  std::u16string document = lpdi->lpszDocName != nullptr ? lpdi->lpszDocName : u"";
  // The spooler answers 0 for no job, which fails the document before the driver hears of it.
  DWORD job = standin::CreateJob(dc->printerName, user, document);
  if (job == 0) {
    SetFailure("the spooler made no job (" + LastErrorText() + ")");
    return SP_ERROR;
  }
  auto start = reinterpret_cast<PFN_DrvStartDoc>(DriverFunction(*dc, INDEX_DrvStartDoc));
  if (start == nullptr) {
    SetFailure("the driver's function table has no DrvStartDoc");
    return SP_ERROR;
  }
  SetLastError(ERROR_SUCCESS);
  // A null document name reaches the driver as null, not as an empty string.
  BOOL ok = start(standin::printer::DocumentSurface(*dc), lpdi->lpszDocName != nullptr ? document.data() : nullptr, job);
  Trace("DrvStartDoc", "name=\"" + Narrow(document) + "\" job=" + std::to_string(job) + " -> " + BoolText(ok));
  if (!ok) {
    SetFailure("DrvStartDoc refused (" + LastErrorText() + ")");
    return SP_ERROR;
  }
  // The document counts as open only after the driver accepted it; STARTDOCPOST is sent after that
  // and its answer does not change the result.
  dc->inDocument = true;
  dc->jobId = job;
  DWORD jobArgument = job;
  SendDocumentEvent(*dc, hdc, DOCUMENTEVENT_STARTDOCPOST, "STARTDOCPOST", sizeof jobArgument, &jobArgument, 0,
                    nullptr);
  return static_cast<int>(job);
}

int WINAPI EndDoc(HDC hdc) {
  ClearFailure();
  Dc* dc = standin::printer::UsableDc(hdc, "EndDoc");
  if (dc == nullptr) return SP_ERROR;
  if (!dc->inDocument) {
    SetLastError(ERROR_INVALID_PARAMETER);
    SetFailure("EndDoc: no document is started");
    return SP_ERROR;
  }
  // A page left open is ended first, so that it reaches the driver.
  bool pageEnded = !dc->inPage || EndPage(hdc) > 0;
  std::string pageFailure = standin::PrinterFailure();
  auto end = reinterpret_cast<PFN_DrvEndDoc>(DriverFunction(*dc, INDEX_DrvEndDoc));
  BOOL ok = FALSE;
  if (end != nullptr) {
    SetLastError(ERROR_SUCCESS);
    // DrvEndDoc is still called when the page failed, so the driver ends the document either way.
    ok = end(standin::printer::DocumentSurface(*dc), 0);
    Trace("DrvEndDoc", "flags=0 -> " + BoolText(ok));
  }
  // The document is closed whatever the outcome, so a failed EndDoc cannot be repeated; a page
  // failure is reported before a DrvEndDoc failure.
  dc->inDocument = false;
  dc->jobId = 0;
  if (!pageEnded) {
    SetFailure(pageFailure);
    return SP_ERROR;
  }
  if (!ok) {
    SetFailure(end == nullptr ? "the driver's function table has no DrvEndDoc"
                              : "DrvEndDoc refused (" + LastErrorText() + ")");
    return SP_ERROR;
  }
  return 1;
}

int WINAPI StartPage(HDC hdc) {
  ClearFailure();
  Dc* dc = standin::printer::UsableDc(hdc, "StartPage");
  if (dc == nullptr) return SP_ERROR;
  if (!dc->inDocument || dc->inPage) {
    SetLastError(ERROR_INVALID_PARAMETER);
    SetFailure(dc->inPage ? "StartPage: a page is already open" : "StartPage: no document is started");
    return SP_ERROR;
  }
  if (SendDocumentEvent(*dc, hdc, DOCUMENTEVENT_STARTPAGE, "STARTPAGE", 0, nullptr, 0, nullptr) ==
      DOCUMENTEVENT_FAILURE) {
    SetFailure("DrvDocumentEvent refused STARTPAGE");
    return SP_ERROR;
  }
  // Each page starts with a new clip page, before the driver hears of it.
  standin::NewClipPage();
  // A metafile replay leaves the page start of a banded page to the
  // driver's DrvStartBanding.
  if (!(dc->emfReplay && dc->device.mode == PrinterMode::Raster)) {
    auto start = reinterpret_cast<PFN_DrvStartPage>(DriverFunction(*dc, INDEX_DrvStartPage));
    if (start == nullptr) {
      SetFailure("the driver's function table has no DrvStartPage");
      return SP_ERROR;
    }
    SetLastError(ERROR_SUCCESS);
    BOOL ok = start(standin::printer::DocumentSurface(*dc));
    Trace("DrvStartPage", "-> " + BoolText(ok));
    if (!ok) {
      SetFailure("DrvStartPage refused (" + LastErrorText() + ")");
      return SP_ERROR;
    }
  }
  dc->inPage = true;
  return 1;
}

int WINAPI EndPage(HDC hdc) {
  ClearFailure();
  Dc* dc = standin::printer::UsableDc(hdc, "EndPage");
  if (dc == nullptr) return SP_ERROR;
  if (!dc->inPage) {
    SetLastError(ERROR_INVALID_PARAMETER);
    SetFailure("EndPage: no page is open");
    return SP_ERROR;
  }
  bool ok;
  // Raster mode follows the mode of the current device, which a reset can change between
  // documents.
  if (dc->device.mode == PrinterMode::Raster) {
    // The last DrvNextBand sends the page.
    ok = standin::printer::RunBands(dc);
  } else {
    auto send = reinterpret_cast<PFN_DrvSendPage>(DriverFunction(*dc, INDEX_DrvSendPage));
    BOOL sent = FALSE;
    if (send != nullptr) {
      SetLastError(ERROR_SUCCESS);
      sent = send(standin::printer::DocumentSurface(*dc));
      Trace("DrvSendPage", "-> " + BoolText(sent));
    }
    ok = sent != FALSE;
    if (!ok) {
      SetFailure(send == nullptr ? "the driver's function table has no DrvSendPage"
                                 : "DrvSendPage refused (" + LastErrorText() + ")");
    }
  }
  // The page is closed even when sending failed, so it cannot be ended twice.
  dc->inPage = false;
  return ok ? 1 : SP_ERROR;
}

int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
  ClearFailure();
  Dc* dc = standin::printer::UsableDc(hdc, "ExtEscape");
  if (dc == nullptr) return 0;
  // Negative sizes are refused before they are cast to ULONG; a zero size may come with a null
  // buffer.
  if (cjInput < 0 || cjOutput < 0 || (cjInput > 0 && lpInData == nullptr) || (cjOutput > 0 && lpOutData == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    SetFailure("ExtEscape: a size without its buffer");
    return 0;
  }
  auto escape = reinterpret_cast<PFN_DrvEscape>(DriverFunction(*dc, INDEX_DrvEscape));
  if (escape == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    SetFailure("the driver's function table has no DrvEscape");
    return 0;
  }
  SetLastError(ERROR_SUCCESS);
  // The driver's answer is returned as an int, so a driver answer of 0 looks the same as a failure
  // here.
  ULONG answer = escape(standin::printer::DocumentSurface(*dc), static_cast<ULONG>(iEscape),
                        static_cast<ULONG>(cjInput), const_cast<char*>(lpInData), static_cast<ULONG>(cjOutput),
                        lpOutData);
  Trace("DrvEscape", std::to_string(iEscape) + " in=" + std::to_string(cjInput) + " out=" +
                         std::to_string(cjOutput) + " -> " + std::to_string(static_cast<int>(answer)));
  return static_cast<int>(answer);
}

namespace standin {

// A copy is returned, so the caller reads it without holding the mutex; dropped calls appear as
// one "..." entry at the end.
std::vector<PrinterCall> PrinterTrace() {
  auto& t = printer::TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::vector<PrinterCall> calls = t.trace;
  if (t.traceDropped != 0) calls.push_back(PrinterCall{"...", std::to_string(t.traceDropped) + " further calls not kept"});
  return calls;
}

void ClearPrinterTrace() {
  auto& t = printer::TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.trace.clear();
  t.traceDropped = 0;
}

// Returns the calling thread's reason only.
std::string PrinterFailure() { return printer::t_failure; }

bool QueryPrinterDevice(HDC hdc, PrinterDevice* device) {
  // FindDc sets a failure and error when the handle is not found; both are restored so a query
  // leaves the caller's state unchanged.
  std::string failure = PrinterFailure();
  DWORD error = GetLastError();
  printer::Dc* dc = printer::FindDc(hdc, "QueryPrinterDevice");
  printer::SetFailure(failure);
  SetLastError(error);
  if (dc == nullptr || device == nullptr) return false;
  const printer::Device& d = dc->device;
  device->printer = dc->printer;
  device->hdev = d.hdev;
  device->pdev = d.pdev;
  device->surface = d.surface;
  device->mode = d.mode;
  device->hooks = d.hooks;
  device->page = d.page;
  device->surfaceSize = d.surfaceSize;
  device->gdiInfo = d.gdiInfo;
  device->devInfo = d.devInfo;
  device->documentEvents = dc->documentEvent != nullptr;
  device->inDocument = dc->inDocument;
  device->inPage = dc->inPage;
  device->jobId = dc->jobId;
  // A lost DC fills the fields but still answers false.
  return !dc->lost;
}

// Changes only how StartPage treats a raster page.
bool SetEmfReplay(HDC hdc, bool on) {
  printer::Dc* dc = printer::FindDc(hdc, "SetEmfReplay");
  if (dc == nullptr) return false;
  dc->emfReplay = on;
  return true;
}

// The drawer is called for each band in RunBands; none is needed for a page to be sent.
bool SetBandDrawer(HDC hdc, BandDrawer drawer) {
  printer::Dc* dc = printer::FindDc(hdc, "SetBandDrawer");
  if (dc == nullptr) return false;
  dc->bandDrawer = std::move(drawer);
  return true;
}

}  // namespace standin
