// The walk over a decoded stream: pages from their page-start to their
// page-end record, the state records, rectangles, clip spans and paths.
// Records are read from their own bytes (the decoder keeps them); the
// decoder's findings decide where a damaged stream stops.
#include "page_render.h"

#include "page_sheet.h"
#include "png_file.h"

#include <algorithm>
#include <cmath>

#include "record_sequence.h"
#include "render_state.h"

namespace tplxrender {

namespace raster = standin::raster;
using tplxstream::Entry;
using tplxstream::EntryKind;

namespace {

constexpr uint8_t kRectFill = 1;
constexpr uint8_t kRectClip = 5;
constexpr uint8_t kRectClipAlt = 6;
constexpr uint8_t kColourBackground = 0x08;
constexpr uint8_t kColourThird = 0x10;
constexpr uint8_t kBrushRgb24 = 0x01;
constexpr uint8_t kBrushPattern = 0x80;
constexpr uint8_t kOpaque = 2;
constexpr uint8_t kSpanWide = 0x10;
constexpr uint8_t kPathModeMask = 0x07;
constexpr uint8_t kPathClosed = 0x08;
constexpr size_t kPathHeadSize = 28;
constexpr int kFix = 16;  // 28.4 fixed point
// The most bytes of page rows drawn at once: a page larger than this is
// drawn band by band, each band's records replayed from the page's start,
// and its picture's rows are handed on in groups of about as many bytes.
constexpr uint64_t kBandBytes = 16ull << 20;
// What a page holds while it is drawn, at most: a band of its printable
// area's rows (kBandBytes, or the rows one row of the picture covers when
// they are more), with the clip's runs of the band's rows; the picture's
// rows go to the sink as they are made. A page past it is refused before
// anything is allocated for it.
constexpr uint64_t kLargestPageBytes = 500'000'000ull;
constexpr uint64_t kBytesPerPixel = 4;
// The colour of a band's pixel: its high byte is the raster core's own.
constexpr uint32_t kColourMask = 0xFFFFFF;
// The most pixels of a picture ScalePicture makes, held whole.
constexpr uint64_t kLargestWholePicture = kLargestPageBytes / kBytesPerPixel;

enum PathMode { kStroke = 0, kFillAlternate, kFillWinding, kFillAlternateStroke, kFillWindingStroke, kClip };

uint32_t Rgb(const std::vector<uint8_t>& r, size_t k) {
  return (uint32_t{r[k]} << 16) | (uint32_t{r[k + 1]} << 8) | r[k + 2];
}

// A record shorter than its fixed part would have been an error of the
// decoder; these checks keep a reader of the bytes safe all the same.
bool Has(const std::vector<uint8_t>& r, size_t n) { return r.size() >= n; }

void SetColour(PageCanvas& c, const std::vector<uint8_t>& r) {
  if (!Has(r, 8)) return;
  c.colour_flags = r[2];
  size_t k = 4;
  c.fg = Rgb(r, k);
  k += 3;
  if ((r[2] & kColourBackground) && Has(r, k + 3)) {
    c.bg = Rgb(r, k);
    k += 3;
  }
  if ((r[2] & kColourThird) && Has(r, k + 3)) c.third = Rgb(r, k);
}

void SetBrush(PageCanvas& c, const std::vector<uint8_t>& r) {
  const uint8_t flags = r[1];
  const uint32_t side = r[2];
  const uint16_t count = U16(r, 4);
  c.brush = DeviceBrush{};
  if (!(flags & kBrushPattern) && count == 0) return;
  const bool colour = (flags & kBrushRgb24) != 0;
  const uint64_t wanted = colour ? uint64_t{side} * side * 3 : uint64_t{side} * side / 8;
  if (side == 0 || side % 8 != 0 || count != wanted || !Has(r, 6 + count)) {
    c.Undrawn("brush: pattern of an unknown form (drawn solid)");
    return;
  }
  c.brush.pattern = true;
  c.brush.colour = colour;
  c.brush.side = side;
  c.brush.bits.assign(r.begin() + 6, r.begin() + 6 + count);
}

void DrawRectangle(PageCanvas& c, const std::vector<uint8_t>& r) {
  const uint8_t kind = r[2];
  const int32_t left = I32(r, 8), top = I32(r, 12), right = I32(r, 16), bottom = I32(r, 20);
  if (kind == kRectClip || kind == kRectClipAlt) {
    c.SetClipRect(left, top, right, bottom);
  } else if (kind == kRectFill) {
    c.FillRect(left, top, right, bottom, Paint{true, c.fg});
  } else {
    c.Undrawn("rectangle: unknown kind");
  }
}

// Span record: the region's spans painted with the brush.
void DrawSpans(PageCanvas& c, const std::vector<uint8_t>& r) {
  const bool wide = (r[2] & kSpanWide) != 0;
  const size_t size = wide ? 12 : 6;
  std::vector<raster::Span> spans;
  for (size_t k = 24; k + size <= r.size(); k += size) {
    const int32_t y = wide ? I32(r, k) : I16(r, k);
    const int32_t left = wide ? I32(r, k + 4) : I16(r, k + 2);
    const int32_t right = wide ? I32(r, k + 8) : I16(r, k + 4);
    spans.push_back(raster::Span{y, left, right + 1});
  }
  c.PaintSpans(spans, Paint{true, c.fg});
}

}  // namespace

uint64_t EdgeRows(const std::vector<raster::Polyline>& figures, const RECTL& bounds, int64_t reach) {
  uint64_t rows = 0;
  for (const raster::Polyline& f : figures) {
    for (size_t i = 0; i < f.points.size(); ++i) {
      // Every edge, the closing one too: a fill closes each figure.
      const POINTFIX& a = f.points[i];
      const POINTFIX& b = f.points[(i + 1) % f.points.size()];
      const int64_t top = std::max<int64_t>(bounds.top, (int64_t{std::min(a.y, b.y)} >> 4) - reach);
      const int64_t bottom = std::min<int64_t>(bounds.bottom, (int64_t{std::max(a.y, b.y)} >> 4) + 1 + reach);
      rows += 1 + static_cast<uint64_t>(std::max<int64_t>(bottom - top, 0));
    }
  }
  return rows;
}

bool PathFigures(const std::vector<uint8_t>& r, size_t from, int32_t dx, int32_t dy, bool closed,
                 std::vector<raster::Polyline>* figures) {
  size_t k = from;
  while (k < r.size()) {
    if (r.size() - k < 12) return false;
    const uint32_t count = U32(r, k);
    raster::Polyline line;
    line.closed = closed;
    line.points.push_back(POINTFIX{I32(r, k + 4) + dx, I32(r, k + 8) + dy});
    k += 12;
    for (uint32_t i = 0; i < count; ++i) {
      if (r.size() - k < 4) return false;
      const uint32_t kind = U32(r, k);
      if (kind == 0 && r.size() - k >= 12) {
        line.points.push_back(POINTFIX{I32(r, k + 4) + dx, I32(r, k + 8) + dy});
        k += 12;
      } else if (kind == 1 && r.size() - k >= 28) {
        const POINTFIX from_point = line.points.back();
        raster::FlattenBezier(from_point, POINTFIX{I32(r, k + 4) + dx, I32(r, k + 8) + dy},
                              POINTFIX{I32(r, k + 12) + dx, I32(r, k + 16) + dy},
                              POINTFIX{I32(r, k + 20) + dx, I32(r, k + 24) + dy}, &line.points);
        k += 28;
      } else {
        return false;
      }
    }
    figures->push_back(std::move(line));
  }
  return true;
}

namespace {

// The part [*from, *to] (0 to 1 along it) of the line (x0, y0)-(x1, y1)
// that lies within the rectangle; false when none does.
bool ClipLine(double x0, double y0, double x1, double y1, double left, double top, double right, double bottom,
              double* from, double* to) {
  const double p[4] = {x0 - x1, x1 - x0, y0 - y1, y1 - y0};
  const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  double t0 = 0, t1 = 1;
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
  }
  *from = t0;
  *to = t1;
  return t0 <= t1;
}

// Where a styled pen's walk along a line stood: at the line's start, and
// every kDashMarkSteps steps along it.
constexpr uint32_t kDashMarkSteps = 32;

// The dashes of a styled pen: the figures cut into the pieces where the
// style mask's bits (from bit 31 down, each style_unit pixels long) are
// set, the pattern starting phase / 32 of its length in. Steps are taken
// only where a line comes near the page (within the pen's reach and two of
// its patterns): the parts of a line further off are passed over whole,
// the pattern carried on by their length, and end the dash they cut.
// The first band that strokes a record walks every line near the page and
// marks where the walk stood (DashMark); the bands after it walk only the
// part of each line near their own rows (a miter's spike included), from
// the mark before it, so that a line's steps are walked about once a page
// and each band's dashes are, where they paint, those of the whole page.
// Each step is spent; none is taken when the page has not that much work
// left.
std::vector<raster::Polyline> Dashes(PageCanvas& c, const uint8_t* record, const std::vector<raster::Polyline>& figures,
                                     const LineAttributes& line, int64_t reach) {
  std::vector<raster::Polyline> dashes;
  const double unit = std::max<uint32_t>(line.style_unit, 1);
  const double period = 32 * unit;
  const RECTL page = c.page_bounds();
  const double margin = double(reach) + 2 * period + 2;
  const auto near = [&](double x0, double y0, double x1, double y1, double* from, double* to) {
    return ClipLine(x0, y0, x1, y1, page.left - margin, page.top - margin, page.right + margin, page.bottom + margin,
                    from, to);
  };
  const RECTL band = c.bounds();
  const double spike = line.join == 2 ? std::max(1.0, line.miter_limit / 256.0) * line.width : 0;
  // What can paint in the band's rows lies within the pen's reach of them,
  // or a miter's spike.
  const double band_top = band.top - reach - spike - 2, band_bottom = band.bottom + reach + spike + 2;
  // The part [*t_in, *t_out] of a line near the band's rows; false for none.
  const auto near_band = [&](double y0, double y1, double* t_in, double* t_out) {
    if (std::max(y0, y1) < band_top || std::min(y0, y1) > band_bottom) return false;
    *t_in = 0;
    *t_out = 1;
    if (y1 != y0) {
      const double ta = (band_top - y0) / (y1 - y0), tb = (band_bottom - y0) / (y1 - y0);
      *t_in = std::clamp(std::min(ta, tb), 0.0, 1.0);
      *t_out = std::clamp(std::max(ta, tb), 0.0, 1.0);
    }
    return true;
  };
  const std::shared_ptr<const std::vector<DashMark>> marks = c.FindDashMarks(record);
  std::vector<std::vector<POINTFIX>> lines;
  double steps = 0;
  for (const raster::Polyline& f : figures) {
    std::vector<POINTFIX> points = f.points;
    if (f.closed && !points.empty()) points.push_back(points.front());
    for (size_t i = 1; i < points.size(); ++i) {
      const double x0 = points[i - 1].x / double(kFix), y0 = points[i - 1].y / double(kFix);
      const double x1 = points[i].x / double(kFix), y1 = points[i].y / double(kFix);
      double from = 0, to = 0, t_in = 0, t_out = 1;
      if ((marks == nullptr || near_band(y0, y1, &t_in, &t_out)) && near(x0, y0, x1, y1, &from, &to)) {
        steps += std::max(0.0, std::min(to, t_out) - std::max(from, t_in)) * std::hypot(x1 - x0, y1 - y0) / unit + 2 +
                 (marks != nullptr ? kDashMarkSteps : 0);
      }
    }
    lines.push_back(std::move(points));
  }
  if (!c.Spend(kWorkPenStep * static_cast<uint64_t>(std::min(steps, 1e17)))) return dashes;
  std::vector<DashMark> made;
  const auto bit_on = [&](double along) {
    const double at = std::fmod(along, period);
    const int bit = std::min(31, static_cast<int>(at / unit));
    return ((line.style_mask >> (31 - bit)) & 1) != 0;
  };
  size_t next_mark = 0;  // the first of the marks not yet passed
  uint32_t k = 0;        // the line's place among all the figures' lines
  for (const std::vector<POINTFIX>& points : lines) {
    double along = line.phase * period / 32;
    raster::Polyline current;
    const auto end_dash = [&]() {
      if (current.points.empty()) return;
      dashes.push_back(std::move(current));
      current = raster::Polyline{};
    };
    for (size_t i = 1; i < points.size(); ++i, ++k) {
      const double x0 = points[i - 1].x / double(kFix), y0 = points[i - 1].y / double(kFix);
      const double x1 = points[i].x / double(kFix), y1 = points[i].y / double(kFix);
      const double length = std::hypot(x1 - x0, y1 - y0);
      // Where this band's walk of the line starts (a mark of the first
      // band's walk) and how far along the line it goes.
      double limit = length;
      const DashMark* resume = nullptr;
      if (marks != nullptr) {
        while (next_mark < marks->size() && (*marks)[next_mark].line < k) ++next_mark;
        if (next_mark == marks->size() || (*marks)[next_mark].line != k) return {};
        resume = &(*marks)[next_mark];
        double t_in = 0, t_out = 1;
        if (!near_band(y0, y1, &t_in, &t_out)) {
          end_dash();
          continue;
        }
        for (size_t m = next_mark + 1; m < marks->size() && (*marks)[m].line == k && (*marks)[m].done <= t_in * length;
             ++m) {
          resume = &(*marks)[m];
        }
        limit = t_out * length;
        along = (*marks)[next_mark].along;
      } else {
        made.push_back(DashMark{k, along, 0});
      }
      double from = 0, to = 0;
      if (!near(x0, y0, x1, y1, &from, &to)) {
        end_dash();
        along += length;
        continue;
      }
      double done = 0;
      if (resume != nullptr && resume != &(*marks)[next_mark]) {
        end_dash();
        along = resume->along;
        done = resume->done;
      } else if (from > 0) {
        end_dash();
        done = from * length;
        along += done;
      }
      const double stop = to < 1 ? to * length : length;
      for (uint32_t n = 0; done < stop && done <= limit; ++n) {
        if (marks == nullptr && n != 0 && n % kDashMarkSteps == 0) made.push_back(DashMark{k, along, done});
        const double at = std::fmod(along, period);
        const double to_edge = unit - std::fmod(at, unit);
        const double step = std::min(to_edge, length - done);
        const bool on = bit_on(along + 1e-9);
        const auto point = [&](double t) {
          return POINTFIX{static_cast<FIX>(std::lround((x0 + (x1 - x0) * t) * kFix)),
                          static_cast<FIX>(std::lround((y0 + (y1 - y0) * t) * kFix))};
        };
        if (on) {
          if (current.points.empty()) current.points.push_back(point(done / length));
          current.points.push_back(point((done + step) / length));
        } else {
          end_dash();
        }
        done += step;
        along += step;
      }
      if (done < stop) {
        // The walk stopped short where the line leaves the band's reach: a
        // dash goes no further, and the next line's walk starts from its
        // own mark.
        end_dash();
        continue;
      }
      if (to < 1) {
        end_dash();
        along += length - done;
      }
    }
    end_dash();
  }
  if (marks == nullptr) c.KeepDashMarks(record, std::make_shared<const std::vector<DashMark>>(std::move(made)));
  return dashes;
}

void Stroke(PageCanvas& c, const uint8_t* record, const std::vector<raster::Polyline>& figures, uint32_t colour,
            const RECTL& bounds) {
  // A pen covers its width's rows on either side of each line.
  const int64_t reach = c.line.width <= 1 ? 1 : c.line.width / 2 + 1;
  const std::vector<raster::Polyline> lines =
      c.line.style_mask == 0xFFFFFFFF ? figures : Dashes(c, record, figures, c.line, reach);
  if (!c.Spend(kWorkEdgeRow * EdgeRows(lines, bounds, reach))) return;
  std::vector<raster::Span> spans;
  if (c.line.width <= 1) {
    raster::CosmeticSpans(lines, bounds, &spans);
  } else {
    raster::StrokeStyle style;
    style.width = c.line.width;
    style.join = c.line.join == 1 ? JOIN_BEVEL : c.line.join == 2 ? JOIN_MITER : JOIN_ROUND;
    style.endCap = c.line.cap == 1 ? ENDCAP_BUTT : c.line.cap == 2 ? ENDCAP_SQUARE : ENDCAP_ROUND;
    style.miterLimit = std::max(1.0, c.line.miter_limit / 256.0);
    raster::WideSpans(lines, style, bounds, &spans);
  }
  c.PaintSpans(spans, Paint{false, colour});
}

}  // namespace

void DrawPath(PageCanvas& c, const std::vector<uint8_t>& r) {
  if (!Has(r, kPathHeadSize)) return;
  const uint8_t flags = r[2];
  const int mode = flags & kPathModeMask;
  std::vector<raster::Polyline> figures;
  if (!PathFigures(r, kPathHeadSize, 0, 0, (flags & kPathClosed) != 0, &figures)) {
    c.Undrawn("path: malformed body");
    return;
  }
  const RECTL bounds = c.bounds();
  if (mode == kClip) {
    c.SetClipPath(std::move(figures));
    return;
  }
  if (mode > kClip) {
    c.Undrawn("path: unknown mode");
    return;
  }
  if (mode != kStroke && c.Spend(kWorkEdgeRow * EdgeRows(figures, bounds, 0))) {
    std::vector<raster::Span> spans;
    const bool winding = mode == kFillWinding || mode == kFillWindingStroke;
    raster::FillSpans(figures, winding, bounds, &spans);
    c.PaintSpans(spans, Paint{true, c.fg});
  }
  if (mode == kStroke) Stroke(c, r.data(), figures, c.fg, bounds);
  if (mode == kFillAlternateStroke || mode == kFillWindingStroke) Stroke(c, r.data(), figures, c.third, bounds);
}

namespace {

// What an entry of the stream was, for the walk over pages.
enum class Step { kGoOn, kPageStart, kPageEnd, kStop };

// How an entry is taken in: outside a page (a drawing record is counted as
// drawn nowhere), in the pass that finds a page's end and sheet (drawing
// records are passed over), drawing into the canvas's band, or taking in
// only the state a page's drawing records leave (fonts, downloaded glyphs,
// clips) for a page that is not drawn, so that the pages after it are.
enum class Pass { kOutside, kScan, kDraw, kState };

// The state a drawing record leaves, without drawing it.
void TakeDrawingState(PageCanvas& c, const std::vector<uint8_t>& r) {
  const uint8_t op = r[0];
  if (op == tplxstream::kOpRectangle) {
    if (Has(r, 24) && (r[2] == kRectClip || r[2] == kRectClipAlt)) DrawRectangle(c, r);
  } else if (op == tplxstream::kOpPath || op == tplxstream::kOpPathBezier) {
    if (Has(r, kPathHeadSize) && (r[2] & kPathModeMask) == kClip) DrawPath(c, r);
  } else if (op != tplxstream::kOpClipSpans && op != tplxstream::kOpImage) {
    TakeTextState(c, r);
  }
}

// The walk's own state beside the canvas's: the sheet the PJL lines name
// and whether the walk is going through a damaged records block.
struct WalkState {
  SheetState sheet;
  // A records block cut or damaged leaves its whole records drawable: the
  // walk goes on through them and stops at the first record (or other
  // entry) that is damaged itself.
  bool in_damaged_block = false;
};

Step TakeEntry(const Entry& e, Pass pass, PageCanvas& canvas, WalkState& walk, RenderOutcome& outcome) {
  const auto error = std::find_if(e.issues.begin(), e.issues.end(), [](const tplxstream::Issue& i) {
    return i.severity == tplxstream::Severity::kError;
  });
  if (error != e.issues.end()) {
    outcome.damaged = true;
    outcome.damage_offset = error->offset;
    outcome.damage = error->message;
    if (e.kind == EntryKind::kBlock && e.code == tplxstream::kBlockRecords && !walk.in_damaged_block) {
      walk.in_damaged_block = true;
      return Step::kGoOn;
    }
    return Step::kStop;
  }
  if (walk.in_damaged_block && e.kind != EntryKind::kRecord && e.kind != EntryKind::kSubpath) return Step::kStop;
  if (e.kind == EntryKind::kPjlLine) {
    if (const std::string* text = tplxstream::FindField(e, "text")) ReadSheetLine(*text, &walk.sheet);
    return Step::kGoOn;
  }
  if (e.kind != EntryKind::kRecord || e.record.empty()) return Step::kGoOn;
  const std::vector<uint8_t>& r = e.record;
  const uint8_t op = r[0];
  if (op == tplxstream::kOpPageStart) return Step::kPageStart;
  if (op == tplxstream::kOpPageEnd) return Step::kPageEnd;
  // The state records hold between pages too; drawing needs a page.
  switch (op) {
    case tplxstream::kOpColour: SetColour(canvas, r); return Step::kGoOn;
    case tplxstream::kOpRop: canvas.rop3 = r[1]; return Step::kGoOn;
    case tplxstream::kOpBackgroundMode: canvas.opaque = r[1] == kOpaque; return Step::kGoOn;
    case tplxstream::kOpLineWidth:
      canvas.line.style_unit = r[1];
      canvas.line.width = std::max<uint32_t>(U16(r, 2), 1);
      canvas.line.style_mask = U32(r, 4);
      return Step::kGoOn;
    case tplxstream::kOpLineStylePhase: canvas.line.phase = r[1]; return Step::kGoOn;
    case tplxstream::kOpLineEndCap: canvas.line.cap = r[1]; return Step::kGoOn;
    case tplxstream::kOpLineJoin:
      canvas.line.join = r[1];
      canvas.line.miter_limit = U32(r, 4);
      return Step::kGoOn;
    case tplxstream::kOpClipReset: canvas.clip = DeviceClip{}; return Step::kGoOn;
    case tplxstream::kOpBrush: SetBrush(canvas, r); return Step::kGoOn;
    default: break;
  }
  if (pass == Pass::kScan) return Step::kGoOn;
  if (pass == Pass::kState) {
    TakeDrawingState(canvas, r);
    return Step::kGoOn;
  }
  if (pass == Pass::kOutside || !canvas.open()) {
    canvas.Undrawn("drawing record outside a page");
    return Step::kGoOn;
  }
  switch (op) {
    case tplxstream::kOpRectangle: DrawRectangle(canvas, r); break;
    case tplxstream::kOpPathBezier:
    case tplxstream::kOpPath: DrawPath(canvas, r); break;
    case tplxstream::kOpClipSpans: DrawSpans(canvas, r); break;
    case tplxstream::kOpImage: DrawImage(canvas, r); break;
    default: DrawText(canvas, r); break;
  }
  return Step::kGoOn;
}


// The sheet's picture at the asked resolution, made from the printable
// area's rows band by band: each pixel the mean of the sheet's pixels it
// covers (the margins white), or the nearest pixel when enlarging. It holds
// none of the picture's rows: each group of them is made into rows the
// caller holds.
class SheetScaler {
 public:
  SheetScaler(const SheetPlace& place, int32_t area_width, int32_t area_height, double sx, double sy)
      : place_(place), area_width_(area_width), area_height_(area_height), sx_(sx), sy_(sy) {
    width_ = static_cast<int32_t>(std::max(1.0, std::ceil(place_.width / sx_)));
    height_ = static_cast<int32_t>(std::max(1.0, std::ceil(place_.height / sy_)));
    columns_.resize(static_cast<size_t>(width_));
    for (int32_t ox = 0; ox < width_; ++ox) {
      Range(ox, sx_, place_.width, &columns_[static_cast<size_t>(ox)].first, &columns_[static_cast<size_t>(ox)].second);
    }
  }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // The printable area's rows that the picture's rows [from, to) cover,
  // [*top, *bottom); false when they cover none (they lie in a margin).
  bool AreaRows(int32_t from, int32_t to, int32_t* top, int32_t* bottom) const {
    int32_t first0, first1, last0, last1;
    Range(from, sy_, place_.height, &first0, &first1);
    Range(to - 1, sy_, place_.height, &last0, &last1);
    *top = std::max(first0 - place_.top, 0);
    *bottom = std::min(last1 - place_.top, area_height_);
    return *top < *bottom;
  }

  // The picture's rows [from, to) into out (white already, width() pixels
  // a row) from a band of the area's rows that starts at the area's row
  // band_top and holds every row they cover.
  void Fill(int32_t from, int32_t to, const Picture& band, int32_t band_top, const SheetState& sheet, uint32_t* out) const {
    if (sx_ == 1.0 && sy_ == 1.0) {
      // At the stream's resolution the band's rows are copied onto the sheet.
      for (int32_t oy = from; oy < to; ++oy) {
        const int32_t by = oy - place_.top - band_top;
        if (oy - place_.top < 0 || oy - place_.top >= area_height_ || by < 0 || by >= band.height) continue;
        uint32_t* row = out + static_cast<size_t>(oy - from) * width_ + place_.left;
        const uint32_t* in = band.pixels.data() + static_cast<size_t>(by) * band.width;
        for (int32_t x = 0; x < area_width_; ++x) row[x] = SheetColour(sheet, in[x] & kColourMask);
      }
      return;
    }
    // Each picture pixel sums the sheet's pixels it covers, row by row of
    // the sheet: the area's pixels from the band, the margins' white.
    std::vector<uint64_t> red(static_cast<size_t>(width_)), green(red.size()), blue(red.size());
    for (int32_t oy = from; oy < to; ++oy) {
      int32_t y0, y1;
      Range(oy, sy_, place_.height, &y0, &y1);
      std::fill(red.begin(), red.end(), 0);
      std::fill(green.begin(), green.end(), 0);
      std::fill(blue.begin(), blue.end(), 0);
      for (int32_t y = y0; y < y1; ++y) {
        const int32_t by = y - place_.top - band_top;
        const bool in_rows = y - place_.top >= 0 && y - place_.top < area_height_ && by >= 0 && by < band.height;
        const uint32_t* in = in_rows ? band.pixels.data() + static_cast<size_t>(by) * band.width : nullptr;
        for (int32_t ox = 0; ox < width_; ++ox) {
          const auto [x0, x1] = columns_[static_cast<size_t>(ox)];
          // The columns of the area within [x0, x1); the others are white.
          const int32_t a0 = in != nullptr ? std::clamp(x0 - place_.left, 0, area_width_) : 0;
          const int32_t a1 = in != nullptr ? std::clamp(x1 - place_.left, 0, area_width_) : 0;
          const uint64_t white = static_cast<uint64_t>(x1 - x0) - static_cast<uint64_t>(std::max(a1 - a0, 0));
          uint64_t r = white * 0xFF, g = white * 0xFF, b = white * 0xFF;
          for (int32_t ax = a0; ax < a1; ++ax) {
            const uint32_t p = sheet.grey ? SheetColour(sheet, in[ax] & kColourMask) : in[ax] & kColourMask;
            r += p >> 16;
            g += (p >> 8) & 0xFF;
            b += p & 0xFF;
          }
          red[static_cast<size_t>(ox)] += r;
          green[static_cast<size_t>(ox)] += g;
          blue[static_cast<size_t>(ox)] += b;
        }
      }
      uint32_t* row = out + static_cast<size_t>(oy - from) * width_;
      for (int32_t ox = 0; ox < width_; ++ox) {
        const auto [x0, x1] = columns_[static_cast<size_t>(ox)];
        const uint64_t n = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
        const size_t k = static_cast<size_t>(ox);
        row[ox] = static_cast<uint32_t>((((red[k] + n / 2) / n) << 16) | (((green[k] + n / 2) / n) << 8) |
                                        ((blue[k] + n / 2) / n));
      }
    }
  }

 private:
  // The sheet's pixels [*from, *to) along one axis that picture pixel o
  // covers: at least one, within the sheet.
  static void Range(int32_t o, double s, int32_t limit, int32_t* from, int32_t* to) {
    *from = std::min(limit - 1, static_cast<int32_t>(std::floor(o * s)));
    *to = std::min(limit, std::max(*from + 1, static_cast<int32_t>(std::floor((o + 1) * s))));
  }

  SheetPlace place_;
  int32_t area_width_;
  int32_t area_height_;
  double sx_;
  double sy_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<std::pair<int32_t, int32_t>> columns_;
};

// The picture's scale: sheet pixels a picture pixel along each axis (1 at
// the stream's own resolution).
void ScaleOf(uint32_t xres, uint32_t yres, uint32_t dpi, double* sx, double* sy) {
  const bool same = dpi == 0 || xres == 0 || yres == 0 || (dpi == xres && dpi == yres);
  *sx = same ? 1.0 : double(xres) / dpi;
  *sy = same ? 1.0 : double(yres) / dpi;
}

// A page as it is drawn: its printable area (the page-start record's
// size), its sheet at the stream's resolution (the sheet the job's PJL
// names with the area placed on it, or the area alone), and its picture
// (the sheet at the resolution asked for).
struct PageSize {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t xres = 0;
  uint32_t yres = 0;
  uint32_t dpi = 0;  // the picture's resolution asked for; 0: the stream's
  double sheet_width = 0;
  double sheet_height = 0;
  SheetPlace place;  // the sheet and where the area lies on it; set only when sheet_fits
  double sx = 1;
  double sy = 1;
  double picture_width = 0;
  double picture_height = 0;
  bool sheet_fits = false;  // the sheet stays within kLargestPicturePixels
  bool rows_fit = false;    // the area's band alone stays within kLargestPageBytes
};

// The bytes of a page's band: at least the area's rows that one row of the
// picture covers.
double RowBytes(uint32_t width, uint32_t height, double sy) {
  const double band_rows = std::min(double(height), std::max(1.0, std::ceil(sy)));
  return std::max(double(kBandBytes), band_rows * width * kBytesPerPixel);
}

// The page's scale and picture at dpi (0: the stream's resolution), and
// whether its band's rows fit then.
void PictureAt(PageSize* size, uint32_t dpi) {
  size->dpi = dpi;
  ScaleOf(size->xres, size->yres, dpi, &size->sx, &size->sy);
  size->rows_fit = RowBytes(size->width, size->height, size->sy) <= double(kLargestPageBytes);
  size->picture_width = std::max(1.0, std::ceil(size->sheet_width / size->sx));
  size->picture_height = std::max(1.0, std::ceil(size->sheet_height / size->sy));
}

PageSize SizeOfPage(uint32_t w, uint32_t h, uint32_t xres, uint32_t yres, const SheetState& sheet, uint32_t dpi) {
  PageSize size;
  size.width = w;
  size.height = h;
  size.xres = xres;
  size.yres = yres;
  size.sheet_width = w;
  size.sheet_height = h;
  // A sheet past the bound is not placed: its sides may pass an int32_t,
  // and what it is placed on would pass the bound too.
  if (double(w) * h <= double(kLargestPicturePixels)) {
    size.place = PlaceOnSheet(sheet, xres, yres, static_cast<int32_t>(w), static_cast<int32_t>(h));
    size.sheet_width = size.place.width;
    size.sheet_height = size.place.height;
    size.sheet_fits = size.sheet_width * size.sheet_height <= double(kLargestPicturePixels);
  }
  PictureAt(&size, dpi);
  return size;
}

// The pixels of the pictures made of a page: its sheet at the stream's
// resolution, which the page is drawn at (and then walked pixel by pixel
// when the picture is at another resolution), and that picture, each of
// whose pixels is made and written.
double PicturePixels(const PageSize& size) {
  const bool scaled = size.sx != 1.0 || size.sy != 1.0;
  return (scaled ? size.sheet_width * size.sheet_height : 0.0) + size.picture_width * size.picture_height;
}

// The work a page may do (kPageWorkPerPixel times the pixels of its pictures).
double PageWork(const PageSize& size) { return double(kPageWorkPerPixel) * PicturePixels(size); }

// Whether the page's picture at its resolution is drawn: its band's rows
// within kLargestPageBytes, the picture within kLargestPicturePixels and a
// PNG file's side.
bool PictureFits(const PageSize& size) {
  return size.rows_fit && size.picture_width <= kLargestPngSide && size.picture_height <= kLargestPngSide &&
         size.picture_width * size.picture_height <= double(kLargestPicturePixels);
}

// The highest resolution below the one asked for at which the page's
// picture is drawn, or 0 for none (a sheet that is not drawn at any).
uint32_t DpiThatFits(const PageSize& size) {
  if (!size.sheet_fits) return 0;
  PageSize at = size;
  const uint32_t asked = size.dpi != 0 ? size.dpi : std::max(size.xres, size.yres);
  if (asked <= 1) return 0;
  // The scale that brings the picture within both bounds, then down a
  // resolution at a time past the rounding of its sides.
  const double pixels = size.picture_width * size.picture_height;
  const double scale = std::min({1.0, std::sqrt(double(kLargestPicturePixels) / pixels),
                                 kLargestPngSide / size.picture_width, kLargestPngSide / size.picture_height});
  const uint32_t first = std::min<uint32_t>(asked - 1, static_cast<uint32_t>(asked * scale));
  for (uint32_t dpi = first; dpi >= 1; --dpi) {
    PictureAt(&at, dpi);
    if (PictureFits(at)) return dpi;
  }
  return 0;
}

std::string Pixels(double width, double height) {
  return std::to_string(static_cast<uint64_t>(width)) + " x " + std::to_string(static_cast<uint64_t>(height)) +
         " pixels";
}

// Why a page is not drawn at all (its sheet or picture passes
// kLargestPicturePixels, what it would hold passes kLargestPageBytes, or
// its picture passes a PNG file's side), or empty. Each refusal of the
// picture gives a --dpi at which it is drawn, where there is one.
std::string PageRefusal(int number, const PageSize& size) {
  const std::string page = "page " + std::to_string(number);
  const bool scaled = size.sx != 1.0 || size.sy != 1.0;
  const std::string picture = page + " at " + std::to_string(size.dpi != 0 ? size.dpi : size.xres) +
                              " dpi would be a picture of " + Pixels(size.picture_width, size.picture_height);
  const std::string most = std::to_string(kLargestPicturePixels) + " pixels the renderer draws for a page";
  if (!size.sheet_fits) {
    // The page is drawn at its own resolution whatever the picture's.
    return picture +
           (scaled ? " drawn from its sheet of " + Pixels(size.sheet_width, size.sheet_height) + " at its own " +
                         std::to_string(size.xres) + " dpi"
                   : std::string()) +
           ", more than the " + most + ": no --dpi draws it";
  }
  if (!size.rows_fit) {
    return page + " of " + std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels would take " +
           std::to_string(static_cast<uint64_t>(RowBytes(size.width, size.height, size.sy) / 1e6)) +
           " MB of rows to draw, more than the " + std::to_string(kLargestPageBytes / 1'000'000) +
           " MB the renderer holds for a page";
  }
  if (PictureFits(size)) return {};
  const uint32_t dpi = DpiThatFits(size);
  const std::string give = dpi != 0 ? ": give --dpi " + std::to_string(dpi) : ": no --dpi draws it";
  // A picture no PNG file can hold is not drawn only to be refused when it
  // is written.
  if (size.picture_width > kLargestPngSide || size.picture_height > kLargestPngSide) {
    return picture + ", more than the " + std::to_string(kLargestPngSide) + " pixels a side of a PNG file" + give;
  }
  return picture + ", more than the " + most + give;
}

// Why a page's drawing stopped where its records' work passed what its
// pictures allow.
std::string WorkRefusal(int number, const PageSize& size) {
  const bool scaled = size.sx != 1.0 || size.sy != 1.0;
  const std::string picture = Pixels(size.picture_width, size.picture_height) + " at " +
                              std::to_string(size.dpi != 0 ? size.dpi : size.xres) + " dpi";
  return "page " + std::to_string(number) + ": drawing its records takes more than " +
         std::to_string(kPageWorkPerPixel) + " times the pixels of " +
         (scaled ? "its sheet of " + Pixels(size.sheet_width, size.sheet_height) + " at its own " +
                       std::to_string(size.xres) + " dpi and its picture of " + picture
                 : "its picture of " + picture) +
         ", the most work the renderer does for a page (page not drawn)";
}

// The whole picture of each page, gathered from its rows for on_page.
class WholePictureSink : public PageRowSink {
 public:
  explicit WholePictureSink(const std::function<bool(RenderedPage&)>& on_page) : on_page_(on_page) {}
  bool Begin(const RenderedPage& page) override {
    page_ = page;
    page_.picture.pixels.assign(static_cast<size_t>(page.picture.width) * static_cast<size_t>(page.picture.height),
                                kWhite);
    return true;
  }
  bool Rows(int32_t first, int32_t count, const uint32_t* pixels) override {
    std::copy(pixels, pixels + static_cast<size_t>(count) * static_cast<size_t>(page_.picture.width),
              page_.picture.pixels.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(first) * page_.picture.width));
    return true;
  }
  bool End(const RenderedPage&) override {
    RenderedPage page = std::move(page_);
    page_ = RenderedPage{};
    return on_page_(page);
  }
  void Drop(const RenderedPage&) override { page_ = RenderedPage{}; }

 private:
  const std::function<bool(RenderedPage&)>& on_page_;
  RenderedPage page_;
};

}  // namespace

RenderOutcome RenderStream(const tplxstream::DecodedStream& stream,
                           const std::function<bool(RenderedPage&)>& on_page) {
  return RenderStream(stream, RenderOptions{}, on_page);
}

RenderOutcome RenderStream(const tplxstream::DecodedStream& stream, const RenderOptions& options,
                           const std::function<bool(RenderedPage&)>& on_page) {
  WholePictureSink sink(on_page);
  return RenderStream(stream, options, sink);
}

RenderOutcome RenderStream(const tplxstream::DecodedStream& stream, const RenderOptions& options,
                           PageRowSink& sink) {
  RenderOutcome outcome;
  PageCanvas canvas(outcome);
  WalkState walk;
  int number = 0;
  const std::vector<Entry>& entries = stream.entries;
  const uint64_t band_bytes = options.band_bytes != 0 ? options.band_bytes : kBandBytes;
  // The picture's rows of the group at hand; kept from group to group and
  // page to page.
  std::vector<uint32_t> rows;
  size_t i = 0;
  while (i < entries.size()) {
    const Step step = TakeEntry(entries[i], Pass::kOutside, canvas, walk, outcome);
    if (step == Step::kStop) break;
    if (step != Step::kPageStart) {
      ++i;
      continue;
    }
    const std::vector<uint8_t>& r = entries[i].record;
    ++i;
    const uint32_t w = U32(r, 4), h = U32(r, 8);
    const uint32_t xres = U16(r, 12), yres = U16(r, 14);
    if (w == 0 || h == 0) {
      canvas.Undrawn("page-start: page empty (page not drawn)");
      continue;
    }
    // The page's records run to its page-end record, the next page-start
    // record, the damage or the stream's end; a pass over them that draws
    // nothing finds where, and the sheet the page's PJL lines leave.
    const DeviceState start_state = canvas;
    const WalkState start_walk = walk;
    size_t end = i;
    Step last = Step::kGoOn;
    for (; end < entries.size(); ++end) {
      last = TakeEntry(entries[end], Pass::kScan, canvas, walk, outcome);
      if (last != Step::kGoOn) break;
    }
    const size_t next = last == Step::kPageEnd ? end + 1 : end;
    const SheetState sheet = walk.sheet;
    const PageSize size = SizeOfPage(w, h, xres, yres, sheet, options.dpi);
    ++number;
    // Each page has its own work and its own made images and glyphs.
    canvas.StartPage(static_cast<uint64_t>(std::min(PageWork(size), 1e19)));
    // A page not drawn still leaves the state its records set.
    const auto take_state = [&]() {
      static_cast<DeviceState&>(canvas) = start_state;
      walk = start_walk;
      canvas.CountUndrawn(false);
      canvas.OpenState(static_cast<int32_t>(std::min<uint32_t>(w, INT32_MAX)),
                       static_cast<int32_t>(std::min<uint32_t>(h, INT32_MAX)));
      for (size_t k = i; k < end; ++k) TakeEntry(entries[k], Pass::kState, canvas, walk, outcome);
      canvas.TakeBand();
      canvas.CountUndrawn(true);
    };
    std::string refused = PageRefusal(number, size);
    if (!refused.empty()) {
      outcome.refused.push_back(refused);
      take_state();
      if (last == Step::kStop) break;
      i = next;
      continue;
    }
    const int32_t width = static_cast<int32_t>(w), height = static_cast<int32_t>(h);

    RenderedPage page;
    page.number = number;
    page.xres = xres;
    page.yres = yres;
    page.complete = last == Step::kPageEnd || last == Step::kPageStart || !outcome.damaged;
    const SheetPlace place = size.place;
    page.sheet_left = place.left;
    page.sheet_top = place.top;
    const double sx = size.sx, sy = size.sy;
    const SheetScaler scaler(place, width, height, sx, sy);
    page.picture.width = scaler.width();
    page.picture.height = scaler.height();
    canvas.Spend(static_cast<uint64_t>(PicturePixels(size)));
    if (!sink.Begin(page)) {
      outcome.stopped = true;
      break;
    }
    const bool scaled = sx != 1.0 || sy != 1.0;
    const PreparedStamp stamp =
        PrepareStamp(sheet.stamp, scaled ? options.dpi : xres, scaled ? options.dpi : yres, scaler.width(), scaler.height());
    // The picture's rows in groups whose page rows fit in a band, and whose
    // own pixels take about as many bytes; each band replays the page's
    // records from the state at its start.
    const int32_t band_rows = static_cast<int32_t>(
        std::clamp<uint64_t>(band_bytes / (uint64_t{w} * kBytesPerPixel), 1, static_cast<uint64_t>(height)));
    const int32_t group_rows = static_cast<int32_t>(std::clamp<uint64_t>(
        band_bytes / (uint64_t(scaler.width()) * kBytesPerPixel), 1, static_cast<uint64_t>(scaler.height())));
    bool first_band = true;
    bool taken = true;
    for (int32_t from = 0; from < scaler.height() && !canvas.spent() && taken;) {
      int32_t to = from + 1, top = 0, bottom = 0;
      const bool drawn = scaler.AreaRows(from, to, &top, &bottom);
      while (to < scaler.height() && to - from < group_rows && scaler.AreaRows(from, to + 1, &top, &bottom) == drawn &&
             (!drawn || bottom - top <= band_rows)) {
        ++to;
      }
      scaler.AreaRows(from, to, &top, &bottom);
      rows.assign(static_cast<size_t>(to - from) * static_cast<size_t>(scaler.width()), kWhite);
      if (drawn) {
        static_cast<DeviceState&>(canvas) = start_state;
        walk = start_walk;
        canvas.CountUndrawn(first_band);
        canvas.Open(width, height, xres, yres, top, bottom);
        // Each record taken in is spent, drawn or not.
        for (size_t k = i; k < end && canvas.Spend(1); ++k) TakeEntry(entries[k], Pass::kDraw, canvas, walk, outcome);
        const Picture band = canvas.TakeBand();
        scaler.Fill(from, to, band, top, sheet, rows.data());
        first_band = false;
      }
      if (canvas.spent()) break;
      StampRows(stamp, from, to - from, scaler.width(), rows.data());
      taken = sink.Rows(from, to - from, rows.data());
      from = to;
    }
    canvas.CountUndrawn(true);
    if (!taken) {
      sink.Drop(page);
      outcome.stopped = true;
      break;
    }
    if (canvas.spent()) {
      sink.Drop(page);
      outcome.refused.push_back(WorkRefusal(number, size));
      take_state();
    } else {
      // The state after the page is what its last band's replay left; the
      // entry that ended the page was taken in by the scan.
      ++outcome.pages;
      if (!sink.End(page)) {
        outcome.stopped = true;
        break;
      }
    }
    if (last == Step::kStop) break;
    i = next;
  }
  // Nothing made for the last page is held past it.
  canvas.StartPage(0);
  return outcome;
}

Picture ScalePicture(const Picture& picture, uint32_t xres, uint32_t yres, uint32_t dpi) {
  double sx = 1, sy = 1;
  ScaleOf(xres, yres, dpi, &sx, &sy);
  if (sx == 1.0 && sy == 1.0) return picture;
  const SheetScaler scaler(SheetPlace{picture.width, picture.height, 0, 0}, picture.width, picture.height, sx, sy);
  // An enlargement (a --dpi far above the stream's) is held to the bound of
  // a picture held whole.
  if (double(scaler.width()) * scaler.height() > double(kLargestWholePicture)) return Picture{};
  Picture out;
  out.width = scaler.width();
  out.height = scaler.height();
  out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), kWhite);
  scaler.Fill(0, scaler.height(), picture, 0, SheetState{}, out.pixels.data());
  return out;
}

}  // namespace tplxrender
