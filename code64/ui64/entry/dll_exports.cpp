// The exports of ZTAEE130: one-line forwarders to their handlers.
#include "ui64/entry/dll_exports.h"

#include "ui64/entry/convert_devmode.h"
#include "ui64/entry/device_capabilities.h"
#include "ui64/entry/document_events.h"
#include "ui64/entry/entry_points.h"
#include "ui64/entry/print_query.h"
#include "ui64/entry/printer_events.h"
#include "ui64/entry/property_sheets.h"

// The loader's reason and reserved arguments pass through unchanged, and the handler's BOOL is the
// loader's answer.
UI64_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  return HandleDllEntry(module, reason, reserved);
}

UI64_EXPORT LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  return HandleDocumentPropertySheets(info, lParam);
}

UI64_EXPORT LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  return HandleDevicePropertySheets(info, lParam);
}

// fMode reaches the handler unchanged, so every DM_* bit combination is interpreted in
// HandleDocumentProperties.
UI64_EXPORT LONG WINAPI DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, PDEVMODEW output,
                                              PDEVMODEW input, DWORD fMode) {
  return HandleDocumentProperties(window, printer, deviceName, output, input, fMode);
}

UI64_EXPORT LONG WINAPI DrvAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName,
                                                      PDEVMODEW output, PDEVMODEW input) {
  return HandleAdvancedDocumentProperties(window, printer, deviceName, output, input);
}

// PrinterProperties has no Drv prefix and its handler is ShowPrinterProperties, but it forwards in
// the same way as the others.
UI64_EXPORT BOOL WINAPI PrinterProperties(HWND window, HANDLE printer) {
  return ShowPrinterProperties(window, printer);
}

// The header of HandleConvertDevMode gives the rules: FALSE for any unknown mode, with *pcbNeeded
// left untouched.
UI64_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, LONG* pcbNeeded,
                                          DWORD fMode) {
  return HandleConvertDevMode(pPrinterName, pdmIn, pdmOut, pcbNeeded, fMode);
}

// pDQPInfo is passed through untouched; the handler decides whether the job can print on the
// printer.
UI64_EXPORT BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo) { return HandleDevQueryPrintEx(pDQPInfo); }

// All seven arguments pass through, although HandleDocumentEvent reads only the printer, the DC
// and the event number.
UI64_EXPORT INT WINAPI DrvDocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                        PVOID pvOut) {
  return HandleDocumentEvent(hPrinter, hdc, iEsc, cbIn, pvIn, cbOut, pvOut);
}

// DriverEvent, Flags and lParam go unchanged to HandlePrinterEvent.
UI64_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam) {
  return HandlePrinterEvent(pPrinterName, DriverEvent, Flags, lParam);
}

UI64_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo) {
  return HandleUpgradePrinter(Level, pDriverUpgradeInfo);
}

// pDeviceName is forwarded but never read by the handler; unserved indexes come back as
// 0xFFFFFFFF.
UI64_EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, PVOID pvOutput,
                                               PDEVMODEW pDevMode) {
  return HandleDeviceCapabilities(hPrinter, pDeviceName, iDevCap, pvOutput, pDevMode);
}
