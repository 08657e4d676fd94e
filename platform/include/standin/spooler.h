// Test and host control of the stand-in spooler: the administrator's side
// (drivers, printers, forms, jobs) and the journal of calls the stand-in
// only records. Linked by tests and host programs only, never by driver
// code. Every function works on the current world; failures return false
// (or 0) with the Windows last error set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

inline constexpr char16_t kDriverEnvironment[] = u"Windows x64";

struct DriverSetup {
  std::u16string name;
  std::u16string environment = kDriverEnvironment;
  uint32_t version = 3;
  // File names inside the environment's driver folder.
  std::u16string driverFile;
  std::u16string configFile;
  std::u16string dataFile;
  std::u16string helpFile;
  std::vector<std::u16string> dependentFiles;
  std::u16string monitor;
  std::u16string defaultDatatype;
};

// Installs a driver, or replaces the one of the same name and environment.
// A replaced driver is an update, told to each of its printers as the
// operating system does: its config DLL's DrvUpgradePrinter (level 1),
// then DrvConvertDevMode (CDM_CONVERT) of the printer's stored DEVMODE,
// whose answer is stored in its place. The same driver added again with
// the same fields over the same files (each file of the driver folder it
// names of the same size and last-write time as when it was last added)
// is no update: nothing changes and the printers are not told.
// ERROR_INVALID_PARAMETER without a name or driver, config or data file;
// ERROR_INVALID_ENVIRONMENT for an unknown environment.
bool AddDriver(const DriverSetup& info);
// The installed drivers, in the order they were first added.
std::vector<DriverSetup> InstalledDrivers();
// Removes a driver; ERROR_PRINTER_DRIVER_IN_USE while a printer uses it.
bool DeleteDriver(std::u16string_view name, std::u16string_view environment = kDriverEnvironment);

struct PrinterSetup {
  std::u16string name;
  std::u16string driver;
  std::u16string port = u"LPT1:";
  // PRINTER_ATTRIBUTE_LOCAL, or PRINTER_ATTRIBUTE_NETWORK for a connection,
  // is added; PRINTER_ATTRIBUTE_SHARED when a share name is given.
  uint32_t attributes = 0;
  // Non-empty: the printer is a connection to \\server\name.
  std::u16string server;
  std::u16string share;
  std::u16string comment;
  std::u16string location;
};

// Adds a printer as the operating system does: the record is stored, then,
// when the driver's config DLL can be loaded, its DrvConvertDevMode
// (CDM_DRIVER_DEFAULT) gives the default DEVMODE that is stored, and its
// DrvPrinterEvent is told PRINTER_EVENT_INITIALIZE (ADD_CONNECTION for a
// connection). Without the DLL the printer has no default DEVMODE.
// ERROR_INVALID_PRINTER_NAME, ERROR_UNKNOWN_PRINTER_DRIVER,
// ERROR_PRINTER_ALREADY_EXISTS.
bool AddPrinter(const PrinterSetup& info);
// Deletes a printer with its data, forms, jobs and DEVMODE, after telling
// its driver PRINTER_EVENT_DELETE (DELETE_CONNECTION for a connection).
bool DeletePrinter(std::u16string_view name);

// The record files (host paths) of printers that cannot be read, damaged by
// hand or on disk: the spooler's listings leave those printers out.
std::vector<std::string> UnreadablePrinterRecords();

// What the last driver calls of this process could not do, one line each
// ("ZTAEE130.DLL does not export DrvUpgradePrinter: skipped"): a config
// DLL that does not load or lacks an entry is skipped, and the operation
// still succeeds. Taking the notes clears them.
std::vector<std::string> TakeDriverCallNotes();
// Replaces a printer's attribute word (PRINTER_ATTRIBUTE_ENABLE_BIDI ...).
bool SetPrinterAttributes(std::u16string_view name, uint32_t attributes);
// Stores a printer's default DEVMODE as given (empty removes it).
bool SetPrinterDevmode(std::u16string_view name, const std::vector<uint8_t>& devmode);

struct FormSetup {
  std::u16string name;
  int32_t cx = 0;  // thousandths of a millimetre
  int32_t cy = 0;
  // Imageable area; all zero means the whole sheet.
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Defines a form for one printer (FORM_PRINTER) or, with an empty printer
// name, a user form (FORM_USER). ERROR_FILE_EXISTS when a form of that
// name is already visible there; ERROR_INVALID_FORM_SIZE for a size <= 0.
bool AddForm(std::u16string_view printer, const FormSetup& form);
// Removes a printer or user form; built-in forms cannot be removed.
bool DeleteForm(std::u16string_view printer, std::u16string_view name);

// Creates a job on a printer for a user and document; returns its number,
// 0 on failure.
uint32_t CreateJob(std::u16string_view printer, std::u16string_view user, std::u16string_view document);

// SetPrinterW calls at level 7, in the order they were made.
struct SetPrinterCall {
  std::u16string printer;
  uint32_t level = 0;
  uint32_t command = 0;
  uint32_t action = 0;
  std::u16string guid;
};
std::vector<SetPrinterCall> SetPrinterJournal();
void ClearSetPrinterJournal();

// Printer-data write failures: after `skip` successful SetPrinterDataW
// calls of this process the next `count` fail with ERROR_CANTWRITE and
// store nothing; a negative skip or a count of 0 turns the injection off.
void FailPrinterDataWrites(int skip, int count);

// Number of printer handles open in this process (leak checks).
size_t OpenPrinterHandleCount();
// Windows path of an environment's driver folder, with a trailing
// backslash; empty for an unknown environment.
std::u16string DriverFolder(std::u16string_view environment = kDriverEnvironment);

}  // namespace standin
