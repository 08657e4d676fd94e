// The administrator's side of the stand-in spooler (standin/spooler.h):
// drivers, printers, forms and jobs for fixtures and the host programs.
#include <sys/stat.h>

#include "spooler_handle.h"
#include "spooler_store.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "unicode.h"
#include "win/kernel.h"
#include "win/spool.h"

namespace standin {
namespace {

using spool::DriverRecord;
using spool::FormRecord;
using spool::JobRecord;
using spool::PrinterRecord;
using spool::SameName;
using spool::StoreLock;

// Sets the thread's last error and returns false, so callers can write `return Fail(e)` or `ok ||
// Fail(e)`; in a function returning a number, the false becomes 0.
bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// Accepts 1 to `limit` characters with no backslash, no comma and no control character below 0x20;
// u"Lab,2" fails on its comma.
bool IsValidName(std::u16string_view name, size_t limit) {
  if (name.empty() || name.size() > limit) return false;
  for (char16_t c : name) {
    if (c == u'\\' || c == u',' || c < 0x20) return false;
  }
  return true;
}

// Size and last-write time of each file the driver names, in the order of
// its record ("-" for a file that is not there), as the spooler compares
// them to tell an update from the same files added again.
std::string StampOfDriverFiles(const DriverRecord& d) {
  // Every file is looked up in the single folder for the driver's environment and version.
  std::u16string folder = spool::DriverFolderPath(d.environment, d.version);
  // The order is fixed (driver, config, data, help, then dependents), so two stamps compare
  // position by position; a driver with no help file and no dependents gives "s:n;s:n;s:n;;".
  std::vector<const std::u16string*> names = {&d.driverFile, &d.configFile, &d.dataFile, &d.helpFile};
  for (const std::u16string& name : d.dependentFiles) names.push_back(&name);
  std::string stamp;
  for (const std::u16string* name : names) {
    struct stat st = {};
    if (name->empty()) {
      stamp += ";";
    } else if (stat(HostPathOf(folder + *name).c_str(), &st) != 0) {
      stamp += "-;";
    } else {
      // Seconds and nanoseconds are folded into one count, so two writes within the same second
      // still give different stamps.
      int64_t nanoseconds = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
      stamp += std::to_string(st.st_size) + ":" + std::to_string(nanoseconds) + ";";
    }
  }
  return stamp;
}

// True when the two records name the same driver, files and settings.
bool SameDriver(const DriverRecord& a, const DriverRecord& b) {
  // The id is left out, but filesStamp is compared, so the same names over rewritten files count
  // as a change.
  return a.name == b.name && a.environment == b.environment && a.version == b.version &&
         a.driverFile == b.driverFile && a.configFile == b.configFile && a.dataFile == b.dataFile &&
         a.helpFile == b.helpFile && a.dependentFiles == b.dependentFiles && a.monitor == b.monitor &&
         a.defaultDatatype == b.defaultDatatype && a.filesStamp == b.filesStamp;
}

bool FindPrinterOrFail(std::u16string_view name, PrinterRecord* p) {
  if (!spool::FindPrinterByName(name, p)) return Fail(ERROR_INVALID_PRINTER_NAME);
  return true;
}

// The owner id of the forms of a printer, 0 (the machine's forms) for no
// printer; false, with the last error set, for a printer that is not there.
bool FormOwnerOrFail(std::u16string_view printer, uint32_t* id) {
  *id = 0;
  // An empty printer name is not an error: it selects the machine's forms (owner 0).
  if (printer.empty()) return true;
  PrinterRecord p;
  if (!FindPrinterOrFail(printer, &p)) return false;
  *id = p.id;
  return true;
}

}  // namespace

bool AddDriver(const DriverSetup& info) {
  // Only the name and the driver, config and data files are required; the help file, dependents,
  // monitor and datatype may be empty.
  if (info.name.empty() || info.driverFile.empty() || info.configFile.empty() || info.dataFile.empty()) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // An environment with no folder cannot be stored, because the stamp and the DLL paths are built
  // from that folder.
  if (spool::EnvironmentFolder(info.environment).empty()) return Fail(ERROR_INVALID_ENVIRONMENT);
  DriverRecord d;
  DriverRecord old;
  bool replaced = false;
  {
    StoreLock lock;
    if (!lock.ok()) return Fail(ERROR_CANTWRITE);
    // On a match, d is filled with the stored record and keeps its id; old keeps a copy for the
    // no-change test below.
    replaced = spool::FindDriver(info.name, info.environment, &d);
    old = d;
    if (!replaced) {
      // NextNumber gives 0 when it cannot hand out a number, so 0 is never a valid driver id.
      d.id = spool::NextNumber("driver");
      if (d.id == 0) return Fail(ERROR_CANTWRITE);
    }
    d.name = info.name;
    d.environment = info.environment;
    d.version = info.version;
    d.driverFile = info.driverFile;
    d.configFile = info.configFile;
    d.dataFile = info.dataFile;
    d.helpFile = info.helpFile;
    d.dependentFiles = info.dependentFiles;
    d.monitor = info.monitor;
    d.defaultDatatype = info.defaultDatatype;
    // The stamp is taken after the file fields are set, because it reads the files the new record
    // names.
    d.filesStamp = StampOfDriverFiles(d);
    // The same driver added again over the same files is no update: the
    // record stays and the printers are not told.
    if (replaced && SameDriver(d, old)) return true;
    if (!spool::SaveDriver(d)) return Fail(ERROR_CANTWRITE);
  }
  // The printers are told outside the lock: their DLL opens them itself.
  if (replaced) spool::UpgradePrintersOfDriver(d);
  return true;
}

// Copies each stored driver into the public shape, moving strings out of the loaded records; the
// id and the files stamp are not passed on.
std::vector<DriverSetup> InstalledDrivers() {
  std::vector<DriverSetup> list;
  for (DriverRecord& d : spool::LoadDrivers()) {
    DriverSetup s;
    s.name = std::move(d.name);
    s.environment = std::move(d.environment);
    s.version = d.version;
    s.driverFile = std::move(d.driverFile);
    s.configFile = std::move(d.configFile);
    s.dataFile = std::move(d.dataFile);
    s.helpFile = std::move(d.helpFile);
    s.dependentFiles = std::move(d.dependentFiles);
    s.monitor = std::move(d.monitor);
    s.defaultDatatype = std::move(d.defaultDatatype);
    list.push_back(std::move(s));
  }
  return list;
}

bool DeleteDriver(std::u16string_view name, std::u16string_view environment) {
  StoreLock lock;
  if (!lock.ok()) return Fail(ERROR_CANTWRITE);
  DriverRecord d;
  // Deletion is held under the store lock from lookup to removal, so no printer can be added
  // against the driver in between.
  if (!spool::FindDriver(name, environment, &d)) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  // Any printer whose driver name matches blocks the deletion, whatever environment that driver
  // was found in.
  for (const PrinterRecord& p : spool::LoadPrinters()) {
    if (SameName(p.driver, d.name)) return Fail(ERROR_PRINTER_DRIVER_IN_USE);
  }
  return spool::RemoveDriver(d.id) || Fail(ERROR_CANTWRITE);
}

bool AddPrinter(const PrinterSetup& info) {
  if (!IsValidName(info.name, MAX_PRINTER_NAME)) return Fail(ERROR_INVALID_PRINTER_NAME);
  if (!info.server.empty() && !IsValidName(info.server, MAX_PATH)) return Fail(ERROR_INVALID_PRINTER_NAME);
  PrinterRecord p;
  {
    StoreLock lock;
    if (!lock.ok()) return Fail(ERROR_CANTWRITE);
    DriverRecord d;
    // Drivers are looked up only in the default environment; the printer keeps the stored spelling
    // of the driver's name.
    if (!spool::FindDriver(info.driver, spool::kDefaultEnvironment, &d)) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    PrinterRecord existing;
    // A connection is keyed by its full name: server u"hq" and name u"Lab" give \\hq\Lab.
    std::u16string fullName = info.server.empty() ? info.name : u"\\\\" + info.server + u"\\" + info.name;
    if (spool::FindPrinterByName(fullName, &existing)) return Fail(ERROR_PRINTER_ALREADY_EXISTS);
    // A failure to clear leftovers of an earlier unfinished add of this name is reported as an
    // existing printer.
    if (!spool::ClearUnfinishedAdds(info.name, info.server)) return Fail(ERROR_PRINTER_ALREADY_EXISTS);
    p.id = spool::NextNumber("printer");
    // BeginPrinterAdd marks the printer as still being added; FinishPrinterAdd below ends that
    // mark on both success and failure.
    if (p.id == 0 || !spool::BeginPrinterAdd(p.id)) return Fail(ERROR_CANTWRITE);
    p.name = info.name;
    p.server = info.server;
    p.driver = d.name;
    p.port = info.port;
    p.share = info.share;
    p.comment = info.comment;
    p.location = info.location;
    p.printProcessor = u"winprint";
    p.datatype = u"RAW";
    // LOCAL or NETWORK is chosen by whether a server is named, on top of the attributes asked for;
    // a share name adds SHARED.
    p.attributes = info.attributes | (info.server.empty() ? PRINTER_ATTRIBUTE_LOCAL : PRINTER_ATTRIBUTE_NETWORK);
    if (!info.share.empty()) p.attributes |= PRINTER_ATTRIBUTE_SHARED;
    if (!spool::SavePrinter(p)) {
      // The half-made add is undone: the mark is ended and any partly saved record removed.
      spool::FinishPrinterAdd(p.id);
      spool::RemovePrinter(p.id);
      return Fail(ERROR_CANTWRITE);
    }
  }
  // The driver is asked outside the lock: it opens the printer itself.
  // Other processes see the printer only once the driver's steps are done.
  spool::InitializePrinterFromDriver(p);
  spool::FinishPrinterAdd(p.id);
  return true;
}

bool DeletePrinter(std::u16string_view name) {
  PrinterRecord p;
  // The lookup and the driver's delete event run before the lock is taken, since the driver's DLL
  // may open the printer itself.
  if (!FindPrinterOrFail(name, &p)) return false;
  spool::NotifyDriverOfDeletion(p);
  StoreLock lock;
  if (!lock.ok()) return Fail(ERROR_CANTWRITE);
  // A printer removed by someone else in the meantime makes RemovePrinter fail, reported as an
  // unknown printer name.
  return spool::RemovePrinter(p.id) || Fail(ERROR_INVALID_PRINTER_NAME);
}

bool SetPrinterAttributes(std::u16string_view name, uint32_t attributes) {
  StoreLock lock;
  if (!lock.ok()) return Fail(ERROR_CANTWRITE);
  PrinterRecord p;
  if (!FindPrinterOrFail(name, &p)) return false;
  // The whole attribute set is replaced; LOCAL, NETWORK and SHARED are not added back as
  // AddPrinter does.
  p.attributes = attributes;
  return spool::SavePrinter(p) || Fail(ERROR_CANTWRITE);
}

bool SetPrinterDevmode(std::u16string_view name, const std::vector<uint8_t>& devmode) {
  StoreLock lock;
  if (!lock.ok()) return Fail(ERROR_CANTWRITE);
  PrinterRecord p;
  if (!FindPrinterOrFail(name, &p)) return false;
  return spool::SaveDevmode(p.id, devmode) || Fail(ERROR_CANTWRITE);
}

bool AddForm(std::u16string_view printer, const FormSetup& form) {
  // Form names are 1 to 63 characters; the width and height must both be positive.
  if (form.name.empty() || form.name.size() > 63) return Fail(ERROR_INVALID_FORM_NAME);
  if (form.cx <= 0 || form.cy <= 0) return Fail(ERROR_INVALID_FORM_SIZE);
  StoreLock lock;
  if (!lock.ok()) return Fail(ERROR_CANTWRITE);
  uint32_t id = 0;
  if (!FormOwnerOrFail(printer, &id)) return false;
  // Duplicates are checked against every form visible to the owner, but the new form is saved only
  // in the owner's own list.
  for (const FormRecord& f : spool::VisibleForms(id)) {
    if (SameName(f.name, form.name)) return Fail(ERROR_FILE_EXISTS);
  }
  FormRecord f;
  f.name = form.name;
  // Machine forms are marked FORM_USER and a printer's forms FORM_PRINTER.
  f.flags = id == 0 ? FORM_USER : FORM_PRINTER;
  f.cx = form.cx;
  f.cy = form.cy;
  // All-zero margins mean the whole sheet is printable: cx 210000 and cy 297000 give right 210000
  // and bottom 297000.
  bool whole = form.left == 0 && form.top == 0 && form.right == 0 && form.bottom == 0;
  f.left = form.left;
  f.top = form.top;
  f.right = whole ? form.cx : form.right;
  f.bottom = whole ? form.cy : form.bottom;
  std::vector<FormRecord> forms = spool::LoadForms(id);
  forms.push_back(std::move(f));
  return spool::SaveForms(id, forms) || Fail(ERROR_CANTWRITE);
}

bool DeleteForm(std::u16string_view printer, std::u16string_view name) {
  StoreLock lock;
  if (!lock.ok()) return Fail(ERROR_CANTWRITE);
  uint32_t id = 0;
  if (!FormOwnerOrFail(printer, &id)) return false;
  std::vector<FormRecord> forms = spool::LoadForms(id);
  // Only the owner's own list is searched, and only the first matching name is erased.
  for (size_t i = 0; i < forms.size(); ++i) {
    if (SameName(forms[i].name, name)) {
      forms.erase(forms.begin() + static_cast<long>(i));
      return spool::SaveForms(id, forms) || Fail(ERROR_CANTWRITE);
    }
  }
  return Fail(ERROR_INVALID_FORM_NAME);
}

// Returns the new job's number, or 0 on failure.
uint32_t CreateJob(std::u16string_view printer, std::u16string_view user, std::u16string_view document) {
  StoreLock lock;
  if (!lock.ok()) return Fail(ERROR_CANTWRITE);
  PrinterRecord p;
  // The printer is looked up under the lock, so the job list is loaded and saved against a printer
  // that still exists.
  if (!FindPrinterOrFail(printer, &p)) return 0;
  JobRecord j;
  j.id = spool::NextNumber("job");
  if (j.id == 0) return Fail(ERROR_CANTWRITE);
  j.user = user;
  j.document = document;
  j.machine = u"\\\\" + spool::LocalMachineName();
  j.datatype = p.datatype;
  GetSystemTime(&j.submitted);  // the world clock, settable by tests
  std::vector<JobRecord> jobs = spool::LoadJobs(p.id);
  jobs.push_back(std::move(j));
  if (!spool::SaveJobs(p.id, jobs)) return Fail(ERROR_CANTWRITE);
  // The job just pushed is last, so this is its number.
  return jobs.back().id;
}

std::vector<SetPrinterCall> SetPrinterJournal() {
  std::vector<SetPrinterCall> calls;
  for (spool::JournalEntry& e : spool::LoadJournal()) {
    calls.push_back(SetPrinterCall{std::move(e.printer), e.level, e.command, e.action, std::move(e.guid)});
  }
  return calls;
}

void ClearSetPrinterJournal() { spool::ClearJournal(); }

std::vector<std::string> UnreadablePrinterRecords() { return spool::UnreadablePrinterRecords(); }

size_t OpenPrinterHandleCount() { return spool::PrinterHandleCount(); }

// The folder is always that of driver version 3 for the given environment.
std::u16string DriverFolder(std::u16string_view environment) { return spool::DriverFolderPath(environment, 3); }

}  // namespace standin
