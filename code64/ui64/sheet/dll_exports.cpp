// The exports of ZTAEE130: one-line forwarders to their handlers.
#include "ui64/sheet/dll_exports.h"

#include "ui64/sheet/entry_points.h"
#include "ui64/sheet/property_sheets.h"

// The loader's entry call: the module, the reason code and the reserved pointer go unchanged to
// HandleDllEntry, whose answer becomes the load result.
UI64_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  return HandleDllEntry(module, reason, reserved);
}

// The document settings pages: the property-sheet info and lParam pass straight to their handler.
UI64_EXPORT LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  return HandleDocumentPropertySheets(info, lParam);
}

// The printer settings pages, forwarded the same way.
UI64_EXPORT LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  return HandleDevicePropertySheets(info, lParam);
}

// The output and input settings structures and fMode reach the handler as given.
UI64_EXPORT LONG WINAPI DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, PDEVMODEW output,
                                              PDEVMODEW input, DWORD fMode) {
  return HandleDocumentProperties(window, printer, deviceName, output, input, fMode);
}

UI64_EXPORT LONG WINAPI DrvAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName,
                                                      PDEVMODEW output, PDEVMODEW input) {
  return HandleAdvancedDocumentProperties(window, printer, deviceName, output, input);
}

// The printer properties for a window and printer handle, answered by ShowPrinterProperties.
UI64_EXPORT BOOL WINAPI PrinterProperties(HWND window, HANDLE printer) {
  return ShowPrinterProperties(window, printer);
}
