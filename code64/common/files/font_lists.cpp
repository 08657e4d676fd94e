// The printer's font lists in printer data.
#include "files/font_lists.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "context/context.h"
#include "context/library_memory.h"
#include "context/library_ops.h"
#include "description/description_fonts.h"
#include "system/printer_data.h"
#include "items/font_list_handles.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "win/spool.h"

namespace {

// Returned by ReadFontTablePairs when there is no destination or a name buffer cannot be
// allocated.
constexpr uint32_t kErrorNoMemory = 8;

// A device or option font list: its items and value names.
struct RowList {
  uint16_t countItem;
  uint16_t handleItem;
  const WCHAR* countName;
  const WCHAR* listName;
  // Builds the list from the description. It returns an allocated array of rows that WriteRowList
  // frees, and puts the row count in `count`.
  FontRow* (*listFromDescription)(SettingsContext* context, int32_t* count);
};
constexpr RowList kDeviceFonts = {kItemDeviceFontNum, kItemDeviceFontList, u"DeviceFontNum", u"DeviceFont",
                                  ListDeviceFonts};
constexpr RowList kOptionFonts = {kItemOptionFontNum, kItemOptionFontList, u"OptionFontNum", u"OptionFont",
                                  ListFontCartridges};

bool WriteCount(HANDLE printer, const WCHAR* name, uint32_t count) {
  // The count is stored as two little-endian bytes, so only its low 16 bits are kept.
  BYTE bytes[2] = {static_cast<BYTE>(count), static_cast<BYTE>(count >> 8)};
  return WritePrinterDataBinary(printer, bytes, sizeof bytes, name);
}

// True when the saved copy holds the same list (count and bytes).
bool EqualsSavedList(SettingsContext* context, uint16_t countItem, uint16_t handleItem, uint32_t count,
                     const void* rows, uint32_t rowBytes) {
  // With no saved copy the lists are never judged equal, so the list is written.
  if (context->work->savedCopy == nullptr) return false;
  if (GetSavedItemValue(context, countItem) != count) return false;
  // The saved handle item is resolved to its block, and the first count * rowBytes bytes are
  // compared.
  const void* saved = GetFontListBlock(context, static_cast<uint32_t>(GetSavedItemValue(context, handleItem)));
  return saved != nullptr && rows != nullptr && std::memcmp(saved, rows, static_cast<size_t>(count) * rowBytes) == 0;
}

int WriteRowList(HANDLE printer, SettingsContext* context, uint32_t flags, const RowList& list) {
  if (context == nullptr) return 0;
  // The description branch ignores the items and the if-changed flag. It writes the count and then
  // the rows, and an empty or null list writes nothing and gives 0.
  if ((flags & kFontListFromDescription) != 0) {
    int32_t n = 0;
    FontRow* fromDescription = list.listFromDescription(context, &n);
    // The owner frees the description list on every return below, including the null case.
    ScopedMem owner(fromDescription);
    if (fromDescription == nullptr || n <= 0) return 0;
    uint32_t count = static_cast<uint32_t>(n);
    if (!WriteCount(printer, list.countName, count) ||
        !WritePrinterDataBinary(printer, fromDescription, count * kFontRowBytes, list.listName)) {
      return 0;
    }
    return 1;
  }
  uint32_t count = static_cast<uint32_t>(GetItemValue(context, list.countItem));
  const void* rows = GetFontListBlock(context, static_cast<uint32_t>(GetItemValue(context, list.handleItem)));
  // A missing block or a count of 0 in the items writes nothing and gives 0.
  if (rows == nullptr || count == 0) return 0;
  // Only context kind 0 with kFontListIfChanged may skip the write. An unchanged list then gives 1
  // without touching printer data.
  if (context->work->contextKind == 0 && (flags & kFontListIfChanged) != 0 &&
      EqualsSavedList(context, list.countItem, list.handleItem, count, rows, kFontRowBytes)) {
    return 1;
  }
  // The count is written before the rows, so a failed rows write leaves the new count stored.
  if (!WriteCount(printer, list.countName, count)) return 0;
  return WritePrinterDataBinary(printer, rows, count * kFontRowBytes, list.listName) ? 1 : 0;
}

int ReadRowList(HANDLE printer, SettingsContext* context, const RowList& list) {
  if (context == nullptr) return 0;
  // Both items are cleared first, so every failing path leaves count 0 and handle 0.
  SetItemValue(context, list.countItem, 0);
  SetItemValue(context, list.handleItem, 0);
  uint16_t count = 0;
  // With no stored count, the list is first written from the description and then read again. If
  // the description gives nothing, or the count still cannot be read, the answer is 1 with empty
  // items.
  if (!ReadFontListCount(printer, list.countName, &count)) {
    if (WriteRowList(printer, context, kFontListFromDescription, list) == 0) return 1;
    if (!ReadFontListCount(printer, list.countName, &count)) return 1;
  }
  // A stored count of 0 goes on to the final return of 0, unlike ReadFontTableList, which gives 1
  // for an empty table.
  if (count != 0) {
    void* block = AllocZero(static_cast<size_t>(count) * kFontRowBytes);
    if (block != nullptr && ReadPrinterData(printer, block, count * kFontRowBytes, list.listName)) {
      uint32_t handle = AddFontListBlock(context, block);
      // A nonzero handle keeps the block, which stays reachable through the handle item. Handle 0
      // sends it to FreeMem below.
      if (handle != 0) {
        SetItemValue(context, list.countItem, count);
        SetItemValue(context, list.handleItem, handle);
        return 1;
      }
    }
    FreeMem(block);
  }
  return 0;
}

}  // namespace

bool ReadFontListCount(HANDLE printer, const WCHAR* name, uint16_t* count) {
  BYTE bytes[2] = {};
  if (count == nullptr || !ReadPrinterData(printer, bytes, sizeof bytes, name)) return false;
  *count = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  return true;
}

void FormatFontTableValueName(WCHAR* out, bool deviceName, uint32_t flags, uint32_t n) {
  if (out == nullptr) return;
  // kFontTableDefault picks the Def names. For example, a device name with the flag and n = 3
  // gives DevFontDefTable3.
  bool defaults = (flags & kFontTableDefault) != 0;
  const char* pattern = deviceName ? (defaults ? "DevFontDefTable%u" : "DevFontTable%u")
                                   : (defaults ? "TTFontDefTable%u" : "TTFontTable%u");
  char text[kFontValueNameChars];
  std::snprintf(text, sizeof text, pattern, static_cast<unsigned>(n));
  int i = 0;
  // The ASCII name is widened one character at a time and cut to kFontValueNameChars - 1
  // characters.
  for (; text[i] != 0 && i + 1 < kFontValueNameChars; ++i) out[i] = static_cast<WCHAR>(text[i]);
  out[i] = 0;
}

void SplitFontTablePairs(const BYTE* pairs, BYTE* trueTypeNames, BYTE* deviceNames, uint32_t count) {
  if (pairs == nullptr || trueTypeNames == nullptr || deviceNames == nullptr) return;
  for (uint32_t n = 0; n < count; ++n) {
    // Each pair holds the TrueType name first and the device name at offset kFontNameBytes. The
    // pairs are split into two packed name arrays.
    std::memcpy(trueTypeNames + n * kFontNameBytes, pairs + n * kFontPairBytes, kFontNameBytes);
    std::memcpy(deviceNames + n * kFontNameBytes, pairs + n * kFontPairBytes + kFontNameBytes, kFontNameBytes);
  }
}

void JoinFontTablePairs(BYTE* destination, const BYTE* trueTypeNames, const BYTE* deviceNames, uint32_t count) {
  if (destination == nullptr || trueTypeNames == nullptr || deviceNames == nullptr) return;
  for (uint32_t n = 0; n < count; ++n) {
    // The reverse of SplitFontTablePairs: the two name arrays are put back together as consecutive
    // pairs.
    std::memcpy(destination + n * kFontPairBytes, trueTypeNames + n * kFontNameBytes, kFontNameBytes);
    std::memcpy(destination + n * kFontPairBytes + kFontNameBytes, deviceNames + n * kFontNameBytes, kFontNameBytes);
  }
}

int WriteFontTablePairs(HANDLE printer, const BYTE* pairs, uint32_t count, uint32_t flags) {
  // Calls through the table from GetLibraryOps rather than calling LibraryWriteFontTablePairs
  // directly.
  return GetLibraryOps()->writeFontTablePairs(printer, pairs, count, flags);
}

int LibraryWriteFontTablePairs(HANDLE printer, const BYTE* pairs, uint32_t count, uint32_t flags) {
  bool defaults = (flags & kFontTableDefault) != 0;
  // The count value written at the end depends on the default flag.
  const WCHAR* closing = defaults ? kDefFontTableNumName : kLastFontTableNumName;
  // An empty table writes only a closing count of 0.
  if (count == 0) return WriteCount(printer, closing, 0) ? 1 : 0;
  if (pairs == nullptr) return 0;
  ScopedMem trueType(AllocZero(static_cast<size_t>(count) * kFontNameBytes));
  ScopedMem device(AllocZero(static_cast<size_t>(count) * kFontNameBytes));
  if (trueType.get() == nullptr || device.get() == nullptr) return 0;
  SplitFontTablePairs(pairs, static_cast<BYTE*>(trueType.get()), static_cast<BYTE*>(device.get()), count);
  int result = 1;
  WCHAR name[kFontValueNameChars];
  // Value names are numbered from 1, two values per pair. A failed write sets the result to 0, but
  // the loop goes on with the remaining names.
  for (uint32_t n = 1; n <= count; ++n) {
    FormatFontTableValueName(name, false, flags, n);
    if (!WritePrinterDataBinary(printer, static_cast<BYTE*>(trueType.get()) + (n - 1) * kFontNameBytes,
                                kFontNameBytes, name)) {
      result = 0;
    }
    FormatFontTableValueName(name, true, flags, n);
    if (!WritePrinterDataBinary(printer, static_cast<BYTE*>(device.get()) + (n - 1) * kFontNameBytes, kFontNameBytes,
                                name)) {
      result = 0;
    }
  }
  // The closing count is written after all names.
  if (!WriteCount(printer, closing, count)) result = 0;
  return result;
}

uint32_t ReadFontTablePairs(HANDLE printer, BYTE* destination, uint32_t count, uint32_t flags) {
  if (destination == nullptr) return kErrorNoMemory;
  // The +1 keeps both allocations nonzero for a count of 0.
  ScopedMem trueType(AllocZero(static_cast<size_t>(count) * kFontNameBytes + 1));
  ScopedMem device(AllocZero(static_cast<size_t>(count) * kFontNameBytes + 1));
  if (trueType.get() == nullptr || device.get() == nullptr) return kErrorNoMemory;
  auto* tt = static_cast<BYTE*>(trueType.get());
  auto* dev = static_cast<BYTE*>(device.get());
  uint32_t error = 0;
  WCHAR name[kFontValueNameChars];
  for (uint32_t n = 1; n <= count; ++n) {
    BYTE* ttName = tt + (n - 1) * kFontNameBytes;
    BYTE* devName = dev + (n - 1) * kFontNameBytes;
    DWORD type = 0;
    DWORD needed = 0;
    FormatFontTableValueName(name, false, flags, n);
    // Each name is read into its own kFontNameBytes slot; the needed size is not used.
    DWORD first = GetPrinterDataW(printer, name, &type, ttName, kFontNameBytes, &needed);
    FormatFontTableValueName(name, true, flags, n);
    DWORD second = GetPrinterDataW(printer, name, &type, devName, kFontNameBytes, &needed);
    // If either read fails, both names of the pair are zeroed. The error keeps the latest failure,
    // taking the device read's code over the TrueType one, and reading continues.
    if (first != ERROR_SUCCESS || second != ERROR_SUCCESS) {
      std::memset(ttName, 0, kFontNameBytes);
      std::memset(devName, 0, kFontNameBytes);
      error = second != ERROR_SUCCESS ? second : first;
    }
  }
  // The destination is filled even after errors, with failed pairs all zero.
  JoinFontTablePairs(destination, tt, dev, count);
  return error;
}

int ReadDeviceFontList(HANDLE printer, SettingsContext* context) { return ReadRowList(printer, context, kDeviceFonts); }

int ReadOptionFontList(HANDLE printer, SettingsContext* context) { return ReadRowList(printer, context, kOptionFonts); }

int WriteDeviceFontList(HANDLE printer, SettingsContext* context, uint32_t flags) {
  return WriteRowList(printer, context, flags, kDeviceFonts);
}

int WriteOptionFontList(HANDLE printer, SettingsContext* context, uint32_t flags) {
  return WriteRowList(printer, context, flags, kOptionFonts);
}

int WriteFontTableList(HANDLE printer, SettingsContext* context, uint32_t flags) {
  if (context == nullptr) return 0;
  const BYTE* pairs = nullptr;
  uint32_t count = 0;
  if ((flags & kFontListFromDescription) != 0) {
    int32_t n = 0;
    FontSubstitutionRow* rows = ListFontTableEntries(context, &n);
    // When the description has no table, the answer is 1 and nothing is written.
    if (rows == nullptr) return 1;
    ScopedMem owner(rows);
    // A negative count from the description is treated as 0.
    count = n > 0 ? static_cast<uint32_t>(n) : 0;
    pairs = reinterpret_cast<const BYTE*>(rows);
    // The default table's count goes under kDefFontTableNumName before the pairs.
    // LibraryWriteFontTablePairs writes a closing count again after the names.
    if ((flags & kFontTableDefault) != 0) {
      if (!WriteCount(printer, kDefFontTableNumName, count)) return 0;
      return WriteFontTablePairs(printer, pairs, count, flags);
    }
    // The normal table writes FontTableNum before the pairs. The library pair writer closes with
    // kLastFontTableNumName.
    if (!WriteCount(printer, u"FontTableNum", count)) return 0;
    return WriteFontTablePairs(printer, pairs, count, flags);
  }
  count = static_cast<uint32_t>(GetItemValue(context, kItemFontTableNum));
  pairs = static_cast<const BYTE*>(GetFontListBlock(context, static_cast<uint32_t>(GetItemValue(context, kItemFontTable))));
  // A handle without a block is written as an empty table.
  if (pairs == nullptr) count = 0;
  if ((flags & kFontTableDefault) != 0) {
    if (!WriteCount(printer, kDefFontTableNumName, count)) return 0;
    return WriteFontTablePairs(printer, pairs, count, flags);
  }
  // The unchanged check compares whole pairs, kFontPairBytes each.
  if (context->work->contextKind == 0 && (flags & kFontListIfChanged) != 0 &&
      EqualsSavedList(context, kItemFontTableNum, kItemFontTable, count, pairs, kFontPairBytes)) {
    return 1;
  }
  if (!WriteCount(printer, u"FontTableNum", count)) return 0;
  return WriteFontTablePairs(printer, pairs, count, flags);
}

int ReadFontTableList(HANDLE printer, SettingsContext* context) {
  if (context == nullptr) return 0;
  // Both items are cleared first, so a failed read leaves no table.
  SetItemValue(context, kItemFontTableNum, 0);
  SetItemValue(context, kItemFontTable, 0);
  uint16_t count = 0;
  if (!ReadFontListCount(printer, u"FontTableNum", &count)) {
    int32_t n = 0;
    // The description list is only checked for existence here and then freed. WriteFontTableList
    // builds it again.
    FontSubstitutionRow* rows = ListFontTableEntries(context, &n);
    bool described = rows != nullptr;
    FreeMem(rows);
    // Nothing in the description to write: no table, and that is fine.
    if (!described) return 1;
    WriteFontTableList(printer, context, kFontListFromDescription);
    if (!ReadFontListCount(printer, u"FontTableNum", &count)) return 1;
  }
  // An empty stored table is a success.
  if (count == 0) return 1;
  void* block = AllocZero(static_cast<size_t>(count) * kFontPairBytes);
  if (block == nullptr) return 0;
  // Flags 0 read the non-default value names. Any failed pair makes the whole read fail, and the
  // block is freed.
  if (ReadFontTablePairs(printer, static_cast<BYTE*>(block), count, 0) == 0) {
    uint32_t handle = AddFontListBlock(context, block);
    if (handle != 0) {
      SetItemValue(context, kItemFontTableNum, count);
      SetItemValue(context, kItemFontTable, handle);
      return 1;
    }
  }
  FreeMem(block);
  return 0;
}

int ReadFontLists(HANDLE printer, SettingsContext* context) {
  // All three lists are read even when an earlier one fails. The answer is 1 only when each read
  // gave 1.
  int devices = ReadDeviceFontList(printer, context);
  int options = ReadOptionFontList(printer, context);
  int table = ReadFontTableList(printer, context);
  return devices == 1 && options == 1 && table == 1 ? 1 : 0;
}

int FreeSettingsFontLists(SettingsContext* context) {
  // With no image, or a placeholder image, there is nothing to free, and the answer is 1.
  if (context == nullptr || context->image == nullptr || IsImagePlaceholder(context->image)) return 1;
  for (uint16_t id : {kItemDeviceFontList, kItemOptionFontList, kItemFontTable}) {
    SettingItem* row = FindItem(context, id);
    if (row == nullptr) continue;
    uint32_t handle = static_cast<uint32_t>(ReadItemValue(context, row));
    // Handle 0 means the item holds no block.
    if (handle == 0) continue;
    FreeFontListBlock(context, handle);
    BYTE* address = GetItemAddress(context, row);
    // The item's bytes are zeroed, so it no longer holds the freed handle.
    if (address != nullptr) std::memset(address, 0, ItemSize(row->typeWord));
  }
  return 1;
}
