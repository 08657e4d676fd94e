// The handlers behind the interface DLL's exports: the DLL entry, the
// document-properties calls with and without a user interface, printer
// properties, and the glue that runs a sheet in the common property sheet
// UI (compstui.dll, loaded by name for each sheet). The sheets' own
// callbacks are property_sheets.h.
#pragma once

#include <cstdint>

#include "win/compstui.h"
#include "win/driver_ui.h"
#include "win/spool.h"
#include "win/types.h"

// The answers of the document-properties calls (the dialog's buttons).
constexpr LONG kAnswerOk = 1;      // IDOK
constexpr LONG kAnswerCancel = 2;  // IDCANCEL
// The answer of a call that failed or could not show its sheet.
constexpr LONG kAnswerFailed = -1;

// Process attach: thread notifications off, the module handle kept, the
// settings library's cache locks created and this DLL's build of the
// library's operations put in force. Process detach: every cached context
// and every compiled description of the process freed, the locks deleted.
// Thread reasons do nothing. Always TRUE.
BOOL HandleDllEntry(HINSTANCE module, DWORD reason, LPVOID reserved);
// The DLL's module handle from process attach; null before it.
HINSTANCE GetInterfaceModule();

// DrvDocumentProperties: the size of the driver's DEVMODE (1,236) when
// fMode is 0 or there is no output DEVMODE; otherwise the per-user install
// check, then RunDocumentProperties: IDOK for a positive result, IDCANCEL
// for 0, a negative result as it is.
LONG HandleDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                              DEVMODEW* input, DWORD fMode);
// DrvAdvancedDocumentProperties: 1,236 without an output DEVMODE;
// otherwise the install check and the document sheet with fMode
// DM_ADVANCED | DM_IN_PROMPT | DM_OUT_BUFFER: 1 when it reported a
// positive result, else 0.
LONG HandleAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                      DEVMODEW* input);
// The document-properties request as a DOCUMENTPROPERTYHEADER: with
// DM_PROMPT the document sheet runs and the result it reported through
// CPSFUNC_SET_RESULT is the answer (0 when it reported none, -1 when the
// sheet could not be run); without it ApplyDocumentDevmodeNoPrompt.
LONG RunDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                           DWORD fMode);
// PrinterProperties: the device sheet, read-only when the "Permission"
// printer data value cannot be written. TRUE when the sheet reported a
// non-zero result; FALSE when it reported 0 or could not be run.
BOOL ShowPrinterProperties(HWND window, HANDLE printer);

// Runs compstui.dll's CommonPropertySheetUIW with the four arguments and
// answers its result; -1 when the library or the entry is missing. The
// library is freed again on every path.
LONG CallCommonPropertySheetUI(HWND window, PFNPROPSHEETUI callback, LPARAM lParam, DWORD* result);

// The spooler's document-properties request without a user interface:
// cbOut := 1,236; with fMode 0 or no output DEVMODE that size is the
// answer. Otherwise a context of its own for the printer (open mode
// 0x2000000, fMode the sub-mode) takes the stored settings, the caller's
// DEVMODE for DM_IN_BUFFER (the driver's status items kept) and writes
// the DEVMODE out for DM_UPDATE or DM_COPY: 1; -1 when the context cannot
// be opened, has no description or the merge fails. Null: -1.
LONG ApplyDocumentDevmodeNoPrompt(DOCUMENTPROPERTYHEADER* header);
