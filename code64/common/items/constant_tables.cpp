// The smaller constant tables and the fixed switches of the library.
#include "items/constant_tables.h"

namespace {

constexpr ItemMainControl kItemMainControls[kItemMainControlCount] = {
    {13, 1002, 2007},  {54, 1002, 2064}, {53, 1002, 2066},  {8, 1002, 2017},
    {46, 1002, 2053},  {209, 1002, 2041}, {65, 1042, 2071}, {64, 1042, 2073},
    {128, 1038, 2633}, {129, 1038, 2635}, {37, 1001, 2001},
};

// Custom-size limits by tray and feed orientation, for every platform. The
// metric maxima are whole millimetres as lengths convert (297 mm is 14030,
// the largest even 1/1200 inch not above it), so a size typed at the bound
// fits it.
constexpr SizeRangeRow kDefaultSizeRanges[] = {
    {kSizeRangeBoth, 4, 1, 0, 28346, 6992, 14408, 4250, 28346, 6992, 14400, 4258},
    {kSizeRangeBoth, 4, 2, 0, 14408, 6992, 14408, 6992, 14400, 6992, 14400, 6992},
    {kSizeRangeBoth, 1, 1, 0, 20408, 8598, 14030, 8598, 20408, 8598, 14028, 8598},
    {kSizeRangeBoth, 1, 2, 0, 14030, 8598, 14030, 6992, 14028, 8598, 14028, 6992},
    {kSizeRangeBoth, 3, 1, 0, 20408, 8598, 14030, 8598, 20408, 8598, 14028, 8598},
    {kSizeRangeBoth, 3, 2, 0, 14030, 8598, 14030, 6992, 14028, 8598, 14028, 6992},
    {kSizeRangeBoth, 2, 1, 0, 20408, 6992, 14030, 6614, 20408, 6992, 14028, 6624},
    {kSizeRangeBoth, 2, 2, 0, 14030, 6992, 14030, 6992, 14028, 6992, 14028, 6992},
    {kSizeRangeBoth, 256, 1, 0, 20408, 6992, 14030, 6614, 20408, 6992, 14028, 6624},
    {kSizeRangeBoth, 256, 2, 0, 14030, 6992, 14030, 6992, 14028, 6992, 14028, 6992},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Tables that hold only their end entry, so their readers never act.
constexpr ModelSizeRangeEntry kModelSizeRanges[] = {{0, nullptr}};
constexpr TrayLockEntry kTrayLocks[] = {{0, 0, 0}};
constexpr AdjustClampEntry kAdjustClamps[] = {{0, 0, 0, 0, 0}};

}  // namespace

const ItemMainControl* GetItemMainControlTable() { return kItemMainControls; }

uint16_t GetItemMainControlCount() { return kItemMainControlCount; }

const SizeRangeRow* GetDefaultSizeRangeTable() { return kDefaultSizeRanges; }

const ModelSizeRangeEntry* GetModelSizeRangeTables() { return kModelSizeRanges; }

const TrayLockEntry* GetTrayLockTable() { return kTrayLocks; }

const AdjustClampEntry* GetAdjustClampTable() { return kAdjustClamps; }

uint32_t GetForcedPrintQuality(SettingsContext* /*context*/) { return 0; }

int IsUserCodeModuleEnabled() { return 0; }

int ReturnOne() { return 1; }
