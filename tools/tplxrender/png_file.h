// PNG files of pictures (pages and preference pages): 8-bit RGB, written
// and read through the distribution's libpng, for the host programs, the
// tests and the comparison of pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tplxrender {

// A picture: width x height pixels, each 0xRRGGBB, the top row first.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// The longest side, in pixels, of a picture libpng writes or reads (its
// own bound on a side).
constexpr int32_t kLargestPngSide = 1'000'000;

// The PNG file of a picture, as bytes (empty for a picture without pixels
// or when libpng fails). Its rows are encoded straight from the picture's
// pixels.
std::vector<uint8_t> EncodePng(const Picture& picture);
// Writes the PNG file, row by row from the picture's pixels: nothing but
// the picture is held. False with *error when the file cannot be written;
// no part of it is left then.
bool WritePng(const std::string& path, const Picture& picture, std::string* error);

// A PNG file written row by row as a picture's rows are made, so that only
// the rows at hand are held: the same bytes WritePng writes for the whole
// picture. Open names the file and its size; Rows takes the next rows (each
// width pixels, 0xRRGGBB); Finish ends the file. A writer destroyed before
// Finish succeeds removes its file: no part of a picture stays behind.
class PngFileWriter {
 public:
  PngFileWriter() = default;
  ~PngFileWriter();
  PngFileWriter(const PngFileWriter&) = delete;
  PngFileWriter& operator=(const PngFileWriter&) = delete;

  // False with *error when the file cannot be made or the size is empty.
  bool Open(const std::string& path, int32_t width, int32_t height, std::string* error);
  // False with *error when the rows cannot be written (then the file is gone).
  bool Rows(const uint32_t* pixels, int32_t count, std::string* error);
  // False with *error when the file cannot be completed (then it is gone).
  bool Finish(std::string* error);
  // Removes the file being written, if any.
  void Abandon();

 private:
  struct State;
  State* state_ = nullptr;
};
// Reads a PNG file of any colour type and depth as 8-bit RGB (transparent
// pixels over white); false with *error for a damaged file or one that is
// not PNG.
bool ReadPng(const std::string& path, Picture* picture, std::string* error);
bool DecodePng(const uint8_t* p, size_t n, Picture* picture, std::string* error);

}  // namespace tplxrender
