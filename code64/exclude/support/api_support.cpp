// Support routines of the TPLXDrv interface.
#include "api_support.h"

#include <cctype>
#include <cstring>

#include "context/model.h"
#include "system/file_paths.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/profile.h"
#include "win/spool.h"
#include "win/strings.h"

namespace {

// Section and key of the API version in the driver ini.
constexpr WCHAR kApiSection[] = u"TPLXAPI";
constexpr WCHAR kApiVersionKey[] = u"TPLXAPIVer";
// Returned by ReadApiVersion when any step fails, and also the ini default when the key is
// missing.
constexpr int32_t kApiVersionAbsent = -1;

}  // namespace

// The buffer is emptied first. A name whose second character is a colon is used as an absolute
// path; any other name is placed under the driver folder by BuildDriverFolderPath.
bool BuildApiDriverIniPath(HANDLE printer, WCHAR* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return false;
  buffer[0] = 0;
  const WCHAR* name = ModelText(GetModelRecord(), kModelSecondIniFileName);
  if (name == nullptr || name[0] == 0) return false;
  if (name[1] == u':') {
    uint32_t n = 0;
    // Copies at most size - 1 characters. Example: a 300-character name into a 260-character
    // buffer stops early, so the buffer is emptied and false returned.
    while (name[n] != 0 && n + 1 < size) {
      buffer[n] = name[n];
      ++n;
    }
    buffer[n] = 0;
    if (name[n] != 0) {
      buffer[0] = 0;
      return false;
    }
    return true;
  }
  return BuildDriverFolderPath(buffer, size, name, printer);
}

// The printer is opened only to find the ini path and is closed before the read.
int32_t ReadApiVersion(const WCHAR* printerName) {
  if (printerName == nullptr || printerName[0] == 0) return kApiVersionAbsent;
  WCHAR name[MAX_PATH + 2] = {};
  // Copies at most MAX_PATH + 1 characters into a zeroed buffer, so the name always ends in a
  // terminator; a longer name is cut short.
  for (int n = 0; n < MAX_PATH + 1 && printerName[n] != 0; ++n) name[n] = printerName[n];
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name, &printer, nullptr)) return kApiVersionAbsent;
  WCHAR path[MAX_PATH] = {};
  bool found = BuildApiDriverIniPath(printer, path, MAX_PATH);
  ClosePrinter(printer);
  if (!found) return kApiVersionAbsent;
  return static_cast<int32_t>(GetPrivateProfileIntW(kApiSection, kApiVersionKey, kApiVersionAbsent, path));
}

// Answers 0 both when the path cannot be built and when the key is missing.
int32_t ReadDriverIniInt(HANDLE printer, const WCHAR* section, const WCHAR* key) {
  WCHAR path[MAX_PATH] = {};
  if (!BuildApiDriverIniPath(printer, path, MAX_PATH)) return 0;
  return static_cast<int32_t>(GetPrivateProfileIntW(section, key, 0, path));
}

// ---- Names, paths and files.

namespace {

// Characters refused in names and paths; each caller decides separately whether a backslash is
// allowed.
constexpr char kForbiddenPathChars[] = "/:;,*?\"<>|";
constexpr char kOverlayExtension[] = "kpo";

// Asks the system ANSI code page whether the byte starts a double-byte character.
bool IsLead(char c) { return IsDBCSLeadByte(static_cast<BYTE>(c)) != 0; }

// Calls visit(p) for each single-byte character of an ANSI text, passing
// over the double-byte ones (a lone lead byte at the end ends the text);
// stops when visit returns false. Whether the walk reached the end.
template <class Visit>
bool ForEachSingleByte(const char* text, Visit visit) {
  for (const char* p = text; *p != 0; ++p) {
    if (IsLead(*p)) {
      if (p[1] == 0) break;
      ++p;
      continue;
    }
    if (!visit(p)) return false;
  }
  return true;
}

// Compares exactly length bytes without regard to case; both texts must hold that many.
bool SameNoCase(const char* a, const char* b, int length) {
  for (int i = 0; i < length; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

// Null gives 0, while an empty text gives 1. Only ASCII digits and letters pass.
int IsAlphanumeric(const char* text) {
  if (text == nullptr) return 0;
  for (; *text != 0; ++text) {
    char c = *text;
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return 0;
  }
  return 1;
}

// Trail bytes of double-byte characters are never tested, so only single-byte characters can
// refuse the text.
int IsValidPathChars(const char* text, int allowBackslash) {
  if (text == nullptr) return 0;
  bool valid = ForEachSingleByte(text, [&](const char* p) {
    return std::strchr(kForbiddenPathChars, *p) == nullptr && (*p != '\\' || allowBackslash);
  });
  return valid ? 1 : 0;
}

int IsValidFileNameA(const char* text) { return IsValidPathChars(text, 0); }

int IsValidPathA(const char* text) {
  if (text == nullptr) return 0;
  // A leading drive such as C: is skipped so its colon passes; any later colon is refused.
  if (text[0] != 0 && text[1] == ':') text += 2;
  return IsValidPathChars(text, 1);
}

// Points just past the last single-byte backslash, or at the whole text when there is none.
const char* FindFileNamePartA(const char* text) {
  if (text == nullptr) return nullptr;
  const char* part = text;
  ForEachSingleByte(text, [&](const char* p) {
    if (*p == '\\') part = p + 1;
    return true;
  });
  return part;
}

const char* FindFileExtensionA(const char* text, int* length) {
  if (length != nullptr) *length = 0;
  if (text == nullptr) return nullptr;
  const char* name = FindFileNamePartA(text);
  // A text without a backslash gets no extension: the text itself comes back with length 0.
  if (name == text) return text;
  const char* dot = nullptr;
  ForEachSingleByte(name, [&](const char* p) {
    if (*p == '.') dot = p;
    return true;
  });
  // With no dot the whole text comes back with length 0. Otherwise the part after the last dot:
  // C:\a\b.kpo gives kpo with length 3.
  if (dot == nullptr) return text;
  if (length != nullptr) *length = static_cast<int>(std::strlen(dot + 1));
  return dot + 1;
}

// Needs a folder part, a valid file name and an extension of exactly three characters equal to kpo
// in any case. Example: x.kpo fails because it has no backslash.
int IsValidOverlayPath(const char* text) {
  if (!IsValidPathA(text)) return 0;
  const char* name = FindFileNamePartA(text);
  if (name == text || !IsValidFileNameA(name)) return 0;
  int length = 0;
  const char* extension = FindFileExtensionA(text, &length);
  return length == 3 && SameNoCase(extension, kOverlayExtension, 3) ? 1 : 0;
}

// 1 when the character occurs outside double-byte pairs, otherwise 0.
int ContainsCharA(const char* text, char character) {
  if (text == nullptr) return 0;
  return ForEachSingleByte(text, [&](const char* p) { return *p != character; }) ? 0 : 1;
}

// memmove allows source and destination to overlap; the destination must hold the whole text and
// its terminator.
int CopyShortPath(const char* source, char* destination) {
  if (source == nullptr || destination == nullptr) return 0;
  std::memmove(destination, source, std::strlen(source) + 1);
  return 1;
}

namespace {

// Creates the file new (never opening one that exists) and deletes it.
// Returns 1 when created and deleted, else 0 with `error` set; a file that
// appeared since the caller found it missing fails with
// ERROR_FILE_EXISTS and is left as it is.
int TryCreateAndDelete(const WCHAR* path, DWORD* error) {
  HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return 0;
  }
  CloseHandle(file);
  DeleteFileW(path);
  return 1;
}

}  // namespace

// A path that exists passes at once. A missing one passes only when it can be created and deleted.
// With fullPath, the absolute path is returned in ANSI, and fullPath must hold MAX_PATH bytes.
int CheckFileCreatable(const char* path, char* fullPath) {
  if (path == nullptr || path[0] == 0) return 0;
  WCHAR wide[MAX_PATH] = {};
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) <= 0) return 0;
  if (GetFileAttributesW(wide) == INVALID_FILE_ATTRIBUTES) {
    DWORD error = 0;
    // A file that appeared meanwhile counts as one found existing.
    if (!TryCreateAndDelete(wide, &error) && error != ERROR_FILE_EXISTS) {
      // Only a missing file or folder leads on to making the folder; any other error refuses.
      if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return 0;
      WCHAR folder[MAX_PATH] = {};
      std::memcpy(folder, wide, sizeof folder);
      WCHAR* slash = nullptr;
      // Finds the last backslash. Only that one folder level is made, so a path with a missing
      // grandparent fails at CreateDirectoryW.
      for (WCHAR* p = folder; *p != 0; ++p) {
        if (*p == u'\\') slash = p;
      }
      if (slash == nullptr) return 0;
      *slash = 0;
      if (!CreateDirectoryW(folder, nullptr)) return 0;
      int created = TryCreateAndDelete(wide, &error);
      // Only the folder this call made is removed, and only when empty.
      RemoveDirectoryW(folder);
      if (!created) return 0;
    }
  }
  if (fullPath != nullptr) {
    WCHAR full[MAX_PATH] = {};
    DWORD n = GetFullPathNameW(wide, MAX_PATH, full, nullptr);
    // An answer of MAX_PATH or more means the full path would not fit.
    if (n == 0 || n >= MAX_PATH) return 0;
    std::memset(fullPath, 0, MAX_PATH);
    if (WideCharToMultiByte(CP_ACP, 0, full, -1, fullPath, MAX_PATH, nullptr, nullptr) <= 0) return 0;
  }
  return 1;
}

// ---- Constant tables.

namespace {

// Rows of status id, switch item and a third value; FindStatusSwitchItem returns the first row
// whose id matches.
constexpr StatusSwitchRow kStatusSwitchRows[] = {
    {11, 55, 0}, {12, 65, 3}, {13, 64, 2}, {14, 56, 0},    {15, 58, 0},    {17, 60, 0},
    {18, 67, 0}, {19, 61, 0}, {20, 63, 0}, {21, 62, 0},    {262, 176, 0},  {264, 68, 0},
    {51, 78, 0}, {55, 79, 0}, {58, 386, 0}, {79, 543, 0},  {80, 547, 0},
};
static_assert(sizeof kStatusSwitchRows / sizeof kStatusSwitchRows[0] == 17);

constexpr uint32_t kWatermarkKinds[] = {1, 2, 3, 128};

constexpr BasicColourRow kBasicColours[] = {
    {0, 0, 0, 0}, {1, 255, 0, 0}, {2, 0, 255, 0}, {3, 0, 0, 255}, {4, 0, 255, 255}, {5, 255, 0, 255}, {6, 255, 255, 0},
};

// Returned whole, with a count of 32, by GetTraySlotSources; the static_assert keeps the table at
// that count.
constexpr uint32_t kTraySlotSources[] = {1,   3,   2,   256, 261, 262, 263, 0, 0, 0, 0, 0, 0,   298, 295, 296,
                                         287, 288, 289, 290, 0,   0,   0,   0, 0, 11, 0, 4, 4, 286, 0,   0};
static_assert(sizeof kTraySlotSources / sizeof kTraySlotSources[0] == 32);

// A base adjustment item and its per-object items, indexed by object kind 0, 1 or 2.
struct AdjustRow {
  uint16_t item;
  uint16_t perObject[3];
};
constexpr AdjustRow kAdjustRows[] = {
    {137, {988, 989, 990}},    {133, {982, 983, 984}},    {134, {985, 986, 987}}, {132, {979, 980, 981}},
    {163, {1073, 1089, 1105}}, {138, {991, 992, 993}},    {139, {994, 995, 996}}, {140, {997, 998, 999}},
    {141, {1000, 1001, 1002}}, {142, {1003, 1004, 1005}}, {143, {1006, 1007, 1008}},
};
static_assert(sizeof kAdjustRows / sizeof kAdjustRows[0] == 11);

}  // namespace

// row may be null. An id without a row answers 0 and sets *row to null.
uint16_t FindStatusSwitchItem(uint32_t statusId, const StatusSwitchRow** row) {
  if (row != nullptr) *row = nullptr;
  for (const StatusSwitchRow& r : kStatusSwitchRows) {
    if (r.statusId == statusId) {
      if (row != nullptr) *row = &r;
      return r.switchItem;
    }
  }
  return 0;
}

const uint32_t* GetWatermarkKinds(int* count) {
  if (count != nullptr) *count = 4;
  return kWatermarkKinds;
}

// Matches the low byte only. Example: 0x105 finds row 5 (255, 0, 255).
const BasicColourRow* FindBasicColour(uint32_t value) {
  for (const BasicColourRow& r : kBasicColours) {
    if (r.index == (value & 0xff)) return &r;
  }
  return nullptr;
}

const uint32_t* GetTraySlotSources(int* count) {
  if (count != nullptr) *count = 32;
  return kTraySlotSources;
}

// Object kinds above 2, and items without a row, map to the item itself.
uint16_t LookUpAdjustItem(SettingsContext*, uint16_t item, uint32_t objectKind) {
  if (objectKind > 2) return item;
  for (const AdjustRow& r : kAdjustRows) {
    if (r.item == item) return r.perObject[objectKind];
  }
  return item;
}

// Remaps only in per-object adjust mode (kItemAdjustMode 1); with a null context or any other mode
// the base item is kept.
uint16_t MapAdjustValue(SettingsContext* context, uint16_t item) {
  if (context == nullptr || GetItemValue(context, kItemAdjustMode) != 1) return item;
  return LookUpAdjustItem(context, item, static_cast<uint32_t>(GetItemValue(context, kItemAdjustObject)));
}

// 1 only for values 1, 2 and 3.
int IsBindingSideValue(uint32_t value) { return value >= 1 && value <= 3 ? 1 : 0; }
