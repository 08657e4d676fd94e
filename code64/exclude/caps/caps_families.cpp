/*
 * Answers capability queries: lists of command values, option values and their display names, plus
 * presence, selectability, range, text-length and API-version probes. List functions use a
 * two-call protocol where a null buffer returns the count and a buffer sized from that count
 * receives the entries. Name entries are fixed-width, zero-filled ANSI strings converted from wide
 * text by WriteCapsNameEntry. ConvertCommandNameList pairs CapsCommandValueList with the callback
 * values and names widened or converted by WidenValueList and ConvertNameList.
 * ConvertOptionNameList names option values through the item's option map, either directly or
 * through kOptionStrings.
 */
#include "caps_families.h"

#include <cstring>

#include "exclude/api/api_items.h"
#include "exclude/api/api_printer.h"
#include "exclude/support/api_versions.h"
#include "context/library_memory.h"
#include "description/description_layout.h"
#include "description/description_options.h"
#include "description/description_query.h"
#include "description/description_ranges.h"
#include "items/byte_fields.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/units.h"
#include "outside/resource_strings.h"
#include "rules/command_values.h"
#include "rules/condition_eval.h"
#include "win/strings.h"
#include "items/item_ids.h"

namespace {


// The names of the options of xdmPrintMacro and xdmBalanceMacro: option
// code -> string id of the UI resource DLL.
constexpr OptionStringEntry kOptionStrings[] = {
    {2284, 261},   {2285, 262},   {2286, 263},   {2431, 1012},  {2435, 1013},  {2436, 1014},  {2447, 1018},
    {2448, 1019},  {2747, 1130},  {2746, 1131},  {2745, 1132},  {2856, 1143},  {2857, 1144},  {2122, 60401},
    {2126, 60402}, {2127, 60403}, {2128, 60404}, {2481, 491},   {2565, 60405}, {2883, 13014}, {2131, 60407},
    {2132, 60405}, {2026, 13479}, {2027, 13480}, {2701, 13463}, {2702, 13464}, {2514, 13467}, {2515, 13468},
    {3087, 13469}, {3088, 13470}, {2669, 92},    {2670, 13471}, {2671, 13472}, {2672, 92},    {2673, 13471},
    {2674, 13473}, {2184, 13474}, {2186, 13475}, {2185, 13476}, {2840, 13463}, {2841, 13464}, {3053, 13477},
    {3055, 13478}, {3197, 13537}, {3169, 13493}, {3170, 13494}, {3171, 13495}, {2001, 13376}, {3217, 13644},
    {3218, 13645}, {3219, 13646}, {3220, 13647}, {3221, 13648}, {3222, 13649}, {3224, 13650}, {3226, 13651},
    {3228, 13652}, {0, 0},
};
// The {0, 0} terminator is excluded from the row count, while FindOptionStringId relies on it to
// stop scanning.
constexpr int kOptionStringRows = static_cast<int>(sizeof kOptionStrings / sizeof kOptionStrings[0]) - 1;

// Loads resource string `stringId` (with its value decoration, at most
// `width` characters) into the entry; false when it does not fit.
bool WriteResourceEntry(SettingsContext* context, uint32_t stringId, char* entry, int width) {
  // The wide buffer holds `width` characters, and `width` is also the limit passed to
  // LoadResString.
  auto* text = static_cast<WCHAR*>(AllocZero(static_cast<size_t>(width) * sizeof(WCHAR)));
  if (text == nullptr) {
    // A failed allocation clears the entry, so the caller never sees stale bytes.
    std::memset(entry, 0, static_cast<size_t>(width));
    return false;
  }
  LoadResString(context, stringId, text, width, 1);
  // Conversion stops at the first zero character or after `width` characters.
  bool written = WriteCapsNameEntry(entry, width, text, width);
  FreeMem(text);
  return written;
}

// The option map of the item's live row; null when it has none.
const OptionMapEntry* ItemOptionMap(SettingsContext* context, uint16_t item) {
  const SettingItem* row = FindItem(context, item);
  // A missing row and a row without extra data both mean there is no map.
  if (row == nullptr || row->extra == nullptr) return nullptr;
  return row->extra->optionMap;
}

// The output-tray list: a leading 0 and the non-zero command values, or
// only the 0 when there is at most one of them.
int32_t OutputTrayList(SettingsContext* context, uint32_t* buffer, int found) {
  // Scratch space is sized from the `found` count of the caller's counting call.
  ScopedMem scratch(AllocZero(static_cast<size_t>(found) * sizeof(uint32_t)));
  auto* values = static_cast<uint32_t*>(scratch.get());
  if (values == nullptr) return -1;
  int fetched = 0;
  if (ListCommandValues(context, kItemOutputTrayId, found, values, &fetched) != kCommandValuesCopied) return -1;
  // This clamp keeps the filling loop inside the scratch block.
  if (fetched > found) fetched = found;
  // The count starts at 1 for the leading 0 slot. For example, values {0,3,5} give count 3 and
  // buffer {0,3,5}, while values {0,4} give count 2 and the function returns 1 with buffer {0}.
  int32_t count = 1;
  for (int i = 0; i < fetched; ++i) {
    if (values[i] != 0) ++count;
  }
  // The leading 0 is written even when only that single entry is returned.
  if (buffer != nullptr) buffer[0] = 0;
  if (count <= 2) return 1;
  if (buffer != nullptr) {
    int at = 1;
    for (int i = 0; i < fetched; ++i) {
      if (values[i] != 0) buffer[at++] = values[i];
    }
  }
  return count;
}

// The description's values of the callback widened, or null; `count`
// receives their number.
uint32_t* FetchWideValues(SettingsContext* context, uint32_t capsId, uint16_t item, CapsValueCallback values,
                          int32_t* count) {
  *count = WidenValueList(context, capsId, nullptr, item, values);
  // A zero or negative count yields null, and `count` keeps that value for the caller to inspect.
  if (*count <= 0) return nullptr;
  auto* out = static_cast<uint32_t*>(AllocZero(static_cast<size_t>(*count) * sizeof(uint32_t)));
  if (out == nullptr) return nullptr;
  // If the filling call returns a different count than the counting call, the values are rejected.
  if (WidenValueList(context, capsId, out, item, values) != *count) {
    FreeMem(out);
    return nullptr;
  }
  return out;
}

}  // namespace

// The entry is zero-filled first. Text is measured up to `chars` characters or its first zero,
// then converted with the ANSI code page into at most width-1 bytes, so the last byte stays zero.
// Empty text yields an all-zero entry and true. A width of 1 with non-empty text fails.
bool WriteCapsNameEntry(char* entry, int width, const WCHAR* text, int chars) {
  if (entry == nullptr || width <= 0) return false;
  std::memset(entry, 0, static_cast<size_t>(width));
  int length = 0;
  while (text != nullptr && length < chars && text[length] != 0) ++length;
  if (length == 0) return true;
  // One byte stays for the terminator.
  if (width < 2 || WideCharToMultiByte(CP_ACP, 0, text, length, entry, width - 1, nullptr, nullptr) <= 0) {
    // Any partial conversion output is cleared on failure.
    std::memset(entry, 0, static_cast<size_t>(width));
    return false;
  }
  return true;
}

// The first call has zero capacity and is expected to report TooSmall with the needed count in
// `found`. Any other result, or a zero count, means there are no values and returns 0. Only an
// out-of-memory result returns -1. The output-tray item gets its own list layout.
int32_t CapsCommandValueList(SettingsContext* context, uint32_t /*capsId*/, uint32_t* buffer, uint16_t item) {
  if (context == nullptr) return -1;
  int found = 0;
  int result = ListCommandValues(context, item, 0, nullptr, &found);
  if (result == kCommandValuesNoMemory) return -1;
  if (result != kCommandValuesTooSmall || found <= 0) return 0;
  if (item == kItemOutputTrayId) return OutputTrayList(context, buffer, found);
  if (buffer == nullptr) return found;
  int copied = 0;
  if (ListCommandValues(context, item, found, buffer, &copied) != kCommandValuesCopied) return -1;
  return copied;
}

// The callback follows the count-then-fill protocol with 16-bit entries. Each entry is
// zero-extended into the caller's 32-bit buffer, which must hold the counted number of entries.
int32_t WidenValueList(SettingsContext* context, uint32_t /*capsId*/, uint32_t* buffer, uint16_t item,
                       CapsValueCallback values) {
  if (context == nullptr || values == nullptr) return -1;
  int32_t count = values(context, nullptr, item);
  if (count < 0) return -1;
  if (buffer == nullptr || count == 0) return count;
  ScopedMem scratch(AllocZero(static_cast<size_t>(count) * sizeof(uint16_t)));
  auto* narrow = static_cast<uint16_t*>(scratch.get());
  if (narrow == nullptr) return -1;
  int32_t fetched = values(context, narrow, item);
  // More entries than counted would overrun a buffer sized from the count, so that case fails.
  if (fetched < 0 || fetched > count) return -1;
  for (int32_t i = 0; i < fetched; ++i) buffer[i] = narrow[i];
  return fetched;
}

// The callback fills `count` wide entries of `width` characters each. Entry i is converted into
// buffer bytes i*width through i*width+width-1, so the buffer needs count*width bytes.
int32_t ConvertNameList(SettingsContext* context, uint32_t /*capsId*/, char* buffer, int width, uint16_t item,
                        CapsNameCallback names) {
  if (context == nullptr || names == nullptr || width <= 0) return -1;
  int32_t count = names(context, nullptr, width, item);
  if (count < 0) return -1;
  if (buffer == nullptr || count == 0) return count;
  ScopedMem scratch(AllocZero(static_cast<size_t>(count) * static_cast<size_t>(width) * sizeof(WCHAR)));
  auto* wide = static_cast<WCHAR*>(scratch.get());
  if (wide == nullptr) return -1;
  int32_t fetched = names(context, wide, width, item);
  if (fetched < 0 || fetched > count) return -1;
  for (int32_t i = 0; i < fetched; ++i) {
    size_t at = static_cast<size_t>(i) * static_cast<size_t>(width);
    // A single failed conversion fails the whole list, though earlier entries stay written.
    if (!WriteCapsNameEntry(buffer + at, width, wide + at, width)) return -1;
  }
  return fetched;
}

int32_t ConvertCommandNameList(SettingsContext* context, uint32_t capsId, char* buffer, uint16_t item, int width,
                               CapsValueCallback values, CapsNameCallback names) {
  if (context == nullptr || width <= 0) return -1;
  int32_t n = CapsCommandValueList(context, capsId, nullptr, item);
  // Unlike CapsCommandValueList, an empty list is reported as -1 here.
  if (n <= 0) return -1;
  if (buffer == nullptr) return n;

  ScopedMem commandBlock(AllocZero(static_cast<size_t>(n) * sizeof(uint32_t)));
  auto* commands = static_cast<uint32_t*>(commandBlock.get());
  if (commands == nullptr || CapsCommandValueList(context, capsId, commands, item) != n) return -1;
  int32_t c = 0;
  ScopedMem valueBlock(FetchWideValues(context, capsId, item, values, &c));
  auto* described = static_cast<uint32_t*>(valueBlock.get());
  if (described == nullptr) return -1;
  int32_t d = ConvertNameList(context, capsId, nullptr, width, item, names);
  // Values and names must pair one to one by index; a length mismatch fails.
  if (d <= 0 || c != d) return -1;
  ScopedMem nameBlock(AllocZero(static_cast<size_t>(d) * static_cast<size_t>(width)));
  auto* describedNames = static_cast<char*>(nameBlock.get());
  if (describedNames == nullptr || ConvertNameList(context, capsId, describedNames, width, item, names) != d)
    return -1;

  int32_t answer = n;
  for (int32_t i = 0; i < n; ++i) {
    char* entry = buffer + static_cast<size_t>(i) * static_cast<size_t>(width);
    int32_t match = -1;
    // The first described value that equals the command wins, so a duplicate value takes the name
    // of its earliest entry.
    for (int32_t j = 0; j < c && match < 0; ++j) {
      if (described[j] == commands[i]) match = j;
    }
    if (match >= 0) {
      std::memcpy(entry, describedNames + static_cast<size_t>(match) * static_cast<size_t>(width),
                  static_cast<size_t>(width));
      // The terminator is forced even if the copied name filled all `width` bytes.
      entry[width - 1] = 0;
    } else if (!WriteResourceEntry(context, kCapsUnknownValueString, entry, width)) {
      answer = -1;
    }
  }
  return answer;
}

int32_t GetCapsValueList(SettingsContext* context, uint32_t* buffer, uint16_t item) {
  if (context == nullptr) return -1;
  int32_t count = ListItemOptionValues(context, nullptr, item);
  // An empty option list is reported as -1, matching the name-list callers.
  if (count <= 0) return -1;
  if (buffer == nullptr) return count;
  // The signed values land in the caller's entries bit for bit.
  int32_t written = ListItemOptionValues(context, reinterpret_cast<int32_t*>(buffer), item);
  // A fill count that differs from the first call's count is treated as failure.
  return written == count ? count : -1;
}

// With mode 1, the option code itself is the string id and the first matching map row wins. Other
// modes translate the code through kOptionStrings and keep scanning. Because each write clears the
// entry first, a later matching row replaces an earlier name.
int32_t ConvertOptionNameList(SettingsContext* context, uint32_t /*capsId*/, char* buffer, uint16_t item, int width,
                              int mode) {
  if (context == nullptr || width <= 0) return -1;
  int32_t n = GetCapsValueList(context, nullptr, item);
  if (n <= 0) return -1;
  if (buffer == nullptr) return n;
  ScopedMem valueBlock(AllocZero(static_cast<size_t>(n) * sizeof(uint32_t)));
  auto* values = static_cast<uint32_t*>(valueBlock.get());
  if (values == nullptr || GetCapsValueList(context, values, item) != n) return -1;
  // A null map leaves every entry empty while still returning n.
  const OptionMapEntry* map = ItemOptionMap(context, item);

  int32_t answer = n;
  for (int32_t i = 0; i < n; ++i) {
    char* entry = buffer + static_cast<size_t>(i) * static_cast<size_t>(width);
    // An entry nothing names is written empty, never left as it was.
    std::memset(entry, 0, static_cast<size_t>(width));
    for (const OptionMapEntry* row = map; row != nullptr && row->code != kOptionListEnd; ++row) {
      if (row->value != values[i]) continue;
      uint32_t stringId = mode == 1 ? row->code : FindOptionStringId(row->code);
      // A code with no table row yields id 0, which is skipped, leaving the entry empty.
      if (stringId != 0 && !WriteResourceEntry(context, stringId, entry, width)) answer = -1;
      if (mode == 1) break;
    }
  }
  return answer;
}

const OptionStringEntry* GetOptionStringTable(int* count) {
  // The count excludes the terminator, so callers iterate over real rows only.
  if (count != nullptr) *count = kOptionStringRows;
  return kOptionStrings;
}

uint16_t FindOptionStringId(uint16_t optionCode) {
  // Code 0 is the terminator key, so it can never match a real row.
  if (optionCode == 0) return 0;
  for (const OptionStringEntry* row = kOptionStrings; row->optionCode != 0; ++row) {
    // This is a linear scan where the first row with the code wins.
    if (row->optionCode == optionCode) return row->stringId;
  }
  return 0;
}

int32_t CapsPresence(SettingsContext* context, uint16_t item) {
  if (context == nullptr) return 0;
  // The description answer is normalized to 0 or 1, and a null context counts as absent.
  return IsItemInDescription(context, 0, item) != 0 ? 1 : 0;
}

int32_t CapsSelectable(SettingsContext* context, uint16_t item, uint32_t flags) {
  if (context == nullptr) return 0;
  // The selectability answer is normalized to 0 or 1 in the same way.
  return IsOptionSelectable(context, item, 0, flags) != 0 ? 1 : 0;
}

int32_t CapsPlainBound(SettingsContext* context, uint16_t item, int maximum) {
  int32_t low = 0;
  int32_t high = 0;
  if (context == nullptr || GetItemRange(context, item, &low, &high) != 1) return -1;
  // A nonzero `maximum` selects the upper bound; otherwise the lower bound is returned.
  return maximum != 0 ? high : low;
}

int32_t CapsLengthBound(SettingsContext* context, uint16_t item, int maximum) {
  int32_t low = 0;
  int32_t high = 0;
  if (context == nullptr || GetItemRange(context, item, &low, &high) != 1) return -1;
  int32_t bound = maximum != 0 ? high : low;
  // Negating in unsigned arithmetic keeps INT32_MIN well defined.
  uint32_t magnitude = bound < 0 ? 0u - static_cast<uint32_t>(bound) : static_cast<uint32_t>(bound);
  // Only the magnitude is converted to tenths of a millimetre, and the sign is reapplied
  // afterwards.
  auto tenths = static_cast<int32_t>(DeviceToUserUnits(kUnitTenthMm, magnitude, kInternalDpi));
  return bound < 0 ? -tenths : tenths;
}

int32_t CapsRawBound(SettingsContext* context, uint16_t item, int maximum) {
  int32_t low = 0;
  int32_t high = 0;
  // Failure returns 0xFFFF rather than -1.
  if (context == nullptr || GetItemRange(context, item, &low, &high) != 1) return 0xFFFF;
  // Only the low 16 bits are kept. For example, 70000 becomes 4464 and -1 becomes 0xFFFF.
  return static_cast<int32_t>(static_cast<uint32_t>(maximum != 0 ? high : low) & 0xFFFFu);
}

int32_t CapsTextLength(SettingsContext* context, uint16_t item) {
  if (context == nullptr) return 0;
  const uint8_t* node = FindItemControlNode(item, context);
  // Only controls whose base UI type is string have a maximum length.
  if (node == nullptr || BaseType(GetNodeRawUiType(node)) != kUiString) return 0;
  const uint8_t* record = GetNodeOptions(node);
  if (record == nullptr) return 0;
  int16_t length = LoadI16(record, kStrMaxLength);
  // A zero or negative stored length is reported as 0.
  return length > 0 ? length : 0;
}

// Returns 1 when the running API version is at least `version`.
int32_t CapsVersionAtLeast(int32_t version) { return GetApiVersion() >= version ? 1 : 0; }

int32_t CapsApiSwitch(SettingsContext* context, uint32_t mask) {
  if (context == nullptr) return 0;
  // A nonzero answer from HasApiFunc1Bits for `mask` is normalized to 1.
  return HasApiFunc1Bits(context, mask) != 0 ? 1 : 0;
}
