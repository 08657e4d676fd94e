// The page being drawn and the painting of spans with the device state.
#include <algorithm>

#include "gdi/raster_blt.h"
#include "gdi/raster_rop.h"
#include "render_state.h"

namespace tplxrender {

namespace raster = standin::raster;

namespace {

// Only the low 24 bits of a pixel are colour; painting a single colour masks off the high byte.
constexpr uint32_t kColourMask = 0xFFFFFF;
// A colour-record flag under which brush paint takes paint.colour and the brush pattern is passed
// over.
constexpr uint8_t kColourText = 0x40;
// 0xCC copies the source and 0xF0 the pattern, as the usual ternary raster operation codes do;
// with one colour as both, either leaves just that colour.
constexpr uint8_t kRopSource = 0xCC;
constexpr uint8_t kRopPattern = 0xF0;

}  // namespace

// The page is at least 1x1, and the band is clamped to hold at least one of its rows: height 100
// with band 120..130 becomes rows 99..100. Only the band's rows are allocated, white, and bitmap_
// points into pixels_, so pixels_ must not be reallocated until TakeBand.
void PageCanvas::Open(int32_t width, int32_t height, uint32_t xres, uint32_t yres, int32_t band_top,
                      int32_t band_bottom) {
  open_ = true;
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  band_top_ = std::clamp(band_top, 0, height_ - 1);
  band_bottom_ = std::clamp(band_bottom, band_top_ + 1, height_);
  xres_ = xres;
  yres_ = yres;
  const int32_t rows = band_bottom_ - band_top_;
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(rows), kWhite);
  bitmap_.width = width_;
  bitmap_.height = rows;
  bitmap_.format = BMF_32BPP;
  bitmap_.scan0 = reinterpret_cast<BYTE*>(pixels_.data());
  // Row stride in bytes of the 32-bit pixels.
  bitmap_.delta = width_ * 4;
  // A clip path's runs are made for this band's rows.
  if (!clip.all && clip.path != nullptr) MakeClipRows();
}

// Opens a page only to take in state: there are no pixels and the bitmap is empty, so PaintSpans
// returns at once. Clip rectangles are still held within the page's height.
void PageCanvas::OpenState(int32_t width, int32_t height) {
  open_ = true;
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  band_top_ = 0;
  band_bottom_ = 1;
  pixels_.clear();
  bitmap_ = raster::Bitmap{};
}

// The pixels are moved out and the canvas closed; painting before the next Open does nothing,
// since open_ is false.
Picture PageCanvas::TakeBand() {
  Picture band;
  band.width = width_;
  band.height = band_bottom_ - band_top_;
  band.pixels = std::move(pixels_);
  pixels_.clear();
  bitmap_ = raster::Bitmap{};
  open_ = false;
  return band;
}

// Paints row y's columns [left, right), which the caller has already put within the band and the
// page. A single colour under a copy operation is written straight in. Otherwise a row of paint is
// built, combined with the destination by rop3 and written back.
void PageCanvas::PaintRun(int32_t y, int32_t left, int32_t right, const Paint& paint) {
  const int32_t n = right - left;
  if (n <= 0) return;
  paint_row_.resize(static_cast<size_t>(n));
  dest_row_.resize(static_cast<size_t>(n));
  // Pixels a transparent background leaves alone: the 0 bits of a
  // monochrome pattern.
  std::vector<bool> skip;
  const bool solid = !paint.use_brush || !brush.pattern || brush.side == 0;
  const bool text = (colour_flags & kColourText) != 0;
  if ((solid || text) && (rop3 == kRopSource || rop3 == kRopPattern)) {
    // One colour copied: the raster operation's result is the colour.
    uint32_t* row = pixels_.data() + static_cast<size_t>(y - band_top_) * static_cast<size_t>(width_) + left;
    // Brush paint takes fg unless the text flag is set; then the paint's own colour wins.
    std::fill(row, row + n, (paint.use_brush && !text ? fg : paint.colour) & kColourMask);
    return;
  }
  if (solid || text) {
    std::fill(paint_row_.begin(), paint_row_.end(), paint.use_brush && !text ? fg : paint.colour);
  } else {
    const uint32_t side = brush.side;
    // The pattern is anchored to page coordinates, not to the span: with side 8, pixel (13, 21)
    // reads pattern cell (5, 5).
    const uint32_t py = static_cast<uint32_t>(y) % side;
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t px = static_cast<uint32_t>(left + i) % side;
      if (brush.colour) {
        // A colour pattern holds 3 bytes a cell, blue first and red last; a cell past the bits'
        // end paints black.
        const size_t k = (static_cast<size_t>(py) * side + px) * 3;
        if (k + 2 < brush.bits.size()) {
          paint_row_[i] = (uint32_t{brush.bits[k + 2]} << 16) | (uint32_t{brush.bits[k + 1]} << 8) | brush.bits[k];
        } else {
          paint_row_[i] = 0;
        }
      } else {
        // A monochrome pattern holds side/8 bytes a row, most significant bit first. On bits take
        // fg and off bits bg, or off bits keep the destination in transparent mode.
        const size_t k = static_cast<size_t>(py) * (side / 8) + px / 8;
        const bool on = k < brush.bits.size() && ((brush.bits[k] >> (7 - px % 8)) & 1);
        if (!on && !opaque) {
          if (skip.empty()) skip.assign(static_cast<size_t>(n), false);
          skip[static_cast<size_t>(i)] = true;
        }
        paint_row_[i] = on ? fg : bg;
      }
    }
  }
  raster::ReadRow(bitmap_, left, y - band_top_, n, dest_row_.data());
  std::vector<ULONG> before;
  // The destination is copied only when some pixel must be skipped, so the raster operation's
  // result can be undone there.
  if (!skip.empty()) before = dest_row_;
  // paint_row_ is passed as both source and pattern, so any rop3 reads the same paint from either.
  raster::RopRow(rop3, paint_row_.data(), paint_row_.data(), dest_row_.data(), n, kColourMask);
  if (!skip.empty()) {
    for (int32_t i = 0; i < n; ++i) {
      if (skip[static_cast<size_t>(i)]) dest_row_[i] = before[static_cast<size_t>(i)];
    }
  }
  raster::WriteRow(bitmap_, left, y - band_top_, n, dest_row_.data());
}

// Each span is limited to the band's rows and the page's columns, then to the clip's runs on its
// row unless the clip is all. Painting stops at the first charge the page cannot afford, and the
// spans painted before it stay.
void PageCanvas::PaintSpans(const std::vector<raster::Span>& spans, const Paint& paint) {
  // Each span is looked at, each pixel painted is spent: a colour copied
  // costs least, a pattern or another raster operation more.
  if (!open_ || pixels_.empty() || !Spend(spans.size())) return;
  const bool solid = !paint.use_brush || !brush.pattern || brush.side == 0 || (colour_flags & kColourText) != 0;
  // A copied single colour weighs 1 a pixel and anything else kWorkRopPixel; a 10-pixel run under
  // rop 0x66 costs 10 * kWorkRopPixel.
  const uint64_t weight = solid && (rop3 == kRopSource || rop3 == kRopPattern) ? 1 : kWorkRopPixel;
  for (const raster::Span& s : spans) {
    if (s.y < band_top_ || s.y >= band_bottom_) continue;
    const int32_t left = std::max<int32_t>(s.left, 0);
    const int32_t right = std::min<int32_t>(s.right, width_);
    if (left >= right) continue;
    if (clip.all) {
      if (!Spend(weight * static_cast<uint64_t>(right - left))) return;
      PaintRun(s.y, left, right, paint);
      continue;
    }
    // The row's clip runs are charged by their count, whether any overlaps the span or not.
    const auto [runs, count] = clip.Row(s.y);
    if (!Spend(count)) return;
    for (size_t k = 0; k < count; ++k) {
      const int32_t l = std::max(left, runs[k].first), r = std::min(right, runs[k].second);
      if (l >= r) continue;
      if (!Spend(weight * static_cast<uint64_t>(r - l))) return;
      PaintRun(s.y, l, r, paint);
    }
  }
}

// Only the rectangle's rows within the band become spans; its columns are clamped later by
// PaintSpans. An empty or inverted rectangle gives no spans.
void PageCanvas::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, const Paint& paint) {
  std::vector<raster::Span> spans;
  top = std::max(top, band_top_);
  bottom = std::min(bottom, band_bottom_);
  for (int32_t y = top; y < bottom; ++y) spans.push_back(raster::Span{y, left, right});
  PaintSpans(spans, paint);
}

// Draws a 1-bit glyph with its top-left at (x, y). Its rows are padded to whole bytes and read
// most significant bit first. Runs of set bits become spans without the brush, so the clip and
// rop3 apply as to any span.
void PageCanvas::PaintGlyph(const GlyphBitmap& glyph, int32_t x, int32_t y, uint32_t colour) {
  if (!open_) return;
  const size_t row_bytes = (glyph.width + 7) / 8;
  // Only the glyph's rows that lie in the band are looked at; each of
  // their pixels is spent.
  const int64_t first = std::max<int64_t>(0, int64_t{band_top_} - y);
  const int64_t last = std::min<int64_t>(glyph.height, int64_t{band_bottom_} - y);
  // Every pixel of the glyph's rows in the band is charged up front, set or not: a glyph 10 wide
  // with 12 rows in the band costs kWorkGlyphPixel * 120.
  if (first >= last || row_bytes == 0 || !Spend(kWorkGlyphPixel * static_cast<uint64_t>(last - first) * glyph.width)) {
    return;
  }
  std::vector<raster::Span> spans;
  for (int64_t gy = first; gy < last; ++gy) {
    // When the glyph's bits are shorter than its rows claim, drawing stops at the last whole row.
    if (static_cast<size_t>(gy + 1) * row_bytes > glyph.bits.size()) break;
    const uint8_t* row = glyph.bits.data() + static_cast<size_t>(gy) * row_bytes;
    for (uint32_t gx = 0; gx < glyph.width;) {
      if (!((row[gx / 8] >> (7 - gx % 8)) & 1)) {
        ++gx;
        continue;
      }
      const uint32_t start = gx;
      while (gx < glyph.width && ((row[gx / 8] >> (7 - gx % 8)) & 1)) ++gx;
      // Runs beyond the page's right edge paint nothing, wherever they lie.
      const int64_t left = int64_t{x} + start, right = int64_t{x} + gx;
      // The run's ends are reckoned in 64 bits, so a glyph placed near the int32_t limit does not
      // wrap.
      if (right <= 0 || left >= width_) continue;
      spans.push_back(raster::Span{static_cast<int32_t>(y + gy), static_cast<int32_t>(std::max<int64_t>(left, 0)),
                                   static_cast<int32_t>(std::min<int64_t>(right, width_))});
    }
  }
  PaintSpans(spans, Paint{false, colour});
}

// Paints a one-pixel frame inside the rectangle: its top and bottom rows whole, and the rows
// between only at their first and last columns. A one-row rectangle gets only its top row, since
// the bottom row must lie below top.
void PageCanvas::FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
  if (right <= left || bottom <= top) return;
  // The frame's rows that lie in the band.
  std::vector<raster::Span> spans;
  if (top >= band_top_ && top < band_bottom_) spans.push_back(raster::Span{top, left, right});
  for (int32_t y = std::max(top + 1, band_top_); y < std::min(bottom - 1, band_bottom_); ++y) {
    spans.push_back(raster::Span{y, left, left + 1});
    spans.push_back(raster::Span{y, right - 1, right});
  }
  if (bottom - 1 > top && bottom - 1 >= band_top_ && bottom - 1 < band_bottom_) {
    spans.push_back(raster::Span{bottom - 1, left, right});
  }
  PaintSpans(spans, Paint{false, colour});
}

// Runs with the same left and right on consecutive rows merge into one rectangle growing down: a
// run [2,5) on rows 0 to 2 becomes {2, 0, 5, 3}. A run that changes, or is missing from a row,
// ends its rectangle, because growing is rebuilt from each row's runs.
std::vector<RECTL> PageCanvas::ClipRects(const RECTL& within) const {
  RECTL area;
  std::vector<RECTL> rects;
  if (!open_ || !raster::IntersectRect(within, bounds(), &area)) return rects;
  if (clip.all) {
    rects.push_back(area);
    return rects;
  }
  // Rectangles still growing downwards, by their left and right.
  std::map<std::pair<int32_t, int32_t>, size_t> growing;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    std::map<std::pair<int32_t, int32_t>, size_t> next;
    const auto [runs, count] = clip.Row(y);
    for (size_t k = 0; k < count; ++k) {
      const int32_t l = std::max<int32_t>(runs[k].first, area.left), r = std::min<int32_t>(runs[k].second, area.right);
      if (l >= r) continue;
      auto it = growing.find({l, r});
      if (it != growing.end()) {
        ++rects[it->second].bottom;
        next[{l, r}] = it->second;
      } else {
        rects.push_back(RECTL{l, y, r, y + 1});
        next[{l, r}] = rects.size() - 1;
      }
    }
    growing = std::move(next);
  }
  return rects;
}

// Replaces the whole clip, path included. Its rows are held within the page, while its columns are
// kept as given.
void PageCanvas::SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  clip = DeviceClip{};
  clip.all = false;
  clip.within = RECTL{left, std::max(top, 0), right, std::min(bottom, height_)};
  clip.sides = {left, right};
}

void PageCanvas::SetClipPath(std::vector<raster::Polyline> figures) {
  clip = DeviceClip{};
  clip.all = false;
  // The page it is set on bounds it, whichever page it is carried to.
  clip.within = page_bounds();
  clip.path = std::make_shared<const std::vector<raster::Polyline>>(std::move(figures));
  MakeClipRows();
}

// Rasterises the clip path with winding fill over the band's rows within the clip, into runs per
// row. first[y - top] indexes row y's first run and first[y - top + 1] its end, so first has one
// entry more than the band has rows. If a charge fails, the clip holds no runs.
void PageCanvas::MakeClipRows() {
  clip.top = band_top_;
  clip.first.assign(static_cast<size_t>(band_bottom_ - band_top_) + 1, 0);
  clip.runs.clear();
  const RECTL rows{clip.within.left, std::max(clip.within.top, band_top_), clip.within.right,
                   std::min(clip.within.bottom, band_bottom_)};
  std::vector<raster::Span> spans;
  if (rows.top < rows.bottom && Spend(kWorkEdgeRow * EdgeRows(*clip.path, rows, 0))) {
    raster::FillSpans(*clip.path, true, rows, &spans);
  }
  if (!Spend(spans.size())) spans.clear();
  // The rasteriser gives its spans in order already.
  const auto before = [](const raster::Span& a, const raster::Span& b) {
    return a.y != b.y ? a.y < b.y : a.left < b.left;
  };
  if (!std::is_sorted(spans.begin(), spans.end(), before)) std::sort(spans.begin(), spans.end(), before);
  clip.runs.reserve(spans.size());
  size_t row = 0;  // rows before `row` have their first run set
  for (const raster::Span& s : spans) {
    if (s.y < rows.top || s.y >= rows.bottom || s.left >= s.right) continue;
    const size_t y = static_cast<size_t>(s.y - band_top_);
    // The row cursor having passed y means an earlier span on this row was kept, so this one may
    // join it when it overlaps or touches.
    const bool same_row = row == y + 1;
    for (; row <= y; ++row) clip.first[row] = static_cast<uint32_t>(clip.runs.size());
    if (same_row && s.left <= clip.runs.back().second) {
      clip.runs.back().second = std::max(clip.runs.back().second, s.right);
    } else {
      clip.runs.emplace_back(s.left, s.right);
    }
  }
  // Rows after the last span, or every row when there are none, get empty ranges.
  for (; row < clip.first.size(); ++row) clip.first[row] = static_cast<uint32_t>(clip.runs.size());
}

}  // namespace tplxrender
