// Custom media data in printer data.
#include "files/custom_media.h"

#include <cstring>

#include "context/context.h"
#include "context/library_memory.h"
#include "system/printer_data.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/item_ids.h"

namespace {

// Item 1537 gives the number of media in the record list; ResetCustomMediaItems also copies it
// into the in-use count item.
constexpr uint16_t kItemMaxNum = 1537;
// Rows of the custom-media table: the most media a record list can fill.
constexpr uint32_t kMediaRows = 16;
// Offsets inside a 268-byte record: quotation at 0, character set at 4, then a 260-byte name from
// offset 8 (8 + 260 = 268).
constexpr uint32_t kRecordQuotation = 0;
constexpr uint32_t kRecordCharSet = 4;
constexpr uint32_t kRecordName = 8;
constexpr uint32_t kRecordNameBytes = 260;
// Values written by ResetCustomMediaItems: quotation option 1 and character-set option 0.
constexpr uint32_t kPlainQuotation = 1;
constexpr uint32_t kDefaultCharSet = 0;

constexpr char16_t kDataNumName[] = u"CustomMediaDataNum";
constexpr char16_t kDataName[] = u"CustomMediaData";

// The media the record list holds: item 1537, never more than the table.
uint32_t MediaCount(SettingsContext* context) {
  uint32_t count = static_cast<uint32_t>(GetItemValue(context, kItemMaxNum));
  // The count is capped at the table's 16 rows, so an item value of 20 gives 16 records.
  return count < kMediaRows ? count : kMediaRows;
}

// memcpy lets the 32-bit fields sit at any byte offset in the record, in the machine's byte order.
void StoreU32(BYTE* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }
uint32_t LoadU32(const BYTE* at) {
  uint32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

void ResetCustomMediaItems(SettingsContext* context) {
  if (context == nullptr) return;
  SetOptionById(context, kItemCustomMediaCount, GetItemValue(context, kItemMaxNum));
  // The table ends at its first row whose number is 0.
  for (const CustomMediaItemRow* row = GetCustomMediaItemTable(); row->number != 0; ++row) {
    SetOptionById(context, row->baseTypeItem, kPlainQuotation);
    SetItemValue(context, row->nameItem, 0);
    SetOptionById(context, row->charSetItem, kDefaultCharSet);
  }
}

int WriteCustomMediaData(HANDLE printer, SettingsContext* context) {
  if (context == nullptr) return 0;
  uint32_t count = MediaCount(context);
  // The +1 keeps the allocation nonzero when the count is 0. The zeroed memory means unused name
  // bytes are already terminators.
  ScopedMem records(AllocZero(static_cast<size_t>(count) * kCustomMediaRecordBytes + 1));
  if (records.get() == nullptr) return 0;
  auto* bytes = static_cast<BYTE*>(records.get());
  const CustomMediaItemRow* table = GetCustomMediaItemTable();
  for (uint32_t n = 0; n < count; ++n) {
    BYTE* record = bytes + n * kCustomMediaRecordBytes;
    StoreU32(record + kRecordQuotation, static_cast<uint32_t>(GetItemValue(context, table[n].baseTypeItem)));
    StoreU32(record + kRecordCharSet, static_cast<uint32_t>(GetItemValue(context, table[n].charSetItem)));
    SettingItem* nameRow = FindItem(context, table[n].nameItem);
    const BYTE* name = nameRow != nullptr ? GetItemAddress(context, nameRow) : nullptr;
    if (name != nullptr) {
      uint32_t size = ItemSize(nameRow->typeWord);
      uint32_t length = 0;
      while (length < size && length + 1 < kRecordNameBytes && name[length] != 0) ++length;
      std::memcpy(record + kRecordName, name, length);
    }
  }
  uint16_t inUse = static_cast<uint16_t>(GetItemValue(context, kItemCustomMediaCount));
  // The number in use is stored as two little-endian bytes. It comes from the in-use count item,
  // not from the record count.
  BYTE number[2] = {static_cast<BYTE>(inUse), static_cast<BYTE>(inUse >> 8)};
  bool written = WritePrinterDataBinary(printer, number, sizeof number, kDataNumName);
  // A count of 0 writes only the number. A failed record write gives 0 even when the number itself
  // was stored.
  if (count > 0 && !WritePrinterDataBinary(printer, bytes, count * kCustomMediaRecordBytes, kDataName)) {
    written = false;
  }
  return written ? 1 : 0;
}

int ReadCustomMediaData(HANDLE printer, SettingsContext* context) {
  if (context == nullptr) return 0;
  // The reset runs first, so every 0 returned below leaves the media in their reset state.
  ResetCustomMediaItems(context);
  BYTE number[2] = {};
  if (!ReadPrinterData(printer, number, sizeof number, kDataNumName)) return 0;
  // The two stored bytes are read back as a little-endian number, the same way
  // WriteCustomMediaData writes them.
  uint32_t stored = static_cast<uint32_t>(number[0] | (number[1] << 8));
  if (stored == 0) return 0;
  uint32_t count = MediaCount(context);
  ScopedMem records(AllocZero(static_cast<size_t>(count) * kCustomMediaRecordBytes + 1));
  if (records.get() == nullptr) return 0;
  auto* bytes = static_cast<BYTE*>(records.get());
  // Exactly the capped count of records is read, so a table of 0 rows returns 0 here.
  if (count == 0 || !ReadPrinterData(printer, bytes, count * kCustomMediaRecordBytes, kDataName)) return 0;
  // The in-use item takes the stored number as read, even when it is above the number of records.
  SetItemValue(context, kItemCustomMediaCount, stored);
  const CustomMediaItemRow* table = GetCustomMediaItemTable();
  // A stored number above the table's rows takes only the media the
  // records hold.
  uint32_t taken = stored < count ? stored : count;
  for (uint32_t n = 0; n < taken; ++n) {
    const BYTE* record = bytes + n * kCustomMediaRecordBytes;
    SetOptionById(context, table[n].baseTypeItem, LoadU32(record + kRecordQuotation));
    SettingItem* nameRow = FindItem(context, table[n].nameItem);
    BYTE* name = nameRow != nullptr ? GetItemAddress(context, nameRow) : nullptr;
    if (name != nullptr) {
      uint32_t size = ItemSize(nameRow->typeWord);
      // The whole name item is cleared before copying, so no text from before the read is left
      // behind its new terminator.
      std::memset(name, 0, size);
      uint32_t length = 0;
      while (length + 1 < size && length < kRecordNameBytes && record[kRecordName + length] != 0) ++length;
      std::memcpy(name, record + kRecordName, length);
      // Only the write bits of the name row's state group are replaced, marking the name as
      // written.
      nameRow->stateGroup = (nameRow->stateGroup & ~kStateWriteMask) | kStateWritten;
    }
    SetOptionById(context, table[n].charSetItem, LoadU32(record + kRecordCharSet));
  }
  return 1;
}
