// Tray configuration tests over the printer's tray items.
#include "rules/tray_config.h"

#include "context/context.h"
#include "items/items.h"
#include "context/model.h"
#include "items/constant_tables.h"
#include "items/item_ids.h"

namespace {

// Every slot index below kCachedItemSlotCount is used to index cachedItemRows, so the array must
// have at least that many rows.
static_assert(kCachedItemSlotCount <= kCachedItemRowSlots, "the work area keeps too few cached rows");

constexpr uint16_t kNoItem = 0;
// Reported for both paper and orientation when the bin names no tray or there is no context.
constexpr int32_t kNoTrayValue = -1;

// Models on which tray 5 has its own items; elsewhere bin 261 reads the
// items of large-capacity tray 1.
constexpr uint32_t kModelsWithTray5[] = {144, 150};
// Models that always have the manual tray.
constexpr uint32_t kManualTrayModels[] = {143, 147, 149, 164, 172};
// Models that match free-size papers by kind rather than by code.
constexpr uint32_t kFreeSizeModels[] = {162, 165};
// The model whose manual tray matches free-size papers by kind.
constexpr uint32_t kModelFreeSizeManual = 165;
// These models count as automatic-tray models whatever their sub-model; see IsAutoTrayModel.
constexpr uint32_t kAutoTrayModels[] = {113, 117, 142, 144, 146, 149, 150, 151, 158, 160, 162,
                                        164, 165, 166, 167, 170, 172, 174, 175, 179, 186};
// Models that are auto-tray models only with sub-model 1.
constexpr uint32_t kAutoTraySubModels[] = {145, 148};
constexpr uint32_t kAutoTraySubModel = 1;

// The order matters. kTrays is indexed by these values, UsesFreeSizeRule tests tray <= kTray4, and
// AutoTrays walks kTray1 to kTray7. kTrayCount also sizes the list that AutoTrays fills, which
// holds at most 7 + 4 = 11 entries.
enum Tray : int {
  kTray1, kTray2, kTray3, kTray4, kTray5, kTray6, kTray7,
  kLct1, kLct2, kManual, kMulti, kCoverFeeder, kTrayCount, kNoTray = -1
};

// The items of a tray and their cache slots.
struct TrayItems {
  // Slots index the context's cached item rows; the item fields are the item ids looked up on the
  // first read of each slot.
  uint32_t paperSlot;
  uint32_t orientSlot;
  uint32_t lockSlot;
  uint16_t paperItem;
  uint16_t orientItem;
  uint16_t lockItem;  // kNoItem: the tray cannot be locked
};

// The cover feeder's lock slot is never read, because IsTrayLocked returns false before reading it
// when the lock item is kNoItem.
constexpr TrayItems kTrays[kTrayCount] = {
    {kSlotTray1Paper, kSlotTray1Orient, kSlotTray1Lock, 10175, 10143, 10239},
    {kSlotTray2Paper, kSlotTray2Orient, kSlotTray2Lock, 10176, 10144, 10240},
    {kSlotTray3Paper, kSlotTray3Orient, kSlotTray3Lock, 10177, 10145, 10241},
    {kSlotTray4Paper, kSlotTray4Orient, kSlotTray4Lock, 10178, 10146, 10242},
    {kSlotTray5Paper, kSlotTray5Orient, kSlotTray5Lock, 10179, 10147, 10243},
    {kSlotTray6Paper, kSlotTray6Orient, kSlotTray6Lock, 10180, 10148, 10244},
    {kSlotTray7Paper, kSlotTray7Orient, kSlotTray7Lock, 10181, 10149, 10245},
    {kSlotLct1Paper, kSlotLct1Orient, kSlotLct1Lock, 10200, 10168, 10264},
    {kSlotLct2Paper, kSlotLct2Orient, kSlotLct2Lock, 10201, 10169, 10265},
    {kSlotManualPaper, kSlotManualOrient, kSlotManualLock, 10202, 10170, 10266},
    {kSlotMultiPaper, kSlotMultiOrient, kSlotMultiLock, 10203, 10171, 10267},
    {kSlotCoverFeederPaper, kSlotCoverFeederOrient, 0, 10204, 10172, kNoItem},
};

uint32_t ModelCode(const SettingsContext* context) { return ModelNumber(context->model, kModelCode); }

bool IsManualTrayModel(const SettingsContext* context) { return IsOneOf(ModelCode(context), kManualTrayModels); }

// The tray 5 items of the model; the cache keeps the rows of the first
// read, so a context answers with one set of rows for its lifetime.
TrayItems ItemsOf(const SettingsContext* context, Tray tray) {
  // Only the item ids are swapped, not the slots, so tray 5's slots cache the LCT 1 rows. For
  // example, on model 143 TrayPaper(kTray5) reads item 10200 into kSlotTray5Paper.
  TrayItems items = kTrays[tray];
  if (tray == kTray5 && !IsOneOf(ModelCode(context), kModelsWithTray5)) {
    items.paperItem = kTrays[kLct1].paperItem;
    items.orientItem = kTrays[kLct1].orientItem;
    items.lockItem = kTrays[kLct1].lockItem;
  }
  return items;
}

uint32_t TrayPaper(SettingsContext* context, Tray tray) {
  TrayItems items = ItemsOf(context, tray);
  return static_cast<uint32_t>(ReadCachedItem(context, items.paperSlot, items.paperItem));
}

uint32_t TrayOrient(SettingsContext* context, Tray tray) {
  TrayItems items = ItemsOf(context, tray);
  return static_cast<uint32_t>(ReadCachedItem(context, items.orientSlot, items.orientItem));
}

bool IsTrayLocked(SettingsContext* context, Tray tray) {
  TrayItems items = ItemsOf(context, tray);
  if (items.lockItem == kNoItem) return false;
  return ReadCachedItem(context, items.lockSlot, items.lockItem) != 0;
}

// Any nonzero stored value counts as the option being fitted.
bool HasOption(SettingsContext* context, uint32_t slot, uint16_t id) { return ReadCachedItem(context, slot, id) != 0; }
bool HasManualOption(SettingsContext* context) { return HasOption(context, kSlotManualOption, kItemManualOption); }
bool HasMultiOption(SettingsContext* context) { return HasOption(context, kSlotMultiOption, kItemMultiOption); }

// A request may be 256 or 448, but a tray paper may not. So on a free-size model a request for 256
// matches a tray holding 385, while a tray holding 256 matches nothing free-size.
bool IsFreeSizeRequest(uint32_t paper) {
  return paper == 256 || (paper >= 384 && paper <= 393) || paper == 448 || paper == 449;
}

bool IsFreeSizeTrayPaper(uint32_t paper) { return (paper >= 384 && paper <= 393) || paper == 449; }

// Paper match of trays 1 to 4: on the free-size models a free-size request
// matches any free-size tray paper, elsewhere the codes must be equal.
bool FreeSizeMatch(const SettingsContext* context, uint32_t trayPaper, uint32_t paper) {
  if (IsOneOf(ModelCode(context), kFreeSizeModels) && IsFreeSizeRequest(paper)) return IsFreeSizeTrayPaper(trayPaper);
  return trayPaper == paper;
}

// The tray of a bin that names one tray; kNoTray for 4, 7 and unknown bins.
Tray TrayOfBin(uint32_t bin) {
  // The bin constants are not in numeric order (tray 2 is 3 and tray 3 is 2). Bins 4 and 7 are
  // handled by the callers, and LCT 2, the manual tray and the multi tray have no bin of their own
  // here.
  switch (bin) {
    case kBinTray1: return kTray1;
    case kBinTray2: return kTray2;
    case kBinTray3: return kTray3;
    case kBinTray4: return kTray4;
    case kBinTray5: return kTray5;
    case kBinTray6: return kTray6;
    case kBinTray7: return kTray7;
    case kBinLct1: return kLct1;
    case kBinCoverFeeder: return kCoverFeeder;
    default: return kNoTray;
  }
}

// Trays 1 to 4 follow the free-size rule, the others compare codes.
bool UsesFreeSizeRule(Tray tray) { return tray <= kTray4; }

// The trays automatic selection (bin 7) may take, as a list.
int AutoTrays(SettingsContext* context, Tray* out) {
  int count = 0;
  // Trays 1 to 7 are offered on every model, subject only to their lock. LCT 1, LCT 2, the multi
  // tray and the manual tray are offered only when fitted or built in.
  for (int tray = kTray1; tray <= kTray7; ++tray) {
    if (!IsTrayLocked(context, static_cast<Tray>(tray))) out[count++] = static_cast<Tray>(tray);
  }
  if (HasOption(context, kSlotLct1Option, kItemLct1Option) && !IsTrayLocked(context, kLct1)) out[count++] = kLct1;
  if (HasOption(context, kSlotLct2Option, kItemLct2Option) && !IsTrayLocked(context, kLct2)) out[count++] = kLct2;
  if (HasMultiOption(context) && !IsTrayLocked(context, kMulti)) out[count++] = kMulti;
  if ((IsManualTrayModel(context) || HasManualOption(context)) && !IsTrayLocked(context, kManual)) {
    out[count++] = kManual;
  }
  return count;
}

// Paper (and, when `withOrient`, orientation) test of a bin.
bool TestBin(SettingsContext* context, uint32_t bin, uint32_t paper, bool withOrient, uint32_t orientation) {
  // Without withOrient every tray passes the orientation test.
  auto orientOk = [&](Tray tray) { return !withOrient || TrayOrient(context, tray) == orientation; };
  if (bin == kBinManual) {
    // On a manual-tray model a wrong orientation ends the test at once, but a wrong paper falls
    // through to the option checks below.
    if (IsManualTrayModel(context)) {
      if (!orientOk(kManual)) return false;
      if (TrayPaper(context, kManual) == paper) return true;
    }
    if (ModelCode(context) == kModelFreeSizeManual) {
      // On this model a free-size request is tested without orientation.
      if (IsFreeSizeRequest(paper)) return IsFreeSizeTrayPaper(TrayPaper(context, kManual));
      return orientOk(kManual) && TrayPaper(context, kManual) == paper;
    }
    if (!HasManualOption(context)) {
      // Without the manual option, the multi tray stands in for the manual bin.
      return HasMultiOption(context) && orientOk(kMulti) && TrayPaper(context, kMulti) == paper;
    }
    return orientOk(kManual) && TrayPaper(context, kManual) == paper;
  }
  if (bin == kBinAuto) {
    Tray trays[kTrayCount];
    int count = AutoTrays(context, trays);
    for (int i = 0; i < count; ++i) {
      if (orientOk(trays[i]) && TrayPaper(context, trays[i]) == paper) return true;
    }
    return false;
  }
  Tray tray = TrayOfBin(bin);
  // The cover feeder has a tray mapping only so that GetTrayPaperAndOrient can report it; as a
  // source bin it never holds the requested paper.
  if (tray == kNoTray || tray == kCoverFeeder) return false;
  if (!orientOk(tray)) return false;
  if (UsesFreeSizeRule(tray)) return FreeSizeMatch(context, TrayPaper(context, tray), paper);
  return TrayPaper(context, tray) == paper;
}

// What a tray that holds the paper adds to the feed flags.
uint32_t FeedFlag(SettingsContext* context, Tray tray, bool holds) {
  if (!holds) return 0;
  // Orientation 0 gives kFeedPortrait and any other value gives kFeedLandscape.
  return TrayOrient(context, tray) == 0 ? kFeedPortrait : kFeedLandscape;
}

}  // namespace

ULONG_PTR ReadCachedItem(SettingsContext* context, uint32_t slot, uint16_t id) {
  // These cases return 0 without any lookup and leave the cache untouched.
  if (context == nullptr || context->work == nullptr || slot >= kCachedItemSlotCount) return 0;
  SettingItem*& cached = context->work->cachedItemRows[slot];
  // After the first read, `id` is ignored for this slot; the kept row decides which item is read.
  if (cached != nullptr) return ReadItemValue(context, cached);
  SettingItem* row = nullptr;
  ULONG_PTR value = GetItemValue(context, id, &row);
  // When the lookup finds no row, the slot stays empty and the next read looks the item up again.
  cached = row;
  return value;
}

int IsPaperInTray(SettingsContext* context, uint32_t bin, uint32_t paper) {
  if (context == nullptr) return 0;
  return TestBin(context, bin, paper, false, 0) ? 1 : 0;
}

int IsTrayPaperWithOrient(SettingsContext* context, uint32_t bin, uint32_t paper, uint32_t orientation) {
  if (context == nullptr) return 0;
  return TestBin(context, bin, paper, true, orientation) ? 1 : 0;
}

uint32_t GetTrayFeedFlags(SettingsContext* context, uint32_t paper) {
  if (context == nullptr) return 0;
  uint32_t bin = static_cast<uint32_t>(ReadCachedItem(context, kSlotSelectedTray, kItemSelectedTray));
  if (bin == kBinManual) {
    // Unlike TestBin, a manual-tray model answers from the manual tray alone, so a paper mismatch
    // gives 0 rather than trying the options.
    if (IsManualTrayModel(context)) return FeedFlag(context, kManual, TrayPaper(context, kManual) == paper);
    if (ModelCode(context) == kModelFreeSizeManual) {
      // Model 165 is a free-size model, so FreeSizeMatch lets a free-size request match any
      // free-size paper in the manual tray.
      return FeedFlag(context, kManual, FreeSizeMatch(context, TrayPaper(context, kManual), paper));
    }
    if (HasManualOption(context)) return FeedFlag(context, kManual, TrayPaper(context, kManual) == paper);
    if (HasMultiOption(context)) return FeedFlag(context, kMulti, TrayPaper(context, kMulti) == paper);
    return 0;
  }
  if (bin == kBinAuto) {
    Tray trays[kTrayCount];
    int count = AutoTrays(context, trays);
    uint32_t flags = 0;
    // Flags of all unlocked matching trays are ORed, so one tray holding the paper in orientation
    // 0 and another in orientation 1 gives 3.
    for (int i = 0; i < count; ++i) flags |= FeedFlag(context, trays[i], TrayPaper(context, trays[i]) == paper);
    return flags;
  }
  Tray tray = TrayOfBin(bin);
  if (tray == kNoTray || tray == kCoverFeeder) return 0;
  if (UsesFreeSizeRule(tray)) return FeedFlag(context, tray, FreeSizeMatch(context, TrayPaper(context, tray), paper));
  return FeedFlag(context, tray, TrayPaper(context, tray) == paper);
}

void GetTrayPaperAndOrient(SettingsContext* context, uint32_t bin, int32_t* paper, int32_t* orientation) {
  int32_t paperValue = kNoTrayValue;
  int32_t orientValue = kNoTrayValue;
  if (context != nullptr) {
    Tray tray = TrayOfBin(bin);
    // TrayOfBin gives kNoTray for the manual bin, so it stays -1 unless the manual tray or the
    // multi tray is present.
    if (bin == kBinManual) {
      if (IsManualTrayModel(context) || HasManualOption(context)) {
        tray = kManual;
      } else if (HasMultiOption(context)) {
        tray = kMulti;
      }
    }
    if (tray != kNoTray) {
      paperValue = static_cast<int32_t>(TrayPaper(context, tray));
      orientValue = static_cast<int32_t>(TrayOrient(context, tray));
    }
  }
  // The outputs are written even with a null context, as -1; a null output pointer is skipped.
  if (paper != nullptr) *paper = paperValue;
  if (orientation != nullptr) *orientation = orientValue;
}

int IsAutoTrayModel(SettingsContext* context) {
  if (context == nullptr) return 0;
  uint32_t model = ModelCode(context);
  if (IsOneOf(model, kAutoTrayModels)) return 1;
  // Model 145 or 148 counts only with sub-model 1, so model 145 with sub-model 2 gives 0.
  return IsOneOf(model, kAutoTraySubModels) && ModelNumber(context->model, kModelSubModel) == kAutoTraySubModel ? 1 : 0;
}
