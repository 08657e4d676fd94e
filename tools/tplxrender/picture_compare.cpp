/*
 * Compares two same-sized pictures pixel by pixel, counting the pixels inked in either, those that
 * differ, and the differing ones whose colour the other picture lacks within reach. The optional
 * difference picture shows a pale copy of the first picture, with differences in orange, or in red
 * when far.
 */
#include "picture_compare.h"

#include <algorithm>

namespace tplxrender {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kOrange = 0xFF9900;
constexpr uint32_t kRed = 0xFF0000;

// Whether picture p has colour c within reach of (x, y).
bool Near(const Picture& p, int32_t x, int32_t y, uint32_t c, int reach) {
  // The square window is clipped to the picture: a reach of 1 searches a 3 × 3 block, 0 only the
  // pixel itself.
  for (int32_t v = std::max(0, y - reach); v <= std::min(p.height - 1, y + reach); ++v) {
    for (int32_t u = std::max(0, x - reach); u <= std::min(p.width - 1, x + reach); ++u) {
      if (p.At(u, v) == c) return true;
    }
  }
  return false;
}

// A pale form of a colour, a quarter of its strength over white.
uint32_t Faint(uint32_t c) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t v = (c >> shift) & 0xFF;
    // Each channel becomes (v + 765) / 4: black 0 becomes 191 and white stays 255.
    out |= ((v + 3 * 255) / 4) << shift;
  }
  return out;
}

}  // namespace

PictureDifference ComparePictures(const Picture& a, const Picture& b, int reach, Picture* difference) {
  PictureDifference d;
  if (a.width != b.width || a.height != b.height) {
    // Pictures of different sizes leave every count at zero and the difference picture untouched.
    d.same_size = false;
    return d;
  }
  if (difference != nullptr) {
    difference->width = a.width;
    difference->height = a.height;
    difference->pixels.resize(a.pixels.size());
  }
  for (int32_t y = 0; y < a.height; ++y) {
    for (int32_t x = 0; x < a.width; ++x) {
      const uint32_t pa = a.At(x, y), pb = b.At(x, y);
      if (pa != kWhite || pb != kWhite) ++d.inked;
      uint32_t shown = Faint(pa);
      if (pa != pb) {
        ++d.differing;
        // Both directions are checked: a differing pixel is far when a's colour is missing near it
        // in b, or b's colour is missing near it in a.
        const bool far = !Near(b, x, y, pa, reach) || !Near(a, x, y, pb, reach);
        if (far) ++d.far;
        shown = far ? kRed : kOrange;
      }
      if (difference != nullptr) difference->pixels[static_cast<size_t>(y) * a.width + x] = shown;
    }
  }
  return d;
}

}  // namespace tplxrender
