// Drawing on display-side DCs through the raster core: block transfers with
// any ROP3, stretching, DIBs (to a DC and into bitmaps), pixels, rectangles,
// one-pixel lines, arcs and ellipses, paths and the focus rectangle. Every
// call draws inside the DC's clip only.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "gdi/display_draw.h"
#include "gdi/raster_rop.h"
#include "gdi/raster_stretch.h"
#include "win/kernel.h"
#include "win/loader.h"

namespace standin::display {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The most pixels a DIB header may announce, as for surfaces.
constexpr int64_t kMaxDibPixels = int64_t{1} << 28;

// A mono translation (black, white) for RGB sources onto 1-bit targets.
constexpr ULONG kMonoColors[2] = {0x000000, 0xFFFFFF};

raster::Clip ClipOf(const Dc& dc) {
  raster::Clip clip;
  clip.all = false;
  clip.rects.assign(dc.clip.begin(), dc.clip.end());
  return clip;
}

// The source of a transfer in the target's terms: the bitmap to read, the
// offset to add to source coordinates, and the translation.
struct Source {
  // The bitmap the transfer reads: the source surface's own bitmap, or a view over `copy` once
  // PrepareSource has converted or copied the pixels.
  raster::Bitmap bits;
  std::vector<BYTE> copy;  // pixels of a converted or copied source
  // Added to source surface coordinates to land in `bits`: (-cut.left, -cut.top) after a copy, (0,
  // 0) when the source is read in place.
  POINT shift{};
  // Storage for the two colours of a mono-to-colour translation; `translation.table` points into
  // this array and `bits` may point into `copy`, so a filled Source is used where it stands and
  // not copied.
  ULONG table[2] = {};
  raster::Translation translation;
  // Set only for a 1-bit source onto a target that is not 1-bit; Transfer hands the translation to
  // the raster core only then.
  bool translate = false;
};

// Prepares `region` (source pixels) of the source DC for a target of
// `format` on `target`. A colour source onto a monochrome target becomes
// white where it has the source DC's background colour and black
// elsewhere; a monochrome source onto colour takes the target DC's text
// colour for black and background colour for white; a source on the
// target's own surface is copied first, so that overlapping moves read
// the pixels as they were. False when memory is short.
bool PrepareSource(const Dc& sourceDc, const Surface& source, const Dc& targetDc, const Surface& target,
                   RECT region, Source* out) {
  // The transfer starts by reading the source surface in place; the copy made below replaces this
  // view when one is needed.
  out->bits = source.bits;
  bool toMono = target.bits.format == BMF_1BPP && source.bits.format != BMF_1BPP;
  bool same = &source == &target;
  // Mono onto colour: index 0 (black) takes the target's text colour and index 1 (white) its
  // background colour, as device values; e.g. a text colour COLORREF 0x000000FF becomes
  // 0x00FF0000.
  if (source.bits.format == BMF_1BPP && target.bits.format != BMF_1BPP) {
    out->table[0] = DeviceOf(targetDc.textColor);
    out->table[1] = DeviceOf(targetDc.bkColor);
    out->translation.table = out->table;
    out->translation.count = 2;
    out->translate = true;
  }
  // Only a conversion to mono or a transfer within one surface needs the copy below; every other
  // pairing reads the source directly.
  if (!toMono && !same) return true;
  RECT bounds{0, 0, source.bits.width, source.bits.height};
  RECT cut;
  // The copy covers only the part of `region` inside the source; when they do not meet, a 1x1 cut
  // at the corner keeps the copy non-empty.
  if (!raster::IntersectRect(region, bounds, &cut)) cut = RECT{0, 0, 1, 1};
  LONG w = cut.right - cut.left;
  LONG h = cut.bottom - cut.top;
  // A same-surface copy keeps the source's own format, so its rows are stored exactly as they
  // were.
  ULONG format = toMono ? BMF_1BPP : source.bits.format;
  LONG stride = raster::AlignedRowBytes(format, w);
  try {
    // The size is multiplied in size_t; an allocation failure returns false so Transfer can set
    // the error and report it.
    out->copy.assign(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  out->bits = raster::Bitmap{w, h, format, out->copy.data(), stride};
  // A source pixel equal to this key in its low 24 bits becomes 1 (white), any other 0 (black);
  // e.g. a background of 0x00FFFFFF gives key 0xFFFFFF, so white stays white and every other
  // colour turns black.
  ULONG key = DeviceOf(sourceDc.bkColor);
  std::vector<ULONG> row(static_cast<size_t>(w));
  for (LONG y = 0; y < h; ++y) {
    // Rows pass one at a time through the ULONG buffer: read from the source at the cut, mapped to
    // 0/1 when going to mono, written into row y of the copy.
    raster::ReadRow(source.bits, cut.left, cut.top + y, w, row.data());
    if (toMono) {
      for (ULONG& v : row) v = (v & 0xFFFFFF) == key ? 1 : 0;
    }
    raster::WriteRow(out->bits, 0, y, w, row.data());
  }
  // The copy's (0, 0) is the cut's top-left; e.g. a region starting at (40, 10) gives shift (-40,
  // -10), so source point (40, 10) reads copy pixel (0, 0).
  out->shift = POINT{-cut.left, -cut.top};
  return true;
}

// A brush resolved for one target format: the raster-core brush carrying the value on that format,
// and whether it paints nothing.
struct Brushing {
  raster::Brush brush;
  bool hollow = false;
};

// A missing handle, or one that is not a brush, counts as hollow, so callers skip the fill instead
// of failing.
Brushing BrushOf(const Dc& dc, ULONG format) {
  Brushing b;
  Object* brush = FindObjectOf(dc.brush, Kind::Brush);
  b.hollow = brush == nullptr || brush->hollow;
  // ValueOn turns the COLORREF into the target format's value; for a hollow brush the raster brush
  // keeps its default colour.
  if (!b.hollow) b.brush.color = ValueOn(format, brush->color);
  return b;
}

// The pen's value on the format; false for a null pen.
bool PenOf(const Dc& dc, ULONG format, ULONG* value) {
  // As for brushes, a handle that is not a live pen is treated like the null pen and draws
  // nothing.
  Object* pen = FindObjectOf(dc.pen, Kind::Pen);
  if (pen == nullptr || pen->hollow) return false;
  *value = ValueOn(format, pen->color);
  return true;
}

// Points are 28.4 fixed point: coordinates times 16, rounded to nearest; e.g. (2.5, -1) becomes
// (40, -16).
POINTFIX Fix(double x, double y) {
  return POINTFIX{static_cast<FIX>(std::lround(x * 16)), static_cast<FIX>(std::lround(y * 16))};
}

// Figures in DC pixels become surface figures: cosmetic lines put a point
// at its pixel; fills test pixel centres, half a pixel further on.
std::vector<raster::Polyline> ToSurface(const std::vector<raster::Polyline>& figures, POINT origin, bool forFill) {
  std::vector<raster::Polyline> out = figures;
  // The origin moves DC pixels to surface pixels at 16 units each; fills add 8 more. E.g. origin
  // (10, 20) and a fill point at x 3 gives 48 + 160 + 8 = 216, that is 13.5 surface pixels.
  FIX dx = origin.x * 16 + (forFill ? 8 : 0);
  FIX dy = origin.y * 16 + (forFill ? 8 : 0);
  for (raster::Polyline& f : out) {
    for (POINTFIX& p : f.points) p.x += dx, p.y += dy;
  }
  return out;
}

// One-pixel strokes: spans come from CosmeticSpans bounded by the DC's area, then are cut to each
// clip rectangle; without a pen nothing is drawn.
void StrokeFigures(const Dc& dc, Surface& s, const std::vector<raster::Polyline>& figures) {
  ULONG value;
  if (!PenOf(dc, s.bits.format, &value)) return;
  std::vector<raster::Span> spans;
  raster::CosmeticSpans(ToSurface(figures, dc.origin, false), dc.area, &spans);
  FillSpansClipped(dc, s, spans, value);
}

// Fills with the DC's brush, bounded by the DC's area and then cut to the clip like strokes; a
// hollow brush leaves the figures unfilled.
void FillFigures(const Dc& dc, Surface& s, const std::vector<raster::Polyline>& figures) {
  Brushing b = BrushOf(dc, s.bits.format);
  if (b.hollow) return;
  std::vector<raster::Span> spans;
  raster::FillSpans(ToSurface(figures, dc.origin, true), false, dc.area, &spans);
  FillSpansClipped(dc, s, spans, b.brush.color);
}

// The corners of the ellipse of the box, counter-clockwise as seen from
// angle 0 (the right), and its centre and radii.
struct Curve {
  // Centre and radii in DC pixels, and n, the number of points placed around the whole ellipse.
  double cx, cy, rx, ry;
  int n;
};

Curve CurveOf(int left, int top, int right, int bottom) {
  RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  Curve c;
  c.cx = (r.left + r.right - 1) / 2.0;
  c.cy = (r.top + r.bottom - 1) / 2.0;
  c.rx = std::max(0.0, (r.right - r.left - 1) / 2.0);
  c.ry = std::max(0.0, (r.bottom - r.top - 1) / 2.0);
  // Eight points per four pixels of the larger radius, rounded up, kept within 8..128; e.g. a
  // radius of 4.5 gives ceil(1.125) = 2, so 16 points, and a radius of 0 is raised to 8.
  c.n = 8 * static_cast<int>(std::ceil(std::max(c.rx, c.ry) / 4));
  c.n = std::clamp(c.n, 8, 128);
  return c;
}

// y is subtracted because y grows downward, so increasing angles run counter-clockwise on screen.
POINTFIX CurvePoint(const Curve& c, double angle) {
  return Fix(c.cx + c.rx * std::cos(angle), c.cy - c.ry * std::sin(angle));
}

// The parameter angle of the radial through (x, y), in [0, 2 pi).
double AngleOf(const Curve& c, int x, int y) {
  // Dividing by the radii gives the ellipse's parameter angle rather than the geometric one; a
  // zero radius uses the raw difference, which avoids dividing by zero.
  double dx = c.rx > 0 ? (x - c.cx) / c.rx : x - c.cx;
  double dy = c.ry > 0 ? (c.cy - y) / c.ry : c.cy - y;
  double a = std::atan2(dy, dx);
  return a < 0 ? a + 2 * kPi : a;
}

// Runs counter-clockwise from the start radial to the end radial; equal angles give a full turn,
// since the end is moved on by 2 pi when not past the start. The exact ends lie on the curve, with
// the regular points strictly between them.
raster::Polyline ArcFigure(const Curve& c, int xs, int ys, int xe, int ye) {
  double start = AngleOf(c, xs, ys);
  double end = AngleOf(c, xe, ye);
  if (end <= start) end += 2 * kPi;
  raster::Polyline figure;
  figure.points.push_back(CurvePoint(c, start));
  double step = 2 * kPi / c.n;
  // k begins at the first multiple of step past the start; e.g. n 16 (step pi/8) and start 0.5
  // give floor(1.27) + 1 = 2, so the first inner point is at pi/4.
  for (int k = static_cast<int>(std::floor(start / step)) + 1; k * step < end; ++k) {
    figure.points.push_back(CurvePoint(c, k * step));
  }
  figure.points.push_back(CurvePoint(c, end));
  return figure;
}

// n evenly spaced points from angle 0, marked closed so the last edge joins back to the first.
raster::Polyline EllipseFigure(const Curve& c) {
  raster::Polyline figure;
  for (int k = 0; k < c.n; ++k) figure.points.push_back(CurvePoint(c, k * 2 * kPi / c.n));
  figure.closed = true;
  return figure;
}

// Adds a figure to the path being collected, or draws it now.
bool DrawOrCollect(HDC hdc, const raster::Polyline& figure) {
  // LockTarget holds the mutex for the rest of the call. Collected figures stay in DC pixels until
  // the path is used; a DC without a surface accepts the figure and draws nothing.
  DrawTarget t;
  if (!LockTarget(hdc, &t)) return false;
  if (t.dc->inPath) {
    try {
      t.dc->path.push_back(figure);
    } catch (const std::bad_alloc&) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    return true;
  }
  if (t.surface != nullptr) StrokeFigures(*t.dc, *t.surface, {figure});
  return true;
}

}  // namespace

// The rectangle is in surface pixels and is filled once per clip rectangle it meets; since clip
// rectangles do not overlap, no pixel is written twice, and an empty clip draws nothing.
void FillClipped(const Dc& dc, Surface& s, const RECT& r, ULONG value) {
  for (const RECT& c : dc.clip) {
    RECT piece;
    if (raster::IntersectRect(r, c, &piece)) raster::FillRect(s.bits, piece, value);
  }
}

// Spans are half-open rows [left, right) at row y; each is cut against every clip rectangle
// covering that row.
void FillSpansClipped(const Dc& dc, Surface& s, const std::vector<raster::Span>& spans, ULONG value) {
  for (const raster::Span& span : spans) {
    for (const RECT& c : dc.clip) {
      if (span.y < c.top || span.y >= c.bottom) continue;
      LONG left = std::max(span.left, c.left);
      LONG right = std::min(span.right, c.right);
      if (left < right) raster::FillRow(s.bits, left, span.y, right - left, value);
    }
  }
}

// The lock in t->lock stays held until t is destroyed, on failure as well, so callers hold the
// mutex for all their work. t->surface may be null; callers check it.
bool LockTarget(HDC hdc, DrawTarget* t) {
  t->lock = std::unique_lock<std::mutex>(Mutex());
  t->dc = FindDc(hdc);
  if (t->dc == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    Report("drawing on handle " + std::to_string(reinterpret_cast<uintptr_t>(hdc)) + ", which is no display-side DC");
    return false;
  }
  t->surface = SurfaceOf(*t->dc);
  return true;
}

// Validates a BITMAPINFO with `available` readable bytes and fills `out`; false on any malformed
// field. headerBytes ends up at the end of the colour table, where packed pixels begin.
bool ParseDib(const BITMAPINFO* info, size_t available, Dib* out) {
  if (info == nullptr) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // The header must claim at least BITMAPINFOHEADER's size, at most 4096 bytes and no more than is
  // available; larger headers pass as long as they fit.
  if (available < sizeof h || h.biSize < sizeof h || h.biSize > 4096 || h.biSize > available) return false;
  // INT32_MIN is refused because the height's negation, taken below for top-down DIBs, would not
  // fit.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN || h.biPlanes != 1) return false;
  // Run-length pixels: 8 bits with BI_RLE8, 4 with BI_RLE4, bottom-up only.
  bool runLength = (h.biCompression == BI_RLE8 && h.biBitCount == 8) ||
                   (h.biCompression == BI_RLE4 && h.biBitCount == 4);
  // Only uncompressed pixels, or RLE with its matching bit count, bottom-up and with a nonzero
  // biSizeImage giving the compressed length, get through.
  if (h.biCompression != BI_RGB && !(runLength && h.biHeight > 0 && h.biSizeImage != 0)) return false;
  out->compression = h.biCompression;
  out->compressedBytes = runLength ? h.biSizeImage : 0;
  int bits = h.biBitCount;
  ULONG format = 0;
  switch (bits) {
    case 1: format = BMF_1BPP; break;
    case 4: format = BMF_4BPP; break;
    case 8: format = BMF_8BPP; break;
    case 24: format = BMF_24BPP; break;
    case 32: format = BMF_32BPP; break;
    default: return false;
  }
  LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // The product is taken in 64 bits; e.g. 20000 x 20000 = 400,000,000 pixels exceeds 2^28
  // (268,435,456) and is refused.
  if (static_cast<int64_t>(h.biWidth) * height > kMaxDibPixels) return false;
  DWORD colors = 0;
  if (bits <= 8) {
    // 1, 4 and 8 bits have a palette: biClrUsed 0 means all 2^bits entries, and more than that is
    // refused; 24 and 32 bits have none.
    colors = h.biClrUsed != 0 ? h.biClrUsed : (1u << bits);
    if (colors > (1u << bits)) return false;
  }
  // At most 256 entries, so the sum cannot overflow size_t.
  size_t tableEnd = h.biSize + static_cast<size_t>(colors) * sizeof(RGBQUAD);
  if (tableEnd > available) return false;
  out->width = h.biWidth;
  out->height = height;
  out->topDown = h.biHeight < 0;
  out->format = format;
  out->stride = raster::AlignedRowBytes(format, h.biWidth);
  if (out->stride <= 0) return false;
  out->colors.clear();
  // The table starts at biSize rather than at sizeof(BITMAPINFOHEADER), so larger headers are
  // stepped over; each entry becomes a device value 0x00RRGGBB.
  const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
  for (DWORD i = 0; i < colors; ++i) {
    out->colors.push_back((ULONG{table[i].rgbRed} << 16) | (ULONG{table[i].rgbGreen} << 8) | table[i].rgbBlue);
  }
  out->headerBytes = tableEnd;
  return true;
}

// BI_RGB bits come back unchanged. RLE bits are decoded into `expanded`, zero-filled so pixels the
// stream skips are index 0, reading at most min(available, compressedBytes) bytes; dib is then
// marked BI_RGB so later steps treat it as plain rows.
const void* PlainDibBits(Dib* dib, const void* bits, size_t available, std::vector<BYTE>* expanded) {
  if (dib->compression == BI_RGB) return bits;
  if (bits == nullptr) return nullptr;
  bool four = dib->compression == BI_RLE4;
  expanded->assign(static_cast<size_t>(dib->stride) * static_cast<size_t>(dib->height), 0);
  const auto* in = static_cast<const BYTE*>(bits);
  size_t n = std::min(available, dib->compressedBytes);
  // x counts pixels from the left, y rows from the bottom (the first row
  // of bottom-up storage).
  int64_t x = 0;
  // Both count in stored order, so decoded rows land bottom-up in `expanded`, like the plain DIB
  // they stand for.
  int64_t y = 0;
  // Writes only when (x, y) is inside the bitmap but always advances x, so runs and deltas
  // reaching past the edges are dropped.
  auto put = [&](BYTE value) {
    if (x >= 0 && x < dib->width && y >= 0 && y < dib->height) {
      BYTE* row = expanded->data() + static_cast<size_t>(y) * static_cast<size_t>(dib->stride);
      if (four) {
        // RLE4 packs two pixels per byte, high nibble first: even x sets the high nibble, odd x
        // the low one.
        BYTE& b = row[x / 2];
        b = (x % 2 == 0) ? static_cast<BYTE>((b & 0x0F) | (value << 4)) : static_cast<BYTE>((b & 0xF0) | (value & 0x0F));
      } else {
        row[x] = value;
      }
    }
    ++x;
  };
  size_t i = 0;
  // Each step reads a (count, code) pair; decoding stops at the end of the data, once y passes the
  // last row, or at the end-of-bitmap escape.
  while (i + 1 < n && y < dib->height) {
    BYTE count = in[i];
    BYTE code = in[i + 1];
    i += 2;
    if (count != 0) {
      // An encoded run: one value (RLE4: two nibbles taken in turn).
      for (int k = 0; k < count; ++k) put(four ? ((k % 2 == 0) ? code >> 4 : code & 0x0F) : code);
    } else if (code == 0) {
      // Escape 0, 0 ends the line: back to the left edge of the next row.
      x = 0;
      ++y;
    } else if (code == 1) {
      // Escape 0, 1 ends the bitmap.
      break;
    } else if (code == 2) {
      // Escape 0, 2 is a delta: two more bytes move x right and y on by that many rows; a delta
      // cut off by the end of the data stops decoding.
      if (i + 1 >= n) break;
      x += in[i];
      y += in[i + 1];
      i += 2;
    } else {
      // An absolute run of `code` pixels, padded to a 16-bit boundary.
      size_t bytes = four ? (code + 1u) / 2u : code;
      // RLE4 takes (code + 1) / 2 bytes, e.g. code 5 reads 3; RLE8 takes code bytes. A run cut off
      // by the end of the data stops decoding.
      if (i + bytes > n) break;
      for (int k = 0; k < code; ++k) put(four ? ((k % 2 == 0) ? in[i + k / 2] >> 4 : in[i + k / 2] & 0x0F) : in[i + k]);
      // Absolute runs are padded to an even byte count; e.g. RLE8 code 3 reads 3 bytes and skips
      // 1.
      i += bytes + (bytes % 2);
    }
  }
  dib->compression = BI_RGB;
  dib->compressedBytes = 0;
  return expanded->data();
}

// A raster-core view of `rows` stored rows with the top row first: top-down DIBs as stored;
// bottom-up ones begin at the last of those rows and step by a negative stride. E.g. 4 rows of
// stride 8 start at base + 24 with stride -8.
raster::Bitmap DibRows(const Dib& dib, const void* bits, LONG rows) {
  auto* base = static_cast<BYTE*>(const_cast<void*>(bits));
  if (dib.topDown) return raster::Bitmap{dib.width, rows, dib.format, base, dib.stride};
  return raster::Bitmap{dib.width, rows, dib.format, base + static_cast<int64_t>(rows - 1) * dib.stride,
                        -dib.stride};
}

// Palette DIBs get a table mapping each index to its value on the target format, plus the source
// colours; 24- and 32-bit DIBs get none. A 1-bit target also gets the black and white target
// palette. `table` must outlive `t`, which points into it.
void DibTranslation(const Dib& dib, ULONG targetFormat, std::vector<ULONG>* table, raster::Translation* t) {
  *t = raster::Translation{};
  if (!dib.colors.empty()) {
    table->clear();
    for (ULONG c : dib.colors) table->push_back(ValueOn(targetFormat, ColorOf(c)));
    t->table = table->data();
    t->count = static_cast<ULONG>(table->size());
    t->sourceColors = dib.colors.data();
    t->sourceCount = static_cast<ULONG>(dib.colors.size());
  }
  if (targetFormat == BMF_1BPP) {
    t->targetPalette = kMonoColors;
    t->targetCount = 2;
  }
}

}  // namespace standin::display

using namespace standin::display;
namespace raster = standin::raster;

namespace {

// The ROP3 index sits in bits 16..23 of a raster-operation code; e.g. SRCCOPY, 0x00CC0020, gives
// 0xCC.
BYTE Rop3Of(DWORD rop) { return static_cast<BYTE>((rop >> 16) & 0xFF); }

// The block transfer shared by BitBlt and StretchBlt: source rectangle
// (may be inverted) onto target rectangle (may be inverted), both in DC
// pixels.
BOOL Transfer(HDC hdc, RECT to, HDC hdcSrc, RECT from, DWORD rop, bool stretch, const char* call) {
  BYTE rop3 = Rop3Of(rop);
  bool useSource = raster::RopUsesSource(rop3);
  DrawTarget t;
  // From here the mutex is held; a DC without a surface succeeds without drawing.
  if (!LockTarget(hdc, &t)) return FALSE;
  if (t.surface == nullptr) return TRUE;
  Dc* sourceDc = nullptr;
  Surface* source = nullptr;
  if (useSource) {
    // The source is looked up only when the operation reads it, so PatBlt's null source DC never
    // reaches FindDc.
    sourceDc = FindDc(hdcSrc);
    source = sourceDc != nullptr ? SurfaceOf(*sourceDc) : nullptr;
    if (source == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      Report(std::string(call) + ": the raster operation needs a source DC");
      return FALSE;
    }
  }
  Brushing b = BrushOf(*t.dc, t.surface->bits.format);
  if (raster::RopUsesPattern(rop3) && b.hollow) return TRUE;  // a null brush paints nothing
  // Each rectangle moves from its DC's pixels into its surface's pixels by that DC's origin.
  RECT fromSurface = Offset(from, useSource ? sourceDc->origin : POINT{0, 0});
  RECT toSurface = Offset(to, t.dc->origin);
  Source src;
  if (useSource) {
    // The source rectangle may be inverted for a mirrored stretch, so the region to prepare is
    // normalised first.
    RECT region{std::min(fromSurface.left, fromSurface.right), std::min(fromSurface.top, fromSurface.bottom),
                std::max(fromSurface.left, fromSurface.right), std::max(fromSurface.top, fromSurface.bottom)};
    if (!PrepareSource(*sourceDc, *source, *t.dc, *t.surface, region, &src)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      Report(std::string(call) + ": out of memory");
      return FALSE;
    }
    // Moves the source rectangle into the copy's coordinates; the shift is (0, 0) when the source
    // is read in place.
    fromSurface = Offset(fromSurface, src.shift);
  }
  raster::Clip clip = ClipOf(*t.dc);
  // The raster core takes a ROP4; the same ROP3 in both bytes applies one operation to every
  // pixel, e.g. 0xCC becomes 0xCCCC.
  ULONG rop4 = rop3 | (ULONG{rop3} << 8);
  if (!stretch) {
    raster::BltArgs a;
    a.target = &t.surface->bits;
    a.rect = toSurface;
    a.source = useSource ? &src.bits : nullptr;
    // BitBlt reads from the top-left source point; its rectangles are never inverted, as BitBlt
    // and PatBlt pass normalised ones.
    a.sourcePoint = POINTL{fromSurface.left, fromSurface.top};
    a.translation = src.translate ? &src.translation : nullptr;
    a.brush = &b.brush;
    a.rop4 = rop4;
    return raster::BitBlt(a, clip) ? TRUE : FALSE;
  }
  raster::StretchArgs a;
  a.target = &t.surface->bits;
  a.targetRect = toSurface;
  a.source = useSource ? &src.bits : nullptr;
  a.sourceRect = fromSurface;
  a.translation = src.translate ? &src.translation : nullptr;
  a.brush = &b.brush;
  a.rop4 = rop4;
  return raster::StretchBlt(a, clip) ? TRUE : FALSE;
}

// A GDI extent (x, extent) as raster-core edges: a negative extent covers
// x + extent + 1 .. x and comes out inverted, which mirrors.
void Edges(int x, int extent, LONG* a, LONG* b) {
  // E.g. x 10 with extent -3 gives edges 11 and 8, covering pixels 8..10 in reverse order.
  if (extent >= 0) {
    *a = x;
    *b = x + extent;
  } else {
    *a = x + 1;
    *b = x + extent + 1;
  }
}

}  // namespace

WINBASEAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  // A zero or negative width or height draws nothing and still succeeds.
  if (cx <= 0 || cy <= 0) return TRUE;
  return Transfer(hdc, RECT{x, y, x + cx, y + cy}, hdcSrc, RECT{x1, y1, x1 + cx, y1 + cy}, rop, false, "BitBlt");
}

WINBASEAPI BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                                  int ySrc, int wSrc, int hSrc, DWORD rop) {
  if (wDest == 0 || hDest == 0) return TRUE;
  // A zero source extent matters only when the operation reads the source.
  if (raster::RopUsesSource(Rop3Of(rop)) && (wSrc == 0 || hSrc == 0)) return TRUE;
  RECT to, from;
  Edges(xDest, wDest, &to.left, &to.right);
  Edges(yDest, hDest, &to.top, &to.bottom);
  Edges(xSrc, wSrc, &from.left, &from.right);
  Edges(ySrc, hSrc, &from.top, &from.bottom);
  return Transfer(hdcDest, to, hdcSrc, from, rop, true, "StretchBlt");
}

WINBASEAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  // PatBlt takes only operations of pattern and target; one that reads a source is refused.
  if (raster::RopUsesSource(Rop3Of(rop))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECT r{x, y, x + w, y + h};
  // Negative sizes are normalised; e.g. x 10 with w -4 covers 6..10.
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (r.left == r.right || r.top == r.bottom) return TRUE;
  return Transfer(hdc, r, nullptr, RECT{}, rop, false, "PatBlt");
}

WINBASEAPI int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                                        UINT StartScan, UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi,
                                        UINT ColorUse) {
  Dib dib;
  // The header is parsed with no size bound; sizes above the LONG range are refused, so xDest + w
  // and yDest + h fit once computed in 64 bits.
  if (lpvBits == nullptr || ColorUse != DIB_RGB_COLORS || !ParseDib(lpbmi, SIZE_MAX, &dib) || w > 0x7FFFFFFF ||
      h > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(Mutex());
    Report("SetDIBitsToDevice: malformed DIB or arguments");
    return 0;
  }
  std::vector<BYTE> plain;
  // RLE bits are decoded before the lock is taken; dib.compressedBytes bounds the read.
  lpvBits = PlainDibBits(&dib, lpvBits, dib.compressedBytes, &plain);
  DrawTarget t;
  if (!LockTarget(hdc, &t)) return 0;
  if (t.surface == nullptr || w == 0 || h == 0 || cLines == 0) return 0;
  LONG lines = static_cast<LONG>(std::min<uint64_t>(cLines, static_cast<uint64_t>(dib.height)));
  LONG start = dib.topDown ? 0 : static_cast<LONG>(std::min<uint64_t>(StartScan, static_cast<uint64_t>(dib.height)));
  // Bottom-up DIBs supply rows StartScan onward, counted from the bottom, capped at the DIB's
  // height; top-down DIBs always use all rows and ignore StartScan and cLines.
  if (dib.topDown) lines = dib.height;
  raster::Bitmap rows = DibRows(dib, lpvBits, lines);
  // Target row j shows DIB row ySrc + h - 1 - j counted from the bottom;
  // the buffer's top row is row start + lines - 1 counted so.
  int64_t top = int64_t(start) + lines - ySrc - int64_t(h);
  std::vector<ULONG> table;
  raster::Translation translation;
  DibTranslation(dib, t.surface->bits.format, &table, &translation);
  raster::BltArgs a;
  a.target = &t.surface->bits;
  a.rect = Offset(RECT{xDest, yDest, static_cast<LONG>(xDest + int64_t(w)), static_cast<LONG>(yDest + int64_t(h))},
                  t.dc->origin);
  a.source = &rows;
  a.sourcePoint = POINTL{xSrc, static_cast<LONG>(std::clamp<int64_t>(top, INT32_MIN / 2, INT32_MAX / 2))};
  a.translation = &translation;
  // 0xCCCC is SRCCOPY's ROP3 in both bytes: a plain copy through the translation.
  a.rop4 = 0xCCCC;
  raster::BitBlt(a, ClipOf(*t.dc));
  // Returns the number of rows supplied, whatever the clip kept.
  return lines;
}

namespace {

// A bitmap object of the DIB's pixels, compatible with `format`.
HBITMAP BitmapOfDib(const Dib& dib, const void* bits, ULONG format, const char* call) {
  // The object and its zeroed surface are made before the lock; the lock then covers the copy and
  // AddObject.
  auto object = std::unique_ptr<Object>(new (std::nothrow) Object);
  if (object != nullptr) {
    object->kind = Kind::Bitmap;
    object->surface = NewSurface(dib.width, dib.height, format);
  }
  std::lock_guard<std::mutex> lock(Mutex());
  if (object == nullptr || object->surface == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    Report(std::string(call) + ": no memory for the bitmap");
    return nullptr;
  }
  // Without bits, as for CreateDIBitmap without CBM_INIT, the bitmap stays all zero.
  if (bits != nullptr) {
    raster::Bitmap rows = DibRows(dib, bits, dib.height);
    std::vector<ULONG> table;
    raster::Translation translation;
    DibTranslation(dib, format, &table, &translation);
    raster::BltArgs a;
    a.target = &object->surface->bits;
    a.rect = RECT{0, 0, dib.width, dib.height};
    a.source = &rows;
    a.translation = &translation;
    // The default raster-core clip is used, not a DC's, since no DC draws on this bitmap yet.
    raster::BitBlt(a, raster::Clip{});
  }
  HGDIOBJ h = AddObject(std::move(object));
  if (h == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return static_cast<HBITMAP>(h);
}

// The surface pixel of the DC's point (x, y) into *at; false when the DC's
// clip leaves it out.
bool ClippedPixel(const DrawTarget& t, int x, int y, POINT* at) {
  // Clip rectangles lie inside the DC's area, so a point outside the area or any clip rectangle is
  // refused.
  LONG sx = x + t.dc->origin.x;
  LONG sy = y + t.dc->origin.y;
  for (const RECT& c : t.dc->clip) {
    if (sx >= c.left && sx < c.right && sy >= c.top && sy < c.bottom) {
      *at = POINT{sx, sy};
      return true;
    }
  }
  return false;
}

}  // namespace

WINBASEAPI HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                                         const BITMAPINFO* pbmi, UINT iUsage) {
  // The bitmap is 1-bit only when hdc draws on a 1-bit surface; otherwise, and with no hdc, it is
  // 32-bit.
  ULONG format = BMF_32BPP;
  if (hdc != nullptr) {
    std::lock_guard<std::mutex> lock(Mutex());
    Dc* dc = FindDc(hdc);
    if (dc == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      Report("CreateDIBitmap: bad DC");
      return nullptr;
    }
    Surface* s = SurfaceOf(*dc);
    if (s != nullptr && s->bits.format == BMF_1BPP) format = BMF_1BPP;
  }
  bool init = (flInit & CBM_INIT) != 0;
  Dib dib;
  // Without CBM_INIT only the header is given: a copy with biClrUsed 1 for palette formats lets
  // ParseDib accept it with the single colour entry inside sizeOnly itself.
  BITMAPINFO sizeOnly{};
  if (pbmih != nullptr) {
    sizeOnly.bmiHeader = *pbmih;
    sizeOnly.bmiHeader.biClrUsed = pbmih->biBitCount <= 8 ? 1 : 0;
  }
  // With CBM_INIT the pixels are described by pbmi, which must parse, with bits present and
  // DIB_RGB_COLORS.
  bool ok = pbmih != nullptr && (init ? pjBits != nullptr && iUsage == DIB_RGB_COLORS && ParseDib(pbmi, SIZE_MAX, &dib)
                                      : ParseDib(&sizeOnly, sizeof sizeOnly, &dib));
  if (!ok) {
    SetLastError(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(Mutex());
    Report("CreateDIBitmap: malformed DIB header");
    return nullptr;
  }
  std::vector<BYTE> plain;
  const void* pixels = init ? PlainDibBits(&dib, pjBits, dib.compressedBytes, &plain) : nullptr;
  // The bitmap takes the size the header passed first names.
  dib.width = pbmih->biWidth;
  // The height is the smaller of the two headers' heights, so no rows beyond pbmi's are read; e.g.
  // pbmih with 100 rows and pbmi with 60 give a 60-row bitmap.
  dib.height = std::min(dib.height, pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight);
  return BitmapOfDib(dib, pixels, format, "CreateDIBitmap");
}

// An RT_BITMAP resource is a BITMAPINFO followed by the pixels, with no file header, so the pixels
// start at headerBytes.
WINBASEAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
  HRSRC found = FindResourceW(hInstance, lpBitmapName, RT_BITMAP);
  HGLOBAL loaded = found != nullptr ? LoadResource(hInstance, found) : nullptr;
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  DWORD size = found != nullptr ? SizeofResource(hInstance, found) : 0;
  if (data == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  Dib dib;
  const auto* info = static_cast<const BITMAPINFO*>(data);
  size_t pixelBytes = 0;
  if (ParseDib(info, size, &dib)) {
    pixelBytes = dib.compression != BI_RGB ? dib.compressedBytes
                                           : static_cast<size_t>(dib.stride) * static_cast<size_t>(dib.height);
  }
  // pixelBytes stays 0 when parsing fails, which skips the subtraction, as headerBytes fits in
  // size only after a good parse; the pixels after the header and table must all lie inside the
  // resource.
  if (pixelBytes == 0 || size - dib.headerBytes < pixelBytes) {
    SetLastError(ERROR_INVALID_DATA);
    std::lock_guard<std::mutex> lock(Mutex());
    Report("LoadBitmapW: the RT_BITMAP resource is not a whole DIB");
    return nullptr;
  }
  std::vector<BYTE> plain;
  const void* pixels = PlainDibBits(&dib, static_cast<const BYTE*>(data) + dib.headerBytes, pixelBytes, &plain);
  // Resource bitmaps are always made 32-bit.
  return BitmapOfDib(dib, pixels, BMF_32BPP, "LoadBitmapW");
}

WINBASEAPI COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  DrawTarget t;
  // CLR_INVALID for a bad DC, a DC without a surface, or a point outside the clip.
  if (!LockTarget(hdc, &t) || t.surface == nullptr) return CLR_INVALID;
  POINT at;
  if (!ClippedPixel(t, x, y, &at)) return CLR_INVALID;
  return ColorOfValue(t.surface->bits.format, raster::ReadPixel(t.surface->bits, at.x, at.y));
}

WINBASEAPI COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DrawTarget t;
  if (!LockTarget(hdc, &t) || t.surface == nullptr) return CLR_INVALID;
  POINT at;
  if (!ClippedPixel(t, x, y, &at)) return CLR_INVALID;
  // Returns the colour actually stored, read back through the format; on a 1-bit surface that is
  // black or white.
  ULONG value = ValueOn(t.surface->bits.format, color);
  raster::WritePixel(t.surface->bits, at.x, at.y, value);
  return ColorOfValue(t.surface->bits.format, value);
}

WINBASEAPI int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  if (lprc == nullptr) return 0;
  // A brush handle of 1 to COLOR_3DLIGHT + 1 names a system colour.
  uintptr_t index = reinterpret_cast<uintptr_t>(hbr);
  bool system = index >= 1 && index <= COLOR_3DLIGHT + 1;
  // The system colour is read before LockTarget takes the mutex; handle COLOR_x + 1 names colour
  // x.
  COLORREF systemColor = system ? GetSysColor(static_cast<int>(index - 1)) : 0;
  DrawTarget t;
  if (!LockTarget(hDC, &t)) return 0;
  Object* brush = system ? nullptr : FindObjectOf(hbr, Kind::Brush);
  if (!system && brush == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    Report("FillRect: bad brush");
    return 0;
  }
  // A DC without a surface, or a hollow brush, succeeds without drawing.
  if (t.surface == nullptr || (brush != nullptr && brush->hollow)) return 1;
  COLORREF color = system ? systemColor : brush->color;
  // The rectangle moves from DC to surface pixels; FillClipped limits it to the clip.
  FillClipped(*t.dc, *t.surface, Offset(*lprc, t.dc->origin), ValueOn(t.surface->bits.format, color));
  return 1;
}

WINBASEAPI BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DrawTarget t;
  if (!LockTarget(hdc, &t)) return FALSE;
  if (t.surface == nullptr) return TRUE;
  RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  // An empty width or height draws nothing and succeeds.
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
  r = Offset(r, t.dc->origin);
  ULONG format = t.surface->bits.format;
  ULONG pen;
  bool outlined = PenOf(*t.dc, format, &pen);
  Brushing b = BrushOf(*t.dc, format);
  if (!b.hollow) {
    // Without a pen the inside reaches one pixel less far right and down.
    RECT inside = outlined ? RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}
                           : RECT{r.left, r.top, r.right - 1, r.bottom - 1};
    // E.g. Rectangle(0, 0, 4, 3) with a pen fills (1, 1)-(3, 2), one row of two pixels, inside a
    // border covering x 0..3 and y 0..2.
    if (inside.left < inside.right && inside.top < inside.bottom) FillClipped(*t.dc, *t.surface, inside, b.brush.color);
  }
  if (outlined) {
    // The four one-pixel edges overlap at the corners, where the same value is simply written
    // twice.
    FillClipped(*t.dc, *t.surface, RECT{r.left, r.top, r.right, r.top + 1}, pen);
    FillClipped(*t.dc, *t.surface, RECT{r.left, r.bottom - 1, r.right, r.bottom}, pen);
    FillClipped(*t.dc, *t.surface, RECT{r.left, r.top, r.left + 1, r.bottom}, pen);
    FillClipped(*t.dc, *t.surface, RECT{r.right - 1, r.top, r.right, r.bottom}, pen);
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DrawTarget t;
  if (!LockTarget(hdc, &t)) return FALSE;
  // The old position goes out before the new one is stored.
  if (lppt != nullptr) *lppt = t.dc->position;
  t.dc->position = POINT{x, y};
  // In a path each MoveToEx starts a new figure of one point, which LineTo then extends.
  if (t.dc->inPath) {
    raster::Polyline figure;
    figure.points.push_back(Fix(x, y));
    try {
      t.dc->path.push_back(figure);
    } catch (const std::bad_alloc&) {
      return FALSE;
    }
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  DrawTarget t;
  if (!LockTarget(hdc, &t)) return FALSE;
  POINT from = t.dc->position;
  t.dc->position = POINT{x, y};
  if (t.dc->inPath) {
    try {
      // A LineTo with no figure yet starts one at the current position.
      if (t.dc->path.empty()) t.dc->path.push_back(raster::Polyline{{Fix(from.x, from.y)}, false});
      t.dc->path.back().points.push_back(Fix(x, y));
    } catch (const std::bad_alloc&) {
      return FALSE;
    }
    return TRUE;
  }
  // Outside a path the line is stroked at once as a one-segment figure, with the pen only.
  if (t.surface != nullptr) StrokeFigures(*t.dc, *t.surface, {raster::Polyline{{Fix(from.x, from.y), Fix(x, y)}, false}});
  return TRUE;
}

WINBASEAPI BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
  // Fewer than two points, or none given, is refused before any lock is taken.
  if (apt == nullptr || cpt < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  raster::Polyline figure;
  try {
    for (int i = 0; i < cpt; ++i) figure.points.push_back(Fix(apt[i].x, apt[i].y));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return DrawOrCollect(hdc, figure) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Curve c = CurveOf(x1, y1, x2, y2);
  // Arcs are stroked with the pen only; inside a path they are collected instead.
  return DrawOrCollect(hdc, ArcFigure(c, x3, y3, x4, y4)) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  Curve c = CurveOf(left, top, right, bottom);
  // The figure is built before locking. The brush fills first, so the outline lies on top;
  // ellipses are drawn even while a path is collected.
  raster::Polyline figure = EllipseFigure(c);
  DrawTarget t;
  if (!LockTarget(hdc, &t)) return FALSE;
  if (t.surface == nullptr) return TRUE;
  FillFigures(*t.dc, *t.surface, {figure});
  StrokeFigures(*t.dc, *t.surface, {figure});
  return TRUE;
}

WINBASEAPI BOOL WINAPI BeginPath(HDC hdc) {
  DrawTarget t;
  if (!LockTarget(hdc, &t)) return FALSE;
  // Any earlier path, open or closed, is discarded.
  t.dc->inPath = true;
  t.dc->hasPath = false;
  t.dc->path.clear();
  return TRUE;
}

WINBASEAPI BOOL WINAPI EndPath(HDC hdc) {
  DrawTarget t;
  if (!LockTarget(hdc, &t)) return FALSE;
  // Only an open path can be closed.
  if (!t.dc->inPath) {
    SetLastError(ERROR_CAN_NOT_COMPLETE);
    return FALSE;
  }
  t.dc->inPath = false;
  t.dc->hasPath = true;
  return TRUE;
}

WINBASEAPI BOOL WINAPI AbortPath(HDC hdc) {
  DrawTarget t;
  if (!LockTarget(hdc, &t)) return FALSE;
  // Drops the path in either state.
  t.dc->inPath = t.dc->hasPath = false;
  t.dc->path.clear();
  return TRUE;
}

namespace {

// The closed path is moved out of the DC before drawing, so it can be used once; a second
// StrokePath or FillPath fails until another path is closed.
BOOL UsePath(HDC hdc, bool fill) {
  DrawTarget t;
  if (!LockTarget(hdc, &t)) return FALSE;
  if (!t.dc->hasPath) {
    SetLastError(ERROR_CAN_NOT_COMPLETE);
    Report(fill ? "FillPath: no closed path" : "StrokePath: no closed path");
    return FALSE;
  }
  std::vector<raster::Polyline> figures;
  figures.swap(t.dc->path);
  t.dc->hasPath = false;
  // A lone MoveToEx leaves a figure of one point, which draws nothing.
  figures.erase(std::remove_if(figures.begin(), figures.end(),
                               [](const raster::Polyline& f) { return f.points.size() < 2; }),
                figures.end());
  // No surface, or only one-point figures, succeeds without drawing.
  if (t.surface == nullptr || figures.empty()) return TRUE;
  if (fill) {
    FillFigures(*t.dc, *t.surface, figures);
  } else {
    StrokeFigures(*t.dc, *t.surface, figures);
  }
  return TRUE;
}

}  // namespace

WINBASEAPI BOOL WINAPI StrokePath(HDC hdc) { return UsePath(hdc, false); }
WINBASEAPI BOOL WINAPI FillPath(HDC hdc) { return UsePath(hdc, true); }

// Each pixel drawn is XORed with the format's all-ones value, so drawing the same rectangle twice
// restores it.
WINBASEAPI BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc) {
  if (lprc == nullptr) return FALSE;
  DrawTarget t;
  if (!LockTarget(hDC, &t)) return FALSE;
  if (t.surface == nullptr) return TRUE;
  RECT r = Offset(*lprc, t.dc->origin);
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  ULONG flip = raster::AllOnesValue(t.surface->bits.format);
  // Every other pixel of the border, counted from the top-left corner.
  auto invert = [&](LONG x, LONG y) {
    // Only pixels whose distance from the top-left corner is even are inverted, e.g. (r.left,
    // r.top) is and (r.left + 1, r.top) is not.
    if (((x - r.left) + (y - r.top)) % 2 != 0) return;
    for (const RECT& c : t.dc->clip) {
      if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
        raster::WritePixel(t.surface->bits, x, y, raster::ReadPixel(t.surface->bits, x, y) ^ flip);
        return;
      }
    }
  };
  // The top and bottom rows include the corners; the bottom row is drawn only when the rectangle
  // is taller than one pixel.
  for (LONG x = r.left; x < r.right; ++x) {
    invert(x, r.top);
    if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
  }
  // The sides leave out the first and last rows, so no corner is inverted twice and undone.
  for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
    invert(r.left, y);
    if (r.right - 1 > r.left) invert(r.right - 1, y);
  }
  return TRUE;
}
