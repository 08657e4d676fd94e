// The job-control DLL binding: bind and release, the session, the value
// table and its mask loops, and the one-value query without a context.
#include "outside/job_control.h"

#include <cstring>
#include <string_view>

#include "context/context.h"
#include "context/library_memory.h"
#include "context/printer_info.h"
#include "description/description_query.h"
#include "system/folders.h"
#include "system/file_paths.h"
#include "system/printer_data.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "modules/module_list.h"
#include "system/languages.h"
#include "system/printer_names.h"
#include "win/kernel.h"
#include "win/loader.h"
#include "win/spool.h"

static_assert(sizeof(JobControlBinding) <= sizeof(ContextWorkArea::jobControl),
              "the binding fits its record in the work area");

namespace {

// One row of JobValueTable: the value index, its bit of the operation
// mask, its item (0 for the printer language) and its text capacity in
// bytes (0: the value is a number).
struct JobValueRow {
  uint32_t index;
  uint32_t maskBit;
  uint16_t item;
  uint32_t capacity;
};

// In the order every mask loop walks.
constexpr JobValueRow kJobValueTable[] = {
    {1, 0x1, kItemUserCode, 18},
    {2, 0x2, kItemOwnerName, 34},
    {3, 0x4, kItemJobPassword, 18},
    {4, 0x8, kItemUserId, 18},
    {5, 0x10, kItemDocumentName, 34},
    {6, 0x20, kItemTelNo, 130},
    {7, 0x40, kItemTelLine, 32},
    {8, 0x80, kItemStoredPassword, 18},
    {kJobValuePrinterLanguage, 0x100, 0, 32},
    {kJobValueDriverVersion, 0x200, kItemDriverVersion, 32},
    {kJobValueLanguageId, 0x400, kItemLanguageId, 0},
    {16, 0x4000, kItemBillingCode, 66},
    {9, 0x800, kItemAuthUserName, 258},
    {10, 0x1000, kItemAuthPassword, 386},
    {11, 0x2000, kItemAuthNetworkKey, 66},
};

static_assert(sizeof(kJobValueTable) / sizeof(kJobValueTable[0]) == kJobRequestCount, "one row a request");

constexpr uint32_t kTelLineIndex = 7;
constexpr uint32_t kNumberBytes = 4;
constexpr char16_t kPrinterLanguageName[] = u"TPLX";
// The versions asked for, in order, ended by 0.
constexpr uint32_t kJobControlVersions[] = {kJobControlVersion, 0};
// Modes of WriteJobControlValue besides the operation codes.
constexpr uint32_t kWriteModeClear = kJobOpClear;
// Caller capacities of QueryJobControlValue.
constexpr uint32_t kQueryShortText = 18;
constexpr uint32_t kQueryNameText = 34;
constexpr uint32_t kQueryTelText = 130;
constexpr uint32_t kQueryOther = 2;

const JobValueRow* FindJobValueRow(uint32_t index) {
  for (const JobValueRow& row : kJobValueTable) {
    if (row.index == index) return &row;
  }
  return nullptr;
}

// Bytes of the buffer a value is read into.
uint32_t ReadCapacity(const JobValueRow& row) { return row.capacity != 0 ? row.capacity : kNumberBytes; }

// True for the rows whose text is stored as their item's text.
bool IsTextRow(const JobValueRow& row) {
  return row.index != kTelLineIndex && row.index != kJobValuePrinterLanguage &&
         row.index != kJobValueDriverVersion && row.index != kJobValueLanguageId;
}

uint32_t LastErrorOr(uint32_t fallback) {
  DWORD error = GetLastError();
  return error != 0 ? static_cast<uint32_t>(error) : fallback;
}

// A session can be used only while the interface it came from is held.
bool HasSession(const JobControlBinding& binding) { return binding.session != 0 && binding.table != nullptr; }

// Asks for each version of the list until one is accepted with an
// interface: 0 with `*table` and `*version` set, else the last answer
// (kJobControlNoInterface for an accepted version without interface).
uint32_t NegotiateInterface(JcGetInterfaceProc getInterface, JobControlInterface** table, uint16_t* version) {
  uint32_t last = kJobControlNoInterface;
  for (const uint32_t* v = kJobControlVersions; *v != 0; ++v) {
    *version = static_cast<uint16_t>(*v);
    JobControlInterface* offered = nullptr;
    uint32_t result = getInterface(*v, &offered);
    if (result == kJobControlOk && offered != nullptr) {
      *table = offered;
      return kJobControlOk;
    }
    last = result != kJobControlOk ? result : kJobControlNoInterface;
  }
  return last;
}

// Decimal value of a wide text: blanks, an optional sign, then digits up
// to the first other character (none: 0).
uint32_t ParseDecimal(const WCHAR* text) {
  size_t n = 0;
  while (text[n] == u' ' || text[n] == u'\t') ++n;
  bool negative = text[n] == u'-';
  if (text[n] == u'-' || text[n] == u'+') ++n;
  uint32_t value = 0;
  for (; text[n] >= u'0' && text[n] <= u'9'; ++n) value = value * 10 + static_cast<uint32_t>(text[n] - u'0');
  return negative ? 0u - value : value;
}

// Stores a value read from the DLL into its row's item; an empty text
// leaves the item. The written-only rows store nothing.
void StoreReadValue(SettingsContext* context, const JobValueRow& row, const WCHAR* text) {
  if (text[0] == 0 || row.item == 0) return;
  SettingItem* item = FindItem(context, row.item);
  if (item == nullptr) return;
  if (row.index == kTelLineIndex) {
    WriteItemValue(context, item, ParseDecimal(text));
  } else if (IsTextRow(row)) {
    SetItemString(context, item, text);
  }
}

// The driver language as a Windows language id: (sub-language << 10) |
// primary language; a row without a sub-language stands for the
// language's default one.
uint32_t DriverLanguageNumber(SettingsContext* context) {
  uint16_t primary = 0;
  uint16_t sub = 0;
  GetJobControlLanguage(context, &primary, &sub);
  return (static_cast<uint32_t>(sub) << 10) | primary;
}

// Mode 0x400: the text rows become empty, the telephone line its default.
void ResetRowItem(SettingsContext* context, const JobValueRow& row) {
  SettingItem* item = FindItem(context, row.item);
  if (item == nullptr) return;
  if (row.index == kTelLineIndex) {
    WriteItemValue(context, item, static_cast<uint32_t>(GetItemDefault(kItemTelLine, context)));
  } else if (IsTextRow(row)) {
    SetItemString(context, item, u"");
  }
}

// Fills the text of a written value (`chars` characters) from its item.
void FillWrittenText(SettingsContext* context, const JobValueRow& row, WCHAR* text, size_t chars) {
  if (row.index == kJobValuePrinterLanguage) {
    std::u16string_view(kPrinterLanguageName).copy(text, chars - 1);
    return;
  }
  SettingItem* item = FindItem(context, row.item);
  if (row.index == kTelLineIndex) {
    FormatDecimalW(text, chars, static_cast<uint32_t>(ReadItemValue(context, item)));
    return;
  }
  if (item != nullptr) GetItemString(context, item, text);
  if (row.index == kJobValueDriverVersion) {
    // A feature module may rewrite the version text before it is sent.
    JobVersionTextRecord record = {text, static_cast<uint32_t>(chars)};
    BroadcastModuleNotify(context, kNotifyJobDriverVersion, &record);
  }
  text[chars - 1] = 0;
}

// Runs `handle` for the index of every row whose mask bit is in `mask`
// (all rows with `all`), in table order; single results are not kept.
template <typename Handler>
void ForEachJobValue(uint32_t mask, bool all, Handler handle) {
  for (const JobValueRow& row : kJobValueTable) {
    if (all || (mask & row.maskBit) != 0) handle(row.index);
  }
}

uint32_t BindContext(SettingsContext* context) {
  JobControlBinding binding;
  LoadJobControlBinding(context, &binding);
  uint32_t error = OpenJobControl(&binding, context);
  StoreJobControlBinding(context, &binding);
  return error;
}

void ReleaseContext(SettingsContext* context) {
  JobControlBinding binding;
  LoadJobControlBinding(context, &binding);
  CloseJobControl(&binding, context);
  StoreJobControlBinding(context, &binding);
}

void ClearUserCodeFlags(SettingsContext* context) {
  SetItemValue(context, kItemUserCodeGet, 0);
  SetItemValue(context, kItemUserCodeDLL, 0);
}

uint32_t QueryCapacity(uint32_t index) {
  switch (index) {
    case 1:
    case 3:
    case 4:
    case 7:
    case 8:
      return kQueryShortText;
    case 2:
    case 5:
      return kQueryNameText;
    case 6:
      return kQueryTelText;
    default:
      return kQueryOther;
  }
}

// Reads the value of an open session into `buffer` of `capacity` bytes
// for QueryJobControlValue: true when the DLL delivered it.
bool ReadQueriedValue(const JobControlInterface* table, uint64_t session, uint32_t index, uint32_t kind,
                      WCHAR* buffer, uint32_t capacity) {
  uint32_t needed = 0;
  uint32_t result = table->GetValue(session, index, kind, nullptr, 0, &needed);
  if ((result != kJobControlOk && result != kJobValueNoItem) || needed == 0) return false;
  std::memset(buffer, 0, capacity);
  ScopedMem temporary(needed > capacity ? AllocZero(needed) : nullptr);
  if (needed > capacity && temporary.get() == nullptr) return false;
  void* target = needed > capacity ? temporary.get() : buffer;
  result = table->GetValue(session, index, kind, target, needed, &needed);
  if (temporary.get() != nullptr) std::memcpy(buffer, temporary.get(), capacity);
  buffer[capacity / sizeof(WCHAR) - 1] = 0;
  if (result != kJobControlOk) {
    std::memset(buffer, 0, capacity);
    return false;
  }
  return true;
}

}  // namespace

uint32_t SelectJobRequests(uint32_t mask, uint32_t* requests) {
  uint32_t count = 0;
  ForEachJobValue(mask, false, [&](uint32_t index) { requests[count++] = index; });
  return count;
}

uint16_t GetJobRequestItem(uint32_t request) {
  const JobValueRow* row = FindJobValueRow(request);
  return row != nullptr ? row->item : 0;
}

void GetJobControlLanguage(SettingsContext* context, uint16_t* primary, uint16_t* sub) {
  *primary = 0;
  *sub = 0;
  if (context == nullptr) return;
  *primary = GetWindowsLanguageId(static_cast<uint8_t>(GetOptionById(context, kItemLanguageId)), sub);
  if (*sub == 0) *sub = SUBLANG_DEFAULT;
}

void LoadJobControlBinding(const SettingsContext* context, JobControlBinding* binding) {
  *binding = {};
  if (context == nullptr || context->work == nullptr) return;
  std::memcpy(binding, context->work->jobControl, sizeof *binding);
}

void StoreJobControlBinding(SettingsContext* context, const JobControlBinding* binding) {
  if (context == nullptr || context->work == nullptr) return;
  std::memcpy(context->work->jobControl, binding, sizeof *binding);
}

uint32_t ReceiveJobControlValues(SettingsContext* context, uint32_t mask) {
  return DispatchJobControl(context, kJobOpReceive, mask);
}

uint32_t SendJobControlValues(SettingsContext* context, uint32_t mask) {
  return DispatchJobControl(context, kJobOpSend, mask);
}

uint32_t ReceiveJobControlValuesIfEnabled(SettingsContext* context, uint32_t mask) {
  return ReceiveJobControlValues(context, mask);
}

uint32_t SendJobControlValuesIfEnabled(SettingsContext* context, uint32_t mask) {
  return SendJobControlValues(context, mask);
}

uint32_t DispatchJobControl(SettingsContext* context, uint32_t operation, uint32_t mask) {
  if (context == nullptr || context->work == nullptr) return 0;
  auto read = [context](uint32_t index) { ReadJobControlValue(context, index); };
  switch (operation) {
    case kJobOpRead:
      ForEachJobValue(mask, false, read);
      return 0;
    case kJobOpWrite:
    case kJobOpClear:
      ForEachJobValue(mask, false, [context, operation](uint32_t index) {
        WriteJobControlValue(context, index, operation);
      });
      return 0;
    case kJobOpBind:
    case kJobOpBindAndReadAll: {
      uint32_t error = BindContext(context);
      if (error == kJobControlOk) error = OpenJobControlSession(context);
      if (error != kJobControlOk || operation == kJobOpBind) return error;
      ForEachJobValue(mask, true, read);
      ClearUserCodeFlags(context);
      return 0;
    }
    case kJobOpRelease:
    case kJobOpReleaseToo:
      EndJobControlSession(context);
      ReleaseContext(context);
      return 0;
    case kJobOpClearUserCodeFlags:
      ClearUserCodeFlags(context);
      return 0;
    case kJobOpReceive:
    case kJobOpSend: {
      uint32_t error = BindContext(context);
      if (error != kJobControlOk) return error;
      error = OpenJobControlSession(context);
      if (error == kJobControlOk) {
        if (operation == kJobOpReceive) {
          ForEachJobValue(mask, false, read);
        } else {
          ForEachJobValue(mask, false, [context](uint32_t index) {
            WriteJobControlValue(context, index, kJobOpSend);
          });
        }
      }
      EndJobControlSession(context);
      ReleaseContext(context);
      if (operation == kJobOpReceive) ClearUserCodeFlags(context);
      return error;
    }
    default:
      return 0;
  }
}

uint32_t OpenJobControl(JobControlBinding* binding, SettingsContext* context) {
  if (binding == nullptr) return kJobControlNoInterface;
  uint32_t error = kJobControlOk;
  if (binding->module == nullptr) {
    *binding = {};
    const WCHAR* path = BuildDriverFilePath(context, kJobControlDllName);
    // Without the driver folder there is no path: a bare name would be
    // searched for along the system's module path.
    if (path[0] == 0) {
      error = ERROR_MOD_NOT_FOUND;
    } else {
      binding->module = LoadLibraryW(path);
      if (binding->module == nullptr) error = LastErrorOr(ERROR_MOD_NOT_FOUND);
    }
  }
  if (error == kJobControlOk) {
    binding->getInterface = reinterpret_cast<JcGetInterfaceProc>(GetProcAddress(binding->module, "JCGetInterface"));
    binding->disposeInterface =
        reinterpret_cast<JcDisposeInterfaceProc>(GetProcAddress(binding->module, "JCDisposeInterface"));
    if (binding->getInterface == nullptr || binding->disposeInterface == nullptr) {
      error = LastErrorOr(ERROR_PROC_NOT_FOUND);
    }
  }
  if (error == kJobControlOk) {
    binding->table = nullptr;
    error = NegotiateInterface(binding->getInterface, &binding->table, &binding->version);
  }
  if (error != kJobControlOk) CloseJobControl(binding, context);
  return error;
}

uint32_t CloseJobControl(JobControlBinding* binding, SettingsContext* /*context*/) {
  if (binding == nullptr) return 0;
  if (binding->getInterface != nullptr && binding->disposeInterface != nullptr && binding->table != nullptr) {
    binding->disposeInterface(binding->table);
  }
  // Entries are cleared also without an interface: they point into the
  // module freed below.
  binding->table = nullptr;
  binding->getInterface = nullptr;
  binding->disposeInterface = nullptr;
  if (binding->module != nullptr) {
    FreeLibrary(binding->module);
    binding->module = nullptr;
  }
  return 0;
}

uint32_t OpenJobControlSession(SettingsContext* context) {
  JobControlBinding binding;
  LoadJobControlBinding(context, &binding);
  if (binding.session != 0) return 0;
  if (binding.table == nullptr) return kJobControlNoInterface;
  // The session is taken only from a successful open.
  uint64_t session = 0;
  uint32_t result = binding.table->OpenSession(GetPrinterName(context), &session);
  if (result != kJobControlOk) return result;
  binding.session = session;
  StoreJobControlBinding(context, &binding);
  return result;
}

uint32_t EndJobControlSession(SettingsContext* context) {
  JobControlBinding binding;
  LoadJobControlBinding(context, &binding);
  if (binding.session == 0) return 0;
  uint32_t result = binding.table != nullptr ? binding.table->CloseSession(binding.session) : 0;
  binding.session = 0;
  StoreJobControlBinding(context, &binding);
  return result;
}

uint32_t ReadJobControlValue(SettingsContext* context, uint32_t index) {
  JobControlBinding binding;
  LoadJobControlBinding(context, &binding);
  if (!HasSession(binding)) return 0;
  const JobValueRow* row = FindJobValueRow(index);
  if (row == nullptr) return kJobValueNoItem;
  uint32_t capacity = ReadCapacity(*row);
  ScopedMem value(AllocZero(capacity));
  if (value.get() == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  const JobControlInterface* table = binding.table;
  uint32_t flags = 0;
  uint32_t result = table->QueryAvailability(binding.session, index, &flags);
  if (result != kJobControlOk) return result;
  if ((flags & kJobValueAvailable) == 0) return 0;
  uint32_t needed = 0;
  result = table->GetValue(binding.session, index, kJobValueText, nullptr, 0, &needed);
  if ((result != kJobControlOk && result != kJobValueNoItem) || needed == 0) return result;
  ScopedMem temporary(needed > capacity ? AllocZero(needed) : nullptr);
  if (needed > capacity && temporary.get() == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  void* target = needed > capacity ? temporary.get() : value.get();
  result = table->GetValue(binding.session, index, kJobValueText, target, needed, &needed);
  if (temporary.get() != nullptr) std::memcpy(value.get(), temporary.get(), capacity);
  auto* text = static_cast<WCHAR*>(value.get());
  // Cut to the capacity with its terminator, also when the DLL filled the
  // buffer without one.
  text[capacity / sizeof(WCHAR) - 1] = 0;
  if (result == kJobControlOk) StoreReadValue(context, *row, text);
  return result;
}

uint32_t WriteJobControlValue(SettingsContext* context, uint32_t index, uint32_t mode) {
  JobControlBinding binding;
  LoadJobControlBinding(context, &binding);
  if (!HasSession(binding)) return 0;
  const JobValueRow* row = FindJobValueRow(index);
  if (row == nullptr) return kJobValueNoItem;
  if (row->capacity == 0) {
    uint32_t number = DriverLanguageNumber(context);
    return binding.table->SetValue(binding.session, index, kJobValueNumber, &number, kNumberBytes);
  }
  ScopedMem value(AllocZero(row->capacity));
  if (value.get() == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  if (mode == kWriteModeClear) ResetRowItem(context, *row);
  FillWrittenText(context, *row, static_cast<WCHAR*>(value.get()), row->capacity / sizeof(WCHAR));
  return binding.table->SetValue(binding.session, index, kJobValueText, value.get(), row->capacity);
}

HMODULE LoadJobControlDll(HANDLE printer, JcGetInterfaceProc* getInterface,
                          JcDisposeInterfaceProc* disposeInterface) {
  *getInterface = nullptr;
  *disposeInterface = nullptr;
  WCHAR path[MAX_PATH] = {};
  std::u16string_view folder(GetDriverFolderOfPrinter(printer, path));
  std::u16string_view name(kJobControlDllName);
  if (folder.empty() || folder.size() + name.size() >= MAX_PATH) return nullptr;
  name.copy(path + folder.size(), name.size());
  path[folder.size() + name.size()] = 0;

  HMODULE module = LoadLibraryW(path);
  if (module == nullptr) return nullptr;
  auto get = reinterpret_cast<JcGetInterfaceProc>(GetProcAddress(module, "JCGetInterface"));
  auto dispose = reinterpret_cast<JcDisposeInterfaceProc>(GetProcAddress(module, "JCDisposeInterface"));
  if (get == nullptr || dispose == nullptr) {
    FreeLibrary(module);
    return nullptr;
  }
  *getInterface = get;
  *disposeInterface = dispose;
  return module;
}

int QueryJobControlValue(HANDLE printer, uint32_t index, uint32_t kind, WCHAR* buffer) {
  if (buffer == nullptr) return 0;
  // Every capacity holds at least the terminator.
  buffer[0] = 0;
  ScopedJobControlDll dll(printer);
  if (!dll.ok()) return 0;
  JobControlInterface* table = nullptr;
  uint16_t version = 0;
  if (NegotiateInterface(dll.getInterface, &table, &version) != kJobControlOk) return 0;
  uint64_t session = 0;
  int delivered = 0;
  if (table->OpenSession(dll.printerName(), &session) == kJobControlOk) {
    delivered = ReadQueriedValue(table, session, index, kind, buffer, QueryCapacity(index)) ? 1 : 0;
    table->CloseSession(session);
  }
  dll.disposeInterface(table);
  return delivered;
}

namespace {

// The name in a PRINTER_INFO_2W block; null for no block.
const WCHAR* NameOfInfo(const void* info) {
  return info != nullptr ? static_cast<const PRINTER_INFO_2W*>(info)->pPrinterName : nullptr;
}

}  // namespace

ScopedJobControlDll::ScopedJobControlDll(HANDLE printer)
    : info_(GetPrinterInfoBuffer(printer, 2)),
      module_(NameOfInfo(info_.get()) != nullptr ? LoadJobControlDll(printer, &getInterface, &disposeInterface)
                                                 : nullptr) {}

const WCHAR* ScopedJobControlDll::printerName() const { return NameOfInfo(info_.get()); }

void* GetPrinterInfoBuffer(HANDLE printer, DWORD level) { return GetPrinterInfo(printer, level); }

uint32_t QueryJobControlFlags(const JobControlInterface* table, uint64_t session) {
  if (table == nullptr) return 0;
  constexpr uint32_t kModeForFlags = 2;
  table->SetMode(session, kModeForFlags, 0);
  uint32_t value = 0;
  uint32_t needed = 0;
  uint32_t result = table->GetDword(session, kJobValueFlags, kJobValueText, kNumberBytes, &value, kNumberBytes, &needed);
  table->SetMode(session, 0, kModeForFlags);
  return result == kJobControlOk ? value : 0;
}
