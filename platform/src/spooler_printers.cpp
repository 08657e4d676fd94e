// Printers: OpenPrinterW, ClosePrinter, GetPrinterW, SetPrinterW and
// EnumPrintersW over the spooler store.
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "identity.h"
#include "spooler_handle.h"
#include "spooler_pack.h"
#include "spooler_store.h"
#include "unicode.h"
#include "win/kernel.h"
#include "win/spool.h"
#include "world.h"

namespace standin::spool {
namespace {

// Guards both g_handles and g_nextHandle.
std::mutex g_handleMutex;
// The shared_ptr lets a caller keep a handle's state after a lookup, even if ClosePrinter erases
// the entry meanwhile.
std::unordered_map<uintptr_t, std::shared_ptr<const PrinterHandle>> g_handles;
// Printer handles are 4n + 2, so they never equal a kernel handle (4n).
uintptr_t g_nextHandle = 0x10002;

// Rights that only an administrator is granted on a printer or the server.
constexpr ACCESS_MASK kAdminOnlyAccess =
    PRINTER_ACCESS_ADMINISTER | SERVER_ACCESS_ADMINISTER | DELETE | WRITE_DAC | WRITE_OWNER;

// Clears the four generic bits and ORs in their server or printer equivalents; other bits pass
// through. For example, GENERIC_READ on a printer becomes PRINTER_READ.
ACCESS_MASK MapGenericAccess(ACCESS_MASK m, bool server) {
  ACCESS_MASK mapped = m & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
  if (m & GENERIC_READ) mapped |= server ? SERVER_READ : PRINTER_READ;
  if (m & GENERIC_WRITE) mapped |= server ? SERVER_WRITE : PRINTER_WRITE;
  if (m & GENERIC_EXECUTE) mapped |= server ? SERVER_EXECUTE : PRINTER_EXECUTE;
  if (m & GENERIC_ALL) mapped |= server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;
  return mapped;
}

// The access a handle is granted, or false when the thread may not have it.
bool GrantAccess(const PRINTER_DEFAULTSW* defaults, bool server, ACCESS_MASK* granted) {
  // Null defaults ask for nothing, which the default rule below then fills.
  ACCESS_MASK wanted = defaults != nullptr ? defaults->DesiredAccess : 0;
  bool admin = ThreadIsAdministrator();
  // MAXIMUM_ALLOWED is replaced before mapping: administrators get all access, others get only
  // read rights, so they are not refused for admin-only bits they did not name.
  if (wanted & MAXIMUM_ALLOWED) {
    wanted &= ~MAXIMUM_ALLOWED;
    wanted |= admin ? (server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS) : (server ? SERVER_READ : PRINTER_READ);
  }
  wanted = MapGenericAccess(wanted, server);
  // A request for no rights gets the basic right: enumerate for the server, use for a printer.
  if (wanted == 0) wanted = server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;
  // The admin check runs after mapping, so GENERIC_ALL from a non-administrator is refused: it
  // maps to a full-access mask that includes the administer right.
  if ((wanted & kAdminOnlyAccess) != 0 && !admin) return false;
  *granted = wanted;
  return true;
}

// A printer name as given to OpenPrinterW names the local server when it
// is empty or "\\machine" for this machine.
bool NamesLocalServer(std::u16string_view name) {
  if (name.empty()) return true;
  // Only "\\name" with no further backslash names a server. "\\host\printer" returns false and is
  // then looked up as a printer name.
  if (name.size() > 2 && name[0] == u'\\' && name[1] == u'\\' && name.find(u'\\', 2) == std::u16string_view::npos) {
    return SameName(name.substr(2), LocalMachineName());
  }
  return false;
}

std::u16string ObjectGuidOf(const PrinterRecord& p) {
  char text[40];
  // Builds a GUID-shaped string from fixed leading groups and the printer id as 12 hex digits, so
  // id 26 ends in "00000000001A}". The 38 characters plus NUL fit in text.
  std::snprintf(text, sizeof text, "{5450584C-0000-4000-8000-%012X}", p.id);
  return Utf8ToUtf16(text);
}

// A local printer has an empty server field and gives "", which OptionalString packs as a null
// pServerName.
std::u16string ServerField(const PrinterRecord& p) { return p.server.empty() ? u"" : u"\\\\" + p.server; }

// Everything one printer's answer needs, read once before packing.
struct PrinterView {
  PrinterRecord rec;
  std::shared_ptr<const std::vector<uint8_t>> devmode;
  DWORD jobs = 0;
};

// Reads the DEVMODE and the job count once, before packing. PackAnswer runs its fill twice, and
// reading inside the fill could let the store change sizes between the measuring pass and the
// writing pass.
PrinterView ViewOf(PrinterRecord rec) {
  PrinterView v;
  v.devmode = LoadDevmode(rec.id);
  v.jobs = static_cast<DWORD>(LoadJobs(rec.id).size());
  v.rec = std::move(rec);
  return v;
}

// A return of 0 marks an unsupported level, which callers turn into ERROR_INVALID_LEVEL; levels 3,
// 6 and 8 and above return 0.
size_t RecordSize(DWORD level) {
  switch (level) {
    case 1:
      return sizeof(PRINTER_INFO_1W);
    case 2:
      return sizeof(PRINTER_INFO_2W);
    case 4:
      return sizeof(PRINTER_INFO_4W);
    case 5:
      return sizeof(PRINTER_INFO_5W);
    case 7:
      return sizeof(PRINTER_INFO_7W);
    default:
      return 0;
  }
}

// Lays out record number index of the given level for one printer.
void PackPrinter(InfoPacker& pk, size_t index, DWORD level, const PrinterView& v) {
  const PrinterRecord& p = v.rec;
  std::u16string fullName = FullPrinterName(p);
  switch (level) {
    case 1: {
      PRINTER_INFO_1W r = {};
      r.Flags = PRINTER_ENUM_ICON8;
      // The description joins the full name, driver and location with commas, for example
      // "Office,Drv,Hall".
      r.pDescription = pk.String(fullName + u"," + p.driver + u"," + p.location);
      r.pName = pk.String(fullName);
      r.pComment = pk.String(p.comment);
      pk.Record(index, r);
      break;
    }
    case 2: {
      PRINTER_INFO_2W r = {};
      r.pServerName = pk.OptionalString(ServerField(p));
      r.pPrinterName = pk.String(fullName);
      r.pShareName = pk.String(p.share);
      r.pPortName = pk.String(p.port);
      r.pDriverName = pk.String(p.driver);
      r.pComment = pk.String(p.comment);
      r.pLocation = pk.String(p.location);
      r.pDevMode = pk.Devmode(*v.devmode);
      r.pSepFile = pk.String(p.sepFile);
      r.pPrintProcessor = pk.String(p.printProcessor);
      r.pDatatype = pk.String(p.datatype);
      r.pParameters = pk.String(p.parameters);
      r.pSecurityDescriptor = nullptr;
      r.Attributes = p.attributes;
      r.Priority = p.priority;
      r.DefaultPriority = p.defaultPriority;
      r.StartTime = p.startTime;
      r.UntilTime = p.untilTime;
      r.Status = p.status;
      r.cJobs = v.jobs;
      // AveragePPM is always reported as 0.
      r.AveragePPM = 0;
      pk.Record(index, r);
      break;
    }
    case 4: {
      PRINTER_INFO_4W r = {};
      r.pPrinterName = pk.String(fullName);
      r.pServerName = pk.OptionalString(ServerField(p));
      r.Attributes = p.attributes;
      pk.Record(index, r);
      break;
    }
    case 5: {
      PRINTER_INFO_5W r = {};
      r.pPrinterName = pk.String(fullName);
      r.pPortName = pk.String(p.port);
      r.Attributes = p.attributes;
      // Both timeouts are fixed values in milliseconds, not read from the store.
      r.DeviceNotSelectedTimeout = 15000;
      r.TransmissionRetryTimeout = 45000;
      pk.Record(index, r);
      break;
    }
    case 7: {
      PRINTER_INFO_7W r = {};
      // A GUID is packed only for a published printer; an unpublished one reports a null GUID and
      // DSPRINT_UNPUBLISH.
      r.pszObjectGUID = p.published ? pk.String(ObjectGuidOf(p)) : nullptr;
      r.dwAction = p.published ? DSPRINT_PUBLISH : DSPRINT_UNPUBLISH;
      pk.Record(index, r);
      break;
    }
    default:
      break;
  }
}

// Refuses an empty name, a name longer than MAX_PRINTER_NAME, and any name containing a backslash,
// comma, '!' or a character below 0x20. For example, "Office,2" is refused.
bool IsValidPrinterName(std::u16string_view name) {
  if (name.empty() || name.size() > MAX_PRINTER_NAME) return false;
  for (char16_t c : name) {
    if (c == u'\\' || c == u',' || c == u'!' || c < 0x20) return false;
  }
  return true;
}

// Optional text field of a caller's PRINTER_INFO_2W: a null pointer keeps
// the stored value.
void TakeText(LPWSTR from, std::u16string* to) {
  // Length16 measures the caller's NUL-terminated string, and the terminator is not copied.
  if (from != nullptr) to->assign(from, Length16(from));
}

// Applies a caller's PRINTER_INFO_2W to a printer; false with the last
// error set when a field is refused.
bool ApplyInfo2(const BYTE* info, PrinterRecord* p, std::vector<uint8_t>* devmode, bool* devmodeChanged) {
  PRINTER_INFO_2W r;
  // Copies the caller's record out of the byte buffer before reading its fields.
  std::memcpy(&r, info, sizeof r);
  // Renaming applies only to local printers, whose server field is empty; a connection keeps its
  // name. An unchanged name skips the checks.
  if (r.pPrinterName != nullptr && p->server.empty()) {
    std::u16string name(r.pPrinterName, Length16(r.pPrinterName));
    if (name != p->name) {
      PrinterRecord other;
      if (!IsValidPrinterName(name)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return false;
      }
      // Another printer with the new name blocks the rename; finding this printer itself does not.
      if (FindPrinterByName(name, &other) && other.id != p->id) {
        SetLastError(ERROR_PRINTER_ALREADY_EXISTS);
        return false;
      }
      p->name = name;
    }
  }
  if (r.pDriverName != nullptr) {
    std::u16string driver(r.pDriverName, Length16(r.pDriverName));
    DriverRecord d;
    // The driver is looked up only in the default environment. The stored name is the record's own
    // d.name, not the caller's spelling.
    if (!FindDriver(driver, kDefaultEnvironment, &d)) {
      SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
      return false;
    }
    p->driver = d.name;
  }
  // The DEVMODE must reach at least the end of dmFields. The stored copy takes dmSize +
  // dmDriverExtra bytes from the caller's pointer.
  if (r.pDevMode != nullptr) {
    WORD size = 0;
    WORD extra = 0;
    const BYTE* dm = reinterpret_cast<const BYTE*>(r.pDevMode);
    std::memcpy(&size, dm + offsetof(DEVMODEW, dmSize), sizeof size);
    std::memcpy(&extra, dm + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
    if (size < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    devmode->assign(dm, dm + size + extra);
    *devmodeChanged = true;
  }
  TakeText(r.pShareName, &p->share);
  TakeText(r.pPortName, &p->port);
  TakeText(r.pComment, &p->comment);
  TakeText(r.pLocation, &p->location);
  TakeText(r.pSepFile, &p->sepFile);
  TakeText(r.pPrintProcessor, &p->printProcessor);
  TakeText(r.pDatatype, &p->datatype);
  TakeText(r.pParameters, &p->parameters);
  // Unlike the text fields, where a null pointer keeps the stored value, the numeric fields are
  // always overwritten.
  p->attributes = r.Attributes;
  p->priority = r.Priority;
  p->defaultPriority = r.DefaultPriority;
  p->startTime = r.StartTime;
  p->untilTime = r.UntilTime;
  return true;
}

bool ApplyInfo7(const BYTE* info, PrinterRecord* p, JournalEntry* journal) {
  PRINTER_INFO_7W r;
  std::memcpy(&r, info, sizeof r);
  // DSPRINT_PENDING is masked off before the action is validated, but the journal keeps the
  // caller's raw dwAction with the bit.
  DWORD action = r.dwAction & ~DSPRINT_PENDING;
  if (action != DSPRINT_PUBLISH && action != DSPRINT_UPDATE && action != DSPRINT_UNPUBLISH &&
      action != DSPRINT_REPUBLISH) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  journal->level = 7;
  journal->action = r.dwAction;
  if (r.pszObjectGUID != nullptr) journal->guid.assign(r.pszObjectGUID, Length16(r.pszObjectGUID));
  // Update and republish leave the printer published, as publish does; only unpublish clears it.
  p->published = action == DSPRINT_UNPUBLISH ? 0 : 1;
  return true;
}

bool ApplyCommand(DWORD command, const BYTE* info, PrinterRecord* p, bool* purge) {
  switch (command) {
    // Command 0 means no command and changes nothing.
    case 0:
      return true;
    case PRINTER_CONTROL_PAUSE:
      p->status |= PRINTER_STATUS_PAUSED;
      return true;
    case PRINTER_CONTROL_RESUME:
      p->status &= ~PRINTER_STATUS_PAUSED;
      return true;
    case PRINTER_CONTROL_PURGE:
      *purge = true;
      return true;
    case PRINTER_CONTROL_SET_STATUS:
      if (info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      // PRINTER_CONTROL_SET_STATUS replaces the whole status word with the DWORD at info.
      // SetPrinterW passes info only for level 0.
      std::memcpy(&p->status, info, sizeof(DWORD));
      return true;
    default:
      SetLastError(ERROR_INVALID_PRINTER_COMMAND);
      return false;
  }
}

}  // namespace

// ---- Handle table -----------------------------------------------------

HANDLE InsertPrinterHandle(const PrinterHandle& h) {
  std::lock_guard<std::mutex> lock(g_handleMutex);
  uintptr_t value = g_nextHandle;
  // g_nextHandle only increases, so a later insert does not reissue the value of a closed handle.
  g_nextHandle += 4;
  g_handles[value] = std::make_shared<const PrinterHandle>(h);
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<const PrinterHandle> LookupPrinterHandle(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_handleMutex);
  auto it = g_handles.find(reinterpret_cast<uintptr_t>(h));
  if (it == g_handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Returns the shared state. Later changes to the table do not affect a caller that already holds
  // it.
  return it->second;
}

bool RemovePrinterHandle(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_handleMutex);
  // erase returns the number of entries removed; 0 means the handle was not open.
  return g_handles.erase(reinterpret_cast<uintptr_t>(h)) == 1;
}

size_t PrinterHandleCount() {
  std::lock_guard<std::mutex> lock(g_handleMutex);
  return g_handles.size();
}

bool PrinterOfHandle(HANDLE h, PrinterRecord* printer, std::shared_ptr<const PrinterHandle>* state) {
  std::shared_ptr<const PrinterHandle> s = LookupPrinterHandle(h);
  if (!s) return false;
  // A server handle and a printer deleted since the open both fail as ERROR_INVALID_HANDLE.
  if (s->server || !LoadPrinter(s->printerId, printer)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (state != nullptr) *state = s;
  return true;
}

std::u16string EnvironmentFolder(std::u16string_view environment) {
  static const struct {
    const char16_t* environment;
    const char16_t* folder;
  } kFolders[] = {
      {u"Windows x64", u"x64"},
      {u"Windows NT x86", u"W32X86"},
      {u"Windows IA64", u"IA64"},
      {u"Windows ARM64", u"ARM64"},
      {u"Windows 4.0", u"WIN40"},
  };
  for (const auto& f : kFolders) {
    // Environment names are matched with SameName, and unknown names fall through to an empty
    // folder. For example, "Windows NT x86" gives "W32X86".
    if (SameName(environment, f.environment)) return f.folder;
  }
  return u"";
}

std::u16string DriverFolderPath(std::u16string_view environment, uint32_t version) {
  std::u16string folder = EnvironmentFolder(environment);
  if (folder.empty()) return u"";
  // For "Windows x64" and version 3 this gives ProfileSystemDir() + "\spool\drivers\x64\3\".
  return ProfileSystemDir() + u"\\spool\\drivers\\" + folder + u"\\" + Utf8ToUtf16(std::to_string(version)) + u"\\";
}

}  // namespace standin::spool

using namespace standin::spool;

WINBASEAPI BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
  if (phPrinter == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *phPrinter = nullptr;
  std::u16string_view name = pPrinterName != nullptr ? std::u16string_view(pPrinterName) : std::u16string_view();
  PrinterHandle h;
  if (NamesLocalServer(name)) {
    h.server = true;
  } else {
    PrinterRecord p;
    if (!FindPrinterByName(name, &p)) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
    h.printerId = p.id;
  }
  // Access is checked after the name is resolved, so an unknown printer reports
  // ERROR_INVALID_PRINTER_NAME before any access refusal.
  if (!GrantAccess(pDefault, h.server, &h.access)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  HANDLE handle = InsertPrinterHandle(h);
  if (handle == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  *phPrinter = handle;
  return TRUE;
}

WINBASEAPI BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
  // Only the table entry is removed; a caller still holding the shared state keeps it.
  if (!RemovePrinterHandle(hPrinter)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  PrinterRecord p;
  if (!PrinterOfHandle(hPrinter, &p)) return FALSE;
  if (pcbNeeded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size_t fixed = RecordSize(Level);
  if (fixed == 0) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // Takes the DEVMODE and job count once, so the measuring and writing passes agree.
  PrinterView view = ViewOf(std::move(p));
  // A stored DEVMODE whose sizes disagree with its length is refused, not
  // handed to the caller as it is.
  if (Level == 2 && !IsStoredDevmodeSound(*view.devmode)) {
    SetLastError(ERROR_BADDB);
    return FALSE;
  }
  return PackAnswer(fixed, pPrinter, cbBuf, pcbNeeded,
                    [&](InfoPacker& pk) { PackPrinter(pk, 0, Level, view); });
}

// Validates the handle, level, buffer and the administer right granted at open, then takes the
// store lock. It reloads the printer under the lock, so the changes apply to the current stored
// record rather than the copy read earlier.
WINBASEAPI BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  PrinterRecord p;
  std::shared_ptr<const PrinterHandle> state;
  if (!PrinterOfHandle(hPrinter, &p, &state)) return FALSE;
  if (Level != 0 && Level != 2 && Level != 7) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (Level != 0 && pPrinter == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The check uses the rights recorded in the handle at OpenPrinterW, not the thread's current
  // rights.
  if ((state->access & PRINTER_ACCESS_ADMINISTER) == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  StoreLock lock;
  // A printer deleted between the open and the lock is reported as ERROR_INVALID_HANDLE.
  if (!lock.ok() || !LoadPrinter(state->printerId, &p)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::vector<uint8_t> devmode;
  bool devmodeChanged = false;
  bool purge = false;
  JournalEntry journal;
  // The journal is named with the printer's name before any level-2 rename.
  journal.printer = FullPrinterName(p);
  journal.command = Command;
  // The level's changes are applied first, then the command. Any refusal returns before anything
  // is written, so the store is untouched.
  if (Level == 2 && !ApplyInfo2(pPrinter, &p, &devmode, &devmodeChanged)) return FALSE;
  if (Level == 7 && !ApplyInfo7(pPrinter, &p, &journal)) return FALSE;
  if (!ApplyCommand(Command, Level == 0 ? pPrinter : nullptr, &p, &purge)) return FALSE;
  // The saves short-circuit in order: if SavePrinter fails, the DEVMODE, job and journal writes
  // are skipped. A purge writes an empty job list, and only level 7 appends a journal entry.
  bool saved = SavePrinter(p) && (!devmodeChanged || SaveDevmode(p.id, devmode)) &&
               (!purge || SaveJobs(p.id, {})) && (Level != 7 || AppendJournal(journal));
  if (!saved) {
    SetLastError(ERROR_CANTWRITE);
    return FALSE;
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                                     LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (pcbNeeded == nullptr || pcReturned == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcReturned = 0;
  size_t fixed = RecordSize(Level);
  // RecordSize knows level 7, but enumeration refuses it.
  if (fixed == 0 || Level == 7) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (Name != nullptr && !NamesLocalServer(Name)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  // Printers with an empty server field are listed for the local or name flags; printers with a
  // server field are listed for the connections flag. With neither flag the list is empty, and the
  // call succeeds with *pcbNeeded 0 even when the buffer is null and cbBuf is 0.
  bool local = (Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME)) != 0;
  bool connections = (Flags & PRINTER_ENUM_CONNECTIONS) != 0;
  std::vector<PrinterView> views;
  for (PrinterRecord& p : LoadPrinters()) {
    if (p.server.empty() ? local : connections) views.push_back(ViewOf(std::move(p)));
  }
  // The fixed region holds one record per listed printer, and all strings and DEVMODEs follow it.
  BOOL ok = PackAnswer(fixed * views.size(), pPrinterEnum, cbBuf, pcbNeeded, [&](InfoPacker& pk) {
    for (size_t i = 0; i < views.size(); ++i) PackPrinter(pk, i, Level, views[i]);
  });
  if (ok) *pcReturned = static_cast<DWORD>(views.size());
  return ok;
}
