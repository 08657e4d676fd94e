// The walk over a decoded stream: pages from their page-start to their
// page-end record, the state records, rectangles, clip spans and paths.
// Records are read from their own bytes (the decoder keeps them); the
// decoder's findings decide where a damaged stream stops.
#include "page_render.h"

#include "page_sheet.h"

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
// Pages that would take more than this many bytes to draw and write are
// refused (a damaged page-start record must not make the renderer
// allocate gigabytes). A pixel takes 11 bytes on the way to its file: 4 in
// the canvas, 4 in the picture handed to the file, 3 in the PNG's filtered
// rows.
constexpr uint64_t kLargestPageBytes = 2'000'000'000ull;
constexpr uint64_t kBytesPerPixel = 11;
constexpr uint64_t kLargestPage = kLargestPageBytes / kBytesPerPixel;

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

void SetRectClip(PageCanvas& c, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t height) {
  std::vector<raster::Span> spans;
  for (int32_t y = std::max(top, 0); y < std::min(bottom, height); ++y) spans.push_back(raster::Span{y, left, right});
  ClipFromSpans(std::move(spans), height, &c.clip);
}

void DrawRectangle(PageCanvas& c, const std::vector<uint8_t>& r, int32_t height) {
  const uint8_t kind = r[2];
  const int32_t left = I32(r, 8), top = I32(r, 12), right = I32(r, 16), bottom = I32(r, 20);
  if (kind == kRectClip || kind == kRectClipAlt) {
    SetRectClip(c, left, top, right, bottom, height);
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

// The dashes of a styled pen: the figures cut into the pieces where the
// style mask's bits (from bit 31 down, each style_unit pixels long) are
// set, the pattern starting phase / 32 of its length in.
std::vector<raster::Polyline> Dashes(const std::vector<raster::Polyline>& figures, const LineAttributes& line) {
  std::vector<raster::Polyline> dashes;
  const double unit = std::max<uint32_t>(line.style_unit, 1);
  const double period = 32 * unit;
  const auto bit_on = [&](double along) {
    const double at = std::fmod(along, period);
    const int bit = std::min(31, static_cast<int>(at / unit));
    return ((line.style_mask >> (31 - bit)) & 1) != 0;
  };
  for (const raster::Polyline& f : figures) {
    std::vector<POINTFIX> points = f.points;
    if (f.closed && !points.empty()) points.push_back(points.front());
    double along = line.phase * period / 32;
    raster::Polyline current;
    for (size_t i = 1; i < points.size(); ++i) {
      const double x0 = points[i - 1].x / double(kFix), y0 = points[i - 1].y / double(kFix);
      const double x1 = points[i].x / double(kFix), y1 = points[i].y / double(kFix);
      const double length = std::hypot(x1 - x0, y1 - y0);
      double done = 0;
      while (done < length) {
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
        } else if (!current.points.empty()) {
          dashes.push_back(std::move(current));
          current = raster::Polyline{};
        }
        done += step;
        along += step;
      }
    }
    if (!current.points.empty()) dashes.push_back(std::move(current));
  }
  return dashes;
}

void Stroke(PageCanvas& c, const std::vector<raster::Polyline>& figures, uint32_t colour, const RECTL& bounds) {
  const std::vector<raster::Polyline> lines =
      c.line.style_mask == 0xFFFFFFFF ? figures : Dashes(figures, c.line);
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
    std::vector<raster::Span> spans;
    raster::FillSpans(figures, true, bounds, &spans);
    ClipFromSpans(std::move(spans), bounds.bottom, &c.clip);
    return;
  }
  if (mode > kClip) {
    c.Undrawn("path: unknown mode");
    return;
  }
  if (mode != kStroke) {
    std::vector<raster::Span> spans;
    const bool winding = mode == kFillWinding || mode == kFillWindingStroke;
    raster::FillSpans(figures, winding, bounds, &spans);
    c.PaintSpans(spans, Paint{true, c.fg});
  }
  if (mode == kStroke) Stroke(c, figures, c.fg, bounds);
  if (mode == kFillAlternateStroke || mode == kFillWindingStroke) Stroke(c, figures, c.third, bounds);
}

// The most pixels the pages of one job may have together: each page is
// held to kLargestPage, but a stream of small page-start records could
// still ask for hours of drawing and gigabytes of files. Far above what a
// document of the sample's papers and resolutions asks for.
constexpr uint64_t kLargestJobPixels = 2'000'000'000ull;

// Why the job is not drawn at all: the page whose page-start record takes
// its pages past kLargestJobPixels, named before anything is drawn; empty
// when the job stays within it.
std::string JobPixelRefusal(const tplxstream::DecodedStream& stream) {
  uint64_t total = 0;
  int number = 0;
  for (const Entry& e : stream.entries) {
    if (e.kind != EntryKind::kRecord || e.record.size() < 12 || e.record[0] != tplxstream::kOpPageStart) continue;
    ++number;
    const uint64_t pixels = uint64_t{U32(e.record, 4)} * U32(e.record, 8);
    // A page past its own limit is refused where it is drawn.
    if (pixels > kLargestPage) break;
    total += pixels;
    if (total > kLargestJobPixels) {
      return "page " + std::to_string(number) + " takes the job to " + std::to_string(total / 1'000'000) +
             " million pixels, more than the " + std::to_string(kLargestJobPixels / 1'000'000) +
             " million the renderer draws in one job (no page drawn)";
    }
  }
  return {};
}

RenderOutcome RenderStream(const tplxstream::DecodedStream& stream,
                           const std::function<bool(RenderedPage&)>& on_page) {
  RenderOutcome outcome;
  outcome.refused = JobPixelRefusal(stream);
  if (!outcome.refused.empty()) return outcome;
  PageCanvas canvas(outcome);
  SheetState sheet;
  int32_t height = 0;
  int number = 0;
  const auto finish = [&](bool complete) {
    RenderedPage page = canvas.Take();
    PrintOnSheet(sheet, &page);
    page.number = ++number;
    page.complete = complete;
    ++outcome.pages;
    if (!on_page(page)) outcome.stopped = true;
  };
  // A records block cut or damaged leaves its whole records drawable: the
  // walk goes on through them and stops at the first record (or other
  // entry) that is damaged itself.
  bool in_damaged_block = false;
  for (const Entry& e : stream.entries) {
    const auto error = std::find_if(e.issues.begin(), e.issues.end(), [](const tplxstream::Issue& i) {
      return i.severity == tplxstream::Severity::kError;
    });
    if (error != e.issues.end()) {
      outcome.damaged = true;
      outcome.damage_offset = error->offset;
      outcome.damage = error->message;
      if (e.kind == EntryKind::kBlock && e.code == tplxstream::kBlockRecords && !in_damaged_block) {
        in_damaged_block = true;
        continue;
      }
      break;
    }
    if (in_damaged_block && e.kind != EntryKind::kRecord && e.kind != EntryKind::kSubpath) break;
    if (e.kind == EntryKind::kPjlLine) {
      if (const std::string* text = tplxstream::FindField(e, "text")) ReadSheetLine(*text, &sheet);
      continue;
    }
    if (e.kind != EntryKind::kRecord || e.record.empty()) continue;
    const std::vector<uint8_t>& r = e.record;
    const uint8_t op = r[0];
    if (op == tplxstream::kOpPageStart) {
      if (canvas.open()) finish(true);
      if (outcome.stopped) break;
      const uint32_t w = U32(r, 4), h = U32(r, 8);
      if (w == 0 || h == 0) {
        canvas.Undrawn("page-start: page empty (page not drawn)");
        continue;
      }
      if (uint64_t{w} * h > kLargestPage) {
        outcome.refused = "page " + std::to_string(number + 1) + " of " + std::to_string(w) + " x " +
                          std::to_string(h) + " pixels would take " +
                          std::to_string(uint64_t{w} * h * kBytesPerPixel / 1'000'000) +
                          " MB to draw, more than the " + std::to_string(kLargestPageBytes / 1'000'000) +
                          " MB the renderer allows";
        break;
      }
      height = static_cast<int32_t>(h);
      canvas.Open(static_cast<int32_t>(w), height, U16(r, 12), U16(r, 14));
      continue;
    }
    if (op == tplxstream::kOpPageEnd) {
      if (canvas.open()) finish(true);
      if (outcome.stopped) break;
      continue;
    }
    // The state records hold between pages too; drawing needs a page.
    switch (op) {
      case tplxstream::kOpColour: SetColour(canvas, r); continue;
      case tplxstream::kOpRop: canvas.rop3 = r[1]; continue;
      case tplxstream::kOpBackgroundMode: canvas.opaque = r[1] == kOpaque; continue;
      case tplxstream::kOpLineWidth:
        canvas.line.style_unit = r[1];
        canvas.line.width = std::max<uint32_t>(U16(r, 2), 1);
        canvas.line.style_mask = U32(r, 4);
        continue;
      case tplxstream::kOpLineStylePhase: canvas.line.phase = r[1]; continue;
      case tplxstream::kOpLineEndCap: canvas.line.cap = r[1]; continue;
      case tplxstream::kOpLineJoin:
        canvas.line.join = r[1];
        canvas.line.miter_limit = U32(r, 4);
        continue;
      case tplxstream::kOpClipReset: canvas.clip = DeviceClip{}; continue;
      case tplxstream::kOpBrush: SetBrush(canvas, r); continue;
      default: break;
    }
    if (!canvas.open()) {
      canvas.Undrawn("drawing record outside a page");
      continue;
    }
    switch (op) {
      case tplxstream::kOpRectangle: DrawRectangle(canvas, r, height); break;
      case tplxstream::kOpPathBezier:
      case tplxstream::kOpPath: DrawPath(canvas, r); break;
      case tplxstream::kOpClipSpans: DrawSpans(canvas, r); break;
      case tplxstream::kOpImage: DrawImage(canvas, r); break;
      default: DrawText(canvas, r); break;
    }
  }
  if (canvas.open() && !outcome.stopped) finish(!outcome.damaged);
  return outcome;
}

uint64_t LargestPicturePixels() { return kLargestPage; }

Picture ScalePicture(const Picture& picture, uint32_t xres, uint32_t yres, uint32_t dpi) {
  if (dpi == 0 || xres == 0 || yres == 0 || (dpi == xres && dpi == yres)) return picture;
  const double sx = double(xres) / dpi, sy = double(yres) / dpi;
  const double width = std::max(1.0, std::ceil(picture.width / sx));
  const double height = std::max(1.0, std::ceil(picture.height / sy));
  // An enlargement (a --dpi far above the stream's) is held to the bound of
  // a page drawn.
  if (width * height > double(kLargestPage)) return Picture{};
  Picture out;
  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(height);
  out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), kWhite);
  const auto range = [](int32_t o, double s, int32_t limit, int32_t* from, int32_t* to) {
    *from = std::min(limit - 1, static_cast<int32_t>(std::floor(o * s)));
    *to = std::min(limit, std::max(*from + 1, static_cast<int32_t>(std::floor((o + 1) * s))));
  };
  for (int32_t oy = 0; oy < out.height; ++oy) {
    int32_t y0, y1;
    range(oy, sy, picture.height, &y0, &y1);
    for (int32_t ox = 0; ox < out.width; ++ox) {
      int32_t x0, x1;
      range(ox, sx, picture.width, &x0, &x1);
      uint64_t red = 0, green = 0, blue = 0;
      for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
          const uint32_t p = picture.At(x, y);
          red += p >> 16;
          green += (p >> 8) & 0xFF;
          blue += p & 0xFF;
        }
      }
      const uint64_t n = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
      out.pixels[static_cast<size_t>(oy) * out.width + ox] = static_cast<uint32_t>(
          (((red + n / 2) / n) << 16) | (((green + n / 2) / n) << 8) | ((blue + n / 2) / n));
    }
  }
  return out;
}

}  // namespace tplxrender
