// Setting items: lookup, typed access, option maps, texts, change word.
#include "items/items.h"

#include <cstring>
#include <string>

#include "context/context.h"
#include "context/library_ops.h"
#include "items/name_tables.h"
#include "items/settings_image.h"
#include "items/text_convert.h"
#include "items/item_ids.h"

namespace {

// Ids above this base sit after the gap row in the table: id 10000 + n is at index gap + n,
// counting from 1.
constexpr uint16_t kHighIdBase = 10000;
// Clearing any of these top four bits also clears them in every snapshot change word.
constexpr uint32_t kSnapshotClearBits = 0xF0000000;
// Bits in this low half replace the word's previous low half, while higher bits accumulate.
constexpr uint32_t kLowChangeBits = 0xFFFF;
constexpr int kResStringAppend = 1;

// ---- Lookup.

// Index of the first row whose id does not follow the id of the row before
// it: the row of item 10001.
uint32_t ComputeGapIndex(const SettingItemTable* table) {
  // The rows must be sorted ascending; a table with no break in its ids gives count, which sends
  // every high id to SearchRows.
  for (uint32_t i = 1; i < table->count; ++i) {
    if (table->rows[i].id != table->rows[i - 1].id + 1) return i;
  }
  return table->count;
}

uint32_t GapIndex(const SettingItemTable* table) {
  // Every table is a copy of the template, so one value serves the process.
  static const uint32_t gap = ComputeGapIndex(table);
  return gap;
}

// A lower-bound binary search over ascending ids; it returns null when the id is absent.
SettingItem* SearchRows(const SettingItemTable* table, uint16_t id) {
  uint32_t low = 0;
  uint32_t high = table->count;
  while (low < high) {
    // This cannot overflow, because count is a uint16_t widened to 32 bits.
    uint32_t middle = (low + high) / 2;
    if (table->rows[middle].id < id) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < table->count && table->rows[low].id == id ? &table->rows[low] : nullptr;
}

// ---- Value types.

bool IsBitType(uint32_t code) { return code >= kTypeFirstBit && code <= kTypeLastBit; }
// Texts (7, 10, 11 in the table; 8, 13-15 unused) are stored and read as
// texts; 9, 12 and the other unused codes are copied but not texts.
bool IsTextType(uint32_t code) {
  return code == kTypePassword || code == 8 || code == kTypeAnsiText || code == kTypeWideText ||
         (code >= 13 && code <= 15);
}

// Bytes a value of the type needs inside its field.
uint32_t NeededBytes(uint32_t code) {
  // Returns 0 for text, block and unused codes, which IsNumberItem takes to mean "not a number."
  switch (code) {
    case kTypeS8:
    case kTypeU8:
      return 1;
    case kTypeS16:
    case kTypeU16:
      return 2;
    case kTypeI32:
    case kTypeU32:
      return 4;
    default:
      // A bit type needs up to and including the byte that holds its bit: code 27 is bit 11, byte
      // 1, so 2 bytes.
      return IsBitType(code) ? (code - kTypeFirstBit) / 8 + 1 : 0;
  }
}

// ---- Addresses.

// The item's place in a whole image, or null when its block is 0, the
// block or the item is not wholly inside the image, or the field is too
// small for its type.
BYTE* ItemAddressIn(BYTE* image, const SettingItem* row) {
  if (image == nullptr || row == nullptr) return nullptr;
  uint32_t block = ItemBlock(row->typeWord);
  BYTE* base = GetImageBlock(image, block);
  if (base == nullptr) return nullptr;
  uint32_t size = ItemSize(row->typeWord);
  // A field too small for its type is refused; for example, a U32 in a 2-byte field.
  if (NeededBytes(ItemValueType(row->typeWord)) > size) return nullptr;
  // The sum is widened to 64 bits so a large offset cannot wrap past the block size check.
  if (static_cast<uint64_t>(row->offset) + size > GetDataBlockSize(block)) return nullptr;
  return base + row->offset;
}

// The template's placeholder image is shared and read-only: nothing is
// written to it.
BYTE* WritableAddressIn(BYTE* image, const SettingItem* row) {
  if (IsImagePlaceholder(image)) return nullptr;
  return ItemAddressIn(image, row);
}

BYTE* SavedImage(const SettingsContext* context) {
  return context != nullptr && context->work != nullptr ? context->work->savedCopy : nullptr;
}

BYTE* ShadowImage(const SettingsContext* context) {
  return context != nullptr && context->work != nullptr ? context->work->shadowCopy : nullptr;
}

// ---- Encoding.

// Bit items of the second to fourth byte become bits of that byte: returns
// the byte's index in the field and leaves a bit type of one byte in `code`.
size_t SplitBitType(uint32_t& code) {
  // Example: code 27 gives byte 1 and leaves code 19, which is bit 3 of that byte.
  if (!IsBitType(code)) return 0;
  size_t byte = (code - kTypeFirstBit) / 8;
  code -= static_cast<uint32_t>(8 * byte);
  return byte;
}

ULONG_PTR DecodeValue(const BYTE* address, uint32_t typeWord) {
  if (address == nullptr) return 0;
  uint32_t code = ItemValueType(typeWord);
  address += SplitBitType(code);
  switch (code) {
    case kTypeS8:
      // The value is sign-extended only to 32 bits and then widened as unsigned, so an S8 of -1
      // reads as 0xFFFFFFFF.
      return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(LoadU8(address, 0))));
    case kTypeS16:
      return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(LoadU16(address, 0))));
    case kTypeI32:
    case kTypeU32:
      return LoadU32(address, 0);
    case kTypeU8:
      return LoadU8(address, 0);
    case kTypeU16:
      return LoadU16(address, 0);
    default:
      if (IsBitType(code)) return (LoadU8(address, 0) >> (code - kTypeFirstBit)) & 1;
      // Texts and blocks read as the field's own address, not a copy of it.
      return reinterpret_cast<ULONG_PTR>(address);
  }
}

// The address must be non-null; every caller here passes an address already checked by
// ItemAddressIn.
void EncodeValue(BYTE* address, uint32_t typeWord, ULONG_PTR value) {
  uint32_t code = ItemValueType(typeWord);
  BYTE* target = address + SplitBitType(code);
  switch (code) {
    case kTypeS8:
    case kTypeU8:
      // Wider values are truncated to the field's width.
      StoreU8(target, 0, static_cast<uint8_t>(value));
      return;
    case kTypeS16:
    case kTypeU16:
      StoreU16(target, 0, static_cast<uint16_t>(value));
      return;
    case kTypeI32:
    case kTypeU32:
      StoreU32(target, 0, static_cast<uint32_t>(value));
      return;
    default:
      break;
  }
  if (IsBitType(code)) {
    uint8_t mask = static_cast<uint8_t>(1u << (code - kTypeFirstBit));
    uint8_t byte = LoadU8(target, 0);
    // Only the one bit changes; the other seven bits of the byte are kept.
    StoreU8(target, 0, value != 0 ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask));
    return;
  }
  // Texts and blocks: the value is the address of a source of the field's
  // full size, or 0 to clear the field.
  uint32_t size = ItemSize(typeWord);
  if (value == 0) {
    std::memset(address, 0, size);
  } else {
    // The source is copied as the field's full size; memmove allows it to overlap the field.
    std::memmove(address, reinterpret_cast<const void*>(value), size);
  }
}

// ---- Option maps.

bool UsesSecondList(SettingsContext* context, const SettingItem* row) {
  // Second list: N-up and duplex in landscape, punch and staple when the library reports the page
  // as rotated.
  switch (row->id) {
    case kItemNupType:
    case kItemDuplexType:
      return GetItemValue(context, kItemOrientation) == kLandscape;
    case kItemPunchType:
    case kItemStapleType:
      return GetLibraryOps()->isPageRotated(context) != 0;
    default:
      return false;
  }
}

// The list the mapping uses; null when the row has no map.
const OptionMapEntry* SelectOptionList(SettingsContext* context, const SettingItem* row) {
  if (row == nullptr || row->extra == nullptr || row->extra->optionMap == nullptr) return nullptr;
  const OptionMapEntry* first = row->extra->optionMap;
  if (!UsesSecondList(context, row)) return first;
  const OptionMapEntry* end = first;
  while (end->code != kOptionListEnd) ++end;
  // The end entry's reserved field says whether a second list follows; without one, the first list
  // serves even in the turned case.
  return end->reserved == 1 ? end + 1 : first;
}

// The map's list other than `list`: the second when `list` is the first
// and a second follows it, else the first; null when the map has one list.
const OptionMapEntry* OtherOptionList(const SettingItem* row, const OptionMapEntry* list) {
  if (row == nullptr || row->extra == nullptr || row->extra->optionMap == nullptr) return nullptr;
  const OptionMapEntry* first = row->extra->optionMap;
  const OptionMapEntry* end = first;
  while (end->code != kOptionListEnd) ++end;
  if (end->reserved != 1) return nullptr;
  return list == first ? end + 1 : first;
}

const OptionMapEntry* FindCodeEntry(const OptionMapEntry* list, ULONG_PTR code) {
  for (const OptionMapEntry* e = list; e != nullptr && e->code != kOptionListEnd; ++e) {
    // The code is compared in its low 16 bits.
    if (e->code == static_cast<uint16_t>(code)) return e;
  }
  return nullptr;
}

const OptionMapEntry* FindValueEntry(const OptionMapEntry* list, ULONG_PTR value) {
  for (const OptionMapEntry* e = list; e != nullptr && e->code != kOptionListEnd; ++e) {
    // Entries whose code is kNoOption are skipped, so such a value maps to no option and passes
    // through unchanged.
    if (e->value == static_cast<uint32_t>(value) && e->code != kNoOption) return e;
  }
  return nullptr;
}

// ---- Wide fields.

size_t WideFieldChars(uint32_t size) { return size / sizeof(WCHAR); }

}  // namespace

// ---- Lookup.

SettingItem* FindItem(const SettingsContext* context, uint16_t id) {
  if (context == nullptr || context->items == nullptr || context->items->rows == nullptr || id == 0) {
    return nullptr;
  }
  const SettingItemTable* table = context->items;
  uint32_t index = id;
  // Example: the template holds 1-1600 then 10001, so the gap is 1600 and id 10005 gives index
  // 1605, which is row 1604.
  if (id > kHighIdBase) index = id + GapIndex(table) - kHighIdBase;
  // The direct index is checked against the row's id, so a slot holding another id yields null
  // rather than a wrong row.
  if (index <= table->count) {
    SettingItem* row = &table->rows[index - 1];
    // Ids 1601-2042 land on the rows of 10001-10442: they name no item.
    return row->id == id ? row : nullptr;
  }
  // This is reached only for indexes past count, for example id 10500, or ids 2043-9999; these are
  // searched and normally missed.
  return SearchRows(table, id);
}

SettingItem* FindItemByKey(const SettingsContext* context, uint16_t nameKey) {
  if (context == nullptr || context->items == nullptr || nameKey == 0) return nullptr;
  // The live rows are searched first; the static name table is consulted only when no row carries
  // the key.
  for (uint16_t i = 0; i < context->items->count; ++i) {
    if (context->items->rows[i].nameKey == nameKey) return &context->items->rows[i];
  }
  const ItemNameEntry* name = FindItemNameByKey(nameKey);
  if (name == nullptr || name->itemId == 0) return nullptr;
  return FindItem(context, name->itemId);
}

const WCHAR* GetItemKeyName(const SettingsContext* context, uint16_t id) {
  SettingItem* row = FindItem(context, id);
  if (row == nullptr || row->extra == nullptr) return nullptr;
  return row->extra->keyName;
}

// ---- Typed access by row.

BYTE* GetItemAddress(const SettingsContext* context, const SettingItem* row) {
  return ItemAddressIn(GetSettingsImage(context), row);
}

BYTE* GetSavedItemAddress(const SettingsContext* context, const SettingItem* row) {
  return ItemAddressIn(SavedImage(context), row);
}

BYTE* GetShadowItemAddress(const SettingsContext* context, const SettingItem* row) {
  return ItemAddressIn(ShadowImage(context), row);
}

ULONG_PTR ReadItemValue(const SettingsContext* context, const SettingItem* row) {
  return row != nullptr ? DecodeValue(GetItemAddress(context, row), row->typeWord) : 0;
}

const BYTE* GetItemAddressIn(const BYTE* image, const SettingItem* row) {
  return ItemAddressIn(const_cast<BYTE*>(image), row);
}

ULONG_PTR ReadItemValueIn(const BYTE* image, const SettingItem* row) {
  return row != nullptr ? DecodeValue(GetItemAddressIn(image, row), row->typeWord) : 0;
}

ULONG_PTR ReadSavedItemValue(const SettingsContext* context, const SettingItem* row) {
  return row != nullptr ? DecodeValue(GetSavedItemAddress(context, row), row->typeWord) : 0;
}

ULONG_PTR ReadShadowItemValue(const SettingsContext* context, const SettingItem* row) {
  return row != nullptr ? DecodeValue(GetShadowItemAddress(context, row), row->typeWord) : 0;
}

uint32_t WriteItemValue(SettingsContext* context, SettingItem* row, ULONG_PTR value) {
  BYTE* address = WritableAddressIn(GetSettingsImage(context), row);
  // Nothing is written to the template placeholder image, outside the block, or without a work
  // area.
  if (address == nullptr || context->work == nullptr) return 0;
  EncodeValue(address, row->typeWord, value);
  // The two write-state bits are replaced by kStateWritten; the group bits are kept.
  row->stateGroup = (row->stateGroup & ~kStateWriteMask) | kStateWritten;
  context->work->modified = 1;
  // Under zoom scaling, a horizontal scale write is mirrored into the vertical scale; the nested
  // write is for item 90, so it does not recurse further.
  if (row->id == kItemScaleH && GetItemValue(context, kItemScaleType) == kScaleTypeZoom) {
    SetItemValue(context, kItemScaleV, value);
  }
  // Returns the resulting change word, or 0 when the row notifies nothing.
  uint32_t bits = static_cast<uint32_t>(row->notifyMask & kWriteNotifyMask);
  return bits != 0 ? AddChangeBits(context, bits) : 0;
}

bool IsNumberItem(const SettingItem* row) {
  return row != nullptr && NeededBytes(ItemValueType(row->typeWord)) != 0;
}

int SetItemNumber(SettingsContext* context, SettingItem* row, uint32_t value) {
  // Every condition WriteItemValue would fail on is checked first, so a 1 here means the value was
  // written.
  if (!IsNumberItem(row) || context == nullptr || WritableAddressIn(GetSettingsImage(context), row) == nullptr ||
      context->work == nullptr) {
    return 0;
  }
  WriteItemValue(context, row, value);
  return 1;
}

int WriteSavedItemValue(SettingsContext* context, const SettingItem* row, ULONG_PTR value) {
  // The saved image gets no state bits, no modified flag and no change bits.
  BYTE* address = WritableAddressIn(SavedImage(context), row);
  if (address == nullptr) return 0;
  EncodeValue(address, row->typeWord, value);
  return 1;
}

// ---- By id.

ULONG_PTR GetItemValue(const SettingsContext* context, uint16_t id, SettingItem** rowOut) {
  SettingItem* row = FindItem(context, id);
  if (rowOut != nullptr) *rowOut = row;
  return ReadItemValue(context, row);
}

ULONG_PTR GetSavedItemValue(const SettingsContext* context, uint16_t id, SettingItem** rowOut) {
  SettingItem* row = FindItem(context, id);
  if (rowOut != nullptr) *rowOut = row;
  return ReadSavedItemValue(context, row);
}

ULONG_PTR GetShadowItemValue(const SettingsContext* context, uint16_t id, SettingItem** rowOut) {
  SettingItem* row = FindItem(context, id);
  if (rowOut != nullptr) *rowOut = row;
  return ReadShadowItemValue(context, row);
}

ULONG_PTR GetOptionById(SettingsContext* context, uint16_t id, SettingItem** rowOut) {
  SettingItem* row = FindItem(context, id);
  if (rowOut != nullptr) *rowOut = row;
  return GetItemOption(context, row);
}

uint32_t SetItemValue(SettingsContext* context, uint16_t id, ULONG_PTR value) {
  SettingItem* row = FindItem(context, id);
  return row != nullptr ? WriteItemValue(context, row, value) : 0;
}

int SetSavedItemValue(SettingsContext* context, uint16_t id, ULONG_PTR value) {
  SettingItem* row = FindItem(context, id);
  return row != nullptr ? WriteSavedItemValue(context, row, value) : 0;
}

uint32_t SetOptionById(SettingsContext* context, uint16_t id, ULONG_PTR code) {
  SettingItem* row = FindItem(context, id);
  return row != nullptr ? SetItemOption(context, row, code) : 0;
}

uint32_t SetItemOptionOrText(SettingsContext* context, uint16_t id, ULONG_PTR value) {
  SettingItem* row = FindItem(context, id);
  if (row == nullptr) return 0;
  uint32_t code = ItemValueType(row->typeWord);
  // For text items, the value is taken as a resource string id: the string is loaded into the
  // shared work buffer and stored, and 0 is returned, not a change word.
  if (IsTextType(code) && context->work != nullptr) {
    WCHAR* text = context->work->textBuffer;
    GetLibraryOps()->loadResString(context, static_cast<uint32_t>(value), text, kTextBufferChars, kResStringAppend);
    SetItemString(context, row, text);
    return 0;
  }
  return SetItemOption(context, row, value);
}

// ---- Option maps.

ULONG_PTR GetItemOption(SettingsContext* context, const SettingItem* row) {
  if (row == nullptr) return 0;
  return MapValueToOption(context, row, ReadItemValue(context, row));
}

uint32_t SetItemOption(SettingsContext* context, SettingItem* row, ULONG_PTR code) {
  if (row == nullptr) return 0;
  return WriteItemValue(context, row, MapOptionToValue(context, row, code));
}

ULONG_PTR MapValueToOption(SettingsContext* context, const SettingItem* row, ULONG_PTR value) {
  const OptionMapEntry* entry = FindValueEntry(SelectOptionList(context, row), value);
  // A value missing from the selected list is returned as its own code.
  return entry != nullptr ? entry->code : value;
}

ULONG_PTR MapValueToOtherOption(SettingsContext* context, const SettingItem* row, ULONG_PTR value) {
  const OptionMapEntry* entry = FindValueEntry(OtherOptionList(row, SelectOptionList(context, row)), value);
  return entry != nullptr ? entry->code : value;
}

int IsValueInOptionMap(SettingsContext* context, const SettingItem* row, ULONG_PTR value) {
  return FindValueEntry(SelectOptionList(context, row), value) != nullptr ? 1 : 0;
}

ULONG_PTR MapOptionToValue(SettingsContext* context, const SettingItem* row, ULONG_PTR code) {
  const OptionMapEntry* list = SelectOptionList(context, row);
  if (const OptionMapEntry* entry = FindCodeEntry(list, code)) return entry->value;
  // A code of the map's other list (an option's upright picture while the
  // page is turned, or its turned one on an upright page) names the same
  // value; it is never stored as a value of its own.
  if (const OptionMapEntry* entry = FindCodeEntry(OtherOptionList(row, list), code)) return entry->value;
  // A code found in neither list is stored as the value itself.
  return code;
}

// ---- Texts.

BYTE* GetItemString(const SettingsContext* context, const SettingItem* row, WCHAR* buffer) {
  if (context == nullptr || row == nullptr || buffer == nullptr) return nullptr;
  BYTE* address = GetItemAddress(context, row);
  if (address == nullptr) return nullptr;
  uint32_t code = ItemValueType(row->typeWord);
  uint32_t size = ItemSize(row->typeWord);
  if (code == kTypeWideText) {
    // A wide field need not hold a terminator: stop at the field's end.
    size_t limit = WideFieldChars(size) > 0 ? WideFieldChars(size) - 1 : 0;
    size_t n = 0;
    for (; n < limit; ++n) {
      WCHAR c;
      std::memcpy(&c, address + n * sizeof(WCHAR), sizeof(c));
      if (c == 0) break;
      buffer[n] = c;
    }
    buffer[n] = 0;
  } else if (IsTextType(code)) {
    AnsiFieldToWide(buffer, reinterpret_cast<const char*>(address), size);
  } else {
    // A number item yields a fixed six-unit literal, terminator included, but still returns the
    // field's address.
    std::char_traits<WCHAR>::copy(buffer, u"wrong", 6);
  }
  return address;
}

BYTE* SetItemString(SettingsContext* context, SettingItem* row, const WCHAR* text) {
  if (context == nullptr || row == nullptr || text == nullptr) return nullptr;
  uint32_t code = ItemValueType(row->typeWord);
  if (!IsTextType(code)) return nullptr;
  BYTE* address = WritableAddressIn(GetSettingsImage(context), row);
  if (address == nullptr) return nullptr;
  // The field is zeroed first, through WriteItemValue, so the write state, modified flag and
  // change bits are set, and a shorter text leaves zeros after it.
  WriteItemValue(context, row, 0);
  uint32_t size = ItemSize(row->typeWord);
  if (code == kTypeWideText) {
    // At most the field less its terminator, never past the text's end.
    size_t limit = WideFieldChars(size) > 0 ? WideFieldChars(size) - 1 : 0;
    size_t n = 0;
    while (n < limit && text[n] != 0) ++n;
    // The terminator is not copied; the zeroing above supplies it, since at most the field's size
    // less one character is written.
    std::memcpy(address, text, n * sizeof(WCHAR));
  } else {
    WideToAnsiField(reinterpret_cast<char*>(address), text, size);
  }
  return address;
}

// ---- Change word.

uint32_t AddChangeBits(SettingsContext* context, uint32_t bits) {
  if (context == nullptr || context->work == nullptr) return 0;
  uint32_t& word = context->work->changeWord;
  // A zero argument resets the whole word rather than adding nothing.
  if (bits == 0) {
    word = 0;
    return 0;
  }
  // Example: word 0x00010003 with bits 0x4 becomes 0x00010004, while bits 0x20000 turn it into
  // 0x00030003.
  if (bits & kLowChangeBits) word &= ~kLowChangeBits;
  word |= bits;
  return word;
}

uint32_t GetChangeBits(const SettingsContext* context) {
  return context != nullptr && context->work != nullptr ? context->work->changeWord : 0;
}

void ClearChangeBits(SettingsContext* context, uint32_t bits) {
  if (context == nullptr || context->work == nullptr) return;
  context->work->changeWord &= ~bits;
  // Snapshot words are touched only when a top bit is being cleared; lower bits are cleared in the
  // live word alone.
  if (bits & kSnapshotClearBits) {
    for (uint32_t& word : context->work->snapshotChangeWords) word &= ~bits;
  }
}
