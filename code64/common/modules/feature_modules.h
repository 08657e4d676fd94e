// The feature-module table: the ten static rows through which the feature
// modules take part in the library's work (events, notifications and the
// judge-hook condition items), the trivial handlers, the judge-hook
// dispatch and the library feature switches.
#pragma once

#include <cstdint>

#include "context/module_broadcast.h"
#include "rules/condition_eval.h"
#include "win/types.h"

struct SettingItem;
struct SettingsContext;

// Rows of the table, by the feature family each serves.
enum FeatureModuleRow : int {
  kModuleRowPresets = 0,
  kModuleRowEdit = 1,
  kModuleRowColorMatch = 2,
  kModuleRowPaperSize = 3,
  kModuleRowChapter = 4,
  kModuleRowPrinterOptions = 5,
  kModuleRowFont = 6,
  kModuleRowSummary = 7,
  kModuleRowLock = 8,
  kModuleRowGeneral = 9,
  kFeatureModuleCount = 10,
};

// Bytes of the chapter row's private block.
constexpr int64_t kChapterModulePrivateSize = 8;

// Module notifications sent while the printer's answers are read
// (bidirectional communication).
constexpr uint32_t kNotifyTrayAttribute = 8;
constexpr uint32_t kNotifyTrayValue = 9;
constexpr uint32_t kNotifyTrayDetailsRead = 10;
constexpr uint32_t kNotifyTrayDetailsWanted = 21;
constexpr uint32_t kNotifyDeviceConfigRead = 22;

// Notifications sent by the DEVMODE merge: a custom size taken from the DEVMODE
// (parameter: a pointer to a pointer to the target image) and a print
// quality or resolution the model does not offer (QualityNotice).
constexpr uint32_t kNotifyCustomPaperTaken = 44;
// Sent before the DEVMODE sizes are written from a paper: a module that
// writes them itself claims it in the record's second word
// (PaperSizeNotice of devmode/paper_geometry.h).
constexpr uint32_t kNotifyPaperSizeToDevmode = 45;
constexpr uint32_t kNotifyQualityRefused = 32;

// Record of notification 32: a module that knows a better value writes it
// into `value`; whatever the record holds afterwards is taken.
struct QualityNotice {
  BYTE* image;
  SettingItem* row;
  uint64_t value;
};

// Asks whether disabled resolutions are listed too (a module sets its u64
// parameter non-zero).
constexpr uint32_t kNotifyListAllResolutions = 30;

// Judge-hook items of the rows that answer them (the ranges are the
// condition evaluator's, rules/condition_eval.h).
constexpr uint16_t kCmmJudgeHookFirst = kJudgeHookFirst + kJudgeHooksPerRow * kModuleRowColorMatch;  // 1335
constexpr uint16_t kCmmJudgeHookLast = kCmmJudgeHookFirst + kJudgeHooksPerRow - 1;                   // 1350
constexpr uint16_t kGeneralJudgeHookFirst = kJudgeHookFirst + kJudgeHooksPerRow * kModuleRowGeneral;  // 1447
constexpr uint16_t kGeneralJudgeHookLast = kGeneralJudgeHookFirst + kJudgeHooksPerRow - 1;           // 1462

// Library feature switches in use: 0 to 5, all on.
constexpr uint32_t kLibraryFeatureCount = 6;

// The static table of ten rows; stores the row count in `count` when it
// is given. The table is constant and owned by the library.
const FeatureModule* GetFeatureModuleTable(int* count);

// Value of a judge-hook item: row 2's group (1335-1350) from the colour
// matching module, row 9's group (1447-1462) from the general module, 0
// for every other id. Only the low 16 bits of the id count.
int32_t EvalModuleJudgeHook(SettingsContext* context, uint32_t id);

// 1 when the 16-bit feature number is below 6, else 0; the context and the
// reserved argument are not read.
int IsLibraryFeatureEnabled(SettingsContext* context, uint32_t feature, uint32_t reserved);

// Handlers that handle nothing and return 0.
LRESULT NullModuleDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                             WPARAM wParam, LPARAM lParam, void* privateBlock);
int32_t DefaultModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock);
int32_t DefaultModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);
int32_t EmptyModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);
int32_t PaperSizeModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock);
