// The stamp a job asks the printer to print on each page: the job's PJL
// switches it on (WATERMARK = ON) and gives its text (WMKTEXT), size in
// points (WMKPOINT) and density in percent (WMKDENSITY). The stream gives
// no angle and no colour for it, so the picture shows it level, centred on
// the sheet, in grey at its density (100: black) and in the real face,
// over what the page shows (each pixel the darker of the two).
#pragma once

#include <cstdint>
#include <string>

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

// Draws the stamp on a sheet's picture of xdpi x ydpi dots an inch; nothing
// when it is off, has no text or cannot be drawn at that size.
void DrawStamp(const StampState& stamp, uint32_t xdpi, uint32_t ydpi, Picture* picture);

}  // namespace tplxrender
