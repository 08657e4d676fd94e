// Values in the description's words.
#include "exc_format.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "context/library_memory.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "exc_buffer.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "rules/pjl_text.h"

namespace {

// Items whose special-handling code is 2 hold a margin in 1/1200 inch.
constexpr uint32_t kSpecialMargin = 2;
// Margins are stored in 1/1200 inch, so 1200 of them make one inch.
constexpr int64_t kMarginUnitsPerInch = 1200;

// The pair of factors a numeric node applies to a stored value when it is written as text,
// together with the resolution that margins are converted into first.
struct NumberScale {
  int64_t numerator;
  int64_t denominator;
  int64_t dpi;  // 0 unless the item is a margin
};

// Factors come from the seventh and eighth 16-bit fields of the options record, and only when the
// node has a record and its base UI type is numeric. The resolution is the destination width
// resolution, and only for items whose special code is 2.
NumberScale ScaleOf(SettingsContext* context, const uint8_t* node, uint16_t item) {
  NumberScale scale = {0, 0, 0};
  const uint8_t* record = GetNodeOptions(node);
  if (record != nullptr && BaseType(GetNodeRawUiType(node)) == kUiNumeric) {
    scale.numerator = LoadI16(record, kNumSeventh);
    scale.denominator = LoadI16(record, kNumEighth);
  }
  SettingItem* row = FindItem(context, item);
  if (row != nullptr && row->special == kSpecialMargin) {
    scale.dpi = static_cast<int64_t>(GetItemValue(context, kItemDstResolutionW));
  }
  return scale;
}

// a * b / c with the rule that a non-zero value never becomes 0.
int64_t ScaleKeepingNonZero(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return a;
  int64_t result = a * b / c;
  return result == 0 && a != 0 ? 1 : result;
}

// Digits are written backwards from the end of a 32-byte array, which is room for 20 digits and a
// sign. Negating through uint64_t handles INT64_MIN. Trace of -45: '5', then '4', then '-'.
bool AppendNumber(int64_t value, CommandBuffer* out) {
  char text[32];
  char* end = text + sizeof text;
  char* p = end;
  bool negative = value < 0;
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--p = '-';
  return AppendCommandBytes(out, p, static_cast<size_t>(end - p));
}

// Only the low 16 bits of the value are compared with the option codes. The first matching option
// decides the result, so an empty text there gives false even if a later option had the same code.
bool AppendOptionName(const uint8_t* node, ULONG_PTR value, CommandBuffer* out) {
  for (const uint8_t* option = GetNodeOptions(node); option != nullptr; option = GetNextOption(option)) {
    if (GetOptionCode(option) != static_cast<uint16_t>(value)) continue;
    const auto* text = reinterpret_cast<const char*>(LoadLink(option, kOptText));
    return text != nullptr && text[0] != 0 && AppendCommandText(out, text);
  }
  return false;
}

bool AppendSwitchText(const uint8_t* node, ULONG_PTR value, CommandBuffer* out) {
  const uint8_t* record = GetNodeOptions(node);
  if (record == nullptr || BaseType(GetNodeRawUiType(node)) != kUiBoolean) return false;
  // Any non-zero value selects the true text.
  const auto* text = reinterpret_cast<const char*>(LoadLink(record, value != 0 ? kBoolTrueText : kBoolFalseText));
  return text != nullptr && text[0] != 0 && AppendCommandText(out, text);
}

bool AppendScaledNumber(SettingsContext* context, const uint8_t* node, uint16_t item, ULONG_PTR value,
                        CommandBuffer* out) {
  NumberScale scale = ScaleOf(context, node, item);
  if (scale.numerator == 0 || scale.denominator == 0) return AppendCommandText(out, "0");
  // The value is taken as a signed 32-bit number from its low 32 bits, so a stored 0xFFFFFFFF
  // formats as -1.
  int64_t number = static_cast<int32_t>(static_cast<uint32_t>(value));
  // The margin conversion comes before the node's factors. For example, 600 units (half an inch)
  // at 600 dpi becomes 600 * 600 / 1200 = 300 dots, which the factors then scale.
  if (scale.dpi > 0) number = ScaleKeepingNonZero(number, scale.dpi, kMarginUnitsPerInch);
  return AppendNumber(ScaleKeepingNonZero(number, scale.numerator, scale.denominator), out);
}

// The text is the item's stored string, not the value argument. Byte 0 of the ANSI block is
// reserved for the opening quote, and the conversion into ansi + 1 is bounded to chars * 2 + 2
// bytes, so the closing quote at length + 1 still fits the chars * 2 + 4 bytes.
bool AppendQuotedText(SettingsContext* context, uint16_t item, CommandBuffer* out) {
  SettingItem* row = FindItem(context, item);
  if (row == nullptr) return false;
  size_t chars = ItemSize(row->typeWord) + 1;
  ScopedMem wideBlock(AllocZero(chars * sizeof(WCHAR)));
  ScopedMem ansiBlock(AllocZero(chars * 2 + 4));
  auto* wide = static_cast<WCHAR*>(wideBlock.get());
  auto* ansi = static_cast<char*>(ansiBlock.get());
  if (wide == nullptr || ansi == nullptr || GetItemString(context, row, wide) == nullptr) return false;
  WideToAnsi(ansi + 1, wide, static_cast<int>(chars * 2 + 2));
  size_t length = std::strlen(ansi + 1);
  if (length == 0) return false;
  SanitizePjlValue(ansi + 1, length);
  ansi[0] = '"';
  ansi[length + 1] = '"';
  // Only the quoted bytes are appended, without a NUL.
  return AppendCommandBytes(out, ansi, length + 2);
}

// Returning "" instead of null lets callers apply strlen and append without checks.
const char* NodeText(const uint8_t* node, size_t field) {
  if (node == nullptr) return "";
  const uint8_t* texts = LoadLink(node, kNodeCommandTexts);
  const auto* text = texts == nullptr ? nullptr : reinterpret_cast<const char*>(LoadLink(texts, field));
  return text == nullptr ? "" : text;
}

}  // namespace

// Walks the whole item list. A node with the item and sub key that has command texts wins at once;
// otherwise the first match without texts is returned. Item 0 always gives null.
const uint8_t* FindDescCommandNode(SettingsContext* context, uint16_t item, uint16_t subKey) {
  const uint8_t* header = GetDescriptionHeader(context);
  if (header == nullptr || item == 0) return nullptr;
  const uint8_t* first = nullptr;
  for (const uint8_t* node = LoadLink(header, kHdrItemList); node != nullptr; node = LoadLink(node, kNodeNext)) {
    if (GetNodeItemId(node) != item || GetNodeLinkedKey(node) != subKey) continue;
    if (LoadLink(node, kNodeCommandTexts) != nullptr) return node;
    if (first == nullptr) first = node;
  }
  return first;
}

const char* GetNodeCommandPrefix(const uint8_t* node) { return NodeText(node, kCmdTextFirst); }
const char* GetNodeCommandSuffix(const uint8_t* node) { return NodeText(node, kCmdTextSecond); }

DescValueKind GetNodeValueKind(const uint8_t* node) {
  if (node == nullptr) return kDescValueNone;
  uint16_t type = BaseType(GetNodeRawUiType(node));
  // Only the low byte of the base UI type picks the kind.
  switch (type & 0xff) {
    case kUiPickOne: return kDescValueOption;
    case kUiBoolean: return kDescValueBoolean;
    case kUiNumeric: return kDescValueNumber;
    case kUiString: return kDescValueString;
    default: return kDescValueNone;
  }
}

bool AppendDescValue(SettingsContext* context, const uint8_t* node, uint16_t item, ULONG_PTR value, DescValueKind kind,
                     CommandBuffer* out) {
  if (context == nullptr || node == nullptr || out == nullptr) return false;
  switch (kind) {
    case kDescValueOption: return AppendOptionName(node, value, out);
    case kDescValueBoolean: return AppendSwitchText(node, value, out);
    case kDescValueNumber: return AppendScaledNumber(context, node, item, value, out);
    case kDescValueString: return AppendQuotedText(context, item, out);
    default: return false;
  }
}

// The line is first built in its own buffer, so `out` receives the whole line or nothing. With
// innerQuotes, a prefix ending in '"' and a suffix of '"' around a string value that brings its
// own quotes yield one pair of quotes, not two.
bool AppendDescLine(SettingsContext* context, const uint8_t* node, uint16_t item, ULONG_PTR value, DescValueKind kind,
                    bool innerQuotes, CommandBuffer* out) {
  CommandBuffer line;
  if (!CreateCommandBuffer(&line)) return false;
  const char* prefix = GetNodeCommandPrefix(node);
  const char* suffix = GetNodeCommandSuffix(node);
  size_t prefixLength = std::strlen(prefix);
  if (innerQuotes && prefixLength > 0 && prefix[prefixLength - 1] == '"') --prefixLength;
  if (innerQuotes && suffix[0] == '"') ++suffix;
  bool done = AppendCommandBytes(&line, prefix, prefixLength) && AppendDescValue(context, node, item, value, kind, &line) &&
              AppendCommandText(&line, suffix) && AppendCommandBytes(out, line.bytes, static_cast<size_t>(line.length));
  FreeCommandBuffer(&line);
  return done;
}

// An optional sign and at most 10 digits, so strtoll cannot overflow: 9999999999 still fits
// int64_t.
bool ParseDescNumber(SettingsContext* context, const uint8_t* node, uint16_t item, const char* text, int32_t* value) {
  if (text == nullptr || value == nullptr || text[0] == 0) return false;
  const char* digits = text[0] == '-' || text[0] == '+' ? text + 1 : text;
  if (digits[0] == 0 || std::strlen(digits) > 10) return false;
  for (const char* p = digits; *p != 0; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  int64_t number = std::strtoll(text, nullptr, 10);
  NumberScale scale = ScaleOf(context, node, item);
  if (scale.numerator != 0 && scale.denominator != 0) {
    // The factors are inverted and applied before the margin conversion, the reverse of the
    // formatting order. With factors 1/10, "25" gives 25 * 10 / 1 = 250.
    number = ScaleKeepingNonZero(number, scale.denominator, scale.numerator);
  }
  if (scale.dpi > 0) number = ScaleKeepingNonZero(number, kMarginUnitsPerInch, scale.dpi);
  // The range is tested after scaling, because scaling can push a 10-digit input past int32.
  if (number < INT32_MIN || number > INT32_MAX) return false;
  *value = static_cast<int32_t>(number);
  return true;
}
