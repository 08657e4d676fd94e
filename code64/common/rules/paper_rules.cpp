// Judge items of the paper-source, staple, punch and fold rules.
#include "rules/paper_rules.h"

#include "context/context.h"
#include "context/library_ops.h"
#include "rules/device_code_maps.h"
#include "items/items.h"
#include "system/lock_bits.h"
#include "context/model.h"
#include "items/paper_values.h"
#include "rules/tray_config.h"
#include "items/item_ids.h"

namespace {

// wdmChapterUseTray1 to 7; the eighth (1030) is not read by the fold rules.
constexpr uint16_t kChapterUseTrays[] = {1018, 1019, 1020, 1026, 1027, 1028, 1029};

// Duplex types from 17 upward make IsPageRotated treat the page like the N-up types do: the result
// is 1 only for portrait orientation.
constexpr uint32_t kFirstLongEdgeDuplexType = 17;
// The resolution form of the output resolution item.
constexpr uint32_t kOutputResolutionForm = 1;

// Models of the model record with exceptions in the staple rules.
constexpr uint32_t kModelNo512Staple15 = 142;
// For this model, InStaple15List rejects papers 517 and 93 before it consults the staple-15 list.
constexpr uint32_t kModelNo517And93Staple15 = 146;

// Staple position codes.
constexpr uint32_t kStapleA = 'A';
constexpr uint32_t kStapleB = 'B';
constexpr uint32_t kStapleC = 'C';
constexpr uint32_t kStapleD = 'D';
constexpr uint32_t kStaple1 = '1';
constexpr uint32_t kStaple2 = '2';
// '!' and '"' are the codes that accept either tray orientation for the BF finisher. '1' and '2'
// play that role for the other finishers. 'D' gives a required orientation only on the BF path of
// StapleOrient.
constexpr uint32_t kStapleBang = '!';
constexpr uint32_t kStapleQuote = '"';

// Paper lists, ended by 0.
constexpr uint16_t kBfStapleList[] = {8, 9, 12, 1, 5, 3, 14, 0};
constexpr uint16_t kStaple15List[] = {8, 9, 12, 13, 1, 5, 3, 514, 513, 14, 517, 93, 7, 512, 0};
constexpr uint16_t kStapleList[] = {8, 9, 12, 13, 3, 5, 513, 1, 14, 7, 517, 93, 0};
constexpr uint16_t kPunchEu2Ne4List[] = {8, 9, 12, 13, 3, 5, 14, 1, 7, 517, 93, 0};
constexpr uint16_t kPunchNaList[] = {8, 9, 12, 3, 5, 14, 1, 7, 0};
constexpr uint16_t kPunchEu4List[] = {8, 9, 3, 1, 0};
// Papers in this list fail the landscape staple judges, even when they are in the staple list.
constexpr uint16_t kNoRotationList[] = {8, 12, 5, 3, 514, 513, 14, 517, 512, 0};

// Size flags of the punch units by paper, ended by paper 0.
struct PaperFlags {
  uint16_t paper;
  uint16_t flags;
};
// Bit 1 is checked for the EU 2-hole and NE 4-hole units, bit 2 for NA 2-hole, and bit 4 for NA
// 3-hole and EU 4-hole. For example, paper 8 with flags 7 passes all of them, and paper 12 with
// flags 1 passes only the EU 2 / NE 4 test.
constexpr PaperFlags kPortraitSizeFlags[] = {{8, 7}, {9, 3},  {12, 1}, {13, 1},  {3, 7},  {5, 3},
                                             {14, 3}, {1, 3}, {7, 3},  {517, 1}, {93, 1}, {0, 0}};
// In landscape only papers 9 and 1 carry all three bits. Papers 13 and 93 pass only the EU 2 / NE
// 4 test, and any unlisted paper fails every test.
constexpr PaperFlags kLandscapeSizeFlags[] = {{9, 7}, {13, 1}, {1, 7}, {93, 1}, {0, 0}};

// Fold size classes by paper, ended by paper 0; the first match wins.
struct PaperClass {
  uint16_t paper;
  uint16_t sizeClass;
};
// Machines 144, 158 and 186.
constexpr PaperClass kFoldClasses[] = {
    {8, 1}, {12, 1}, {3, 1}, {5, 1}, {9, 2}, {1, 2}, {6, 3}, {11, 3}, {13, 3}, {70, 3}, {88, 3}, {43, 3},
    {82, 3}, {7, 3}, {514, 3}, {513, 3}, {14, 3}, {517, 3}, {93, 3}, {384, 3}, {385, 3}, {386, 3}, {387, 3},
    {388, 3}, {389, 3}, {390, 3}, {391, 3}, {392, 3}, {393, 3}, {256, 3}, {448, 3}, {0, 0},
};
// Machine 162: 512 first as class 1; its later class-3 row is never reached.
constexpr PaperClass kFoldClasses162[] = {
    {512, 1}, {8, 1}, {12, 1}, {3, 1}, {5, 1}, {9, 2}, {1, 2}, {6, 3}, {11, 3}, {13, 3}, {70, 3}, {88, 3},
    {43, 3}, {82, 3}, {7, 3}, {514, 3}, {513, 3}, {14, 3}, {517, 3}, {93, 3}, {384, 3}, {385, 3}, {386, 3},
    {387, 3}, {388, 3}, {389, 3}, {390, 3}, {391, 3}, {392, 3}, {393, 3}, {256, 3}, {448, 3}, {512, 3}, {0, 0},
};

// Fold trays by machine, ended by 0.
constexpr uint16_t kFoldTraysA[] = {1, 3, 2, 256, 11, 0};
// Machine 144 lists trays 261 to 263 where the other fold machines list tray 11.
constexpr uint16_t kFoldTrays144[] = {1, 3, 2, 256, 261, 262, 263, 0};

bool InList(const uint16_t* list, uint32_t paper) {
  // The list ends at its 0 entry, so paper 0 is never reported as a member.
  for (; *list != 0; ++list) {
    if (*list == paper) return true;
  }
  return false;
}

// The context is dereferenced without a check. Callers reach this only after EvalConditionItem or
// GetRequiredTrayOrient has rejected a null context.
uint32_t ModelCode(const SettingsContext* context) { return ModelNumber(context->model, kModelCode); }

// Reads the item through the context's cache slot. Cover, insert, staple, punch, orientation, N-up
// and duplex values are read this way, while the back cover, reverse cover and chapter trays are
// read directly.
uint32_t Cached(SettingsContext* context, uint32_t slot, uint16_t id) {
  return static_cast<uint32_t>(ReadCachedItem(context, slot, id));
}

bool IsSet(SettingsContext* context, uint16_t id) { return GetItemValue(context, id) != 0; }

// ---- Finishers.

bool HasFinisher15(SettingsContext* context) { return Cached(context, kSlotFinisher15, kItemFinisher15) != 0; }
bool HasFinisherBF(SettingsContext* context) { return Cached(context, kSlotFinisherBF, kItemFinisherBF) != 0; }

// A finisher of the other kinds: any of the six finisher kind items.
bool HasOtherFinisher(SettingsContext* context) {
  // The loop depends on the kind items having consecutive ids from the no-punch item up to the
  // base item. Because of that, the no-punch item or the base item alone counts as a fitted
  // finisher.
  for (uint16_t id = kItemFinisherNoPunch; id <= kItemFinisherBase; ++id) {
    if (IsSet(context, id)) return true;
  }
  return false;
}

bool InStaple15List(SettingsContext* context, uint32_t paper) {
  if (ModelCode(context) == kModelNo517And93Staple15 && (paper == 517 || paper == 93)) return false;
  return InList(kStaple15List, paper);
}

uint32_t SelectedTray(SettingsContext* context) { return Cached(context, kSlotSelectedTray, kItemSelectedTray); }

// ---- Staple rules.

// The staple position test shared by 795 and 799.
bool StaplePositionFits(SettingsContext* context, uint32_t feed, bool rotated) {
  // A feed of 0 means the paper has no tray feed, so no staple position fits. For example, type
  // 'A' with the portrait bit set and no rotation fits, while 'D', '!' and '"' fall to the default
  // and always fail here.
  if (feed == 0) return false;
  bool port = (feed & kFeedPortrait) != 0;
  bool land = (feed & kFeedLandscape) != 0;
  switch (Cached(context, kSlotStapleType, kItemStapleType)) {
    case kStapleA:
      return (port && !rotated) || (land && rotated);
    case kStapleB:
    case kStapleC:
      return (port && rotated) || (land && !rotated);
    case kStaple1:
    case kStaple2:
      return true;
    default:
      return false;
  }
}

// ---- Punch rules.

// Size-flag test of a code: the paper's row in the code's list must carry
// the code's flag, and the code's unit must be fitted.
bool SizeFlag(SettingsContext* context, uint32_t code, uint32_t paper) {
  const PaperFlags* list = nullptr;
  uint16_t flag = 0;
  bool unit = false;
  // Codes come in pairs: the even code reads the portrait list and the odd code the landscape
  // list. The pair chooses the flag bit and the unit that must be fitted.
  switch (code) {
    case 0:
    case 1:
      list = code == 0 ? kPortraitSizeFlags : kLandscapeSizeFlags;
      flag = 1;
      unit = IsSet(context, kItemFinisherEu2) || IsSet(context, kItemFinisherNe4);
      break;
    case 16:
    case 17:
      list = code == 16 ? kPortraitSizeFlags : kLandscapeSizeFlags;
      flag = 2;
      unit = IsSet(context, kItemFinisherNa);
      break;
    case 32:
    case 33:
      list = code == 32 ? kPortraitSizeFlags : kLandscapeSizeFlags;
      flag = 4;
      unit = IsSet(context, kItemFinisherNa);
      break;
    case 64:
    case 65:
      list = code == 64 ? kPortraitSizeFlags : kLandscapeSizeFlags;
      flag = 4;
      unit = IsSet(context, kItemFinisherEu4);
      break;
    default:
      return false;
  }
  // The unit check comes before the table lookup. For example, code 16 with paper 9 gives false
  // when no NA unit is set, and with an NA unit it gives portrait flags 3 & 2, which is true.
  if (!unit) return false;
  for (; list->paper != 0; ++list) {
    if (list->paper == paper) return (list->flags & flag) != 0;
  }
  return false;
}

bool InRange(uint32_t value, uint32_t low, uint32_t high) { return value >= low && value <= high; }

// The punch type is one the fitted unit offers; the first fitted unit in
// the order base/EU 2-hole, NA, EU 4-hole, NE 4-hole decides.
bool PunchTypeAllowed(SettingsContext* context, uint32_t type) {
  // The order decides the result when several units are set. With both the base item and NA set,
  // only types 1 to 3 pass. With no unit set, every type passes.
  if (IsSet(context, kItemFinisherBase) || IsSet(context, kItemFinisherEu2)) return InRange(type, 1, 3);
  if (IsSet(context, kItemFinisherNa)) return InRange(type, 1, 3) || InRange(type, 17, 19);
  if (IsSet(context, kItemFinisherEu4)) return InRange(type, 33, 35);
  if (IsSet(context, kItemFinisherNe4)) return InRange(type, 49, 51);
  return true;
}

// Entry of the punch table: the 2- and 3-hole types test the EU 2 / NE 4
// size flag (code 0 or 1) when such a unit (or the base finisher) is set,
// else the NA size flag (code 16 or 17).
bool HoleSizeFlag(SettingsContext* context, uint32_t paper, bool landscapeList) {
  // The base finisher counts as an EU unit here. SizeFlag with code 0 or 1 then still needs EU 2
  // or NE 4 to be set, so the base item alone yields false.
  bool eu = IsSet(context, kItemFinisherBase) || IsSet(context, kItemFinisherEu2) || IsSet(context, kItemFinisherNe4);
  if (eu) return SizeFlag(context, landscapeList ? 1 : 0, paper);
  return IsSet(context, kItemFinisherNa) && SizeFlag(context, landscapeList ? 17 : 16, paper);
}

bool PunchPositionFits(SettingsContext* context, uint32_t paper, uint32_t feed, bool rotated) {
  // The no-punch item blocks every punch position. When only the base item is set, none of the
  // branches below chooses a list, and the result is false.
  if (IsSet(context, kItemFinisherNoPunch) || !HasOtherFinisher(context)) return false;
  const uint16_t* list = nullptr;
  if (IsSet(context, kItemFinisherEu2) || IsSet(context, kItemFinisherNe4)) {
    list = kPunchEu2Ne4List;
  } else if (IsSet(context, kItemFinisherNa)) {
    list = kPunchNaList;
  } else if (IsSet(context, kItemFinisherEu4)) {
    list = kPunchEu4List;
  } else {
    return false;
  }
  if (!InList(list, paper) || feed == 0) return false;
  // Only the low byte of the punch type is compared, both here and in GetRequiredTrayOrient.
  uint32_t type = Cached(context, kSlotPunchType, kItemPunchType) & 0xff;
  if (!PunchTypeAllowed(context, type)) return false;
  bool port = (feed & kFeedPortrait) != 0;
  bool land = (feed & kFeedLandscape) != 0;
  // For each value of r exactly one of the two columns has an entry: the
  // tray bit of that column must be in the feed flags.
  switch (type) {
    case 1:
    case 49:
      return rotated ? land && HoleSizeFlag(context, paper, true) : port && HoleSizeFlag(context, paper, false);
    case 2:
    case 3:
    case 50:
    case 51:
      return rotated ? port && HoleSizeFlag(context, paper, false) : land && HoleSizeFlag(context, paper, true);
    case 17:
      return rotated ? land : port && SizeFlag(context, 32, paper);
    case 18:
    case 19:
      return rotated ? port && SizeFlag(context, 32, paper) : land && SizeFlag(context, 33, paper);
    case 33:
      return rotated ? land : port && SizeFlag(context, 64, paper);
    case 34:
    case 35:
      return rotated ? port && SizeFlag(context, 64, paper) : land && SizeFlag(context, 65, paper);
    default:
      return false;
  }
}

// ---- Required tray orientation.

// The staple part shared by the three finisher kinds; `extraEither` is the
// pair of codes that accepts either orientation.
uint32_t StapleOrient(SettingsContext* context, bool rotated, uint32_t either1, uint32_t either2, bool bf) {
  // When stapling is off, any orientation is accepted, whatever the staple type is.
  if (Cached(context, kSlotStapleOn, kItemStapleOn) == 0) return kRequiredOrientEither;
  uint32_t code = Cached(context, kSlotStapleType, kItemStapleType);
  if (code == either1 || code == either2) return kRequiredOrientEither;
  if (code == kStapleA) return rotated ? kRequiredOrientLand : kRequiredOrientPort;
  if (code == kStapleB || code == kStapleC) return rotated ? kRequiredOrientPort : kRequiredOrientLand;
  if (bf && code == kStapleD) return kRequiredOrientPort;
  // Staple codes that no branch above handles require no particular orientation.
  return kRequiredOrientNone;
}

// ---- Cover and insert trays.

bool SelectedTrayHoldsTrayPaper(SettingsContext* context, uint32_t sourceBin) {
  // Both values start at -1. If the call fills nothing, they pass on as 0xFFFFFFFF after the casts
  // below.
  int32_t paper = -1;
  int32_t orientation = -1;
  GetTrayPaperAndOrient(context, sourceBin, &paper, &orientation);
  uint32_t selected = SelectedTray(context);
  // On a model without an auto tray, an auto selection is tested as tray 1.
  if (selected == kBinAuto && !IsAutoTrayModel(context)) selected = kBinTray1;
  return IsTrayPaperWithOrient(context, selected, static_cast<uint32_t>(paper), static_cast<uint32_t>(orientation)) != 0;
}

// ---- Fold rules.

bool IsManualTrayInUse(SettingsContext* context) {
  if (SelectedTray(context) == kBinManual) return true;
  // Each on-item must equal exactly 1. A tray set to manual counts only while its own feature is
  // on.
  auto on = [&](uint16_t id) { return GetItemValue(context, id) == 1; };
  if (Cached(context, kSlotCoverTray, kItemCoverTray) == kBinManual && on(kItemCoverOn)) return true;
  if (Cached(context, kSlotInsertTray, kItemInsertTray) == kBinManual && on(kItemInsertOn)) return true;
  if (GetItemValue(context, kItemBackCoverTray) == kBinManual && on(kItemBackCoverOn)) return true;
  if (GetItemValue(context, kItemReverseCoverTray) == kBinManual && on(kItemReverseCoverOn)) return true;
  // Chapter trays are checked only while chapters are on, and only the seven trays in
  // kChapterUseTrays are checked.
  if (on(kItemChapterOn)) {
    if (GetItemValue(context, kItemChapterTray) == kBinManual) return true;
    for (uint16_t id : kChapterUseTrays) {
      if (GetItemValue(context, id) == kBinManual) return true;
    }
  }
  return false;
}

const uint16_t* FoldTrays(SettingsContext* context) {
  // Any other machine has no fold trays, so FoldTrayHolds answers false and no fold feed fits.
  switch (GetItemValue(context, kItemMachineId)) {
    case 158:
    case 186:
    case 162:
      return kFoldTraysA;
    case 144:
      return kFoldTrays144;
    default:
      return nullptr;
  }
}

// Some fold tray holds, in orientation 0, the paper (byClass false) or a
// paper of the size class (byClass true).
bool FoldTrayHolds(SettingsContext* context, uint32_t wanted, bool byClass) {
  const uint16_t* bins = FoldTrays(context);
  if (bins == nullptr) return false;
  for (; *bins != 0; ++bins) {
    int32_t paper = -1;
    int32_t orientation = -1;
    GetTrayPaperAndOrient(context, *bins, &paper, &orientation);
    // A tray reporting any orientation other than 0 is skipped, including one left at -1.
    if (orientation != 0) continue;
    uint32_t value = static_cast<uint32_t>(paper);
    // With byClass set, the tray's paper is compared through the low byte of its size class
    // instead of by paper number.
    if (byClass) value = GetSizeClass(context, value) & 0xff;
    if (value == wanted) return true;
  }
  return false;
}

bool FoldFeedFits(SettingsContext* context, uint32_t paper, uint32_t direction) {
  // Any use of the manual tray rules out folding, before the paper class is looked at.
  if (IsManualTrayInUse(context)) return false;
  uint32_t rotated = static_cast<uint32_t>(IsPageRotated(context));
  // Example: machine 144, paper 9 (class 2), direction 0, page not rotated. The directions match,
  // so some fold tray must hold paper 9 in orientation 0. If the page were rotated, any tray
  // holding a class-1 paper would be enough.
  switch (GetSizeClass(context, paper) & 0xff) {
    case 1:
      return rotated == direction && FoldTrayHolds(context, paper, false);
    case 2:
      if (rotated != direction) return FoldTrayHolds(context, 1, true);
      return FoldTrayHolds(context, paper, false);
    case 3:
      return FoldTrayHolds(context, 1, true) || FoldTrayHolds(context, 2, true);
    default:
      return false;
  }
}

// ---- Default locks.

bool LockedDefaultOn(SettingsContext* context, uint16_t id) {
  // Both conditions must hold: defaults are locked, and the item's shadow value is nonzero.
  return IsDefaultLocked(context) != 0 && GetShadowItemValue(context, id) != 0;
}

uint32_t Paper(SettingsContext* context) { return static_cast<uint32_t>(GetEffectiveOutputPaper(context)); }

bool Evaluate(SettingsContext* context, uint16_t id) {
  switch (id) {
    case kJudgeStaple15Port: {
      uint32_t paper = Paper(context);
      // The portrait staple-15 judge rejects paper 512 on model 142, and it needs the selected
      // tray to hold the paper in orientation 0.
      return HasFinisher15(context) && !(ModelCode(context) == kModelNo512Staple15 && paper == 512) &&
             InStaple15List(context, paper) && IsTrayPaperWithOrient(context, SelectedTray(context), paper, 0);
    }
    case kJudgeStaple15Land: {
      uint32_t paper = Paper(context);
      // The landscape staple-15 judge also rejects the no-rotation papers, and it tests
      // orientation 1 on the selected tray.
      return HasFinisher15(context) && InStaple15List(context, paper) && !InList(kNoRotationList, paper) &&
             IsTrayPaperWithOrient(context, SelectedTray(context), paper, 1);
    }
    case kJudgeStaple15Size:
      return InStaple15List(context, Paper(context));
    case kJudgeStaple15Position: {
      uint32_t paper = Paper(context);
      // Whether the staple position fits depends on the paper's feed flags and the current page
      // rotation. The staple position judges do not look at the selected tray.
      return HasFinisher15(context) && InStaple15List(context, paper) &&
             StaplePositionFits(context, GetTrayFeedFlags(context, paper), IsPageRotated(context) != 0);
    }
    case kJudgeStaplePort: {
      uint32_t paper = Paper(context);
      return HasOtherFinisher(context) && InList(kStapleList, paper) &&
             IsTrayPaperWithOrient(context, SelectedTray(context), paper, 0);
    }
    case kJudgeStapleLand: {
      uint32_t paper = Paper(context);
      return HasOtherFinisher(context) && InList(kStapleList, paper) && !InList(kNoRotationList, paper) &&
             IsTrayPaperWithOrient(context, SelectedTray(context), paper, 1);
    }
    case kJudgeStapleSize:
      return InList(kStapleList, Paper(context));
    case kJudgeStaplePosition: {
      uint32_t paper = Paper(context);
      return HasOtherFinisher(context) && InList(kStapleList, paper) &&
             StaplePositionFits(context, GetTrayFeedFlags(context, paper), IsPageRotated(context) != 0);
    }
    case kJudgePunchPosition: {
      uint32_t paper = Paper(context);
      // PunchPositionFits decides the unit, the paper list, the punch type and the size flag. See
      // the switch in that function.
      return PunchPositionFits(context, paper, GetTrayFeedFlags(context, paper), IsPageRotated(context) != 0);
    }
    // These eight judges pass the SizeFlag code pairs through unchanged: 16/17 for NA 2-hole,
    // 32/33 for NA 3-hole, 64/65 for EU 4-hole, and 0/1 for EU 2 / NE 4.
    case kJudgePortSizeNa2: return SizeFlag(context, 16, Paper(context));
    case kJudgeLandSizeNa2: return SizeFlag(context, 17, Paper(context));
    case kJudgePortSizeNa3: return SizeFlag(context, 32, Paper(context));
    case kJudgeLandSizeNa3: return SizeFlag(context, 33, Paper(context));
    case kJudgePortSizeEu4: return SizeFlag(context, 64, Paper(context));
    case kJudgeLandSizeEu4: return SizeFlag(context, 65, Paper(context));
    case kJudgePortSizeEu2Ne4: return SizeFlag(context, 0, Paper(context));
    case kJudgeLandSizeEu2Ne4: return SizeFlag(context, 1, Paper(context));
    case kJudgePageRotated: return IsPageRotated(context) != 0;
    case kJudgeSameSizeAuto: return IsPaperInTray(context, kBinAuto, Paper(context)) != 0;
    case kJudgeSameSizeTray1: return IsPaperInTray(context, kBinTray1, Paper(context)) != 0;
    case kJudgeSameSizeTray2: return IsPaperInTray(context, kBinTray2, Paper(context)) != 0;
    case kJudgeSameSizeTray3: return IsPaperInTray(context, kBinTray3, Paper(context)) != 0;
    case kJudgeSameSizeTray4: return IsPaperInTray(context, kBinTray4, Paper(context)) != 0;
    case kJudgeSameSizeLct1: return IsPaperInTray(context, kBinLct1, Paper(context)) != 0;
    case kJudgeSameSizeManual: return IsPaperInTray(context, kBinManual, Paper(context)) != 0;
    // These two judges are true only when GetRequiredTrayOrient returns exactly that orientation.
    // Either and None make both false.
    case kJudgeForceFeedPort: return GetRequiredTrayOrient(context) == kRequiredOrientPort;
    case kJudgeForceFeedLand: return GetRequiredTrayOrient(context) == kRequiredOrientLand;
    // The bin judges test the trays given by their constants, not a tray number taken from the
    // judge's name.
    case kJudgeSameSizeBin256: return IsPaperInTray(context, kBinTray4, Paper(context)) != 0;
    case kJudgeSameSizeBin261: return IsPaperInTray(context, kBinTray5, Paper(context)) != 0;
    case kJudgeSameSizeBin262: return IsPaperInTray(context, kBinTray6, Paper(context)) != 0;
    case kJudgeSameSizeBin263: return IsPaperInTray(context, kBinTray7, Paper(context)) != 0;
    // Tests tray 3 exactly like 844.
    case kJudgeSameSizeLct2: return IsPaperInTray(context, kBinTray3, Paper(context)) != 0;
    case kJudgeResolutionOverCheck:
      // This judge is true when adjusting the output resolution in form 1 returns 0.
      return GetLibraryOps()->adjustOutputResolution(context, kOutputResolutionForm) == 0;
    case kJudgeSamePaperCover:
      // The cover and insert trays come from the cache. The back cover, chapter and reverse cover
      // trays in the cases below are read directly.
      return SelectedTrayHoldsTrayPaper(context, Cached(context, kSlotCoverTray, kItemCoverTray));
    case kJudgeSamePaperInsert:
      return SelectedTrayHoldsTrayPaper(context, Cached(context, kSlotInsertTray, kItemInsertTray));
    case kJudgeSamePaperBackCover:
      return SelectedTrayHoldsTrayPaper(context, static_cast<uint32_t>(GetItemValue(context, kItemBackCoverTray)));
    case kJudgeSamePaperChapter:
      return SelectedTrayHoldsTrayPaper(context, static_cast<uint32_t>(GetItemValue(context, kItemChapterTray)));
    case kJudgeSamePaperReverseCover:
      return SelectedTrayHoldsTrayPaper(context, static_cast<uint32_t>(GetItemValue(context, kItemReverseCoverTray)));
    case kJudgeFitPaperNeeded: return IsFitPaperNeeded(context) != 0;
    // Only the low byte of the size class is compared. A machine or paper without a class gives 0,
    // so all three class judges are false.
    case kJudgeFoldClass1: return (GetSizeClass(context, Paper(context)) & 0xff) == 1;
    case kJudgeFoldClass2: return (GetSizeClass(context, Paper(context)) & 0xff) == 2;
    case kJudgeFoldClass3: return (GetSizeClass(context, Paper(context)) & 0xff) == 3;
    // Direction 1 serves the right-left fold and direction 0 the bottom fold. FoldFeedFits
    // compares the direction with the page's rotation.
    case kJudgeFoldRightLeft: return FoldFeedFits(context, Paper(context), 1);
    case kJudgeFoldBottom: return FoldFeedFits(context, Paper(context), 0);
    case kJudgeCopyProtectDefault: return LockedDefaultOn(context, kItemCopyProtect);
    case kJudgeTonerSaveDefault: return LockedDefaultOn(context, kItemTonerSave);
    default:
      return false;
  }
}

}  // namespace

int EvalConditionItem(SettingsContext* context, uint16_t itemId) {
  // Null contexts and ids outside the judge range give 0. An id inside the range that has no case
  // also gives 0, through the default of Evaluate.
  if (context == nullptr || itemId < kFirstJudgeItem || itemId > kLastJudgeItem) return 0;
  return Evaluate(context, itemId) ? 1 : 0;
}

int IsPageRotated(SettingsContext* context) {
  if (context == nullptr) return 0;
  // The page starts from the orientation item alone. The listed N-up types and the long-edge
  // duplex types make the result follow portrait, and otherwise a landscape page counts as
  // rotated.
  bool portrait = Cached(context, kSlotOrientation, kItemOrientation) == kPortrait;
  if (Cached(context, kSlotNupOn, kItemNupOn) == 1) {
    uint32_t type = Cached(context, kSlotNupType, kItemNupType);
    // Example: portrait with N-up on and type 2 gives 1. An N-up type outside these sets does not
    // decide here; the duplex check below is tried next.
    if (InRange(type, 1, 18) || type == 129 || type == 130 || InRange(type, 161, 164)) return portrait ? 1 : 0;
  }
  if (Cached(context, kSlotDuplexOn, kItemDuplexOn) == 1 &&
      Cached(context, kSlotDuplexType, kItemDuplexType) >= kFirstLongEdgeDuplexType) {
    return portrait ? 1 : 0;
  }
  // With neither rule applying, landscape gives 1 and portrait gives 0.
  return portrait ? 0 : 1;
}

uint32_t GetRequiredTrayOrient(SettingsContext* context) {
  if (context == nullptr) return kRequiredOrientNone;
  uint32_t paper = Paper(context);
  bool rotated = IsPageRotated(context) != 0;
  // The finishers are checked in a fixed order: BF first, then the staple-15 finisher, then the
  // others. The first one fitted decides, even when its paper list rejects the paper.
  if (HasFinisherBF(context)) {
    if (!InList(kBfStapleList, paper)) return kRequiredOrientNone;
    return StapleOrient(context, rotated, kStapleBang, kStapleQuote, true);
  }
  if (HasFinisher15(context)) {
    if (!InStaple15List(context, paper)) return kRequiredOrientNone;
    return StapleOrient(context, rotated, kStaple1, kStaple2, false);
  }
  if (!HasOtherFinisher(context) || !InList(kStapleList, paper)) return kRequiredOrientNone;
  // An active punch decides before stapling. Types 1, 17, 33 and 49 behave like staple 'A', and
  // the 2- and 3-hole types behave like 'B' and 'C'.
  if (!IsSet(context, kItemFinisherNoPunch) && Cached(context, kSlotPunchOn, kItemPunchOn) != 0) {
    switch (Cached(context, kSlotPunchType, kItemPunchType) & 0xff) {
      case 1:
      case 17:
      case 33:
      case 49:
        return rotated ? kRequiredOrientLand : kRequiredOrientPort;
      case 2:
      case 3:
      case 18:
      case 19:
      case 34:
      case 35:
      case 50:
      case 51:
        return rotated ? kRequiredOrientPort : kRequiredOrientLand;
      default:
        break;
    }
  }
  // A punch type outside the lists above falls through to the staple rule.
  return StapleOrient(context, rotated, kStaple1, kStaple2, false);
}

uint32_t GetSizeClass(SettingsContext* context, uint32_t paper) {
  if (context == nullptr) return 0;
  const PaperClass* table = nullptr;
  // Machine 144 uses the shared class table, even though its fold trays differ from those of
  // machines 158 and 186.
  switch (GetItemValue(context, kItemMachineId)) {
    case 144:
    case 158:
    case 186:
      table = kFoldClasses;
      break;
    case 162:
      table = kFoldClasses162;
      break;
    default:
      return 0;
  }
  // The first match wins. A paper that is not found, including paper 0, has class 0.
  for (; table->paper != 0; ++table) {
    if (table->paper == paper) return table->sizeClass;
  }
  return 0;
}
