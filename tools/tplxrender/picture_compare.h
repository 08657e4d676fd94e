// Pixel comparison of two pictures of one page, for checking one way of
// printing a page against another: which pixels differ, and which of those
// are more than an edge apart (no pixel of the same colour near it in the
// other picture).
#pragma once

#include <cstdint>

#include "png_file.h"

namespace tplxrender {

struct PictureDifference {
  bool same_size = true;
  uint64_t inked = 0;      // pixels that are not white in one picture or both
  uint64_t differing = 0;  // pixels whose colours differ
  uint64_t far = 0;        // differing pixels whose colour the other picture has nowhere within reach
};

// Compares a and b pixel by pixel; reach is the distance in pixels (along
// each axis) within which a differing pixel counts as an edge that moved.
// With difference given, it receives a picture of the differences: a
// faint copy of a, differing pixels orange, far ones red.
PictureDifference ComparePictures(const Picture& a, const Picture& b, int reach, Picture* difference = nullptr);

}  // namespace tplxrender
