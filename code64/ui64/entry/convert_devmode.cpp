// DrvConvertDevMode: the conversion core, then the printer's default
// DEVMODE or the installation work of a converted DEVMODE.
#include "ui64/entry/convert_devmode.h"

#include <cstring>

#include "context/context.h"
#include "context/library_memory.h"
#include "context/library_mutex.h"
#include "context/model_functions.h"
#include "context/module_broadcast.h"
#include "description/description_query.h"
#include "devmode/default_settings.h"
#include "devmode/settings_state.h"
#include "devmode/settings_versions.h"
#include "files/stored_items.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "outside/print_notification.h"
#include "admin/default_section.h"
#include "system/devmode_copy.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/file_utils.h"
#include "system/lock_bits.h"
#include "system/printer_queries.h"
#include "ui64/services/data_folders.h"
#include "ui64/services/devmode_conversion.h"
#include "ui64/services/driver_data.h"
#include "ui64/services/edit_state.h"
#include "ui64/entry/driver_events.h"
#include "ui64/services/first_run.h"
#include "ui64/services/install_files.h"
#include "ui64/services/install_ini.h"
#include "ui64/entry/interface_context.h"
#include "ui64/services/interface_job_control.h"
#include "ui64/services/printer_data_init.h"
#include "ui64/entry/server_sync.h"
#include "ui64/sheet/spooler_identity.h"
#include "win/strings.h"

namespace {

// The default DEVMODE of a printer set up already: kind 0, no global
// mutex, the caller taken as administrator, a cached context reused when
// its name matches.
constexpr uint16_t kDefaultOpenFlags = kOpenNoMutex | kOpenNoAdminCheck | kOpenReuseCached | kOpenAnyHandle;
// The installation contexts: kind 0, no global mutex, no administrator
// test.
constexpr uint16_t kInstallOpenFlags = kOpenNoMutex | kOpenNoAdminCheck;
// Merge of the context's own settings after a conversion.
constexpr uint32_t kMergeOwnSettings = 0x4000008;
// Saves of the converted printer's stored items.
constexpr int kStoredItemsBlock = 2;
constexpr uint32_t kSaveConvertedItems = 0x80000004;
// The model function of full server synchronisation.
constexpr uint32_t kFunctionFullSync = 7;

// A context of the handler, closed into the cache at the end of its scope.
class HandlerContext {
 public:
  explicit HandlerContext(SettingsContext* context) : context_(context) {}
  ~HandlerContext() {
    if (context_ != nullptr) CloseSettingsContextEx(context_, kCloseToCache2);
  }
  HandlerContext(const HandlerContext&) = delete;
  HandlerContext& operator=(const HandlerContext&) = delete;
  SettingsContext* get() const { return context_; }

 private:
  SettingsContext* context_;
};

bool HasImage(const SettingsContext* context) {
  return context != nullptr && context->image != nullptr && !IsImagePlaceholder(context->image);
}

// The context's whole DEVMODE into a buffer that holds it (the default
// DEVMODE's buffer, checked by the conversion core).
void CopyWholeImage(const SettingsContext* context, DEVMODEW* out) {
  if (HasImage(context) && out != nullptr) std::memcpy(out, context->image, GetDevmodeSize());
}

// The context's DEVMODE into a converted DEVMODE of `size` bytes, in that
// DEVMODE's own version (it may be shorter than this driver's).
void CopyImageToOutput(const SettingsContext* context, DEVMODEW* out, LONG size) {
  if (!HasImage(context) || out == nullptr || size <= 0) return;
  CopyDevmodeAnyVersion(reinterpret_cast<const DEVMODEW*>(context->image), GetDevmodeSize(), out,
                        static_cast<size_t>(size));
}

// The private version of a DEVMODE that carries this driver's whole
// private part; -1 (not comparable) for any shorter one, whose private
// header is not there to read.
int CompareInputVersion(const DEVMODEW* in) {
  if (in == nullptr || in->dmSize != GetPublicDevmodeSize() || in->dmDriverExtra < GetPrivateDevmodeSize()) return -1;
  return CompareDevmodeVersion(reinterpret_cast<const BYTE*>(in));
}

bool NameHasClientMark(const WCHAR* name) {
  if (name == nullptr) return false;
  const size_t markLength = sizeof(kClientNameMark) / sizeof(WCHAR) - 1;
  for (const WCHAR* at = name; *at != 0; ++at) {
    size_t i = 0;
    while (i < markLength && at[i] != 0 && at[i] == kClientNameMark[i]) ++i;
    if (i == markLength) return true;
  }
  return false;
}

// The default of a remote printer or one whose batch install is done:
// the description's defaults of a context of the printer.
BOOL BuildStoredDefault(HANDLE printer, DEVMODEW* out) {
  HandlerContext holder(OpenPrinterContextEx(printer, printer, nullptr, kDefaultOpenFlags, kModeSheets));
  SettingsContext* context = holder.get();
  if (!HasImage(context)) return FALSE;
  InitDefaultSettings(context);
  CopyWholeImage(context, out);
  return TRUE;
}

// The server's DEVMODE of a served printer taken as the default: a newer
// minor version of this driver's converted and upgraded, an equal or
// newer one as it is, one of another major version not at all. FALSE
// only when no context opens or memory runs out.
BOOL TakeServerDevmode(HANDLE printer, DEVMODEW* out, uint8_t* status) {
  ScopedMem block(AllocZero(GetDevmodeSize()));
  auto* server = static_cast<BYTE*>(block.get());
  if (server == nullptr) return FALSE;
  HandlerContext holder(OpenPrinterContextEx(printer, printer, nullptr, kInstallOpenFlags, kModeSheets));
  SettingsContext* context = holder.get();
  if (context == nullptr) return FALSE;
  if (SyncDevmodeFromServer(context, server, status) != 1) return TRUE;
  int version = CompareDevmodeVersion(server);
  if (version == kVersionOlderMinor && HasImage(context)) {
    LONG imageSize = static_cast<LONG>(GetDevmodeSize());
    if (ConvertDevmodeCore(nullptr, reinterpret_cast<const DEVMODEW*>(server),
                           reinterpret_cast<DEVMODEW*>(context->image), &imageSize, kConvertDevmode) == kConvertDone) {
      UpgradeDevmode(server, context);
      ApplySettingsState(context, nullptr, kMergeOwnSettings);
      CopyWholeImage(context, out);
    }
  } else if (version == kVersionNotOlder) {
    std::memcpy(out, server, GetDevmodeSize());
  }
  return TRUE;
}

// The first installation of a local printer: the install worker under the
// global mutex, the server's DEVMODE for a served printer, the install
// stamp.
BOOL InstallFirstDefault(HANDLE printer, const WCHAR* printerName, DEVMODEW* out) {
  {
    ScopedGlobalMutex mutex(nullptr);
    ScopedSpoolerCall spoolerCall;
    if (ProcessDriverEvent(printer, out, kEventNewPrinter) == 0) return FALSE;
  }
  uint8_t status = 0;
  if (HasModelFunction(kFunctionFullSync) == 1 && TakeServerDevmode(printer, out, &status) == FALSE) {
    return FALSE;
  }
  int folder = NameHasClientMark(printerName) || status == kServerSyncStampInWorkFolder ? kStampWorkFolder
                                                                                        : kStampFirstInstall;
  return WriteInstallStamp(printer, kStampNewInstall, folder) != 0 ? TRUE : FALSE;
}

BOOL BuildDriverDefault(const WCHAR* printerName, DEVMODEW* out) {
  HANDLE opened = OpenPrinterByName(printerName, {PRINTER_READ});
  if (opened == nullptr) return FALSE;
  bool remote = IsRemotePrinterHandle(opened) != 0;
  if (!remote) {
    ClosePrinter(opened);
    opened = OpenPrinterByName(printerName, {PRINTER_ALL_ACCESS});
    if (opened == nullptr) return FALSE;
  }
  ScopedPrinter printer(opened);
  ScopedSpoolerCall spoolerCall;
  if (remote || (IsBatchInstallDone(printer.get()) == 1 && HasSpoolerDevmode(printer.get()) == 1)) {
    return BuildStoredDefault(printer.get(), out);
  }
  return InstallFirstDefault(printer.get(), printerName, out);
}

// The install worker's new-printer DEVMODE (1,236 bytes) passed on to the
// caller's buffer in the buffer's own version.
bool RunEventIntoOutput(HANDLE printer, DEVMODEW* out, LONG size, uint32_t mode) {
  if (out == nullptr || static_cast<uint32_t>(size) >= GetDevmodeSize()) {
    return ProcessDriverEvent(printer, out, mode) != 0;
  }
  ScopedMem block(AllocZero(GetDevmodeSize()));
  auto* full = static_cast<DEVMODEW*>(block.get());
  if (full == nullptr) return false;
  if (ProcessDriverEvent(printer, full, mode) == 0) return false;
  if (full->dmSize != 0) CopyDevmodeAnyVersion(full, GetDevmodeSize(), out, static_cast<size_t>(size));
  return true;
}

void SetItemToDefault(SettingsContext* context, uint16_t item) {
  SetItemValue(context, item, static_cast<ULONG_PTR>(static_cast<uint32_t>(GetItemDefault(item, context))));
}

// The same driver's DEVMODE of an older minor version: the stored items,
// default files and printer data brought to this version.
void UpgradeOlderMinor(HANDLE printer, SettingsContext* context, const DEVMODEW* in, DEVMODEW* out, LONG size) {
  CheckModelDatabase(context);
  if (HasImage(context)) {
    CopyDevmodeAnyVersion(out, static_cast<size_t>(size), reinterpret_cast<DEVMODEW*>(context->image),
                          GetDevmodeSize());
  }
  InstallDefaultFiles(context, kInstallKeepUserCopies);
  QueryHookFlag(context);
  SetItemToDefault(context, kItemCustomFunc1);
  SaveChangedItems(printer, context, kStoredItemsBlock, kSaveConvertedItems);
  UpgradeDevmode(reinterpret_cast<const BYTE*>(in), context);
  LoadPrintNotificationItems(context, 1);
  ApplySettingsState(context, nullptr, kMergeOwnSettings);
  InitPrinterDataFiles(printer, context);
  CopyImageToOutput(context, out, size);
  ImportPrinterInformation(printer, nullptr, 1, context);
  SetDataDirectorySecurity(context);
  if (GetDriverLockInfo(context) != 0 && IsDefaultLocked(context) != 0) {
    RefreshDefaultSettings(context);
  }
}

// The printer's data brought to this driver for a converted DEVMODE; the
// install type of the stamp, or 0 when the work failed.
uint32_t ConvertPrinterData(HANDLE printer, SettingsContext* context, const DEVMODEW* in, DEVMODEW* out, LONG size,
                            int version) {
  InitJobControl(context);
  SaveTplxPrinterName(printer);
  const WCHAR* name = context->work != nullptr ? context->work->printerName : u"";
  if (HasSystemInstallSection(name) == 1 || HasDriverInstallSection(name, printer) == 1) {
    return RunEventIntoOutput(printer, out, size, kEventNewPrinterStored) ? kStampReinstall : 0;
  }
  if (version == kVersionOlderMinor) {
    UpgradeOlderMinor(printer, context, in, out, size);
    return kStampUpgrade;
  }
  if (version == kVersionOtherMajor) {
    if (!RunEventIntoOutput(printer, out, size, kEventInitialize)) return 0;
    if (out != nullptr) {
      InitDefaultSettings(context);
      LoadPrintNotificationItems(context, 0);
      CopyImageToOutput(context, out, size);
    }
    return kStampNewInstall;
  }
  CheckModelDatabase(context);
  InstallDefaultFiles(context, kInstallKeepUserCopies);
  ImportPrinterInformation(printer, nullptr, 1, context);
  SetItemToDefault(context, kItemCustomFunc1);
  SaveChangedItems(printer, context, kStoredItemsBlock, kSaveConvertedItems);
  SetDataDirectorySecurity(context);
  return kStampUpgrade;
}

BOOL ConvertForPrinter(const WCHAR* printerName, const DEVMODEW* in, DEVMODEW* out, LONG size) {
  int version = CompareInputVersion(in);
  bool remote = IsRemotePrinterByName(printerName) != 0;
  ScopedPrinter printer(OpenPrinterByName(printerName, {remote ? PRINTER_READ : PRINTER_ALL_ACCESS}));
  if (printer.get() == nullptr) return FALSE;
  // A printer without a settings file has no data of this driver to
  // convert yet: the copy is all.
  WCHAR path[kPathChars] = {};
  if (GetIniFilePathForPrinter(path, 0, printer.get()) != 0 && !FileExists(path)) return TRUE;
  uint32_t type = 0;
  {
    ScopedSpoolerCall spoolerCall;
    HandlerContext holder(OpenPrinterContextEx(printer.get(), printer.get(), nullptr, kInstallOpenFlags, kModeSheets));
    SettingsContext* context = holder.get();
    if (context == nullptr) return FALSE;
    type = ConvertPrinterData(printer.get(), context, in, out, size, version);
  }
  if (type == 0) return FALSE;
  return WriteInstallStamp(printer.get(), type, kStampWorkFolder) != 0 ? TRUE : FALSE;
}

}  // namespace

BOOL HandleConvertDevMode(LPWSTR printerName, const DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode) {
  int core = ConvertDevmodeCore(printerName, in, out, size, mode);
  if (mode == kConvertDriverDefault && core == kConvertCallerFills) return BuildDriverDefault(printerName, out);
  if (mode == kConvertDevmode && core == kConvertDone) return ConvertForPrinter(printerName, in, out, *size);
  return core == kConvertDone ? TRUE : FALSE;
}
