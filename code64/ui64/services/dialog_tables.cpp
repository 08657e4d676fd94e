// The dialogs' static tables; those whose dialogs are still to come hold
// only their end row.
#include "ui64/services/dialog_tables.h"

#include "rules/pjl_option_table.h"
#include "items/item_ids.h"

namespace {

// Cell sizes of the list controls; the first row of an id wins.
constexpr ListCellSizeRow kListCells[] = {
    // Lists whose cells hold pictures, and the file dialogs' lists.
    {2001, 108, 107}, {2139, 108, 107}, {2085, 77, 78}, {2466, 77, 78}, {2087, 91, 51}, {2467, 91, 51},
    {2100, 49, 42}, {2102, 49, 42}, {2476, 49, 42}, {2895, 49, 42}, {2134, 42, 42}, {2457, 42, 42}, {2941, 77, 45},
    {2164, 16, 16}, {2303, 16, 16}, {2364, 16, 16}, {2384, 16, 16}, {2385, 16, 16}, {2477, 16, 16}, {2709, 16, 16},
    {2752, 16, 16}, {2800, 16, 16}, {2813, 16, 16}, {2817, 16, 16}, {1121, 16, 14}, {1137, 16, 14},
    // Every other list and combo box of the dialogs.
    {2007, 16, 14}, {2017, 16, 14}, {2036, 16, 14}, {2041, 16, 14}, {2053, 16, 14}, {2064, 16, 14}, {2066, 16, 14},
    {2071, 16, 14}, {2073, 16, 14}, {2078, 16, 14}, {2082, 16, 14}, {2088, 16, 14}, {2089, 16, 14}, {2095, 16, 14},
    {2101, 16, 14}, {2109, 16, 14}, {2133, 16, 14}, {2148, 16, 14}, {2152, 16, 14}, {2168, 16, 14}, {2170, 16, 14},
    {2217, 16, 14}, {2248, 16, 14}, {2256, 16, 14}, {2291, 16, 14}, {2383, 16, 14}, {2551, 16, 14}, {2633, 16, 14},
    {2635, 16, 14}, {2697, 16, 14}, {2713, 16, 14}, {2877, 16, 14}, {2921, 16, 14}, {2985, 16, 14}, {2986, 16, 14},
    {3029, 16, 14}, {3112, 16, 14},
    {0, 0, 0},
};
// Picture placements: {picture, background picture, x, y, placement
// flags, width, height, kind, value}.
constexpr ControlDrawRow kControlDraws[] = {
    // The sample's keyed pictures: 6403 on a light yellow background,
    // 6404 over its background picture.
    {6403, 0, 0, 0, 0, 0, 0, 3, 0x00C0FFFF},
    {6404, 6229, 0, 0, 0x1000, 0, 0, 0, 0},
    // The page pictures: the paper copied opaque into the middle of the
    // preview's white (centre 0x10, middle 0x40, opaque 0x4), so that the
    // stamp sample lands on white paper.
    {6001, 0, 0, 0, 0x54, 0, 0, 0, 0},
    {6002, 0, 0, 0, 0x54, 0, 0, 0, 0},
    {},
};
// ---- The areas of the basic page's printer picture (control 2067, 240 x
// 150 pixels): the trays in its lower half, the output bins above; each
// row's value is the option code its combo selects.
constexpr uint16_t kTray1 = 5601;
constexpr uint16_t kTray2 = 5603;
constexpr uint16_t kTray3 = 5602;
constexpr uint16_t kTray4 = 5608;
constexpr uint16_t kTrayLct = 5607;
constexpr uint16_t kTrayManual = 5604;
constexpr uint16_t kBinUpper = 2;
constexpr uint16_t kBinShift = 7;
constexpr uint16_t kBinInner = 13;
constexpr uint16_t kBinLower = 52;
// The finisher (xdmOutputOptionTypeFinBF): the manual feed moves up past
// it and the shift tray exists only with it.
constexpr AreaShift kManualShifts[] = {{kItemFinisherBF, 0, -12}, {0, 0, 0}};
constexpr AreaShift kNoShifts[] = {{0, 0, 0}};
constexpr PictureAreaRow kTrayAreas[] = {
    {1, {20, 80, 140, 92}, 0, kTray1, 0, 0, kNoShifts},
    {2, {20, 94, 140, 106}, 0, kTray2, 0, 0, kNoShifts},
    {3, {20, 108, 140, 120}, 0, kTray3, 0, 0, kNoShifts},
    {4, {20, 122, 140, 134}, 0, kTray4, 0, 0, kNoShifts},
    {5, {145, 94, 220, 134}, 0, kTrayLct, 0, 0, kNoShifts},
    {6, {200, 60, 236, 72}, 0, kTrayManual, 0, 0, kManualShifts},
    {},
};
constexpr PictureAreaRow kOutputAreas[] = {{}};
// The shift tray counts while the finisher is there; the lower bin only
// while the shift tray is not chosen (the two share the finisher's exit).
constexpr PjlTerm kWithFinisher[] = {{kPjlTermEndClause, kItemFinisherBF, 1}};
constexpr PjlTermList kWithFinisherList = {kWithFinisher, 1};
constexpr PjlTerm kNotShiftBin[] = {{kPjlTermOr, kItemOutputTrayId, kBinUpper},
                                    {kPjlTermOr, kItemOutputTrayId, kBinInner},
                                    {kPjlTermEndClause, kItemOutputTrayId, kBinLower}};
constexpr PjlTermList kNotShiftBinList = {kNotShiftBin, 3};
constexpr ConditionalAreaRow kConditionalOutputAreas[] = {
    {1, {60, 8, 180, 20}, 0, kBinUpper, 0, 0, nullptr, kNoShifts},
    {2, {60, 30, 180, 44}, 0, kBinInner, 0, 0, nullptr, kNoShifts},
    {3, {10, 46, 60, 60}, 0, kBinInner, 0, 0, nullptr, kNoShifts},
    {4, {185, 20, 236, 40}, 0, kBinShift, 0, 0, &kWithFinisherList, kNoShifts},
    {5, {185, 42, 236, 56}, 0, kBinLower, 0, 0, &kNotShiftBinList, kNoShifts},
    {},
};

constexpr uint32_t kPageNoChange1 = 1020;
constexpr uint32_t kPageNoChange2 = 1025;

}  // namespace

const ListCellSizeRow* GetListCellTable() { return kListCells; }

const ControlDrawRow* GetControlDrawTable() { return kControlDraws; }

const PictureAreaRow* GetControlTableA(uint32_t /*modelCode*/, uint32_t /*ignored*/) { return kTrayAreas; }

const PictureAreaRow* GetControlTableB(uint32_t /*modelCode*/, uint32_t /*ignored*/) { return kOutputAreas; }

const ConditionalAreaRow* GetControlTableC(uint32_t /*modelCode*/, uint32_t /*ignored*/) {
  return kConditionalOutputAreas;
}

int IsNotPage1020Or1025(uint32_t pageId) { return pageId == kPageNoChange1 || pageId == kPageNoChange2 ? 0 : 1; }
