// What the spooler's API files share: printer handles (what OpenPrinterW
// opened and with which access; not kernel handles, so CloseHandle does not
// close them and they live in a table of their own), the forms a printer
// offers, the driver folders, and the calls into a driver's interface DLL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spooler_store.h"
#include "win/spool.h"

namespace standin::spool {

struct PrinterHandle {
  bool server = false;     // a handle of the local print server
  uint32_t printerId = 0;  // the printer, for printer handles
  ACCESS_MASK access = 0;  // granted access, generic rights mapped
};

// Adds a handle; null when the table cannot take it.
HANDLE InsertPrinterHandle(const PrinterHandle& h);
// The handle's state, or null (last error ERROR_INVALID_HANDLE).
std::shared_ptr<const PrinterHandle> LookupPrinterHandle(HANDLE h);
// Removes a handle; false when it was not open.
bool RemovePrinterHandle(HANDLE h);
// Number of open printer handles.
size_t PrinterHandleCount();

// The printer of a printer handle; false with ERROR_INVALID_HANDLE for a
// server handle, an unknown handle or a printer deleted since the open.
bool PrinterOfHandle(HANDLE h, PrinterRecord* printer, std::shared_ptr<const PrinterHandle>* state = nullptr);

// The built-in forms, in DMPAPER order.
std::vector<FormRecord> BuiltinForms();
// The forms a printer (id > 0) or the server (id 0) offers: built-in
// forms, then user forms, then the printer's own.
std::vector<FormRecord> VisibleForms(uint32_t printerId);

// Lets the printer's driver set up a printer just added, as the operating
// system does: the default DEVMODE from the config DLL's DrvConvertDevMode
// (CDM_DRIVER_DEFAULT), then DrvPrinterEvent. Without the DLL nothing happens.
void InitializePrinterFromDriver(const PrinterRecord& p);
// Tells the printer's driver that the printer is about to be deleted.
void NotifyDriverOfDeletion(const PrinterRecord& p);
// Tells each printer of a replaced driver of the update: the config DLL's
// DrvUpgradePrinter (level 1), then DrvConvertDevMode (CDM_CONVERT) of the
// printer's stored DEVMODE, whose answer replaces it. Call outside the
// store lock: the DLL opens the printer itself.
void UpgradePrintersOfDriver(const DriverRecord& d);

// The Windows folder of the drivers of an environment, with a trailing
// backslash ("C:\Windows\System32\spool\drivers\x64\3\"); empty for an
// unknown environment.
std::u16string DriverFolderPath(std::u16string_view environment, uint32_t version);
// The environment's folder under "spool\drivers" ("x64"), or empty.
std::u16string EnvironmentFolder(std::u16string_view environment);

}  // namespace standin::spool
