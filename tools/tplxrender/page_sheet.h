// The sheet a page is printed on, as its job's PJL names it: the paper
// (PAPER), its orientation (ORIENTATION), whether the printer prints in
// grey (RENDERMODE = GRAYSCALE) and the stamp it prints on it. A page's picture is the whole sheet, the
// printable area the stream draws placed in it where the printer puts it
// (centred: the sample printer's margins are equal on opposite sides),
// and in grey for a greyscale job.
#pragma once

#include <string>

#include "page_render.h"
#include "page_stamp.h"

namespace tplxrender {

struct SheetState {
  std::string paper;        // PJL paper name ("LETTER", "A4"); empty: none said
  bool landscape = false;
  bool grey = false;
  StampState stamp;         // the stamp the job asks for (page_stamp.h)
};

// Takes in one PJL line where it sets the sheet: the decoder's text field,
// "\"@PJL SET PAPER = A4 \"" (quoted) or the bare line.
void ReadSheetLine(const std::string& line, SheetState* sheet);

// The sheet's size in pixels at the resolutions, or false for a paper the
// table does not hold.
bool SheetSize(const SheetState& sheet, uint32_t xres, uint32_t yres, int32_t* width, int32_t* height);

// Where a printable area of width x height pixels lies on the sheet: the
// sheet's size and the area's top-left corner on it, or the area alone
// (corner 0, 0) when the paper is not known or the area does not fit on it.
struct SheetPlace {
  int32_t width = 0;
  int32_t height = 0;
  int32_t left = 0;
  int32_t top = 0;
};
SheetPlace PlaceOnSheet(const SheetState& sheet, uint32_t xres, uint32_t yres, int32_t width, int32_t height);

// A pixel as the sheet shows it: in grey for a greyscale job.
uint32_t SheetColour(const SheetState& sheet, uint32_t colour);

}  // namespace tplxrender
