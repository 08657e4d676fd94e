// PNG files of page pictures: 8-bit RGB, written with a deflate coder of
// our own (fixed Huffman codes, greedy matches), so that a white page of
// some million pixels stays a few kilobytes; and read back, for the tests
// and for comparing pictures.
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

// The PNG file of a picture, as bytes.
std::vector<uint8_t> EncodePng(const Picture& picture);
// Writes the PNG file; false with *error when the file cannot be written.
bool WritePng(const std::string& path, const Picture& picture, std::string* error);
// Reads an 8-bit RGB or RGBA PNG file without interlacing (what EncodePng and
// most tools write); false with *error for anything else or a damaged file.
bool ReadPng(const std::string& path, Picture* picture, std::string* error);
bool DecodePng(const uint8_t* p, size_t n, Picture* picture, std::string* error);

}  // namespace tplxrender
