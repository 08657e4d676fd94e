// One setting item in a settings file, and the item filters.
#include "files/settings_file_items.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "context/context.h"
#include "context/library_memory.h"
#include "description/description_resolutions.h"
#include "system/file_names.h"
#include "system/ini_access.h"
#include "system/ini_text.h"
#include "system/ini_text_writer.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "items/value_lists.h"
#include "context/model_functions.h"
#include "system/printer_names.h"

namespace {

constexpr uint32_t kModelFunctionCustomMedia = 12;
constexpr uint32_t kModelFlagCustomMedia = 1;

// Value types of strings that no item of the table has.
constexpr uint32_t kTypeWideName = 8;
constexpr uint32_t kTypeWideString = 13;
constexpr uint32_t kTypeAnsiString = 14;
constexpr uint32_t kTypeWideString2 = 15;

// The two free texts a file may empty.
// Asterisks added to the item's size to make the "not in the file" text.
constexpr uint32_t kAbsentMarkExtra = 9;

// Characters a number is formatted into.
constexpr int kNumberChars = 24;

// The extension items that hold the printer's answers to bidirectional
// communication (the trays, options, memory and function flags it reports).
struct IdRange {
  uint16_t first;
  uint16_t last;
};
constexpr IdRange kDeviceAnswerRanges[] = {{10012, 10109}, {10111, 10272}, {10274, 10274}, {10276, 10280},
                                           {10285, 10288}, {10290, 10353}, {10434, 10434}};

bool InRange(uint16_t id, uint16_t first, uint16_t last) { return id >= first && id <= last; }

bool IsAnsiTextType(uint32_t type) { return type == kTypePassword || type == kTypeAnsiText || type == kTypeAnsiString; }
bool IsWideTextType(uint32_t type) {
  return type == kTypeWideName || type == kTypeWideText || type == kTypeWideString || type == kTypeWideString2;
}
bool IsBitType(uint32_t type) { return type >= kTypeFirstBit && type <= kTypeLastBit; }

// The number an item of another type takes from a file, by its byte size.
ULONG_PTR CutToSize(uint32_t size, int32_t value) {
  switch (size) {
    case 1:
      return static_cast<uint8_t>(value);
    case 2:
      return static_cast<uint16_t>(value);
    case 4:
      return static_cast<uint32_t>(value);
    default:
      return 0;
  }
}

// Stores a text read from a file into a text item, cut to its size: an
// ANSI text at most size - 1 bytes, a wide text at most size / 2 - 1
// characters, each with its terminator and the rest of the field zero.
void StoreText(SettingsContext* context, SettingItem* row, const WCHAR* text) {
  uint32_t type = ItemValueType(row->typeWord);
  uint32_t size = ItemSize(row->typeWord);
  ScopedMem field(AllocZero(size + sizeof(WCHAR)));
  if (field.get() == nullptr) return;
  if (IsAnsiTextType(type)) {
    WideToAnsi(static_cast<char*>(field.get()), text, static_cast<int>(size));
  } else {
    auto* wide = static_cast<WCHAR*>(field.get());
    uint32_t chars = size / sizeof(WCHAR);
    for (uint32_t n = 0; n + 1 < chars && text[n] != 0; ++n) wide[n] = text[n];
  }
  WriteItemValue(context, row, reinterpret_cast<ULONG_PTR>(field.get()));
}

// Formats the item's value as its file text into `out` (at least the
// item's size plus one characters, and kNumberChars).
void FormatItemValue(const SettingsContext* context, const SettingItem* row, WCHAR* out) {
  uint32_t type = ItemValueType(row->typeWord);
  out[0] = 0;
  if (IsAnsiTextType(type) || IsWideTextType(type)) {
    GetItemString(context, row, out);
    return;
  }
  ULONG_PTR value = ReadItemValue(context, row);
  char number[kNumberChars];
  switch (type) {
    case kTypeS8:
      std::snprintf(number, sizeof number, "%d", static_cast<int>(static_cast<int8_t>(value)));
      break;
    case kTypeS16:
      std::snprintf(number, sizeof number, "%d", static_cast<int>(static_cast<int16_t>(value)));
      break;
    case kTypeI32:
      std::snprintf(number, sizeof number, "%ld", static_cast<long>(static_cast<int32_t>(value)));
      break;
    case kTypeU8:
    case kTypeU16:
      std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(value));
      break;
    case kTypeU32:
      std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(static_cast<uint32_t>(value)));
      break;
    default:
      if (IsBitType(type)) {
        std::snprintf(number, sizeof number, "%d", value != 0 ? 1 : 0);
      } else {
        // Another type: the item's bytes as a number of its size.
        const BYTE* address = GetItemAddress(context, row);
        uint32_t raw = 0;
        uint32_t size = ItemSize(row->typeWord);
        if (address != nullptr && size <= sizeof raw) std::memcpy(&raw, address, size);
        std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(raw));
      }
      break;
  }
  for (int n = 0; n < kNumberChars; ++n) {
    out[n] = static_cast<WCHAR>(static_cast<unsigned char>(number[n]));
    if (number[n] == 0) break;
  }
}

}  // namespace

const WCHAR* ItemSection(SettingsContext* context, const SettingItem* row) {
  return row->section != nullptr ? row->section : GetPrinterName(context);
}

int IsFreeTextItem(uint16_t id) { return id == kItemCopyProtectChar || id == kItemAuthUserName ? 1 : 0; }

int32_t ParseIniDecimal(const WCHAR* text) {
  if (text == nullptr) return 0;
  uint32_t n = 0;
  while (n < kIniDecimalChars && (text[n] == u' ' || text[n] == u'\t')) ++n;
  bool negative = false;
  if (n < kIniDecimalChars && (text[n] == u'-' || text[n] == u'+')) {
    negative = text[n] == u'-';
    ++n;
  }
  int64_t value = 0;
  for (; n < kIniDecimalChars && text[n] >= u'0' && text[n] <= u'9'; ++n) value = value * 10 + (text[n] - u'0');
  // At most 15 characters: the value fits 64 bits; the item takes its low
  // 32 bits, as a 32-bit reader would.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(negative ? -value : value)));
}

void UpgradeLockedResolutionItem(SettingsContext* context, SettingItem* row) {
  if (context == nullptr || row == nullptr || row->id != kItemLockDstResolutionBoth) return;
  auto stored = static_cast<uint32_t>(ReadItemValue(context, row));
  uint32_t id = LockedResolutionIdOf(stored);
  if (id != stored) WriteItemValue(context, row, id);
}

int ReadItemFromIni(SettingsContext* context, SettingItem* row, const WCHAR* path, const char* sectionStart,
                    uint32_t* hint) {
  if (context == nullptr || row == nullptr) return 0;
  if (row->key == nullptr || row->key[0] == 0 || !HasDriveLetter(path)) return 1;
  uint32_t type = ItemValueType(row->typeWord);
  uint32_t size = ItemSize(row->typeWord);
  bool text = IsAnsiTextType(type) || IsWideTextType(type);
  bool emptiable = IsFreeTextItem(row->id) != 0;
  // A number is read from at most 15 characters; a text from at most its
  // size - 1; the absent mark of the emptiable texts is longer than both.
  uint32_t chars = text ? (size > 0 ? size : 1) : kIniDecimalChars + 1;
  if (emptiable) chars = size + kAbsentMarkExtra + 1;
  ScopedMem buffer(AllocZero((static_cast<size_t>(chars) + kAbsentMarkExtra + 2) * sizeof(WCHAR)));
  ScopedMem mark(AllocZero((static_cast<size_t>(size) + kAbsentMarkExtra + 1) * sizeof(WCHAR)));
  if (buffer.get() == nullptr || mark.get() == nullptr) return 0;
  auto* value = static_cast<WCHAR*>(buffer.get());
  auto* absent = static_cast<WCHAR*>(mark.get());
  if (emptiable) {
    for (uint32_t n = 0; n < size + kAbsentMarkExtra; ++n) absent[n] = u'*';
  }
  uint32_t read = 0;
  if (sectionStart != nullptr) {
    uint32_t localHint = 0;
    read = ReadIniTextString(row->key, absent, value, chars, sectionStart, hint != nullptr ? hint : &localHint);
  } else {
    read = ReadIniString(ItemSection(context, row), row->key, absent, value, chars, path);
  }
  if (emptiable) {
    if (std::u16string_view(value) == std::u16string_view(absent)) return 0;
    // Any other text, the empty one included, is stored cut to the size.
    value[size > 0 ? size - 1 : 0] = 0;
    StoreText(context, row, value);
    return 1;
  }
  if (read == 0 || value[0] == 0) return 0;
  if (text) {
    StoreText(context, row, value);
    return 1;
  }
  int32_t number = ParseIniDecimal(value);
  if (IsBitType(type)) {
    WriteItemValue(context, row, number != 0 ? 1 : 0);
  } else if (type >= kTypeS8 && type <= kTypeU32) {
    WriteItemValue(context, row, static_cast<uint32_t>(number));
    UpgradeLockedResolutionItem(context, row);
  } else {
    ULONG_PTR cut = CutToSize(size, number);
    BYTE* address = GetItemAddress(context, row);
    if (address == nullptr) return 0;
    // Not a number type: stored raw by the item's byte size.
    uint32_t raw = static_cast<uint32_t>(cut);
    std::memset(address, 0, size);
    std::memcpy(address, &raw, size <= sizeof raw ? size : sizeof raw);
    row->stateGroup = (row->stateGroup & ~kStateWriteMask) | kStateWritten;
    context->work->modified = 1;
  }
  return 1;
}

int WriteItemToIniFile(HANDLE /*printer*/, SettingsContext* context, SettingItem* row, const WCHAR* path,
                       const IniOutput* output) {
  if (context == nullptr || row == nullptr) return 0;
  if (row->key == nullptr || row->key[0] == 0 || !HasDriveLetter(path)) return 1;
  uint32_t size = ItemSize(row->typeWord);
  size_t chars = (size > kNumberChars ? size : kNumberChars) + 1;
  ScopedMem buffer(AllocZero(chars * sizeof(WCHAR)));
  if (buffer.get() == nullptr) return 0;
  auto* value = static_cast<WCHAR*>(buffer.get());
  FormatItemValue(context, row, value);
  if (output != nullptr && output->text != nullptr && output->offset != nullptr) {
    return AppendIniTextLine(output->offset, row->key, value, output->text);
  }
  if (output != nullptr && output->batch != nullptr) return output->batch->Add(row->key, value);
  return WriteIniString(ItemSection(context, row), row->key, value, path) != 0 ? 1 : 0;
}

// ---- Filters.

bool IsItemSavedInFiles(const SettingItem* row) { return row != nullptr && row->id != 0 && row->id > 5; }

bool IsItemSavedInPresets(const SettingItem* row) {
  if (row == nullptr) return false;
  uint16_t id = row->id;
  return id > 5 && !InRange(id, 718, 935) && !InRange(id, 1293, 1586) && !InRange(id, 10001, 10442) && id != 207 &&
         id != 208 && !InRange(id, 608, 610) && id != 682 && id != 683 && id != 1146 && id != 1147;
}

bool IsSavedExtensionItem(const SettingItem* row) {
  return row != nullptr && InRange(row->id, 10001, 10442) && IsValueInNamedList(kListExtensionExcluded, row->id) == 0;
}

int HasCustomMedia(const SettingsContext* context) {
  return HasModelFunction(kModelFunctionCustomMedia) != 0 && HasModelFlag(context, kModelFlagCustomMedia) != 0 ? 1 : 0;
}

bool IsOptionalMediaItem(const SettingsContext* context, const SettingItem* row) {
  return row != nullptr && InRange(row->id, 1538, 1586) && HasCustomMedia(context) != 0;
}

bool IsCacheFileItemId(const SettingsContext* context, uint16_t id) {
  for (const IdRange& range : kDeviceAnswerRanges) {
    if (InRange(id, range.first, range.last)) return true;
  }
  return InRange(id, 1538, 1586) && HasCustomMedia(context) != 0;
}

bool IsCacheFileItem(const SettingsContext* context, const SettingItem* row) {
  return row != nullptr && IsCacheFileItemId(context, row->id);
}

bool IsNotAuthenticationCheckItem(const SettingItem* row) {
  return row != nullptr && row->id != 0 && !InRange(row->id, 1143, 1145) && row->id != 1148;
}

bool IsNotNotificationSupportItem(const SettingItem* row) {
  return row != nullptr && row->id != 0 && row->id != 562 && row->id != 563;
}

bool IsNotNotificationItem(const SettingItem* row) {
  return row != nullptr && row->id != 0 && row->id != 530 && row->id != 531 && row->id != 562 && row->id != 563;
}

bool IsNotLockInfoItem(const SettingItem* row) {
  return row != nullptr && row->id != 0 && !InRange(row->id, 1233, 1248);
}

bool IsNotPasswordItem(const SettingItem* row) {
  if (row == nullptr) return false;
  uint16_t id = row->id;
  return id != 0 && id != 207 && id != 208 && !InRange(id, 608, 610) && !InRange(id, 681, 683) && id != 1146 &&
         id != 1147;
}

bool IsLockRangeId(uint16_t id) { return id == 0 || id == 10386 || InRange(id, 10418, 10433) || id == 10442; }

bool IsLockRangeItem(const SettingItem* row) { return row != nullptr && IsLockRangeId(row->id); }
