// The per-user functions and the driver settings switch.
#include "admin/user_functions.h"

#include <cstdio>

#include "context/context.h"
#include "context/library_memory.h"
#include "context/model.h"
#include "system/printer_names.h"
#include "devmode/system_path_macros.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "context/model_functions.h"
#include "win/kernel.h"
#include "win/registry.h"

namespace {

// Size in characters of each path, section and key-name buffer of this file.
constexpr uint32_t kPathChars = 260;
// The logged-on user's name is read as at most this many characters.
constexpr DWORD kUserNameChars = 256;
constexpr char16_t kDriverSettingsKey[] = u"SOFTWARE\\ZANTO\\DRIVER\\SETTINGS";
// The user function that the registry switch overrides (item 1202).
constexpr uint32_t kDriverSettingsFunction = kModelFunctionDriverSettings;

// Case-insensitive comparison of ASCII words.
bool SameWord(const WCHAR* text, const char* word) {
  // Walks `word` to its end with only A to Z folded, then requires `text` to end too: "USER"
  // matches "User" but "Users" does not.
  for (; *word != 0; ++text, ++word) {
    WCHAR c = *text;
    if (c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c - u'A' + u'a');
    char w = *word;
    if (w >= 'A' && w <= 'Z') w = static_cast<char>(w - 'A' + 'a');
    if (c != static_cast<WCHAR>(w)) return false;
  }
  return *text == 0;
}

// False for a null text, an empty one or one that needs `size` places or more; on failure `out`
// may hold part of the text. With size 4, "abc" fits, while "abcd" fails at i = 3.
bool CopyText(WCHAR* out, uint32_t size, const WCHAR* text) {
  if (text == nullptr) return false;
  uint32_t i = 0;
  for (; text[i] != 0; ++i) {
    if (i + 1 >= size) return false;
    out[i] = text[i];
  }
  out[i] = 0;
  return i > 0;
}

// Finds the user information file and the section that holds the values:
// false when any step fails.
bool FindUserInfoSection(SettingsContext* context, WCHAR* file, WCHAR* section) {
  // The chain is the model's second ini in the driver folder, whose "UserInfomationFile" key in
  // the printer's section names the user information file (macros expanded). That file's
  // "SectionName" in "Common" picks the section.
  WCHAR ini[kPathChars] = {};
  const WCHAR* name = ModelText(context->model, kModelSecondIniFileName);
  if (name == nullptr || !BuildDriverFolderPath(ini, kPathChars, name, context->printer)) return false;
  if (ReadIniString(GetPrinterName(context), u"UserInfomationFile", u"", file, kPathChars, ini) == 0) return false;
  if (!ExpandSystemPathMacro(file, kPathChars, context) || file[0] == 0) return false;
  WCHAR kind[kPathChars] = {};
  if (ReadIniString(u"Common", u"SectionName", u"", kind, kPathChars, file) == 0) return false;
  if (SameWord(kind, "User")) {
    // The size counts the terminator; `section` has kPathChars places, more than the 257 asked
    // for.
    DWORD size = kUserNameChars + 1;
    return GetUserNameW(section, &size) && section[0] != 0;
  }
  if (SameWord(kind, "Driver")) return CopyText(section, kPathChars, GetDriverName(context));
  if (SameWord(kind, "Printer")) return CopyText(section, kPathChars, GetPrinterName(context));
  return false;
}

}  // namespace

void ReadUserInfoFile(SettingsContext* context) {
  if (context == nullptr) return;
  // If the allocation fails, `file` is null and the first function the model has zeroes every item
  // from there on.
  ScopedMem buffers(AllocZero(2 * kPathChars * sizeof(WCHAR)));
  auto* file = static_cast<WCHAR*>(buffers.get());
  WCHAR* section = file != nullptr ? file + kPathChars : nullptr;
  bool found = false;
  for (int i = 0; i < kUserFunctionCount; ++i) {
    uint16_t item = static_cast<uint16_t>(kItemSpecial1 + i);
    if (!HasModelFunction(static_cast<uint32_t>(i))) {
      SetItemValue(context, item, 0);
      continue;
    }
    // The section is found once, at the first function the model has; a model with none reads no
    // file.
    if (!found) {
      if (file == nullptr || !FindUserInfoSection(context, file, section)) {
        // Zeroes every remaining item, also those of functions the model lacks.
        for (int j = i; j < kUserFunctionCount; ++j) SetItemValue(context, static_cast<uint16_t>(kItemSpecial1 + j), 0);
        return;
      }
      found = true;
    }
    WCHAR key[16] = {};
    char ansi[16];
    // Keys are 1-based: item kItemSpecial1 + 0 reads "Function1".
    std::snprintf(ansi, sizeof ansi, "Function%d", i + 1);
    for (int c = 0; ansi[c] != 0; ++c) key[c] = static_cast<WCHAR>(ansi[c]);
    // A missing key gives 0.
    SetItemValue(context, item, static_cast<uint32_t>(ReadIniInt(section, key, 0, file)));
  }
}

int ReadDriverSettingsEnabled(uint32_t* value) {
  uint32_t result = 0;
  int read = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kDriverSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    uint32_t word = 0;
    DWORD type = 0;
    DWORD size = sizeof word;
    // The value's registry type is not checked: any 4 bytes count.
    if (RegQueryValueExW(key, u"Enabled", nullptr, &type, reinterpret_cast<LPBYTE>(&word), &size) == ERROR_SUCCESS &&
        size == sizeof word) {
      read = 1;
      // A value read other than 0 or 1 still returns 1, with `result` 0.
      if (word == 1) result = 2;
      else if (word == 0) result = 1;
    }
    RegCloseKey(key);
  }
  // `value` is written even when nothing was read, then as 0.
  if (value != nullptr) *value = result;
  return read;
}

void ApplyDriverSettingsSwitch(SettingsContext* context) {
  if (context == nullptr || !HasModelFunction(kDriverSettingsFunction)) return;
  uint32_t value = 0;
  ReadDriverSettingsEnabled(&value);
  // Written whenever the model has the function, as 0 when the key or value is missing.
  SetItemValue(context, kItemSpecial2, value);
}
