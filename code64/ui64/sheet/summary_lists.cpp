// The four summary lists, one row {label string, item A, item B} per line
// of the summary text, in list order. Each row names a setting that the
// sample model's pages show, under a label whose filter (see
// settings_summary.cpp) says when the line applies: a line of a switched
// feature shows only while its switch is on, a line of a print type only
// under that type. A row with item A shows A's value, or B's while A's
// option is 1 (a switch that is on shows what it is set to).
#include "ui64/sheet/settings_summary.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// The parts joined into one list, in order.
template <size_t... N>
constexpr auto Join(const std::array<SummaryRow, N>&... parts) {
  std::array<SummaryRow, (N + ...)> all = {};
  size_t at = 0;
  ((std::copy(parts.begin(), parts.end(), all.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
  return all;
}

// The colour quality every list that shows quality shares: the page's
// colour, resolution and colour handling, the user quality set and the
// colour balance.
constexpr std::array<SummaryRow, 8> kQualityRows = {{
    {1136, 0, 15}, {240, 0, 14}, {241, 0, 134}, {1101, 0, 133}, {1102, 0, 132}, {1105, 0, 137}, {1149, 176, 179},
    {13460, 0, 178},
}};

// The colour adjustment, then the colour handling of text, graphics and
// images.
constexpr std::array<SummaryRow, 25> kObjectQualityRows = {{
    {1202, 0, 0}, {1117, 0, 0}, {1114, 0, 138}, {1115, 0, 139}, {1116, 0, 140}, {1118, 0, 141}, {1119, 0, 142},
    {1120, 0, 143}, {1202, 0, 0}, {1112, 0, 0}, {1121, 0, 0}, {244, 0, 982}, {245, 0, 985}, {1137, 0, 988},
    {13462, 0, 979}, {1122, 0, 0}, {244, 0, 983}, {245, 0, 986}, {1137, 0, 989}, {13462, 0, 980}, {1123, 0, 0},
    {244, 0, 984}, {245, 0, 987}, {1137, 0, 990}, {13462, 0, 981},
}};

// The settings of a document: paper and copies, scaling and layout,
// finishing, covers and inserted sheets, the stamp, the print type.
constexpr std::array<SummaryRow, 37> kDocumentRows = {{
    {1001, 0, 8}, {13379, 0, 0}, {13380, 0, 340}, {13381, 0, 341}, {1002, 0, 46}, {13383, 0, 0}, {13384, 0, 344},
    {13385, 0, 345}, {1003, 0, 13}, {1054, 0, 54}, {1004, 0, 7}, {1005, 0, 12}, {253, 58, 0}, {1056, 0, 94},
    {13404, 55, 87}, {1008, 0, 89}, {1006, 0, 89}, {1007, 0, 90}, {254, 56, 92}, {255, 0, 119}, {256, 63, 121},
    {257, 62, 120}, {258, 0, 53}, {1009, 65, 125}, {1127, 0, 127}, {1015, 64, 123}, {1142, 0, 408}, {1129, 69, 0},
    {1055, 60, 118}, {1022, 0, 950}, {1034, 0, 951}, {1035, 0, 951}, {13411, 0, 209}, {13387, 0, 202},
    {13391, 0, 202}, {13392, 0, 206}, {259, 0, 203},
}};

// The printer's own: its installed options (a line of their own each).
constexpr std::array<SummaryRow, 2> kPrinterRows = {{
    {1202, 0, 0},
    {13442, 0, 0},
}};

// Page 1020, control 2248: the settings summary page.
constexpr auto kStatusSummaryRows = Join(kQualityRows, kObjectQualityRows);

// Page 4027, control 3086: the second version page.
constexpr std::array<SummaryRow, 10> kVersionSummaryRows = {{
    {13331, 0, 0}, {13332, 0, 1293}, {1202, 0, 0}, {13001, 0, 0}, {13002, 0, 0}, {1202, 0, 0}, {1202, 0, 0},
    {13333, 0, 10271}, {13334, 0, 10272}, {13335, 0, 203},
}};

// Page 1007, control 2148: the settings of the custom setting chosen in
// the custom-settings dialog.
constexpr auto kMaintenanceSummaryRows = Join(kDocumentRows, kQualityRows);

// Page 4032, control 3164: the limitation status page, the whole of the
// settings and the printer's own.
constexpr auto kLimitationSummaryRows = Join(kDocumentRows, kPrinterRows, kQualityRows, kObjectQualityRows);

template <size_t N>
constexpr uint16_t RowCount(const std::array<SummaryRow, N>&) {
  return static_cast<uint16_t>(N);
}

constexpr SummaryListEntry kSummaryLists[] = {
    {1020, 2248, RowCount(kStatusSummaryRows), kStatusSummaryRows.data()},
    {4027, 3086, RowCount(kVersionSummaryRows), kVersionSummaryRows.data()},
    {1007, 2148, RowCount(kMaintenanceSummaryRows), kMaintenanceSummaryRows.data()},
    {4032, 3164, RowCount(kLimitationSummaryRows), kLimitationSummaryRows.data()},
};

}  // namespace

const SummaryListEntry* GetSummaryLists(int* count) {
  if (count != nullptr) *count = static_cast<int>(sizeof(kSummaryLists) / sizeof(kSummaryLists[0]));
  return kSummaryLists;
}
