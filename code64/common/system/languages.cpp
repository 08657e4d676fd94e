// Language and charset tables and their lookups.
#include "system/languages.h"

#include <cstring>
#include <string_view>

#include "context/context.h"
#include "system/printer_names.h"
#include "items/items.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/printer_data.h"
#include "win/kernel.h"
#include "win/strings.h"
#include "items/item_ids.h"

namespace {

// The number of rows the lookups scan. The table holds one more row, the end row, which the loops
// stop before and so never match.
constexpr int kLanguageCount = 21;

// The rows are not in driver-id order (15 comes after 18) and 19 is absent, so lookups search
// linearly instead of indexing by id. No driver id or code appears twice, so the first match is
// the only one. Primary 0x04 appears twice and is told apart only by its sub value.
const LanguageRow kLanguages[kLanguageCount + 1] = {
    {0, 0x11, 0, 9, u"jp"},  {1, 0x09, 0, 1, u"us"},  {2, 0x05, 0, 1, u"cz"},  {3, 0x06, 0, 1, u"dn"},
    {4, 0x07, 0, 1, u"gm"},  {5, 0x0a, 0, 1, u"sp"},  {6, 0x0c, 0, 1, u"fr"},  {7, 0x10, 0, 1, u"it"},
    {8, 0x0e, 0, 1, u"hn"},  {9, 0x13, 0, 1, u"dt"},  {10, 0x14, 0, 1, u"nw"}, {11, 0x15, 0, 1, u"pl"},
    {12, 0x16, 0, 1, u"pr"}, {13, 0x0b, 0, 1, u"fn"}, {14, 0x1d, 0, 1, u"sw"}, {16, 0x04, 2, 9, u"cs"},
    {17, 0x04, 1, 9, u"ct"}, {18, 0x12, 0, 9, u"kr"}, {15, 0x19, 0, 9, u"ru"}, {20, 0x1f, 0, 1, u"tr"},
    {21, 0x03, 0, 1, u"ca"}, {0xffff, 0xffff, 0xffff, 0xffff, nullptr},
};

// Windows charset -> driver charset code.
struct CharsetRow {
  uint32_t charset;
  uint32_t code;
};

// Searched top to bottom, and the first row whose charset equals the system's wins. Two charsets
// map to code 13, and a charset absent here gives 0.
const CharsetRow kCharsets[] = {
    {128, 1}, {0, 2},   {238, 3},  {161, 4},  {204, 5},  {162, 6},  {186, 7},
    {134, 8}, {136, 9}, {177, 10}, {178, 11}, {222, 12}, {130, 13}, {129, 13},
};

// Returned whenever no row matches, so the code-returning lookups never return null.
constexpr WCHAR kFallbackCode[] = u"us";
// Ids 2 to 15 inclusive, plus 21, count as European. For example, 15 ("ru") counts, but 16 ("cs")
// and 20 ("tr") do not.
constexpr uint32_t kEuropeanFirst = 2;
constexpr uint32_t kEuropeanLast = 15;
constexpr uint32_t kEuropeanCatalan = 21;
constexpr size_t kCodeChars = 2;

// Only A-Z fold, so "US" matches "us" but no non-ASCII letter is folded.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  // The length test comes first, so "usa" never matches "us".
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Null for no match, which includes an empty code.
const LanguageRow* FindRowByCode(std::u16string_view code) {
  for (int i = 0; i < kLanguageCount; ++i) {
    if (EqualNoCase(code, kLanguages[i].code)) return &kLanguages[i];
  }
  return nullptr;
}

const LanguageRow* FindRowById(uint32_t driverId) {
  for (int i = 0; i < kLanguageCount; ++i) {
    // The 0xffff end row is never compared because the loop stops at kLanguageCount.
    if (kLanguages[i].driverId == driverId) return &kLanguages[i];
  }
  return nullptr;
}

// The two characters before the dot of the file name's extension (the
// last dot of its last path component); false when there are none.
bool LanguageLettersOfFileName(const WCHAR* fileName, std::u16string_view* letters) {
  if (fileName == nullptr) return false;
  std::u16string_view name(fileName);
  // Cut after the last backslash, slash or colon, so a dot in a folder name is not taken. For
  // example, "C:\\docs\\guidejp.chm" leaves "guidejp.chm", whose last dot is at 7, giving "jp".
  size_t start = name.find_last_of(u"\\/:");
  name = start == std::u16string_view::npos ? name : name.substr(start + 1);
  size_t dot = name.rfind(u'.');
  // A dot below 2 means fewer than two characters precede it, as in "a.chm". Only the last dot
  // counts, so "x.jp.chm" still yields "jp".
  if (dot == std::u16string_view::npos || dot < kCodeChars) return false;
  *letters = name.substr(dot - kCodeChars, kCodeChars);
  return true;
}

// The help file name in the work area's text buffer; null when it cannot
// be read.
const WCHAR* ReadHelpFileName(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return nullptr;
  WCHAR* buffer = context->work->textBuffer;
  // The returned pointer aliases the work area's text buffer, so anything later written there
  // changes the name.
  if (!ReadHelpFileNameData(buffer, sizeof(context->work->textBuffer), context)) return nullptr;
  return buffer;
}

}  // namespace

const LanguageRow* GetLanguageTable(int* count) {
  // The count excludes the end row, but the returned pointer reaches it.
  if (count != nullptr) *count = kLanguageCount;
  return kLanguages;
}

uint32_t GetAnsiCharsetCode() {
  CHARSETINFO info = {};
  // With TCI_SRCCODEPAGE, TranslateCharsetInfo takes the code page value itself in the pointer
  // argument, not an address, hence the integer-to-pointer cast.
  DWORD* source = reinterpret_cast<DWORD*>(static_cast<uintptr_t>(GetACP()));
  // A failed translation gives 0, the same as a charset missing from the table.
  if (!TranslateCharsetInfo(source, &info, TCI_SRCCODEPAGE)) return 0;
  for (const CharsetRow& row : kCharsets) {
    if (row.charset == info.ciCharset) return row.code;
  }
  return 0;
}

void SetAuthCharsetItem(SettingsContext* context, uint16_t id) { SetItemValue(context, id, GetAnsiCharsetCode()); }

void SetAuthCharsetItems(SettingsContext* context, uint32_t flags) {
  // The bits are independent: flags 3 sets both items, and any other bits are ignored.
  if (flags & 0x1) SetAuthCharsetItem(context, kItemAuthUserNameCharSet);
  if (flags & 0x2) SetAuthCharsetItem(context, kItemAuthPasswordCharSet);
}

void ReadDriverIdItem(SettingsContext* context) {
  if (context == nullptr) return;
  const WCHAR* path = GetDriverIniFilePath(context);
  int driverId = 0;
  // Only a drive-letter path is read; empty, relative or UNC paths leave 0. Testing path[0] first
  // keeps path[1] from being read past an empty string's end.
  if (path != nullptr && path[0] != 0 && path[1] == u':') {
    const WCHAR* section = GetDriverName(context);
    driverId = ReadIniInt(section != nullptr ? section : u"", u"DriverID", 0, path);
  }
  // The int goes through uint32_t first, so -1 is stored as 0xFFFFFFFF rather than sign-extended
  // to the full ULONG_PTR width.
  SetItemValue(context, kItemDriverId, static_cast<ULONG_PTR>(static_cast<uint32_t>(driverId)));
}

int IsEuropeanLanguage(SettingsContext* context) {
  ULONG_PTR id = GetItemValue(context, kItemLanguageId);
  return (id >= kEuropeanFirst && id <= kEuropeanLast) || id == kEuropeanCatalan ? 1 : 0;
}

uint16_t FindLanguageIdByCode(const WCHAR* code) {
  if (code == nullptr) return kDefaultLanguageId;
  const LanguageRow* row = FindRowByCode(code);
  return row != nullptr ? row->driverId : kDefaultLanguageId;
}

const WCHAR* GetLanguageCodeOfId(uint32_t driverId) {
  const LanguageRow* row = FindRowById(driverId);
  return row != nullptr ? row->code : kFallbackCode;
}

const WCHAR* NormalizeLanguageCode(const WCHAR* code) {
  if (code == nullptr) return kFallbackCode;
  const LanguageRow* row = FindRowByCode(code);
  return row != nullptr ? row->code : kFallbackCode;
}

// Ids above 255 cannot be passed. For example, 16 gives primary 0x04 and sub 2.
uint8_t GetWindowsLanguageId(uint8_t driverId, uint16_t* sub) {
  // Reset first, so a row with sub 0, or no row at all, leaves 0 rather than the caller's old
  // value.
  if (sub != nullptr) *sub = 0;
  const LanguageRow* row = FindRowById(driverId);
  if (row == nullptr) return 0;
  if (sub != nullptr && row->sub != 0) *sub = row->sub;
  return static_cast<uint8_t>(row->primary);
}

int IsKnownLanguageId(uint32_t driverId) { return FindRowById(driverId) != nullptr ? 1 : 0; }

const WCHAR* GetItemLanguageCode(SettingsContext* context) {
  // The item value is cut to 32 bits before the lookup.
  return GetLanguageCodeOfId(static_cast<uint32_t>(GetItemValue(context, kItemLanguageId)));
}

// For example, "guidefr.chm" gives 6, and unknown letters give 1.
uint16_t GetLanguageIdFromFileName(const WCHAR* fileName) {
  std::u16string_view letters;
  if (!LanguageLettersOfFileName(fileName, &letters)) return kDefaultLanguageId;
  const LanguageRow* row = FindRowByCode(letters);
  return row != nullptr ? row->driverId : kDefaultLanguageId;
}

const WCHAR* GetLanguageCodeFromFileName(const WCHAR* fileName) {
  std::u16string_view letters;
  if (!LanguageLettersOfFileName(fileName, &letters)) return kFallbackCode;
  const LanguageRow* row = FindRowByCode(letters);
  return row != nullptr ? row->code : kFallbackCode;
}

// A null name from ReadHelpFileName falls back to 1 through the letter extraction's null check.
uint16_t GetHelpLanguageId(SettingsContext* context) { return GetLanguageIdFromFileName(ReadHelpFileName(context)); }

const WCHAR* GetHelpLanguageCode(SettingsContext* context) {
  return GetLanguageCodeFromFileName(ReadHelpFileName(context));
}

WCHAR* CopyIntoLanguageBuffer(SettingsContext* context, const WCHAR* code) {
  if (context == nullptr || context->work == nullptr || code == nullptr) return nullptr;
  // Every copy shares the work area's one language buffer.
  WCHAR* target = context->work->languageCode;
  // The limit comes from the buffer's declared size; longer codes are cut to one character less
  // and terminated.
  constexpr size_t kCapacity = sizeof context->work->languageCode / sizeof(WCHAR);
  size_t length = std::char_traits<char16_t>::length(code);
  if (length >= kCapacity) length = kCapacity - 1;
  std::memcpy(target, code, length * sizeof(WCHAR));
  target[length] = 0;
  return target;
}

WCHAR* CopyHelpLanguageCode(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return nullptr;
  return CopyIntoLanguageBuffer(context, GetHelpLanguageCode(context));
}

WCHAR* CopyLanguageCode(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return nullptr;
  // Writes into the same buffer as CopyHelpLanguageCode, so a pointer either returned earlier now
  // reads this code.
  return CopyIntoLanguageBuffer(context, GetItemLanguageCode(context));
}

// Returns static table text, so unlike CopyLanguageCode it is never overwritten.
const WCHAR* GetSettingsLanguageCode(SettingsContext* context) { return GetItemLanguageCode(context); }
