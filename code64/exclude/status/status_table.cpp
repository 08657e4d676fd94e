// The status rows: supported flag, newest structure version, gating item,
// handlers (null where an id has none yet)
// and the watched items.
#include "status_table.h"

#include <iterator>

#include "exclude/support/api_versions.h"
#include "exclude/support/tplx_api.h"
#include "status_auth.h"
#include "status_chapter.h"
#include "status_getters.h"
#include "status_job.h"
#include "status_layout.h"
#include "status_page_marks.h"
#include "status_paper.h"
#include "status_records.h"
#include "status_settings_file.h"
#include "status_values.h"
#include "status_watermark.h"

namespace {

// Ids 1 to 80 in id order (37 and 44 are not supported).
constexpr StatusItem kMainRows[] = {
    {1, 1, 1, 0, SetSettingsFileStatus, VerifyStatusAlways, GetSettingsFileStatus, {}},  // STATUS_SETTINGSFILE
    {2, 1, 1, 13, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {13}},  // STATUS_PAPERSOURCE
    {3, 1, 1, 54, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {54}},  // STATUS_MEDIATYPE
    {4, 1, 1, 53, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {53}},  // STATUS_OUTPUTTRAY
    {5, 1, 1, 15, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {15}},  // STATUS_COLOR
    {6, 1, 1, 7, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {7}},  // STATUS_ORIENTATION
    {7, 1, 2, 8, SetPaperSizeStatus, VerifyPaperSizeStatus, GetPaperSizeStatus, {8, 10, 9}},  // STATUS_PAPERSIZE
    {8, 1, 3, 46, SetOutputPaperSizeStatus, VerifyOutputPaperSizeStatus, GetOutputPaperSizeStatus, {46}},  // STATUS_OUTPUTPAPERSIZE
    {9, 1, 1, 12, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {12}},  // STATUS_COPIES
    {10, 1, 3, 209, SetJobTypeStatus, VerifyJobTypeStatus, GetJobTypeStatus, {209, 202, 207, 208, 204, 206, 205, 974}},  // STATUS_JOBTYPE
    {11, 1, 2, 55, SetScaleStatus, VerifyScaleStatus, GetScaleStatus, {55, 87, 89, 90}},  // STATUS_SCALE
    {12, 1, 1, 65, SetSwitchedLayoutStatus, VerifySwitchedLayoutStatus, GetPlainStatus, {65, 124, 125}},  // STATUS_COVER
    {13, 1, 1, 64, SetSwitchedLayoutStatus, VerifySwitchedLayoutStatus, GetPlainStatus, {64, 122, 123}},  // STATUS_MARK
    {14, 1, 2, 56, SetSwitchedLayoutStatus, VerifySwitchedLayoutStatus, GetNupStatus, {56, 91, 92}},  // STATUS_NUP
    {15, 1, 1, 58, SetSwitchedLayoutStatus, VerifySwitchStatus, GetMarginStatus, {58, 94}},  // STATUS_DUPLEX
    {16, 1, 3, 117, SetWatermarkStatus, VerifyStatusAlways, GetWatermarkStatus, {}},  // STATUS_WATERMARK
    {17, 1, 1, 60, SetWatermarkSelectStatus, VerifyStatusAlways, GetWatermarkSelectStatus, {60, 118}},  // STATUS_WATERMARKSELECT
    {18, 1, 1, 67, SetLayoutStatus, VerifySwitchStatus, GetMarginStatus, {67, 95}},  // STATUS_SHIFT
    {19, 1, 2, 61, SetSwitchedLayoutStatus, VerifySwitchedLayoutStatus, GetSortStatus, {61, 119, 388, 411}},  // STATUS_SORT
    {20, 1, 1, 63, SetSwitchedLayoutStatus, VerifySwitchStatus, GetPlainStatus, {63, 121}},  // STATUS_STAPLE
    {21, 1, 1, 62, SetSwitchedLayoutStatus, VerifySwitchStatus, GetPlainStatus, {62, 120}},  // STATUS_PUNCH
    {22, 1, 1, 183, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {183}},  // STATUS_OUTPUTDIRECTION
    {23, 1, 1, 184, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {184}},  // STATUS_OUTPUTORDERLY
    {24, 1, 1, 187, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {187}},  // STATUS_WHITEPAPER
    {25, 1, 1, 201, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {201}},  // STATUS_EMULATION
    {26, 1, 1, 202, SetUserIdStatus, VerifyStatusAlways, GetUserIdStatus, {202}},  // STATUS_USERID
    {27, 1, 1, 173, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {173}},  // STATUS_EXTPRINTAREA
    {28, 1, 3, 194, SetPaperRotationStatus, VerifyPaperRotationStatus, GetPaperRotationStatus, {194, 602, 679, 680}},  // STATUS_PAPERROTATION
    {29, 1, 1, 215, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {215}},  // STATUS_ACTIONMERGE
    {30, 1, 1, 212, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {212}},  // STATUS_ACTIONPROOF
    {31, 1, 1, 211, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {211}},  // STATUS_ACTIONSECURITY
    {32, 1, 1, 213, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {213}},  // STATUS_ACTIONSTORED
    {33, 1, 1, 217, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {217}},  // STATUS_ACTIONOVERLAY
    {34, 1, 1, 38, SetResolutionStatus, VerifyStatusAlways, GetResolutionStatus, {38, 152}},  // STATUS_RESOLUTION
    {35, 1, 1, 144, SetPlaneUseStatus, VerifyPlaneUseStatus, GetPlainStatus, {144, 145, 146, 147}},  // STATUS_PLANEUSE
    {36, 1, 1, 0, nullptr, nullptr, nullptr, {}},
    {37, 0, 1, 0, nullptr, nullptr, nullptr, {}},
    {38, 1, 1, 128, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {128}},  // STATUS_ADJUSTMODE
    {39, 1, 1, 134, SetColourAdjustStatus, VerifyColourAdjustStatus, GetAdjustStatus, {134}},  // STATUS_COLORMODE
    {40, 1, 1, 138, SetColourAdjustStatus, VerifyColourAdjustStatus, GetAdjustStatus, {138}},  // STATUS_BRIGHTNESS
    {41, 1, 1, 139, SetColourAdjustStatus, VerifyColourAdjustStatus, GetAdjustStatus, {139}},  // STATUS_CONTRAST
    {42, 1, 1, 140, SetColourAdjustStatus, VerifyColourAdjustStatus, GetAdjustStatus, {140}},  // STATUS_SATURATION
    {43, 1, 1, 141, SetColourAdjustStatus, VerifyColourAdjustStatus, GetColorBalanceStatus, {141, 142, 143}},  // STATUS_COLORBALANCE
    {44, 0, 1, 0, nullptr, nullptr, nullptr, {}},
    {45, 1, 1, 383, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {383}},  // STATUS_A4FIT
    {46, 1, 1, 163, SetColourAdjustStatus, VerifyColourAdjustStatus, GetAdjustStatus, {163}},  // STATUS_COLORREVISION
    {47, 1, 2, 100, SetHeaderFooterStatus, VerifyHeaderFooterStatus, GetHeaderFooterStatus, {100, 101, 102, 108, 110, 112, 103, 114}},  // STATUS_HEADERFOOTER
    {48, 1, 1, 193, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {193}},  // STATUS_EMFSPOOL
    {49, 1, 1, 174, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {174}},  // STATUS_IMAGEPRINT
    {50, 1, 1, 0, SetCommandStatus, VerifyCommandStatus, GetCommandStatus, {}},  // STATUS_COMMAND
    {51, 1, 1, 78, SetSwitchedLayoutStatus, VerifySwitchStatus, GetPlainStatus, {78, 511}},  // STATUS_FOLD
    {52, 1, 1, 530, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {530}},  // STATUS_JOBCOMPLETE
    {53, 1, 1, 531, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {531}},  // STATUS_JOBERROR
    {54, 1, 1, 10354, nullptr, nullptr, GetAuthStatus, {10354, 10355}},  // STATUS_AUTHSTATE
    {55, 1, 1, 79, SetCopyProtectStatus, VerifyCopyProtectStatus, GetCopyProtectStatus, {79}},  // STATUS_COPYPROTECT
    {56, 1, 2, 37, SetPresetStatus, VerifyPresetStatus, GetPresetStatus, {37}},  // STATUS_PRESET
    {57, 1, 1, 601, SetPlainStatusValue, VerifyPlainStatusValue, GetPreviewStatus, {601}},  // STATUS_PREVIEW
    {58, 1, 1, 386, SetManualTrayOrientationStatus, VerifyManualTrayOrientationStatus, GetPlainStatus, {386, 403}},  // STATUS_MANUALTRAYORIENTATION
    {59, 1, 1, 10354, SetAuthenticationStatus, VerifyStatusAlways, GetAuthStatus, {10354, 10355, 1142, 1143}},  // STATUS_AUTHENTICATION
    {60, 1, 1, 10354, SetAuthModeStatus, VerifyAuthModeStatus, GetAuthStatus, {10354, 10355, 1144}},  // STATUS_AUTHMODE
    {61, 1, 1, 227, SetLoadShareStatus, VerifyLoadShareStatus, GetLoadShareStatus, {227}},  // STATUS_LOADSHARE
    {62, 1, 1, 197, SetLayoutStatus, VerifyLayoutStatus, GetIndexRotationStatus, {197, 195}},  // STATUS_INDEXROTATION
    {63, 1, 1, 0, nullptr, nullptr, GetTrayStatus, {}},  // STATUS_TRAYINFO
    {64, 1, 1, 66, SetLayoutStatus, VerifyLayoutStatus, GetCoverSideStatus, {66, 126, 127}},  // STATUS_BACKCOVER
    {65, 1, 1, 70, SetLayoutStatus, VerifyLayoutStatus, GetCoverSideStatus, {70, 410, 408}},  // STATUS_REVERSECOVER
    {66, 1, 1, 0, SetLayoutStatus, VerifyStatusAlways, GetPlainStatus, {404, 405, 406, 407, 409}},  // STATUS_INSERTMEDIATYPE
    {67, 1, 2, 69, SetChapterStatus, VerifyChapterStatus, GetChapterStatus, {69, 1018, 1019, 1020, 1026, 1027, 1028, 1029}},  // STATUS_CHAPTER
    {68, 1, 1, 537, SetLayoutStatus, VerifyLayoutStatus, GetPlainStatus, {537, 690}},  // STATUS_EDGECORNER
    {69, 1, 1, 80, SetLayoutStatus, VerifyLayoutStatus, GetPlainStatus, {80}},  // STATUS_MARGINOVERLAP
    {70, 1, 1, 81, SetLayoutStatus, VerifyLayoutStatus, GetPlainStatus, {81, 82}},  // STATUS_CROPS
    {71, 1, 1, 691, SetLayoutStatus, VerifyLayoutStatus, GetMarginStatus, {691, 692}},  // STATUS_CREEPMARGIN
    {72, 1, 1, 393, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {393}},  // STATUS_PAPERFACE
    {73, 1, 1, 539, SetPlainStatusValue, VerifyPlainStatusValue, GetPageSeparationStatus, {539}},  // STATUS_PAGESEPARATION
    {74, 1, 1, 394, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {394}},  // STATUS_NEARSTANDARD
    {75, 1, 1, 10358, nullptr, nullptr, GetPlainStatus, {10358}},  // STATUS_REDUCEFONT
    {76, 1, 1, 218, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {218}},  // STATUS_ACTIONPAUSE
    {77, 1, 1, 219, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {219}},  // STATUS_ACTIONSAVE
    {78, 1, 1, 220, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {220}},  // STATUS_ACTIONPRINTANDSAVE
    {79, 1, 1, 543, SetLayoutStatus, VerifyLayoutStatus, GetFoldingStatus, {543, 544, 545, 693, 694, 695, 696}},  // STATUS_FOLDING
    {80, 1, 1, 547, nullptr, nullptr, GetPerfectBindStatus, {547, 699}},  // STATUS_PERFECTBIND
};
// FindStatusItemOf indexes this array by id - 1, so row n - 1 must hold id n; the assert catches a
// wrong row count, not a row out of order.
static_assert(std::size(kMainRows) == kStatusMainLastId);

// Ids 257 to 269 in id order.
constexpr StatusItem kExtendedRows[] = {
    {257, 1, 1, 129, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {129}},  // STATUS_ADJUSTOBJECT
    {258, 1, 1, 176, nullptr, nullptr, nullptr, {}},
    {259, 1, 1, 177, nullptr, nullptr, nullptr, {}},
    {260, 1, 1, 178, nullptr, nullptr, nullptr, {}},
    {261, 1, 1, 179, nullptr, nullptr, nullptr, {}},
    {262, 1, 1, 0, SetUserMacroStatus, VerifyUserMacroStatus, GetUserMacroStatus, {176, 177, 178, 179}},  // STATUS_USERMACRO
    {263, 1, 1, 154, nullptr, nullptr, GetPlainStatus, {154}},  // STATUS_ECOCOLOR
    {264, 1, 1, 68, SetSwitchedLayoutStatus, VerifySwitchedLayoutStatus, GetPlainStatus, {68, 200}},  // STATUS_TONERSAVE
    {265, 1, 1, 130, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {130}},  // STATUS_COLORMATCHING
    {266, 1, 1, 131, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {131}},  // STATUS_ICMTYPE
    {267, 1, 1, 132, SetColourAdjustStatus, VerifyColourAdjustStatus, GetAdjustStatus, {132}},  // STATUS_ICMINTENT
    {268, 1, 1, 196, SetPlainStatusValue, VerifyPlainStatusValue, GetPlainStatus, {196}},  // STATUS_PRINTERSIDE
    {269, 1, 1, 133, SetColourAdjustStatus, VerifyColourAdjustStatus, GetAdjustStatus, {133}},  // STATUS_COLORMATCHINGMODE
};
// Extended rows are indexed by id - kApiExtendedFirstId; with the rows starting at 257 as listed,
// id 262 lands on index 5. The assert ties the row count to that id span.
static_assert(std::size(kExtendedRows) == kStatusLastId - kApiExtendedFirstId + 1);

// In every table below, count is the id's row structure version plus one, so entry v describes
// structure version v and entry 0 is a {0, 0} placeholder. Id 56 also has {0, 0} at version 1:
// only its version 2 layout has a size, matching SetPresetStatus's refusal of records below
// version 2.
struct StatusVersionTable {
  uint32_t id;
  // Entries past count are zero-filled by the aggregate initializer and are never meant to be
  // read.
  StatusVersionEntry entries[4];
  uint32_t count;
};

// Structure size and lowest API version of each structure version.
constexpr StatusVersionTable kVersionTables[] = {
    {7, {{0, 0}, {32, 1}, {32, 12}}, 3},
    {8, {{0, 0}, {32, 1}, {32, 10}, {32, 12}}, 4},
    {10, {{0, 0}, {392, 1}, {408, 10}, {484, 14}}, 4},
    {11, {{0, 0}, {32, 1}, {32, 14}}, 3},
    {14, {{0, 0}, {32, 1}, {32, 10}}, 3},
    {16, {{0, 0}, {372, 1}, {412, 3}, {420, 10}}, 4},
    {19, {{0, 0}, {32, 1}, {32, 10}}, 3},
    {28, {{0, 0}, {32, 1}, {32, 12}, {32, 14}}, 4},
    {47, {{0, 0}, {104, 8}, {108, 10}}, 3},
    {56, {{0, 0}, {0, 0}, {824, 11}}, 3},
    {67, {{0, 0}, {36, 13}, {40, 15}}, 3},
};

}  // namespace

// Linear search over the version tables; an id without one, such as 9, gets null and a count of 0.
// The count pointer may be null when only the entries are wanted.
const StatusVersionEntry* GetStatusVersionTable(uint32_t id, uint32_t* count) {
  for (const StatusVersionTable& table : kVersionTables) {
    if (table.id != id) continue;
    if (count) *count = table.count;
    return table.entries;
  }
  if (count) *count = 0;
  return nullptr;
}

const StatusItem* FindStatusItemOf(int32_t version, uint32_t id) {
  // Id 0 is turned away first, since the unsigned id - 1 below would wrap.
  if (id == 0) return nullptr;
  // A row is reachable only when its id lies within the API version's limit as well as within the
  // table. A version whose basic limit is below 56 gets null for id 56 even though the row exists.
  uint32_t basic = StatusIdLimitOf(version, kApiLimitBasic);
  uint32_t extended = StatusIdLimitOf(version, kApiLimitExtended);
  if (id <= basic && id <= kStatusMainLastId) return &kMainRows[id - 1];
  // Ids after the last main row and before the extended range fall through both tests and get
  // null.
  if (id >= kApiExtendedFirstId && id <= extended && id <= kStatusLastId) return &kExtendedRows[id - kApiExtendedFirstId];
  return nullptr;
}

// Rows 37 and 44 are found but not supported, so they answer false here, as do ids beyond the
// version's limits; unlike GetSupportedStatusItem, this sets no last error.
bool IsStatusRowSupported(int32_t version, uint32_t id) {
  const StatusItem* row = FindStatusItemOf(version, id);
  return row != nullptr && row->supported != 0;
}

// The row is chosen under the current API version, so the same id can be found under one version
// and missing under another.
const StatusItem* GetStatusItem(uint32_t id) { return FindStatusItemOf(GetApiVersion(), id); }

// Two failures are told apart by their last error: kApiErrorPrinter for an id outside the tables
// or the version's limits, and kApiErrorIdDisabled for a row with supported set to 0. Supported
// rows with null handlers, such as 36 and 258 to 261, are still returned; SetStatusItemCore then
// refuses a null set handler with kApiErrorPrinter.
const StatusItem* GetSupportedStatusItem(SettingsContext* context, uint32_t id) {
  const StatusItem* row = GetStatusItem(id);
  if (row == nullptr) {
    SetApiLastError(context, kApiErrorPrinter);
    return nullptr;
  }
  if (row->supported == 0) {
    SetApiLastError(context, kApiErrorIdDisabled);
    return nullptr;
  }
  return row;
}
