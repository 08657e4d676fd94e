#include "png_file.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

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

bool IsPictureValid(const Picture& picture) {
  return picture.width > 0 && picture.height > 0 &&
         picture.pixels.size() == static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
}

// Where the encoder's bytes go: a vector or a file; false when they cannot
// be taken.
struct PngSink {
  std::vector<uint8_t>* bytes = nullptr;
  std::FILE* file = nullptr;
  bool failed = false;  // bytes were not taken
  bool Put(const uint8_t* data, size_t n) {
    if (file != nullptr) {
      failed = std::fwrite(data, 1, n, file) != n;
      return !failed;
    }
    try {
      bytes->insert(bytes->end(), data, data + n);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    return !failed;
  }
};

void PutPngBytes(png_structp png, png_bytep data, size_t n) {
  if (!static_cast<PngSink*>(png_get_io_ptr(png))->Put(data, n)) png_error(png, "the PNG bytes cannot be written");
}
void FlushPngBytes(png_structp) {}

// libpng's faults end the encoding without a word on standard error: the
// caller says what failed.
void PngFault(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// The picture's rows handed to libpng one by one, straight from its pixels
// (0x00RRGGBB: the bytes B, G, R and a filler byte in memory), so that
// nothing but the picture is held however large it is. The file is what
// libpng's simplified interface writes for 8-bit RGB (the sRGB chunk, its
// default filters and compression), byte for byte. No object with a
// destructor lives here: libpng's errors come back by longjmp.
bool WritePngRows(png_structp png, png_infop info, const Picture& picture) {
  static_assert(std::endian::native == std::endian::little, "pixels are read as B, G, R, filler bytes");
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int32_t y = 0; y < picture.height; ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(picture.pixels.data() +
                                                         static_cast<size_t>(y) * static_cast<size_t>(picture.width)));
  }
  png_write_end(png, info);
  return true;
}

// Encodes the picture into the sink; false when libpng fails or the sink
// takes no more.
bool EncodePngTo(const Picture& picture, PngSink* sink) {
  if (!IsPictureValid(picture)) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFault, PngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  bool written = false;
  if (info != nullptr) {
    png_set_write_fn(png, sink, PutPngBytes, FlushPngBytes);
    written = WritePngRows(png, info, picture);
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  return written;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Picture& picture) {
  std::vector<uint8_t> bytes;
  PngSink sink;
  sink.bytes = &bytes;
  if (!EncodePngTo(picture, &sink)) return {};
  return bytes;
}

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
  if (!IsPictureValid(picture)) {
    *error = "cannot encode the picture of '" + path + "'";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot write '" + path + "'";
    return false;
  }
  PngSink sink;
  sink.file = file;
  const bool encoded = EncodePngTo(picture, &sink);
  const bool closed = std::fclose(file) == 0;
  if (!encoded || !closed) {
    // No half-written picture stays behind.
    std::remove(path.c_str());
    *error = encoded || sink.failed ? "cannot write '" + path + "'" : "cannot encode the picture of '" + path + "'";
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
