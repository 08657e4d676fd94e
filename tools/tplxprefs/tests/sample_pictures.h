// Pictures of the sample printer's sheets and dialogs as tplxhost prefs
// --images saves them: read back, the rectangles of their controls taken
// from a window dump, and whether a text is drawn in an area as the
// dialogs draw it (FreeType's glyphs of the face at the em given).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "png_file.h"

namespace samplepictures {

// A saved page picture, read through the picture reader of the renderer.
struct Image {
  int width = 0;
  int height = 0;
  tplxrender::Picture picture;
  uint32_t At(int x, int y) const { return picture.At(x, y); }
  bool Red(int x, int y) const { return At(x, y) == 0xFF0000; }
  // Red, or red laid over white by a glyph's edge (a fifth covered or
  // more): full red, green and blue alike and lower.
  bool Reddish(int x, int y) const {
    const uint32_t c = At(x, y);
    const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
    return r >= 0xF0 && g <= 0xD0 && std::abs(g - b) <= 4;
  }
};

inline Image ReadImage(const std::string& path) {
  Image image;
  std::string error;
  if (!tplxrender::ReadPng(path, &image.picture, &error)) return Image{};
  image.width = image.picture.width;
  image.height = image.picture.height;
  return image;
}

// The rectangle "rect=(l,t,r,b)" of the first line of a window dump that
// holds `what`.
struct Box {
  long left, top, right, bottom;
};

inline bool DumpedRect(const std::string& dump, const std::string& what, Box* r) {
  std::regex rect(R"(rect=\((-?\d+),(-?\d+),(-?\d+),(-?\d+)\))");
  size_t at = dump.find(what);
  if (at == std::string::npos) return false;
  std::string line = dump.substr(at, dump.find('\n', at) - at);
  std::smatch m;
  if (!std::regex_search(line, m, rect)) return false;
  *r = {std::stol(m[1]), std::stol(m[2]), std::stol(m[3]), std::stol(m[4])};
  return true;
}

// A text as the dialogs draw it: FreeType's unhinted grey glyphs of the
// face at an em of `em` pixels, pens advancing by the advance rounded to
// the pixel; coverage 0-255, rows from the top.
struct LaidText {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;
};

inline LaidText LayText(const std::u16string& text, const char* faceFile, int em) {
  struct Placed {
    int left, top, width, height;
    std::vector<uint8_t> cover;
  };
  std::vector<Placed> glyphs;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return {};
  if (FT_New_Face(library, faceFile, 0, &face) == 0 && FT_Set_Char_Size(face, em * 64, em * 64, 72, 72) == 0) {
    int pen = 0;
    for (char16_t c : text) {
      if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
          FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        continue;
      }
      const FT_Bitmap& b = face->glyph->bitmap;
      Placed g{pen + face->glyph->bitmap_left, -face->glyph->bitmap_top, static_cast<int>(b.width),
               static_cast<int>(b.rows), {}};
      for (unsigned y = 0; y < b.rows; ++y) g.cover.insert(g.cover.end(), b.buffer + y * b.pitch, b.buffer + y * b.pitch + b.width);
      glyphs.push_back(std::move(g));
      pen += static_cast<int>(std::lround(face->glyph->linearHoriAdvance / 65536.0));
    }
  }
  if (face != nullptr) FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (glyphs.empty()) return {};
  int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  for (const Placed& g : glyphs) {
    left = std::min(left, g.left);
    top = std::min(top, g.top);
    right = std::max(right, g.left + g.width);
    bottom = std::max(bottom, g.top + g.height);
  }
  LaidText laid{right - left, bottom - top, {}};
  laid.coverage.assign(static_cast<size_t>(laid.width) * laid.height, 0);
  for (const Placed& g : glyphs) {
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        uint8_t& cell = laid.coverage[static_cast<size_t>(g.top - top + y) * laid.width + (g.left - left + x)];
        cell = std::max(cell, g.cover[static_cast<size_t>(y) * g.width + x]);
      }
    }
  }
  return laid;
}

inline int ColourDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  return d;
}

// Whether the picture shows the text somewhere inside the area (picture
// pixels): every pixel the glyphs cover well stands out from the
// background, every pixel they leave is the background, whatever the two
// colours are (dark text on a button, light text on a highlight).
inline bool ShowsText(const Image& image, const Box& area, const std::u16string& text, const char* faceFile, int em) {
  const LaidText laid = LayText(text, faceFile, em);
  if (laid.width == 0) return false;
  size_t blank = 0;
  while (blank < laid.coverage.size() && laid.coverage[blank] != 0) ++blank;
  if (blank == laid.coverage.size()) return false;
  for (long oy = std::max(0L, area.top); oy + laid.height <= std::min<long>(area.bottom, image.height); ++oy) {
    for (long ox = std::max(0L, area.left); ox + laid.width <= std::min<long>(area.right, image.width); ++ox) {
      const uint32_t background = image.At(static_cast<int>(ox + static_cast<long>(blank % laid.width)),
                                           static_cast<int>(oy + static_cast<long>(blank / laid.width)));
      bool same = true;
      for (int y = 0; same && y < laid.height; ++y) {
        for (int x = 0; same && x < laid.width; ++x) {
          const uint8_t cover = laid.coverage[static_cast<size_t>(y) * laid.width + x];
          const int d = ColourDistance(image.At(static_cast<int>(ox + x), static_cast<int>(oy + y)), background);
          if (cover >= 200) same = d > 150;
          else if (cover == 0) same = d <= 24;
        }
      }
      if (same) return true;
    }
  }
  return false;
}

// The rectangle of a control in the picture of the dialog it lies on (a
// window of its own with a frame): its dumped rectangle less the client
// origin, the dialog's line the first that holds `dialog`, the control's
// the first after it that holds `control`. The frame's sides are as wide
// as the window is wider than its picture, halved; its top takes the rest
// of the height.
inline bool DialogControlBox(const std::string& dump, const std::string& dialog, const std::string& control,
                      const Image& picture, Box* box) {
  Box d{}, c{};
  size_t at = dump.find(dialog);
  if (at == std::string::npos || picture.width <= 0 || !DumpedRect(dump.substr(at), dialog, &d) ||
      !DumpedRect(dump.substr(at), control, &c)) {
    return false;
  }
  const long side = (d.right - d.left - picture.width) / 2;
  const long left = d.left + side;
  const long top = d.bottom - side - picture.height;
  *box = {c.left - left, c.top - top, c.right - left, c.bottom - top};
  return true;
}

}  // namespace samplepictures
