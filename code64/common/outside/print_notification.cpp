// Print-notification support and notice items from ZMPNInf.dll.
#include "outside/print_notification.h"

#include <atomic>
#include <string>

#include "context/context.h"
#include "context/library_memory.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "system/printer_names.h"
#include "system/scoped_module.h"
#include "win/files.h"
#include "win/loader.h"

namespace {

// Items set from the DLL: 530 and 531 say whether each notice is on, 562 and 563 whether it is
// supported. Bit 0 of the DLL's flags is job completion and bit 1 is job error.
constexpr uint16_t kItemJobCompleteOn = 530;        // xdmFunc2SelectJobComplete
constexpr uint16_t kItemJobErrorOn = 531;           // xdmFunc2SelectJobErr
constexpr uint16_t kItemJobCompleteSupported = 562; // xdmSupportFunc2SelectJobComplete
constexpr uint16_t kItemJobErrorSupported = 563;    // xdmSupportFunc2SelectJobErr
constexpr uint32_t kBitJobComplete = 0x1;
constexpr uint32_t kBitJobError = 0x2;
constexpr int kAnsiNameBytes = 260;
// The DLL is loaded by its full path in the system folder, never through the DLL search order.
constexpr char16_t kDllName[] = u"ZMPNInf.dll";

// Set once the DLL has been loaded: the tray markers of the dialogs tell
// that the printer's notices are there.
std::atomic<int> gDllLoaded{0};

using CapabilityEntry = uint32_t (*)(const char* printerName, uint32_t* flags);
using ValueEntry = uint32_t (*)(uint32_t* flags);

// Returns null when the system folder cannot be read or its path fills the whole buffer, so a
// cut-short path is never loaded.
HMODULE LoadNotificationDll() {
  WCHAR folder[MAX_PATH] = {};
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::u16string path(folder, length);
  path += u"\\";
  path += kDllName;
  return LoadLibraryW(path.c_str());
}

// Example: bits 0x2 set item 562 to 0 and item 563 to 1; bits 0 clear both items.
void SetSupport(SettingsContext* context, uint32_t bits) {
  SetItemValue(context, kItemJobCompleteSupported, (bits & kBitJobComplete) ? 1 : 0);
  SetItemValue(context, kItemJobErrorSupported, (bits & kBitJobError) ? 1 : 0);
}

}  // namespace

// The 260-byte name buffer is allocated before the DLL is loaded; when that allocation fails, no
// DLL is loaded. A nonzero return from either entry means failure. A failed capability call clears
// the support items, and a failed value call leaves items 530 and 531 as they were.
void LoadPrintNotificationItems(SettingsContext* context, uint32_t flags) {
  if (context == nullptr) return;
  ScopedMem nameBlock(AllocZero(kAnsiNameBytes));
  auto* name = static_cast<char*>(nameBlock.get());
  ScopedModule library(name != nullptr ? LoadNotificationDll() : nullptr);
  // The marker is never reset, even though the module is released when this call returns.
  if (library.get() != nullptr) gDllLoaded.store(1);
  auto capability = reinterpret_cast<CapabilityEntry>(library.Entry("ZMGetPrintNotificationCapability"));
  auto value = reinterpret_cast<ValueEntry>(library.Entry("ZMGetPrintNotificationValue"));
  if (capability == nullptr || value == nullptr) {
    SetSupport(context, 0);
    return;
  }
  WideToAnsi(name, GetPrinterName(context), kAnsiNameBytes);
  uint32_t supported = 0;
  if (capability(name, &supported) != 0) {
    SetSupport(context, 0);
    return;
  }
  SetSupport(context, supported);
  if (flags & kNotificationSupportOnly) return;
  uint32_t on = 0;
  if (value(&on) != 0) return;
  SetItemValue(context, kItemJobCompleteOn, (on & kBitJobComplete) ? 1 : 0);
  SetItemValue(context, kItemJobErrorOn, (on & kBitJobError) ? 1 : 0);
}

int IsPrintNotificationDllLoaded() { return gDllLoaded.load(); }
