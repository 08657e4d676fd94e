// Tray configuration tests: which tray, named by its DEVMODE bin code,
// holds which paper in which feed orientation, whether it is locked out of
// automatic selection, and which optional trays are fitted. The items are
// read through item rows cached in the context's work area.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// DEVMODE bin codes of the trays.
constexpr uint32_t kBinTray1 = 1;
constexpr uint32_t kBinTray3 = 2;
constexpr uint32_t kBinTray2 = 3;
constexpr uint32_t kBinManual = 4;
constexpr uint32_t kBinAuto = 7;
constexpr uint32_t kBinLct1 = 11;
constexpr uint32_t kBinTray4 = 256;
constexpr uint32_t kBinTray5 = 261;
constexpr uint32_t kBinTray6 = 262;
constexpr uint32_t kBinTray7 = 263;
constexpr uint32_t kBinCoverFeeder = 286;

// Feed flags: a tray holding the paper in orientation 0 (Port) or 1 (Land).
constexpr uint32_t kFeedPortrait = 1;
constexpr uint32_t kFeedLandscape = 2;

// Work-area slots of the cached item rows: the tray items, the tray
// options and the selected tray here, the items of the paper rules after
// them.
enum CachedItemSlot : uint32_t {
  kSlotSelectedTray,
  kSlotTray1Paper, kSlotTray2Paper, kSlotTray3Paper, kSlotTray4Paper, kSlotTray5Paper,
  kSlotTray6Paper, kSlotTray7Paper, kSlotLct1Paper, kSlotLct2Paper, kSlotManualPaper,
  kSlotMultiPaper, kSlotCoverFeederPaper,
  kSlotTray1Orient, kSlotTray2Orient, kSlotTray3Orient, kSlotTray4Orient, kSlotTray5Orient,
  kSlotTray6Orient, kSlotTray7Orient, kSlotLct1Orient, kSlotLct2Orient, kSlotManualOrient,
  kSlotMultiOrient, kSlotCoverFeederOrient,
  kSlotTray1Lock, kSlotTray2Lock, kSlotTray3Lock, kSlotTray4Lock, kSlotTray5Lock,
  kSlotTray6Lock, kSlotTray7Lock, kSlotLct1Lock, kSlotLct2Lock, kSlotManualLock,
  kSlotMultiLock,
  kSlotLct1Option, kSlotLct2Option, kSlotManualOption, kSlotMultiOption,
  // Items of the paper rules.
  kSlotOrientation, kSlotNupOn, kSlotNupType, kSlotDuplexOn, kSlotDuplexType, kSlotPunchOn,
  kSlotPunchType, kSlotStapleOn, kSlotStapleType, kSlotFinisherBF, kSlotFinisher15,
  kSlotInsertTray, kSlotCoverTray,
  kCachedItemSlotCount
};

// The item's current stored value through the row cached in `slot`: the
// first read finds the row by id and keeps it, later reads use the kept
// row. An item without a row reads 0.
ULONG_PTR ReadCachedItem(SettingsContext* context, uint32_t slot, uint16_t id);

// 1 when the tray of the bin holds the paper (bin 7: some unlocked tray
// does), else 0.
int IsPaperInTray(SettingsContext* context, uint32_t bin, uint32_t paper);
// As IsPaperInTray, the tray also lying in the given orientation (0 or 1).
int IsTrayPaperWithOrient(SettingsContext* context, uint32_t bin, uint32_t paper, uint32_t orientation);
// Feed flags of the selected tray (item 13) for the paper: kFeedPortrait
// and kFeedLandscape for each tray that holds it in that orientation.
uint32_t GetTrayFeedFlags(SettingsContext* context, uint32_t paper);
// The paper and orientation held by the tray of a source bin; -1 and -1
// when the bin names no tray.
void GetTrayPaperAndOrient(SettingsContext* context, uint32_t bin, int32_t* paper, int32_t* orientation);
// 1 on models whose selected tray 7 means automatic selection.
int IsAutoTrayModel(SettingsContext* context);
