// The stamp a job asks the printer to print on each page: the job's PJL
// switches it on (WATERMARK = ON) and gives its text (WMKTEXT), size in
// points (WMKPOINT) and density in percent (WMKDENSITY). The stream gives
// no angle and no colour for it, so the picture shows it level, centred on
// the sheet, in grey at its density (100: black) and in the real face,
// over what the page shows (each pixel the darker of the two).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "png_file.h"

namespace tplxrender {

struct StampState {
  bool on = false;
  std::string text;
  uint32_t point = 72;    // the size when the job gives none
  uint32_t density = 50;  // the density when the job gives none
};

// Takes in a PJL line's setting (the name after "@PJL SET" and its value,
// blanks and quotes trimmed) where it belongs to the stamp.
void ReadStampSetting(const std::string& name, const std::string& value, StampState* stamp);

// The stamp's glyphs made for a sheet's picture of width x height pixels at
// xdpi x ydpi dots an inch, each with its coverage and place, to lay over
// the picture's rows as they are made; none when the stamp is off, has no
// text or cannot be drawn at that size.
struct StampGlyph {
  long left = 0;
  long top = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> coverage;  // width x height, 0 (none) to 255
};
struct PreparedStamp {
  uint32_t grey = 0;  // the level the stamp darkens its pixels towards
  std::vector<StampGlyph> glyphs;
};
PreparedStamp PrepareStamp(const StampState& stamp, uint32_t xdpi, uint32_t ydpi, int32_t width, int32_t height);

// Lays the stamp over the picture's rows [first, first + count), held in
// rows (width pixels each).
void StampRows(const PreparedStamp& stamp, int32_t first, int32_t count, int32_t width, uint32_t* rows);

// Draws the stamp on a whole sheet's picture of xdpi x ydpi dots an inch.
void DrawStamp(const StampState& stamp, uint32_t xdpi, uint32_t ydpi, Picture* picture);

}  // namespace tplxrender
