// The printer events and the driver upgrade.
#include "ui64/entry/printer_events.h"

#include "context/context.h"
#include "context/library_mutex.h"
#include "context/model_functions.h"
#include "context/os_version.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "ui64/services/driver_data.h"
#include "ui64/entry/driver_events.h"
#include "ui64/services/install_files.h"
#include "ui64/services/install_ini.h"
#include "ui64/entry/interface_context.h"
#include "ui64/services/interface_job_control.h"
#include "ui64/sheet/spooler_identity.h"
#include "win/kernel.h"

namespace {

// The model function of full server synchronisation.
constexpr uint32_t kFunctionFullSync = 7;
// The job-control values a deleted connection writes: the user code.
constexpr uint32_t kUserCodeMask = 1;

// A context of an event, closed into the cache at the end of its scope.
class EventContext {
 public:
  explicit EventContext(HANDLE printer) : context_(OpenPrinterContextEx(printer, printer, nullptr, 0, kModeSheets)) {}
  // The context is closed into the cache only when the open succeeded; holders are declared after
  // the printer, so each context closes before its printer handle does.
  ~EventContext() {
    if (context_ != nullptr) CloseSettingsContextEx(context_, kCloseToCache2);
  }
  EventContext(const EventContext&) = delete;
  EventContext& operator=(const EventContext&) = delete;
  SettingsContext* get() const { return context_; }

 private:
  SettingsContext* context_;
};

HANDLE OpenForDelete(const WCHAR* printerName) {
  return OpenPrinterByName(printerName, {PRINTER_ALL_ACCESS, SERVER_ALL_ACCESS, PRINTER_ACCESS_USE});
}

// The worker's initialisation and the install stamp.
BOOL InitializeAndStamp(HANDLE printer, bool underMutex) {
  // A nonzero answer means the global mutex was taken, and only then is it released; without
  // `underMutex` nothing is locked or unlocked.
  int locked = underMutex ? LockGlobalMutex(nullptr) : 0;
  int done = 0;
  {
    // The spooler-call scope ends before the mutex is released, so the switch is off again while
    // the lock is still held.
    ScopedSpoolerCall spoolerCall;
    done = ProcessDriverEvent(printer, nullptr, kEventInitialize);
  }
  if (locked != 0) UnlockGlobalMutex(nullptr);
  // The stamp is written outside the mutex and even when the event failed, so a failed
  // initialisation still leaves a stamp and answers FALSE.
  int stamped = WriteInstallStamp(printer, kStampNewInstall, kStampWorkFolder);
  return done != 0 && stamped != 0 ? TRUE : FALSE;
}

}  // namespace

// Flags and lParam are never read; an unknown event is answered TRUE so the spooler carries on.
BOOL HandlePrinterEvent(LPWSTR printerName, INT event, DWORD /*flags*/, LPARAM /*lParam*/) {
  switch (event) {
    case PRINTER_EVENT_ADD_CONNECTION: {
      // The spooler identity lasts only for this case's block and is dropped once the handler
      // returns.
      ScopedSpoolerIdentity spooler;
      return HandleAddConnectionEvent(printerName);
    }
    case PRINTER_EVENT_DELETE_CONNECTION: {
      ScopedSpoolerIdentity spooler;
      HandleDeleteConnectionEvent(printerName);
      return TRUE;
    }
    case PRINTER_EVENT_INITIALIZE:
      return HandleInitializePrinterEvent(printerName);
    case PRINTER_EVENT_DELETE:
      HandleDeletePrinterEvent(printerName);
      return TRUE;
    default:
      return TRUE;
  }
}

BOOL HandleAddConnectionEvent(const WCHAR* printerName) {
  ScopedPrinter printer(OpenPrinterByName(printerName, {PRINTER_ALL_ACCESS, PRINTER_READ}));
  if (printer.get() == nullptr) return FALSE;
  int done = 0;
  {
    ScopedSpoolerCall spoolerCall;
    // Only a model with full server synchronisation runs the connection event under the global
    // mutex; otherwise the same call runs unlocked.
    if (HasModelFunction(kFunctionFullSync) == 1) {
      ScopedGlobalMutex mutex(nullptr);
      done = ProcessDriverEvent(printer.get(), nullptr, kEventConnection);
    } else {
      done = ProcessDriverEvent(printer.get(), nullptr, kEventConnection);
    }
  }
  // As in initialisation, the stamp is written even after a failed event, outside the spooler-call
  // scope.
  int stamped = WriteInstallStamp(printer.get(), kStampNewInstall, kStampWorkFolder);
  return done != 0 && stamped != 0 ? TRUE : FALSE;
}

// Failure to open the printer or its context ends the handler silently; the spooler is still
// answered TRUE by the caller.
void HandleDeleteConnectionEvent(const WCHAR* printerName) {
  ScopedPrinter printer(OpenForDelete(printerName));
  if (printer.get() == nullptr) return;
  EventContext holder(printer.get());
  SettingsContext* context = holder.get();
  if (context == nullptr) return;
  StartJobControlIfEnabled(context);
  // The user code is emptied before the values are written, so the job-control DLL receives an
  // empty user code under mask 1.
  if (SettingItem* row = FindItem(context, kItemUserCode)) SetItemString(context, row, u"");
  WriteJobControlValuesIfEnabled(context, kUserCodeMask);
  // The commands go out in array order 2, 3, 4, 5, 8, 9, 10 within one start/end bracket.
  for (uint32_t command : kDeleteConnectionCommands) SendJobControlCommand(context, command);
  EndJobControlIfEnabled(context);
  const WCHAR* settingsFile = GetSettingsFilePath(context);
  // The section is the printer name held in the work area; without a work area, or with an empty
  // name or settings path, the ini is left untouched.
  const WCHAR* section = context->work != nullptr ? context->work->printerName : nullptr;
  if (settingsFile[0] != 0 && section != nullptr && section[0] != 0) {
    SetBatchInstallDone(settingsFile, section, 0);
    WriteIniString(section, kDrvInstVersionKey, u"", settingsFile);
  }
}

BOOL HandleInitializePrinterEvent(const WCHAR* printerName) {
  ScopedPrinter printer(OpenPrinterByName(printerName, {PRINTER_ALL_ACCESS}));
  if (printer.get() == nullptr) return FALSE;
  ScopedSpoolerIdentity spooler;
  ScopedSpoolerCall spoolerCall;
  // A printer whose batch install is already done answers TRUE without running the driver event or
  // writing a stamp.
  if (IsBatchInstallDone(printer.get()) == 1) return TRUE;
  if (IsNt5OrLater() != 1) return InitializeAndStamp(printer.get(), false);
  // A printer whose install-ini section nothing applied yet (BatchInstallDone
  // is not set) is initialised too: the driver event applies the section.
  return InitializeAndStamp(printer.get(), true);
}

void HandleDeletePrinterEvent(const WCHAR* printerName) {
  ScopedPrinter printer(OpenForDelete(printerName));
  if (printer.get() == nullptr) return;
  EventContext holder(printer.get());
  SettingsContext* context = holder.get();
  if (context == nullptr) return;
  StartJobControlIfEnabled(context);
  for (uint32_t command : kDeletePrinterCommands) SendJobControlCommand(context, command);
  EndJobControlIfEnabled(context);
}

BOOL HandleUpgradePrinter(DWORD level, LPBYTE info) {
  // Only level 1 carries a DRIVER_UPGRADE_INFO_1W; any other level or a null pointer is refused
  // before the cast.
  if (level != 1 || info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* upgrade = reinterpret_cast<const DRIVER_UPGRADE_INFO_1W*>(info);
  ScopedPrinter printer(OpenPrinterByName(upgrade->pPrinterName, {PRINTER_ALL_ACCESS}));
  if (printer.get() == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A failed per-user install check answers FALSE without setting a last error.
  if (CheckUserFirstUse(printer.get()) != 1) return FALSE;
  EventContext holder(printer.get());
  if (holder.get() == nullptr) return FALSE;
  return UpgradePrinterData(printer.get(), holder.get());
}

BOOL UpgradePrinterData(HANDLE printer, SettingsContext* context) {
  // Any nonzero answer of SetSpoolerDriverInfo becomes TRUE.
  return SetSpoolerDriverInfo(printer, context) != 0 ? TRUE : FALSE;
}
