// Paper, scaling, rotation, resolution and user-macro status handlers.
#include "status_paper.h"

#include <utility>

#include "exclude/api/api_devmode.h"
#include "exclude/api/api_items.h"
#include "exclude/api/api_settings.h"
#include "exclude/support/api_support.h"
#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_frame.h"
#include "context/context.h"
#include "description/description_resolutions.h"
#include "devmode/devmode_writeback.h"
#include "devmode/value_validation.h"
#include "files/settings_lists.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/units.h"
#include "status_effects.h"
#include "status_fields.h"
#include "status_get.h"
#include "status_set.h"
#include "status_table.h"
#include "system/lock_bits.h"
#include "exclude/support/tplx_api.h"
#include "win/spool.h"

namespace {

// Stored only for records of version 2 or later.
constexpr uint16_t kItemScaleCentering = 88;       // xdmScaleCentering
constexpr uint16_t kItemPaperRotation = 194;       // xdmExtOutputPaperRotation
constexpr uint16_t kItemManualTrayOn = 386;        // xdmExtOutput2OrientationManualTray
constexpr uint16_t kItemManualTrayOrient = 403;    // xdmOrientationManualTray

// Paper size value that makes the record's width and length (offsets 8 and 12) count as a custom
// size.
constexpr ULONG_PTR kCustomPaper = 256;
// Output size value that brings its own width and length. It needs a record of version 2 or later.
constexpr uint32_t kOutputPrintFree = 448;
// This output value skips the own-row condition check.
constexpr uint32_t kOutputNoConditionTest = 1024;
constexpr uint16_t kMessageSwitchPaper = 10205;
// Largest side the DEVMODE width and length fields keep. A larger side zeroes both fields and sets
// the short-over item.
constexpr uint32_t kShortSideLimit = 32760;
// API versions from this one on read the 32-bit extent caps; older ones read the 16-bit caps.
constexpr int32_t kLongExtentMinVersion = 16;
constexpr uint32_t kRotationByLayout = 1;
constexpr uint32_t kRotationBySetting = 2;
// Layout items count as selectable only when both conditions are tested.
constexpr uint32_t kSelectableFlags = kTestFirstCondition | kTestSecondCondition;
// User macro value that saves the current quality into entry 128 instead of loading one.
constexpr uint32_t kUserMacroSaveCurrent = 160;
// Macro m at or above this base loads quality entry m - 32, so macro 35 loads entry 3. As a
// balance macro, 32 means the user macro's quality.
constexpr uint32_t kUserMacroQualityBase = 32;
constexpr int kSavedQualityEntry = 128;
// Offset of the on switch in a switched record.
constexpr uint32_t kSwitchOffset = 28;

// A value of an item the description may keep signed, as the i32 it
// stands for.

// What id 7 changes before the paper rules have had their say.
struct PaperTrial {
  // Everything Set of id 7 may change before the paper rules run.
  ULONG_PTR paperSize, width, length, fields, freeWidth, freeLength, shortOver;
};

// Taken before the paper size is written, so a failed refresh can put all seven items back.
PaperTrial TakePaperTrial(SettingsContext* context) {
  return {GetItemValue(context, kItemPaperSize),         GetItemValue(context, kItemPaperWidth),
          GetItemValue(context, kItemPaperLength),       GetItemValue(context, kItemFields),
          GetItemValue(context, kItemPaperFreeSizeWidth), GetItemValue(context, kItemPaperFreeSizeLength),
          GetItemValue(context, kItemFreeShortOver)};
}

void PutPaperTrialBack(SettingsContext* context, const PaperTrial& trial) {
  SetItemValue(context, kItemPaperSize, trial.paperSize);
  SetItemValue(context, kItemPaperWidth, trial.width);
  SetItemValue(context, kItemPaperLength, trial.length);
  SetItemValue(context, kItemFields, trial.fields);
  SetItemValue(context, kItemPaperFreeSizeWidth, trial.freeWidth);
  SetItemValue(context, kItemPaperFreeSizeLength, trial.freeLength);
  SetItemValue(context, kItemFreeShortOver, trial.shortOver);
}

// The custom size of id 7 written: the items in 1/1200 inch, the DEVMODE
// fields only when both sides fit its 16-bit fields.
void WriteCustomPaper(SettingsContext* context, uint32_t width, uint32_t length) {
  // Example: width 2100 and length 40000 exceed the limit. Both DEVMODE size fields become 0,
  // their field bits drop and DM_PAPERSIZE is set, while the free-size items still get both sides
  // converted.
  bool over = width > kShortSideLimit || length > kShortSideLimit;
  SetItemValue(context, kItemFreeShortOver, over ? 1 : 0);
  ULONG_PTR fields = GetItemValue(context, kItemFields);
  constexpr ULONG_PTR kSizeFields = DM_PAPERLENGTH | DM_PAPERWIDTH;
  if (over) {
    SetItemValue(context, kItemPaperWidth, 0);
    SetItemValue(context, kItemPaperLength, 0);
    SetItemValue(context, kItemFields, (fields & ~kSizeFields) | DM_PAPERSIZE);
  } else {
    SetItemValue(context, kItemPaperWidth, width);
    SetItemValue(context, kItemPaperLength, length);
    // When both sides fit, both size bits are set and DM_PAPERSIZE is cleared, so the explicit
    // size takes precedence.
    SetItemValue(context, kItemFields, (fields | kSizeFields) & ~static_cast<ULONG_PTR>(DM_PAPERSIZE));
  }
  // Written in both cases, so Verify can always compare the free-size items.
  SetItemValue(context, kItemPaperFreeSizeWidth, UserToDeviceUnits(kUnitTenthMm, width, kInternalDpi));
  SetItemValue(context, kItemPaperFreeSizeLength, UserToDeviceUnits(kUnitTenthMm, length, kInternalDpi));
}

// Whether a switched id's set ends at once: a switch item and a caller's
// switch of 0 write the switch off and nothing else.
bool SwitchedOff(SettingsContext* context, uint32_t statusId, const void* record, uint16_t* switchItem) {
  *switchItem = FindStatusSwitchItem(statusId, nullptr);
  // *switchItem is written even on a false answer, so Set can later store the record's switch in
  // it.
  if (*switchItem == 0 || GetStatusU32(record, kSwitchOffset) != 0) return false;
  SetItemValue(context, *switchItem, 0);
  return true;
}

}  // namespace

// The caller's version is capped at the status row's structure version; asking 5 of a row at 3
// gives 3. The capped version is written out even when the answer is false. It passes when no
// version table exists or the version lies beyond the table. Otherwise the API version must reach
// that entry's minimum.
bool GetSetRecordVersion(uint32_t statusId, const void* record, uint32_t* version) {
  uint32_t asked = GetStatusU32(record, 0);
  const StatusItem* row = GetStatusItem(statusId);
  if (row != nullptr && asked > row->structureVersion) asked = row->structureVersion;
  *version = asked;
  uint32_t count = 0;
  const StatusVersionEntry* table = GetStatusVersionTable(statusId, &count);
  if (table == nullptr || asked >= count) return true;
  return static_cast<uint32_t>(GetApiVersion()) >= table[asked].minApiVersion;
}

int32_t TenthMmToItemUnits(int32_t tenths) {
  // The conversion runs on the magnitude and the sign is put back, so -100 gives minus the units
  // of 100. `0u - x` forms the magnitude without signed overflow.
  uint32_t magnitude = tenths < 0 ? 0u - static_cast<uint32_t>(tenths) : static_cast<uint32_t>(tenths);
  auto units = static_cast<int32_t>(UserToDeviceUnits(kUnitTenthMm, magnitude, kInternalDpi));
  return tenths < 0 ? -units : units;
}

int32_t ItemUnitsToTenthMm(int32_t units) {
  uint32_t magnitude = units < 0 ? 0u - static_cast<uint32_t>(units) : static_cast<uint32_t>(units);
  auto tenths = static_cast<int32_t>(DeviceToUserUnits(kUnitTenthMm, magnitude, kInternalDpi));
  return units < 0 ? -tenths : tenths;
}

int CustomSizeInRange(SettingsContext* context, uint32_t width, uint32_t length) {
  // A zero side is refused before any caps call.
  if (context == nullptr || width == 0 || length == 0) return 0;
  if (GetApiVersion() < kLongExtentMinVersion) {
    // Index 0 holds the width limit and index 1 the length limit, in both branches.
    int16_t largest[2] = {};
    int16_t smallest[2] = {};
    CallCapsHandler(0, context, CAPS_MAXEXTENT, largest);
    CallCapsHandler(0, context, CAPS_MINEXTENT, smallest);
    auto w = static_cast<int16_t>(width);
    auto l = static_cast<int16_t>(length);
    return w >= smallest[0] && w <= largest[0] && l >= smallest[1] && l <= largest[1] ? 1 : 0;
  }
  int32_t largest[2] = {};
  int32_t smallest[2] = {};
  CallCapsHandler(0, context, CAPS_MAXEXTENTLONG, largest);
  CallCapsHandler(0, context, CAPS_MINEXTENTLONG, smallest);
  auto w = static_cast<int32_t>(width);
  auto l = static_cast<int32_t>(length);
  return w >= smallest[0] && w <= largest[0] && l >= smallest[1] && l <= largest[1] ? 1 : 0;
}

// changedItems and mode are ignored.
int32_t SetPaperSizeStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t version = 0;
  if (!GetSetRecordVersion(statusId, record, &version)) return -1;
  uint32_t paper = GetStatusU32(record, 4);
  uint32_t width = GetStatusU32(record, 8);
  uint32_t length = GetStatusU32(record, 12);
  uint32_t orient = GetStatusU32(record, 16);
  // The paper size is checked before any lock test or write.
  if (!IsItemValueAccepted(context, kItemPaperSize, paper)) return -1;
  if (HasAdminLock(context) != 0) {
    // The message test leaves its trial value behind when no message is
    // raised; the paper size goes back so that it can be put back later.
    ULONG_PTR current = GetItemValue(context, kItemPaperSize);
    int raised = IsSwitchMessageRaised(context, kItemPaperSize, kMessageSwitchPaper, paper, 1);
    SetItemValue(context, kItemPaperSize, current);
    if (raised == 1) return -1;
  }
  // The custom size must lie within the caps extents. Its orientation is checked only from record
  // version 2.
  if (paper == kCustomPaper) {
    if (CustomSizeInRange(context, width, length) == 0) return -1;
    if (version >= 2 && !IsItemValueAccepted(context, kItemPaperFreeSizeOrient, orient)) return -1;
  }

  // The snapshot is taken before the first write, so the refresh failure below restores the paper
  // exactly.
  PaperTrial trial = TakePaperTrial(context);
  SetItemValue(context, kItemPaperSize, paper);
  if (paper == kCustomPaper) {
    // Example: width 2970 and length 2100 arrive landscape. The record then holds 2100 and 2970,
    // and those are written.
    if (length < width) {
      // The interface hands the caller's record over for writing: the
      // custom size goes back to the caller portrait, as it is stored.
      auto* bytes = static_cast<uint8_t*>(const_cast<void*>(record));
      StoreU32(bytes, 8, length);
      StoreU32(bytes, 12, width);
      width = GetStatusU32(record, 8);
      length = GetStatusU32(record, 12);
    }
    WriteCustomPaper(context, width, length);
    // A non-zero refresh answer undoes every paper item and sets kApiErrorPaperConflict. The
    // orientation is stored only after the refresh succeeds.
    if (RefreshPaperAndCheck884(context) != 0) {
      PutPaperTrialBack(context, trial);
      SetApiLastError(context, kApiErrorPaperConflict);
      return -1;
    }
    if (version >= 2) SetItemValue(context, kItemPaperFreeSizeOrient, orient);
  } else {
    // Non-custom sizes drop the explicit-size bits and keep DM_PAPERSIZE. The width and length
    // items are left as they were.
    ULONG_PTR fields = GetItemValue(context, kItemFields);
    SetItemValue(context, kItemFields,
                 (fields & ~static_cast<ULONG_PTR>(DM_PAPERLENGTH | DM_PAPERWIDTH)) | DM_PAPERSIZE);
  }
  // Runs for both custom and standard sizes, after the refresh.
  RunPaperSelectionEvent(context, 1);
  return 1;
}

int32_t VerifyPaperSizeStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t version = 0;
  // A version failure does not refuse verification; only the capped version is used.
  GetSetRecordVersion(statusId, record, &version);
  uint32_t paper = GetStatusU32(record, 4);
  if (GetStatusItemValue(context, kItemPaperSize) != paper) return -1;
  if (paper != kCustomPaper) return 1;
  uint32_t width = GetStatusU32(record, 8);
  uint32_t length = GetStatusU32(record, 12);
  // DEVMODE width and length are compared only when short-over is 0, because over-limit sides were
  // stored as 0.
  if (GetItemValue(context, kItemFreeShortOver) == 0 && (GetStatusItemValue(context, kItemPaperWidth) != width ||
                                                         GetStatusItemValue(context, kItemPaperLength) != length)) {
    return -1;
  }
  // The free-size items must hold the record's sides converted exactly as Set converted them.
  if (GetStatusItemValue(context, kItemPaperFreeSizeWidth) != UserToDeviceUnits(kUnitTenthMm, width, kInternalDpi) ||
      GetStatusItemValue(context, kItemPaperFreeSizeLength) != UserToDeviceUnits(kUnitTenthMm, length, kInternalDpi)) {
    return -1;
  }
  if (version >= 2 && GetStatusItemValue(context, kItemPaperFreeSizeOrient) != GetStatusU32(record, 16)) return -1;
  return 1;
}

int32_t SetOutputPaperSizeStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*,
                                 int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t version = 0;
  if (!GetSetRecordVersion(statusId, record, &version)) return -1;
  uint32_t output = GetStatusU32(record, 4);
  if (!IsItemValueAccepted(context, kItemOutPaperSize, output)) return -1;
  // Every output except 1024 must pass its own row check with kCheckAllowed.
  if (output != kOutputNoConditionTest && CheckItemOwnRow(context, kItemOutPaperSize, output) != kCheckAllowed)
    return -1;
  bool printFree = output == kOutputPrintFree;
  int32_t width = 0;
  int32_t length = 0;
  uint32_t orient = GetStatusU32(record, 16);
  if (printFree) {
    if (version < 2) return -1;
    // The record's sides are read as signed and converted by SetItemFromUserUnits. Each converted
    // side's row may answer allowed or second condition.
    width = SetItemFromUserUnits(context, 0, static_cast<int32_t>(GetStatusU32(record, 8)));
    length = SetItemFromUserUnits(context, 0, static_cast<int32_t>(GetStatusU32(record, 12)));
    for (auto [item, value] : {std::pair{kItemPrintFreeSizeWidth, width}, std::pair{kItemPrintFreeSizeLength, length}}) {
      int check = CheckItemOwnRow(context, item, SignedValue(value));
      if (check != kCheckAllowed && check != kCheckSecondCondition) return -1;
    }
    // The orientation is checked and stored only from record version 3.
    if (version >= 3 && !IsItemValueAccepted(context, kItemPrintFreeSizeOrient, orient)) return -1;
  }

  // The previous output, and for print-free the previous sides, are kept so a failed refresh can
  // restore them. Other outputs skip the refresh entirely.
  ULONG_PTR oldOutput = GetItemValue(context, kItemOutPaperSize);
  SetItemValue(context, kItemOutPaperSize, output);
  if (printFree) {
    ULONG_PTR oldWidth = GetItemValue(context, kItemPrintFreeSizeWidth);
    ULONG_PTR oldLength = GetItemValue(context, kItemPrintFreeSizeLength);
    SetItemValue(context, kItemPrintFreeSizeWidth, SignedValue(width));
    SetItemValue(context, kItemPrintFreeSizeLength, SignedValue(length));
    if (RefreshPaperAndCheck884(context) != 0) {
      SetItemValue(context, kItemOutPaperSize, oldOutput);
      SetItemValue(context, kItemPrintFreeSizeWidth, oldWidth);
      SetItemValue(context, kItemPrintFreeSizeLength, oldLength);
      SetApiLastError(context, kApiErrorPaperConflict);
      return -1;
    }
    if (version >= 3) SetItemValue(context, kItemPrintFreeSizeOrient, orient);
  }
  RunPaperSelectionEvent(context, 1);
  return 1;
}

int32_t VerifyOutputPaperSizeStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*,
                                    int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t version = 0;
  GetSetRecordVersion(statusId, record, &version);
  uint32_t output = GetStatusU32(record, 4);
  if (GetStatusItemValue(context, kItemOutPaperSize) != output) return -1;
  // For other outputs, or records before version 2, only the output value is compared.
  if (output != kOutputPrintFree || version < 2) return 1;
  // The items are converted back to user units and compared with the record's raw sides.
  if (static_cast<uint32_t>(GetItemInUserUnits(context, kItemPrintFreeSizeWidth, 0)) != GetStatusU32(record, 8) ||
      static_cast<uint32_t>(GetItemInUserUnits(context, kItemPrintFreeSizeLength, 0)) != GetStatusU32(record, 12)) {
    return -1;
  }
  if (version >= 3 && GetStatusItemValue(context, kItemPrintFreeSizeOrient) != GetStatusU32(record, 16)) return -1;
  return 1;
}

int32_t SetScaleStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint16_t switchItem = 0;
  // A caller's switch of 0 writes only the switch item off and answers 1.
  if (SwitchedOff(context, statusId, record, &switchItem)) return 1;
  uint32_t version = 0;
  if (!GetSetRecordVersion(statusId, record, &version)) return -1;
  uint32_t type = GetStatusU32(record, 4);
  uint32_t horizontal = GetStatusU32(record, 8);
  uint32_t vertical = GetStatusU32(record, 12);
  uint32_t centering = GetStatusU32(record, 16);
  // Type 1 uses only the horizontal scale and type 3 both scales. Other types store just the type.
  bool scaled = type == 1 || type == 3;
  if (!IsItemValueAccepted(context, kItemScaleType, type)) return -1;
  if (scaled && !IsItemValueAccepted(context, kItemScaleH, horizontal)) return -1;
  if (type == 3 && !IsItemValueAccepted(context, kItemScaleV, vertical)) return -1;
  if (version >= 2 && !IsItemValueAccepted(context, kItemScaleCentering, centering)) return -1;

  SetItemValue(context, kItemScaleType, type);
  if (scaled) SetItemValue(context, kItemScaleH, horizontal);
  if (type == 3) SetItemValue(context, kItemScaleV, vertical);
  if (version >= 2) SetItemValue(context, kItemScaleCentering, centering);
  // The switch is written after the values, from the record's offset 28.
  if (switchItem != 0) SetItemValue(context, switchItem, GetStatusU32(record, kSwitchOffset));
  // Only type 2 runs the paper selection event.
  if (type == 2) RunPaperSelectionEvent(context, 1);
  return 1;
}

int32_t VerifyScaleStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint16_t switchItem = FindStatusSwitchItem(statusId, nullptr);
  // Without a switch item nothing can be verified, so the call fails. A record switch of 0 passes
  // without comparing values.
  if (switchItem == 0) return -1;
  if (GetStatusU32(record, kSwitchOffset) == 0) return 1;
  if (GetItemValue(context, switchItem) == 0) return -1;
  uint32_t version = 0;
  GetSetRecordVersion(statusId, record, &version);
  uint32_t type = GetStatusU32(record, 4);
  if (GetStatusItemValue(context, kItemScaleType) != type) return -1;
  if ((type == 1 || type == 3) && GetStatusItemValue(context, kItemScaleH) != GetStatusU32(record, 8)) return -1;
  if (type == 3 && GetStatusItemValue(context, kItemScaleV) != GetStatusU32(record, 12)) return -1;
  if (version >= 2 && GetStatusItemValue(context, kItemScaleCentering) != GetStatusU32(record, 16)) return -1;
  return 1;
}

int32_t SetPaperRotationStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  // Versions past the newest one are not bounded here: they write nothing.
  uint32_t version = GetStatusU32(record, 0);
  uint32_t bounded = 0;
  // `bounded` serves only the API version test; the switch below uses the raw version.
  if (!GetSetRecordVersion(statusId, record, &bounded)) return -1;
  uint32_t rotation = GetStatusU32(record, 4);
  uint32_t rotationMode = GetStatusU32(record, 8);
  switch (version) {
    case 1:
      // Version 1 writes the rotation alone and leaves the rotation mode as it was.
      if (!IsItemValueAccepted(context, kItemPaperRotation, rotation)) return -1;
      SetItemValue(context, kItemPaperRotation, rotation);
      return 1;
    case 2:
      // Version 2 stores the rotation only in setting mode, and writes the mode after the
      // rotation.
      if (!IsItemValueAccepted(context, kItemRotationMode, rotationMode)) return -1;
      if (rotationMode == kRotationBySetting) {
        if (!IsItemValueAccepted(context, kItemPaperRotation, rotation)) return -1;
        SetItemValue(context, kItemPaperRotation, rotation);
      }
      SetItemValue(context, kItemRotationMode, rotationMode);
      return 1;
    case 3:
      // In version 3, mode 2 writes rotation and mode, and mode 1 writes the mode plus each
      // selectable layout. Any other accepted mode writes nothing.
      if (!IsItemValueAccepted(context, kItemRotationMode, rotationMode)) return -1;
      if (rotationMode == kRotationBySetting) {
        if (!IsItemValueAccepted(context, kItemPaperRotation, rotation)) return -1;
        SetItemValue(context, kItemPaperRotation, rotation);
        SetItemValue(context, kItemRotationMode, rotationMode);
      } else if (rotationMode == kRotationByLayout) {
        SetItemValue(context, kItemRotationMode, kRotationByLayout);
        // The N-up layout is read from offset 12 and the book layout from offset 16.
        for (auto [item, offset] : {std::pair{kItemNupLayout, 12}, std::pair{kItemBookLayout, 16}}) {
          // Layout items not selectable under both conditions are skipped without reading the
          // record.
          if (IsOptionSelectable(context, item, 0, kSelectableFlags) == 0) continue;
          uint32_t layout = GetStatusU32(record, static_cast<size_t>(offset));
          if (!IsItemValueAccepted(context, item, layout)) return -1;
          SetItemValue(context, item, layout);
        }
      }
      return 1;
    default:
      return 1;
  }
}

int32_t VerifyPaperRotationStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  // Verification switches on the raw version, just as Set does.
  uint32_t version = GetStatusU32(record, 0);
  uint32_t rotation = GetStatusU32(record, 4);
  uint32_t rotationMode = GetStatusU32(record, 8);
  bool rotationHeld = GetStatusItemValue(context, kItemPaperRotation) == rotation;
  bool modeHeld = GetStatusItemValue(context, kItemRotationMode) == rotationMode;
  switch (version) {
    case 1:
      return rotationHeld ? 1 : -1;
    case 2:
      if (rotationMode == kRotationBySetting && !rotationHeld) return -1;
      return modeHeld ? 1 : -1;
    case 3:
      // In version 3, layouts are compared for every mode except 2, and only for selectable items.
      if (rotationMode == kRotationBySetting) return rotationHeld && modeHeld ? 1 : -1;
      if (!modeHeld) return -1;
      for (auto [item, offset] : {std::pair{kItemNupLayout, 12}, std::pair{kItemBookLayout, 16}}) {
        if (IsOptionSelectable(context, item, 0, kSelectableFlags) != 0 &&
            GetStatusItemValue(context, item) != GetStatusU32(record, static_cast<size_t>(offset))) {
          return -1;
        }
      }
      return 1;
    default:
      return 1;
  }
}

int32_t SetResolutionStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  // A kind of -1 means the resolution kind could not be read; the call fails with
  // kApiErrorPrinter.
  int32_t kind = GetResolutionKind(context);
  if (kind == -1) {
    SetApiLastError(context, kApiErrorPrinter);
    return -1;
  }
  // Kind 1 takes one value for both directions from the u32 at offset 4. Other kinds read a 16-bit
  // resolution id at offset 4 and store the entry's horizontal DPI.
  if (kind == 1) {
    uint32_t value = GetStatusU32(record, 4);
    if (!IsItemValueAccepted(context, kItemDstResolutionBoth, value)) return -1;
    SetItemValue(context, kItemDstResolutionBoth, value);
    ApplyResolutionBothActions(context);
  } else {
    const ResolutionEntry* entry = FindResolutionById(LoadU16(static_cast<const uint8_t*>(record), 4));
    if (entry == nullptr) {
      SetApiLastError(context, kApiErrorPrinter);
      return -1;
    }
    if (!IsItemValueAccepted(context, kItemDstResolutionW, entry->xDpi)) return -1;
    SetItemValue(context, kItemDstResolutionW, entry->xDpi);
  }
  // Quality follows the resolution in both branches.
  SetQualityFromResolution(context->image, context);
  return 1;
}

int32_t SetManualTrayOrientationStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*,
                                       int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t on = GetStatusU32(record, 4);
  uint32_t orient = GetStatusU32(record, 8);
  uint16_t switchItem = FindStatusSwitchItem(statusId, nullptr);
  // With a switch item, an off request writes only the switch. Without one, 0 goes through
  // validation like any other value.
  if (switchItem != 0 && on == 0) {
    SetItemValue(context, switchItem, 0);
    return 1;
  }
  // Both values are validated before either is written.
  if (!IsItemValueAccepted(context, kItemManualTrayOn, on) ||
      !IsItemValueAccepted(context, kItemManualTrayOrient, orient))
    return -1;
  SetItemValue(context, kItemManualTrayOn, on);
  SetItemValue(context, kItemManualTrayOrient, orient);
  return 1;
}

int32_t VerifyManualTrayOrientationStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*,
                                          int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t on = GetStatusU32(record, 4);
  if (GetStatusItemValue(context, kItemManualTrayOn) != on) return -1;
  // The orientation is compared only when the record switch is non-zero.
  if (on != 0 && GetStatusItemValue(context, kItemManualTrayOrient) != GetStatusU32(record, 8)) return -1;
  return 1;
}

int32_t SetUserMacroStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint16_t switchItem = FindStatusSwitchItem(statusId, nullptr);
  // A user macro record needs a switch item; without one the call is refused.
  if (switchItem == 0) return -1;
  // The caps answers decide which macro items this call touches, in both branches.
  bool printMacros = IsCapsAnswered(context, CAPS_PRINTMACROS);
  bool balanceMacros = IsCapsAnswered(context, CAPS_BALANCEMACROS);
  uint32_t onSwitch = GetStatusU32(record, kSwitchOffset);
  uint32_t printMacro = GetStatusU32(record, 4);
  uint32_t balanceMacro = GetStatusU32(record, 8);
  uint32_t userMacro = GetStatusU32(record, 12);

  // The switch-off path stores the print and balance macros and turns the user macro off.
  if (onSwitch == 0) {
    if (printMacros && !IsItemValueAccepted(context, kItemPrintMacro, printMacro)) return -1;
    if (balanceMacros && !IsItemValueAccepted(context, kItemBalanceMacro, balanceMacro)) return -1;
    SetItemValue(context, kItemUseUserMacro, 0);
    if (printMacros) SetItemValue(context, kItemPrintMacro, printMacro);
    if (balanceMacros) {
      // The media's rules run as the dialog would run them at its start.
      SetItemValue(context, kItemUIStart, 1);
      SetItemValue(context, kItemUserPrintMacro, kUserMacroQualityBase);
      ApplyRulesOfItem(context, kItemMediaType);
      SetItemValue(context, kItemUIStart, 0);
      SetItemValue(context, kItemBalanceMacro, balanceMacro);
      // The quality entry is the user macro the media rules left, minus 32. If the rules leave 34,
      // entry 2 loads.
      if (balanceMacro == kUserMacroQualityBase) {
        LoadQualityByIndex(context, static_cast<int>(GetStatusItemValue(context, kItemUserPrintMacro)) -
                                        static_cast<int>(kUserMacroQualityBase));
      }
    }
    return 1;
  }

  // The switch-on path validates the user macro before any load or save.
  if (!IsItemValueAccepted(context, kItemUserPrintMacro, userMacro)) return -1;
  if (userMacro == kUserMacroSaveCurrent) {
    SaveQualityByIndex(context, kSavedQualityEntry);
  } else {
    // The save value 160 skips this availability check.
    if (IsItemAvailable(context, kItemUserPrintMacro) == 0) return -1;
    // A macro below the quality base names no stored entry to load.
    if (userMacro >= kUserMacroQualityBase) {
      LoadQualityByIndex(context, static_cast<int>(userMacro - kUserMacroQualityBase));
    }
  }
  // The use-user-macro item takes the record's switch value as it stands.
  SetItemValue(context, kItemUseUserMacro, onSwitch);
  SetItemValue(context, kItemUserPrintMacro, userMacro);
  // When only the balance caps answers, the balance macro is set to 32 so it follows the user
  // macro.
  if (!printMacros && balanceMacros) SetItemValue(context, kItemBalanceMacro, kUserMacroQualityBase);
  return 1;
}

int32_t VerifyUserMacroStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t onSwitch = GetStatusU32(record, kSwitchOffset);
  // Switch on: only the user macro is compared. Switch off: the print and balance macros are
  // compared where their caps answer.
  if (onSwitch != 0) {
    if (GetStatusItemValue(context, kItemUserPrintMacro) != GetStatusU32(record, 12)) return -1;
  } else {
    if (IsCapsAnswered(context, CAPS_PRINTMACROS) &&
        GetStatusItemValue(context, kItemPrintMacro) != GetStatusU32(record, 4)) {
      return -1;
    }
    if (IsCapsAnswered(context, CAPS_BALANCEMACROS)) {
      uint32_t balanceMacro = GetStatusU32(record, 8);
      if (GetStatusItemValue(context, kItemBalanceMacro) != balanceMacro) return -1;
      // A balance macro of 32 passes here, before the switch item is checked.
      if (balanceMacro == kUserMacroQualityBase) return 1;
    }
  }
  uint16_t switchItem = FindStatusSwitchItem(statusId, nullptr);
  // The switch item must exist and hold the record's switch value exactly.
  return switchItem != 0 && GetStatusItemValue(context, switchItem) == onSwitch ? 1 : -1;
}
