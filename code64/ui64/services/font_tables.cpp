// Font lists and the substitution table in the interface DLL.
#include "ui64/services/font_tables.h"

#include <cstring>

#include "context/context.h"
#include "context/library_memory.h"
#include "files/font_lists.h"
#include "files/stored_items.h"
#include "items/byte_fields.h"
#include "items/font_list_handles.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "win/spool.h"

namespace {

// The data block that holds the font lists.
constexpr int kFontDataBlock = 2;
// A font name in a list row or a pair: 32 wide characters, with no
// terminator when it fills them.
constexpr int kNameChars = 32;
// Where the name starts in a 68-byte device or option font row.
constexpr size_t kRowNameOffset = 4;

// A count item as a non-negative number (the items are 16-bit signed).
uint32_t CountOf(const SettingsContext* context, uint16_t id) {
  auto count = static_cast<int16_t>(GetItemValue(context, id));
  return count > 0 ? static_cast<uint32_t>(count) : 0;
}

// The block a handle item refers to; null for none.
const BYTE* ListOf(const SettingsContext* context, uint16_t id) {
  return static_cast<const BYTE*>(GetFontListBlock(context, static_cast<uint32_t>(GetItemValue(context, id))));
}

// Copies a stored name of kNameChars characters into `buffer` of `size`
// characters, terminated; its length.
int CopyName(const BYTE* name, WCHAR* buffer, int size) {
  int length = 0;
  while (length < kNameChars && length + 1 < size) {
    WCHAR c = LoadU16(name, static_cast<size_t>(length) * sizeof(WCHAR));
    if (c == 0) break;
    buffer[length++] = c;
  }
  buffer[length] = 0;
  return length;
}

// Whether the stored name equals the face, character for character.
bool NameEquals(const BYTE* name, const WCHAR* face) {
  for (int i = 0; i < kNameChars; ++i) {
    WCHAR c = LoadU16(name, static_cast<size_t>(i) * sizeof(WCHAR));
    if (c != face[i]) return false;
    if (c == 0) return true;
  }
  return face[kNameChars] == 0;
}

// Writes a font-list item straight into the settings image: the dialog's
// replacement of the table is no user change to be marked.
void StoreQuietly(SettingsContext* context, uint16_t id, uint32_t value) {
  SettingItem* row = FindItem(context, id);
  BYTE* field = row != nullptr ? GetItemAddress(context, row) : nullptr;
  if (field == nullptr) return;
  if (ItemSize(row->typeWord) == sizeof(uint16_t)) {
    StoreU16(field, 0, static_cast<uint16_t>(value));
  } else if (ItemSize(row->typeWord) == sizeof(uint32_t)) {
    StoreU32(field, 0, value);
  }
}

// Frees the substitution table the settings refer to, unless it is the
// one kept for the snapshot restore, and empties the two items.
void DropCurrentTable(SettingsContext* context) {
  auto current = static_cast<uint32_t>(GetItemValue(context, kItemFontTable));
  if (current != 0 && current != context->work->pendingFontTable) FreeFontListBlock(context, current);
  StoreQuietly(context, kItemFontTableNum, 0);
  StoreQuietly(context, kItemFontTable, 0);
}

}  // namespace

int GetFontListCount(const SettingsContext* context) {
  if (context == nullptr) return 0;
  return static_cast<int>(CountOf(context, kItemDeviceFontNum) + CountOf(context, kItemOptionFontNum));
}

int GetFontListName(const SettingsContext* context, int n, WCHAR* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  if (context == nullptr || n < 0) return 0;
  auto index = static_cast<uint32_t>(n);
  uint32_t devices = CountOf(context, kItemDeviceFontNum);
  uint16_t listItem = kItemDeviceFontList;
  if (index >= devices) {
    index -= devices;
    if (index >= CountOf(context, kItemOptionFontNum)) return 0;
    listItem = kItemOptionFontList;
  }
  const BYTE* rows = ListOf(context, listItem);
  if (rows == nullptr) return 0;
  return CopyName(rows + static_cast<size_t>(index) * kFontRowBytes + kRowNameOffset, buffer, size);
}

int FindSubstituteFontName(const SettingsContext* context, const WCHAR* face, WCHAR* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  if (context == nullptr) return 0;
  const BYTE* pairs = ListOf(context, kItemFontTable);
  uint32_t count = CountOf(context, kItemFontTableNum);
  if (face != nullptr && pairs != nullptr) {
    for (uint32_t i = 0; i < count; ++i) {
      const BYTE* pair = pairs + static_cast<size_t>(i) * kFontPairBytes;
      if (NameEquals(pair, face)) return CopyName(pair + kFontNameBytes, buffer, size);
    }
  }
  return GetFontListName(context, 0, buffer, size);
}

int SetFontSubstitutionTable(SettingsContext* context, uint32_t count, void* table) {
  if (context == nullptr || context->work == nullptr) return 0;
  // The new block is taken first, so that a refusal leaves everything as
  // it was.
  uint32_t handle = 0;
  if (table != nullptr) {
    handle = AddFontListBlock(context, table);
    if (handle == 0) return 0;
  }
  ContextWorkArea* work = context->work;
  if (work->pendingFontTable == 0) {
    // The table in force goes to the work area, where the snapshot restore
    // takes it back or the commit frees it; the settings no longer hold it.
    work->pendingFontTable = static_cast<uint32_t>(GetItemValue(context, kItemFontTable));
    StoreQuietly(context, kItemFontTableNum, 0);
    StoreQuietly(context, kItemFontTable, 0);
  }
  if (table == nullptr) return ReloadDefaultFontTables(context->printer, context);
  DropCurrentTable(context);
  StoreQuietly(context, kItemFontTableNum, count);
  StoreQuietly(context, kItemFontTable, handle);
  return 1;
}

int ReloadDefaultFontTables(HANDLE printer, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  DropCurrentTable(context);
  uint16_t count = 0;
  if (!ReadFontListCount(printer, kDefFontTableNumName, &count) || count == 0) return 1;
  void* block = AllocZero(static_cast<size_t>(count) * kFontPairBytes);
  if (block == nullptr) return 0;
  if (ReadFontTablePairs(printer, static_cast<BYTE*>(block), count, kFontTableDefault) == 0) {
    uint32_t handle = AddFontListBlock(context, block);
    if (handle != 0) {
      StoreQuietly(context, kItemFontTableNum, count);
      StoreQuietly(context, kItemFontTable, handle);
      return 1;
    }
  }
  FreeMem(block);
  return 0;
}

int SaveFontTablesMode2(HANDLE printer, SettingsContext* context) {
  WriteDeviceFontList(printer, context, kFontListIfChanged);
  WriteOptionFontList(printer, context, kFontListIfChanged);
  WriteFontTableList(printer, context, kFontListIfChanged);
  return 1;
}

int SaveFontTablesMode1(HANDLE printer, SettingsContext* context) {
  WriteDeviceFontList(printer, context, kFontListFromDescription);
  WriteOptionFontList(printer, context, kFontListFromDescription);
  WriteFontTableList(printer, context, kFontListFromDescription);
  return 1;
}

int SaveFontTables(HANDLE printer, SettingsContext* context) {
  if (context == nullptr) return 0;
  int changed = SaveChangedItems(printer, context, kFontDataBlock, 0);
  int lists = SaveFontTablesMode2(printer, context);
  return changed == 1 && lists == 1 ? 1 : 0;
}

int SaveFontTablesForServer(HANDLE printer, SettingsContext* context) {
  if (context == nullptr) return 0;
  int changed = SaveChangedItems(printer, context, kFontDataBlock, 0);
  int lists = SaveFontTablesMode1(printer, context);
  return changed == 1 && lists == 1 ? 1 : 0;
}

int SaveDefaultFontTable(HANDLE printer, SettingsContext* context) {
  uint16_t count = 0;
  if (ReadFontListCount(printer, kDefFontTableNumName, &count)) return 1;
  return WriteFontTableList(printer, context, kFontListFromDescription | kFontTableDefault);
}

int InterfaceWriteFontTablePairs(HANDLE printer, const BYTE* pairs, uint32_t count, uint32_t flags) {
  if (count != 0 && pairs == nullptr) return 0;
  if ((flags & kFontTableDefault) == 0) DeleteFontTableData(printer);
  return LibraryWriteFontTablePairs(printer, pairs, count, flags);
}

int DeleteFontTableData(HANDLE printer) {
  uint16_t count = 0;
  if (!ReadFontListCount(printer, kLastFontTableNumName, &count)) return 1;
  WCHAR name[kFontValueNameChars];
  for (uint32_t n = 1; n <= count; ++n) {
    FormatFontTableValueName(name, false, 0, n);
    DeletePrinterDataW(printer, name);
    FormatFontTableValueName(name, true, 0, n);
    DeletePrinterDataW(printer, name);
  }
  return 1;
}
