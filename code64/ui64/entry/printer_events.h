// DrvPrinterEvent's and DrvUpgradePrinter's handlers: a connection added
// or deleted, a printer initialised or deleted, the driver upgraded. Each
// opens its printer by name and its contexts within the call; the
// spooler-call switch is off again on every return.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;

// Job-control commands of a deleted connection, in the order sent, and of
// a deleted printer.
constexpr uint32_t kDeleteConnectionCommands[] = {2, 3, 4, 5, 8, 9, 10};
constexpr uint32_t kDeletePrinterCommands[] = {256, 257, 258};

// The event (PRINTER_EVENT_...): ADD_CONNECTION answers its handler's
// result and DELETE_CONNECTION TRUE, both run as the spooler; INITIALIZE
// answers its handler's result; DELETE and every other event TRUE.
BOOL HandlePrinterEvent(LPWSTR printerName, INT event, DWORD flags, LPARAM lParam);
// A connection's installation (the worker's connection mode, under the
// global mutex when the model synchronises with its server), then its
// install stamp: TRUE when both succeeded; FALSE when the printer cannot
// be opened.
BOOL HandleAddConnectionEvent(const WCHAR* printerName);
// A connection deleted: the user code cleared in the job-control DLL and
// its delete commands sent, the batch-install mark and DrvInstVersion of
// the printer's settings file cleared. Nothing when the printer cannot be
// opened.
void HandleDeleteConnectionEvent(const WCHAR* printerName);
// A printer initialised as the spooler: nothing more once its batch
// install is done or, from Windows 2000 on, when the install ini holds its
// section; otherwise the worker's initialisation (under the global mutex
// from Windows 2000 on) and the install stamp: TRUE when both succeeded.
// FALSE when the printer cannot be opened.
BOOL HandleInitializePrinterEvent(const WCHAR* printerName);
// A printer deleted: the job-control DLL told (commands 256, 257, 258).
void HandleDeletePrinterEvent(const WCHAR* printerName);

// The driver upgraded (level 1, DRIVER_UPGRADE_INFO_1W): the per-user
// install check, then UpgradePrinterData on a context of the printer.
// FALSE with ERROR_INVALID_PARAMETER for another level, a null info or a
// printer that cannot be opened; FALSE when the check or the context
// fails.
BOOL HandleUpgradePrinter(DWORD level, LPBYTE info);
// The spooler's values of this driver stored for the printer
// (SetSpoolerDriverInfo): TRUE when stored.
BOOL UpgradePrinterData(HANDLE printer, SettingsContext* context);
