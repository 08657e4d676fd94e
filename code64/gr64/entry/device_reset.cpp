// DrvResetPDEV and the DEVMODE carried across it.
#include "gr64/entry/device_reset.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "context/context.h"
#include "gr64/text/glyph_cache.h"
#include "gr64/entry/icm.h"
#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "context/model_functions.h"

namespace {

// The private word whose bit 3 is item 58, the duplex switch.
constexpr size_t kDuplexWordOffset = 436;
constexpr uint32_t kDuplexBit = 0x8;
// The output paper that makes the output-paper fields belong to the new
// DEVMODE.
constexpr uint32_t kOutPaperSameAsSource = 1024;

// How a field of the restore list is put back.
enum class FieldPart { kWhole, kBit };

struct RestoreField {
  uint16_t id;
  FieldPart part;
};

constexpr RestoreField kLeadingFields[] = {
    {kItemExtPrintArea, FieldPart::kWhole}, {7, FieldPart::kWhole},  // dmOrientation
    {kItemPaperSize, FieldPart::kWhole},    {kItemCopies, FieldPart::kWhole},
    {kItemScaleH, FieldPart::kWhole},       {kItemScaleV, FieldPart::kWhole},
};
// Only when the DEVMODE's output paper is 1024.
constexpr RestoreField kOutputPaperFields[] = {
    {kItemOutPaperSize, FieldPart::kWhole}, {13, FieldPart::kWhole},  // dmDefaultSource
    {29, FieldPart::kWhole},                                          // dmMediaType
    {54, FieldPart::kWhole},                                          // xdmMediaType
    {53, FieldPart::kWhole},                                          // xdmOutputTrayID
};
// Whole fields of one byte hold bit items: xdmCharBlack's byte (135), the
// plane bits (144) and the macro byte (176); the quality bits are the
// 16-bit field of item 153.
constexpr RestoreField kTrailingFields[] = {
    {kItemImagePrint, FieldPart::kWhole}, {kItemColorProcess, FieldPart::kWhole},
    {kItemExtOutputEmfSpool, FieldPart::kBit}, {kItemColorMatching, FieldPart::kWhole},
    {133, FieldPart::kWhole},  // xdmColorMatchingMode
    {kItemIcmType, FieldPart::kWhole}, {132, FieldPart::kWhole},  // xdmICMIntent
    {128, FieldPart::kWhole},                                      // xdmAdjustMode
    {129, FieldPart::kWhole},                                      // xdmAdjustObject
    {134, FieldPart::kWhole},                                      // xdmColorMode
    {135, FieldPart::kWhole},                                      // the byte of xdmCharBlack
    {136, FieldPart::kWhole},                                      // xdmAutoCorrectPhoto
    {137, FieldPart::kWhole},                                      // xdmDitherType
    {138, FieldPart::kWhole},                                      // xdmBrightness
    {139, FieldPart::kWhole},                                      // xdmContrast
    {140, FieldPart::kWhole},                                      // xdmSaturation
    {141, FieldPart::kWhole},                                      // xdmColorBalanceR
    {142, FieldPart::kWhole},                                      // xdmColorBalanceG
    {143, FieldPart::kWhole},                                      // xdmColorBalanceB
    {144, FieldPart::kWhole},                                      // the byte of the plane bits
    {152, FieldPart::kWhole},                                      // xdmDstResolutionBoth
    {153, FieldPart::kWhole},                                      // the word of the quality bits
    {176, FieldPart::kWhole},                                      // the byte of xdmUseUserMacro
    {177, FieldPart::kWhole},                                      // xdmPrintMacro
    {178, FieldPart::kWhole},                                      // xdmBalanceMacro
    {179, FieldPart::kWhole},                                      // xdmUserPrintMacro
    {180, FieldPart::kWhole},                                      // xdmTTFont
    {181, FieldPart::kWhole},                                      // xdmResBorder
    {182, FieldPart::kWhole},                                      // xdmSmoothing
    {196, FieldPart::kBit},                                        // xdmExtOutputprinterSide
    {199, FieldPart::kWhole},                                      // xdmCosmeticLine
    {68, FieldPart::kBit},                                         // xdmFuncSelectTonerSave
    {200, FieldPart::kWhole},                                      // xdmTonerSave
    {603, FieldPart::kWhole},                                      // xdmTonerSaveDensityType
    {604, FieldPart::kWhole},                                      // xdmTonerSaveDensityText
    {605, FieldPart::kWhole},                                      // xdmTonerSaveDensityLine
    {606, FieldPart::kWhole},                                      // xdmTonerSaveDensityImage
};

// Where an item of the DEVMODE block lies: its byte offset and size, and
// for a bit item the byte and mask of its bit.
struct FieldPlace {
  size_t offset = 0;
  size_t size = 0;
  bool isBit = false;
  size_t bitByte = 0;
  uint8_t bitMask = 0;
};

// The place of the item in the DEVMODE block from the item table; false
// when it has no row there or does not lie within the carried size.
bool FindFieldPlace(uint16_t id, FieldPlace* place) {
  const ItemTemplateTable* table = GetItemTemplateTable();
  for (uint16_t i = 0; table != nullptr && i < table->count; ++i) {
    const SettingItemTemplate& row = table->rows[i];
    if (row.id != id) continue;
    if (ItemBlock(row.typeWord) != 1) return false;
    place->offset = row.offset;
    place->size = ItemSize(row.typeWord);
    if (place->size == 0 || place->offset + place->size > kResetDevmodeSize) return false;
    uint32_t type = ItemValueType(row.typeWord);
    if (type >= kTypeFirstBit) {
      uint32_t bit = type - kTypeFirstBit;
      if (bit / 8 >= place->size) return false;
      place->isBit = true;
      place->bitByte = place->offset + bit / 8;
      place->bitMask = static_cast<uint8_t>(1u << (bit % 8));
    }
    return true;
  }
  return false;
}

void PutFieldBack(BYTE* devmode, const BYTE* saved, const RestoreField& field) {
  FieldPlace place;
  if (!FindFieldPlace(field.id, &place)) return;
  if (field.part == FieldPart::kBit && place.isBit) {
    BYTE now = devmode[place.bitByte];
    BYTE want = static_cast<BYTE>((now & ~place.bitMask) | (saved[place.bitByte] & place.bitMask));
    if (want != now) devmode[place.bitByte] = want;
    return;
  }
  if (std::memcmp(devmode + place.offset, saved + place.offset, place.size) != 0) {
    std::memcpy(devmode + place.offset, saved + place.offset, place.size);
  }
}

uint32_t DevmodeBytes(const DEVMODEW* devmode) { return uint32_t{devmode->dmSize} + devmode->dmDriverExtra; }

bool HoldsDriverPart(const DEVMODEW* devmode) {
  if (DevmodeBytes(devmode) < kResetDevmodeSize) return false;
  return std::memcmp(reinterpret_cast<const BYTE*>(devmode) + kSignatureOffset, kDriverSignature,
                     sizeof kDriverSignature) == 0;
}

uint32_t LoadWord(const DEVMODEW* devmode, size_t offset) {
  uint32_t value;
  std::memcpy(&value, reinterpret_cast<const BYTE*>(devmode) + offset, sizeof value);
  return value;
}

uint32_t OutPaperOf(const BYTE* devmode) {
  FieldPlace place;
  if (!FindFieldPlace(kItemOutPaperSize, &place) || place.size != sizeof(uint16_t)) return 0;
  uint16_t value;
  std::memcpy(&value, devmode + place.offset, sizeof value);
  return value;
}

// Copies the job name of the old PDEV into the new one's pool.
void CarryJobName(TplxPdev* oldPdev, TplxPdev* newPdev) {
  PoolFree(newPdev->pool, newPdev->jobName);
  newPdev->jobName = nullptr;
  newPdev->jobNameLength = 0;
  if (oldPdev->jobName == nullptr || oldPdev->jobNameLength == 0) return;
  auto* copy = static_cast<char*>(PoolAlloc(newPdev->pool, size_t{oldPdev->jobNameLength} + 1));
  if (copy == nullptr) return;
  std::memcpy(copy, oldPdev->jobName, oldPdev->jobNameLength);
  copy[oldPdev->jobNameLength] = 0;
  newPdev->jobName = copy;
  newPdev->jobNameLength = oldPdev->jobNameLength;
}

// Moves the output binding to the new PDEV; the old one no longer holds
// it, so that only the new PDEV's DrvEndDoc releases it.
void CarryBinding(TplxPdev* oldPdev, TplxPdev* newPdev) {
  newPdev->stream.outputModule = oldPdev->stream.outputModule;
  newPdev->stream.output = oldPdev->stream.output;
  newPdev->stream.write = oldPdev->stream.write;
  newPdev->filterMode = oldPdev->filterMode;
  newPdev->filterInterface = oldPdev->filterInterface;
  newPdev->getFilterInterface = oldPdev->getFilterInterface;
  newPdev->disposeFilterInterface = oldPdev->disposeFilterInterface;
  oldPdev->stream.outputModule = nullptr;
  oldPdev->stream.output = nullptr;
  oldPdev->stream.write = nullptr;
  oldPdev->filterInterface = nullptr;
  oldPdev->getFilterInterface = nullptr;
  oldPdev->disposeFilterInterface = nullptr;
}

}  // namespace

int IsResetCompatible(const DEVMODEW* a, const DEVMODEW* b) {
  if (a == nullptr || b == nullptr) return 0;
  // The fields compared and restored lie up to kResetDevmodeSize bytes
  // into the copies: shorter or foreign copies are never carried.
  if (!HoldsDriverPart(a) || !HoldsDriverPart(b)) return 0;
  if (a->dmPrintQuality != b->dmPrintQuality || a->dmColor != b->dmColor) return 0;
  return (LoadWord(a, kDuplexWordOffset) & kDuplexBit) == (LoadWord(b, kDuplexWordOffset) & kDuplexBit) ? 1 : 0;
}

void RestoreDevmodeFields(DEVMODEW* devmode, const DEVMODEW* saved) {
  if (devmode == nullptr || saved == nullptr) return;
  if (DevmodeBytes(devmode) < kResetDevmodeSize || DevmodeBytes(saved) < kResetDevmodeSize) return;
  auto* target = reinterpret_cast<BYTE*>(devmode);
  const auto* source = reinterpret_cast<const BYTE*>(saved);
  for (const RestoreField& field : kLeadingFields) PutFieldBack(target, source, field);
  if (OutPaperOf(target) == kOutPaperSameAsSource) {
    for (const RestoreField& field : kOutputPaperFields) PutFieldBack(target, source, field);
  }
  for (const RestoreField& field : kTrailingFields) PutFieldBack(target, source, field);
}

int CarryDevmodeFields(const DEVMODEW* oldCopy, DEVMODEW* newCopy) {
  if (oldCopy == nullptr || newCopy == nullptr || IsResetCompatible(oldCopy, newCopy) == 0) return 0;
  uint32_t oldBytes = DevmodeBytes(oldCopy);
  uint32_t newBytes = DevmodeBytes(newCopy);
  size_t scratchBytes = std::max(oldBytes, newBytes);
  std::unique_ptr<BYTE[]> scratch(new (std::nothrow) BYTE[scratchBytes]());
  if (scratch == nullptr) return 0;
  std::memcpy(scratch.get(), newCopy, newBytes);
  std::memcpy(newCopy, oldCopy, std::min(oldBytes, newBytes));
  // The new copy keeps its own size: its block holds no more than that.
  newCopy->dmSize = reinterpret_cast<const DEVMODEW*>(scratch.get())->dmSize;
  newCopy->dmDriverExtra = reinterpret_cast<const DEVMODEW*>(scratch.get())->dmDriverExtra;
  RestoreDevmodeFields(newCopy, reinterpret_cast<const DEVMODEW*>(scratch.get()));
  return 1;
}

void CarryResetSettings(SettingsContext* newContext, SettingsContext* oldContext) {
  if (newContext == nullptr || oldContext == nullptr) return;
  bool wide = HasModelFunction(kModelFunctionWidePasswords) != 0;
  const uint16_t ids[] = {
      kItemUserCode,     kItemOwnerName,
      wide ? kItemWideJobPassword : kItemJobPassword,
      kItemUserId,       kItemDocumentName,
      kItemTelNo,        kItemTelLine,
      wide ? kItemWideStoredPassword : kItemStoredPassword,
      kItemAuthUserName, kItemAuthNetworkKey,
      kItemAuthPassword,
  };
  for (uint16_t id : ids) {
    SettingItem* oldRow = FindItem(oldContext, id);
    SettingItem* newRow = FindItem(newContext, id);
    // Both contexts share the item table, so a text field's size is the
    // same on both sides.
    if (oldRow == nullptr || newRow == nullptr || oldRow->typeWord != newRow->typeWord) continue;
    WriteItemValue(newContext, newRow, ReadItemValue(oldContext, oldRow));
  }
}

BOOL APIENTRY DrvResetPDEV(DHPDEV oldHandle, DHPDEV newHandle) {
  TplxPdev* oldPdev = PdevOf(oldHandle);
  TplxPdev* newPdev = PdevOf(newHandle);
  if (IsValidPdev(oldPdev) == 0 || IsValidPdev(newPdev) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if ((oldPdev->flags & kPdevDocumentStarted) == 0) return TRUE;
  newPdev->pageCount = oldPdev->pageCount;
  oldPdev->flags |= kPdevJobTakenOver;
  newPdev->flags |= kPdevJobTakenOver | (oldPdev->flags & kPdevDocumentStarted);
  newPdev->jobId = oldPdev->jobId;
  if (FlushRecordStream(&oldPdev->stream) == 0) return FALSE;
  CarryBinding(oldPdev, newPdev);
  CarryJobName(oldPdev, newPdev);
  MoveColorTransform(oldPdev, newPdev);
  if (newPdev->rasterMode != 0) CarryResetSettings(newPdev->context, oldPdev->context);
  ClearGlyphCache(oldPdev);
  newPdev->glyphGeneration = oldPdev->glyphGeneration;
  newPdev->takeOver = oldPdev->takeOver;
  if (newPdev->takeOver != 0 && CarryDevmodeFields(oldPdev->devmodeCopy, newPdev->devmodeCopy) == 1) {
    newPdev->batchMergeMode = oldPdev->batchMergeMode;
    newPdev->printMethod = oldPdev->printMethod;
  }
  return TRUE;
}
