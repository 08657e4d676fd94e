// Block transfers: each clip rectangle is cut to the target, the source and
// the mask, then drawn row by row. Solid fills and same-format copies write
// whole rows at once; everything else reads the operands of a row as
// values, applies the ROP3s and writes the row back.
#include "gdi/raster_blt.h"

#include <algorithm>
#include <cstring>

#include "gdi/raster_rop.h"

namespace standin::raster {
namespace {

LONG PositiveModulo(LONG a, LONG m) {
  LONG r = a % m;
  return r < 0 ? r + m : r;
}

// Shrinks r (target coordinates) so that its image at `origin` (the pixel
// of r's original top-left in another bitmap) stays inside that bitmap.
// Returns false when nothing is left. `base` is the rectangle the origin
// belongs to.
bool KeepInside(const RECTL& base, POINTL origin, LONG width, LONG height, RECTL* r) {
  // Position in the other bitmap of target column x: origin.x + (x - base.left).
  int64_t dx = int64_t(origin.x) - base.left;
  int64_t dy = int64_t(origin.y) - base.top;
  r->left = static_cast<LONG>(std::max<int64_t>(r->left, -dx));
  r->top = static_cast<LONG>(std::max<int64_t>(r->top, -dy));
  r->right = static_cast<LONG>(std::min<int64_t>(r->right, int64_t(width) - dx));
  r->bottom = static_cast<LONG>(std::min<int64_t>(r->bottom, int64_t(height) - dy));
  return r->left < r->right && r->top < r->bottom;
}

// The value a ROP3 paints wherever it ignores the source and the target
// (none when it needs either, or a pattern brush).
bool FillValue(BYTE rop3, const Brush* brush, ULONG allOnes, ULONG* value) {
  switch (rop3) {
    case 0x00: *value = 0; return true;
    case 0xFF: *value = allOnes; return true;
    case 0xF0:
      if (brush == nullptr || !brush->solid) return false;
      *value = brush->color & allOnes;
      return true;
    case 0x0F:
      if (brush == nullptr || !brush->solid) return false;
      *value = ~brush->color & allOnes;
      return true;
    default: return false;
  }
}

struct RowBuffers {
  std::vector<ULONG> s, m;
  RowScratch scratch;
};

void DrawRect(const BltArgs& a, const RECTL& r, BYTE fg, BYTE bg, bool masked, RowBuffers& buf) {
  const Bitmap& t = *a.target;
  LONG w = r.right - r.left;
  LONG h = r.bottom - r.top;
  // Offsets of r in the call's rectangle; a source or mask point plus them
  // lies inside its bitmap (KeepInside), so the sums below fit.
  int64_t offX = int64_t(r.left) - a.rect.left;
  int64_t offY = int64_t(r.top) - a.rect.top;
  ULONG allOnes = AllOnesValue(t.format);

  if (!masked) {
    if (fg == 0xAA) return;
    ULONG value = 0;
    if (FillValue(fg, a.brush, allOnes, &value)) {
      for (LONG y = r.top; y < r.bottom; ++y) FillRow(t, r.left, y, w, value);
      return;
    }
  }

  bool useSource = RopUsesSource(fg) || (masked && RopUsesSource(bg));
  const Bitmap* s = useSource ? a.source : nullptr;
  LONG sx = static_cast<LONG>(a.sourcePoint.x + offX);
  LONG sy = static_cast<LONG>(a.sourcePoint.y + offY);

  // A copy within one bitmap runs bottom-up when the source lies above.
  bool sameMemory = s != nullptr && s->scan0 == t.scan0;
  bool upward = sameMemory && sy < r.top;

  int bits = BitsPerPixel(t.format);
  if (!masked && fg == 0xCC && bits >= 8 && IsIdentityConversion(s->format, t.format, a.translation)) {
    size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(bits / 8);
    for (LONG i = 0; i < h; ++i) {
      LONG row = upward ? h - 1 - i : i;
      BYTE* to = RowAt(t, r.top + row) + static_cast<int64_t>(r.left) * (bits / 8);
      const BYTE* from = RowAt(*s, sy + row) + static_cast<int64_t>(sx) * (bits / 8);
      std::memmove(to, from, bytes);
    }
    return;
  }

  size_t n = static_cast<size_t>(w);
  buf.s.resize(n);
  buf.m.resize(n);
  for (LONG i = 0; i < h; ++i) {
    LONG row = upward ? h - 1 - i : i;
    if (s != nullptr) {
      ReadRow(*s, sx, sy + row, w, buf.s.data());
      ConvertValues(s->format, t.format, a.translation, buf.s.data(), buf.s.data(), w);
    }
    if (masked) {
      ReadRow(*a.mask, static_cast<LONG>(a.maskPoint.x + offX), static_cast<LONG>(a.maskPoint.y + offY + row), w,
              buf.m.data());
    }
    CombineRow(t, r.left, r.top + row, w, fg, bg, s != nullptr ? buf.s.data() : nullptr,
               masked ? buf.m.data() : nullptr, a.brush, buf.scratch);
  }
}

}  // namespace

bool IntersectRect(const RECTL& a, const RECTL& b, RECTL* out) {
  out->left = std::max(a.left, b.left);
  out->top = std::max(a.top, b.top);
  out->right = std::min(a.right, b.right);
  out->bottom = std::min(a.bottom, b.bottom);
  return out->left < out->right && out->top < out->bottom;
}

void BrushRow(const Brush& brush, LONG x, LONG y, LONG n, ULONG* out) {
  if (brush.solid || brush.pattern == nullptr || brush.width <= 0 || brush.height <= 0) {
    std::fill(out, out + n, brush.color);
    return;
  }
  const ULONG* row =
      brush.pattern + static_cast<int64_t>(PositiveModulo(y - brush.origin.y, brush.height)) * brush.width;
  LONG px = PositiveModulo(x - brush.origin.x, brush.width);
  for (LONG i = 0; i < n; ++i) {
    out[i] = row[px];
    if (++px == brush.width) px = 0;
  }
}

void CombineRow(const Bitmap& t, LONG x, LONG y, LONG n, BYTE fg, BYTE bg, const ULONG* s, const ULONG* m,
                const Brush* brush, RowScratch& scratch) {
  bool masked = m != nullptr;
  // A plain copy of the source writes it as it is: the row writer keeps
  // only each value's bits of the format, as the copy's mask would.
  if (!masked && fg == 0xCC && s != nullptr && t.format != BMF_16BPP) {
    WriteRow(t, x, y, n, s);
    return;
  }
  bool usePattern = RopUsesPattern(fg) || (masked && RopUsesPattern(bg));
  bool useDest = RopUsesDest(fg) || (masked && RopUsesDest(bg));
  ULONG allOnes = AllOnesValue(t.format);
  size_t count = static_cast<size_t>(n);
  scratch.p.resize(count);
  scratch.d.resize(count);
  if (usePattern) BrushRow(*brush, x, y, n, scratch.p.data());
  if (useDest || masked) {
    ReadRow(t, x, y, n, scratch.d.data());
  } else {
    std::fill(scratch.d.begin(), scratch.d.end(), 0);
  }
  const ULONG* pp = usePattern ? scratch.p.data() : nullptr;
  if (!masked) {
    RopRow(fg, pp, s, scratch.d.data(), n, allOnes);
  } else {
    scratch.fg.assign(scratch.d.begin(), scratch.d.end());
    RopRow(fg, pp, s, scratch.fg.data(), n, allOnes);
    RopRow(bg, pp, s, scratch.d.data(), n, allOnes);
    for (size_t k = 0; k < count; ++k) {
      if (m[k] & 1) scratch.d[k] = scratch.fg[k];
    }
  }
  WriteRow(t, x, y, n, scratch.d.data());
}

bool PaintValueOf(BYTE rop3, const Brush* brush, ULONG format, ULONG* value) {
  return FillValue(rop3, brush, AllOnesValue(format), value);
}

void PaintRow(const Bitmap& target, LONG x, LONG y, LONG n, BYTE rop3, const Brush* brush, RowScratch& scratch) {
  if (n <= 0 || rop3 == 0xAA) return;
  ULONG value = 0;
  if (FillValue(rop3, brush, AllOnesValue(target.format), &value)) {
    FillRow(target, x, y, n, value);
    return;
  }
  CombineRow(target, x, y, n, rop3, rop3, nullptr, nullptr, brush, scratch);
}

void FillRect(const Bitmap& target, const RECTL& rect, ULONG value) {
  RECTL bounds{0, 0, target.width, target.height};
  RECTL r;
  if (!IntersectRect(rect, bounds, &r)) return;
  for (LONG y = r.top; y < r.bottom; ++y) FillRow(target, r.left, y, r.right - r.left, value);
}

bool BitBlt(const BltArgs& a, const Clip& clip) {
  if (a.target == nullptr || BitsPerPixel(a.target->format) == 0) return false;
  BYTE fg = static_cast<BYTE>(a.rop4 & 0xFF);
  BYTE bg = static_cast<BYTE>((a.rop4 >> 8) & 0xFF);
  bool masked = a.mask != nullptr && fg != bg;
  bool useSource = RopUsesSource(fg) || (masked && RopUsesSource(bg));
  bool usePattern = RopUsesPattern(fg) || (masked && RopUsesPattern(bg));
  if (useSource && (a.source == nullptr || BitsPerPixel(a.source->format) == 0)) return false;
  if (usePattern && a.brush == nullptr) return false;
  if (masked && a.mask->format != BMF_1BPP) return false;

  RECTL targetBounds{0, 0, a.target->width, a.target->height};
  RECTL base;
  if (!IntersectRect(a.rect, targetBounds, &base)) return true;
  const std::vector<RECTL> whole{base};
  const std::vector<RECTL>& rects = clip.all ? whole : clip.rects;
  RowBuffers buf;
  for (const RECTL& c : rects) {
    RECTL r;
    if (!IntersectRect(base, c, &r)) continue;
    if (useSource && !KeepInside(a.rect, a.sourcePoint, a.source->width, a.source->height, &r)) continue;
    if (masked && !KeepInside(a.rect, a.maskPoint, a.mask->width, a.mask->height, &r)) continue;
    DrawRect(a, r, fg, bg, masked, buf);
  }
  return true;
}

}  // namespace standin::raster
