// Packed lock words and job actions.
#include "files/packed_locks.h"

#include "context/context.h"
#include "system/file_paths.h"
#include "files/settings_file_items.h"
#include "files/stored_items.h"
#include "items/items.h"

namespace {

// Stores 1 and 3 go to the settings file at GetSettingsFilePath; every other store number, 0 and 2
// included, goes to printer data.
bool IsFileStore(int store) { return store == 1 || store == 3; }

// Gives the first row the packed name and value type (its block and byte
// size stay) for the life of the object.
class PackedRow {
 public:
  // Saves the key, type word and storage class, then puts the packed name in the key and
  // packedType's low 6 bits into bits 24-29 of the type word. Only the value type changes, so a
  // packedType of 0x45 lands as 5.
  PackedRow(SettingItem* row, uint32_t packedType, const WCHAR* packedName)
      : row_(row), key_(row->key), storageClass_(row->storageClass), typeWord_(row->typeWord) {
    row->key = packedName;
    row->typeWord = (row->typeWord & ~(0x3fu << 24)) | ((packedType & 0x3f) << 24);
  }
  // Restore also puts back the storage class, which the constructor leaves alone, so any change
  // the read or write call makes to it is undone too. Calling Restore more than once is harmless.
  ~PackedRow() { Restore(); }
  void Restore() {
    row_->key = key_;
    row_->typeWord = typeWord_;
    row_->storageClass = storageClass_;
  }
  // A copy would restore the row a second time when it is destroyed.
  PackedRow(const PackedRow&) = delete;
  PackedRow& operator=(const PackedRow&) = delete;

 private:
  SettingItem* row_;
  const WCHAR* key_;
  uint32_t storageClass_;
  uint32_t typeWord_;
};

int ReadFromStore(HANDLE printer, SettingsContext* context, SettingItem* row, int store) {
  if (IsFileStore(store)) return ReadItemFromIni(context, row, GetSettingsFilePath(context), nullptr, nullptr);
  return ReadItemFromPrinterData(printer, context, row, kStoredModeNormal, nullptr);
}

int WriteToStore(HANDLE printer, SettingsContext* context, SettingItem* row, int store) {
  if (IsFileStore(store)) return WriteItemToIniFile(printer, context, row, GetSettingsFilePath(context), nullptr);
  return WriteItemToPrinterData(printer, context, row);
}

}  // namespace

int LoadLockBitRange(HANDLE printer, SettingsContext* context, SettingItem* firstRow, int store, uint32_t packedType,
                     const WCHAR* packedName, uint16_t firstId, uint16_t lastId) {
  // Returns 0 before the row is touched, the same answer as a rebuilt value.
  if (context == nullptr || firstRow == nullptr || packedName == nullptr) return 0;
  {
    // The block ends before the loop, so the first row has its own key and type again when it is
    // read as one of the single ids.
    PackedRow packed(firstRow, packedType, packedName);
    if (ReadFromStore(printer, context, firstRow, store) == 1) return 1;
  }
  // The counter is 32-bit so that a lastId of 65535 still ends the loop. Rows without a key are
  // skipped, and the results of the single reads are not checked.
  for (uint32_t id = firstId; id <= lastId; ++id) {
    SettingItem* row = FindItem(context, static_cast<uint16_t>(id));
    if (row != nullptr && row->key != nullptr) ReadFromStore(printer, context, row, store);
  }
  PackedRow packed(firstRow, packedType, packedName);
  // Writes the bits just gathered under the packed name so the next load takes the fast path; 0 is
  // returned whether or not this write succeeds.
  WriteToStore(printer, context, firstRow, store);
  return 0;
}

int SaveLockBitRange(HANDLE printer, SettingsContext* context, SettingItem* firstRow, int store, uint32_t packedType,
                     const WCHAR* packedName) {
  if (context == nullptr || firstRow == nullptr || packedName == nullptr) return 0;
  PackedRow packed(firstRow, packedType, packedName);
  return WriteToStore(printer, context, firstRow, store);
}
