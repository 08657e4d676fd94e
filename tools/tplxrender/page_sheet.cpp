#include "page_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tplxrender {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// Sheet sizes, portrait, in tenths of a millimetre.
struct Paper {
  const char* name;
  int32_t width;
  int32_t height;
};
constexpr Paper kPapers[] = {
    {"LETTER", 2159, 2794},     {"LEGAL", 2159, 3556}, {"LEDGER", 2794, 4318}, {"EXECUTIVE", 1842, 2667},
    {"HALFLETTER", 1397, 2159}, {"A3", 2970, 4200},    {"A4", 2100, 2970},     {"A5", 1480, 2100},
    {"A6", 1050, 1480},         {"JISB4", 2570, 3640}, {"JISB5", 1820, 2570}, {"JISB6", 1280, 1820},
};

std::string Trimmed(const std::string& s) {
  size_t from = s.find_first_not_of(" \t\"");
  size_t to = s.find_last_not_of(" \t\"");
  return from == std::string::npos ? std::string() : s.substr(from, to - from + 1);
}

// The value of "@PJL SET KEY = VALUE" for the key, or false.
bool SetValue(const std::string& line, const char* key, std::string* value) {
  const std::string prefix = std::string("@PJL SET ") + key;
  if (line.compare(0, prefix.size(), prefix) != 0) return false;
  size_t equals = line.find('=', prefix.size());
  if (equals == std::string::npos || !Trimmed(line.substr(prefix.size(), equals - prefix.size())).empty()) return false;
  *value = Trimmed(line.substr(equals + 1));
  return true;
}

uint32_t Grey(uint32_t c) {
  const uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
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
    sheet->landscape = value == "LANDSCAPE" || value == "REVERSE_LANDSCAPE";
  } else if (SetValue(line, "RENDERMODE", &value)) {
    sheet->grey = value == "GRAYSCALE";
  }
}

bool SheetSize(const SheetState& sheet, uint32_t xres, uint32_t yres, int32_t* width, int32_t* height) {
  for (const Paper& p : kPapers) {
    if (sheet.paper != p.name) continue;
    const int32_t across = sheet.landscape ? p.height : p.width;
    const int32_t down = sheet.landscape ? p.width : p.height;
    *width = static_cast<int32_t>(std::lround(across * static_cast<double>(xres) / 254.0));
    *height = static_cast<int32_t>(std::lround(down * static_cast<double>(yres) / 254.0));
    return true;
  }
  return false;
}

void PrintOnSheet(const SheetState& sheet, RenderedPage* page) {
  Picture& p = page->picture;
  if (sheet.grey) {
    for (uint32_t& c : p.pixels) c = Grey(c);
  }
  int32_t width = 0, height = 0;
  if (!SheetSize(sheet, page->xres, page->yres, &width, &height) || width < p.width || height < p.height ||
      (width == p.width && height == p.height)) {
    return;
  }
  Picture whole;
  whole.width = width;
  whole.height = height;
  whole.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kWhite);
  const int32_t left = (width - p.width) / 2;
  const int32_t top = (height - p.height) / 2;
  for (int32_t y = 0; y < p.height; ++y) {
    std::memcpy(&whole.pixels[static_cast<size_t>(top + y) * width + left], &p.pixels[static_cast<size_t>(y) * p.width],
                static_cast<size_t>(p.width) * sizeof(uint32_t));
  }
  page->sheet_left = left;
  page->sheet_top = top;
  p = std::move(whole);
}

}  // namespace tplxrender
