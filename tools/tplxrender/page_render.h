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
#include <vector>

#include "png_file.h"
#include "stream_model.h"

namespace tplxrender {

struct RenderedPage {
  int number = 0;          // 1 for the stream's first page
  uint32_t xres = 0;       // dots an inch, from the page-start record
  uint32_t yres = 0;
  bool complete = true;    // false for a page cut by damage in the stream
  // The whole sheet when the job names its paper, at the resolution asked
  // for (RenderOptions). Handed to a PageRowSink, it holds its size only.
  Picture picture;
  int32_t sheet_left = 0;  // where the printable area lies on the sheet,
  int32_t sheet_top = 0;   // in the stream's pixels
};

struct RenderOptions {
  uint32_t dpi = 0;         // the pictures' resolution; 0: the stream's
  uint64_t band_bytes = 0;  // the most bytes of a page's rows drawn at once; 0: 16 MiB
};

// The work a page may do, as a multiple of the pixels of the pictures
// made of it: the sheet at the stream's resolution, which the page is
// drawn at, and at another --dpi its picture at that resolution besides.
// What its sheet and picture take and what its records touch count
// against it, each kind weighed by what it costs (render_state.h). A page
// of any real content (dense text, a full-page photograph, a dozen
// overlapping fills, a few thousand styled lines) does a few times its
// pixels; 64 times stops a page of records that ask for far more than
// they are within a few seconds, whatever its size, while leaving every
// real page drawn. Drawn at a higher --dpi a page does more work (more
// bands, each replaying its records) and has more room for it, so a page
// drawn at its own resolution is drawn at any other.
constexpr uint64_t kPageWorkPerPixel = 64;

// The most pixels of a page's sheet at the stream's resolution and of its
// picture at the --dpi asked for, checked before anything is drawn. The
// sample printer's largest sheet, a custom 305 x 600 mm, is 28,819 x
// 56,693 pixels (1,634 million) at 2,400 dpi, twice its finest
// resolution; a page past 2,000 million pixels is no sheet at any
// resolution it is printed or looked at, and this many take a minute or
// two of drawing (about 35 ns a pixel for a sheet at its own resolution)
// where a page of a million by a million would take hours.
constexpr uint64_t kLargestPicturePixels = 2'000'000'000;

struct RenderOutcome {
  int pages = 0;            // pages drawn and handed on
  // Records that could not be drawn, by what they are ("image: unknown
  // compression", ...), with how many there were.
  std::map<std::string, uint32_t> undrawn;
  bool damaged = false;       // drawing stopped at the first error of the stream
  uint64_t damage_offset = 0;
  std::string damage;         // the decoder's message
  bool stopped = false;       // the page sink asked to stop
  // The pages not drawn, one line each naming the page and why: one whose
  // sheet or picture would pass kLargestPicturePixels or a PNG file's
  // side, one that would hold more than the renderer holds for a page, or
  // one whose records would do more than its work (kPageWorkPerPixel).
  // The pages after a refused page are drawn all the same.
  std::vector<std::string> refused;
};

// Where a page's picture goes as its rows are made: Begin with the page
// (its picture's size set, no pixels), Rows for each group of the
// picture's rows from the top (width pixels a row), End when the picture
// is whole. A page refused while its rows are made is ended by Drop
// instead. A false answer stops the drawing of the stream (stopped).
class PageRowSink {
 public:
  virtual ~PageRowSink() = default;
  virtual bool Begin(const RenderedPage& page) = 0;
  virtual bool Rows(int32_t first, int32_t count, const uint32_t* pixels) = 0;
  virtual bool End(const RenderedPage& page) = 0;
  virtual void Drop(const RenderedPage& page) = 0;
};

// Draws every page of the stream (decoded with keep_records set) and hands
// each picture's rows (on its sheet, in grey and with the stamp as the
// job's PJL says: page_sheet.h, page_stamp.h) to the sink, page by page.
// Drawing stops at the first error the decoder found; the page under way
// is then handed on as it stands, marked incomplete. A page is drawn at the
// stream's resolution in bands of rows of a few megabytes, each made into
// the picture's rows at the resolution asked for as it is drawn and handed
// on, so that a page takes a band and a few of its picture's rows whatever
// its size, and the memory does not grow from page to page. A page that
// would hold more than the renderer holds for a page, or do more than its
// work, is not handed on (or is dropped where its work runs out): the
// outcome says why (refused), and the next page is drawn.
RenderOutcome RenderStream(const tplxstream::DecodedStream& stream, const RenderOptions& options,
                           PageRowSink& sink);
// The same with each page's whole picture handed to on_page, which returns
// false to stop: for pages of a size a test or a comparison holds whole.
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
