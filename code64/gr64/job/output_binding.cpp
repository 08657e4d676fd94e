// The driver directory, the process's PATH and the document's binding to
// the output module or the filter chain.
#include "gr64/job/output_binding.h"

#include <cstring>
#include <string>

#include "gr64/device/render_settings.h"
#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"
#include "gr64/device/text_convert.h"
#include "outside/plugin_list.h"
#include "win/loader.h"
#include "win/spool.h"
#include "win/strings.h"

namespace {

constexpr DWORD kDriverInfoLevel = 2;
constexpr DWORD kPathBufferChars = 4096;
constexpr char16_t kPathVariable[] = u"PATH";
constexpr WCHAR kPathSeparator = u';';
constexpr WCHAR kFolderSeparator = u'\\';

size_t TextLength(const WCHAR* text) { return std::char_traits<WCHAR>::length(text); }

// The length of the text, or `limit` + 1 when it is longer than `limit`.
size_t BoundedLength(const WCHAR* text, size_t limit) {
  size_t n = 0;
  while (n <= limit && text[n] != 0) ++n;
  return n;
}

// Gives a pool block back when it goes out of scope.
class PoolBlockGuard {
 public:
  PoolBlockGuard(MemoryPool* pool, void* block) : pool_(pool), block_(block) {}
  ~PoolBlockGuard() { PoolFree(pool_, block_); }
  PoolBlockGuard(const PoolBlockGuard&) = delete;
  PoolBlockGuard& operator=(const PoolBlockGuard&) = delete;

 private:
  MemoryPool* pool_;
  void* block_;
};

bool EntryEquals(const WCHAR* entry, size_t entryLength, const WCHAR* folder, size_t folderLength) {
  if (entryLength != folderLength || folderLength >= MAX_PATH) return false;
  WCHAR copy[MAX_PATH];
  std::memcpy(copy, entry, entryLength * sizeof(WCHAR));
  copy[entryLength] = 0;
  return lstrcmpiW(copy, folder) == 0;
}

// The driver path of the spooler's level-2 driver information, cut at its
// last backslash, into `buffer`.
DriverDirectoryResult ReadDriverFolder(MemoryPool* pool, HANDLE printer, WCHAR* buffer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, kDriverInfoLevel, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W)) return DriverDirectoryResult::kNotFound;
  void* info = PoolAlloc(pool, needed);
  if (info == nullptr) return DriverDirectoryResult::kNoMemory;
  PoolBlockGuard guard(pool, info);
  if (!GetPrinterDriverW(printer, nullptr, kDriverInfoLevel, static_cast<LPBYTE>(info), needed, &needed)) {
    return DriverDirectoryResult::kNotFound;
  }
  DRIVER_INFO_2W driver;
  std::memcpy(&driver, info, sizeof driver);
  if (driver.pDriverPath == nullptr) return DriverDirectoryResult::kNotFound;
  size_t length = BoundedLength(driver.pDriverPath, kMaxDriverPathChars);
  if (length > kMaxDriverPathChars) return DriverDirectoryResult::kNotFound;
  size_t cut = length;
  while (cut > 0 && driver.pDriverPath[cut - 1] != kFolderSeparator) --cut;
  if (cut == 0) return DriverDirectoryResult::kNotFound;
  std::memcpy(buffer, driver.pDriverPath, (cut - 1) * sizeof(WCHAR));
  buffer[cut - 1] = 0;
  return DriverDirectoryResult::kFound;
}

}  // namespace

int IsFolderOnPath(const WCHAR* path, const WCHAR* folder) {
  if (path == nullptr || folder == nullptr) return 0;
  size_t folderLength = TextLength(folder);
  const WCHAR* entry = path;
  for (;;) {
    const WCHAR* end = entry;
    while (*end != 0 && *end != kPathSeparator) ++end;
    if (EntryEquals(entry, static_cast<size_t>(end - entry), folder, folderLength)) return 1;
    if (*end == 0) return 0;
    entry = end + 1;
  }
}

DriverDirectoryResult AddFolderToPath(MemoryPool* pool, const WCHAR* folder) {
  WCHAR stackBuffer[kPathBufferChars];
  DWORD length = GetEnvironmentVariableW(kPathVariable, stackBuffer, kPathBufferChars);
  if (length == 0) stackBuffer[0] = 0;
  size_t folderLength = TextLength(folder);
  WCHAR* path = stackBuffer;
  size_t capacity = kPathBufferChars;
  void* block = nullptr;
  if (length + folderLength + 1 >= kPathBufferChars) {
    // A PATH that did not fit gave the size it needs; either way the pool
    // block holds the PATH, the separator, the folder and the terminator.
    capacity = length + folderLength + 2;
    block = PoolAlloc(pool, capacity * sizeof(WCHAR));
    if (block == nullptr) return DriverDirectoryResult::kNoMemory;
    path = static_cast<WCHAR*>(block);
    length = GetEnvironmentVariableW(kPathVariable, path, static_cast<DWORD>(capacity));
    if (length == 0) path[0] = 0;
  }
  PoolBlockGuard guard(pool, block);
  // A PATH that grew between the two reads is left as it is.
  if (length + folderLength + 2 > capacity || IsFolderOnPath(path, folder)) return DriverDirectoryResult::kFound;
  path[length] = kPathSeparator;
  std::memcpy(path + length + 1, folder, (folderLength + 1) * sizeof(WCHAR));
  SetEnvironmentVariableW(kPathVariable, path);
  return DriverDirectoryResult::kFound;
}

DriverDirectoryResult LocateDriverDirectory(TplxPdev* pdev, HANDLE printer, WCHAR* buffer, int appendName) {
  if (buffer == nullptr) return DriverDirectoryResult::kNotFound;
  buffer[0] = 0;
  if (pdev == nullptr) return DriverDirectoryResult::kNotFound;
  DriverDirectoryResult result = ReadDriverFolder(pdev->pool, printer, buffer);
  if (result == DriverDirectoryResult::kFound) result = AddFolderToPath(pdev->pool, buffer);
  if (result == DriverDirectoryResult::kFound && appendName != 0) {
    size_t folderLength = TextLength(buffer);
    const WCHAR* name = pdev->outputModuleName;
    if (name == nullptr || folderLength + 1 + BoundedLength(name, MAX_PATH) >= MAX_PATH) {
      result = DriverDirectoryResult::kNotFound;
    } else {
      buffer[folderLength] = kFolderSeparator;
      std::memcpy(buffer + folderLength + 1, name, (TextLength(name) + 1) * sizeof(WCHAR));
    }
  }
  if (result != DriverDirectoryResult::kFound) buffer[0] = 0;
  return result;
}

int GetDriverDirectoryPath(TplxPdev* pdev, HANDLE printer, WCHAR* buffer, int appendName) {
  return LocateDriverDirectory(pdev, printer, buffer, appendName) == DriverDirectoryResult::kFound ? 1 : 0;
}

namespace {

// Entries of the output module, looked up when they are needed.
constexpr char kStartDocEx[] = "DrvSplStartDocEx";
constexpr char kStartDoc[] = "DrvSplStartDoc";
constexpr char kWritePrinter[] = "DrvSplWritePrinter";
constexpr char kStartPage[] = "DrvSplStartPage";
constexpr char kEndPage[] = "DrvSplEndPage";
constexpr char kEndDoc[] = "DrvSplEndDoc";
constexpr char kClose[] = "DrvSplClose";
// Entries of the first filter module.
constexpr char kGetInterface[] = "ITPLXGetInterface";
constexpr char kDisposeInterface[] = "ITPLXDisposeInterface";

template <typename Entry>
Entry ModuleEntry(HMODULE module, const char* name) {
  return module != nullptr ? reinterpret_cast<Entry>(GetProcAddress(module, name)) : nullptr;
}

// The entry stored at `offset` of the filter interface table.
template <typename Entry>
Entry TableEntry(const FilterInterface* table, size_t offset) {
  Entry entry = nullptr;
  if (table != nullptr) std::memcpy(&entry, reinterpret_cast<const BYTE*>(table) + offset, sizeof entry);
  return entry;
}

bool IsFilterBound(const TplxPdev* pdev) { return pdev->filterMode != 0 && pdev->filterInterface != nullptr; }

// Gives up filter mode for the rest of the PDEV's life.
void DropFilterMode(TplxPdev* pdev) {
  FreePluginList(pdev->filterList);
  pdev->filterList = nullptr;
  FreePluginNameList(pdev->filterChain);
  pdev->filterChain = nullptr;
  pdev->filterMode = 0;
}

// The chain of the filter list and the output module's path; filter mode
// is given up when it cannot be built.
void BuildChainOf(TplxPdev* pdev, const WCHAR* path) {
  // Each UTF-16 unit gives at most two bytes.
  BYTE text[2 * MAX_PATH + 1];
  uint32_t length = ConvertUnicodeToMultiByte(
      text, path, static_cast<uint32_t>(std::char_traits<WCHAR>::length(path) * sizeof(WCHAR)), kConvertDeviceText);
  text[length] = 0;
  FreePluginNameList(pdev->filterChain);
  pdev->filterChain = BuildFilterChain(pdev->filterList, reinterpret_cast<const char*>(text));
  if (pdev->filterChain == nullptr || pdev->filterChain->count == 0 || pdev->filterChain->names[0] == nullptr) {
    DropFilterMode(pdev);
  }
}

// Forgets the binding of the stream and the interface, without calls.
void ClearBinding(TplxPdev* pdev) {
  pdev->stream.outputModule = nullptr;
  pdev->stream.output = nullptr;
  pdev->stream.write = nullptr;
  pdev->filterInterface = nullptr;
  pdev->getFilterInterface = nullptr;
  pdev->disposeFilterInterface = nullptr;
}

// Gives the interface back and unloads the module of a binding that was
// never opened.
void UndoBinding(TplxPdev* pdev) {
  auto dispose = reinterpret_cast<FilterDisposeInterfaceEntry>(pdev->disposeFilterInterface);
  if (pdev->filterInterface != nullptr && dispose != nullptr) dispose(pdev->filterInterface);
  if (pdev->stream.outputModule != nullptr) FreeLibrary(pdev->stream.outputModule);
  ClearBinding(pdev);
}

// Opens the document at the bound output; 0 when the filter chain's open
// refuses.
int OpenOutput(TplxPdev* pdev, HANDLE printer, DWORD jobId) {
  if (IsFilterBound(pdev)) {
    auto open = TableEntry<FilterOpenEntry>(pdev->filterInterface, kFilterOpenAt);
    HANDLE instance = nullptr;
    if (open == nullptr || open(&instance, pdev->filterChain->names) == FALSE) return 0;
    pdev->stream.output = instance;
    auto startDoc = TableEntry<FilterStartDocEntry>(pdev->filterInterface, kFilterStartDocAt);
    if (startDoc != nullptr) startDoc(instance, printer, jobId);
    return 1;
  }
  HMODULE module = pdev->stream.outputModule;
  auto startDoc = ModuleEntry<OutputStartDocEntry>(module, kStartDocEx);
  if (startDoc == nullptr) startDoc = ModuleEntry<OutputStartDocEntry>(module, kStartDoc);
  pdev->stream.output = startDoc != nullptr ? startDoc(printer, jobId) : nullptr;
  return 1;
}

}  // namespace

int GetFilterInterface(TplxPdev* pdev) {
  if (pdev == nullptr) return 0;
  pdev->filterInterface = nullptr;
  pdev->getFilterInterface = nullptr;
  pdev->disposeFilterInterface = nullptr;
  HMODULE module = pdev->stream.outputModule;
  if (module == nullptr) return 0;
  pdev->getFilterInterface = GetProcAddress(module, kGetInterface);
  if (pdev->getFilterInterface == nullptr) return 0;
  pdev->disposeFilterInterface = GetProcAddress(module, kDisposeInterface);
  void* table = nullptr;
  auto get = reinterpret_cast<FilterGetInterfaceEntry>(pdev->getFilterInterface);
  if (get(kFilterInterfaceVersion, &table) == FALSE || table == nullptr) return 0;
  pdev->filterInterface = static_cast<FilterInterface*>(table);
  return 1;
}

int BindOutput(TplxPdev* pdev, HANDLE printer, DWORD jobId) {
  if (pdev == nullptr) return 0;
  // A document that was never ended gives its output back first.
  if (pdev->stream.outputModule != nullptr) ReleaseOutput(pdev);
  ClearBinding(pdev);
  WCHAR path[MAX_PATH];
  if (GetDriverDirectoryPath(pdev, printer, path, 1) == 0) return 0;
  if (pdev->filterMode != 0) BuildChainOf(pdev, path);
  HMODULE module = nullptr;
  if (pdev->filterMode != 0) {
    module = LoadLibraryA(pdev->filterChain->names[0]);
    if (module == nullptr) DropFilterMode(pdev);
  }
  if (module == nullptr) module = LoadLibraryW(path);
  if (module == nullptr) return 0;
  pdev->stream.outputModule = module;
  if (pdev->filterMode != 0) {
    if (GetFilterInterface(pdev) == 0) {
      DropFilterMode(pdev);
      UndoBinding(pdev);
      return 0;
    }
    pdev->stream.write = TableEntry<OutputWriteEntry>(pdev->filterInterface, kFilterWriteAt);
  } else {
    pdev->stream.write = ModuleEntry<OutputWriteEntry>(module, kWritePrinter);
  }
  // An output without a write entry would drop every byte of the job and
  // still report success: such a module is not bound.
  if (pdev->stream.write == nullptr || OpenOutput(pdev, printer, jobId) == 0) {
    UndoBinding(pdev);
    return 0;
  }
  return 1;
}

void StartOutputPage(TplxPdev* pdev) {
  if (IsFilterBound(pdev)) {
    auto startPage = TableEntry<FilterInstanceEntry>(pdev->filterInterface, kFilterStartPageAt);
    if (startPage != nullptr) startPage(pdev->stream.output);
    return;
  }
  auto startPage = ModuleEntry<OutputHandleEntry>(pdev->stream.outputModule, kStartPage);
  if (startPage != nullptr) startPage(pdev->stream.output);
}

int EndOutputPage(TplxPdev* pdev) {
  if (IsFilterBound(pdev)) {
    auto endPage = TableEntry<FilterInstanceEntry>(pdev->filterInterface, kFilterEndPageAt);
    return endPage != nullptr && endPage(pdev->stream.output) != FALSE ? 1 : 0;
  }
  auto endPage = ModuleEntry<OutputHandleEntry>(pdev->stream.outputModule, kEndPage);
  if (endPage != nullptr) endPage(pdev->stream.output);
  return 1;
}

void ReleaseOutput(TplxPdev* pdev) {
  if (pdev == nullptr) return;
  HMODULE module = pdev->stream.outputModule;
  if (IsFilterBound(pdev)) {
    HANDLE instance = pdev->stream.output;
    auto endDoc = TableEntry<FilterInstanceEntry>(pdev->filterInterface, kFilterEndDocAt);
    auto close = TableEntry<FilterInstanceEntry>(pdev->filterInterface, kFilterCloseAt);
    if (endDoc != nullptr) endDoc(instance);
    if (close != nullptr) close(instance);
    auto dispose = reinterpret_cast<FilterDisposeInterfaceEntry>(pdev->disposeFilterInterface);
    if (dispose != nullptr) dispose(pdev->filterInterface);
  } else if (module != nullptr) {
    auto endDoc = ModuleEntry<OutputHandleEntry>(module, kEndDoc);
    auto close = ModuleEntry<OutputHandleEntry>(module, kClose);
    if (endDoc != nullptr) endDoc(pdev->stream.output);
    if (close != nullptr) close(pdev->stream.output);
  }
  if (module != nullptr && FreeLibrary(module) == FALSE) {
    // The module is still someone's: the PDEV keeps its handle, but no
    // call reaches it again.
    pdev->stream.write = nullptr;
    pdev->stream.output = nullptr;
    pdev->filterInterface = nullptr;
    return;
  }
  ClearBinding(pdev);
}
