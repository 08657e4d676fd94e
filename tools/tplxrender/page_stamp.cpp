#include "page_stamp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "standin/faces.h"

namespace tplxrender {

namespace {

// WMKPOINT values are clamped to 1 through this many points.
constexpr uint32_t kLargestPoint = 1000;
// Face metrics and advances are asked for in 2048 units an em and scaled to pixels by em / 2048.
constexpr LONG kUnitsPerEm = 2048;

// A decimal number of the value, or false.
bool Number(const std::string& value, uint32_t* n) {
  // Only one to nine decimal digits are accepted, so the value always fits in 32 bits; a sign, a
  // blank or an empty value is refused and leaves the setting as it was.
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
    // Any value other than ON switches the stamp off.
    stamp->on = value == "ON";
  } else if (name == "WMKTEXT") {
    stamp->text = value;
  } else if (name == "WMKPOINT" && Number(value, &n)) {
    stamp->point = std::clamp<uint32_t>(n, 1, kLargestPoint);
  } else if (name == "WMKDENSITY" && Number(value, &n)) {
    stamp->density = std::min<uint32_t>(n, 100);
  }
}

PreparedStamp PrepareStamp(const StampState& stamp, uint32_t xdpi, uint32_t ydpi, int32_t width, int32_t height) {
  PreparedStamp prepared;
  if (!stamp.on || stamp.text.empty() || width <= 0 || height <= 0 || xdpi == 0 || ydpi == 0) return prepared;
  // The em in pixels is point × dpi / 72: 72 points at 600 dpi is 600 pixels.
  const double em_x = stamp.point * static_cast<double>(xdpi) / 72.0;
  const double em_y = stamp.point * static_cast<double>(ydpi) / 72.0;
  standin::RealFaceMetrics metrics;
  if (!standin::RealFaceMetricsIn(kUnitsPerEm, &metrics)) return prepared;
  // The text's width along the baseline, and the baseline that centres the
  // face's ascent and descent on the sheet.
  double text_width = 0;
  for (unsigned char c : stamp.text) text_width += standin::RealFaceAdvance(c, kUnitsPerEm) * em_x / kUnitsPerEm;
  const double ascent = metrics.ascender * em_y / kUnitsPerEm;
  const double descent = metrics.descender * em_y / kUnitsPerEm;
  double pen = (width - text_width) / 2;
  // With a height of 1000, an ascent of 400 and a descent of 100, the baseline lies on row (1000 +
  // 400 − 100) / 2 = 650.
  const long baseline = std::lround((height + ascent - descent) / 2);
  // Density maps to a level from white to black: 50 gives 255 − (12750 + 50) / 100 = 127, 100
  // gives 0 and 0 gives 255.
  prepared.grey = 255 - (255 * stamp.density + 50) / 100;
  for (unsigned char c : stamp.text) {
    standin::RealGlyph g;
    // The PJL text is 8-bit; its bytes are taken as Latin-1 characters.
    if (standin::RenderRealGlyph(c, em_x, em_y, 0, false, &g) && g.width > 0 && g.height > 0) {
      StampGlyph glyph;
      // The glyph's offsets are taken from the pen and the baseline, its top measured upward from
      // the baseline.
      glyph.left = std::lround(pen) + g.left;
      glyph.top = baseline - g.top;
      glyph.width = static_cast<int32_t>(g.width);
      glyph.height = static_cast<int32_t>(g.height);
      glyph.coverage.assign(g.coverage.begin(), g.coverage.begin() + static_cast<size_t>(g.width) * g.height);
      prepared.glyphs.push_back(std::move(glyph));
    }
    // The pen moves by the same advance used for text_width, so the laid-out text spans the width
    // that was centred.
    pen += standin::RealFaceAdvance(c, kUnitsPerEm) * em_x / kUnitsPerEm;
  }
  return prepared;
}

void StampRows(const PreparedStamp& stamp, int32_t first, int32_t count, int32_t width, uint32_t* rows) {
  // Each pixel the darker of the page's and the stamp's over it.
  for (const StampGlyph& g : stamp.glyphs) {
    for (int32_t y = 0; y < g.height; ++y) {
      const long py = g.top + y;
      // Rows outside the band are skipped; first + count is summed in 64 bits so that it cannot
      // overflow.
      if (py < first || py >= int64_t{first} + count) continue;
      for (int32_t x = 0; x < g.width; ++x) {
        const long px = g.left + x;
        const uint32_t cover = g.coverage[static_cast<size_t>(y) * g.width + x];
        // Pixels past the sheet's left or right edge are clipped, and uncovered ones are left as
        // they are.
        if (px < 0 || px >= width || cover == 0) continue;
        uint32_t& p = rows[static_cast<size_t>(py - first) * width + px];
        uint32_t out = 0;
        // Shifts of 0, 8 and 16 take blue, green and red; the top byte comes out zero.
        for (int shift = 0; shift <= 16; shift += 8) {
          const uint32_t under = (p >> shift) & 0xFF;
          // The page's channel is mixed toward the stamp's grey by cover / 255, and the darker of
          // the mix and the page is kept, so the stamp never lightens: under 255 with cover 255
          // and grey 127 gives 127, and black stays black.
          const uint32_t mixed = (under * (255 - cover) + stamp.grey * cover + 127) / 255;
          out |= std::min(under, mixed) << shift;
        }
        p = out;
      }
    }
  }
}

void DrawStamp(const StampState& stamp, uint32_t xdpi, uint32_t ydpi, Picture* picture) {
  const PreparedStamp prepared = PrepareStamp(stamp, xdpi, ydpi, picture->width, picture->height);
  if (prepared.glyphs.empty()) return;
  StampRows(prepared, 0, picture->height, picture->width, picture->pixels.data());
}

}  // namespace tplxrender
