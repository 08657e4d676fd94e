// Device fonts, font cartridges and the substitution table as rows.
#include "description/description_fonts.h"

#include "context/library_memory.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/text_convert.h"

namespace {

// Converts an 8-bit name into a row's field: at most 31 characters and a
// terminator; an absent name leaves the field empty.
void PutName(WCHAR* field, const uint8_t* name) {
  if (name != nullptr) AnsiToWide(field, reinterpret_cast<const char*>(name), kFontNameChars);
}

// Shared by the device-font and cartridge lists: the header field at countField holds the entry
// count, and the field at listField links to an array of 8-byte entry links.
FontRow* ListFontIds(SettingsContext* context, int32_t* count, size_t listField, size_t countField) {
  const uint8_t* header = GetDescriptionHeader(context);
  // Without a header the caller's count is left as it was; every later failure stores 0.
  if (header == nullptr || count == nullptr) return nullptr;
  uint32_t entries = LoadU32(header, countField);
  const uint8_t* list = LoadLink(header, listField);
  FontRow* rows = nullptr;
  // Caps the allocation at INT32_MAX bytes, which also keeps the cast of the count below valid: at
  // 68 bytes a row, up to 31580641 entries pass.
  if (entries != 0 && list != nullptr && entries <= INT32_MAX / sizeof(FontRow)) {
    rows = static_cast<FontRow*>(AllocZero(entries * sizeof(FontRow)));
  }
  // Reached for a zero count, a null list, an oversized count or a failed allocation.
  if (rows == nullptr) {
    *count = 0;
    return nullptr;
  }
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* entry = LoadLink(list, i * 8);
    // A null entry link keeps its zero-filled row (id 0, empty name), which still counts toward
    // the total.
    if (entry == nullptr) continue;
    rows[i].id = LoadI32(entry, kFontId);
    PutName(rows[i].name, LoadLink(entry, kFontName));
  }
  *count = static_cast<int32_t>(entries);
  return rows;
}

// The first node of the item list whose stored type is exactly "FontTbl".
const uint8_t* FindFontTableNode(SettingsContext* context) {
  const uint8_t* header = GetDescriptionHeader(context);
  if (header == nullptr) return nullptr;
  for (const uint8_t* node = LoadLink(header, kHdrItemList); node != nullptr; node = LoadLink(node, kNodeNext)) {
    if (GetNodeRawUiType(node) == kUiFontTbl) return node;
  }
  return nullptr;
}

}  // namespace

FontRow* ListDeviceFonts(SettingsContext* context, int32_t* count) {
  return ListFontIds(context, count, kHdrDeviceFonts, kHdrDeviceFontCount);
}

FontRow* ListFontCartridges(SettingsContext* context, int32_t* count) {
  return ListFontIds(context, count, kHdrFontCartridge, kHdrFontCartridgeCount);
}

FontSubstitutionRow* ListFontTableEntries(SettingsContext* context, int32_t* count) {
  if (count == nullptr) return nullptr;
  // Takes the option list of the first FontTbl node; the loop then skips options whose pair count
  // is 0.
  const uint8_t* option = GetNodeOptions(FindFontTableNode(context));
  while (option != nullptr && LoadI32(option, kOptFontCount) == 0) option = GetNextOption(option);
  if (option == nullptr) return nullptr;
  int32_t pairs = LoadI32(option, kOptFontCount);
  // A negative count is refused, as is one above 16777215 rows of 128 bytes, which keeps the
  // allocation within INT32_MAX.
  if (pairs < 0 || static_cast<size_t>(pairs) > INT32_MAX / sizeof(FontSubstitutionRow)) return nullptr;
  auto* rows = static_cast<FontSubstitutionRow*>(AllocZero(static_cast<size_t>(pairs) * sizeof(FontSubstitutionRow)));
  if (rows == nullptr) return nullptr;
  // Two parallel arrays of 8-byte name links; when either is null, that column stays empty in
  // every row.
  const uint8_t* firsts = LoadLink(option, kOptFontFirst);
  const uint8_t* seconds = LoadLink(option, kOptFontSecond);
  for (int32_t i = 0; i < pairs; ++i) {
    if (firsts != nullptr) PutName(rows[i].first, LoadLink(firsts, static_cast<size_t>(i) * 8));
    if (seconds != nullptr) PutName(rows[i].second, LoadLink(seconds, static_cast<size_t>(i) * 8));
  }
  *count = pairs;
  return rows;
}
