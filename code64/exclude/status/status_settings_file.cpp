// Settings-file and custom-setting status handlers.
#include "status_settings_file.h"

#include <cstddef>
#include <string>

#include "exclude/api/api_printer.h"
#include "exclude/api/api_settings.h"
#include "exclude/support/api_support.h"
#include "exclude/support/api_versions.h"
#include "context/api_state.h"
#include "context/context.h"
#include "system/file_names.h"
#include "system/file_utils.h"
#include "files/settings_files.h"
#include "files/stored_items.h"
#include "exclude/support/handle_tables.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "modules/preset_cache.h"
#include "status_fields.h"
#include "status_get.h"
#include "system/lock_bits.h"
#include "system/printer_names.h"
#include "exclude/support/tplx_api.h"
#include "win/strings.h"

namespace {

constexpr uint32_t kTypeStored = 3;
constexpr uint32_t kTypeMerge = 5;
constexpr uint32_t kTypeOverlay = 7;
constexpr uint32_t kSettingsFileUnreadable = 1;
// The job values that follow a loaded settings file: the user code comes
// from the job-control DLL, the owner, passwords, user id, document name
// and authentication user go to it.
constexpr uint32_t kJobUserCode = 0x1;
constexpr uint32_t kJobLoadedTexts = 0x2 | 0x4 | 0x8 | 0x10 | 0x80 | 0x800;
// The settings file keeps custom settings 1 to 16.
constexpr uint32_t kPresetSlots = 16;
constexpr uint32_t kPresetMinVersion = 2;
constexpr int kBlock3 = 3;

// The path field (ANSI, at most 260 bytes) as a wide path; false when
// empty or not convertible.
bool ReadPathField(const void* record, std::u16string* path) {
  // The field's size is passed along, so the text read never runs past the path field, even
  // without a terminator.
  std::string ansi = StatusFieldText(record, offsetof(StatusSettingsFileRecord, path),
                                     sizeof(StatusSettingsFileRecord::path));
  if (ansi.empty()) return false;
  // The buffer has one more slot than MultiByteToWideChar may fill, so it stays zero-terminated. A
  // path needing more than MAX_PATH wide characters makes the call return 0, which fails the read,
  // and `assign` then takes only the returned count.
  WCHAR wide[MAX_PATH + 1] = {};
  int chars = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide, MAX_PATH);
  if (chars <= 0) return false;
  path->assign(wide, static_cast<size_t>(chars));
  return true;
}

}  // namespace

// Any -1 returned here without its own last error leaves kApiErrorSetFailed, which RunSet sets
// before calling a set handler; on -1 RunSet's end step also puts the settings snapshots back.
int32_t SetSettingsFileStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  ULONG_PTR type = GetItemValue(context, kItemPrnMethod);
  if (type == kTypeStored || type == kTypeMerge || type == kTypeOverlay) return -1;
  std::u16string path;
  if (!ReadPathField(record, &path) || !IsAbsolutePath(path.c_str()) || !FileExists(path.c_str())) {
    SetApiLastError(context, kApiErrorBadPath);
    return -1;
  }
  // Under an admin lock the file must pass the locked-item check with exactly 1 before anything is
  // read from it.
  if (HasAdminLock(context) != 0 && CheckLockedItemsInFile(context, path.c_str(), GetPrinterName(context), 0) != 1) {
    return -1;
  }
  if (ApiState* state = GetApiState(context)) state->chapterLoaded = 1;
  // The read's result is not looked at here; whether the file could be used is judged afterwards
  // through GetSettingFileStatus, once the settings have already been read over.
  ReadSettingsFile(context->printer, path.c_str(), 0, context);
  if (GetItemValue(context, kItemFuncSelectMargin) == 0) ResetMarginFunctions(context);
  // The user code is fetched from the job values first, then the loaded texts go out as one mask.
  ReceiveJobValues(context, kJobUserCode);
  SendJobValue(context, kJobLoadedTexts);
  if (GetSettingFileStatus(context) == kSettingsFileUnreadable) {
    SetApiLastError(context, kApiErrorSettingsFile);
    return -1;
  }
  // Stored items are saved only when the file proved readable.
  SaveStoredItems(context->printer, context);
  return 1;
}

int32_t SetPresetStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  if (GetStatusU32(record, 0) < kPresetMinVersion) return -1;
  if (SetRecordVersion(context, statusId, record) == 0) return -1;
  uint32_t number = GetStatusU32(record, offsetof(StatusSettingsFileRecord, entry));
  // Number 0 is refused before `number - 1` is used, which would otherwise wrap to the largest
  // value.
  if (number == 0) return -1;
  int count = ReadPresetCount(context);
  // A count the settings file states beyond its 16 slots does not make a
  // 17th custom setting loadable.
  if (count <= 0 || number > static_cast<uint32_t>(count) || number > kPresetSlots) return -1;
  // Example: with a stored count of 3, number 3 stores 2 in the preset item, and loading then uses
  // index 2; a count of 20 with number 17 is still refused by the 16-slot limit.
  SetItemValue(context, kItemPresetNo, number - 1);
  if (LoadPresetByIndex(context, static_cast<int>(number - 1)) != 1) return -1;
  SaveChangedItems(context->printer, context, kBlock3, 0);
  return 1;
}

int32_t VerifyPresetStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  // Only the low byte of the preset item counts: a held 2 verifies a record entry of 3. RunSet
  // leaves the preset item alone for id 56, so the verify sees the value the set stored.
  uint32_t held = static_cast<uint32_t>(GetItemValue(context, kItemPresetNo) & 0xFF);
  return held + 1 == GetStatusU32(record, offsetof(StatusSettingsFileRecord, entry)) ? 1 : -1;
}
