// The job-control DLL of the package (ZANJC64.DLL of the driver folder):
// binding it through JCGetInterface, a per-printer session, and the job
// values typed by the user (user code, owner, document name, passwords,
// user ID, telephone, authentication data, billing code) read into and
// written from their setting items, with the printer language, the driver
// version and the driver's language sent alongside.
#pragma once

#include <cstdint>

#include "context/library_memory.h"
#include "system/scoped_module.h"
#include "win/types.h"

struct SettingsContext;

// ---- The DLL's interface.

constexpr char16_t kJobControlDllName[] = u"ZANJC64.DLL";
// The one interface version the library speaks.
constexpr uint32_t kJobControlVersion = 0x205;

// Results of the DLL: 0 for success; the size probe of GetValue may also
// answer kJobValueNoItem, which counts as success. The library answers
// kJobValueNoItem itself for an index that has no item.
constexpr uint32_t kJobControlOk = 0;
constexpr uint32_t kJobValueNoItem = 0x20000001;
// The bind error when the DLL accepts a version but hands out no
// interface (the DLL itself answered 0).
constexpr uint32_t kJobControlNoInterface = ERROR_NOT_SUPPORTED;

// Value kinds of GetValue and SetValue.
constexpr uint32_t kJobValueText = 1;
constexpr uint32_t kJobValueNumber = 4;
// Bit 0 of QueryAvailability's flags: the value is available.
constexpr uint32_t kJobValueAvailable = 0x1;

typedef uint32_t (*JcOpenSessionProc)(const WCHAR* printerName, uint64_t* session);
typedef uint32_t (*JcCloseSessionProc)(uint64_t session);
typedef uint32_t (*JcGetValueProc)(uint64_t session, uint32_t index, uint32_t kind, void* buffer, uint32_t size,
                                   uint32_t* needed);
typedef uint32_t (*JcSetValueProc)(uint64_t session, uint32_t index, uint32_t kind, const void* buffer,
                                   uint32_t size);
// Slot 4: a command code for the session (the callers pass request codes
// of values dropped); slot 5: the driver's display language, `code` 1 with
// a JobLanguageRecord.
typedef uint32_t (*JcCommandProc)(uint64_t session, uint32_t command);
typedef uint32_t (*JcLanguageProc)(uint64_t session, uint32_t code, const void* record);
typedef uint32_t (*JcSetModeProc)(uint64_t session, uint32_t first, uint32_t second);
typedef uint32_t (*JcGetDwordProc)(uint64_t session, uint32_t index, uint32_t kind, uint32_t width, void* buffer,
                                   uint32_t size, uint32_t* needed);
typedef uint32_t (*JcQueryAvailabilityProc)(uint64_t session, uint32_t index, uint32_t* flags);

// The table of operations the DLL fills, slots in order.
struct JobControlInterface {
  JcOpenSessionProc OpenSession;
  JcCloseSessionProc CloseSession;
  JcGetValueProc GetValue;
  JcSetValueProc SetValue;
  JcCommandProc Command;
  JcLanguageProc SetLanguage;
  JcSetModeProc SetMode;
  JcGetDwordProc GetDword;
  JcQueryAvailabilityProc QueryAvailability;
};

// JCGetInterface answers 0 when it hands out an interface of the version.
typedef uint32_t (*JcGetInterfaceProc)(uint32_t version, JobControlInterface** table);
typedef uint32_t (*JcDisposeInterfaceProc)(JobControlInterface* table);

// Loads the job-control DLL from the driver folder of `printer` and finds
// its two entry points: the module (FreeLibrary when done), or null when
// the printer, the DLL or an entry point is missing.
HMODULE LoadJobControlDll(HANDLE printer, JcGetInterfaceProc* getInterface,
                          JcDisposeInterfaceProc* disposeInterface);

// The job-control DLL of a printer with a name, loaded for one call: the
// printer's name and the DLL's two entry points. The DLL is freed and the
// printer information given back when it goes out of scope.
class ScopedJobControlDll {
 public:
  explicit ScopedJobControlDll(HANDLE printer);
  ScopedJobControlDll(const ScopedJobControlDll&) = delete;
  ScopedJobControlDll& operator=(const ScopedJobControlDll&) = delete;
  // False when the printer has no name, or its DLL or an entry is missing.
  bool ok() const { return module_.get() != nullptr; }
  const WCHAR* printerName() const;

  JcGetInterfaceProc getInterface = nullptr;
  JcDisposeInterfaceProc disposeInterface = nullptr;

 private:
  ScopedMem info_;
  ScopedModule module_;
};

// A context's binding, kept in its work area; all zero while unbound.
struct JobControlBinding {
  HMODULE module;
  uint64_t session;
  JcGetInterfaceProc getInterface;
  JcDisposeInterfaceProc disposeInterface;
  JobControlInterface* table;
  uint16_t version;
};

// The record of the language operation: its size (8), then the Windows
// primary language id and sub-language id, little-endian.
constexpr uint32_t kJobLanguageRecordBytes = 8;

// The driver's display language (item 169) as Windows ids; a language
// without a sub-language of its own gives the default one (1). Both are
// 0 without a context.
void GetJobControlLanguage(SettingsContext* context, uint16_t* primary, uint16_t* sub);

// ---- Operation codes of DispatchJobControl.

constexpr uint32_t kJobOpRead = 0x100;
constexpr uint32_t kJobOpWrite = 0x200;
constexpr uint32_t kJobOpClear = 0x400;
constexpr uint32_t kJobOpBind = 0x10004;
constexpr uint32_t kJobOpBindAndReadAll = 0x10010;
constexpr uint32_t kJobOpRelease = 0x20008;
constexpr uint32_t kJobOpReleaseToo = 0x20020;
constexpr uint32_t kJobOpClearUserCodeFlags = 0x30001;
constexpr uint32_t kJobOpReceive = 0x30040;
constexpr uint32_t kJobOpSend = 0x30080;

// Value indexes that carry no item of their own.
constexpr uint32_t kJobValuePrinterLanguage = 256;
constexpr uint32_t kJobValueDriverVersion = 257;
constexpr uint32_t kJobValueLanguageId = 258;
// The value read as a number by QueryJobControlFlags.
constexpr uint32_t kJobValueFlags = 9;
// The feature-module notification that may rewrite the driver version
// text before it is sent, with its record.
constexpr uint32_t kNotifyJobDriverVersion = 57;
struct JobVersionTextRecord {
  WCHAR* text;
  uint32_t chars;
};

// ---- The value table.

// Rows of the value table.
constexpr uint32_t kJobRequestCount = 15;
// The request codes (value indexes) whose mask bits are in `mask`, in the
// order every mask walk takes them, into `requests` of kJobRequestCount
// slots: their number.
uint32_t SelectJobRequests(uint32_t mask, uint32_t* requests);
// The setting item a request reads and writes; 0 for the printer
// language and for a code outside the table.
uint16_t GetJobRequestItem(uint32_t request);

// ---- The binding of a context.

// Copies the context's binding out of its work area (all zero without a
// context); StoreJobControlBinding puts one back.
void LoadJobControlBinding(const SettingsContext* context, JobControlBinding* binding);
void StoreJobControlBinding(SettingsContext* context, const JobControlBinding* binding);

// ---- Operations.

// DispatchJobControl(0x30040, mask) and (0x30080, mask): one whole cycle
// of bind, session, values, close and release. The IfEnabled forms are the
// same (their switch is always on).
uint32_t ReceiveJobControlValues(SettingsContext* context, uint32_t mask);
uint32_t SendJobControlValues(SettingsContext* context, uint32_t mask);
uint32_t ReceiveJobControlValuesIfEnabled(SettingsContext* context, uint32_t mask);
uint32_t SendJobControlValuesIfEnabled(SettingsContext* context, uint32_t mask);
// Runs one operation code on the context's binding with the mask of
// value rows: 0, or the first bind or session error of the operations that
// bind. Unknown codes do nothing.
uint32_t DispatchJobControl(SettingsContext* context, uint32_t operation, uint32_t mask);

// Binds ZANJC64.DLL of the driver folder into `binding`: 0, or the error
// (the loader's last error, the DLL's last answer, or
// kJobControlNoInterface), after which the binding is released again.
uint32_t OpenJobControl(JobControlBinding* binding, SettingsContext* context);
// Disposes the interface and frees the DLL; the session field is kept.
// Returns 0.
uint32_t CloseJobControl(JobControlBinding* binding, SettingsContext* context);
// Opens the session for the context's printer unless one is open: 0 or the
// DLL's code. EndJobControlSession closes an open one: the DLL's code, 0
// when none was open.
uint32_t OpenJobControlSession(SettingsContext* context);
uint32_t EndJobControlSession(SettingsContext* context);
// Reads one value of the open session into its item; writes one value
// from its item (mode 0x400 first resets the item). 0 without a session,
// kJobValueNoItem for an index without an item, else the DLL's code.
uint32_t ReadJobControlValue(SettingsContext* context, uint32_t index);
uint32_t WriteJobControlValue(SettingsContext* context, uint32_t index, uint32_t mode);

// Reads one value for a printer without a context, into `buffer` of the
// index's capacity (18 bytes for 1, 3, 4, 7, 8; 34 for 2 and 5; 130 for
// 6; 2 for every other index), always terminated. 1 when a value was
// delivered; 0 otherwise (the DLL is always freed again).
int QueryJobControlValue(HANDLE printer, uint32_t index, uint32_t kind, WCHAR* buffer);
// The printer's PRINTER_INFO of the level in a block the caller frees
// with FreeMem; null on any failure.
void* GetPrinterInfoBuffer(HANDLE printer, DWORD level);
// Value 9 read as a 32-bit number between SetMode(2, 0) and
// SetMode(0, 2); 0 when the read fails or an argument is missing.
uint32_t QueryJobControlFlags(const JobControlInterface* table, uint64_t session);
