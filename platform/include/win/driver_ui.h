// Stand-in Windows layer: the records of the printer-interface DLL
// contract that the property-sheet callbacks receive, and the types of the
// interface DLL's entries as the spooler and applications call them.
#pragma once

#include "compstui.h"
#include "spool.h"
#include "types.h"

// DEVICEPROPERTYHEADER.Flags: the caller may not change the printer.
#define DPS_NOPERMISSION 0x0001

// lParamInit of a document sheet (and the LPARAM of the spooler's request
// without a user interface): the printer, the caller's DEVMODEs and fMode;
// cbOut receives the size of the driver's DEVMODE.
struct DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  PDEVMODEW pdmIn;
  PDEVMODEW pdmOut;
  DWORD cbOut;
  DWORD fMode;
};
typedef DOCUMENTPROPERTYHEADER* PDOCUMENTPROPERTYHEADER;
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48);

// lParamInit of a device sheet.
struct DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
};
typedef DEVICEPROPERTYHEADER* PDEVICEPROPERTYHEADER;
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24);

// The interface DLL's entries, as their callers reach them by name.
typedef LONG(WINAPI* PFN_DrvDocumentPropertySheets)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
typedef LONG(WINAPI* PFN_DrvDevicePropertySheets)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
typedef LONG(WINAPI* PFN_DrvDocumentProperties)(HWND hWnd, HANDLE hPrinter, LPWSTR pszDeviceName,
                                                PDEVMODEW pdmOut, PDEVMODEW pdmIn, DWORD fMode);
typedef LONG(WINAPI* PFN_DrvAdvancedDocumentProperties)(HWND hWnd, HANDLE hPrinter, LPWSTR pszDeviceName,
                                                        PDEVMODEW pdmOut, PDEVMODEW pdmIn);
typedef BOOL(WINAPI* PFN_PrinterProperties)(HWND hWnd, HANDLE hPrinter);
