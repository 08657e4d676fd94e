#include "page_stamp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "standin/faces.h"

namespace tplxrender {

namespace {

constexpr uint32_t kLargestPoint = 1000;
constexpr LONG kUnitsPerEm = 2048;

// A decimal number of the value, or false.
bool Number(const std::string& value, uint32_t* n) {
  if (value.empty() || value.size() > 9 || !std::all_of(value.begin(), value.end(), [](char c) {
        return c >= '0' && c <= '9';
      })) {
    return false;
  }
  *n = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
  return true;
}

}  // namespace

void ReadStampSetting(const std::string& name, const std::string& value, StampState* stamp) {
  uint32_t n = 0;
  if (name == "WATERMARK") {
    stamp->on = value == "ON";
  } else if (name == "WMKTEXT") {
    stamp->text = value;
  } else if (name == "WMKPOINT" && Number(value, &n)) {
    stamp->point = std::clamp<uint32_t>(n, 1, kLargestPoint);
  } else if (name == "WMKDENSITY" && Number(value, &n)) {
    stamp->density = std::min<uint32_t>(n, 100);
  }
}

void DrawStamp(const StampState& stamp, uint32_t xdpi, uint32_t ydpi, Picture* picture) {
  if (!stamp.on || stamp.text.empty() || picture->width <= 0 || picture->height <= 0 || xdpi == 0 || ydpi == 0) {
    return;
  }
  const double em_x = stamp.point * static_cast<double>(xdpi) / 72.0;
  const double em_y = stamp.point * static_cast<double>(ydpi) / 72.0;
  standin::RealFaceMetrics metrics;
  if (!standin::RealFaceMetricsIn(kUnitsPerEm, &metrics)) return;
  // The text's width along the baseline, and the baseline that centres the
  // face's ascent and descent on the sheet.
  double width = 0;
  for (unsigned char c : stamp.text) width += standin::RealFaceAdvance(c, kUnitsPerEm) * em_x / kUnitsPerEm;
  const double ascent = metrics.ascender * em_y / kUnitsPerEm;
  const double descent = metrics.descender * em_y / kUnitsPerEm;
  double pen = (picture->width - width) / 2;
  const long baseline = std::lround((picture->height + ascent - descent) / 2);
  const uint32_t grey = 255 - (255 * stamp.density + 50) / 100;
  for (unsigned char c : stamp.text) {
    standin::RealGlyph g;
    // The PJL text is 8-bit; its bytes are taken as Latin-1 characters.
    if (standin::RenderRealGlyph(c, em_x, em_y, 0, false, &g)) {
      const long left = std::lround(pen) + g.left;
      const long top = baseline - g.top;
      for (LONG y = 0; y < g.height; ++y) {
        const long py = top + y;
        if (py < 0 || py >= picture->height) continue;
        for (LONG x = 0; x < g.width; ++x) {
          const long px = left + x;
          const uint32_t cover = g.coverage[static_cast<size_t>(y) * g.width + x];
          if (px < 0 || px >= picture->width || cover == 0) continue;
          uint32_t& p = picture->pixels[static_cast<size_t>(py) * picture->width + px];
          uint32_t out = 0;
          for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t under = (p >> shift) & 0xFF;
            const uint32_t mixed = (under * (255 - cover) + grey * cover + 127) / 255;
            out |= std::min(under, mixed) << shift;
          }
          p = out;
        }
      }
    }
    pen += standin::RealFaceAdvance(c, kUnitsPerEm) * em_x / kUnitsPerEm;
  }
}

}  // namespace tplxrender
