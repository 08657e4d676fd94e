// Test control of the display side's pixels: a bitmap's pixels as
// COLORREF and BMP files of pixels.
#include <cstdio>
#include <string>
#include <vector>

#include "gdi/display_dc.h"
#include "standin/display.h"

namespace standin {

// An empty or inverted rectangle gives an empty Pixels with width and height 0. Otherwise colours
// are stored row by row at index y * width + x, read from the bitmap at the rectangle's offset;
// for example RECT{2, 3, 5, 4} gives 3 x 1 pixels, read from (2,3), (3,3) and (4,3).
Pixels display::PixelsOf(const raster::Bitmap& bits, const RECT& r) {
  Pixels p;
  if (r.right <= r.left || r.bottom <= r.top) return p;
  p.width = r.right - r.left;
  p.height = r.bottom - r.top;
  p.colors.resize(static_cast<size_t>(p.width) * p.height);
  for (LONG y = 0; y < p.height; ++y) {
    for (LONG x = 0; x < p.width; ++x) {
      ULONG value = raster::ReadPixel(bits, r.left + x, r.top + y);
      p.colors[static_cast<size_t>(y) * p.width + x] = display::ColorOfValue(bits.format, value);
    }
  }
  return p;
}

// The lookup runs under the display mutex. An unknown handle, a handle of another kind, or a
// bitmap without a surface gives empty Pixels; otherwise the whole bitmap is read.
Pixels BitmapPixels(HBITMAP bitmap) {
  std::lock_guard<std::mutex> lock(display::Mutex());
  display::Object* object = display::FindObjectOf(bitmap, display::Kind::Bitmap);
  if (object == nullptr || object->surface == nullptr) return Pixels{};
  const raster::Bitmap& bits = object->surface->bits;
  return display::PixelsOf(bits, RECT{0, 0, bits.width, bits.height});
}

bool SaveBmp(const Pixels& pixels, const std::string& hostPath) {
  if (pixels.width <= 0 || pixels.height <= 0) return false;
  // Each BMP row has 3 bytes per pixel, rounded up to a multiple of 4; width 5 gives 15 + 3 = 18,
  // masked down to 16.
  uint32_t stride = (static_cast<uint32_t>(pixels.width) * 3 + 3) & ~3u;
  uint64_t image = uint64_t{stride} * static_cast<uint32_t>(pixels.height);
  // The 54 bytes are the two headers. Keeping header plus image within 0x7FFFFFFF lets the DWORD
  // casts below hold the sizes.
  if (image > 0x7FFFFFFF - 54) return false;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  file.bfSize = static_cast<DWORD>(file.bfOffBits + image);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = pixels.width;
  info.biHeight = pixels.height;  // bottom-up, as BMP files usually are
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = static_cast<DWORD>(image);
  FILE* out = std::fopen(hostPath.c_str(), "wb");
  if (out == nullptr) return false;
  bool ok = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&info, sizeof info, 1, out) == 1;
  std::vector<BYTE> row(stride, 0);
  // A positive biHeight means bottom-up, so the last pixel row is written first. The loop stops
  // after the first short write.
  for (LONG y = pixels.height - 1; ok && y >= 0; --y) {
    for (LONG x = 0; x < pixels.width; ++x) {
      COLORREF c = pixels.At(x, y);
      // COLORREF keeps red in its low byte, and a 24-bit BMP stores blue, green, red, so bits
      // 16-23 go first. Padding bytes stay zero because only the first width * 3 bytes are ever
      // overwritten.
      row[size_t(x) * 3] = static_cast<BYTE>(c >> 16);
      row[size_t(x) * 3 + 1] = static_cast<BYTE>(c >> 8);
      row[size_t(x) * 3 + 2] = static_cast<BYTE>(c);
    }
    ok = std::fwrite(row.data(), 1, stride, out) == stride;
  }
  // The file is closed even after a failed write, and any failure gives false. A partly written
  // file is left on disk.
  return std::fclose(out) == 0 && ok;
}

}  // namespace standin
