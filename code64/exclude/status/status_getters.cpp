// The value getters of the status ids.
#include "status_getters.h"

#include <iterator>

#include "exclude/api/api_devmode.h"
#include "exclude/api/api_items.h"
#include "exclude/api/api_printer.h"
#include "exclude/api/api_settings.h"
#include "exclude/support/api_support.h"
#include "description/description_resolutions.h"
#include "system/file_paths.h"
#include "files/settings_file_items.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "items/units.h"
#include "status_get.h"
#include "status_table.h"
#include "exclude/support/tplx_api.h"

namespace {

// Byte size that most getters here return, both for a size query (null record) and after filling;
// a u32 written at kSwitch (28) ends exactly at byte 32.
constexpr int32_t kValueRecordSize = 32;
// Sizes reported for STATUS_AUTHENTICATION and STATUS_AUTHMODE by GetAuthStatus, which still
// writes only the u32 at offset 4 into either structure.
constexpr int32_t kAuthenticationRecordSize = 524;
constexpr int32_t kAuthModeRecordSize = 44;
// Traced in GetPerfectBindStatus: six values from offset 4 end at 28, six positions end at 52, and
// the cut adjustment at 52 ends at 56.
constexpr int32_t kPerfectBindRecordSize = 56;
// Offsets of the first u32 value and of the function switch in the 32-byte value structure.
constexpr size_t kValue = 4;
constexpr size_t kSwitch = 28;

// Items the computed getters read.
constexpr uint16_t kDmDefaultSource = 13;
constexpr uint16_t kDmColor = 15;
constexpr uint16_t kDmOrientation = 7;
constexpr uint16_t kDmCopies = 12;
constexpr uint16_t kXdmDstResolutionW = 38;
constexpr uint16_t kXdmFuncSelectScale = 55;
constexpr uint16_t kXdmFuncSelectNup = 56;
constexpr uint16_t kXdmFuncSelectDuplex = 58;
constexpr uint16_t kXdmFuncSelectWaterMark = 60;
constexpr uint16_t kXdmFuncSelectSort = 61;
constexpr uint16_t kXdmFuncSelectBack = 66;
constexpr uint16_t kXdmFuncSelectMargin = 67;
constexpr uint16_t kXdmFuncSelectReverseCover = 70;
constexpr uint16_t kXdmScaleType = 87;
constexpr uint16_t kXdmScaleCentering = 88;
constexpr uint16_t kXdmScaleH = 89;
constexpr uint16_t kXdmScaleV = 90;
constexpr uint16_t kXdmNUPType = 92;
constexpr uint16_t kXdmNUPLine = 93;
constexpr uint16_t kXdmDuplexType = 94;
constexpr uint16_t kXdmShiftDir = 95;
constexpr uint16_t kXdmShiftMarginX = 96;
constexpr uint16_t kXdmShiftMarginY = 97;
constexpr uint16_t kXdmMarginOdd = 98;
constexpr uint16_t kXdmMarginEven = 99;
constexpr uint16_t kXdmWmID = 118;
constexpr uint16_t kXdmSortType = 119;
constexpr uint16_t kXdmBackCoverType = 126;
constexpr uint16_t kXdmBackCoverInputTray = 127;
// GetColorBalanceStatus reads this item and the next two (141, 142, 143) as the three colours, so
// the three items must stay consecutive.
constexpr uint16_t kXdmColorBalanceR = 141;
constexpr uint16_t kXdmDstResolutionBoth = 152;
constexpr uint16_t kXdmUseUserMacro = 176;
constexpr uint16_t kXdmPrintMacro = 177;
constexpr uint16_t kXdmBalanceMacro = 178;
constexpr uint16_t kXdmUserPrintMacro = 179;
constexpr uint16_t kXdmExtOutputPaperRotation = 194;
constexpr uint16_t kXdmExtOutputShiftPrint = 195;
constexpr uint16_t kXdmExtOutputIndexRotation = 197;
constexpr uint16_t kXdmLoadShare = 227;
constexpr uint16_t kXdmExtOutput2ReverseCoverOutside = 387;
constexpr uint16_t kXdmExtOutput2SeparationSheet = 388;
constexpr uint16_t kXdmReverseCoverInputTray = 408;
constexpr uint16_t kXdmReverseCoverType = 410;
constexpr uint16_t kXdmSeparationSheetCycle = 411;
constexpr uint16_t kXdmFunc2SelectPageSeparation = 539;
constexpr uint16_t kXdmFunc2SelectFolding = 543;
constexpr uint16_t kXdmFunc2SelectFoldingPunch = 544;
constexpr uint16_t kXdmFunc2SelectFoldingCorner = 545;
constexpr uint16_t kXdmFunc2SelectPerfectBind = 547;
constexpr uint16_t kXdmPreviewPrint = 601;
constexpr uint16_t kXdmRotationMode = 602;
constexpr uint16_t kXdmNupLayout = 679;
constexpr uint16_t kXdmBookLayout = 680;
constexpr uint16_t kXdmCreepMarginInside = 691;
constexpr uint16_t kXdmCreepMarginOutside = 692;
constexpr uint16_t kXdmFoldingType = 693;
constexpr uint16_t kXdmFoldingLongFanType = 694;
constexpr uint16_t kXdmFoldingCustomType = 695;
constexpr uint16_t kXdmFoldingProgramType = 696;
constexpr uint16_t kXdmBodyPrint = 698;
constexpr uint16_t kXdmPerfectBindPos = 699;
constexpr uint16_t kXdmPerfectBindOpt = 700;
constexpr uint16_t kXdmPerfectBindTray = 701;
// GetPerfectBindStatus walks every item from this one up to, but not including,
// kXdmPfectBindFinSize (702 to 707), so that range has to stay contiguous and in this order.
constexpr uint16_t kXdmAjstPosVer = 702;
constexpr uint16_t kXdmPfectBindFinSize = 708;
constexpr uint16_t kXdmCutPosAdjst = 709;
constexpr uint16_t kXdmPrnFuncAuthenticationMode = 10354;
constexpr uint16_t kXdmPrnFuncAuthenticationSecureMode = 10355;

// Capabilities the getters ask.
constexpr uint32_t kCapsSeparationCycle = 76;
// Capability ids passed to IsStatusCapsOffered or ComputeStatusCaps; a getter gated by one answers
// -1, or writes zeros or a forced value, when it is not offered.
constexpr uint32_t kCapsAuthentication = 82;
constexpr uint32_t kCapsPreview = 87;
constexpr uint32_t kCapsPrintMacros = 266;
constexpr uint32_t kCapsBalanceMacros = 268;
constexpr uint32_t kCapsIcmIntents = 278;
constexpr uint32_t kCapsColorMatchingModes = 281;

// GetWatermarkSelectStatus reports a stored id of 256 unchanged and adds one to every other id.
constexpr uint32_t kWatermarkNone = 256;
// GetUserMacroStatus never forces the user-macro switch off for this macro number.
constexpr uint32_t kUserMacro160 = 160;
// Reported as the folding type whenever the folding switch is off, in place of the stored type.
constexpr uint32_t kFoldingOff = 255;
// Bits OR-ed into the u32 at offset 12 of the folding structure when the punch or corner item
// equals exactly 1.
constexpr uint32_t kFoldingPunchBit = 0x1;
constexpr uint32_t kFoldingCornerBit = 0x2;

// One value of a plain row: the byte offset in the structure and the item whose value goes there;
// item 0 marks the end of a row's list.
struct PlainField {
  uint8_t offset;
  uint16_t item;
};

// An id whose values are items at fixed offsets; `caps` non-zero: the
// getter answers -1 unless that capability is offered.
struct PlainRow {
  uint32_t id;
  uint32_t caps;
  // Rows with fewer than four fields leave the rest value-initialized to {0, 0}, which stops
  // GetPlainStatus at the first unused entry.
  PlainField fields[4];
};

// Searched linearly by id; offset 28 in a row is the function switch, e.g. id 12 writes item 124
// at 4, item 125 at 8 and item 65 at 28, leaving every other byte as the caller gave it.
constexpr PlainRow kPlainRows[] = {
    {2, 0, {{4, kDmDefaultSource}}},
    {3, 0, {{4, 54}}},  // xdmMediaType
    {4, 0, {{4, 53}}},  // xdmOutputTrayID
    {5, 0, {{4, kDmColor}}},
    {6, 0, {{4, kDmOrientation}}},
    {9, 0, {{4, kDmCopies}}},
    {12, 0, {{4, 124}, {8, 125}, {28, 65}}},              // xdmCoverType, xdmCoverInputTray, xdmFuncSelectCover
    {13, 0, {{4, 122}, {8, 123}, {28, 64}}},              // xdmMarkPaperType, xdmMPInputTray, xdmFuncSelectMark
    {20, 0, {{4, 121}, {28, 63}}},                        // xdmStapleType, xdmFuncSelectStaple
    {21, 0, {{4, 120}, {28, 62}}},                        // xdmPunchType, xdmFuncSelectPunch
    {22, 0, {{4, 183}}},                                  // xdmExtOutputDirection
    {23, 0, {{4, 184}}},                                  // xdmExtOutputOrderly
    {24, 0, {{4, 187}}},                                  // xdmExtOutputWhitePaper
    {25, 0, {{4, 201}}},                                  // xdmEmulation
    {27, 0, {{4, 173}}},                                  // xdmExtPrintArea
    {29, 0, {{4, 215}}},                                  // xdmActionMarge
    {30, 0, {{4, 212}}},                                  // xdmActionProof
    {31, 0, {{4, 211}}},                                  // xdmActionSecurity
    {32, 0, {{4, 213}}},                                  // xdmActionStored
    {33, 0, {{4, 217}}},                                  // xdmActionOverlay
    {35, 0, {{4, 144}, {8, 145}, {12, 146}, {16, 147}}},  // xdmPlaneUseCMYK Cyan, Magenta, Yellow, Black
    {38, 0, {{4, 128}}},                                  // xdmAdjustMode
    {45, 0, {{4, 383}}},                                  // xdmExtOutput2A4Fit
    {48, 0, {{4, 193}}},                                  // xdmExtOutputEMFSpool
    {49, 0, {{4, 174}}},                                  // xdmImagePrint
    {51, 0, {{4, 511}, {28, 78}}},                        // xdmFoldType, xdmFuncSelectFold
    {52, 80, {{4, 530}}},                                 // xdmFunc2SelectJobComplete
    {53, 81, {{4, 531}}},                                 // xdmFunc2SelectJobErr
    {58, 0, {{4, 386}, {8, 403}}},   // xdmExtOutput2OrientationManualTray, xdmOrientationManualTray
    {66, 0, {{4, 406}}},             // xdmMPInputMediaType
    {68, 0, {{4, 690}, {28, 537}}},  // xdmCornerPosi, xdmFunc2SelectEdgeCorner
    {69, 0, {{4, 80}}},              // xdmFuncSelectMarginOverlap
    {70, 0, {{4, 81}, {8, 82}}},     // xdmFuncSelectCrops, xdmFuncSelectCropsFirst
    {72, 0, {{4, 393}}},             // xdmExtOutput2PaperFace
    {74, 0, {{4, 394}}},             // xdmExtOutput2NearStandard
    {75, 0, {{4, 10358}}},           // xdmPrnFuncReduceFont
    {76, 0, {{4, 218}}},             // xdmActionPause
    {77, 0, {{4, 219}}},             // xdmActionSave
    {78, 0, {{4, 220}}},             // xdmActionPrintAndSave
    {257, 0, {{4, 129}}},            // xdmAdjustObject
    {263, 0, {{4, 154}}},            // xdmQualityFuncEcoColor
    {264, 0, {{4, 200}, {28, 68}}},  // xdmTonerSave, xdmFuncSelectTonerSave
    {265, 276, {{4, 130}}},          // xdmColorMatching
    {266, 277, {{4, 131}}},          // xdmICMType
    {268, 280, {{4, 196}}},          // xdmExtOutputprinterSide
};

// Returns the first row with a matching id, or null, which GetPlainStatus turns into -1.
const PlainRow* FindPlainRow(uint32_t id) {
  for (const PlainRow& row : kPlainRows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// The colour item of each adjustment id and the capability it needs.
struct AdjustRow {
  uint32_t id;
  uint16_t item;
  uint32_t caps;
};
// Unlike FindPlainRow, GetAdjustStatus scans every row and keeps the last match; each id appears
// once, so both give the same row.
constexpr AdjustRow kAdjustRows[] = {
    {39, 134, 0},                         // xdmColorMode
    {40, 138, 0},                         // xdmBrightness
    {41, 139, 0},                         // xdmContrast
    {42, 140, 0},                         // xdmSaturation
    {46, 163, 0},                         // xdmQualityFuncColorRevision
    {267, 132, kCapsIcmIntents},          // xdmICMIntent
    {269, 133, kCapsColorMatchingModes},  // xdmColorMatchingMode
};

// Keeps only the low 16 bits as a signed value, so a stored 0xFFFF reads as -1 in the structure.
int16_t AdjustValue(SettingsContext* context, uint16_t item) {
  return static_cast<int16_t>(GetStatusItemValue(context, item));
}

// A length the settings keep in 1/1200 inch, in 0.1 mm.
uint32_t TenthMmOf(SettingsContext* context, uint16_t item) {
  // Converts through DeviceToUserUnits with the internal dpi, e.g. 600 internal units (half an
  // inch) become 127.
  return DeviceToUserUnits(kUnitTenthMm, GetStatusItemValue(context, item), kInternalDpi);
}

// 0 without authentication; else 2 in secure mode, 1 otherwise.
uint32_t AuthenticationState(SettingsContext* context) {
  if (GetStatusItemValue(context, kXdmPrnFuncAuthenticationMode) == 0) return 0;
  // The secure-mode item is only read once the authentication mode is non-zero.
  return GetStatusItemValue(context, kXdmPrnFuncAuthenticationSecureMode) != 0 ? 2 : 1;
}

// Any non-zero stored value counts as on, not just 1.
bool IsOn(SettingsContext* context, uint16_t item) { return GetStatusItemValue(context, item) != 0; }

}  // namespace

// Order matters: an unknown id, then a missing capability, both give -1 before the null-record
// size query is answered, so a gated id reports no size when its capability is absent; the version
// is ignored.
int32_t GetPlainStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t) {
  const PlainRow* row = FindPlainRow(statusId);
  if (row == nullptr) return -1;
  if (row->caps != 0 && !IsStatusCapsOffered(context, row->caps)) return -1;
  if (record == nullptr) return kValueRecordSize;
  // Writes in row order until the first field with item 0; bytes of the structure no field names
  // keep the caller's contents.
  for (const PlainField& field : row->fields) {
    if (field.item == 0) break;
    PutStatusU32(record, field.offset, GetStatusItemValue(context, field.item));
  }
  return kValueRecordSize;
}

// Writes the item at offset 8 and its three variants from LookUpAdjustItem at 10, 12 and 14, all
// as int16; e.g. id 40 reads item 138 and the three items it maps to.
int32_t GetAdjustStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t) {
  const AdjustRow* row = nullptr;
  for (const AdjustRow& candidate : kAdjustRows) {
    if (candidate.id == statusId) row = &candidate;
  }
  if (row == nullptr) return -1;
  // Ids 267 and 269 answer -1, even for a size query, without their capability.
  if (row->caps != 0 && !IsStatusCapsOffered(context, row->caps)) return -1;
  if (record == nullptr) return kValueRecordSize;
  PutStatusI16(record, 8, AdjustValue(context, row->item));
  // Kinds 0, 1 and 2 land at offsets 10, 12 and 14.
  for (uint32_t kind = 0; kind < 3; ++kind) {
    PutStatusI16(record, 10 + 2 * kind, AdjustValue(context, LookUpAdjustItem(context, row->item, kind)));
  }
  return kValueRecordSize;
}

// Ignores the id and the version; it fills every int16 from offset 8 to the end of the 32-byte
// structure.
int32_t GetColorBalanceStatus(SettingsContext* context, uint32_t, void* record, uint32_t) {
  if (record == nullptr) return kValueRecordSize;
  for (uint16_t colour = 0; colour < 3; ++colour) {
    uint16_t item = static_cast<uint16_t>(kXdmColorBalanceR + colour);
    PutStatusI16(record, 8 + 2 * colour, AdjustValue(context, item));
    // Text, line and image variants follow, three colours each.
    for (uint32_t kind = 0; kind < 3; ++kind) {
      // Kind k of colour c goes to 14 + 6k + 2c: kind 0 uses 14 to 18, kind 1 uses 20 to 24, kind
      // 2 uses 26 to 30, the last ending at byte 32.
      PutStatusI16(record, 14 + 6 * kind + 2 * colour, AdjustValue(context, LookUpAdjustItem(context, item, kind)));
    }
  }
  return kValueRecordSize;
}

// The version is not checked here; it only decides whether the centering value at offset 16 is
// written.
int32_t GetScaleStatus(SettingsContext* context, uint32_t, void* record, uint32_t version) {
  if (record == nullptr) return kValueRecordSize;
  uint32_t type = GetStatusItemValue(context, kXdmScaleType);
  // A fit scale is worked out by the paper selection before it is read.
  if (type == kScaleTypeFit) RunPaperSelectionEvent(context, 1);
  // The type written is the one read before the paper selection event ran; the horizontal and
  // vertical values below are read after it.
  PutStatusU32(record, kValue, type);
  PutStatusU32(record, 8, GetStatusItemValue(context, kXdmScaleH));
  PutStatusU32(record, 12, GetStatusItemValue(context, kXdmScaleV));
  if (version >= 2) PutStatusU32(record, 16, GetStatusItemValue(context, kXdmScaleCentering));
  PutStatusU32(record, kSwitch, GetStatusItemValue(context, kXdmFuncSelectScale));
  return kValueRecordSize;
}

// CheckStatusVersion answers both checks: a null entry refuses even a size query, and the size
// returned comes from the entry rather than kValueRecordSize.
int32_t GetNupStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version) {
  const StatusVersionEntry* entry = CheckStatusVersion(context, statusId, version);
  if (entry == nullptr) return -1;
  if (record == nullptr) return static_cast<int32_t>(entry->size);
  PutStatusU32(record, kValue, GetStatusItemValue(context, kXdmNUPType));
  PutStatusU32(record, kSwitch, GetStatusItemValue(context, kXdmFuncSelectNup));
  // Version 1 structures leave offset 8 untouched.
  if (version >= 2) PutStatusU32(record, 8, GetStatusItemValue(context, kXdmNUPLine));
  return static_cast<int32_t>(entry->size);
}

// Serves three ids; a size query returns 32 for any id, and only a filled request for another id
// gets -1.
int32_t GetMarginStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t) {
  if (record == nullptr) return kValueRecordSize;
  // With the margin switch off every margin is written as 0 instead of the stored length.
  bool margins = IsOn(context, kXdmFuncSelectMargin);
  // Writes two u32 values at offset and offset + 4, e.g. duplex fills 8 and 12 while the creep
  // margins fill 4 and 8.
  auto putMargins = [&](size_t offset, uint16_t first, uint16_t second) {
    PutStatusU32(record, offset, margins ? TenthMmOf(context, first) : 0);
    PutStatusU32(record, offset + 4, margins ? TenthMmOf(context, second) : 0);
  };
  switch (statusId) {
    case STATUS_DUPLEX:
      PutStatusU32(record, kValue, GetStatusItemValue(context, kXdmDuplexType));
      putMargins(8, kXdmMarginOdd, kXdmMarginEven);
      PutStatusU32(record, kSwitch, GetStatusItemValue(context, kXdmFuncSelectDuplex));
      break;
    case STATUS_SHIFT:
      PutStatusU32(record, kValue, GetStatusItemValue(context, kXdmShiftDir));
      // Shift has no switch value; offset 28 keeps the caller's value.
      putMargins(8, kXdmShiftMarginX, kXdmShiftMarginY);
      break;
    case STATUS_CREEPMARGIN:
      putMargins(kValue, kXdmCreepMarginInside, kXdmCreepMarginOutside);
      break;
    default:
      return -1;
  }
  return kValueRecordSize;
}

int32_t GetWatermarkSelectStatus(SettingsContext* context, uint32_t, void* record, uint32_t) {
  if (record == nullptr) return kValueRecordSize;
  uint32_t chosen = GetStatusItemValue(context, kXdmWmID);
  // E.g. stored 0 reports 1, stored 5 reports 6, stored 256 reports 256.
  PutStatusU32(record, kValue, chosen == kWatermarkNone ? kWatermarkNone : chosen + 1);
  PutStatusU32(record, kSwitch, GetStatusItemValue(context, kXdmFuncSelectWaterMark));
  return kValueRecordSize;
}

// As with n-up, the size comes from the version entry and a refused version gives -1 even for a
// size query.
int32_t GetSortStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version) {
  const StatusVersionEntry* entry = CheckStatusVersion(context, statusId, version);
  if (entry == nullptr) return -1;
  if (record == nullptr) return static_cast<int32_t>(entry->size);
  PutStatusU32(record, kValue, GetStatusItemValue(context, kXdmSortType));
  PutStatusU32(record, kSwitch, GetStatusItemValue(context, kXdmFuncSelectSort));
  if (version >= 2) {
    // Without the separation-cycle capability both version-2 fields are written as 0 rather than
    // the stored items.
    bool separation = IsStatusCapsOffered(context, kCapsSeparationCycle) != 0;
    PutStatusU32(record, 8, separation ? GetStatusItemValue(context, kXdmExtOutput2SeparationSheet) : 0);
    PutStatusU32(record, 12, separation ? GetStatusItemValue(context, kXdmSeparationSheetCycle) : 0);
  }
  return static_cast<int32_t>(entry->size);
}

int32_t GetPaperRotationStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version) {
  // The version's API minimum is tested even for a size question.
  if (CheckStatusVersion(context, statusId, version) == nullptr) return -1;
  // The returned size stays 32 whatever version passed the check.
  if (record == nullptr) return kValueRecordSize;
  PutStatusU32(record, kValue, GetStatusItemValue(context, kXdmExtOutputPaperRotation));
  if (version >= 2) PutStatusU32(record, 8, GetStatusItemValue(context, kXdmRotationMode));
  if (version >= 3) {
    // Layouts the model does not offer keep what the caller gave.
    if (IsOptionSelectable(context, kXdmNupLayout, 0, kTestFirstCondition)) {
      PutStatusU32(record, 12, GetStatusItemValue(context, kXdmNupLayout));
    }
    if (IsOptionSelectable(context, kXdmBookLayout, 0, kTestFirstCondition)) {
      PutStatusU32(record, 16, GetStatusItemValue(context, kXdmBookLayout));
    }
  }
  return kValueRecordSize;
}

// A kind of -1 refuses before the size query, so the resolution id has no size without a known
// kind.
int32_t GetResolutionStatus(SettingsContext* context, uint32_t, void* record, uint32_t) {
  int32_t kind = GetResolutionKind(context);
  if (kind == -1) return -1;
  if (record == nullptr) return kValueRecordSize;
  if (kind == 1) {
    PutStatusU32(record, kValue, GetStatusItemValue(context, kXdmDstResolutionBoth));
  } else {
    // The settings keep the vertical resolution equal to the horizontal.
    auto dpi = static_cast<uint16_t>(GetStatusItemValue(context, kXdmDstResolutionW));
    // Both axes are looked up with the horizontal dpi; a result of 0 means no matching id and is
    // reported as 0xFFFFFFFF.
    uint16_t id = FindResolutionId(dpi, dpi);
    PutStatusU32(record, kValue, id == 0 ? 0xFFFFFFFFu : id);
  }
  return kValueRecordSize;
}

// Three ids share one body: only STATUS_AUTHSTATE is gated by a capability, and each writes the
// same 0, 1 or 2 state at offset 4, differing only in the size returned.
int32_t GetAuthStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t) {
  int32_t size = kValueRecordSize;
  if (statusId == STATUS_AUTHSTATE) {
    if (!IsStatusCapsOffered(context, kCapsAuthentication)) return -1;
  } else if (statusId == STATUS_AUTHENTICATION) {
    size = kAuthenticationRecordSize;
  } else if (statusId == STATUS_AUTHMODE) {
    size = kAuthModeRecordSize;
  } else {
    return -1;
  }
  // The user name, password and network key are never read back.
  if (record != nullptr) PutStatusU32(record, kValue, AuthenticationState(context));
  return size;
}

// The capability test comes first, so without preview even a size query gets -1.
int32_t GetPreviewStatus(SettingsContext* context, uint32_t, void* record, uint32_t) {
  if (!IsStatusCapsOffered(context, kCapsPreview)) return -1;
  if (record == nullptr) return kValueRecordSize;
  // The model settings file may hold a newer choice than the settings.
  SettingItem* row = FindItem(context, kXdmPreviewPrint);
  // If the item is not found the reread is skipped and the value already in the settings is
  // reported.
  if (row != nullptr) ReadItemFromIni(context, row, GetSettingsFilePath(context), nullptr, nullptr);
  PutStatusU32(record, kValue, GetStatusItemValue(context, kXdmPreviewPrint));
  return kValueRecordSize;
}

// Every row is visited without stopping; the last available row whose stored value matches decides
// offset 4, and with no match offset 4 keeps the caller's value.
int32_t GetLoadShareStatus(SettingsContext* context, uint32_t, void* record, uint32_t) {
  if (record == nullptr) return kValueRecordSize;
  uint32_t stored = GetStatusItemValue(context, kXdmLoadShare);
  for (int index = 0; index < kLoadShareRowCount; ++index) {
    const LoadShareRow* row = GetLoadShareRow(index);
    if (row != nullptr && IsLoadShareRowAvailable(index) && row->storedValue == stored) {
      PutStatusU32(record, kValue, row->apiMode);
    }
  }
  return kValueRecordSize;
}

int32_t GetIndexRotationStatus(SettingsContext* context, uint32_t, void* record, uint32_t) {
  if (record == nullptr) return kValueRecordSize;
  uint32_t state = 0;
  // 0 while index rotation is off; otherwise 2 with shift print on and 1 without it.
  if (IsOn(context, kXdmExtOutputIndexRotation)) state = IsOn(context, kXdmExtOutputShiftPrint) ? 2 : 1;
  PutStatusU32(record, kValue, state);
  return kValueRecordSize;
}

// STATUS_BACKCOVER selects the back-cover items; any other id reads the reverse-cover items.
int32_t GetCoverSideStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t) {
  if (record == nullptr) return kValueRecordSize;
  bool back = statusId == STATUS_BACKCOVER;
  uint16_t function = back ? kXdmFuncSelectBack : kXdmFuncSelectReverseCover;
  if (!IsOn(context, function)) {
    PutStatusU32(record, kValue, 0);
  } else {
    uint32_t type = GetStatusItemValue(context, back ? kXdmBackCoverType : kXdmReverseCoverType);
    // Other types leave the caller's value.
    if (back && type == 0) PutStatusU32(record, kValue, 1);
    if (type == 2 || (back && type == 3) || (!back && type == 1)) PutStatusU32(record, kValue, type);
  }
  // The tray and the reverse-cover-outside item are written even while the function is off.
  PutStatusU32(record, 8, GetStatusItemValue(context, back ? kXdmBackCoverInputTray : kXdmReverseCoverInputTray));
  PutStatusU32(record, 12, GetStatusItemValue(context, kXdmExtOutput2ReverseCoverOutside));
  return kValueRecordSize;
}

int32_t GetPageSeparationStatus(SettingsContext* context, uint32_t, void* record, uint32_t) {
  // Needs exactly 1 from HasApiFunc1Bits; anything else refuses, also for a size query.
  if (HasApiFunc1Bits(context, kApiFunc1Bit512) != 1) return -1;
  if (record == nullptr) return kValueRecordSize;
  PutStatusU32(record, kValue, GetStatusItemValue(context, kXdmFunc2SelectPageSeparation));
  return kValueRecordSize;
}

int32_t GetFoldingStatus(SettingsContext* context, uint32_t, void* record, uint32_t) {
  if (record == nullptr) return kValueRecordSize;
  // E.g. folding off reports 255 and detail 0; folding on with type 6 reports 6 and the custom
  // type at offset 8.
  uint32_t type = IsOn(context, kXdmFunc2SelectFolding) ? GetStatusItemValue(context, kXdmFoldingType) : kFoldingOff;
  PutStatusU32(record, kValue, type);
  uint32_t detail = 0;
  if (type == 5) detail = GetStatusItemValue(context, kXdmFoldingLongFanType);
  if (type == 6) detail = GetStatusItemValue(context, kXdmFoldingCustomType);
  if (type == 7) detail = GetStatusItemValue(context, kXdmFoldingProgramType);
  PutStatusU32(record, 8, detail);
  uint32_t bits = 0;
  // Punch and corner are read whether or not folding is on, and only a value of exactly 1 sets a
  // bit.
  if (GetStatusItemValue(context, kXdmFunc2SelectFoldingPunch) == 1) bits |= kFoldingPunchBit;
  if (GetStatusItemValue(context, kXdmFunc2SelectFoldingCorner) == 1) bits |= kFoldingCornerBit;
  PutStatusU32(record, 12, bits);
  return kValueRecordSize;
}

// Returns 56 for a size query; the version and id are ignored.
int32_t GetPerfectBindStatus(SettingsContext* context, uint32_t, void* record, uint32_t) {
  if (record == nullptr) return kPerfectBindRecordSize;
  // Written in this order at offsets 4, 8, 12, 16, 20 and 24.
  constexpr uint16_t kValues[] = {kXdmFunc2SelectPerfectBind, kXdmBodyPrint,        kXdmPerfectBindPos,
                                  kXdmPerfectBindOpt,         kXdmPfectBindFinSize, kXdmPerfectBindTray};
  size_t offset = kValue;
  for (uint16_t item : kValues) {
    PutStatusU32(record, offset, GetStatusItemValue(context, item));
    offset += 4;
  }
  // Adjust and cut positions (xdmAjstPosVer to xdmCutPosWidth, then
  // xdmCutPosAdjst) in the user's units.
  for (uint16_t item = kXdmAjstPosVer; item < kXdmPfectBindFinSize; ++item) {
    PutStatusU32(record, offset, static_cast<uint32_t>(GetItemInUserUnits(context, item, 0)));
    offset += 4;
  }
  // Item 709 fills offset 52, the last four bytes of the 56-byte structure.
  PutStatusU32(record, offset, static_cast<uint32_t>(GetItemInUserUnits(context, kXdmCutPosAdjst, 0)));
  return kPerfectBindRecordSize;
}

// Offsets: print macro 4, balance macro 8, user macro 12, use switch 28.
int32_t GetUserMacroStatus(SettingsContext* context, uint32_t, void* record, uint32_t) {
  if (record == nullptr) return kValueRecordSize;
  PutStatusU32(record, kValue, GetStatusItemValue(context, kXdmPrintMacro));
  PutStatusU32(record, 8, GetStatusItemValue(context, kXdmBalanceMacro));
  uint32_t userMacro = GetStatusItemValue(context, kXdmUserPrintMacro);
  PutStatusU32(record, 12, userMacro);
  uint32_t use = GetStatusItemValue(context, kXdmUseUserMacro);
  // Without print macros but with balance macros the user macro is off,
  // unless it names macro 160.
  bool noPrintMacros = ComputeStatusCaps(context, kCapsPrintMacros, nullptr) <= 0;
  bool balanceMacros = ComputeStatusCaps(context, kCapsBalanceMacros, nullptr) > 0;
  // E.g. no print macros, balance macros offered, user macro 12: use is reported as 0; with user
  // macro 160 the stored use is kept.
  if (noPrintMacros && balanceMacros && userMacro != kUserMacro160) use = 0;
  PutStatusU32(record, kSwitch, use);
  return kValueRecordSize;
}
