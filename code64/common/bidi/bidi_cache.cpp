// The bidirectional-communication cache, the stored settings at open and
// the printer's function data.
#include "bidi/bidi_cache.h"

#include <cstring>
#include <string>

#include "files/stored_items.h"
#include "files/settings_files.h"
#include "bidi/bidi_session.h"
#include "context/context.h"
#include "context/library_ops.h"
#include "context/library_memory.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/ini_text_writer.h"
#include "files/settings_file_items.h"
#include "system/printer_data.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/text_convert.h"
#include "system/printer_names.h"

namespace {

// Keys written under the printer's section by this file; the first four below are the fixed
// entries of kFixedCacheKeys.
constexpr char16_t kBidiFlagKey[] = u"BidiFlag";
constexpr char16_t kBidiFuncKey[] = u"BidiFunc";
constexpr char16_t kBidiExFlagKey[] = u"BidiExFlag";
constexpr char16_t kTwoColorKey[] = u"xdmBidiFuncDataTwoColorPrint";
constexpr char16_t kFuncDataValue[] = u"BidiFuncData";
constexpr char16_t kPresetRefreshValue[] = u"PresetRefresh";
// Keys every cache section may keep besides item key names. GatherCacheKeyNames puts all eight
// first, so they always fit in the 1024 slots, and IsBidiCacheKey checks them before it needs a
// context.
constexpr const char16_t* kFixedCacheKeys[] = {u"KstVersion", u"KstMachine", u"KstLanguage", u"KstOSKind",
                                                kBidiFlagKey, kBidiFuncKey, kBidiExFlagKey, kTwoColorKey};
// Bit 0 of the first byte of printer data "BidiFuncData", the only bit UpdateBidiFuncData changes.
constexpr uint32_t kTwoColorBit = 0x1;
// Passed as the last argument of SaveChangedItems with block 2 when the loaded cache is saved on
// open.
constexpr uint32_t kSaveBlock2Forced = 0x80000001;
// Passed as the kind to LoadStoredItemsByKind when a context opens.
constexpr int kStoredItemsAll = -1;
// Buffer for a flag or "BidiFunc" text: a value from 0 to 255 needs at most three digits and a
// terminator.
constexpr uint32_t kValueChars = 16;
// The key list of a section is read into a buffer that starts here and
// doubles up to the limit.
constexpr uint32_t kKeyListStartChars = 16384;
// 4u << 20 is 4194304 characters; doubling from 16384 gives nine sizes to try (16384, 32768, …
// 4194304).
constexpr uint32_t kKeyListMaxChars = 4u << 20;
// Room for the key names of every cache item and the fixed keys, and the
// characters a cache value keeps when the section is written anew.
constexpr uint32_t kCacheKeyNameSlots = 1024;
// A longer value is cut to 1023 characters plus terminator when the section is rewritten.
constexpr uint32_t kCacheValueChars = 1024;
// Value types 16 to 47 name one bit of the item: bit = type - 16. Example: type 27 gives bit 11,
// so byte 1 with mask 0x08.
constexpr uint32_t kFirstBitType = 16;
constexpr uint32_t kLastBitType = 47;

// The cache path in a 520-byte block of the global heap.
class CachePath {
 public:
  // On a failed path build the first character is cleared, so ok() is false and every caller
  // returns 0 without touching the file.
  explicit CachePath(SettingsContext* context) : block_(AllocZero(MAX_PATH * sizeof(WCHAR))) {
    if (block_.get() != nullptr && !BuildBidiCachePath(path(), context)) path()[0] = 0;
  }
  bool ok() const { return block_.get() != nullptr && path()[0] != 0; }
  WCHAR* path() const { return static_cast<WCHAR*>(block_.get()); }

 private:
  ScopedMem block_;
};

// Only ASCII a–z are folded; every other character must match exactly.
WCHAR FoldCase(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

// The loop stops at the end of `a` or at the first mismatch; the keys match only when both end
// there. Example: "Bidi" against "BidiFlag" stops with b[4] == 'F', so false.
bool IsSameKey(const WCHAR* a, const WCHAR* b) {
  size_t i = 0;
  for (; a[i] != 0 && FoldCase(a[i]) == FoldCase(b[i]); ++i) {
  }
  return a[i] == 0 && b[i] == 0;
}

// Copies the item's bytes (only its bit, for a bit item) from the image
// into the same place of `kept`.
void TakeItem(SettingsContext* context, const SettingItem* row, BYTE* kept) {
  BYTE* address = GetItemAddress(context, row);
  // An item without an address keeps its snapshot value in `kept`.
  if (address == nullptr) return;
  // `kept` is a same-sized copy of the image, so the image offset places the item at the same spot
  // in it.
  size_t offset = static_cast<size_t>(address - context->image);
  uint32_t size = ItemSize(row->typeWord);
  uint32_t type = ItemValueType(row->typeWord);
  if (type >= kFirstBitType && type <= kLastBitType) {
    uint32_t bit = type - kFirstBitType;
    // A bit beyond the item's size is ignored.
    if (bit / 8 >= size) return;
    BYTE mask = static_cast<BYTE>(1u << (bit % 8));
    BYTE& target = kept[offset + bit / 8];
    // Only the one bit changes; other bits in the kept byte keep their snapshot values, so bit
    // items sharing a byte stay apart.
    target = static_cast<BYTE>((target & ~mask) | (address[bit / 8] & mask));
    return;
  }
  // Every other type copies the whole item.
  std::memcpy(kept + offset, address, size);
}

// Parses a whole decimal number from 0 to 255.
bool ParseByte(const WCHAR* text, uint32_t* value) {
  if (text[0] == 0) return false;
  uint32_t number = 0;
  for (size_t i = 0; text[i] != 0; ++i) {
    // i >= 3 rejects a fourth digit, so "0255" fails even though its value fits; "256" passes the
    // digit check and fails below.
    if (text[i] < u'0' || text[i] > u'9' || i >= 3) return false;
    number = number * 10 + static_cast<uint32_t>(text[i] - u'0');
  }
  if (number > 255) return false;
  *value = number;
  return true;
}

// The key is written under the printer's section; 1 is returned whatever WriteIniString gives.
int WriteCacheKey(SettingsContext* context, const WCHAR* key, const WCHAR* value) {
  CachePath cache(context);
  if (!cache.ok()) return 0;
  WriteIniString(GetPrinterName(context), key, value, cache.path());
  return 1;
}

// The key names of the cache items, gathered once per rewrite.
struct CacheKeyNames {
  // The pointers refer to the fixed constants or to strings from GetItemKeyName; no text is
  // copied.
  const WCHAR* names[kCacheKeyNameSlots] = {};
  uint32_t count = 0;
};

void GatherCacheKeyNames(SettingsContext* context, CacheKeyNames* out) {
  for (const char16_t* fixed : kFixedCacheKeys) out->names[out->count++] = fixed;
  for (SettingItem* row = context->items->rows; row < context->items->rows + context->items->count; ++row) {
    // When the slots are full, later cache items are not listed.
    if (out->count == kCacheKeyNameSlots) return;
    if (!IsCacheFileItem(context, row)) continue;
    const WCHAR* name = GetItemKeyName(context, row->id);
    if (name != nullptr) out->names[out->count++] = name;
  }
}

bool IsListedKey(const CacheKeyNames& names, const WCHAR* key) {
  for (uint32_t i = 0; i < names.count; ++i) {
    if (IsSameKey(key, names.names[i])) return true;
  }
  return false;
}

// Writes the section anew with its cache keys only (one rewrite of the
// file); nothing is written when every key is a cache key. False when the
// text cannot be built or written (the section is then deleted).
bool RewriteCacheSection(const WCHAR* path, const WCHAR* section, const WCHAR* keys, uint32_t length,
                         SettingsContext* context) {
  // Without an item table this returns false before anything is written or deleted.
  if (context->items == nullptr) return false;
  ScopedMem namesBlock(AllocZero(sizeof(CacheKeyNames)));
  ScopedMem valueBlock(AllocZero(kCacheValueChars * sizeof(WCHAR)));
  auto* names = static_cast<CacheKeyNames*>(namesBlock.get());
  auto* value = static_cast<WCHAR*>(valueBlock.get());
  if (names == nullptr || value == nullptr) {
    // A null key deletes the whole section.
    WriteIniString(section, nullptr, nullptr, path);
    return false;
  }
  GatherCacheKeyNames(context, names);
  bool foreign = false;
  // `keys` holds the key names one after another, each ending in a zero; the walk stops at an
  // empty name or at `length`.
  for (const WCHAR* key = keys; key < keys + length && key[0] != 0; key += std::char_traits<WCHAR>::length(key) + 1)
    foreign = foreign || !IsListedKey(*names, key);
  // With no foreign key the file is left untouched.
  if (!foreign) return true;

  IniSectionText text;
  uint32_t offset = 0;
  // The new section text is built in memory, header first; `offset` counts the bytes used so far.
  bool ok = InitIniSectionText(&text, kIniSectionTextStart) && AppendIniTextSection(&offset, section, &text);
  for (const WCHAR* key = keys; ok && key < keys + length && key[0] != 0;
       key += std::char_traits<WCHAR>::length(key) + 1) {
    if (!IsListedKey(*names, key)) continue;
    // Each kept value is read again from the file, cut to kCacheValueChars characters.
    ReadIniString(section, key, u"", value, kCacheValueChars, path);
    ok = AppendIniTextLine(&offset, key, value, &text) != 0;
  }
  // The whole section is replaced in a single write.
  ok = ok && WriteIniText(context, path, section, text.bytes, offset);
  FreeIniSectionText(&text);
  // Any failure deletes the section, so no foreign key is left behind in it.
  if (!ok) WriteIniString(section, nullptr, nullptr, path);
  return ok;
}

}  // namespace

bool IsBidiCacheKey(SettingsContext* context, const WCHAR* key) {
  if (key == nullptr || key[0] == 0) return false;
  for (const char16_t* fixed : kFixedCacheKeys) {
    if (IsSameKey(key, fixed)) return true;
  }
  if (context == nullptr || context->items == nullptr) return false;
  // Unlike GatherCacheKeyNames this walk has no slot limit, so every cache item is checked.
  for (SettingItem* row = context->items->rows; row < context->items->rows + context->items->count; ++row) {
    if (!IsCacheFileItem(context, row)) continue;
    const WCHAR* name = GetItemKeyName(context, row->id);
    if (name != nullptr && IsSameKey(key, name)) return true;
  }
  return false;
}

bool BuildBidiCachePath(WCHAR* buffer, SettingsContext* context) {
  return BuildWorkFolderPath(buffer, MAX_PATH, kBidiCacheFileName, context);
}

int ReadBidiCacheSection(const WCHAR* path, SettingsContext* context) {
  // A placeholder image is refused with 0 and nothing read.
  if (path == nullptr || context == nullptr || context->image == nullptr || IsImagePlaceholder(context->image))
    return 0;
  // The reader may take any item of the section; afterwards every item
  // but the cache items is put back as it was.
  uint32_t imageSize = GetSettingsImageSize();
  // Snapshot of the whole image, taken before the reader may change any item.
  ScopedMem kept(AllocZero(imageSize));
  if (kept.get() == nullptr) return 0;
  BYTE* keptImage = static_cast<BYTE*>(kept.get());
  std::memcpy(keptImage, context->image, imageSize);
  int result = GetLibraryOps()->readSettingsFile(context->printer, path, kTransferCache, context);
  // For each cache item the newly read value is copied into the snapshot; copying the snapshot
  // back then restores every other item to its earlier value.
  for (uint16_t i = 0; context->items != nullptr && i < context->items->count; ++i) {
    const SettingItem* row = &context->items->rows[i];
    if (IsCacheFileItem(context, row)) TakeItem(context, row, keptImage);
  }
  std::memcpy(context->image, keptImage, imageSize);
  // Runs after the image is restored; its result is not part of the returned value.
  ReadBidiIniFunc(path, context);
  return result;
}

int LoadBidiIniCache(SettingsContext* context) {
  CachePath cache(context);
  if (!cache.ok()) return 0;
  return ReadBidiCacheSection(cache.path(), context);
}

int ReadBidiIniFunc(const WCHAR* path, SettingsContext* context) {
  if (path == nullptr || context == nullptr) return 0;
  WCHAR text[kValueChars] = {};
  // A missing key reads as "0", so the flags are then set to 0.
  ReadIniString(GetPrinterName(context), kBidiFuncKey, u"0", text, kValueChars, path);
  uint32_t value = 0;
  if (!ParseByte(text, &value)) return 0;
  SetBidiFuncFlags(context, static_cast<uint8_t>(value));
  return 1;
}

int ReadBidiIniFuncFromFile(SettingsContext* context) {
  CachePath cache(context);
  if (!cache.ok()) return 0;
  return ReadBidiIniFunc(cache.path(), context);
}

int PruneBidiCacheSection(const WCHAR* path, const WCHAR* section, SettingsContext* context) {
  if (path == nullptr || section == nullptr) return 0;
  for (uint32_t chars = kKeyListStartChars; chars <= kKeyListMaxChars; chars *= 2) {
    ScopedMem block(AllocZero(static_cast<size_t>(chars) * sizeof(WCHAR)));
    auto* keys = static_cast<WCHAR*>(block.get());
    if (keys == nullptr) break;
    uint32_t length = ReadIniString(section, nullptr, u"", keys, chars, path);
    // A list that fills the buffer to within two characters may be cut short, so a larger buffer
    // is tried. Example: 16384 characters and a returned length of 16382 leads to a retry with
    // 32768.
    if (length + 2 >= chars) continue;
    return RewriteCacheSection(path, section, keys, length, context) ? 1 : 0;
  }
  // Reached when allocation fails or the list does not fit even 4194304 characters; the section is
  // deleted.
  WriteIniString(section, nullptr, nullptr, path);
  return 0;
}

int WriteBidiCacheFile(SettingsContext* context) {
  if (context == nullptr) return 0;
  CachePath cache(context);
  if (!cache.ok()) return 0;
  const WCHAR* section = GetPrinterName(context);
  // The save's result is returned; pruning and the Bidi keys below follow whatever it gives.
  int result = SaveSettingsFile(context->printer, cache.path(), kTransferCache, context);
  PruneBidiCacheSection(cache.path(), section, context);
  // "BidiFlag" = "1" is what IsBidiIniFlagSet checks before a cache is loaded on open.
  WriteIniString(section, kBidiFlagKey, u"1", cache.path());
  WCHAR func[kValueChars];
  FormatDecimalW(func, kValueChars, GetBidiFuncFlags(context));
  WriteIniString(section, kBidiFuncKey, func, cache.path());
  WriteIniString(section, kBidiExFlagKey, u"1", cache.path());
  return result;
}

int ClearBidiIniSection(SettingsContext* context) {
  CachePath cache(context);
  if (!cache.ok()) return 0;
  WriteIniString(GetPrinterName(context), nullptr, nullptr, cache.path());
  return 1;
}

int HasBidiIniFlag(SettingsContext* context) {
  CachePath cache(context);
  if (!cache.ok()) return 0;
  // A stored value of 7 reads the same as a missing key.
  return ReadIniInt(GetPrinterName(context), kBidiFlagKey, kBidiIniFlagAbsent, cache.path()) != kBidiIniFlagAbsent
             ? 1
             : 0;
}

int IsBidiIniFlagSet(SettingsContext* context) {
  CachePath cache(context);
  if (!cache.ok()) return 0;
  // A missing key reads as 0, so it counts as not set.
  return ReadIniInt(GetPrinterName(context), kBidiFlagKey, 0, cache.path()) != 0 ? 1 : 0;
}

int SetBidiIniFlag(SettingsContext* context, uint32_t flag) {
  return WriteCacheKey(context, kBidiFlagKey, flag != 0 ? u"1" : u"0");
}

int WriteBidiIniExFlag(SettingsContext* context, uint32_t flag) {
  return WriteCacheKey(context, kBidiExFlagKey, flag != 0 ? u"1" : u"0");
}

int WriteBidiIniFunc(SettingsContext* context, uint32_t value) {
  WCHAR text[kValueChars];
  // Only the low byte is kept. Example: 0x1A3 is written as "163", within ParseByte's range.
  FormatDecimalW(text, kValueChars, value & 0xff);
  return WriteCacheKey(context, kBidiFuncKey, text);
}

int ReadTwoColorIniFlag(SettingsContext* context, uint16_t id) {
  if (id != kItemBidiTwoColorPrint) return 0;
  CachePath cache(context);
  if (!cache.ok()) return 0;
  return ReadIniInt(GetPrinterName(context), kTwoColorKey, 0, cache.path()) != 0 ? 1 : 0;
}

int WriteTwoColorIniFlag(SettingsContext* context, uint16_t id, uint32_t value) {
  if (id != kItemBidiTwoColorPrint) return 0;
  return WriteCacheKey(context, kTwoColorKey, value != 0 ? u"1" : u"0");
}

int UpdateBidiFuncData(HANDLE printer, SettingsContext* /*context*/, uint16_t id, uint32_t value) {
  if (id != kItemBidiTwoColorPrint) return 0;
  BYTE bytes[4] = {};
  // A failed read starts from four zero bytes.
  if (!ReadPrinterData(printer, bytes, sizeof bytes, kFuncDataValue)) std::memset(bytes, 0, sizeof bytes);
  // Only bit 0 of the first byte changes; the other bits are written back as read.
  if (value != 0) {
    bytes[0] = static_cast<BYTE>(bytes[0] | kTwoColorBit);
  } else {
    bytes[0] = static_cast<BYTE>(bytes[0] & ~kTwoColorBit);
  }
  return WritePrinterDataBinary(printer, bytes, sizeof bytes, kFuncDataValue) ? 1 : 0;
}

int StoreBidiFuncData(SettingsContext* context, uint16_t id, uint32_t value) {
  if (context == nullptr) return 0;
  // The cache is used only outside mode 1 and while its two-colour flag is non-zero. Example:
  // cached "1" and value 0 writes "0", so the next call goes to printer data.
  if (GetServerClientMode(context) != 1 && ReadTwoColorIniFlag(context, id))
    return WriteTwoColorIniFlag(context, id, value);
  return UpdateBidiFuncData(context->printer, context, id, value);
}

int LoadStoredItemsAndBidiCache(SettingsContext* context) {
  if (context == nullptr) return 0;
  // Stored items load before the mode and flag checks, so they are read on every call with a
  // context.
  LoadStoredItemsByKind(context->printer, kStoredItemsAll, context);
  if (GetServerClientMode(context) == 1 || !IsBidiIniFlagSet(context)) return 0;
  LoadBidiIniCache(context);
  return 1;
}

int LoadStoredSettingsOnOpen(SettingsContext* context) {
  // Returns 1 whether or not the cache was read.
  if (LoadStoredItemsAndBidiCache(context) == 0) return 1;
  // When RewriteBidiFlag is true the loaded items are saved and the section deleted, so later
  // opens read no cache until a write sets "BidiFlag" again.
  if (RewriteBidiFlag(context)) {
    SaveChangedItems(context->printer, context, 2, kSaveBlock2Forced);
    ClearBidiIniSection(context);
  }
  return 1;
}

int RefreshCachedPrinterSettings(const WCHAR* path, const WCHAR* serverPrinterName, SettingsContext* context) {
  if (path == nullptr || serverPrinterName == nullptr || context == nullptr || context->work == nullptr) return 0;
  // Without "BidiFlag" in the server's section the local section is deleted and nothing is copied.
  if (ReadIniInt(serverPrinterName, kBidiFlagKey, kBidiIniFlagAbsent, path) == kBidiIniFlagAbsent) {
    ClearBidiIniSection(context);
    return 1;
  }
  WCHAR* name = context->work->printerName;
  WCHAR own[kPrinterNameChars];
  // The context's name is saved, then replaced by the server-side name for the read; it is
  // restored on both paths.
  std::memcpy(own, name, sizeof own);
  if (!CopyPathText(name, kPrinterNameChars, serverPrinterName)) {
    // A failed copy may have changed part of the buffer, so the saved name goes back.
    std::memcpy(name, own, sizeof own);
    return 0;
  }
  ReadBidiCacheSection(path, context);
  // The local name is back before WriteBidiCacheFile, so the copied answers are written under the
  // context's printer.
  std::memcpy(name, own, sizeof own);
  WriteBidiCacheFile(context);

  // A four-byte value whose first byte is 1.
  BYTE one[4] = {1, 0, 0, 0};
  WritePrinterDataBinary(context->printer, one, sizeof one, kPresetRefreshValue);
  const WCHAR* settingsFile = GetSettingsFilePath(context);
  // The settings file is marked only when its path starts with a drive letter.
  if (HasDriveLetter(settingsFile)) WriteIniString(name, kPresetRefreshValue, u"1", settingsFile);
  return 1;
}
