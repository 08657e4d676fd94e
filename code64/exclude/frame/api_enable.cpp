// The enabling sequence of a TPLXDrv handle and its release.
#include "api_enable.h"

#include <cstring>
#include <string>

#include "exclude/api/api_items.h"
#include "exclude/api/api_settings.h"
#include "exclude/support/api_versions.h"
#include "context/context.h"
#include "library/context_open.h"
#include "context/context_cache.h"
#include "context/library_memory.h"
#include "devmode/default_settings.h"
#include "items/snapshots.h"
#include "modules/chapters.h"
#include "modules/module_list.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "files/settings_lists.h"
#include "exclude/support/handle_tables.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "outside/resource_strings.h"
#include "exclude/support/printer_names.h"
#include "exclude/caps/caps_table.h"
#include "exclude/status/status_table.h"
#include "system/system_queries.h"
#include "exclude/support/tplx_api.h"
#include "win/spool.h"

namespace {

constexpr uint32_t kQualityEntryNameString = 922;
constexpr int kWorkingStampEntry = 256;
constexpr int kIniValueChars = 261;
constexpr int kKeyChars = 64;
constexpr WCHAR kNameSuffix[] = u"Name";

void FreeApiState(SettingsContext* context) {
  ApiState* state = GetApiState(context);
  if (state == nullptr) return;
  FreeMem(state->statusMatrix);
  FreeMem(state->qualitySnapshot);
  FreeMem(state);
  context->work->apiState = nullptr;
}

// Step 5: the printer's DEVMODE through the spooler, which loads the
// printer's configuration DLL as the system would. The DEVMODE is not
// used; a failing or missing DLL does not fail the enabling.
void ProbeConfigDevmode(HANDLE printer, WCHAR* name) {
  LONG size = DocumentPropertiesW(nullptr, printer, name, nullptr, nullptr, 0);
  if (size <= 0) return;
  auto* devmode = static_cast<DEVMODEW*>(AllocZero(static_cast<size_t>(size)));
  if (devmode == nullptr) return;
  DocumentPropertiesW(nullptr, printer, name, devmode, nullptr, DM_OUT_BUFFER);
  FreeMem(devmode);
}

// Step 8: the per-handle state. False when a block cannot be allocated;
// what was allocated hangs from the context and goes with its release.
bool BuildApiState(SettingsContext* context) {
  if (context->image == nullptr) return false;
  auto* state = static_cast<ApiState*>(AllocZero(sizeof(ApiState)));
  if (state == nullptr) return false;
  context->work->apiState = state;
  // One row for every status id that has a row at any version: the
  // versions are process-wide and may rise after this handle was built.
  uint32_t matrixIds = kStatusLastId;
  state->statusMatrixBytes = static_cast<size_t>(matrixIds) * kStatusStateBytes;
  if (state->statusMatrixBytes > 0) {
    state->statusMatrix = static_cast<uint8_t*>(AllocZero(state->statusMatrixBytes));
    if (state->statusMatrix == nullptr) return false;
  }
  uint32_t imageBytes = GetSettingsImageSize();
  state->qualitySnapshot = static_cast<BYTE*>(AllocZero(imageBytes));
  if (state->qualitySnapshot == nullptr) return false;
  std::memcpy(state->qualitySnapshot, context->image, imageBytes);
  state->lastError = kApiErrorNone;
  state->chapterLoaded = 0;
  return true;
}

// Step 8: the chapter array of the work area (wdmChapterMax + 1 entries),
// kept when the chapter module made it already.
bool BuildChapterEntries(SettingsContext* context) {
  ContextWorkArea* work = context->work;
  if (work->chapterEntries != nullptr) return true;
  uint32_t count = static_cast<uint32_t>(GetChapterLimit(context)) + 1;
  work->chapterEntries = AllocZero(static_cast<size_t>(count) * kChapterEntryBytes);
  if (work->chapterEntries == nullptr) return false;
  work->chapterCount = count;
  return true;
}

// Steps 7 to 12 on the opened context.
bool RunEnableSteps(SettingsContext* context, const WCHAR* name) {
  ResetShiftMarginsIfUnsupported(context);
  std::memcpy(context->work->printerName, name, sizeof context->work->printerName);
  context->work->printerName[kPrinterNameChars - 1] = 0;
  if (!BuildApiState(context) || !BuildChapterEntries(context)) return false;
  QueryHookFlag(context);
  InitDerivedSettings(context);
  if (IsNt5OrLater()) {
    SetOsKindNt5(context);
  } else {
    SetOsKindNt4(context);
  }
  RegisterApiQualityEntry(context);
  EnsureWorkingStampEntry(context);
  AttachItemControlNode(kItemPresetNo, context);
  MarkLoadShareModes(context);
  return true;
}

}  // namespace

void RegisterApiQualityEntry(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return;
  const WCHAR* file = GetSettingsFilePath(context);
  const WCHAR* section = GetPresetSectionName(context);
  if (file == nullptr || file[0] == 0 || section == nullptr) return;
  WCHAR key[kKeyChars] = {};
  WCHAR value[kIniValueChars] = {};
  FormatQualityKey(key, 0);
  ReadIniString(section, key, u"", value, kIniValueChars, file);
  WCHAR* lastDot = nullptr;
  for (WCHAR* p = value; *p != 0; ++p) {
    if (*p == u'.') lastDot = p;
  }
  // A value whose only dot comes first has no character before it to
  // replace: nothing is registered for it.
  if (lastDot == nullptr || lastDot == value) return;
  lastDot[-1] = u'y';
  FormatQualityKey(key, kApiQualityEntry);
  WriteIniString(section, key, value, file);
  WCHAR nameKey[kKeyChars] = {};
  size_t length = std::char_traits<WCHAR>::length(key);
  std::memcpy(nameKey, key, length * sizeof(WCHAR));
  std::memcpy(nameKey + length, kNameSuffix, sizeof kNameSuffix);
  WCHAR name[kIniValueChars] = {};
  LoadResString(context, kQualityEntryNameString, name, kIniValueChars, 0);
  WriteIniString(section, nameKey, name, file);
}

void EnsureWorkingStampEntry(SettingsContext* context) {
  if (context == nullptr || HasWorkingStampEntry(context)) return;
  PushSettingsSnapshot(context);
  LoadStampEntry(context, 0);
  SettingItem* row = FindItem(context, kItemWmCharName);
  if (row != nullptr) SetItemString(context, row, u"");
  SaveStampEntry(context, kWorkingStampEntry);
  PopSettingsSnapshot(context, 1);
}

uint32_t EnableApiHandle(const char* printerName) {
  if (printerName == nullptr || printerName[0] == 0) return 0;
  CheckApiVersion(printerName);
  RebuildEnabledIds(IsCapsRowSupported, IsStatusRowSupported);
  WCHAR name[kApiPrinterNameMax + 1];
  if (!PrinterNameToWide(printerName, name, kApiPrinterNameMax)) return 0;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name, &printer, nullptr)) return 0;
  ProbeConfigDevmode(printer, name);
  uint32_t handle = 0;
  SettingsContext* context = OpenSettingsContext(printer, printer, nullptr, kModeTplxDrv);
  if (context != nullptr && context->work != nullptr) {
    if (RunEnableSteps(context, name)) handle = RegisterApiHandle(context);
    if (handle == 0) ReleaseApiContext(context);
  } else if (context != nullptr) {
    CloseSettingsContext(context);
    PurgeContextCache(1);
  }
  ClosePrinter(printer);
  return handle;
}

void ReleaseApiContext(SettingsContext* context) {
  if (context == nullptr) return;
  FreeApiState(context);
  CloseSettingsContext(context);
  PurgeContextCache(1);
}
