// Paper-source, staple, punch and fold rules: the judge items 792 to 892
// that the description's conditions read (sheet rotated, staple and punch
// positions, forced feed direction, same paper in cover trays, fold
// trays), computed from the current settings and never stored.
#pragma once

#include <cstdint>

struct SettingsContext;

// The judge range: every id of it without a rule evaluates to 0.
constexpr uint16_t kFirstJudgeItem = 744;
constexpr uint16_t kLastJudgeItem = 935;

// Judge items with rules.
constexpr uint16_t kJudgeStaple15Port = 792;
constexpr uint16_t kJudgeStaple15Land = 793;
constexpr uint16_t kJudgeStaple15Size = 794;
constexpr uint16_t kJudgeStaple15Position = 795;
constexpr uint16_t kJudgeStaplePort = 796;
constexpr uint16_t kJudgeStapleLand = 797;
constexpr uint16_t kJudgeStapleSize = 798;
constexpr uint16_t kJudgeStaplePosition = 799;
constexpr uint16_t kJudgePunchPosition = 800;
constexpr uint16_t kJudgePortSizeNa2 = 801;
constexpr uint16_t kJudgeLandSizeNa2 = 802;
constexpr uint16_t kJudgePortSizeNa3 = 803;
constexpr uint16_t kJudgeLandSizeNa3 = 804;
constexpr uint16_t kJudgePortSizeEu4 = 805;
constexpr uint16_t kJudgeLandSizeEu4 = 806;
constexpr uint16_t kJudgePortSizeEu2Ne4 = 808;
constexpr uint16_t kJudgeLandSizeEu2Ne4 = 809;
constexpr uint16_t kJudgePageRotated = 840;
constexpr uint16_t kJudgeSameSizeAuto = 841;
constexpr uint16_t kJudgeSameSizeTray1 = 842;
constexpr uint16_t kJudgeSameSizeTray2 = 843;
constexpr uint16_t kJudgeSameSizeTray3 = 844;
constexpr uint16_t kJudgeSameSizeTray4 = 845;
constexpr uint16_t kJudgeSameSizeLct1 = 846;
constexpr uint16_t kJudgeSameSizeManual = 847;
constexpr uint16_t kJudgeForceFeedPort = 848;
constexpr uint16_t kJudgeForceFeedLand = 849;
constexpr uint16_t kJudgeSameSizeBin256 = 850;
constexpr uint16_t kJudgeSameSizeBin261 = 851;
constexpr uint16_t kJudgeSameSizeBin262 = 853;
constexpr uint16_t kJudgeSameSizeBin263 = 854;
constexpr uint16_t kJudgeSameSizeLct2 = 855;
constexpr uint16_t kJudgeResolutionOverCheck = 856;
constexpr uint16_t kJudgeSamePaperCover = 857;
constexpr uint16_t kJudgeSamePaperInsert = 858;
constexpr uint16_t kJudgeSamePaperBackCover = 859;
constexpr uint16_t kJudgeSamePaperChapter = 860;
constexpr uint16_t kJudgeSamePaperReverseCover = 861;
constexpr uint16_t kJudgeFitPaperNeeded = 862;
constexpr uint16_t kJudgeFoldClass1 = 863;
constexpr uint16_t kJudgeFoldClass2 = 864;
constexpr uint16_t kJudgeFoldClass3 = 865;
constexpr uint16_t kJudgeFoldRightLeft = 866;
constexpr uint16_t kJudgeFoldBottom = 867;
constexpr uint16_t kJudgeCopyProtectDefault = 891;
constexpr uint16_t kJudgeTonerSaveDefault = 892;

// Results of GetRequiredTrayOrient.
constexpr uint32_t kRequiredOrientNone = 0;
constexpr uint32_t kRequiredOrientPort = 1;
constexpr uint32_t kRequiredOrientLand = 2;
constexpr uint32_t kRequiredOrientEither = 3;

// The value of a judge item: 0 or 1 by its rule, 0 for ids without one.
// Only 856 may change settings (through the resolution fit).
int EvalConditionItem(SettingsContext* context, uint16_t itemId);
// 1 when the sheet is rotated (item 840): portrait under an N-up layout or
// a long-edge duplex type, or landscape otherwise.
int IsPageRotated(SettingsContext* context);
// The tray orientation the finisher settings force for the paper: 0 none,
// 1 orientation 0, 2 orientation 1, 3 either.
uint32_t GetRequiredTrayOrient(SettingsContext* context);
// The fold size class (0 to 3) of the paper on the machine of item 35.
uint32_t GetSizeClass(SettingsContext* context, uint32_t paper);
