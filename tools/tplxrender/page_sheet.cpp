/*
 * Reads a job's PJL SET lines into a SheetState, then turns the named paper and orientation into a
 * sheet size in pixels and centres the stream's printable area on it, with colours turned to grey
 * for a greyscale job. ReadSheetLine must see every PJL line before SheetSize, PlaceOnSheet or
 * SheetColour use the state; a later line for the same key overwrites an earlier one. Key and
 * value comparisons are case-sensitive.
 */
#include "page_sheet.h"

#include <algorithm>
#include <cmath>

namespace tplxrender {

namespace {

// Sheet sizes, portrait, in tenths of a millimetre.
struct Paper {
  const char* name;
  int32_t width;
  int32_t height;
};
// Converted to pixels at 254 tenths of a millimetre an inch: A4 at 600 dpi is 2100 × 600 / 254 =
// 4960.6, rounded to 4961, by 2970 × 600 / 254 = 7015.7, rounded to 7016.
constexpr Paper kPapers[] = {
    {"LETTER", 2159, 2794},     {"LEGAL", 2159, 3556}, {"LEDGER", 2794, 4318}, {"EXECUTIVE", 1842, 2667},
    {"HALFLETTER", 1397, 2159}, {"A3", 2970, 4200},    {"A4", 2100, 2970},     {"A5", 1480, 2100},
    {"A6", 1050, 1480},         {"JISB4", 2570, 3640}, {"JISB5", 1820, 2570}, {"JISB6", 1280, 1820},
};

std::string Trimmed(const std::string& s) {
  size_t from = s.find_first_not_of(" \t\"");
  size_t to = s.find_last_not_of(" \t\"");
  // Blanks, tabs and double quotes are stripped from both ends; a string of nothing else gives an
  // empty string.
  return from == std::string::npos ? std::string() : s.substr(from, to - from + 1);
}

// The value of "@PJL SET KEY = VALUE" for the key, or false.
bool SetValue(const std::string& line, const char* key, std::string* value) {
  const std::string prefix = std::string("@PJL SET ") + key;
  if (line.compare(0, prefix.size(), prefix) != 0) return false;
  size_t equals = line.find('=', prefix.size());
  // Only blanks may lie between the key and '=', so the key PAPER does not match "@PJL SET PAPERX
  // = A4": "X" is left between them.
  if (equals == std::string::npos || !Trimmed(line.substr(prefix.size(), equals - prefix.size())).empty()) return false;
  *value = Trimmed(line.substr(equals + 1));
  return true;
}

uint32_t Grey(uint32_t c) {
  const uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
  // Weights of 299, 587 and 114 thousandths, with 500 added to round: pure red 0xFF0000 gives
  // (76245 + 500) / 1000 = 76, so 0x4C4C4C.
  const uint32_t y = (r * 299 + g * 587 + b * 114 + 500) / 1000;
  return y << 16 | y << 8 | y;
}

}  // namespace

void ReadSheetLine(const std::string& quoted, SheetState* sheet) {
  // The decoder's field holds the line in double quotes.
  std::string line = quoted;
  if (!line.empty() && line.front() == '"') line.erase(0, 1);
  if (!line.empty() && line.back() == '"') line.pop_back();
  std::string value;
  if (SetValue(line, "PAPER", &value)) {
    sheet->paper = value;
  } else if (SetValue(line, "ORIENTATION", &value)) {
    // Any other value, PORTRAIT among them, sets portrait.
    sheet->landscape = value == "LANDSCAPE" || value == "REVERSE_LANDSCAPE";
  } else if (SetValue(line, "RENDERMODE", &value)) {
    // Any other value turns grey off.
    sheet->grey = value == "GRAYSCALE";
  } else {
    for (const char* name : {"WATERMARK", "WMKTEXT", "WMKPOINT", "WMKDENSITY"}) {
      if (SetValue(line, name, &value)) ReadStampSetting(name, value, &sheet->stamp);
    }
  }
}

bool SheetSize(const SheetState& sheet, uint32_t xres, uint32_t yres, int32_t* width, int32_t* height) {
  for (const Paper& p : kPapers) {
    if (sheet.paper != p.name) continue;
    // Landscape swaps the table's sides, so the width comes from the paper's height.
    const int32_t across = sheet.landscape ? p.height : p.width;
    const int32_t down = sheet.landscape ? p.width : p.height;
    *width = static_cast<int32_t>(std::lround(across * static_cast<double>(xres) / 254.0));
    *height = static_cast<int32_t>(std::lround(down * static_cast<double>(yres) / 254.0));
    return true;
  }
  return false;
}

SheetPlace PlaceOnSheet(const SheetState& sheet, uint32_t xres, uint32_t yres, int32_t width, int32_t height) {
  SheetPlace place{width, height, 0, 0};
  int32_t sheet_width = 0, sheet_height = 0;
  if (!SheetSize(sheet, xres, yres, &sheet_width, &sheet_height) || sheet_width < width || sheet_height < height ||
      (sheet_width == width && sheet_height == height)) {
    return place;
  }
  place.width = sheet_width;
  place.height = sheet_height;
  // Integer halving puts an odd extra pixel on the right or bottom: a 4961-wide sheet and a
  // 4800-wide area give left 80 and 81 on the right.
  place.left = (sheet_width - width) / 2;
  place.top = (sheet_height - height) / 2;
  return place;
}

uint32_t SheetColour(const SheetState& sheet, uint32_t colour) { return sheet.grey ? Grey(colour) : colour; }

}  // namespace tplxrender
