// The exports of ZTAEE130, the printer interface DLL, as the spooler, the
// graphics engine, the common property sheet UI and applications reach
// them by name. Each one passes its arguments to its handler
// (entry_points.h, property_sheets.h, convert_devmode.h, print_query.h,
// document_events.h, printer_events.h, device_capabilities.h) and returns
// the handler's answer. The version script ztaee130.map lists
// exactly these names.
#pragma once

#include "win/compstui.h"
#include "win/driver_ui.h"
#include "win/spool.h"
#include "win/types.h"

// An export of the DLL: a C name with default visibility (the version
// script keeps every other symbol local).
#define UI64_EXPORT extern "C" __attribute__((visibility("default")))

UI64_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
UI64_EXPORT LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam);
UI64_EXPORT LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam);
UI64_EXPORT LONG WINAPI DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, PDEVMODEW output,
                                              PDEVMODEW input, DWORD fMode);
UI64_EXPORT LONG WINAPI DrvAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName,
                                                      PDEVMODEW output, PDEVMODEW input);
UI64_EXPORT BOOL WINAPI PrinterProperties(HWND window, HANDLE printer);
UI64_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, LONG* pcbNeeded,
                                          DWORD fMode);
UI64_EXPORT BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo);
UI64_EXPORT INT WINAPI DrvDocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                        PVOID pvOut);
UI64_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
UI64_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo);
UI64_EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, PVOID pvOutput,
                                               PDEVMODEW pDevMode);
