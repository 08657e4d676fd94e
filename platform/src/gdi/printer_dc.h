// The printer DCs as the engine keeps them: the printer, the loaded
// rendering and interface DLLs, the enabled device and its surface, the
// document and page state; the trace of the engine's calls and the
// failure reason of the calling thread. The DC table has its own mutex;
// one thread works on a DC at a time, and calls into a driver run without
// the mutex (a driver may call back into its DC, e.g. ExtEscape from a
// document event).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/printer.h"
#include "win/ddi.h"
#include "win/printdc.h"

namespace standin::printer {

// One enabled device: the PDEV, its surface and what the driver said of
// it. A reset holds two at once for a moment.
struct Device {
  HDEV hdev = nullptr;
  DHPDEV pdev = nullptr;
  HSURF surface = nullptr;
  SURFOBJ* surfaceObject = nullptr;
  PrinterMode mode = PrinterMode::Vector;
  FLONG hooks = 0;
  SIZEL page{};
  SIZEL surfaceSize{};
  GDIINFO gdiInfo{};
  DEVINFO devInfo{};
  std::vector<BYTE> devmode;  // the DEVMODE handed to DrvEnablePDEV; empty: none
};

struct Dc {
  HDC handle = nullptr;
  HANDLE printer = nullptr;
  std::u16string printerName;
  HMODULE driverModule = nullptr;
  HMODULE configModule = nullptr;
  PFN_DrvDocumentEvent documentEvent = nullptr;
  DRVENABLEDATA enableData{};
  std::vector<DRVFN> functions;  // the driver's table, as DrvEnableDriver gave it
  bool driverEnabled = false;
  Device device;
  // The device was lost: a reset failed after the old device was disabled.
  bool lost = false;
  // Documents and pages.
  bool inDocument = false;
  bool inPage = false;
  bool emfReplay = false;
  bool drawingBand = false;  // inside the band drawer of a raster page
  DWORD jobId = 0;
  BandDrawer bandDrawer;
};

// The DC of a handle, or null with ERROR_INVALID_HANDLE and a failure
// reason. The record lives until DeleteDC.
Dc* FindDc(HDC hdc, const char* call);

// The driver's entry point of an index, or null.
PFN DriverFunction(const Dc& dc, ULONG index);

// Adds an entry to the trace.
void Trace(const std::string& name, const std::string& detail);
// Sets or clears the calling thread's failure reason.
void SetFailure(const std::string& reason);
void ClearFailure();
// "last error 87 (ERROR_INVALID_PARAMETER)" for the thread's last error.
std::string LastErrorText();
// "0x1A2B" for a number, "null" for 0.
std::string Hex(uint64_t value);

}  // namespace standin::printer
