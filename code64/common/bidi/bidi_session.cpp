// Bidirectional communication: the gate, the binding of the DLL for one
// conversation, the model check, the conversation and the bidi state.
#include "bidi/bidi_session.h"

#include <cstdio>
#include <cstring>

#include "bidi/bidi_api.h"
#include "bidi/bidi_cache.h"
#include "bidi/bidi_requests.h"
#include "context/api_state.h"
#include "context/context.h"
#include "context/library_ops.h"
#include "files/context_queries.h"
#include "system/printer_names.h"
#include "context/library_memory.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/file_utils.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "system/printer_data.h"
#include "system/registry_values.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "context/model_functions.h"
#include "system/languages.h"
#include "system/printer_queries.h"
#include "system/system_queries.h"
#include "win/kernel.h"
#include "win/loader.h"

namespace {

// Both keys are read in the item language section with default 1, so a missing key counts as on.
constexpr char16_t kSupportKey[] = u"bIsBIDISupportForTPLX";
constexpr char16_t kModelCheckKey[] = u"bIsBIDISupportForTPLXModel";
constexpr char16_t kBidiFlagValue[] = u"BidiFlag";
constexpr char16_t kBidiFuncValue[] = u"BidiFunc";
constexpr char16_t kConnectionValue[] = u"DorvelConnection";
// Registry key of each service's 4-byte install flag; the DLL names are joined to the system
// folder.
constexpr char16_t kServiceKey[] = u"Software\\ZANTO\\Vantor Printer Driver";
constexpr char16_t kZmServiceFlag[] = u"ZMBIDI_FLG";
constexpr char16_t kDorvelServiceFlag[] = u"DORVEL_FLG";
constexpr char16_t kZmServiceDll[] = u"ZMBIDISS.dll";
constexpr char16_t kDorvelServiceDll[] = u"VODOZUZI.dll";
// The numbered model sections are walked at most this far.
constexpr int kMaxModelSections = 999;
// Holds "Models999", the longest name the walk builds, and its terminator.
constexpr uint32_t kSectionChars = 16;

// A loaded DLL with its own filled area, freed when it goes out of scope.
// Every conversation fills an area of its own, so that two threads that
// converse at once never rewrite each other's table.
class BidiBinding {
 public:
  // Also runs when Bind failed after a successful load, so a failed bind does not keep the module
  // loaded.
  ~BidiBinding() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  // Loads the DLL (the 32-bit build by bare name for a silent query on
  // Windows 9x, else the driver folder's), calls its entry on the area and
  // reads the table: false when any of it fails.
  bool Bind(SettingsContext* context, uint16_t flags) {
    if ((flags & kBidiSilent) != 0 && IsWin9x()) {
      module_ = LoadLibraryW(kBidiDllName9x);
    } else {
      const WCHAR* path = BuildDriverFilePath(context, kBidiDllName);
      if (path == nullptr || path[0] == 0) return false;
      module_ = LoadLibraryW(path);
    }
    if (module_ == nullptr) return false;
    auto entry = reinterpret_cast<BidiEntryProc>(GetProcAddress(module_, kBidiEntryName));
    if (entry == nullptr) return false;
    // Zeroed first, so any part the entry leaves alone reads as zero when the table is taken.
    std::memset(area_, 0, sizeof area_);
    entry(area_);
    return ReadBidiFunctionTable(area_, &table_);
  }
  const BidiFunctionTable& table() const { return table_; }

 private:
  HMODULE module_ = nullptr;
  BYTE area_[kBidiApiAreaSize] = {};
  BidiFunctionTable table_ = {};
};

// An open port, closed when it goes out of scope.
class BidiPort {
 public:
  // Keeps only a reference: the binding owning the table must outlive the port.
  explicit BidiPort(const BidiFunctionTable& table) : table_(table) {}
  ~BidiPort() {
    if (handle_ != 0) table_.closePort(handle_);
  }
  // OpenPort on the context's printer: true when it answers non-zero with
  // a non-zero ready flag.
  bool Open(SettingsContext* context) {
    uint32_t ready = 0;
    // Cleared first so RecordBidiError after a failed open maps the code the DLL set, not one left
    // by an earlier call.
    SetLastError(0);
    int32_t result = table_.openPort(GetPrinterName(context), &handle_, &ready);
    return result != 0 && ready != 0;
  }
  uint64_t handle() const { return handle_; }

 private:
  const BidiFunctionTable& table_;
  uint64_t handle_ = 0;
};

// Stores the flag in the settings and returns it so it can be used in place.
uint8_t BiDirect(SettingsContext* context, uint8_t value) {
  PutBiDirectFlag(context, value);
  return value;
}

// Exact, case-sensitive comparison of non-null texts: "AB" against "ABC" stops at i = 2, where 0
// differs from 'C', giving false.
bool IsEqualText(const WCHAR* a, const WCHAR* b) {
  size_t i = 0;
  for (; a[i] != 0 && a[i] == b[i]; ++i) {
  }
  return a[i] == b[i];
}

// The model check: with the check on, the device must be one of the
// numbered "Models<i>" values or, when the driver lists none, the
// "Models" value. With the check off any device passes.
bool IsDeviceModelAccepted(SettingsContext* context, const WCHAR* device, const WCHAR* driverModel) {
  if (!IsBidiModelCheckOn(context)) return true;
  const WCHAR* driver = GetDriverName(context);
  const WCHAR* ini = GetDriverIniFilePath(context);
  WCHAR entry[kBidiModelNameChars];
  // The walk ends at the first empty section: with Models1 = X, Models2 = Y and Models3 empty,
  // device Y passes at i = 2 and Z fails at i = 3.
  for (int i = 1; i <= kMaxModelSections; ++i) {
    char name[kSectionChars];
    std::snprintf(name, sizeof name, "Models%d", i);
    WCHAR section[kSectionChars] = {};
    for (size_t k = 0; name[k] != 0; ++k) section[k] = static_cast<WCHAR>(name[k]);
    // Emptied before each read so a missing value leaves it empty.
    entry[0] = 0;
    ReadIniString(section, driver, u"", entry, kBidiModelNameChars, ini);
    if (entry[0] == 0) return i == 1 && IsEqualText(device, driverModel);
    if (IsEqualText(device, entry)) return true;
  }
  return false;
}

// Empties the two version texts and clears the two-colour flag after a
// failed conversation.
void ClearAnswersOfFailure(SettingsContext* context) {
  SettingItem* row = FindItem(context, kItemSystemVersion);
  if (row != nullptr) WriteItemValue(context, row, 0);
  row = FindItem(context, kItemEmulationVersion);
  if (row != nullptr) WriteItemValue(context, row, 0);
  // Cleared in both the item and the stored function data, only for two-colour models.
  if (HasModelFunction(kModelFunctionTwoColor)) {
    SetItemValue(context, kItemBidiTwoColorPrint, 0);
    StoreBidiFuncData(context, kItemBidiTwoColorPrint, 0);
  }
}

uint32_t ItemByteSize(SettingsContext* context, uint16_t id) {
  SettingItem* row = FindItem(context, id);
  // 0 for a missing item; callers add 1, so no allocation is of size zero.
  return row != nullptr ? ItemSize(row->typeWord) : 0;
}

}  // namespace

int32_t MapBidiError(DWORD code) {
  // Codes 14 and 56 give the no-memory code, 10 the bad-format code, kBidiErrorBegun 0, and any
  // other code the general error.
  switch (code) {
    case 14:
    case 56:
      return kBidiErrorNoMemory;
    case 10:
      return kBidiErrorBadFormat;
    case kBidiErrorBegun:
      return 0;
    default:
      return kBidiErrorGeneral;
  }
}

void RecordBidiError(SettingsContext* context) {
  // Taken first, since any later call could overwrite it; dropped when no API state is attached.
  DWORD code = GetLastError();
  if (context == nullptr || context->work == nullptr || context->work->apiState == nullptr) return;
  static_cast<ApiState*>(context->work->apiState)->lastError = MapBidiError(code);
}

int ReadBidiSupportFlag(SettingsContext* context, const WCHAR* key) {
  if (context == nullptr) return 0;
  const WCHAR* path = GetSettingsFilePath(context);
  if (path == nullptr || !HasDriveLetter(path)) return 0;
  const WCHAR* section = GetItemLanguageCode(context);
  // Default 1 makes a missing key count as on; any other stored value is off, as is a path without
  // a drive letter.
  return ReadIniInt(section != nullptr ? section : u"", key, 1, path) == 1 ? 1 : 0;
}

int IsBidiSupported(SettingsContext* context) { return ReadBidiSupportFlag(context, kSupportKey); }

int IsBidiModelCheckOn(SettingsContext* context) { return ReadBidiSupportFlag(context, kModelCheckKey); }

int SetBidiStateFromSupportFlag(SettingsContext* context) {
  BiDirect(context, IsBidiSupported(context) ? 1 : 0);
  return 1;
}

int ReadBidiFlag(HANDLE printer, void* buffer, SettingsContext* /*context*/) {
  // Reads exactly 4 bytes, so `buffer` must hold at least that many.
  return ReadPrinterData(printer, buffer, sizeof(uint32_t), kBidiFlagValue) ? 1 : 0;
}

int ReadBidiFlagOfPrinter(HANDLE printer, SettingsContext* context) {
  BYTE bytes[4] = {};
  if (!ReadBidiFlag(printer, bytes, context)) return 0;
  // Only the lowest bit of the first byte counts: 03 00 00 00 gives 1, 02 00 00 00 gives 0.
  return (bytes[0] & 1) != 0 ? 1 : 0;
}

int WriteBidiFlag(HANDLE printer, uint32_t value, SettingsContext* /*context*/) {
  // Bytes are laid out low first by hand, so the stored value does not depend on the host's byte
  // order.
  BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                   static_cast<BYTE>(value >> 24)};
  return WritePrinterDataBinary(printer, bytes, sizeof bytes, kBidiFlagValue) ? 1 : 0;
}

int WriteBidiFunc(HANDLE printer, uint32_t value, SettingsContext* /*context*/) {
  // Only the low byte is kept: 0x141 is stored as 0x41.
  BYTE low = static_cast<BYTE>(value);
  return WritePrinterDataBinary(printer, &low, 1, kBidiFuncValue) ? 1 : 0;
}

int RewriteBidiFlag(SettingsContext* context) {
  if (context == nullptr) return 0;
  BYTE bytes[4] = {};
  if (!ReadBidiFlag(context->printer, bytes, context)) return 0;
  // Writing the same bytes back shows the caller can write the printer's data without altering the
  // flag.
  return WritePrinterDataBinary(context->printer, bytes, sizeof bytes, kBidiFlagValue) ? 1 : 0;
}

int GetStatusServiceDllPath(WCHAR* buffer, uint32_t byteSize, SettingsContext* context) {
  uint32_t chars = byteSize / sizeof(WCHAR);
  if (buffer == nullptr || chars == 0) return 0;
  buffer[0] = 0;
  // Model function 7's service wins over function 0's when both are set, matching
  // IsStatusServiceInstalled.
  const WCHAR* name = HasModelFunction(kModelFunctionStatusServiceZm)       ? kZmServiceDll
                      : HasModelFunction(kModelFunctionStatusServiceDorvel) ? kDorvelServiceDll
                                                                            : nullptr;
  if (name == nullptr || GetSystemFolder(buffer, chars, context) == 0) return 0;
  if (!AppendPathText(buffer, chars, u"\\") || !AppendPathText(buffer, chars, name)) return 0;
  return 1;
}

int IsStatusServiceInstalled(SettingsContext* context) {
  const WCHAR* flagName = HasModelFunction(kModelFunctionStatusServiceZm)       ? kZmServiceFlag
                          : HasModelFunction(kModelFunctionStatusServiceDorvel) ? kDorvelServiceFlag
                                                                                : nullptr;
  if (flagName == nullptr) return 0;
  BYTE flag[4] = {};
  if (!ReadRegistryValue(kServiceKey, flagName, flag, sizeof flag)) return 0;
  // Only the exact value 1, low byte first, counts as installed; 0x101 does not.
  if (flag[0] != 1 || flag[1] != 0 || flag[2] != 0 || flag[3] != 0) return 0;
  WCHAR path[MAX_PATH];
  if (!GetStatusServiceDllPath(path, sizeof path, context)) return 0;
  return FileExists(path) ? 1 : 0;
}

int ReadStatusServiceConnection(HANDLE printer, void* buffer, SettingsContext* /*context*/) {
  return ReadPrinterData(printer, buffer, sizeof(uint32_t), kConnectionValue) ? 1 : 0;
}

int GetStatusServiceConnection(SettingsContext* context) {
  if (context == nullptr || !IsTerminalServerDriver(context->printer) || !IsStatusServiceInstalled(context))
    return kStatusServiceNone;
  BYTE bytes[4] = {};
  // Only an exact 1 means the service holds; an unreadable or other value counts as free.
  if (ReadStatusServiceConnection(context->printer, bytes, context) && bytes[0] == 1 && bytes[1] == 0 &&
      bytes[2] == 0 && bytes[3] == 0)
    return kStatusServiceHolds;
  return kStatusServiceFree;
}

uint32_t GetBidiRequestGroups(SettingsContext* context, uint16_t flags) {
  if ((flags & kBidiStatusOnly) != 0) return kBidiGroupsStatusOnly;
  // A two-colour model without custom media asks for 0x2011C | 0x4000000 = 0x402011C.
  uint32_t groups = kBidiGroupsConfig;
  if (HasModelFunction(kModelFunctionTwoColor)) groups |= kBidiGroupsTwoColor;
  if (HasModelFunction(kModelFunctionCustomMedia) && HasModelFunction(kModelFunctionCustomMediaQuery) &&
      HasModelFlag(context, kModelFlagCustomMedia))
    groups |= kBidiGroupsCustomMedia;
  return groups;
}

int CanOpenBidiPort(SettingsContext* context, uint16_t flags) {
  if (context == nullptr) return 0;
  BidiBinding binding;
  if (!binding.Bind(context, flags)) return 0;
  // Declared after the binding, so destroyed first: closePort runs while the DLL is still loaded.
  BidiPort port(binding.table());
  return port.Open(context) ? 1 : 0;
}

int RunBidiSession(SettingsContext* context, uint16_t flags) {
  if (context == nullptr) return 0;
  WCHAR device[kBidiModelNameChars] = {};
  const WCHAR* driverModel = ReadModelList(context);
  // Without a model list in the driver ini there is no conversation, and no error is recorded.
  if (driverModel == nullptr) return 0;
  WCHAR driverModelCopy[kBidiModelNameChars] = {};
  // Copied so the comparison does not rely on the work area's model key staying as read.
  CopyPathText(driverModelCopy, kBidiModelNameChars, driverModel);

  BidiBinding binding;
  if (!binding.Bind(context, flags)) return 0;
  const BidiFunctionTable& table = binding.table();
  BidiPort port(table);
  if (!port.Open(context)) {
    RecordBidiError(context);
    return 0;
  }
  SetLastError(0);
  if (table.getDeviceModelName(port.handle(), 0, device, kBidiModelNameChars) == 0) {
    RecordBidiError(context);
    return 0;
  }
  // Forced termination in case the DLL filled the whole buffer.
  device[kBidiModelNameChars - 1] = 0;
  if (!IsDeviceModelAccepted(context, device, driverModelCopy)) return 0;

  uint64_t request = 0;
  uint64_t word = 0;
  SetLastError(0);
  // A zero result fails only when the last error is not kBidiErrorBegun; with that code the
  // requests go on.
  if (table.beginRequests(port.handle(), &request, GetBidiRequestGroups(context, flags), &word) == 0 &&
      GetLastError() != kBidiErrorBegun) {
    RecordBidiError(context);
    return 0;
  }
  // Either group runs on the open port; on return the port closes and then the DLL is freed.
  if ((flags & kBidiStatusOnly) != 0) return RunDeviceStatusRequests(&table, port.handle(), request, context);
  return RunDeviceConfigRequests(&table, port.handle(), request, context);
}

int QueryDeviceConfig(SettingsContext* context, void* /*state*/, uint16_t flags) {
  if (context == nullptr) return 0;
  // A service holding the connection means no conversation: answers stay as stored and the result
  // is 1.
  if ((HasModelFunction(kModelFunctionStatusServiceDorvel) || HasModelFunction(kModelFunctionStatusServiceZm)) &&
      GetStatusServiceConnection(context) == kStatusServiceHolds)
    return 1;

  void* systemVersion = AllocZero(ItemByteSize(context, kItemSystemVersion) + 1);
  void* emulationVersion = AllocZero(ItemByteSize(context, kItemEmulationVersion) + 1);
  int result = 0;
  bool clearOnFailure = true;
  // A failed allocation leaves the result 0, so the answers are cleared.
  if (systemVersion != nullptr && emulationVersion != nullptr) {
    // An unsupported model is no failure: state off, result 1, stored answers kept.
    if (!IsBidiSupported(context)) {
      BiDirect(context, 0);
      result = 1;
      clearOnFailure = false;
    } else if (!IsBidiAttributeSet(context) || !CanOpenBidiPort(context, flags)) {
      BiDirect(context, 0);
    } else {
      // A query for a settings state runs behind the build's wait window.
      HWND wait = nullptr;
      bool waits = (flags & kBidiForSettingsState) != 0;
      // The library's own dialog forms return null and do nothing on close.
      if (waits) wait = GetLibraryOps()->showBidiWaitDialog(context, nullptr);
      result = RunBidiSession(context, flags);
      if (waits) GetLibraryOps()->closeBidiWaitDialog(nullptr, wait);
      if (result != 0) {
        // Success stores flag 1 and the low byte of the function mask in the printer data, then
        // turns the state on.
        WriteBidiFlag(context->printer, 1, context);
        WriteBidiFunc(context->printer, GetBidiFuncFlags(context), context);
        BiDirect(context, 1);
        // A writable printer clears the bidi ini section; otherwise, outside server-client mode 1,
        // the answers go to the cache file.
        if (RewriteBidiFlag(context)) {
          ClearBidiIniSection(context);
        } else if (GetServerClientMode(context) != 1) {
          WriteBidiCacheFile(context);
        }
      } else {
        BiDirect(context, 0);
      }
    }
  }
  if (result == 0 && clearOnFailure) ClearAnswersOfFailure(context);
  FreeMem(systemVersion);
  FreeMem(emulationVersion);
  return result;
}

HWND LibraryShowBidiWaitDialog(SettingsContext* /*context*/, HWND /*owner*/) { return nullptr; }

void LibraryCloseBidiWaitDialog(HWND /*owner*/, HWND /*dialog*/) {}

int QueryDeviceConfigSilently(SettingsContext* context) { return QueryDeviceConfig(context, nullptr, kBidiSilent); }

int QueryDeviceConfigIntoSettings(SettingsContext* context, void* state) {
  return QueryDeviceConfig(context, state, kBidiForSettingsState);
}

int RefreshBidiState(SettingsContext* context, uint32_t queryAllowed) {
  // Dispatches through the library operations, so the form in force runs, not necessarily
  // LibraryRefreshBidiState.
  return GetLibraryOps()->refreshBidiState(context, queryAllowed);
}

int LibraryRefreshBidiState(SettingsContext* context, uint32_t queryAllowed) {
  if (context == nullptr) return 0;
  bool stored = false;
  // The cache flag decides only outside server-client mode 1 and when present; otherwise the
  // printer's BidiFlag bit.
  if (GetServerClientMode(context) != 1 && HasBidiIniFlag(context)) {
    stored = IsBidiIniFlagSet(context) != 0;
  } else {
    stored = ReadBidiFlagOfPrinter(context->printer, context) != 0;
  }
  // A stored flag sets the state from the support flag and returns 1 without talking to the
  // printer.
  if (stored) return SetBidiStateFromSupportFlag(context);
  // Otherwise the silent query's result when allowed; if not, state off and 0.
  if (queryAllowed != 0) return GetLibraryOps()->queryDeviceConfigSilently(context);
  BiDirect(context, 0);
  return 0;
}
