// Least behaviour of the operations whose own modules come later, with the
// call log and the doubles of the tests.
#include "devmode/state_seams.h"

#include <atomic>

#include "context/context.h"
#include "context/model.h"
#include "files/printer_config_file.h"
#include "files/settings_files.h"
#include "files/stored_items.h"
#include "items/settings_image.h"

namespace {

StateSeamDoubles gDoubles = {};

std::atomic<int> gLogCount{0};
const char* gLog[kStateSeamLogSize] = {};

}  // namespace

void SetStateSeamDoubles(const StateSeamDoubles* doubles) {
  gDoubles = doubles != nullptr ? *doubles : StateSeamDoubles{};
}

void ClearStateSeamLog() { gLogCount.store(0); }

void LogStateSeamCall(const char* name) {
  int index = gLogCount.fetch_add(1);
  if (index >= 0 && index < kStateSeamLogSize) gLog[index] = name;
}

int GetStateSeamLogCount() { return gLogCount.load(); }

const char* GetStateSeamLogEntry(int index) {
  int kept = gLogCount.load() < kStateSeamLogSize ? gLogCount.load() : kStateSeamLogSize;
  return index >= 0 && index < kept ? gLog[index] : nullptr;
}

// ---- DEVMODE merge and write-back.

void MergeDevmodeIntoItems(BYTE* target, BYTE* source, SettingsContext* context) {
  LogStateSeamCall("MergeDevmodeIntoItems");
  if (gDoubles.mergeDevmodeIntoItems != nullptr) gDoubles.mergeDevmodeIntoItems(target, source, context);
}

void CompleteDevmodeMerge(BYTE* target, BYTE* source, SettingsContext* context) {
  LogStateSeamCall("CompleteDevmodeMerge");
  if (gDoubles.completeDevmodeMerge != nullptr) gDoubles.completeDevmodeMerge(target, source, context);
}

int ApplyAllItemActions(SettingsContext* context) {
  LogStateSeamCall("ApplyAllItemActions");
  return gDoubles.applyAllItemActions != nullptr ? gDoubles.applyAllItemActions(context) : 0;
}

// ---- Settings-file lists.

bool HasSortTypeChoices(SettingsContext* context) {
  LogStateSeamCall("HasSortTypeChoices");
  return gDoubles.hasSortTypeChoices != nullptr ? gDoubles.hasSortTypeChoices(context) : false;
}

// ---- Administrator locks.

int ApplyAdministratorLocks(HANDLE printer, SettingsContext* context) {
  LogStateSeamCall("ApplyAdministratorLocks");
  return gDoubles.applyAdministratorLocks != nullptr ? gDoubles.applyAdministratorLocks(printer, context) : 1;
}

int ReadLockDefaultData(HANDLE printer, SettingsContext* context) {
  LogStateSeamCall("ReadLockDefaultData");
  return gDoubles.readLockDefaultData != nullptr ? gDoubles.readLockDefaultData(printer, context) : 0;
}

int WriteLockDefaultData(HANDLE printer, SettingsContext* context) {
  LogStateSeamCall("WriteLockDefaultData");
  return gDoubles.writeLockDefaultData != nullptr ? gDoubles.writeLockDefaultData(printer, context) : 0;
}

// ---- Stored items and settings-file transfers.

int LoadStoredItemsOfBlock(HANDLE printer, SettingsContext* context, int block, uint32_t mode) {
  LogStateSeamCall("LoadStoredItemsOfBlock");
  if (gDoubles.loadStoredItemsOfBlock != nullptr) return gDoubles.loadStoredItemsOfBlock(printer, context, block, mode);
  return LoadStoredItems(printer, context, block, mode, nullptr);
}

int TransferSettingsItems(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  LogStateSeamCall("TransferSettingsItems");
  if (gDoubles.transferSettingsItems != nullptr) return gDoubles.transferSettingsItems(printer, path, flags, context);
  return TransferSettingsItemsWorker(printer, path, flags, context);
}

int WriteItemRange(const WCHAR* path, uint32_t flags, SettingsContext* context, const WCHAR* section, WCHAR* keyBuffer,
                   uint16_t firstId, uint16_t lastId) {
  LogStateSeamCall("WriteItemRange");
  if (gDoubles.writeItemRange != nullptr) {
    return gDoubles.writeItemRange(path, flags, context, section, keyBuffer, firstId, lastId);
  }
  return WriteItemRangeWorker(path, flags, context, section, keyBuffer, firstId, lastId);
}

// ---- User paper sizes.

int LoadFreeSizeList(SettingsContext* context) {
  LogStateSeamCall("LoadFreeSizeList");
  return gDoubles.loadFreeSizeList != nullptr ? gDoubles.loadFreeSizeList(context) : 1;
}

int CopyFreeSizeToSourceEditItems(SettingsContext* context, uint32_t slot) {
  LogStateSeamCall("CopyFreeSizeToSourceEditItems");
  if (gDoubles.copyFreeSizeToSourceEditItems != nullptr) return gDoubles.copyFreeSizeToSourceEditItems(context, slot);
  return 1;
}

int CopyFreeSizeToOutputEditItems(SettingsContext* context, uint32_t slot) {
  LogStateSeamCall("CopyFreeSizeToOutputEditItems");
  if (gDoubles.copyFreeSizeToOutputEditItems != nullptr) return gDoubles.copyFreeSizeToOutputEditItems(context, slot);
  return 1;
}
