#include "png_file.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace tplxrender {

namespace {

// The largest side read: a page at 1200 dpi on the largest sheet is far
// below it, and a damaged header cannot ask for gigabytes.
constexpr uint32_t kLargestSide = 100000;

// An image record of libpng's simplified interface, freed on every path.
class PngImage {
 public:
  PngImage() {
    std::memset(&image_, 0, sizeof image_);
    image_.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&image_); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  png_image* get() { return &image_; }
  std::string Message() const { return image_.message[0] != 0 ? std::string(image_.message) : "libpng failed"; }

 private:
  png_image image_;
};

// The picture as RGB bytes, the top row first.
std::vector<uint8_t> RgbBytes(const Picture& picture) {
  std::vector<uint8_t> rgb(picture.pixels.size() * 3);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint32_t c = picture.pixels[i];
    rgb[3 * i] = static_cast<uint8_t>(c >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(c >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(c);
  }
  return rgb;
}

bool IsPictureValid(const Picture& picture) {
  return picture.width > 0 && picture.height > 0 &&
         picture.pixels.size() == static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
}

}  // namespace

std::vector<uint8_t> EncodePng(const Picture& picture) {
  if (!IsPictureValid(picture)) return {};
  const std::vector<uint8_t> rgb = RgbBytes(picture);
  PngImage image;
  image.get()->width = static_cast<png_uint_32>(picture.width);
  image.get()->height = static_cast<png_uint_32>(picture.height);
  image.get()->format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The first call measures, the second writes.
  if (!png_image_write_to_memory(image.get(), nullptr, &size, 0, rgb.data(), 0, nullptr) || size == 0) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(image.get(), out.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
  const std::vector<uint8_t> bytes = EncodePng(picture);
  if (bytes.empty()) {
    *error = "cannot encode the picture of '" + path + "'";
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    *error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

bool DecodePng(const uint8_t* p, size_t n, Picture* picture, std::string* error) {
  if (p == nullptr || n < 8 || png_sig_cmp(p, 0, 8) != 0) {
    *error = "not a PNG file";
    return false;
  }
  PngImage image;
  if (!png_image_begin_read_from_memory(image.get(), p, n)) {
    *error = "PNG file not read: " + image.Message();
    return false;
  }
  const png_uint_32 width = image.get()->width;
  const png_uint_32 height = image.get()->height;
  if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) {
    *error = "PNG file without a usable header";
    return false;
  }
  // Every colour type and depth comes out as 8-bit RGB; transparency is
  // laid over white, as a page shows it.
  image.get()->format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  png_color white{255, 255, 255};
  if (!png_image_finish_read(image.get(), &white, rgb.data(), 0, nullptr)) {
    *error = "PNG image data not read: " + image.Message();
    return false;
  }
  picture->width = static_cast<int32_t>(width);
  picture->height = static_cast<int32_t>(height);
  picture->pixels.assign(static_cast<size_t>(width) * height, 0);
  for (size_t i = 0; i < picture->pixels.size(); ++i) {
    picture->pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  }
  return true;
}

bool ReadPng(const std::string& path, Picture* picture, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open '" + path + "'";
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodePng(bytes.data(), bytes.size(), picture, error);
}

}  // namespace tplxrender
