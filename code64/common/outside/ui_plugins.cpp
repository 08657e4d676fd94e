// UI control plug-ins claiming the copy guard and the watermark, and the
// ground-pattern plug-in found in printer data and in the plug-in list.
#include "outside/ui_plugins.h"

#include <cstring>
#include <string>
#include <string_view>

#include "context/context.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "system/printer_data.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "system/printer_names.h"
#include "outside/plugin_list.h"
#include "win/loader.h"
#include "win/strings.h"

namespace {

constexpr bool SameId(const char* narrow, const char16_t* wide) {
  for (; *narrow != 0 || *wide != 0; ++narrow, ++wide) {
    if (static_cast<char16_t>(*narrow) != *wide) return false;
  }
  return true;
}
static_assert(SameId(kGroundPatternPluginIdA, kGroundPatternPluginIdW), "one ground-pattern ID in both forms");

constexpr char16_t kPluginIdValuePrefix[] = u"PluginID";

// What the plug-ins of one check claimed so far.
struct Claims {
  bool copyGuard = false;
  bool waterMark = false;
};

// Asks the plug-in one query: true when it answers non-zero with a
// non-zero value.
bool Claimed(const UiControlInterface* table, uint64_t handle, uint32_t code) {
  uint32_t value = 0;
  return table->query(handle, code, &value) != 0 && value != 0;
}

// Loads the plug-in of `installPath`, lets it claim what is not claimed
// yet, and frees it. A plug-in that cannot be loaded, lacks an entry,
// refuses the version or cannot be opened is passed over.
void AskUiControlPlugin(SettingsContext* context, const char* installPath, Claims* claims) {
  WCHAR path[MAX_PATH] = {};
  // A path that does not fit is not loaded at all: cut, it would name
  // another file.
  if (MultiByteToWideChar(CP_ACP, 0, installPath, -1, path, MAX_PATH) == 0) return;
  HMODULE module = LoadLibraryW(path);
  if (module == nullptr) return;
  auto getInterface = reinterpret_cast<UiCtrlGetInterfaceProc>(GetProcAddress(module, "UICTRLGetInterface"));
  auto disposeInterface =
      reinterpret_cast<UiCtrlDisposeInterfaceProc>(GetProcAddress(module, "UICTRLDisposeInterface"));
  UiControlInterface* table = nullptr;
  if (getInterface != nullptr && disposeInterface != nullptr && getInterface(kUiControlVersion, &table) != 0 &&
      table != nullptr) {
    uint64_t handle = 0;
    int32_t opened = table->open(context->printer, &handle);
    if (opened != 0 && handle != 0) {
      if (!claims->copyGuard) claims->copyGuard = Claimed(table, handle, kUiControlQueryCopyGuard);
      if (!claims->waterMark) claims->waterMark = Claimed(table, handle, kUiControlQueryWaterMark);
    }
    if (opened != 0) table->close(handle);
    disposeInterface(table);
  }
  FreeLibrary(module);
}

}  // namespace

void GetPluginFolder(SettingsContext* context, char* folder) {
  folder[0] = 0;
  const WCHAR* driverFolder = GetDriverFolder(context);
  if (driverFolder == nullptr || driverFolder[0] == 0) return;
  int bytes = WideCharToMultiByte(CP_ACP, 0, driverFolder, -1, folder, MAX_PATH, nullptr, nullptr);
  if (bytes <= 1) {
    folder[0] = 0;
    return;
  }
  // bytes counts the terminator: drop the character before it, the
  // trailing backslash.
  folder[bytes - 2] = 0;
}

void InitUiControlPlugins(SettingsContext* context) {
  if (context == nullptr) return;
  char folder[MAX_PATH];
  GetPluginFolder(context, folder);
  Claims claims;
  PluginList* list = ReadPluginList(kPluginKindUiControl, folder);
  for (uint32_t i = 0; list != nullptr && i < list->count; ++i) {
    const PluginEntry* entry = list->entries[i];
    if (entry->installPath != nullptr) AskUiControlPlugin(context, entry->installPath, &claims);
  }
  FreePluginList(list);
  SetItemValue(context, kItemUICtrlCopyGuard, claims.copyGuard ? 1 : 0);
  if (claims.copyGuard) SetItemValue(context, kItemCopyProtect, 0);
  SetItemValue(context, kItemUICtrlWaterMark, claims.waterMark ? 1 : 0);
  if (claims.waterMark) SetItemValue(context, kItemFuncSelectWaterMark, 0);
}

int IsGroundPatternPluginInstalled(SettingsContext* context) {
  if (context == nullptr) return 0;
  uint32_t count = 0;
  if (!ReadPluginIdCount(context->printer, &count, context)) count = 0;
  for (uint32_t n = 0; n < count; ++n) {
    WCHAR value[kPluginIdValueBytes / sizeof(WCHAR)];
    if (!ReadPluginIdValue(context->printer, value, context, n)) break;
    if (std::u16string_view(value) == kGroundPatternPluginIdW) return 1;
  }
  return 0;
}

int FindGroundPatternPlugin(SettingsContext* context, char* path) {
  if (context == nullptr) return 0;
  char folder[MAX_PATH];
  GetPluginFolder(context, folder);
  PluginList* list = ReadPluginList(kPluginKindGroundPattern, folder);
  int found = 0;
  for (uint32_t i = 0; list != nullptr && i < list->count; ++i) {
    const PluginEntry* entry = list->entries[i];
    if (lstrcmpiA(entry->id, kGroundPatternPluginIdA) != 0) continue;
    if (entry->installPath != nullptr && std::strlen(entry->installPath) < kPluginPathBytes) {
      if (path != nullptr) std::strcpy(path, entry->installPath);
      found = 1;
    }
    break;
  }
  FreePluginList(list);
  return found;
}

int ReadPluginIdCount(HANDLE printer, uint32_t* count, SettingsContext* /*context*/) {
  if (count == nullptr) return 0;
  return ReadPrinterData(printer, count, sizeof *count, kPluginIdCountValue) ? 1 : 0;
}

int ReadPluginIdValue(HANDLE printer, WCHAR* buffer, SettingsContext* /*context*/, uint32_t n) {
  if (buffer == nullptr) return 0;
  std::memset(buffer, 0, kPluginIdValueBytes);
  std::u16string name(kPluginIdValuePrefix);
  std::string digits = std::to_string(n);
  name.append(digits.begin(), digits.end());
  bool read = ReadPrinterData(printer, buffer, kPluginIdValueBytes, name.c_str());
  // A value that fills the buffer need not hold a terminator.
  buffer[kPluginIdValueBytes / sizeof(WCHAR) - 1] = 0;
  if (!read) buffer[0] = 0;
  return read ? 1 : 0;
}
