// Value writers of the PJL expansion.
#include "gr64/pjl/pjl_values.h"

#include <cstdio>
#include <cstring>

#include "context/context.h"
#include "context/library_memory.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "gr64/device/escape_strings.h"
#include "gr64/pjl/pjl_color_files.h"
#include "gr64/pjl/pjl_lines.h"
#include "gr64/device/render_settings.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "outside/resource_strings.h"
#include "system/printer_names.h"
#include "win/ddi.h"

namespace {

// Value kinds: the special-handling codes of the setting items.
constexpr uint32_t kKindTime = 1;
constexpr uint32_t kKindMargin = 2;
constexpr uint32_t kKindNames = 3;
constexpr uint32_t kKindSettingsFile = 5;
constexpr uint32_t kKindLogFile = 6;
constexpr uint32_t kKindDriverFile = 7;
constexpr uint32_t kKindPlainText = 8;
constexpr uint32_t kKindShiftX = 9;
constexpr uint32_t kKindShiftY = 10;
constexpr uint32_t kKindChapters = 11;
constexpr uint32_t kKindDriverFolder = 12;
constexpr uint32_t kKindOptionText = 13;
constexpr uint32_t kKindColorMatching = 101;
constexpr uint32_t kKindColorConversion = 102;

// xdmShiftDir: the shift margins that are negated.
constexpr uint32_t kShiftNegateX = 2;
constexpr uint32_t kShiftNegateY = 3;
constexpr uint32_t kShiftNegateBoth = 4;

constexpr uint64_t kLengthUnitsPerInch = 1200;
// The log-file name is read into 260 bytes.
constexpr uint32_t kLogFileNameBytes = 260;
constexpr size_t kLogFileNameChars = kLogFileNameBytes / sizeof(WCHAR);
constexpr size_t kPathChars = 260;
// Characters the plain-text kind leaves out.
constexpr char kPlainTextDropped[] = "-()";

// The second value type of wide texts beside kTypeWideText.
constexpr uint32_t kTypeWideTextToo = 13;

const uint8_t* CommandTexts(const PjlValueItem& item) { return LoadLink(item.node, kNodeCommandTexts); }

uint16_t NodeType(const PjlValueItem& item) { return LoadU16(item.node, kNodeUiType); }

// The node's Numeric record; null when it is no Numeric node or has none.
const uint8_t* NumericRecord(const PjlValueItem& item) {
  return BaseType(NodeType(item)) == kUiNumeric ? LoadLink(item.node, kNodeOptions) : nullptr;
}

// A number as the value: the signed decimal of its low 32 bits.
void WriteNumberValue(PjlText* out, const PjlValueItem& item, uint64_t number) {
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(number))));
  AppendCommandText(out, CommandTexts(item), digits, static_cast<size_t>(n), PjlValueSource::kDescription);
}

// A wide name or path of at most `maxChars` characters as the value:
// nothing when it is empty or does not fit in 260 bytes.
void WritePathValue(PjlText* out, const PjlValueItem& item, const WCHAR* text, size_t maxChars) {
  char path[kPjlPathBytes + 1];
  int length = WideToPjlPath(text, maxChars, path);
  if (length > 0) {
    AppendCommandText(out, CommandTexts(item), path, static_cast<size_t>(length), PjlValueSource::kDescription);
  }
}

// A name in double quotes, cleaned, into `out` of kPjlPathBytes + 3 bytes;
// its length, 0 when the name is empty or does not fit.
size_t QuotedName(const WCHAR* name, size_t maxChars, char* out) {
  int length = WideToPjlPath(name, maxChars, out + 1);
  if (length <= 0) return 0;
  out[0] = '"';
  out[length + 1] = '"';
  out[length + 2] = 0;
  return static_cast<size_t>(length) + 2;
}

void WriteTimeValue(PjlText* out, const PjlValueItem& item) {
  ENG_TIME_FIELDS now = {};
  EngQueryLocalTime(&now);
  char date[32];
  std::snprintf(date, sizeof date, "\"%04u/%02u/%02u\"", now.usYear, now.usMonth, now.usDay);
  WriteSetCommand(out, "DATE", date);
  char time[32];
  int n = std::snprintf(time, sizeof time, "\"%02u:%02u:%02u\"", now.usHour, now.usMinute, now.usSecond);
  AppendCommandText(out, CommandTexts(item), time, static_cast<size_t>(n), PjlValueSource::kDescription);
}

// value x numerator x resolution / (denominator x 1200), unsigned in 64
// bits; without a ratio (denominator 0) value x resolution / 1200.
void WriteScaledValue(PjlText* out, const PjlValueItem& item, bool negate) {
  const uint8_t* record = NumericRecord(item);
  if (record == nullptr) return;
  uint64_t value = static_cast<uint32_t>(item.value);
  uint64_t numerator = LoadU16(record, kNumSeventh);
  uint64_t denominator = LoadU16(record, kNumEighth);
  uint64_t resolution = static_cast<uint32_t>(GetItemValue(item.context, kItemDstResolutionW));
  uint64_t scaled = denominator == 0 ? value * resolution / kLengthUnitsPerInch
                                     : value * numerator * resolution / (denominator * kLengthUnitsPerInch);
  auto low = static_cast<uint32_t>(scaled);
  if (negate) low = 0u - low;
  WriteNumberValue(out, item, low);
}

void WriteMarginValue(PjlText* out, const PjlValueItem& item) { WriteScaledValue(out, item, false); }

void WriteShiftXValue(PjlText* out, const PjlValueItem& item) {
  auto direction = static_cast<uint32_t>(GetItemValue(item.context, kItemShiftDir));
  WriteScaledValue(out, item, direction == kShiftNegateX || direction == kShiftNegateBoth);
}

void WriteShiftYValue(PjlText* out, const PjlValueItem& item) {
  auto direction = static_cast<uint32_t>(GetItemValue(item.context, kItemShiftDir));
  WriteScaledValue(out, item, direction == kShiftNegateY || direction == kShiftNegateBoth);
}

void WriteNamesValue(PjlText* out, const PjlValueItem& item) {
  char quoted[kPjlPathBytes + 3];
  if (QuotedName(GetDriverName(item.context), kDriverNameChars, quoted) > 0) {
    WriteSetCommand(out, "TPLXDRIVERNAME", quoted);
  }
  size_t length = QuotedName(GetPrinterName(item.context), kPrinterNameChars, quoted);
  if (length > 0) AppendCommandText(out, CommandTexts(item), quoted, length, PjlValueSource::kDescription);
}

void WriteSettingsFileValue(PjlText* out, const PjlValueItem& item) {
  WritePathValue(out, item, GetSettingsFilePath(item.context), kPathChars);
}

// The printer data LogFileName in the ANSI code page into `out` of
// kPjlPathBytes + 1 bytes; its length, 0 when it is missing, empty or has
// no terminator inside its 260 bytes.
size_t ReadLogFileName(SettingsContext* context, char* out) {
  WCHAR name[kLogFileNameChars] = {};
  if (ReadLogFileNameData(name, kLogFileNameBytes, context) != 1) return 0;
  size_t chars = 0;
  while (chars < kLogFileNameChars && name[chars] != 0) ++chars;
  if (chars == kLogFileNameChars) return 0;
  int length = WideToPjlPath(name, chars, out);
  return length > 0 ? static_cast<size_t>(length) : 0;
}

void WriteLogFileValue(PjlText* out, const PjlValueItem& item) {
  char name[kPjlPathBytes + 1];
  size_t length = ReadLogFileName(item.context, name);
  if (length > 0) AppendCommandText(out, CommandTexts(item), name, length, PjlValueSource::kDescription);
}

void WriteDriverFileValue(PjlText* out, const PjlValueItem& item) {
  char name[kPjlPathBytes + 1];
  size_t length = ReadLogFileName(item.context, name);
  if (length == 0) return;
  if (length > 3) std::memcpy(name + length - 3, "DLL", 3);
  AppendCommandText(out, CommandTexts(item), name, length, PjlValueSource::kDescription);
}

// The 8-bit text of the item the description item names, without the
// characters "-()", at most its byte size with a terminator.
void WritePlainTextValue(PjlText* out, const PjlValueItem& item) {
  SettingItem* row = FindItem(item.context, LoadU16(item.node, kNodeItemId));
  const BYTE* address = GetItemAddress(item.context, row);
  if (address == nullptr || ItemValueType(row->typeWord) != kTypeAnsiText) return;
  size_t size = ItemSize(row->typeWord);
  if (size == 0) return;
  ScopedMem kept(AllocZero(size));
  auto* text = static_cast<char*>(kept.get());
  if (text == nullptr) return;
  size_t length = 0;
  for (size_t i = 0; i + 1 < size && address[i] != 0; ++i) {
    if (std::strchr(kPlainTextDropped, address[i]) == nullptr) text[length++] = static_cast<char>(address[i]);
  }
  if (length > 0) AppendCommandText(out, CommandTexts(item), text, length, PjlValueSource::kOutside);
}

void WriteChaptersValue(PjlText* out, const PjlValueItem& item) {
  WriteSwitchLiteral(out, item);
  WriteChapterCommands(out, item.context, item.value);
}

void WriteDriverFolderValue(PjlText* out, const PjlValueItem& item) {
  WritePathValue(out, item, GetDriverFolder(item.context), kPathChars);
}

// The option's text: for options the escape string table lists, the text
// of the row's string id loaded again from the UI resource DLL (empty when
// it cannot be loaded, and still written between the item's texts);
// otherwise the option's literal.
void WriteOptionText(PjlText* out, const PjlValueItem& item) {
  auto code = static_cast<uint16_t>(item.value);
  const char* literal = GetOptionText(FindNodeOption(item.node, code));
  if (literal == nullptr || literal[0] == 0) return;
  const ResourceStringEntry* row = FindEscapeString(code);
  if (row == nullptr) {
    AppendCommandText(out, CommandTexts(item), literal, std::strlen(literal), PjlValueSource::kDescription);
    return;
  }
  WCHAR text[kResourceStringChars] = {};
  LoadResString(item.context, row->stringId, text, kResourceStringChars, 0);
  size_t length = 0;
  ScopedMem ansi(WideToPjlValue(text, kResourceStringChars - 1, &length));
  if (ansi.get() == nullptr) return;
  AppendCommandText(out, CommandTexts(item), static_cast<const char*>(ansi.get()), length,
                    PjlValueSource::kDescription);
}

void WriteColorMatchingValue(PjlText* out, const PjlValueItem& item) {
  WriteColorMatchingFileName(out, item.context, item.node);
}

void WriteColorConversionValue(PjlText* out, const PjlValueItem& item) {
  WriteColorConversionFileName(out, item.context, item.node);
}

struct ValueKindRow {
  uint32_t kind;
  void (*write)(PjlText* out, const PjlValueItem& item);
};

constexpr ValueKindRow kValueKinds[] = {
    {kKindTime, WriteTimeValue},
    {kKindMargin, WriteMarginValue},
    {kKindNames, WriteNamesValue},
    {kKindSettingsFile, WriteSettingsFileValue},
    {kKindLogFile, WriteLogFileValue},
    {kKindDriverFile, WriteDriverFileValue},
    {kKindPlainText, WritePlainTextValue},
    {kKindShiftX, WriteShiftXValue},
    {kKindShiftY, WriteShiftYValue},
    {kKindChapters, WriteChaptersValue},
    {kKindDriverFolder, WriteDriverFolderValue},
    {kKindOptionText, WriteOptionText},
    {kKindColorMatching, WriteColorMatchingValue},
    {kKindColorConversion, WriteColorConversionValue},
};

}  // namespace

int WriteOptionLiteral(PjlText* out, const PjlValueItem& item) {
  const uint8_t* option = FindNodeOption(item.node, static_cast<uint16_t>(item.value));
  // A landscape page's layout value maps to its turned picture's code; the
  // description may list the option by its upright one.
  if (option == nullptr) option = FindDescribedOption(item.context, item.row, item.node, item.value);
  const char* literal = GetOptionText(option);
  if (literal != nullptr && literal[0] != 0) {
    AppendCommandText(out, CommandTexts(item), literal, std::strlen(literal), PjlValueSource::kDescription);
  }
  return 0;
}

int WriteSwitchLiteral(PjlText* out, const PjlValueItem& item) {
  const uint8_t* record = LoadLink(item.node, kNodeOptions);
  if (record == nullptr || BaseType(NodeType(item)) != kUiBoolean) return 0;
  const auto* literal = reinterpret_cast<const char*>(LoadLink(record, item.value != 0 ? kBoolTrueText : kBoolFalseText));
  if (literal != nullptr && literal[0] != 0) {
    AppendCommandText(out, CommandTexts(item), literal, std::strlen(literal), PjlValueSource::kDescription);
  }
  return 0;
}

int WriteRatioValue(PjlText* out, const PjlValueItem& item) {
  uint64_t value = static_cast<uint32_t>(item.value);
  const uint8_t* record = NumericRecord(item);
  uint64_t denominator = record != nullptr ? LoadU16(record, kNumEighth) : 0;
  // Without a ratio (no record, or a denominator of 0) the value stands.
  if (denominator != 0) value = value * LoadU16(record, kNumSeventh) / denominator;
  WriteNumberValue(out, item, value);
  return 0;
}

int WriteItemStringValue(PjlText* out, const PjlValueItem& item) {
  const BYTE* address = GetItemAddress(item.context, item.row);
  if (address == nullptr) return -1;
  uint32_t valueType = ItemValueType(item.row->typeWord);
  size_t size = ItemSize(item.row->typeWord);
  if (valueType == kTypeWideText || valueType == kTypeWideTextToo) {
    // Copied first: the field need not be aligned nor terminated.
    size_t chars = size / sizeof(WCHAR);
    ScopedMem copy(AllocZero((chars + 1) * sizeof(WCHAR)));
    if (copy.get() == nullptr) return 0;
    std::memcpy(copy.get(), address, chars * sizeof(WCHAR));
    size_t length = 0;
    ScopedMem ansi(WideToPjlValue(static_cast<const WCHAR*>(copy.get()), chars, &length));
    if (ansi.get() != nullptr && length > 0) {
      AppendCommandText(out, CommandTexts(item), static_cast<const char*>(ansi.get()), length,
                        PjlValueSource::kDescription);
    }
    return 0;
  }
  // An 8-bit text that fills its field has no terminator.
  const void* zero = std::memchr(address, 0, size);
  size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const BYTE*>(zero) - address) : size;
  if (length > 0) {
    AppendCommandText(out, CommandTexts(item), reinterpret_cast<const char*>(address), length,
                      PjlValueSource::kOutside);
  }
  return 0;
}

int WriteValueKind(PjlText* out, const PjlValueItem& item) {
  if (item.row == nullptr) return 0;
  for (const ValueKindRow& row : kValueKinds) {
    if (row.kind == item.row->special) {
      row.write(out, item);
      return 1;
    }
  }
  return 0;
}
