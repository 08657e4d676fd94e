// Least behaviour of the operations whose own modules come later, with the
// call log and the doubles of the tests.
#include "devmode/state_seams.h"

#include <atomic>

#include "context/context.h"
#include "context/model.h"
#include "items/settings_image.h"
#include "win/files.h"

namespace {

StateSeamDoubles gDoubles = {};

std::atomic<int> gLogCount{0};
const char* gLog[kStateSeamLogSize] = {};

// The folder a system call wrote, checked against the buffer: its length,
// 0 when it failed or did not fit.
uint32_t FittedLength(UINT written, uint32_t size) { return written != 0 && written < size ? written : 0; }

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

void UpdateDevmodeFromItems(BYTE* image, SettingsContext* context, uint32_t kind) {
  LogStateSeamCall("UpdateDevmodeFromItems");
  if (gDoubles.updateDevmodeFromItems != nullptr) gDoubles.updateDevmodeFromItems(image, context, kind);
}

void RefreshPaperItems(BYTE* image, SettingsContext* context, uint32_t kind) {
  LogStateSeamCall("RefreshPaperItems");
  if (gDoubles.refreshPaperItems != nullptr) gDoubles.refreshPaperItems(image, context, kind);
}

void ApplyOutputPaper(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image) {
  LogStateSeamCall("ApplyOutputPaper");
  if (gDoubles.applyOutputPaper != nullptr) gDoubles.applyOutputPaper(paper, item, context, image);
}

void SyncPublicDevmode(BYTE* image, uint32_t kind, SettingsContext* context) {
  LogStateSeamCall("SyncPublicDevmode");
  if (gDoubles.syncPublicDevmode != nullptr) {
    gDoubles.syncPublicDevmode(image, kind, context);
    return;
  }
  if (image == nullptr || IsImagePlaceholder(image)) return;
  const ModelRecord* model = context != nullptr && context->model != nullptr ? context->model : GetModelRecord();
  StoreU16(image, kDmSpecVersionOffset, static_cast<uint16_t>(ModelNumber(model, kModelSpecVersion)));
  StoreU16(image, kDmDriverVersionOffset, static_cast<uint16_t>(ModelNumber(model, kModelDriverVersion)));
  StoreU16(image, kDmSizeOffset, static_cast<uint16_t>(GetPublicDevmodeSize()));
  StoreU16(image, kDmDriverExtraOffset, static_cast<uint16_t>(GetPrivateDevmodeSize()));
}

// ---- Printer data, registry and folders.

bool LoadPrinterDevmode(SettingsContext* context) {
  LogStateSeamCall("LoadPrinterDevmode");
  return gDoubles.loadPrinterDevmode != nullptr ? gDoubles.loadPrinterDevmode(context) : false;
}

bool IsCompanionToolInstalled(int tool, SettingsContext* context) {
  LogStateSeamCall("IsCompanionToolInstalled");
  return gDoubles.isCompanionToolInstalled != nullptr ? gDoubles.isCompanionToolInstalled(tool, context) : false;
}

uint32_t GetSystemFolder(WCHAR* buffer, uint32_t size, SettingsContext* context) {
  LogStateSeamCall("GetSystemFolder");
  if (gDoubles.getSystemFolder != nullptr) return gDoubles.getSystemFolder(buffer, size, context);
  if (buffer == nullptr || size == 0) return 0;
  uint32_t length = FittedLength(GetSystemDirectoryW(buffer, size), size);
  if (length == 0) buffer[0] = 0;
  return length;
}

bool BuildWindowsFolderPath(WCHAR* buffer, uint32_t size, const WCHAR* name) {
  LogStateSeamCall("BuildWindowsFolderPath");
  if (gDoubles.buildWindowsFolderPath != nullptr) return gDoubles.buildWindowsFolderPath(buffer, size, name);
  if (buffer == nullptr || size == 0) return false;
  uint32_t length = FittedLength(GetWindowsDirectoryW(buffer, size), size);
  uint32_t nameLength = 0;
  while (name != nullptr && name[nameLength] != 0) ++nameLength;
  // Folder, backslash, name and terminator must fit.
  if (length == 0 || static_cast<uint64_t>(length) + 1 + nameLength + 1 > size) {
    buffer[0] = 0;
    return false;
  }
  buffer[length] = u'\\';
  for (uint32_t i = 0; i < nameLength; ++i) buffer[length + 1 + i] = name[i];
  buffer[length + 1 + nameLength] = 0;
  return true;
}

bool IsJapaneseResourceDll(SettingsContext* context) {
  LogStateSeamCall("IsJapaneseResourceDll");
  return gDoubles.isJapaneseResourceDll != nullptr ? gDoubles.isJapaneseResourceDll(context) : false;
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

// ---- UI plug-ins.

int IsGroundPatternPluginInstalled(SettingsContext* context) {
  LogStateSeamCall("IsGroundPatternPluginInstalled");
  return gDoubles.isGroundPatternPluginInstalled != nullptr ? gDoubles.isGroundPatternPluginInstalled(context) : 0;
}

int FindGroundPatternPlugin(SettingsContext* context, char* path) {
  LogStateSeamCall("FindGroundPatternPlugin");
  return gDoubles.findGroundPatternPlugin != nullptr ? gDoubles.findGroundPatternPlugin(context, path) : 0;
}

int InitUiControlPlugins(SettingsContext* context) {
  LogStateSeamCall("InitUiControlPlugins");
  return gDoubles.initUiControlPlugins != nullptr ? gDoubles.initUiControlPlugins(context) : 1;
}

// ---- Stored items, settings-file transfers and the printer name.

int LoadStoredItemsOfBlock(HANDLE printer, SettingsContext* context, int block, uint32_t mode) {
  LogStateSeamCall("LoadStoredItemsOfBlock");
  if (gDoubles.loadStoredItemsOfBlock != nullptr) return gDoubles.loadStoredItemsOfBlock(printer, context, block, mode);
  return 1;
}

int TransferSettingsItems(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  LogStateSeamCall("TransferSettingsItems");
  if (gDoubles.transferSettingsItems != nullptr) return gDoubles.transferSettingsItems(printer, path, flags, context);
  return 0;
}

int WriteItemRange(const WCHAR* path, uint32_t flags, SettingsContext* context, const WCHAR* section, WCHAR* keyBuffer,
                   uint16_t firstId, uint16_t lastId) {
  LogStateSeamCall("WriteItemRange");
  if (gDoubles.writeItemRange != nullptr) {
    return gDoubles.writeItemRange(path, flags, context, section, keyBuffer, firstId, lastId);
  }
  return 0;
}

WCHAR* GetPrinterName(SettingsContext* context) {
  LogStateSeamCall("GetPrinterName");
  if (gDoubles.getPrinterName != nullptr) return gDoubles.getPrinterName(context);
  return context != nullptr && context->work != nullptr ? context->work->printerName : nullptr;
}

// ---- User paper sizes.

int LoadFreeSizeList(SettingsContext* context) {
  LogStateSeamCall("LoadFreeSizeList");
  return gDoubles.loadFreeSizeList != nullptr ? gDoubles.loadFreeSizeList(context) : 1;
}

uint32_t GetSlotOfPaperId(uint32_t paperId, SettingsContext* context) {
  LogStateSeamCall("GetSlotOfPaperId");
  return gDoubles.getSlotOfPaperId != nullptr ? gDoubles.getSlotOfPaperId(paperId, context) : 0;
}

uint32_t StoreCustomPaperSlot(SettingsContext* context, uint32_t paperId, uint32_t slot) {
  LogStateSeamCall("StoreCustomPaperSlot");
  if (gDoubles.storeCustomPaperSlot != nullptr) return gDoubles.storeCustomPaperSlot(context, paperId, slot);
  return paperId;
}

int CopyFreeSizeToSourceEditItems(SettingsContext* context, uint32_t slot) {
  LogStateSeamCall("CopyFreeSizeToSourceEditItems");
  if (gDoubles.copyFreeSizeToSourceEditItems != nullptr) return gDoubles.copyFreeSizeToSourceEditItems(context, slot);
  return 1;
}
