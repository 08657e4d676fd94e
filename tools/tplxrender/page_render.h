// The page renderer: draws the pages of a decoded TPLX print stream into
// pictures, as the printer would put them on paper, with the stand-in
// graphics engine's raster core (its raster operations, rasteriser and
// stretching) and its synthetic font. It is a test and inspection tool:
// the driver never links it, and it decides nothing the driver does.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "png_file.h"
#include "stream_model.h"

namespace tplxrender {

struct RenderedPage {
  int number = 0;          // 1 for the stream's first page
  uint32_t xres = 0;       // dots an inch, from the page-start record
  uint32_t yres = 0;
  bool complete = true;    // false for a page cut by damage in the stream
  // The whole sheet when the job names its paper, at the resolution asked
  // for (RenderOptions).
  Picture picture;
  int32_t sheet_left = 0;  // where the printable area lies on the sheet,
  int32_t sheet_top = 0;   // in the stream's pixels
};

struct RenderOptions {
  uint32_t dpi = 0;         // the pictures' resolution; 0: the stream's
  uint64_t band_bytes = 0;  // the most bytes of a page's rows drawn at once; 0: 16 MiB
  uint64_t job_pixels = 0;  // the most pixels the job draws; 0: the renderer's 2,000 million
};

struct RenderOutcome {
  int pages = 0;
  // Records that could not be drawn, by what they are ("image: unknown
  // compression", ...), with how many there were.
  std::map<std::string, uint32_t> undrawn;
  bool damaged = false;       // drawing stopped at the first error of the stream
  uint64_t damage_offset = 0;
  std::string damage;         // the decoder's message
  bool stopped = false;       // the page callback asked to stop
  // Why drawing stopped, naming the page: one that would hold more than
  // the renderer holds for a page, or a job that would draw more pixels
  // than it draws in one job (its sheets, counted before any page is
  // drawn, and what the records touch, counted as they are drawn).
  std::string refused;
};

// Draws every page of the stream (decoded with keep_records set) and hands
// each finished picture (on its sheet, in grey and with the stamp as the
// job's PJL says: page_sheet.h, page_stamp.h) to on_page, which returns false to stop. Drawing
// stops at the first error the decoder found; the page under way is then
// handed on as it stands, marked incomplete. A page is drawn at the
// stream's resolution in bands of rows of a few megabytes, each made into
// the picture's rows at the resolution asked for as it is drawn, so that
// the memory a page takes is about its picture's. A page too large to hold,
// or the page where the job passes the pixels it may draw, is not handed
// on: drawing stops there, and the outcome says why (refused).
RenderOutcome RenderStream(const tplxstream::DecodedStream& stream, const RenderOptions& options,
                           const std::function<bool(RenderedPage&)>& on_page);
// The same at the stream's resolution.
RenderOutcome RenderStream(const tplxstream::DecodedStream& stream,
                           const std::function<bool(RenderedPage&)>& on_page);

// The picture at dpi dots an inch: each pixel the mean of the pixels it
// covers (or the nearest pixel when enlarging); an empty picture (width
// 0) when it would have more pixels than a page's picture may.
Picture ScalePicture(const Picture& picture, uint32_t xres, uint32_t yres, uint32_t dpi);

}  // namespace tplxrender
