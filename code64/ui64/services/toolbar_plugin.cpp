// The toolbar plug-in's page on the printer-properties sheet, and
// ZCapability.
#include "ui64/services/toolbar_plugin.h"

#include <cstring>

#include "context/context.h"
#include "context/library_memory.h"
#include "context/model.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "outside/ui_plugins.h"
#include "system/printer_data.h"
#include "system/printer_names.h"
#include "win/loader.h"

namespace {

// MAX_PATH bytes for the narrow path, and MAX_PATH characters for the wide one.
constexpr uint32_t kPathBytes = MAX_PATH;
constexpr uint32_t kPathChars = MAX_PATH;
// The two fixed words at the end of the page request.
constexpr uint16_t kPageRequestKind = 17;
constexpr uint16_t kPageRequestVersion = 1;

// Field offsets of the page request.
constexpr size_t kRequestSize = 0;
// The pointer at offset 8 needs 8-byte alignment, which the request buffer's alignas(8) provides.
// The three 16-bit codes sit at 28, 30 and 32.
constexpr size_t kRequestPrinterName = 8;
constexpr size_t kRequestPermission = 16;
constexpr size_t kRequestColor = 20;
constexpr size_t kRequestAuthMode = 24;
constexpr size_t kRequestModelCodes = 28;
constexpr size_t kRequestKind = 34;
constexpr size_t kRequestVersion = 36;

// memcpy writes each field in native byte order with no alignment demand on `record`.
void Put16(BYTE* record, size_t offset, uint16_t value) { std::memcpy(record + offset, &value, sizeof value); }
void Put32(BYTE* record, size_t offset, uint32_t value) { std::memcpy(record + offset, &value, sizeof value); }
void PutPointer(BYTE* record, size_t offset, const void* value) {
  std::memcpy(record + offset, &value, sizeof value);
}

// Code n (0 to 2) of a model-list entry: the entry keeps its three 16-bit
// codes in one 64-bit word, the first in the low bits.
uint16_t ModelCode(const ModelNameEntry* entry, int n) {
  // Example: n = 1 takes bits 16-31.
  return static_cast<uint16_t>(entry->reserved >> (16 * n));
}

void FillPageRequest(SettingsContext* context, const ModelNameEntry* model, BYTE* record) {
  // Zeroing first leaves every byte not set below at 0.
  std::memset(record, 0, kToolbarPageRequestBytes);
  Put32(record, kRequestSize, kToolbarPageRequestBytes);
  PutPointer(record, kRequestPrinterName, GetPrinterName(context));
  // Inverted: 1 when kItemNoPermission is 0.
  Put32(record, kRequestPermission, GetItemValue(context, kItemNoPermission) == 0 ? 1 : 0);
  Put32(record, kRequestColor, GetItemValue(context, kItemMachineTypeColor) != 0 ? 1 : 0);
  Put32(record, kRequestAuthMode, static_cast<uint32_t>(GetItemValue(context, kItemPrnFuncAuthMode)));
  for (int n = 0; n < 3; ++n) Put16(record, kRequestModelCodes + 2 * n, ModelCode(model, n));
  Put16(record, kRequestKind, kPageRequestKind);
  Put16(record, kRequestVersion, kPageRequestVersion);
}

// Loads the plug-in of `path` into the work area and has it make its
// page: the page handle, or null at the first missing piece (whatever was
// loaded stays in the work area for UnloadToolbarPlugin).
HANDLE MakePage(SettingsContext* context, const char* path, WCHAR* widePath) {
  ContextWorkArea* work = context->work;
  // Cleared first so that a failure below never leaves UnloadToolbarPlugin values from an earlier
  // load.
  work->toolbarModule = nullptr;
  work->toolbarGetInterface = nullptr;
  work->toolbarDisposeInterface = nullptr;
  work->toolbarInterface = nullptr;
  work->toolbarInstance = nullptr;
  AnsiToWide(widePath, path, kPathChars);
  work->toolbarModule = LoadLibraryW(widePath);
  if (work->toolbarModule == nullptr) return nullptr;
  const ModelNameEntry* model = FindModelByName(context, GetDriverName(context));
  // The model entry supplies the request's codes; without it no page is made, although the module
  // stays loaded.
  if (model == nullptr) return nullptr;
  work->toolbarGetInterface = GetProcAddress(work->toolbarModule, "TBUIGetInterface");
  work->toolbarDisposeInterface = GetProcAddress(work->toolbarModule, "TBUIDisposeInterface");
  if (work->toolbarGetInterface == nullptr || work->toolbarDisposeInterface == nullptr) return nullptr;
  auto getInterface = reinterpret_cast<ToolbarGetInterfaceProc>(work->toolbarGetInterface);
  ToolbarInterface* table = nullptr;
  // An accepted version without an interface counts as refused.
  if (getInterface(kToolbarVersion, &table) != 0 || table == nullptr) return nullptr;
  work->toolbarInterface = table;
  HANDLE instance = nullptr;
  if (table->Create(&instance) != 0 || instance == nullptr) return nullptr;
  work->toolbarInstance = instance;
  alignas(8) BYTE request[kToolbarPageRequestBytes];
  FillPageRequest(context, model, request);
  HANDLE page = nullptr;
  // A zero status with a null page is returned as null too; LoadToolbarPlugin checks for that.
  if (table->CreatePage(request, &page, instance) != 0) return nullptr;
  return page;
}

}  // namespace

// Must be called before LoadToolbarPlugin, or no page is added.
void SetSheetPageCallback(SettingsContext* context, SheetPageCallback callback, HANDLE sheet) {
  if (context == nullptr || context->work == nullptr) return;
  context->work->sheetPageCallback = reinterpret_cast<FARPROC>(callback);
  context->work->sheetHandle = sheet;
}

int LoadToolbarPlugin(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  ContextWorkArea* work = context->work;
  ScopedMem pathBlock(AllocZero(kPathBytes));
  ScopedMem wideBlock(AllocZero(kPathChars * sizeof(WCHAR)));
  auto* path = static_cast<char*>(pathBlock.get());
  auto* widePath = static_cast<WCHAR*>(wideBlock.get());
  bool added = false;
  if (path != nullptr && widePath != nullptr) {
    // Both flags are stored because UnloadToolbarPlugin acts only when both are 1.
    work->groundPatternListed = IsGroundPatternPluginInstalled(context) != 0 ? 1 : 0;
    work->groundPatternFound = FindGroundPatternPlugin(context, path) != 0 ? 1 : 0;
    auto callback = reinterpret_cast<SheetPageCallback>(work->sheetPageCallback);
    if (work->groundPatternListed == 1 && work->groundPatternFound == 1) {
      HANDLE page = MakePage(context, path, widePath);
      // Without the sheet's callback the page has nowhere to go.
      if (page != nullptr && callback != nullptr) {
        uint32_t result = 0;
        // The callback's result is not checked; the page counts as added once the callback is
        // called.
        callback(work->sheetHandle, kSheetAddPageHandle, reinterpret_cast<LPARAM>(page),
                 reinterpret_cast<LPARAM>(&result));
        added = true;
      }
    }
  }
  // Any path that added no page unloads whatever MakePage loaded.
  if (!added) UnloadToolbarPlugin(context);
  return added ? 1 : 0;
}

void UnloadToolbarPlugin(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return;
  ContextWorkArea* work = context->work;
  if (work->groundPatternListed != 1 || work->groundPatternFound != 1 || work->toolbarModule == nullptr) return;
  auto* table = static_cast<ToolbarInterface*>(work->toolbarInterface);
  if (table != nullptr) {
    // The instance is destroyed before the table is disposed, and the table is disposed before the
    // module is freed.
    if (work->toolbarInstance != nullptr) table->Destroy(work->toolbarInstance);
    work->toolbarInstance = nullptr;
    auto dispose = reinterpret_cast<ToolbarDisposeInterfaceProc>(work->toolbarDisposeInterface);
    if (dispose != nullptr) dispose(table);
    work->toolbarInterface = nullptr;
  }
  // The entries point into the module freed here.
  work->toolbarGetInterface = nullptr;
  work->toolbarDisposeInterface = nullptr;
  FreeLibrary(work->toolbarModule);
  work->toolbarModule = nullptr;
}

bool WriteZCapability(HANDLE printer, const uint32_t* value, SettingsContext* /*context*/) {
  if (value == nullptr) return false;
  // Stores the 32-bit value as REG_DWORD under kZCapabilityValue; the context is not used.
  return WritePrinterDataTyped(printer, value, sizeof *value, REG_DWORD, kZCapabilityValue);
}
