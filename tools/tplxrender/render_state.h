// The renderer's inner parts: the page being drawn, the device state the
// records set (colours, raster operation, background mode, brush, line
// attributes, clip, font, downloaded glyphs), and the painting of spans of
// pixels with that state through the raster core's raster operations.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gdi/raster_bitmap.h"
#include "gdi/raster_spans.h"
#include "page_render.h"

namespace tplxrender {

constexpr uint32_t kWhite = 0xFFFFFF;

// What the bytes of a record hold, read little-endian.
inline uint16_t U16(const std::vector<uint8_t>& r, size_t k) {
  return static_cast<uint16_t>(r[k] | (r[k + 1] << 8));
}
inline uint32_t U32(const std::vector<uint8_t>& r, size_t k) {
  return r[k] | (static_cast<uint32_t>(r[k + 1]) << 8) | (static_cast<uint32_t>(r[k + 2]) << 16) |
         (static_cast<uint32_t>(r[k + 3]) << 24);
}
inline int32_t I32(const std::vector<uint8_t>& r, size_t k) { return static_cast<int32_t>(U32(r, k)); }
inline int16_t I16(const std::vector<uint8_t>& r, size_t k) { return static_cast<int16_t>(U16(r, k)); }

// A brush as the device holds it: solid, or a square pattern of 1-bit
// pixels (1 painted with the foreground colour, 0 with the background or
// left alone when the background is transparent) or of colours, repeated
// from the page's top-left corner.
struct DeviceBrush {
  bool pattern = false;
  bool colour = false;            // 24-bit pattern
  uint32_t side = 0;
  std::vector<uint8_t> bits;      // 1-bit rows (side / 8 bytes) or B, G, R pixels
};

struct LineAttributes {
  uint32_t width = 1;
  uint32_t style_unit = 1;
  uint32_t style_mask = 0xFFFFFFFF;
  uint32_t phase = 0;             // 32nds of the style pattern
  uint32_t cap = 0;               // 0 round, 1 butt, 2 square
  uint32_t join = 0;              // 0 round, 1 bevel, 2 miter
  uint32_t miter_limit = 0xA00;   // 8.8 fixed point
};

// The clip: everything, a rectangle (its rows within the page it was set
// on), or the inside of a clip path under the winding rule within the page
// it was set on. A path's runs are made for the rows of the band being
// drawn only: row y's sorted, disjoint runs [left, right) are
// runs[first[y - top]] up to runs[first[y - top + 1]].
struct DeviceClip {
  bool all = true;
  RECTL within{};
  std::shared_ptr<const std::vector<standin::raster::Polyline>> path;
  int32_t top = 0;
  std::vector<uint32_t> first;
  std::vector<std::pair<int32_t, int32_t>> runs;
  std::pair<int32_t, int32_t> sides{};  // a rectangle's run

  // Row y's runs: a pointer to the first and their count (none outside the
  // rows the clip holds or has made).
  std::pair<const std::pair<int32_t, int32_t>*, size_t> Row(int32_t y) const {
    if (path == nullptr) {
      const bool in = y >= within.top && y < within.bottom && sides.first < sides.second;
      return {&sides, in ? 1 : 0};
    }
    if (y < top || static_cast<size_t>(y - top) + 1 >= first.size()) return {nullptr, 0};
    const size_t k = static_cast<size_t>(y - top);
    return {runs.data() + first[k], first[k + 1] - first[k]};
  }
};

struct DeviceFont {
  bool present = false;
  std::string face;               // the record's bytes, without the terminating zero
  bool known = false;             // a face of the synthetic font family
  bool real = false;              // the real face (standin/faces.h)
  uint16_t flags = 0;
  uint16_t em_width = 0;
  uint16_t em_height = 0;
  uint16_t angle = 0;             // degrees, counterclockwise
  uint32_t download_id = 0;       // font id of a download-font record
};

// A glyph bitmap: rows of (width + 7) / 8 bytes, the leftmost pixel in the
// high bit.
struct GlyphBitmap {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> bits;
  int32_t dx = 0;  // a real face's glyph: its top-left pixel from the pen
  int32_t dy = 0;
};

// What each kind of work weighs against a page's work (kPageWorkPerPixel),
// in pixels painted with one colour copied (about a nanosecond each), as it
// costs beside one: measured on the renderer's own steps in a release
// build. A styled pen's step is dear: the pattern's place along a line
// far off the page is a remainder of a large number.
constexpr uint64_t kWorkRopPixel = 2;    // a pixel painted under a pattern or another raster operation
constexpr uint64_t kWorkPenStep = 128;   // a step of a styled pen near the page (a dash's point made)
constexpr uint64_t kWorkEdgeRow = 2;     // a row an edge of a filled or stroked figure or a clip crosses
constexpr uint64_t kWorkGlyphPixel = 1;  // a pixel of a glyph's cell made, once a page
// What one page holds of what it makes once for all its bands (images'
// pixels, glyphs): past it, more are made again in each band they meet.
constexpr uint64_t kPageCacheBytes = 64ull << 20;

// Where a styled pen's walk along a line of a record's figures stood: the
// line (its place among all the figures' lines), the pattern's place and
// how far along the line the walk had come.
struct DashMark {
  uint32_t line = 0;
  double along = 0;
  double done = 0;
};

// What is painted: a solid colour, or the brush with the current colours.
struct Paint {
  bool use_brush = false;
  uint32_t colour = 0;
};

// The state the records set, which holds from record to record and from
// page to page: a page drawn band by band replays its records from a copy
// of what held at its start.
struct DeviceState {
  uint32_t fg = 0;
  uint32_t bg = kWhite;
  uint32_t third = 0;
  uint8_t colour_flags = 0x01;
  uint8_t rop3 = 0xCC;
  bool opaque = true;
  DeviceBrush brush;
  LineAttributes line;
  DeviceClip clip;
  DeviceFont font;
  // (download font id, code); shared, so that the copy each band replays
  // from costs no bitmap bytes.
  std::map<std::pair<uint32_t, uint16_t>, std::shared_ptr<const GlyphBitmap>> glyphs;
};

// A page being drawn, or one band of its rows: the page's coordinates stay
// those of the whole page, and only the band's rows are held and painted.
class PageCanvas : public DeviceState {
 public:
  PageCanvas(RenderOutcome& outcome) : outcome_(outcome) {}

  // ---- Pages: the rows [band_top, band_bottom) of a page width x height
  // (the whole page by default).
  void Open(int32_t width, int32_t height, uint32_t xres, uint32_t yres, int32_t band_top = 0,
            int32_t band_bottom = INT32_MAX);
  // The canvas of a page that is not drawn, holding no rows: only the
  // state its records set is taken in.
  void OpenState(int32_t width, int32_t height);
  bool open() const { return open_; }
  // The band's pixels (its rows only; each pixel's high byte as the raster
  // operations left it, for the reader to drop), the canvas closed.
  Picture TakeBand();
  // Whether records not drawn are counted (one band of a page counts them).
  void CountUndrawn(bool count) { count_undrawn_ = count; }

  // ---- Drawing: spans of pixels (right exclusive), cut to the page and
  // the clip, painted under the raster operation.
  void PaintSpans(const std::vector<standin::raster::Span>& spans, const Paint& paint);
  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, const Paint& paint);
  // The 1 bits of a glyph bitmap whose top-left pixel lies at (x, y).
  void PaintGlyph(const GlyphBitmap& glyph, int32_t x, int32_t y, uint32_t colour);
  // Whether rows [top, top + rows) of the page meet the band's: what lies
  // wholly outside it is not made for this band.
  bool MeetsBand(int64_t top, int64_t rows) const {
    return open_ && top < band_bottom_ && top + rows > band_top_;
  }
  // A one-pixel frame (the box drawn for a character of a face the
  // renderer lacks).
  void FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour);
  // The band's bitmap, for the raster core's stretching: its row 0 is the
  // page's row band_top().
  const standin::raster::Bitmap& bitmap() const { return bitmap_; }
  int32_t band_top() const { return band_top_; }
  // What drawing produces spans for: the band's rows of the page.
  RECTL bounds() const { return RECTL{0, band_top_, width_, band_bottom_}; }
  // The whole page, which a clip covers whatever band is drawn.
  RECTL page_bounds() const { return RECTL{0, 0, width_, height_}; }
  // The clip within a rectangle and the band as disjoint rectangles (rows
  // of equal runs gathered), for the raster core's block transfers.
  std::vector<RECTL> ClipRects(const RECTL& within) const;
  // Sets the clip to a rectangle, or to the inside of the figures (its runs
  // made for the band's rows, their edges' rows and the runs spent).
  void SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void SetClipPath(std::vector<standin::raster::Polyline> figures);

  // A record the renderer does not draw, counted under its reason.
  void Undrawn(const std::string& what) {
    if (count_undrawn_) ++outcome_.undrawn[what];
  }

  // ---- The page's work: what its records may still do, each kind weighed
  // by what it costs (kWork...). Spend takes n and says whether there was
  // that much left; once there was not, nothing more is drawn (spent()).
  // StartPage gives a page its work and drops what the page before made.
  void StartPage(uint64_t work) {
    work_left_ = work;
    spent_ = false;
    dash_marks_.clear();
    images_.clear();
    glyphs_made_.clear();
    cache_bytes_ = 0;
  }
  bool Spend(uint64_t n) {
    if (spent_ || n > work_left_) {
      spent_ = true;
      return false;
    }
    work_left_ -= n;
    return true;
  }
  bool spent() const { return spent_; }

  // ---- What is made once a page and used by each band it meets: a styled
  // pen's pattern at its lines' starts, an image record's pixels, a glyph
  // made or decoded, by the record (and the glyph's
  // place in it); null when not made yet. Keep holds it while the page's
  // made things stay within kPageCacheBytes.
  std::shared_ptr<const std::vector<uint32_t>> FindImage(const uint8_t* record) const {
    const auto it = images_.find(record);
    return it != images_.end() ? it->second : nullptr;
  }
  void KeepImage(const uint8_t* record, std::shared_ptr<const std::vector<uint32_t>> pixels) {
    const uint64_t bytes = pixels->size() * sizeof(uint32_t);
    if (cache_bytes_ + bytes > kPageCacheBytes) return;
    cache_bytes_ += bytes;
    images_[record] = std::move(pixels);
  }
  // Where a styled pen's walk along the lines of a record's figures stood,
  // as the first band that stroked them walked them.
  std::shared_ptr<const std::vector<DashMark>> FindDashMarks(const uint8_t* record) const {
    const auto it = dash_marks_.find(record);
    return it != dash_marks_.end() ? it->second : nullptr;
  }
  void KeepDashMarks(const uint8_t* record, std::shared_ptr<const std::vector<DashMark>> marks) {
    const uint64_t bytes = marks->size() * sizeof(DashMark) + sizeof(std::vector<DashMark>);
    if (cache_bytes_ + bytes > kPageCacheBytes) return;
    cache_bytes_ += bytes;
    dash_marks_[record] = std::move(marks);
  }
  std::shared_ptr<const GlyphBitmap> FindGlyph(const uint8_t* record, uint32_t index) const {
    const auto it = glyphs_made_.find({record, index});
    return it != glyphs_made_.end() ? it->second : nullptr;
  }
  void KeepGlyph(const uint8_t* record, uint32_t index, std::shared_ptr<const GlyphBitmap> glyph) {
    const uint64_t bytes = glyph->bits.size() + sizeof(GlyphBitmap);
    if (cache_bytes_ + bytes > kPageCacheBytes) return;
    cache_bytes_ += bytes;
    glyphs_made_[{record, index}] = std::move(glyph);
  }

 private:
  void PaintRun(int32_t y, int32_t left, int32_t right, const Paint& paint);
  void MakeClipRows();

  RenderOutcome& outcome_;
  bool open_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t band_top_ = 0;
  int32_t band_bottom_ = 0;
  bool count_undrawn_ = true;
  uint64_t work_left_ = UINT64_MAX;
  bool spent_ = false;
  std::map<const uint8_t*, std::shared_ptr<const std::vector<DashMark>>> dash_marks_;
  std::map<const uint8_t*, std::shared_ptr<const std::vector<uint32_t>>> images_;
  std::map<std::pair<const uint8_t*, uint32_t>, std::shared_ptr<const GlyphBitmap>> glyphs_made_;
  uint64_t cache_bytes_ = 0;
  uint32_t xres_ = 0;
  uint32_t yres_ = 0;
  std::vector<uint32_t> pixels_;
  standin::raster::Bitmap bitmap_;
  std::vector<ULONG> paint_row_;
  std::vector<ULONG> dest_row_;
};

// The drawing records, by family.
void DrawPath(PageCanvas& canvas, const std::vector<uint8_t>& r);
void DrawImage(PageCanvas& canvas, const std::vector<uint8_t>& r);
void DrawText(PageCanvas& canvas, const std::vector<uint8_t>& r);
// The state a text record sets (a font, a downloaded or cached glyph),
// without drawing: for a page that is not drawn.
void TakeTextState(PageCanvas& canvas, const std::vector<uint8_t>& r);

// The rows the edges of the figures cross within the bounds, each edge
// reaching `reach` rows further up and down (a pen's width) and counting
// one row at least: what the rasteriser walks along to make their spans,
// spent before it does.
uint64_t EdgeRows(const std::vector<standin::raster::Polyline>& figures, const RECTL& bounds, int64_t reach);

// The figures of a path body (subpaths from byte from to the end), each
// point moved by (dx, dy) in 1/16 pixel; Beziers flattened by the raster
// core. False when the body is malformed.
bool PathFigures(const std::vector<uint8_t>& r, size_t from, int32_t dx, int32_t dy, bool closed,
                 std::vector<standin::raster::Polyline>* figures);

}  // namespace tplxrender
