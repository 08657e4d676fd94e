// The set operation of the TPLXDrv status items.
#include "status_set.h"

#include <cstring>
#include <iterator>

#include "exclude/api/api_items.h"
#include "exclude/api/api_printer.h"
#include "exclude/api/api_settings.h"
#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_frame.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "files/stored_items.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "modules/chapters.h"
#include "context/model_functions.h"
#include "rules/condition_eval.h"
#include "status_effects.h"
#include "status_table.h"
#include "system/lock_bits.h"
#include "exclude/support/tplx_api.h"

namespace {

constexpr uint32_t kSmallBitmapBytes = 32;
constexpr int32_t kLargeBitmapMinVersion = 6;
constexpr ACCESS_MASK kPrinterAllAccess = 0xF000C;
constexpr uint32_t kChapterRecordBytes = 38;
constexpr uint32_t kModelFunctionColorLock = 19;
constexpr uint32_t kCapsShift = 34;
constexpr uint32_t kCapsUserMacro = 270;
constexpr uint32_t kStatusShift = 18;
constexpr int32_t kCropsMinVersion = 15;
constexpr ULONG_PTR kPresetNone = 255;
constexpr uint32_t kStatusCommand = 50;
constexpr uint32_t kStatusPreset = 56;
constexpr uint32_t kSwitchOffset = 28;

enum : int32_t { kVersionSame = 0, kVersionNewer = 1, kVersionAnswerOnly = 2 };


// Ids whose gating item must be offered by the description and a dialog
// (id 5 too on a model without the colour lock function).
constexpr uint32_t kOfferedIds[] = {35, 39, 42, 43, 46, 48, 51, 79};
// The job action items, refused on a terminal-server printer.
constexpr IdRange kJobActionIds[] = {{29, 33}, {76, 78}};
// Resolution and colour settings, refused on a model with user macros
// unless user macro 160 is printing.
constexpr IdRange kUserMacroIds[] = {{34, 35}, {38, 43}, {46, 46}, {49, 49}, {257, 257}, {265, 269}};

bool IsOfferedId(uint32_t id) {
  for (uint32_t offered : kOfferedIds) {
    if (offered == id) return true;
  }
  return id == 5 && HasModelFunction(kModelFunctionColorLock) == 0;
}

// What one set call holds until its end step.
struct SetSnapshots {
  BYTE* devmode = nullptr;
  BYTE* block3 = nullptr;
  uint8_t* chapters = nullptr;
  uint32_t chapterRecords = 0;
};

// The chapter table's records that fit both wdmChapterMax + 1 and the
// array's capacity.
bool CopyChapterTable(SettingsContext* context, SetSnapshots* snapshots) {
  uint32_t wanted = static_cast<uint32_t>(GetChapterLimit(context)) + 1;
  snapshots->chapters = static_cast<uint8_t*>(AllocZero(static_cast<size_t>(wanted) * kChapterRecordBytes));
  if (snapshots->chapters == nullptr) return false;
  ContextWorkArea* work = context->work;
  uint32_t records = work->chapterEntries != nullptr ? work->chapterCount : 0;
  if (records > wanted) records = wanted;
  snapshots->chapterRecords = records;
  if (records > 0) {
    std::memcpy(snapshots->chapters, work->chapterEntries, static_cast<size_t>(records) * kChapterRecordBytes);
  }
  return true;
}

void ClearBitmap(uint8_t* bitmap) {
  if (bitmap != nullptr) std::memset(bitmap, 0, GetStatusBitmapBytes());
}

// The end step: on failure every snapshot goes back over the settings and
// the bitmap is cleared; all snapshots are freed.
void EndSet(SettingsContext* context, SetSnapshots* snapshots, bool failed, uint8_t* bitmap) {
  if (snapshots->devmode != nullptr) {
    RestoreDevmodeSnapshot(context, snapshots->devmode, failed ? 1 : 0);
    if (failed) ClearBitmap(bitmap);
  }
  if (snapshots->block3 != nullptr) {
    RestoreBlock3Snapshot(context, snapshots->block3, failed ? 1 : 0);
    if (failed) {
      ClearBitmap(bitmap);
      SaveSubBlock3Items(context);
    }
  }
  if (snapshots->chapters != nullptr) {
    ContextWorkArea* work = context->work;
    if (failed && work->chapterEntries != nullptr) {
      uint32_t records = snapshots->chapterRecords;
      if (records > work->chapterCount) records = work->chapterCount;
      std::memcpy(work->chapterEntries, snapshots->chapters, static_cast<size_t>(records) * kChapterRecordBytes);
      SaveSubBlock3Items(context);
    }
    FreeMem(snapshots->chapters);
  }
  // A failed set never hands back a half-filled bitmap, even when no
  // snapshot could be taken.
  if (failed) ClearBitmap(bitmap);
  *snapshots = SetSnapshots{};
}

// Whether the option-0 conditions of a node hold, each counted only when
// it answers exactly 1.
bool FirstConditionHolds(const uint8_t* node, SettingsContext* context) {
  return node != nullptr && IsOptionDisabled(node, 0, context) == 1;
}
bool SecondConditionHolds(const uint8_t* node, SettingsContext* context) {
  return node != nullptr && IsOptionSecondConditionTrue(node, 0, context) == 1;
}

// Steps 7 to 9: the offered test, the restrictions and the gate; the last
// error of a refusal, or 0 to go on.
int32_t CheckSetAllowed(uint32_t handle, SettingsContext* context, const StatusItem* row, const void* record) {
  uint32_t id = row->id;
  if (IsOfferedId(id) && IsItemAvailable(context, row->gatingItem) == 0) return kApiErrorIdDisabled;
  if (IsIdInRanges(kJobActionIds, id) && IsTerminalServerContext(context) != 0) {
    return kApiErrorTerminalServer;
  }
  if (IsIdInRanges(kUserMacroIds, id)) {
    int32_t caps = CallCapsHandler(handle, context, kCapsUserMacro, nullptr);
    if (caps != -1 && caps != 0 && IsUserMacro160(context) == 0) return kApiErrorUserMacro;
  }
  if ((id == 70 || id == 71) && GetApiVersion() < kCropsMinVersion) return kApiErrorIdDisabled;

  if (row->gatingItem == 0) return 0;
  const uint8_t* node = FindItemControlNode(row->gatingItem, context);
  if (node == nullptr) return 0;
  bool first = FirstConditionHolds(node, context);
  bool second = SecondConditionHolds(node, context);
  if (!first && !second) return 0;
  switch (id) {
    case 19:
      if (!second) break;
      if (LoadU32(static_cast<const uint8_t*>(record), kSwitchOffset) == 0) return kApiErrorSetFailed;
      {
        const uint8_t* sortNode = FindItemControlNode(kItemSortType, context);
        if (FirstConditionHolds(sortNode, context) || SecondConditionHolds(sortNode, context)) {
          return kApiErrorSetFailed;
        }
      }
      return 0;
    case 28:
      if (second) return 0;
      break;
    case 265: case 266: case 267: case 268: case 269:
      return 0;
    case 15:
      if (IsDuplexLocked(context) != 0) return 0;
      break;
    case 14:
      if (IsNupLocked(context) != 0) return 0;
      break;
    case 5:
      if (HasModelFunction(kModelFunctionColorLock) != 0) return 0;
      break;
    default:
      break;
  }
  return kApiErrorSetFailed;
}

// Steps 4 to 15 with the printer open and the version known: the result.
int32_t RunSet(uint32_t handle, SettingsContext* context, const StatusItem* row, const void* record,
               uint8_t* bitmap, int32_t mode, int32_t version, SetSnapshots* snapshots) {
  (void)mode;
  snapshots->devmode = SnapshotDevmode(context);
  snapshots->block3 = SnapshotBlock3(context);
  if (!CopyChapterTable(context, snapshots)) return -1;

  bool resetMargins = IsMarginStatusActive(context, row->id) != 0;
  LoadStoredItemsByKind(context->printer, kStoredKindJob, context);
  PrepareItemStates(context);

  if (int32_t refusal = CheckSetAllowed(handle, context, row, record); refusal != 0) {
    SetApiLastError(context, refusal);
    return -1;
  }

  int32_t kept = GetApiLastError(context);
  SetApiLastError(context, kApiErrorSetFailed);
  if (row->setHandler(context, row->id, record, bitmap, mode) != 1) return -1;
  SetApiLastError(context, kept);

  ApplyStatusSideEffects(context, row, record, bitmap);
  if (bitmap != nullptr && CallCapsHandler(handle, context, kCapsShift, nullptr) == 0) {
    uint8_t* byte = &bitmap[(kStatusShift - 1) / 8];
    *byte = static_cast<uint8_t>(*byte & ~(0x80u >> ((kStatusShift - 1) % 8)));
  }
  if (row->verifyHandler != nullptr && row->verifyHandler(context, row->id, record, bitmap, mode) != 1) {
    SetApiLastError(context, kApiErrorSetFailed);
    return -1;
  }
  // The job type reaches the settings file only once the set is sure to
  // stand, so a refused set leaves the file as it was.
  SaveJobTypeItem(context);
  if (resetMargins) ResetMarginsIfNoMarginFunction(context);

  int32_t result = version == kVersionNewer ? static_cast<int32_t>(row->structureVersion) : 0;
  if (row->id != kStatusCommand && row->id != kStatusPreset) SetOptionById(context, kItemPresetNo, kPresetNone);
  return result;
}

}  // namespace

uint32_t GetStatusBitmapBytes() {
  return GetApiVersion() < kLargeBitmapMinVersion ? kSmallBitmapBytes : kApiBitmapBytes;
}

void MarkStatusBit(uint8_t* bitmap, uint32_t size, uint32_t id) {
  if (bitmap == nullptr || id == 0) return;
  uint32_t byte = (id - 1) >> 3;
  if (byte >= size) return;
  bitmap[byte] = static_cast<uint8_t>(bitmap[byte] | (0x80u >> ((id - 1) & 7)));
}

int32_t CheckSetStatusVersion(uint32_t, const void* record, uint32_t rowVersion, int32_t mode) {
  if (record == nullptr) return kVersionAnswerOnly;
  if (LoadU32(static_cast<const uint8_t*>(record), 0) <= rowVersion) return kVersionSame;
  return mode == 2 ? kVersionAnswerOnly : kVersionNewer;
}

int IsCapsOfferedForSet(SettingsContext* context, uint32_t capsId) {
  int32_t answer = CallCapsHandler(0, context, capsId, nullptr);
  return answer != -1 && answer != 0 ? 1 : 0;
}

int32_t SetStatusItemCore(uint32_t handle, SettingsContext* context, uint32_t statusId, const void* record,
                          uint8_t* changedItems, int32_t mode) {
  if (context == nullptr || context->work == nullptr) return -1;
  const StatusItem* row = GetSupportedStatusItem(context, statusId);
  if (row == nullptr) return -1;
  if (record == nullptr) {
    SetApiLastError(context, kApiErrorNoInput);
    return -1;
  }
  if (row->setHandler == nullptr) {
    SetApiLastError(context, kApiErrorPrinter);
    return -1;
  }

  ApiPrinter printer = {};
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, kPrinterAllAccess};
  if (!OpenApiPrinter(context, &printer, &defaults) && !OpenApiPrinter(context, &printer, nullptr)) {
    SetApiLastError(context, kApiErrorPrinter);
    return -1;
  }
  int32_t version = CheckSetStatusVersion(statusId, record, row->structureVersion, mode);
  int32_t result = static_cast<int32_t>(row->structureVersion);
  if (version != kVersionAnswerOnly) {
    SetSnapshots snapshots;
    result = RunSet(handle, context, row, record, changedItems, mode, version, &snapshots);
    EndSet(context, &snapshots, result == -1, changedItems);
  }
  CloseApiPrinter(context, &printer);
  return result;
}
