// Bidirectional communication in the interface DLL: the version query with
// its wait window, the extended bidi flag and the takeover of the default
// trays, the bidi flags' printer-data accessors, the cache file's access
// rule and the feature modules' bidi notifications.
#include "ui64/services/interface_bidi.h"

#include <cstdio>
#include <cstring>

#include "bidi/bidi_cache.h"
#include "bidi/bidi_session.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "modules/module_list.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/printer_data.h"
#include "system/printer_names.h"
#include "system/printer_queries.h"
#include "ui64/services/data_folders.h"
#include "ui64/services/messages.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr char16_t kBidiFuncValue[] = u"BidiFunc";
constexpr char16_t kBidiExFlagValue[] = u"BidiExFlag";
constexpr char16_t kBidiExFlagKey[] = u"BidiExFlag";
// The content of a new cache file.
constexpr char kNewCacheContent[] = "\r\n";

// The cache file's path in a heap buffer of 260 characters, freed with the
// holder; empty when it cannot be built or allocated.
class CachePath {
 public:
  explicit CachePath(SettingsContext* context) {
    path_ = static_cast<WCHAR*>(AllocZero(MAX_PATH * sizeof(WCHAR)));
    if (path_ != nullptr && !BuildBidiCachePath(path_, context)) path_[0] = 0;
  }
  ~CachePath() { FreeMem(path_); }
  CachePath(const CachePath&) = delete;
  CachePath& operator=(const CachePath&) = delete;
  bool ok() const { return path_ != nullptr && path_[0] != 0; }
  const WCHAR* path() const { return path_; }

 private:
  WCHAR* path_ = nullptr;
};

// The extended flag lives in the cache when the printer is no client of a
// print server and the cache section holds its key.
bool ExFlagLivesInCache(SettingsContext* context) {
  return GetServerClientMode(context) != 1 && HasBidiIniExFlag(context) != 0;
}

// The extended flag wherever it lives.
bool IsExFlagSet(SettingsContext* context) {
  if (ExFlagLivesInCache(context)) return IsBidiIniExFlagSet(context) != 0;
  return IsBidiExFlagValueSet(context->printer, context) != 0;
}

uint32_t ItemByteSize(SettingsContext* context, uint16_t id) {
  SettingItem* row = FindItem(context, id);
  return row != nullptr ? ItemSize(row->typeWord) : 0;
}

}  // namespace

HWND ShowBidiProgressDialog(SettingsContext* context, HWND owner) {
  return ShowProgressDialog(context, owner, kBidiWaitMessage);
}

void CloseBidiProgressDialog(HWND /*owner*/, HWND dialog) {
  if (dialog != nullptr) CloseProgressDialog(nullptr, dialog);
}

int QueryPrinterVersionInfo(SettingsContext* context, HWND owner) {
  if (context == nullptr) return 0;
  // The empty versions are made first, so that a failed query never leaves
  // the items half-written.
  void* systemVersion = AllocZero(ItemByteSize(context, kItemSystemVersion) + sizeof(WCHAR));
  void* emulationVersion = AllocZero(ItemByteSize(context, kItemEmulationVersion) + sizeof(WCHAR));
  int answer = 0;
  if (systemVersion != nullptr && emulationVersion != nullptr) {
    if (!IsBidiSupported(context)) {
      answer = 1;
    } else {
      if (IsBidiAttributeSet(context) && CanOpenBidiPort(context, kBidiStatusOnly)) {
        HWND wait = ShowBidiProgressDialog(context, owner);
        answer = RunBidiSession(context, kBidiStatusOnly);
        CloseBidiProgressDialog(owner, wait);
      }
      if (answer == 0) {
        SettingItem* row = FindItem(context, kItemSystemVersion);
        if (row != nullptr) WriteItemValue(context, row, reinterpret_cast<ULONG_PTR>(systemVersion));
        row = FindItem(context, kItemEmulationVersion);
        if (row != nullptr) WriteItemValue(context, row, reinterpret_cast<ULONG_PTR>(emulationVersion));
      }
    }
  }
  FreeMem(systemVersion);
  FreeMem(emulationVersion);
  return answer;
}

int QueryPrinterBidiOptions(SettingsContext* context, HWND window) {
  if (context == nullptr) return 0;
  // The conversation flags ask for no window of the library's: this one
  // is owned by the page that asked.
  bool talks = IsBidiSupported(context) != 0 && IsBidiAttributeSet(context) != 0;
  HWND wait = talks ? ShowBidiProgressDialog(context, window) : nullptr;
  int answer = QueryDeviceConfig(context, nullptr, 0);
  CloseBidiProgressDialog(window, wait);
  return answer;
}

int ReadBidiFunc(HANDLE printer, void* buffer, SettingsContext* /*context*/) {
  return ReadPrinterData(printer, buffer, 1, kBidiFuncValue) ? 1 : 0;
}

int ReadBidiExFlagValue(HANDLE printer, void* buffer, SettingsContext* /*context*/) {
  return ReadPrinterData(printer, buffer, sizeof(uint32_t), kBidiExFlagValue) ? 1 : 0;
}

int WriteBidiExFlag(HANDLE printer, uint32_t value, SettingsContext* /*context*/) {
  BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                   static_cast<BYTE>(value >> 24)};
  return WritePrinterDataBinary(printer, bytes, sizeof bytes, kBidiExFlagValue) ? 1 : 0;
}

int IsBidiExFlagValueSet(HANDLE printer, SettingsContext* context) {
  BYTE bytes[4] = {};
  if (!ReadBidiExFlagValue(printer, bytes, context)) return 0;
  return (bytes[0] & 1) != 0 ? 1 : 0;
}

int HasBidiIniExFlag(SettingsContext* context) {
  if (context == nullptr) return 0;
  CachePath cache(context);
  if (!cache.ok()) return 0;
  return ReadIniInt(GetPrinterName(context), kBidiExFlagKey, kBidiIniFlagAbsent, cache.path()) != kBidiIniFlagAbsent
             ? 1
             : 0;
}

int IsBidiIniExFlagSet(SettingsContext* context) {
  if (context == nullptr) return 0;
  CachePath cache(context);
  if (!cache.ok()) return 0;
  return ReadIniInt(GetPrinterName(context), kBidiExFlagKey, 0, cache.path()) != 0 ? 1 : 0;
}

int SetBidiExFlag(SettingsContext* context) {
  if (context == nullptr) return 0;
  if (ExFlagLivesInCache(context)) return WriteBidiIniExFlag(context, 1);
  return WriteBidiExFlag(context->printer, 1, context);
}

int ReadBidiExFlag(SettingsContext* context) {
  if (context == nullptr) return 0;
  int answer = 0;
  if (ExFlagLivesInCache(context)) {
    answer = IsBidiIniExFlagSet(context);
  } else {
    answer = IsBidiExFlagValueSet(context->printer, context);
  }
  // A caller who may not write the printer's data must not take the trays
  // over: the flag it would set afterwards could not be stored.
  if (answer == 0 && !RewriteBidiFlag(context)) answer = 1;
  return answer;
}

uint32_t SetItemUnlessBidiEx(uint16_t id, uint16_t value, SettingsContext* context) {
  if (context == nullptr) return 0;
  if (IsExFlagSet(context)) return 1;
  return SetItemValue(context, id, value);
}

int ApplyBidiExInfo(SettingsContext* context) {
  if (context == nullptr) return 0;
  if (ReadBidiExFlag(context) == 1) return 1;
  uint16_t cover = static_cast<uint16_t>(GetItemValue(context, kItemCoverDefTray));
  SetItemUnlessBidiEx(kItemCoverTray, cover, context);
  SetItemUnlessBidiEx(kItemBackCoverTray, cover, context);
  SetItemUnlessBidiEx(kItemInsertTray, static_cast<uint16_t>(GetItemValue(context, kItemMPDefTray)), context);
  SetItemUnlessBidiEx(kItemReverseCoverTray, static_cast<uint16_t>(GetItemValue(context, kItemReverseCoverDefTray)),
                      context);
  ULONG_PTR chapter = GetItemValue(context, kItemChapterDefTray1);
  SetItemValue(context, kItemChapterTray, chapter);
  // The chapter tray is a job item: its settings-file key keeps it.
  SettingItem* row = FindItem(context, kItemChapterTray);
  const WCHAR* settingsFile = GetSettingsFilePath(context);
  if (row != nullptr && row->key != nullptr && row->key[0] != 0 && settingsFile != nullptr &&
      HasDriveLetter(settingsFile)) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(chapter));
    WCHAR text[16] = {};
    for (size_t i = 0; digits[i] != 0; ++i) text[i] = static_cast<WCHAR>(digits[i]);
    WriteIniString(GetPresetSectionName(context), row->key, text, settingsFile);
  }
  return 1;
}

int CreateClientIniFile(SettingsContext* context) {
  if (context == nullptr) return 0;
  CachePath cache(context);
  if (!cache.ok()) return 0;
  PSECURITY_DESCRIPTOR descriptor = BuildEveryoneFullAccessSD();
  if (descriptor == nullptr) return 0;
  int result = 0;
  DWORD attributes = GetFileAttributesW(cache.path());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // The working folder is writable by every user: a link or a second
    // name planted in the cache file's place would have the target of the
    // user's choice opened to everyone.
    if (!IsLinkPath(cache.path()) && IsSingleNameFile(cache.path()))
      result = SetFileSecurityW(cache.path(), DACL_SECURITY_INFORMATION, descriptor) ? 1 : 0;
  } else {
    SECURITY_ATTRIBUTES security = {};
    security.nLength = sizeof security;
    security.lpSecurityDescriptor = descriptor;
    security.bInheritHandle = FALSE;
    // CREATE_NEW: a file that appeared since the test is not overwritten.
    HANDLE file = CreateFileW(cache.path(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, &security, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(file, kNewCacheContent, 2, &written, nullptr);
      CloseHandle(file);
      result = 1;
    }
  }
  FreeEveryoneFullAccessSD(descriptor);
  return result;
}

int ShowBidiWarning(SettingsContext* context, HWND owner) {
  return ShowWarningMessage(context, owner, kBidiWarningMessage);
}

uint32_t QueryBidiHookState(SettingsContext* context, void* callerData) {
  struct {
    uint64_t data;
    uint32_t answer;
    uint32_t pad;
  } record = {reinterpret_cast<uint64_t>(callerData), 0, 0};
  BroadcastModuleNotify(context, kNotifyBidiHookState, &record);
  return record.answer;
}

uint32_t QueryBidiRefreshWanted(SettingsContext* context) {
  uint64_t record[2] = {0, 0};
  BroadcastModuleNotify(context, kNotifyBidiRefreshWanted, record);
  return static_cast<uint32_t>(record[0]);
}
