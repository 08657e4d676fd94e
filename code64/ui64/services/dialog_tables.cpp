// The dialogs' static tables; those whose dialogs are still to come hold
// only their end row.
#include "ui64/services/dialog_tables.h"

namespace {

constexpr HelpTopicRow kHelpTopics[] = {{0, nullptr}};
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
    {},
};
constexpr PictureAreaRow kTrayAreas[] = {{}};
constexpr PictureAreaRow kOutputAreas[] = {{}};
constexpr ConditionalAreaRow kConditionalOutputAreas[] = {{}};

constexpr uint32_t kPageNoChange1 = 1020;
constexpr uint32_t kPageNoChange2 = 1025;

}  // namespace

const HelpTopicRow* GetHelpTopicTable() { return kHelpTopics; }

const ListCellSizeRow* GetListCellTable() { return kListCells; }

const ControlDrawRow* GetControlDrawTable() { return kControlDraws; }

const PictureAreaRow* GetControlTableA(uint32_t /*modelCode*/, uint32_t /*ignored*/) { return kTrayAreas; }

const PictureAreaRow* GetControlTableB(uint32_t /*modelCode*/, uint32_t /*ignored*/) { return kOutputAreas; }

const ConditionalAreaRow* GetControlTableC(uint32_t /*modelCode*/, uint32_t /*ignored*/) {
  return kConditionalOutputAreas;
}

int IsNotPage1020Or1025(uint32_t pageId) { return pageId == kPageNoChange1 || pageId == kPageNoChange2 ? 0 : 1; }
