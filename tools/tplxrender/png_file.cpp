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

// The PNG file's header, as libpng's simplified interface writes it for
// 8-bit RGB (the sRGB chunk, its default filters and compression), and the
// transformations that take the pixels as they lie in memory (0x00RRGGBB:
// the bytes B, G, R and a filler byte). No object with a destructor lives
// in these functions: libpng's errors come back by longjmp.
bool WritePngHead(png_structp png, png_infop info, int32_t width, int32_t height) {
  static_assert(std::endian::native == std::endian::little, "pixels are read as B, G, R, filler bytes");
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  return true;
}

// Rows handed to libpng one by one, straight from the pixels.
bool WritePngBody(png_structp png, const uint32_t* pixels, int32_t width, int32_t count) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int32_t y = 0; y < count; ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(pixels + static_cast<size_t>(y) * static_cast<size_t>(width)));
  }
  return true;
}

bool WritePngEnd(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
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
    written = WritePngHead(png, info, picture.width, picture.height) &&
              WritePngBody(png, picture.pixels.data(), picture.width, picture.height) && WritePngEnd(png, info);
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
  PngFileWriter writer;
  return writer.Open(path, picture.width, picture.height, error) &&
         writer.Rows(picture.pixels.data(), picture.height, error) && writer.Finish(error);
}

struct PngFileWriter::State {
  std::string path;
  std::FILE* file = nullptr;
  PngSink sink;
  png_structp png = nullptr;
  png_infop info = nullptr;
  int32_t width = 0;
  int32_t rows_left = 0;
};

PngFileWriter::~PngFileWriter() { Abandon(); }

void PngFileWriter::Abandon() {
  if (state_ == nullptr) return;
  if (state_->png != nullptr) png_destroy_write_struct(&state_->png, state_->info != nullptr ? &state_->info : nullptr);
  if (state_->file != nullptr) {
    std::fclose(state_->file);
    std::remove(state_->path.c_str());
  }
  delete state_;
  state_ = nullptr;
}

bool PngFileWriter::Open(const std::string& path, int32_t width, int32_t height, std::string* error) {
  Abandon();
  if (width <= 0 || height <= 0) {
    *error = "cannot encode the picture of '" + path + "'";
    return false;
  }
  state_ = new (std::nothrow) State;
  if (state_ == nullptr) {
    *error = "cannot write '" + path + "': out of memory";
    return false;
  }
  state_->path = path;
  state_->width = width;
  state_->rows_left = height;
  state_->file = std::fopen(path.c_str(), "wb");
  if (state_->file == nullptr) {
    delete state_;
    state_ = nullptr;
    *error = "cannot write '" + path + "'";
    return false;
  }
  state_->sink.file = state_->file;
  state_->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFault, PngWarning);
  if (state_->png != nullptr) state_->info = png_create_info_struct(state_->png);
  if (state_->png != nullptr && state_->info != nullptr) {
    png_set_write_fn(state_->png, &state_->sink, PutPngBytes, FlushPngBytes);
    if (WritePngHead(state_->png, state_->info, width, height)) return true;
  }
  *error = state_->sink.failed ? "cannot write '" + path + "'" : "cannot encode the picture of '" + path + "'";
  Abandon();
  return false;
}

bool PngFileWriter::Rows(const uint32_t* pixels, int32_t count, std::string* error) {
  if (state_ == nullptr) {
    *error = "no PNG file is being written";
    return false;
  }
  if (count < 0 || count > state_->rows_left || !WritePngBody(state_->png, pixels, state_->width, count)) {
    *error = state_->sink.failed ? "cannot write '" + state_->path + "'" : "cannot encode the picture of '" + state_->path + "'";
    Abandon();
    return false;
  }
  state_->rows_left -= count;
  return true;
}

bool PngFileWriter::Finish(std::string* error) {
  if (state_ == nullptr) {
    *error = "no PNG file is being written";
    return false;
  }
  const std::string path = state_->path;
  const bool encoded = state_->rows_left == 0 && WritePngEnd(state_->png, state_->info);
  png_destroy_write_struct(&state_->png, &state_->info);
  const bool closed = std::fclose(state_->file) == 0;
  state_->file = nullptr;
  const bool failed = state_->sink.failed;
  if (!encoded || !closed) {
    std::remove(path.c_str());
    *error = encoded || failed ? "cannot write '" + path + "'" : "cannot encode the picture of '" + path + "'";
  }
  delete state_;
  state_ = nullptr;
  return encoded && closed;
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
