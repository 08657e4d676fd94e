// The get core of TPLXDrvGetStatus and the helpers of its getters.
#include "status_get.h"

#include <cstring>
#include <vector>

#include "exclude/api/api_printer.h"
#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_frame.h"
#include "exclude/caps/caps_table.h"
#include "items/byte_fields.h"
#include "items/items.h"
#include "status_table.h"
#include "exclude/support/tplx_api.h"
#include "win/strings.h"

namespace {

// Answers of CompareStatusVersion; only kVersionNewer keeps GetStatusItemCore from calling the
// getter.
constexpr int kVersionSame = 0;
constexpr int kVersionOlder = 1;
constexpr int kVersionNewer = 2;

// The handle of the get that is running on this thread, for the
// capability questions of its getter; a nested get keeps the outer one's
// and puts it back.
thread_local uint32_t runningHandle = 0;

// Scope guard: sets runningHandle for one getter call and restores the outer get's handle on
// leaving, so AskStatusCaps sees the innermost get even when gets nest on one thread.
struct RunningHandle {
  explicit RunningHandle(uint32_t handle) : previous(runningHandle) { runningHandle = handle; }
  ~RunningHandle() { runningHandle = previous; }
  uint32_t previous;
};

// Wide text longer than this is never a status text.
constexpr size_t kLongestStatusText = 1024;

}  // namespace

// The status id is not used. Version 0 means the row's own; with a row version of 3, a request for
// 2 gives 1, for 5 gives 2, for 0 or 3 gives 0.
int CompareStatusVersion(uint32_t, uint32_t rowVersion, uint32_t requested) {
  if (requested == 0 || requested == rowVersion) return kVersionSame;
  return requested < rowVersion ? kVersionOlder : kVersionNewer;
}

int32_t GetStatusItemCore(uint32_t handle, SettingsContext* context, uint32_t statusId, void* record,
                          uint32_t version) {
  if (context == nullptr) return -1;
  const StatusItem* row = GetSupportedStatusItem(context, statusId);
  if (row == nullptr) return -1;
  if (row->getHandler == nullptr) return -1;
  ApiPrinter printer = {};
  // The printer stays open for the whole get and is closed below on every path after it opened.
  if (!OpenApiPrinter(context, &printer, nullptr)) {
    SetApiLastError(context, kApiErrorPrinter);
    return -1;
  }
  // The caller's last error is saved and kApiErrorPrinter preset, so a getter failing without an
  // error of its own reports that; a successful get restores the saved error and leaves it
  // unchanged.
  int32_t previous = GetApiLastError(context);
  SetApiLastError(context, kApiErrorPrinter);
  int32_t answer = -1;
  int compared = CompareStatusVersion(statusId, row->structureVersion, version);
  // A newer version is refused before the getter runs, and the record is left untouched.
  if (compared == kVersionNewer) {
    SetApiLastError(context, kApiErrorVersion);
  } else {
    RunningHandle running(handle);
    answer = row->getHandler(context, statusId, record, version);
    // The version field tells the caller which layout was filled, whatever
    // the getter answered; version 0 gets the row's newest.
    if (record != nullptr) PutStatusU32(record, 0, compared == kVersionOlder ? version : row->structureVersion);
    if (answer != -1) SetApiLastError(context, previous);
  }
  CloseApiPrinter(context, &printer);
  return answer;
}

const StatusVersionEntry* CheckStatusVersion(SettingsContext* context, uint32_t statusId, uint32_t version) {
  uint32_t count = 0;
  const StatusVersionEntry* table = GetStatusVersionTable(statusId, &count);
  // A version past the table is refused here as well, with the same last error.
  if (table == nullptr || version >= count || static_cast<uint32_t>(GetApiVersion()) < table[version].minApiVersion) {
    SetApiLastError(context, kApiErrorVersion);
    return nullptr;
  }
  return &table[version];
}

int32_t AskStatusCaps(SettingsContext* context, uint32_t capsId, void* buffer) {
  // Outside a get no capability is asked and the answer is 0.
  if (runningHandle == 0) return 0;
  return GetApiCaps(runningHandle, context, capsId, buffer);
}

int IsStatusCapsOffered(SettingsContext* context, uint32_t capsId) {
  int32_t answer = AskStatusCaps(context, capsId, nullptr);
  return answer != 0 && answer != -1 ? 1 : 0;
}

void PutStatusU32(void* record, size_t offset, uint32_t value) {
  StoreU32(static_cast<uint8_t*>(record), offset, value);
}

void PutStatusI16(void* record, size_t offset, int16_t value) {
  StoreI16(static_cast<uint8_t*>(record), offset, value);
}

uint32_t GetStatusU32(const void* record, size_t offset) {
  return LoadU32(static_cast<const uint8_t*>(record), offset);
}

void ClearStatusBytes(void* record, size_t offset, size_t count) {
  // No bounds check: the caller must keep offset plus count inside the record.
  std::memset(static_cast<uint8_t*>(record) + offset, 0, count);
}

uint32_t GetStatusItemValue(SettingsContext* context, uint16_t item) {
  // The item value is truncated to its low 32 bits.
  return static_cast<uint32_t>(GetItemValue(context, item));
}

bool PutStatusText(void* record, size_t offset, size_t fieldBytes, const WCHAR* text, size_t minChars,
                   size_t maxChars) {
  if (record == nullptr || text == nullptr || fieldBytes == 0) return false;
  size_t chars = 0;
  while (chars <= kLongestStatusText && text[chars] != 0) ++chars;
  if (chars < minChars || chars > maxChars || chars > kLongestStatusText) return false;
  // An empty text passes only when minChars is 0; the field then gets just its NUL.
  if (chars == 0) {
    static_cast<uint8_t*>(record)[offset] = 0;
    return true;
  }
  // Measured after conversion: a double-byte character needs two bytes.
  int bytes = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(chars), nullptr, 0, nullptr, nullptr);
  // The converted bytes must leave room for the NUL: a 32-byte field takes at most 31.
  if (bytes <= 0 || static_cast<size_t>(bytes) >= fieldBytes) return false;
  // Converting into a temporary buffer leaves the field as it was if the second conversion fails.
  std::vector<char> converted(static_cast<size_t>(bytes));
  if (WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(chars), converted.data(), bytes, nullptr, nullptr) !=
      bytes) {
    return false;
  }
  auto* field = static_cast<uint8_t*>(record) + offset;
  std::memcpy(field, converted.data(), static_cast<size_t>(bytes));
  // The conversion writes no NUL for an explicit length, so it is added after the copied bytes.
  field[bytes] = 0;
  return true;
}

bool PutStatusItemText(SettingsContext* context, void* record, size_t offset, size_t fieldBytes, uint16_t item,
                       size_t minChars, size_t maxChars) {
  SettingItem* row = FindItem(context, item);
  if (row == nullptr) return false;
  // Buffer sized from the item's ItemSize plus a terminating NUL.
  std::vector<WCHAR> text(static_cast<size_t>(ItemSize(row->typeWord)) + 1, 0);
  if (GetItemString(context, row, text.data()) == nullptr) return false;
  return PutStatusText(record, offset, fieldBytes, text.data(), minChars, maxChars);
}

int32_t ComputeStatusCaps(SettingsContext* context, uint32_t capsId, void* buffer) {
  const CapsItem* row = GetCapsItem(capsId);
  // Calls the row's handler directly, with no running-handle lookup.
  if (row == nullptr || row->handler == nullptr) return 0;
  return row->handler(context, capsId, buffer);
}
