// Texts of the UI resource DLL with value decoration, scaled numbers and
// the bitmap-file test.
#include "outside/resource_strings.h"

#include <cstring>
#include <iterator>
#include <string>

#include "context/context.h"
#include "context/library_ops.h"
#include "context/library_memory.h"
#include "system/file_paths.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "items/units.h"
#include "modules/color_matching.h"
#include "modules/custom_paper.h"
#include "modules/feature_modules.h"
#include "context/model_functions.h"
#include "modules/module_list.h"
#include "system/languages.h"
#include "win/loader.h"
#include "items/item_ids.h"

namespace {

// Builds one table row: the resource string ID, the item or free-size slot it reads, and the
// decoration kind that AppendValueToResString switches on.
constexpr DecorationRow Row(uint32_t id, uint16_t item, uint32_t kind) { return {id, item, kind}; }

// These values are tested by DecoratePaperSize before any value is treated as an index into the
// user paper slots.
constexpr uint16_t kSlotCustomPaper = 256;  // items 340 and 341
constexpr uint16_t kSlotCustomPrint = 448;  // items 344 and 345

// clang-format off
constexpr DecorationRow kDecorations[] = {
    // Output tray names (wdmPrintPostTray1Name to wdmPrintPostTray9Name).
    Row(29, 1496, 1), Row(30, 1497, 1), Row(31, 1498, 1), Row(32, 1499, 1), Row(33, 1500, 1),
    Row(34, 1501, 1), Row(35, 1502, 1), Row(36, 1503, 1), Row(37, 1504, 1),
    Row(813, 1496, 1), Row(814, 1497, 1), Row(815, 1498, 1), Row(816, 1499, 1), Row(817, 1500, 1),
    Row(818, 1501, 1), Row(819, 1502, 1), Row(820, 1503, 1), Row(821, 1504, 1),
    Row(50017, 1496, 1), Row(50018, 1497, 1), Row(50019, 1498, 1), Row(50020, 1499, 1), Row(50021, 1500, 1),
    Row(50022, 1501, 1), Row(50023, 1502, 1), Row(50024, 1503, 1), Row(50025, 1504, 1),
    // User paper slots 0-9 and the two custom sizes.
    Row(109, 0, 2), Row(110, 1, 2), Row(111, 2, 2), Row(112, 3, 2), Row(113, 4, 2),
    Row(114, 5, 2), Row(115, 6, 2), Row(116, 7, 2), Row(117, 8, 2), Row(118, 9, 2),
    Row(752, kSlotCustomPaper, 2), Row(13379, kSlotCustomPaper, 2),
    Row(753, kSlotCustomPrint, 2), Row(13383, kSlotCustomPrint, 2),
    // Unit names.
    Row(153, 0, 3), Row(154, 0, 3),
    // Texts the feature modules fill in.
    Row(565, 0, 4), Row(566, 0, 4), Row(567, 0, 4), Row(568, 0, 4), Row(569, 0, 4), Row(570, 0, 4),
    Row(571, 0, 4), Row(572, 0, 4), Row(573, 0, 4), Row(574, 0, 4), Row(575, 0, 4), Row(576, 0, 4),
    Row(577, 0, 4), Row(578, 0, 4), Row(579, 0, 4), Row(580, 0, 4),
    // Custom size ranges: 13273 and 13274 lengths, 13275 and 13276 widths.
    Row(13273, 0, 5), Row(13274, 0, 5), Row(13275, 0, 5), Row(13276, 0, 5),
    // Custom media names (wdmCustomMedia1Name to wdmCustomMedia16Name).
    Row(13708, 1555, 6), Row(13709, 1556, 6), Row(13710, 1557, 6), Row(13711, 1558, 6),
    Row(13712, 1559, 6), Row(13713, 1560, 6), Row(13714, 1561, 6), Row(13715, 1562, 6),
    Row(13716, 1563, 6), Row(13717, 1564, 6), Row(13718, 1565, 6), Row(13719, 1566, 6),
    Row(13720, 1567, 6), Row(13721, 1568, 6), Row(13722, 1569, 6), Row(13723, 1570, 6),
    Row(0, 0, 0),
};
// clang-format on
constexpr int kDecorationRows = static_cast<int>(std::size(kDecorations)) - 1;
// There are 79 rows besides the all-zero terminator: 27 tray, 14 paper, 2 unit, 16 module, 4 range
// and 16 media rows. Adding a row means updating this count.
static_assert(kDecorationRows == 79);

// The notification code sent to every feature module for the module-filled texts.
constexpr uint32_t kNotifyDecorateText = 16;
// The three gates that DecorateMediaNameWith checks before it touches a media name.
constexpr uint32_t kFeatureMediaNames = 5;
constexpr uint32_t kModelFunctionMediaNames = 12;
constexpr uint32_t kModelFlagMediaNames = 1;

// Unit-name buffers hold this many characters plus the terminator.
constexpr int kUnitNameChars = 16;
// Media names are cut to 256 characters and converted through a buffer of this size.
constexpr int kMediaNameChars = 257;
// The sizes of the bitmap info header and file header that OpenBitmapFile expects.
constexpr int kBitmapInfoHeaderSize = 40;
constexpr int kBitmapFileHeaderSize = 14;
constexpr int kAnsiPathBytes = 260;

size_t Length(const WCHAR* text) { return std::char_traits<char16_t>::length(text); }

// Appends as much of `text` as fits in the buffer of `size` characters.
void Append(WCHAR* buffer, int size, std::u16string_view text) {
  // If the buffer is already full (at + 1 >= size), the call returns before `room` is used, so
  // text is only ever copied into free space. Example: size 10 holding "abc" gives room 6, so
  // "defghijk" appends "defghi".
  size_t at = Length(buffer);
  size_t room = static_cast<size_t>(size) - 1 - at;
  if (at + 1 >= static_cast<size_t>(size)) return;
  size_t n = text.size() < room ? text.size() : room;
  text.copy(buffer + at, n);
  buffer[at + n] = 0;
}

// Unlike Append, this discards the loaded resource text and keeps only the new text.
void Replace(WCHAR* buffer, int size, std::u16string_view text) {
  buffer[0] = 0;
  Append(buffer, size, text);
}

// Widens byte by byte. The shown callers pass only digits, signs, dots, spaces and parentheses.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string UnitName(SettingsContext* context) {
  WCHAR unit[kUnitNameChars + 1] = {};
  LoadResString(context, IsMetricUnits(context) ? kStringMillimetres : kStringInches, unit, kUnitNameChars, 0);
  return unit;
}

// "(w x l" in user units: one decimal in 0.1 mm, two in 0.01 inch.
std::u16string SizeText(SettingsContext* context, int32_t width, int32_t length) {
  // Example: width 2100 and length 2970 in metric give "(210.0 x 297.0". Inch values 850 and 1100
  // give "(8.50 x 11.00". A one-digit fraction such as 5 is padded to "05".
  bool metric = IsMetricUnits(context) != 0;
  int32_t scale = metric ? 10 : 100;
  auto number = [&](int32_t v) {
    std::string digits = std::to_string(v / scale);
    std::string fraction = std::to_string((v < 0 ? -v : v) % scale);
    if (!metric && fraction.size() < 2) fraction.insert(0, 1, '0');
    return digits + "." + fraction;
  };
  return Widen("(" + number(width) + " x " + number(length));
}

// Closes the size text as, for example, "(210.0 x 297.0" + unit name + ")". Then commas replace
// dots only after the last "(", so dots in a paper name are kept.
void FinishSizeText(SettingsContext* context, WCHAR* buffer, int size) {
  Append(buffer, size, UnitName(context));
  Append(buffer, size, u")");
  if (IsEuropeanLanguage(context)) LocalizeDecimalSeparator(buffer);
}

// Appends ":" and the tray item's text. The label is left unchanged when the item is missing or
// has no string.
void DecorateTrayName(SettingsContext* context, uint16_t item, WCHAR* buffer, int size) {
  SettingItem* row = FindItem(context, item);
  WCHAR name[kTextBufferChars] = {};
  if (row == nullptr || GetItemString(context, row, name) == nullptr) return;
  Append(buffer, size, u":");
  Append(buffer, size, name);
}

// Custom sizes come from the free-size width and length items. User slots come from the work area
// and are prefixed by the slot's own name.
void DecoratePaperSize(SettingsContext* context, uint16_t slotOrPaper, WCHAR* buffer, int size) {
  ContextWorkArea* work = context->work;
  if (slotOrPaper == kSlotCustomPaper || slotOrPaper == kSlotCustomPrint) {
    bool paper = slotOrPaper == kSlotCustomPaper;
    int32_t width = GetItemInUserUnits(context, paper ? kItemPaperFreeSizeWidth : kItemPrintFreeSizeWidth, 0);
    int32_t length = GetItemInUserUnits(context, paper ? kItemPaperFreeSizeLength : kItemPrintFreeSizeLength, 0);
    Append(buffer, size, SizeText(context, width, length));
  } else {
    // Without a work area, or with a slot number past the table, the label gets no size text at
    // all.
    if (work == nullptr || slotOrPaper >= kFreeSizeSlotCount) return;
    const FreeSizeSlot& slot = work->freeSizes[slotOrPaper];
    int32_t width = slot.width;
    int32_t length = slot.length;
    int32_t maximum = 0;
    int32_t minimum = 0;
    // The size is shown within the limits of its tray; limits that cannot
    // be read leave it.
    if (GetPaperSizeLimits(context, slot.tray, slot.orientation, &maximum, &minimum, 0)) {
      width = width > maximum ? maximum : (width < minimum ? minimum : width);
    }
    if (GetPaperSizeLimits(context, slot.tray, slot.orientation, &maximum, &minimum, 1)) {
      length = length > maximum ? maximum : (length < minimum ? minimum : length);
    }
    // The slot name is a fixed ANSI field. The extra character keeps the wide copy terminated even
    // when the field fills all its bytes.
    WCHAR name[kFreeSizeNameBytes + 1] = {};
    AnsiFieldToWide(name, slot.userName, kFreeSizeNameBytes);
    Replace(buffer, size, name);
    Append(buffer, size,
           SizeText(context, GetItemInUserUnits(context, 0, width), GetItemInUserUnits(context, 0, length)));
  }
  FinishSizeText(context, buffer, size);
}

// Fills the two "%s" of the loaded format; every other character stays as
// it is, so a format text never reads arguments it does not have.
void FillTwoTexts(WCHAR* buffer, int size, const std::u16string& first, const std::u16string& second) {
  // Example: the format "%s to %s" with "10" and "200" gives "10 to 200". A "%d" or a third "%s"
  // is copied literally.
  std::u16string format(buffer);
  std::u16string out;
  int used = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's' && used < 2) {
      out += used == 0 ? first : second;
      ++used;
      ++i;
    } else {
      out += format[i];
    }
  }
  Replace(buffer, size, out);
}

// When the dialog has no custom-size items, both places get zero in the unit's form ("0" or
// "0.00"). When the limits cannot be read, the format is left unfilled.
void DecorateSizeRange(SettingsContext* context, uint32_t stringId, WCHAR* buffer, int size) {
  bool metric = IsMetricUnits(context) != 0;
  uint16_t trayItem = 0;
  uint16_t orientItem = 0;
  if (!GetCustomSizeItems(context, context->dialogId, &trayItem, &orientItem)) {
    const char16_t* zero = metric ? u"0" : u"0.00";
    FillTwoTexts(buffer, size, zero, zero);
    return;
  }
  // Strings 13273 and 13274 take the length limits; the others take the width limits.
  int isLength = stringId == 13273 || stringId == 13274 ? 1 : 0;
  int32_t maximum = 0;
  int32_t minimum = 0;
  if (!GetCustomSizeLimits(context, context->dialogId, isLength, &maximum, &minimum)) return;
  auto text = [&](int32_t v) {
    WCHAR number[kScaledNumberChars] = {};
    FormatScaledNumber(number, metric ? 10 : 100, GetItemInUserUnits(context, 0, v), context);
    std::u16string s(number);
    // Metric limits drop a trailing ".0": 210 in 0.1 mm formats as "21.0" (or "21,0" in European
    // languages) and is shown as "21". "21.5" is kept.
    if (metric && s.size() >= 2 && s.back() == u'0') s.resize(s.size() - 2);
    return s;
  };
  FillTwoTexts(buffer, size, text(minimum), text(maximum));
}

// The ranges of bytes that the truncation loop treats as the first byte of a two-byte character.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

// The default trims the name to the caller's buffer in bytes.
void DecorateMediaName(SettingsContext* context, uint16_t item, WCHAR* buffer, int size) {
  DecorateMediaNameWith(context, item, buffer, size, MediaNameFit::kBufferBytes);
}

void DecorateMediaNameWith(SettingsContext* context, uint16_t item, WCHAR* buffer, int size, MediaNameFit fit) {
  if (context == nullptr || buffer == nullptr || size <= 0) return;
  // Media names are decorated only when the library feature, the model function and the model flag
  // all allow it; otherwise the label is untouched.
  if (!IsLibraryFeatureEnabled(context, kFeatureMediaNames, 0) || !HasModelFunction(kModelFunctionMediaNames) ||
      !HasModelFlag(context, kModelFlagMediaNames)) {
    return;
  }
  SettingItem* row = FindItem(context, item);
  WCHAR name[kTextBufferChars] = {};
  if (row == nullptr || GetItemString(context, row, name) == nullptr) return;
  // The name is capped at 256 characters before conversion. An empty name leaves the label as
  // loaded.
  name[kMediaNameChars - 1] = 0;
  if (name[0] == 0) return;
  char ansi[kMediaNameChars] = {};
  WideToAnsi(ansi, name, kMediaNameChars);
  size_t length = std::strlen(ansi);
  // Example with size 5: "ABC" followed by a two-byte character keeps "ABC", because the pair
  // would need bytes 4 and 5. "AB" followed by a pair and then "C" keeps the first four bytes.
  if (fit == MediaNameFit::kBufferBytes && length >= static_cast<size_t>(size)) {
    // Keep at most size - 1 bytes, never half a double-byte character.
    size_t kept = 0;
    while (kept < length) {
      size_t step = IsLeadByte(static_cast<unsigned char>(ansi[kept])) ? 2 : 1;
      if (kept + step > static_cast<size_t>(size) - 1) break;
      kept += step;
    }
    ansi[kept] = 0;
  }
  WCHAR wide[kMediaNameChars] = {};
  AnsiToWide(wide, ansi, kMediaNameChars);
  Replace(buffer, size, wide);
}

// The count excludes the terminating all-zero row.
const DecorationRow* GetDecorationTable(int* count) {
  if (count != nullptr) *count = kDecorationRows;
  return kDecorations;
}

// The module is loaded once per context and cached there. Later calls return the same handle until
// FreeResourceDlls clears it.
HMODULE LoadResourceDll(SettingsContext* context) {
  if (context == nullptr) return nullptr;
  if (context->resourceModule != nullptr) return context->resourceModule;
  const WCHAR* path = GetResourceDllPath(context);
  if (path == nullptr || path[0] == 0) return nullptr;
  context->resourceModule = LoadLibraryW(path);
  return context->resourceModule;
}

// Both fields are nulled, so the next LoadResourceDll loads the module again.
void FreeResourceDlls(SettingsContext* context) {
  if (context == nullptr) return;
  if (context->resourceModule != nullptr) FreeLibrary(context->resourceModule);
  if (context->secondModule != nullptr) FreeLibrary(context->secondModule);
  context->resourceModule = nullptr;
  context->secondModule = nullptr;
}

// Returns the final length in characters. When the string is missing from the DLL, decoration
// still runs on an empty buffer. When no module loads, the buffer is empty and 0 is returned.
int LoadResString(SettingsContext* context, uint32_t stringId, WCHAR* buffer, int size, int decorate) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  HMODULE module = LoadResourceDll(context);
  if (module == nullptr) return 0;
  if (LoadStringW(module, stringId, buffer, size) <= 0) buffer[0] = 0;
  if (decorate != 0) AppendValueToResString(context, stringId, buffer, size);
  return static_cast<int>(Length(buffer));
}

// ID 0 is rejected because the terminator row carries it. The first matching row wins, so the
// order of duplicate IDs matters.
void AppendValueToResString(SettingsContext* context, uint32_t stringId, WCHAR* buffer, int size) {
  if (context == nullptr || buffer == nullptr || size <= 0 || stringId == 0) return;
  const DecorationRow* row = nullptr;
  for (int i = 0; i < kDecorationRows; ++i) {
    if (kDecorations[i].stringId == stringId) {
      row = &kDecorations[i];
      break;
    }
  }
  if (row == nullptr) return;
  switch (row->kind) {
    case kDecorateTrayName:
      DecorateTrayName(context, row->itemOrSlot, buffer, size);
      break;
    case kDecoratePaperSize:
      DecoratePaperSize(context, row->itemOrSlot, buffer, size);
      break;
    case kDecorateUnitName: {
      WCHAR unit[kUnitNameChars + 1] = {};
      LoadResString(context, IsMetricUnits(context) ? kStringMillimetres : kStringInches, unit, kUnitNameChars, 0);
      Replace(buffer, size, unit);
      break;
    }
    // Modules get the string ID, the buffer and its size in characters, and may rewrite the buffer
    // in place.
    case kDecorateByModules: {
      CmmTextRequest request = {stringId, buffer, static_cast<uint64_t>(size)};
      BroadcastModuleNotify(context, kNotifyDecorateText, &request);
      break;
    }
    case kDecorateSizeRange:
      DecorateSizeRange(context, stringId, buffer, size);
      break;
    case kDecorateMediaName:
      // The call goes through the library's operation table rather than calling DecorateMediaName
      // directly.
      GetLibraryOps()->decorateMediaName(context, row->itemOrSlot, buffer, size);
      break;
    default:
      break;
  }
}

WCHAR* FormatScaledNumber(WCHAR* buffer, uint32_t scale, int32_t value, SettingsContext* context) {
  if (buffer == nullptr) return nullptr;
  // A negative value is written as sign and magnitude, whether or not a
  // size item is being edited.
  bool minus = value < 0;
  // Negating in 64 bits keeps INT32_MIN from overflowing.
  int64_t magnitude = minus ? -static_cast<int64_t>(value) : value;
  int decimals = 0;
  // Counts the decimal places as the number of times scale divides by 10 before reaching 1. For
  // example, 100 gives 2.
  for (uint32_t s = scale; s > 1; s /= 10) ++decimals;
  std::string text;
  // Between one and four decimals are written as integer.fraction, with the fraction zero-padded.
  // Example: scale 100 and value -1205 give "-12.05". A scale of 1, or more than four decimals,
  // prints the whole magnitude unscaled.
  if (decimals >= 1 && decimals <= 4) {
    std::string fraction = std::to_string(magnitude % scale);
    if (fraction.size() < static_cast<size_t>(decimals)) fraction.insert(0, decimals - fraction.size(), '0');
    text = std::to_string(magnitude / scale) + "." + fraction;
  } else {
    text = std::to_string(magnitude);
  }
  if (minus) text.insert(0, 1, '-');
  std::u16string wide = Widen(text);
  // The text is cut to kScaledNumberChars - 1 characters. This means the buffer must hold at least
  // kScaledNumberChars.
  size_t n = wide.size() < kScaledNumberChars - 1 ? wide.size() : kScaledNumberChars - 1;
  wide.copy(buffer, n);
  buffer[n] = 0;
  if (context != nullptr && IsEuropeanLanguage(context)) LocalizeDecimalSeparator(buffer);
  return buffer;
}

void LocalizeDecimalSeparator(WCHAR* text) {
  if (text == nullptr) return;
  size_t length = Length(text);
  for (size_t i = length; i > 0; --i) {
    if (text[i - 1] == u'(') break;
    if (text[i - 1] == u'.') text[i - 1] = u',';
  }
}

// Reads the 14-byte file header plus the 4-byte size field of the info header, and accepts only an
// info header of 40 bytes. On success the handle stays open for the caller to close. Any failure
// leaves *file at HFILE_ERROR.
int OpenBitmapFile(const WCHAR* path, HFILE* file) {
  if (file != nullptr) *file = HFILE_ERROR;
  if (path == nullptr || file == nullptr) return 0;
  char ansi[kAnsiPathBytes] = {};
  WideToAnsi(ansi, path, kAnsiPathBytes);
  if (std::strlen(ansi) + 1 >= kAnsiPathBytes) return 0;  // a path cut short would open another file
  HFILE handle = _lopen(ansi, OF_READ);
  if (handle == HFILE_ERROR) return 0;
  BYTE header[kBitmapFileHeaderSize + 4] = {};
  uint32_t infoSize = 0;
  if (_lread(handle, header, sizeof header) == sizeof header) {
    std::memcpy(&infoSize, header + kBitmapFileHeaderSize, sizeof infoSize);
  }
  // A short read leaves infoSize at 0, so a truncated file is closed and rejected here.
  if (infoSize != kBitmapInfoHeaderSize) {
    _lclose(handle);
    return 0;
  }
  *file = handle;
  return 1;
}
