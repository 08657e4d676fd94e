// The engine's own drawing of paths and text. One rasteriser turns the
// call into spans within the clip and the surface; on a bitmap the spans
// are painted with the brush and the mix's foreground ROP; on a device
// surface the spans, gathered into rectangles and cut to the clip, go one
// by one to the driver's hooked DrvBitBlt as brush fills (never back to a
// path or text entry point).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "gdi/engine_objects.h"
#include "gdi/engine_state.h"
#include "gdi/raster_blt.h"
#include "gdi/raster_rop.h"
#include "gdi/raster_spans.h"
#include "win/kernel.h"

using standin::engine::CallRecord;
using standin::engine::EngineMutex;
namespace raster = standin::raster;

namespace {

// Where a call's spans go.
struct Painter {
  SURFOBJ* surface = nullptr;
  bool device = false;
  raster::Bitmap bitmap;
  FLONG hooks = 0;
  HDEV hdev = nullptr;
  raster::Clip clip;
  RECTL bounds{};  // the surface, cut to the clip's extent
};

bool MakePainter(SURFOBJ* pso, CLIPOBJ* pco, Painter* p) {
  if (pso == nullptr) return false;
  p->surface = pso;
  p->device = pso->iType != STYPE_BITMAP;
  if (p->device) {
    std::lock_guard<std::mutex> lock(EngineMutex());
    standin::engine::Surface* s = standin::engine::SurfaceOfObject(pso);
    p->hooks = s != nullptr && s->associated ? s->hooks : 0;
    p->hdev = s != nullptr ? s->obj.hdev : nullptr;
  } else if (!standin::engine::BitmapOf(pso, &p->bitmap)) {
    return false;
  }
  p->bounds = RECTL{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  p->clip = standin::engine::ClipOf(pco);
  if (!p->clip.all) {
    RECTL extent{0, 0, 0, 0};
    bool first = true;
    for (const RECTL& r : p->clip.rects) {
      if (first) {
        extent = r;
        first = false;
      }
      extent.left = std::min(extent.left, r.left);
      extent.top = std::min(extent.top, r.top);
      extent.right = std::max(extent.right, r.right);
      extent.bottom = std::max(extent.bottom, r.bottom);
    }
    if (!raster::IntersectRect(p->bounds, extent, &p->bounds)) p->bounds = RECTL{0, 0, 0, 0};
  }
  return true;
}

// Spans in order of row, then of left end. The rows lie within a band or a
// page, so the spans are dealt to their rows in one pass and only each
// row's few spans are sorted (those of a text's glyphs mostly come in
// order already); spans strewn over far more rows than there are spans
// take one sort instead.
void SortSpansByRow(std::vector<raster::Span>* spans) {
  auto byLeft = [](const raster::Span& a, const raster::Span& b) { return a.left < b.left; };
  if (spans->size() < 2) return;
  LONG top = (*spans)[0].y;
  LONG bottom = top;
  for (const raster::Span& s : *spans) {
    top = std::min(top, s.y);
    bottom = std::max(bottom, s.y);
  }
  uint64_t rows = static_cast<uint64_t>(int64_t(bottom) - top) + 1;
  if (rows > 4 * spans->size() + 1024) {
    std::sort(spans->begin(), spans->end(),
              [](const raster::Span& a, const raster::Span& b) { return a.y != b.y ? a.y < b.y : a.left < b.left; });
    return;
  }
  std::vector<size_t> starts(rows + 1, 0);
  for (const raster::Span& s : *spans) ++starts[static_cast<size_t>(s.y - top) + 1];
  for (size_t r = 1; r <= rows; ++r) starts[r] += starts[r - 1];
  std::vector<raster::Span> sorted(spans->size());
  std::vector<size_t> next(starts.begin(), starts.end() - 1);
  for (const raster::Span& s : *spans) sorted[next[static_cast<size_t>(s.y - top)]++] = s;
  for (size_t r = 0; r < rows; ++r) {
    auto first = sorted.begin() + static_cast<std::ptrdiff_t>(starts[r]);
    auto last = sorted.begin() + static_cast<std::ptrdiff_t>(starts[r + 1]);
    if (!std::is_sorted(first, last, byLeft)) std::sort(first, last, byLeft);
  }
  spans->swap(sorted);
}

// Spans merged per row into disjoint runs, in order of row and left end.
std::vector<raster::Span> RunsOf(std::vector<raster::Span> spans) {
  SortSpansByRow(&spans);
  std::vector<raster::Span> runs;
  for (const raster::Span& s : spans) {
    if (!runs.empty() && runs.back().y == s.y && s.left <= runs.back().right) {
      runs.back().right = std::max(runs.back().right, s.right);
    } else {
      runs.push_back(s);
    }
  }
  return runs;
}

// Spans merged per row into disjoint runs, then gathered into rectangles of
// the rows that repeat one run, and cut to the clip.
std::vector<RECTL> RectsOf(std::vector<raster::Span> spans, const Painter& p) {
  std::vector<raster::Span> runs = RunsOf(std::move(spans));
  std::sort(runs.begin(), runs.end(), [](const raster::Span& a, const raster::Span& b) {
    if (a.left != b.left) return a.left < b.left;
    if (a.right != b.right) return a.right < b.right;
    return a.y < b.y;
  });
  std::vector<RECTL> rects;
  for (const raster::Span& s : runs) {
    if (!rects.empty() && rects.back().left == s.left && rects.back().right == s.right && rects.back().bottom == s.y) {
      ++rects.back().bottom;
    } else {
      rects.push_back(RECTL{s.left, s.y, s.right, s.y + 1});
    }
  }
  if (p.clip.all) return rects;
  std::vector<RECTL> clipped;
  for (const RECTL& r : rects) {
    for (const RECTL& c : p.clip.rects) {
      RECTL x;
      if (raster::IntersectRect(r, c, &x)) clipped.push_back(x);
    }
  }
  return clipped;
}

// The raster brush of a ROP3 that uses a pattern; false when the brush
// cannot be made.
bool RasterBrushOf(const Painter& p, BRUSHOBJ* brush, POINTL* brushOrigin, BYTE rop3, raster::Brush* rbrush,
                   std::vector<ULONG>* storage, bool* haveBrush) {
  *haveBrush = false;
  if (!raster::RopUsesPattern(rop3)) return true;
  POINTL origin = brushOrigin != nullptr ? *brushOrigin : POINTL{0, 0};
  if (!standin::engine::BrushOf(brush, p.bitmap.format, origin, rbrush, storage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *haveBrush = true;
  return true;
}

// Paints the spans on a bitmap run by run, each run cut to the clip: the
// pixels the rectangles of RectsOf would cover, without gathering them. A
// ROP3 that paints one value wherever it draws paints each span as it
// comes (a pixel painted twice gets the same value); any other paints the
// spans merged into disjoint runs, so that no pixel is combined twice.
BOOL PaintRunsOnBitmap(const Painter& p, std::vector<raster::Span> spans, BRUSHOBJ* brush, POINTL* brushOrigin,
                       BYTE rop3) {
  if (spans.empty()) return TRUE;
  raster::Brush rbrush;
  std::vector<ULONG> storage;
  bool haveBrush = false;
  if (!RasterBrushOf(p, brush, brushOrigin, rop3, &rbrush, &storage, &haveBrush)) return FALSE;
  RECTL area;
  if (!raster::IntersectRect(p.bounds, RECTL{0, 0, p.bitmap.width, p.bitmap.height}, &area)) return TRUE;
  const raster::Brush* b = haveBrush ? &rbrush : nullptr;
  ULONG value = 0;
  bool oneValue = rop3 != 0xAA && raster::PaintValueOf(rop3, b, p.bitmap.format, &value);
  raster::RowScratch scratch;
  auto paint = [&](LONG y, LONG left, LONG right, const RECTL& within) {
    if (y < within.top || y >= within.bottom) return;
    LONG l = std::max(left, within.left);
    LONG r = std::min(right, within.right);
    if (l >= r) return;
    if (oneValue) {
      raster::FillRow(p.bitmap, l, y, r - l, value);
    } else {
      raster::PaintRow(p.bitmap, l, y, r - l, rop3, b, scratch);
    }
  };
  std::vector<raster::Span> runs = oneValue ? std::move(spans) : RunsOf(std::move(spans));
  for (const raster::Span& s : runs) {
    if (s.y < area.top || s.y >= area.bottom) continue;
    LONG left = std::max(s.left, area.left);
    LONG right = std::min(s.right, area.right);
    if (left >= right) continue;
    if (p.clip.all) {
      paint(s.y, left, right, area);
      continue;
    }
    for (const RECTL& c : p.clip.rects) paint(s.y, left, right, c);
  }
  return TRUE;
}

// Paints disjoint rectangles of a device surface, one by one through the
// driver's hooked DrvBitBlt as brush fills.
BOOL PaintRectsOnDevice(const Painter& p, const std::vector<RECTL>& rects, BRUSHOBJ* brush, POINTL* brushOrigin,
                        BYTE rop3) {
  if (rects.empty()) return TRUE;
  ROP4 rop4 = static_cast<ROP4>(rop3) | (static_cast<ROP4>(rop3) << 8);
  auto bitBlt = reinterpret_cast<PFN_DrvBitBlt>(
      (p.hooks & HOOK_BITBLT) ? standin::engine::DeviceFunction(p.hdev, INDEX_DrvBitBlt) : nullptr);
  if (bitBlt == nullptr) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  BOOL all = TRUE;
  for (RECTL r : rects) {
    if (!bitBlt(p.surface, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, brush, brushOrigin, rop4)) {
      all = FALSE;
    }
  }
  return all;
}

BOOL PaintSpans(const Painter& p, std::vector<raster::Span> spans, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) {
  BYTE rop3 = raster::Rop3OfMix(mix & 0xFF);
  if (p.device) return PaintRectsOnDevice(p, RectsOf(std::move(spans), p), brush, brushOrigin, rop3);
  return PaintRunsOnBitmap(p, std::move(spans), brush, brushOrigin, rop3);
}

// The figures of an engine path as polylines, Beziers flattened.
bool PolylinesOf(const PATHOBJ* path, std::vector<raster::Polyline>* out) {
  std::vector<standin::PathFigure> figures;
  if (!standin::engine::PathFiguresOf(path, &figures)) return false;
  for (const standin::PathFigure& f : figures) {
    raster::Polyline line;
    line.closed = f.closed;
    line.points.push_back(f.start);
    for (const standin::PathSegment& s : f.segments) {
      if (!s.bezier) {
        line.points.insert(line.points.end(), s.points.begin(), s.points.end());
        continue;
      }
      for (size_t i = 0; i + 2 < s.points.size(); i += 3) {
        POINTFIX from = line.points.back();
        raster::FlattenBezier(from, s.points[i], s.points[i + 1], s.points[i + 2], &line.points);
      }
    }
    out->push_back(std::move(line));
  }
  return true;
}

// The spans a pen draws along the figures.
void StrokeSpans(const std::vector<raster::Polyline>& lines, XFORMOBJ* pxo, const LINEATTRS* la, const RECTL& bounds,
                 std::vector<raster::Span>* spans) {
  if (la == nullptr || (la->fl & LA_GEOMETRIC) == 0) {
    raster::CosmeticSpans(lines, bounds, spans);
    return;
  }
  XFORML m = standin::engine::MatrixOf(pxo);
  double scale = std::sqrt(std::fabs(double(m.eM11) * m.eM22 - double(m.eM12) * m.eM21));
  if (scale == 0 || !std::isfinite(scale)) scale = 1;
  raster::StrokeStyle style;
  double width = std::isfinite(la->elWidth.e) ? la->elWidth.e : 1;
  style.width = std::clamp(width * scale, 1.0, 65536.0);
  style.join = la->iJoin;
  style.endCap = la->iEndCap;
  style.miterLimit = std::isfinite(la->eMiterLimit) ? std::max<double>(la->eMiterLimit, 1) : 10;
  raster::WideSpans(lines, style, bounds, spans);
}

BOOL Fill(const Painter& p, const std::vector<raster::Polyline>& lines, BRUSHOBJ* brush, POINTL* origin, MIX mix,
          FLONG options) {
  std::vector<raster::Span> spans;
  raster::FillSpans(lines, (options & FP_WINDINGMODE) != 0, p.bounds, &spans);
  return PaintSpans(p, std::move(spans), brush, origin, mix);
}

BOOL Stroke(const Painter& p, const std::vector<raster::Polyline>& lines, XFORMOBJ* pxo, BRUSHOBJ* brush,
            POINTL* origin, const LINEATTRS* la, MIX mix) {
  std::vector<raster::Span> spans;
  StrokeSpans(lines, pxo, la, p.bounds, &spans);
  return PaintSpans(p, std::move(spans), brush, origin, mix);
}

// The first pixel at or after x of a glyph's row (one bit a pixel, the
// first in the high bit) that is set (or clear), or width when there is
// none; whole bytes at a time.
LONG NextGlyphBit(const BYTE* line, LONG x, LONG width, bool set) {
  while (x < width) {
    unsigned byte = line[x / 8];
    if (!set) byte = ~byte;
    auto rest = static_cast<uint8_t>(byte << (x % 8));
    if (rest != 0) return std::min(x + std::countl_zero(rest), width);
    x = (x / 8 + 1) * 8;
  }
  return width;
}

// Whether text on the painter's surface can put its glyph rows straight
// into a one-bit bitmap: a ROP that paints one value (then *value) and a
// clip of at most one rectangle, whose part of the surface is *area.
bool OneBitTextArea(const Painter& p, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix, RECTL* area, ULONG* value) {
  if (p.device || p.bitmap.format != BMF_1BPP || (!p.clip.all && p.clip.rects.size() != 1)) return false;
  BYTE rop3 = raster::Rop3OfMix(mix & 0xFF);
  if (rop3 == 0xAA) return false;
  raster::Brush rbrush;
  std::vector<ULONG> storage;
  bool haveBrush = false;
  if (!RasterBrushOf(p, brush, brushOrigin, rop3, &rbrush, &storage, &haveBrush)) return false;
  if (!raster::PaintValueOf(rop3, haveBrush ? &rbrush : nullptr, p.bitmap.format, value)) return false;
  if (!raster::IntersectRect(p.bounds, RECTL{0, 0, p.bitmap.width, p.bitmap.height}, area)) *area = RECTL{0, 0, 0, 0};
  if (!p.clip.all && !raster::IntersectRect(*area, p.clip.rects.front(), area)) *area = RECTL{0, 0, 0, 0};
  return true;
}

// Sets (or clears) the pixels of a one-bit target row that the glyph row
// (width pixels from x on, the first in the high bit) has set, within the
// area's columns, a glyph byte at a time.
void PutGlyphRow(const raster::Bitmap& target, LONG y, LONG x, const BYTE* line, LONG width, const RECTL& area,
                 bool set) {
  if (y < area.top || y >= area.bottom) return;
  BYTE* row = raster::RowAt(target, y);
  // The glyph's bytes that reach into the area's columns.
  int64_t first = std::max<int64_t>(0, (int64_t(area.left) - x) / 8 - 1);
  int64_t end = std::min<int64_t>((int64_t(width) + 7) / 8, (int64_t(area.right) - x) / 8 + 2);
  unsigned shift = static_cast<unsigned>(((x % 8) + 8) % 8);
  int64_t base = (int64_t(x) - shift) / 8;  // the target byte holding column x
  for (int64_t j = first; j < end; ++j) {
    unsigned bits = line[j];
    if (bits == 0) continue;
    int64_t at = int64_t(x) + j * 8;  // target column of the byte's first pixel
    int64_t from = std::max<int64_t>(0, area.left - at);
    int64_t to = std::min<int64_t>({8, area.right - at, int64_t(width) - j * 8});
    if (from > 0 || to < 8) {
      if (from >= to) continue;
      bits &= (0xFFu >> from) & ~(0xFFu >> to) & 0xFFu;
    }
    // The byte's pixels fall into the target byte holding column `at` and
    // the one after it; only a part that keeps a pixel (a column within
    // the area, so within the row) is written.
    unsigned high = bits >> shift;
    unsigned low = (bits << (8 - shift)) & 0xFFu;
    int64_t byte = base + j;
    if (set) {
      if (high != 0) row[byte] |= static_cast<BYTE>(high);
      if (low != 0) row[byte + 1] |= static_cast<BYTE>(low);
    } else {
      if (high != 0) row[byte] &= static_cast<BYTE>(~high);
      if (low != 0) row[byte + 1] &= static_cast<BYTE>(~low);
    }
  }
}

}  // namespace

BOOL WINAPI EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                        FLONG flOptions) {
  CallRecord rec("EngFillPath");
  rec.Handle("surface", pso != nullptr ? pso->hsurf : nullptr)
      .Arg("curves", ppo != nullptr ? ppo->cCurves : 0)
      .Arg("mix", mix)
      .Arg("options", flOptions);
  Painter p;
  std::vector<raster::Polyline> lines;
  if (pbo == nullptr || !MakePainter(pso, pco, &p) || !PolylinesOf(ppo, &lines)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", FALSE);
    return FALSE;
  }
  BOOL result = Fill(p, lines, pbo, pptlBrushOrg, mix, flOptions);
  rec.Arg("result", result);
  return result;
}

BOOL WINAPI EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                          LINEATTRS* plineattrs, MIX mix) {
  CallRecord rec("EngStrokePath");
  rec.Handle("surface", pso != nullptr ? pso->hsurf : nullptr)
      .Arg("curves", ppo != nullptr ? ppo->cCurves : 0)
      .Arg("geometric", plineattrs != nullptr && (plineattrs->fl & LA_GEOMETRIC) ? 1 : 0)
      .Arg("mix", mix);
  Painter p;
  std::vector<raster::Polyline> lines;
  if (pbo == nullptr || !MakePainter(pso, pco, &p) || !PolylinesOf(ppo, &lines)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", FALSE);
    return FALSE;
  }
  BOOL result = Stroke(p, lines, pxo, pbo, pptlBrushOrg, plineattrs, mix);
  rec.Arg("result", result);
  return result;
}

BOOL WINAPI EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                 LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                 FLONG flOptions) {
  CallRecord rec("EngStrokeAndFillPath");
  rec.Handle("surface", pso != nullptr ? pso->hsurf : nullptr)
      .Arg("curves", ppo != nullptr ? ppo->cCurves : 0)
      .Arg("mix", mixFill)
      .Arg("options", flOptions);
  Painter p;
  std::vector<raster::Polyline> lines;
  if (pboStroke == nullptr || pboFill == nullptr || !MakePainter(pso, pco, &p) || !PolylinesOf(ppo, &lines)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", FALSE);
    return FALSE;
  }
  BOOL result = Fill(p, lines, pboFill, pptlBrushOrg, mixFill, flOptions);
  if (result) result = Stroke(p, lines, pxo, pboStroke, pptlBrushOrg, plineattrs, mixFill);
  rec.Arg("result", result);
  return result;
}

BOOL WINAPI EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                       BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  CallRecord rec("EngTextOut");
  rec.Handle("surface", pso != nullptr ? pso->hsurf : nullptr)
      .Arg("glyphs", pstro != nullptr ? pstro->cGlyphs : 0)
      .Rect("opaque", prclOpaque)
      .Arg("mix", mix);
  Painter p;
  std::vector<GLYPHPOS> glyphs;
  if (pstro == nullptr || pfo == nullptr || pboFore == nullptr || !MakePainter(pso, pco, &p) ||
      !standin::engine::GlyphPositionsOf(pstro, &glyphs)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", FALSE);
    return FALSE;
  }
  BOOL result = TRUE;
  if (prclOpaque != nullptr && pboOpaque != nullptr) {
    RECTL opaque{std::min(prclOpaque->left, prclOpaque->right), std::min(prclOpaque->top, prclOpaque->bottom),
                 std::max(prclOpaque->left, prclOpaque->right), std::max(prclOpaque->top, prclOpaque->bottom)};
    std::vector<raster::Span> spans;
    RECTL r;
    if (raster::IntersectRect(opaque, p.bounds, &r)) {
      for (LONG y = r.top; y < r.bottom; ++y) spans.push_back(raster::Span{y, r.left, r.right});
    }
    result = PaintSpans(p, std::move(spans), pboOpaque, pptlOrg, R2_COPYPEN);
  }
  std::vector<raster::Span> spans;
  // On a one-bit bitmap a ROP that paints one value puts the glyphs' rows
  // into the target a byte at a time.
  RECTL glyphArea{};
  ULONG glyphValue = 0;
  bool direct = result && OneBitTextArea(p, pboFore, pptlOrg, mix, &glyphArea, &glyphValue);
  for (const GLYPHPOS& g : glyphs) {
    HGLYPH hg = g.hg;
    PVOID data = nullptr;
    if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, &data) != 1 || data == nullptr) continue;
    const GLYPHBITS* bits = static_cast<const GLYPHDATA*>(data)->gdf.pgb;
    if (bits == nullptr) continue;
    LONG rowBytes = (bits->sizlBitmap.cx + 7) / 8;
    LONG left = g.ptl.x + bits->ptlOrigin.x;
    LONG top = g.ptl.y + bits->ptlOrigin.y;
    // Only the glyph's rows within the bounds.
    LONG firstRow = static_cast<LONG>(std::clamp<int64_t>(int64_t(p.bounds.top) - top, 0, bits->sizlBitmap.cy));
    LONG endRow = static_cast<LONG>(std::clamp<int64_t>(int64_t(p.bounds.bottom) - top, 0, bits->sizlBitmap.cy));
    for (LONG y = firstRow; y < endRow; ++y) {
      LONG row = top + y;
      const BYTE* line = bits->aj + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
      LONG width = bits->sizlBitmap.cx;
      if (direct) {
        PutGlyphRow(p.bitmap, row, left, line, width, glyphArea, glyphValue & 1);
        continue;
      }
      for (LONG x = NextGlyphBit(line, 0, width, true); x < width;) {
        LONG start = x;
        x = NextGlyphBit(line, x, width, false);
        LONG l = std::max(left + start, p.bounds.left), r = std::min(left + x, p.bounds.right);
        if (l < r) spans.push_back(raster::Span{row, l, r});
        x = NextGlyphBit(line, x, width, true);
      }
    }
  }
  // Underlines and strike-outs: rectangles up to the first empty one.
  for (const RECTL* e = prclExtra; e != nullptr && e->left != e->right && e->top != e->bottom; ++e) {
    RECTL extra{std::min(e->left, e->right), std::min(e->top, e->bottom), std::max(e->left, e->right),
                std::max(e->top, e->bottom)};
    RECTL r;
    if (!raster::IntersectRect(extra, p.bounds, &r)) continue;
    for (LONG y = r.top; y < r.bottom; ++y) spans.push_back(raster::Span{y, r.left, r.right});
  }
  if (result) result = PaintSpans(p, std::move(spans), pboFore, pptlOrg, mix);
  rec.Arg("result", result);
  return result;
}
