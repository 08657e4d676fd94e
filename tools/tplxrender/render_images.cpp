// Image records: the rows (1, 4, 8 or 24 bits a pixel, with a palette, a
// grey ramp or colours of their own) become a 32-bit source that the raster
// core's stretching scales onto the destination rectangle, combined with
// the page by the raster operation (the image is the source operand, the
// brush colour the pattern operand), within the clip.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "gdi/raster_stretch.h"
#include "render_state.h"

namespace tplxrender {

namespace raster = standin::raster;

namespace {

constexpr size_t kImageHeadSize = 56;
constexpr uint8_t kImageCodeMask = 0x0F;
constexpr uint8_t kImageNoPalette = 0x20;
// Images whose pixels would take more memory than this are not drawn.
constexpr uint64_t kLargestImage = 256ull << 20;

// The image's rows as 32-bit pixels: the colour of each index (the
// palette, else the grey ramp) or the row's own colours.
std::shared_ptr<const std::vector<uint32_t>> MakeImagePixels(const std::vector<uint8_t>& r, int bpp, uint32_t entries,
                                                             uint64_t palette_end, uint64_t row_bytes, uint32_t width,
                                                             uint32_t rows) {
  std::vector<uint32_t> colours;
  if (bpp != 24) {
    const uint32_t n = 1u << bpp;
    colours.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
      if (entries != 0) {
        const size_t k = kImageHeadSize + i * 3;  // blue, green, red
        colours[i] = (uint32_t{r[k + 2]} << 16) | (uint32_t{r[k + 1]} << 8) | r[k];
      } else {
        const uint32_t g = i * 255 / (n - 1);
        colours[i] = g * 0x010101;
      }
    }
  }
  auto made = std::make_shared<std::vector<uint32_t>>(static_cast<size_t>(width) * rows);
  std::vector<uint32_t>& source = *made;
  for (uint32_t y = 0; y < rows; ++y) {
    const uint8_t* row = r.data() + palette_end + y * row_bytes;
    uint32_t* out = source.data() + static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      switch (bpp) {
        case 1: out[x] = colours[(row[x / 8] >> (7 - x % 8)) & 1]; break;
        case 4: out[x] = colours[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F]; break;
        case 8: out[x] = colours[row[x]]; break;
        default: out[x] = (uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x]; break;
      }
    }
  }
  return made;
}

}  // namespace

void DrawImage(PageCanvas& c, const std::vector<uint8_t>& r) {
  if (r.size() < kImageHeadSize) return;
  const uint8_t code = r[2] & kImageCodeMask;
  const int bpp = code == 0 ? 1 : code == 1 ? 4 : code == 2 ? 8 : 24;
  const uint32_t entries = (r[2] & kImageNoPalette) || bpp == 24 ? 0 : 1u << bpp;
  const int32_t src_x = I32(r, 24), src_y = I32(r, 28);
  const uint32_t width = U32(r, 32), rows = U32(r, 36);
  const int32_t dx = I32(r, 40), dy = I32(r, 44), dw = I32(r, 48), dh = I32(r, 52);
  const uint64_t row_bytes = (uint64_t{width} * bpp + 31) / 32 * 4;
  const uint64_t palette_end = kImageHeadSize + uint64_t{entries} * 3;
  if (width == 0 || rows == 0 || dw == 0 || dh == 0) return;
  if (uint64_t{width} * rows * 4 > kLargestImage || palette_end + row_bytes * rows > r.size()) {
    c.Undrawn("image: too large or cut short");
    return;
  }
  // The far corner is computed wide: a record may place an image so far
  // out that it lies past the page's 32-bit coordinates.
  const int64_t right = int64_t{dx} + dw, bottom = int64_t{dy} + dh;
  if (right < INT32_MIN || right > INT32_MAX || bottom < INT32_MIN || bottom > INT32_MAX) {
    c.Undrawn("image: placed past the page's coordinates");
    return;
  }
  const RECTL target{dx, dy, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
  const RECTL normal{std::min(target.left, target.right), std::min(target.top, target.bottom),
                     std::max(target.left, target.right), std::max(target.top, target.bottom)};
  raster::Clip clip;
  clip.all = false;
  clip.rects = c.ClipRects(normal);
  // An image that paints nothing in this band is not made; one that does
  // spends its pixels, as painted and (once a page) as made.
  if (clip.rects.empty()) return;
  uint64_t painted = 0;
  for (const RECTL& rect : clip.rects) {
    painted += static_cast<uint64_t>(int64_t{rect.right} - rect.left) * static_cast<uint64_t>(int64_t{rect.bottom} - rect.top);
  }
  if (!c.Spend(clip.rects.size() + kWorkRopPixel * painted)) return;
  // The image's pixels are made once a page, in the first band it paints
  // in, and kept for the bands after it (while the page's made things fit).
  std::shared_ptr<const std::vector<uint32_t>> made = c.FindImage(r.data());
  if (made == nullptr) {
    if (!c.Spend(uint64_t{width} * rows)) return;
    made = MakeImagePixels(r, bpp, entries, palette_end, row_bytes, width, rows);
    c.KeepImage(r.data(), made);
  }
  const std::vector<uint32_t>& source = *made;
  raster::Bitmap bitmap;
  bitmap.width = static_cast<LONG>(width);
  bitmap.height = static_cast<LONG>(rows);
  bitmap.format = BMF_32BPP;
  bitmap.scan0 = reinterpret_cast<BYTE*>(const_cast<uint32_t*>(source.data()));
  bitmap.delta = static_cast<LONG>(width * 4);

  // The band's bitmap starts at the page's row band_top: the target and its
  // clip move up by as much, which leaves each pixel's source unchanged.
  const LONG up = c.band_top();
  for (RECTL& rect : clip.rects) {
    rect.top -= up;
    rect.bottom -= up;
  }
  raster::Brush brush;
  brush.color = c.fg;
  raster::StretchArgs a;
  a.target = &c.bitmap();
  a.targetRect = RECTL{target.left, target.top - up, target.right, target.bottom - up};
  a.source = &bitmap;
  a.sourceRect = RECTL{src_x, src_y, static_cast<LONG>(width), static_cast<LONG>(rows)};
  a.brush = &brush;
  a.rop4 = static_cast<ULONG>(c.rop3) | (static_cast<ULONG>(c.rop3) << 8);
  a.mode = COLORONCOLOR;
  if (!raster::StretchBlt(a, clip)) c.Undrawn("image: raster operation not drawn");
}

}  // namespace tplxrender
