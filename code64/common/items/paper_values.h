// Paper values derived from several items: whether the output is fitted
// to another paper, the region's paper family, the effective output paper,
// and two small work-area values (pending size item, settings-file status).
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Paper codes.
constexpr uint32_t kPaperLetter = 1;
constexpr uint32_t kPaperTabloid = 3;
constexpr uint32_t kPaperA3 = 8;
constexpr uint32_t kPaperA4 = 9;
constexpr uint32_t kPaperCustom = 256;
constexpr uint32_t kPaperFirstUser = 384;
constexpr uint32_t kPaperLastUser = 393;
constexpr uint32_t kPaperCustomPrint = 448;
// Output paper values: same as the source paper, and the fit choices.
constexpr uint32_t kOutPaperSameAsSource = 1024;
constexpr uint32_t kOutPaperFitFirst = 1025;
constexpr uint32_t kOutPaperFitLast = 1028;

// Scale type (item 87) that fits the page to the output paper.
constexpr uint32_t kScaleTypeFit = 2;

// Settings-file status values.
constexpr uint32_t kSettingFileDone = 0;
constexpr uint32_t kSettingFileReadFailed = 1;
constexpr uint32_t kSettingFileNotOpened = 2;
constexpr uint32_t kSettingFileLocked = 3;

// 1 for the fit choices 1025-1028 of the output paper.
int IsFitOutputPaper(uint32_t paper);
// 1 when scaling is on with a scale type other than fitting.
int IsFreeScaling(SettingsContext* context);
// 1 when the output must be fitted to the fit paper: the fit function is
// on, the output paper is 1024-1028, the print method and scaling allow
// it, and the source paper is not already the fit paper (then the binding
// list decides).
int IsFitPaperNeeded(SettingsContext* context);
// 1 when Letter-based sizes apply (driver type and locale set, turned
// round by item 365).
int IsLetterRegion(SettingsContext* context);
// The fit paper: Letter or A4 when the feature modules answer fit class 1,
// else Tabloid or A3, by the region.
uint32_t GetFitPaperSize(SettingsContext* context);
// 1 when the value is in the binding item list: its part before the split
// value 1027 when the fit paper is Letter or A4, else the part after it.
int IsBindingItem(SettingsContext* context, uint32_t value);
// The output paper code: item 46, or for 1024-1028 the source paper or
// the fit paper.
uint32_t GetEffectiveOutputPaper(SettingsContext* context);
// The pending size item id kept in the work area; 0 without a context.
uint16_t GetPendingSizeItem(const SettingsContext* context);
// The status of the last settings-file transfer, kept in the work area.
void SetSettingFileStatus(SettingsContext* context, uint32_t status);
uint32_t GetSettingFileStatus(const SettingsContext* context);

// True for 1024, the output paper that follows the source paper.
int IsSameAsSourcePaper(ULONG_PTR value);
// True for the ten user sizes 384-393 and the custom sizes 448 and 256.
int IsUserOrSpecialPaper(ULONG_PTR value);
