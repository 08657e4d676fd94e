// The spooler's store in the world: printers, drivers, forms, jobs and
// printer data under <world>/spool/, persisted as small text files.
//
//   spool/.lock                     OFD lock taken around read-modify-write
//   spool/counters.txt              next printer, driver and job numbers
//   spool/drivers/<n>.txt           one driver record each
//   spool/drivers_generation        a byte appended by each driver write
//   spool/printers/<n>/printer.txt  printer record (key=value lines)
//   spool/printers/<n>/devmode.bin  default DEVMODE, bytes as given
//   spool/printers/<n>/data.txt     printer data: name TAB type TAB hex
//   spool/printers/<n>/forms.txt    forms the printer's driver defined
//   spool/printers/<n>/jobs.txt     jobs of the printer
//   spool/forms/user.txt            forms defined by users
//   spool/server_data.txt           printer data of the local server
//   spool/journal.txt               SetPrinterW level 7 calls
//
// Every file is replaced whole by an atomic rename (the temporaries are
// kept out of these folders), so readers never lock: they see the old or
// the new file. Parsed files are cached per process and reused only while
// the file holds the very bytes they were parsed from (a file last changed
// well before it was read is known again by its inode, size and times
// without being read); a read-modify-write under StoreLock therefore always
// starts from what is on disk. The list of drivers as a whole is kept
// while the drivers folder and the generation file (which every driver
// write, in any process, appends to) are unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "win/spool.h"

namespace standin::spool {

inline constexpr char16_t kDefaultEnvironment[] = u"Windows x64";

struct PrinterRecord {
  uint32_t id = 0;
  std::u16string name;    // the printer's own name, without a server
  std::u16string server;  // server of a connection, without backslashes; "" for a local printer
  std::u16string driver;
  std::u16string port;
  std::u16string share;
  std::u16string comment;
  std::u16string location;
  std::u16string sepFile;
  std::u16string printProcessor;
  std::u16string datatype;
  std::u16string parameters;
  uint32_t attributes = 0;
  uint32_t priority = 1;
  uint32_t defaultPriority = 0;
  uint32_t startTime = 0;
  uint32_t untilTime = 0;
  uint32_t status = 0;
  uint32_t published = 0;
};

struct DriverRecord {
  uint32_t id = 0;
  std::u16string name;
  std::u16string environment;
  uint32_t version = 3;
  std::u16string driverFile;  // file names inside the driver folder
  std::u16string configFile;
  std::u16string dataFile;
  std::u16string helpFile;
  std::vector<std::u16string> dependentFiles;
  std::u16string monitor;
  std::u16string defaultDatatype;
  // Size and last-write time of each of the files above in the driver
  // folder when the driver was added: a driver added again over the same
  // files is no update.
  std::string filesStamp;
};

struct FormRecord {
  std::u16string name;
  uint32_t flags = FORM_USER;
  int32_t cx = 0;  // thousandths of a millimetre
  int32_t cy = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct JobRecord {
  uint32_t id = 0;
  std::u16string user;
  std::u16string document;
  std::u16string machine;
  std::u16string datatype;
  uint32_t status = 0;
  uint32_t priority = 1;
  uint32_t totalPages = 0;
  uint32_t pagesPrinted = 0;
  uint32_t size = 0;
  SYSTEMTIME submitted = {};
};

struct DataValue {
  std::u16string name;
  uint32_t type = REG_NONE;
  std::vector<uint8_t> bytes;
};

// The printer data of one printer (or of the server), in the order the
// values were first written; names are found without regard to case.
struct DataSet {
  std::vector<DataValue> values;
  std::unordered_map<std::u16string, size_t> index;  // folded name -> position
  // Position of a value, or -1.
  long Find(std::u16string_view name) const;
  // Adds or replaces a value.
  void Put(DataValue value);
  // Removes a value; false when it was absent.
  bool Remove(std::u16string_view name);
};

struct JournalEntry {
  std::u16string printer;
  uint32_t level = 0;
  uint32_t command = 0;
  uint32_t action = 0;
  std::u16string guid;
};

// Takes the spooler store's cross-process lock for the life of the object.
// Nested locks on one thread are counted, so a helper that locks may be
// called by a function that already holds the lock.
class StoreLock {
 public:
  StoreLock();
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  // False when the lock file could not be opened or locked.
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// Host path of the spool folder of the current world.
std::string SpoolRoot();
// Host folder of a printer.
std::string PrinterFolder(uint32_t id);

// The Windows name of a printer: "\\server\name" for a connection.
std::u16string FullPrinterName(const PrinterRecord& p);
// Case-insensitive comparison of printer, driver, form and value names.
bool SameName(std::u16string_view a, std::u16string_view b);
// Name of the local machine, without backslashes.
std::u16string LocalMachineName();

// A printer's add runs in two steps: its record, then the driver's own
// steps (its default DEVMODE, printer data, files). Until both are done
// its folder holds a marker that the adding process keeps locked: no other
// process sees the printer, and a marker left by a process that died
// (its lock free) marks a half-made printer, which the next add removes.
enum class PrinterAdd { kNone, kOwn, kAtWork, kDied };
PrinterAdd PrinterAddState(uint32_t id);
// Creates the printer's folder and its locked marker; call under StoreLock
// before the record is saved. False when they cannot be made.
bool BeginPrinterAdd(uint32_t id);
// Removes this process's marker of the printer: the printer is whole.
void FinishPrinterAdd(uint32_t id);
// Under StoreLock: removes the printers whose add died; false when a live
// process is adding a printer of the name (and server).
bool ClearUnfinishedAdds(std::u16string_view name, std::u16string_view server);
// The record as stored, whatever the state of its add.
bool LoadPrinterRecord(uint32_t id, PrinterRecord* out);

// Printers. LoadPrinters gives every readable printer, ordered by number;
// LoadPrinter and LoadPrinters pass over printers being added by another
// process or whose add died.
std::vector<PrinterRecord> LoadPrinters();
// The record files (host paths) of the printers whose add is done but whose
// record cannot be read (damaged by hand or on disk): LoadPrinters passes
// over them, and a listing says so.
std::vector<std::string> UnreadablePrinterRecords();
// Finds a printer by its local name or its "\\server\name" connection name.
bool FindPrinterByName(std::u16string_view name, PrinterRecord* out);
bool LoadPrinter(uint32_t id, PrinterRecord* out);
// Whether LoadPrinter would find printer `id`, without copying its record
// (what a handle's every data call asks first).
bool HasPrinter(uint32_t id);
// Writes a printer's record (creating its folder); call under StoreLock.
bool SavePrinter(const PrinterRecord& p);
// Removes a printer's folder with everything in it; call under StoreLock.
bool RemovePrinter(uint32_t id);

// Default DEVMODE of a printer, bytes as stored; empty when there is none.
std::shared_ptr<const std::vector<uint8_t>> LoadDevmode(uint32_t id);
// Stores (or, with empty bytes, removes) a printer's default DEVMODE.
bool SaveDevmode(uint32_t id, const std::vector<uint8_t>& bytes);

// Printer data of a printer (id > 0) or of the local server (id 0).
std::shared_ptr<const DataSet> LoadData(uint32_t id);
bool SaveData(uint32_t id, const DataSet& data);

// Drivers.
std::vector<DriverRecord> LoadDrivers();
bool FindDriver(std::u16string_view name, std::u16string_view environment, DriverRecord* out);
bool SaveDriver(const DriverRecord& d);
bool RemoveDriver(uint32_t id);

// Forms of a printer (id > 0) or the user forms (id 0).
std::vector<FormRecord> LoadForms(uint32_t id);
bool SaveForms(uint32_t id, const std::vector<FormRecord>& forms);

// Jobs of a printer.
std::vector<JobRecord> LoadJobs(uint32_t id);
bool SaveJobs(uint32_t id, const std::vector<JobRecord>& jobs);

// Next number of a counter ("printer", "driver", "job"); call under StoreLock.
// 0 when the counter file cannot be written.
uint32_t NextNumber(const char* counter);

// SetPrinterW level 7 journal.
bool AppendJournal(const JournalEntry& e);
std::vector<JournalEntry> LoadJournal();
bool ClearJournal();

// Field escaping of the text files: control characters, '%', '|' and
// unpaired surrogates become %XX or %uXXXX; everything else is UTF-8.
std::string EscapeText(std::u16string_view s);
// Reverses EscapeText; false for malformed text.
bool UnescapeText(std::string_view s, std::u16string* out);

}  // namespace standin::spool
