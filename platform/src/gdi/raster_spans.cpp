// The rasteriser (rules in the header): an active-edge scan for fills, an
// exact digital line for cosmetic pens, and polygons of a geometric pen's
// pieces filled together.
#include "gdi/raster_spans.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace standin::raster {
namespace {

// Points arrive in 28.4 fixed point: 16 units a pixel, so 40 is 2.5 pixels.
constexpr double kFix = 16.0;
constexpr double kPi = 3.14159265358979323846;

struct Point {
  double x;
  double y;
};

Point ToPixels(POINTFIX p) { return Point{p.x / kFix, p.y / kFix}; }

POINTFIX ToFix(Point p) {
  return POINTFIX{static_cast<FIX>(std::lround(p.x * kFix)), static_cast<FIX>(std::lround(p.y * kFix))};
}

// Endpoints in pixels; dir is +1 for an edge going down and -1 going up, counted by the winding
// rule; firstRow..lastRow, inclusive, are the rows whose centre line it crosses, cut to the
// bounds.
struct Edge {
  double x0, y0, x1, y1;
  int dir;
  LONG firstRow;
  LONG lastRow;
};

// Clamped to the 32-bit range so a far-off coordinate cannot overflow the conversion.
LONG CeilToLong(double v) {
  double c = std::ceil(v);
  if (c < -2147483648.0) return INT32_MIN;
  if (c > 2147483647.0) return INT32_MAX;
  return static_cast<LONG>(c);
}

// Pixels whose centres lie in [xa, xb) of row y, cut to the bounds.
void AddInterval(LONG y, double xa, double xb, const RECTL& bounds, std::vector<Span>* spans) {
  // Centre x + 0.5 lies in [xa, xb) exactly when x >= xa - 0.5 and x < xb - 0.5; xa 1.2 and xb 3.5
  // give columns 1 and 2.
  LONG left = std::max(CeilToLong(xa - 0.5), bounds.left);
  LONG right = std::min(CeilToLong(xb - 0.5), bounds.right);
  if (left < right) spans->push_back(Span{y, left, right});
}

// Pixel of a 28.4 coordinate (the pixel whose area holds it, halves up).
LONG PixelOf(FIX v) { return static_cast<LONG>((static_cast<int64_t>(v) + 8) >> 4); }

// round(n / d) for d > 0, halves towards larger values.
int64_t RoundDiv(int64_t n, int64_t d) {
  // Computes floor((2n + d) / (2d)), which is floor(n / d + 1/2); C++ division truncates toward
  // zero, so a nonzero remainder with a negative quotient steps down once. n -3, d 4 gives -1.
  int64_t num = 2 * n + d;
  int64_t den = 2 * d;
  int64_t q = num / den;
  if ((num % den != 0) && ((num < 0) != (den < 0))) --q;
  return q;
}

// Steps one pixel along the longer axis from a toward b, covering a but not b, so a corner shared
// by two segments is drawn once; pixels are stored as (y, x).
void Line(LONG ax, LONG ay, LONG bx, LONG by, const RECTL& bounds, std::vector<std::pair<LONG, LONG>>* pixels) {
  int64_t dx = int64_t(bx) - ax;
  int64_t dy = int64_t(by) - ay;
  if (dx == 0 && dy == 0) return;
  // Every pixel of the line lies between its ends.
  if (std::max(ax, bx) < bounds.left || std::min(ax, bx) >= bounds.right || std::max(ay, by) < bounds.top ||
      std::min(ay, by) >= bounds.bottom) {
    return;
  }
  // Ties go to x; the major axis gets exactly one pixel per step, so the line has no gaps.
  bool xMajor = std::llabs(dx) >= std::llabs(dy);
  int64_t major = xMajor ? dx : dy;
  int64_t minor = xMajor ? dy : dx;
  int64_t length = std::llabs(major);
  int step = major > 0 ? 1 : -1;
  int64_t start = xMajor ? ax : ay;
  int64_t low = xMajor ? bounds.left : bounds.top;
  int64_t high = (xMajor ? bounds.right : bounds.bottom) - 1;
  // Steps k whose major coordinate start + k * step lies within the bounds.
  int64_t kLo = step > 0 ? low - start : start - high;
  int64_t kHi = step > 0 ? high - start : start - low;
  kLo = std::max<int64_t>(kLo, 0);
  kHi = std::min<int64_t>(kHi, length - 1);
  for (int64_t k = kLo; k <= kHi; ++k) {
    int64_t m = start + k * step;
    // The minor coordinate is rounded along the exact slope: from (0,0) to (4,1) steps 0..3 give y
    // 0, 0, 1, 1, since 2/4 rounds up.
    int64_t n = (xMajor ? ay : ax) + RoundDiv(k * minor, length);
    LONG x = static_cast<LONG>(xMajor ? m : n);
    LONG y = static_cast<LONG>(xMajor ? n : m);
    // The minor coordinate can still fall outside the bounds and is checked here.
    if (x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom) pixels->emplace_back(y, x);
  }
}

// Whether a piece lying within `reach` pixels of the points a and b can
// hold a pixel centre within the bounds (a pixel of margin for the
// rounding of its corners to 28.4). The pieces of a geometric pen are
// convex and turned the same way, so one that holds no pixel centre of
// the bounds adds nothing to the spans there and is left out.
bool MayReach(Point a, Point b, double reach, const RECTL& bounds) {
  double margin = reach + 1;
  return std::max(a.x, b.x) + margin >= bounds.left && std::min(a.x, b.x) - margin <= bounds.right &&
         std::max(a.y, b.y) + margin >= bounds.top && std::min(a.y, b.y) - margin <= bounds.bottom;
}

// Sorts (y, x) pixels by row, then column. Lines within a band cross few
// rows, so the pixels are dealt to their rows in one pass and each row's
// few are sorted; pixels strewn over far more rows than there are pixels
// take one sort instead.
void SortPixels(std::vector<std::pair<LONG, LONG>>* pixels) {
  if (pixels->size() < 2) return;
  LONG top = (*pixels)[0].first;
  LONG bottom = top;
  for (const auto& p : *pixels) {
    top = std::min(top, p.first);
    bottom = std::max(bottom, p.first);
  }
  // Row counts above four times the pixels plus 1024 would make the buckets cost more than a sort:
  // ten pixels spread over a million rows take one std::sort.
  uint64_t rows = static_cast<uint64_t>(int64_t(bottom) - top) + 1;
  if (rows > 4 * pixels->size() + 1024) {
    std::sort(pixels->begin(), pixels->end());
    return;
  }
  // Counting sort by row: starts[r + 1] first counts row r, and the prefix sums turn starts[r]
  // into row r's first slot.
  std::vector<size_t> starts(rows + 1, 0);
  for (const auto& p : *pixels) ++starts[static_cast<size_t>(p.first - top) + 1];
  for (size_t r = 1; r <= rows; ++r) starts[r] += starts[r - 1];
  std::vector<std::pair<LONG, LONG>> sorted(pixels->size());
  std::vector<size_t> next(starts.begin(), starts.end() - 1);
  for (const auto& p : *pixels) sorted[next[static_cast<size_t>(p.first - top)]++] = p;
  for (size_t r = 0; r < rows; ++r) {
    auto first = sorted.begin() + static_cast<std::ptrdiff_t>(starts[r]);
    auto last = sorted.begin() + static_cast<std::ptrdiff_t>(starts[r + 1]);
    // Each row's slice is then ordered by column; rows already in order are left as they are.
    if (!std::is_sorted(first, last)) std::sort(first, last);
  }
  pixels->swap(sorted);
}

// Shoelace sum; its sign tells which way the polygon turns.
double SignedArea(const std::vector<Point>& poly) {
  double a = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point& p = poly[i];
    const Point& q = poly[(i + 1) % poly.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

std::vector<Point> Circle(Point c, double r) {
  // Eight corners per 4 pixels of radius, between 8 and 64: radius 10 gives 24. The corners lie on
  // the circle.
  int corners = 8 * std::max(1, static_cast<int>(std::ceil(r / 4)));
  corners = std::min(corners, 64);
  std::vector<Point> poly;
  for (int i = 0; i < corners; ++i) {
    double a = 2 * kPi * i / corners;
    poly.push_back(Point{c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return poly;
}

}  // namespace

void FlattenBezier(POINTFIX p0, POINTFIX p1, POINTFIX p2, POINTFIX p3, std::vector<POINTFIX>* out) {
  Point a = ToPixels(p0), b = ToPixels(p1), c = ToPixels(p2), d = ToPixels(p3);
  double length =
      std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - b.x, c.y - b.y) + std::hypot(d.x - c.x, d.y - c.y);
  // One segment per 4 pixels of control-polygon length, 1 to 64: a length of 30 gives 8 segments.
  int n = static_cast<int>(std::ceil(std::floor(length) / 4));
  n = std::clamp(n, 1, 64);
  for (int i = 1; i < n; ++i) {
    double t = static_cast<double>(i) / n;
    double u = 1 - t;
    double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    Point p{w0 * a.x + w1 * b.x + w2 * c.x + w3 * d.x, w0 * a.y + w1 * b.y + w2 * c.y + w3 * d.y};
    out->push_back(ToFix(p));
  }
  // p0 is not added, as the caller already holds it; the end goes in exactly, not as a rounded
  // curve point.
  out->push_back(p3);
}

void FillSpans(const std::vector<Polyline>& figures, bool winding, const RECTL& bounds, std::vector<Span>* spans) {
  if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) return;
  std::vector<Edge> edges;
  for (const Polyline& f : figures) {
    size_t n = f.points.size();
    // Each figure is closed by its last-to-first edge; horizontal edges cross no centre line and
    // add nothing.
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      POINTFIX p = f.points[i];
      POINTFIX q = f.points[(i + 1) % n];
      if (p.y == q.y) continue;
      Edge e{p.x / kFix, p.y / kFix, q.x / kFix, q.y / kFix, q.y > p.y ? 1 : -1, 0, 0};
      double top = std::min(e.y0, e.y1);
      double bottom = std::max(e.y0, e.y1);
      // Rows whose centre y + 0.5 lies in [top, bottom): top 1.2 and bottom 3.5 give rows 1 and 2.
      e.firstRow = std::max(CeilToLong(top - 0.5), bounds.top);
      e.lastRow = static_cast<LONG>(std::min<int64_t>(int64_t(CeilToLong(bottom - 0.5)) - 1, bounds.bottom - 1));
      if (e.firstRow <= e.lastRow) edges.push_back(e);
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.firstRow < b.firstRow; });
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> crossings;
  size_t next = 0;
  // The scan starts at the first edge's row and, while nothing is active, jumps straight to the
  // next edge's row.
  LONG y = edges.empty() ? 0 : edges.front().firstRow;
  while (next < edges.size() || !active.empty()) {
    if (active.empty() && next < edges.size()) y = std::max(y, edges[next].firstRow);
    while (next < edges.size() && edges[next].firstRow <= y) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->lastRow < y; }),
                 active.end());
    // y is not advanced here; the next pass either jumps to the next edge or ends the loop.
    if (active.empty()) continue;
    double yc = y + 0.5;
    crossings.clear();
    for (const Edge* e : active) {
      // Where the edge crosses this row's centre line.
      double x = e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0);
      crossings.emplace_back(x, e->dir);
    }
    std::sort(crossings.begin(), crossings.end());
    // Even-odd: each pair of sorted crossings bounds one inside interval.
    if (!winding) {
      for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
        AddInterval(y, crossings[k].first, crossings[k + 1].first, bounds, spans);
      }
    } else {
      // Nonzero winding: an interval opens where the sum of directions leaves 0 and closes where
      // it returns to 0.
      int sum = 0;
      double start = 0;
      for (const auto& c : crossings) {
        int before = sum;
        sum += c.second;
        if (before == 0 && sum != 0) start = c.first;
        if (before != 0 && sum == 0) AddInterval(y, start, c.first, bounds, spans);
      }
    }
    ++y;
  }
}

void CosmeticSpans(const std::vector<Polyline>& figures, const RECTL& bounds, std::vector<Span>* spans) {
  std::vector<std::pair<LONG, LONG>> pixels;  // (y, x)
  for (const Polyline& f : figures) {
    size_t n = f.points.size();
    // A closed figure of three or more points adds its closing segment; an empty figure has none.
    size_t segments = f.closed && n > 2 ? n : (n > 0 ? n - 1 : 0);
    for (size_t i = 0; i < segments; ++i) {
      POINTFIX p = f.points[i];
      POINTFIX q = f.points[(i + 1) % n];
      Line(PixelOf(p.x), PixelOf(p.y), PixelOf(q.x), PixelOf(q.y), bounds, &pixels);
    }
  }
  SortPixels(&pixels);
  // Duplicates come from segments that cross or meet.
  pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
  // Adjacent columns of one row merge into one span: (5,2), (5,3), (5,4), (5,7) give [2,5) and
  // [7,8) on row 5.
  for (size_t i = 0; i < pixels.size();) {
    size_t j = i + 1;
    while (j < pixels.size() && pixels[j].first == pixels[i].first && pixels[j].second == pixels[j - 1].second + 1) ++j;
    spans->push_back(Span{pixels[i].first, pixels[i].second, pixels[j - 1].second + 1});
    i = j;
  }
}

void WideSpans(const std::vector<Polyline>& figures, const StrokeStyle& style, const RECTL& bounds,
               std::vector<Span>* spans) {
  if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) return;
  // Widths under one pixel draw as one; h is the half width, 1.5 for width 3.
  double h = std::max(style.width, 1.0) / 2;
  std::vector<std::vector<Point>> pieces;
  for (const Polyline& f : figures) {
    std::vector<Point> pts;
    for (POINTFIX p : f.points) {
      Point q = ToPixels(p);
      // Repeated points are dropped so no segment has zero length, which the unit vectors below
      // would divide by.
      if (pts.empty() || pts.back().x != q.x || pts.back().y != q.y) pts.push_back(q);
    }
    bool closed = f.closed;
    if (closed && pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
    // A closed figure with fewer than three distinct points has no area to enclose and is stroked
    // as open.
    if (closed && pts.size() < 3) closed = false;
    size_t n = pts.size();
    if (n < 2) continue;
    size_t segments = closed ? n : n - 1;
    std::vector<Point> unit(segments), normal(segments);
    for (size_t i = 0; i < segments; ++i) {
      Point p = pts[i], q = pts[(i + 1) % n];
      double len = std::hypot(q.x - p.x, q.y - p.y);
      unit[i] = Point{(q.x - p.x) / len, (q.y - p.y) / len};
      // The normal is the direction turned a quarter: (-uy, ux).
      normal[i] = Point{-unit[i].y, unit[i].x};
    }
    for (size_t i = 0; i < segments; ++i) {
      Point p = pts[i], q = pts[(i + 1) % n];
      Point u = unit[i], v = normal[i];
      // Square caps lengthen the first and last segments by h along their direction.
      if (!closed && style.endCap == ENDCAP_SQUARE) {
        if (i == 0) p = Point{p.x - u.x * h, p.y - u.y * h};
        if (i == segments - 1) q = Point{q.x + u.x * h, q.y + u.y * h};
      }
      if (!MayReach(p, q, h, bounds)) continue;
      // A rectangle 2h wide around the segment.
      pieces.push_back({{p.x + v.x * h, p.y + v.y * h},
                        {q.x + v.x * h, q.y + v.y * h},
                        {q.x - v.x * h, q.y - v.y * h},
                        {p.x - v.x * h, p.y - v.y * h}});
    }
    if (!closed && style.endCap == ENDCAP_ROUND) {
      if (MayReach(pts.front(), pts.front(), h, bounds)) pieces.push_back(Circle(pts.front(), h));
      if (MayReach(pts.back(), pts.back(), h, bounds)) pieces.push_back(Circle(pts.back(), h));
    }
    // Joins at every corner between two lines.
    size_t firstCorner = closed ? 0 : 1;
    size_t lastCorner = closed ? n : n - 1;
    for (size_t c = firstCorner; c < lastCorner; ++c) {
      size_t in = (c + segments - 1) % segments;
      size_t out = c % segments;
      Point v = pts[c];
      if (style.join == JOIN_ROUND) {
        if (MayReach(v, v, h, bounds)) pieces.push_back(Circle(v, h));
        continue;
      }
      Point n1 = normal[in], n2 = normal[out];
      double cross = unit[in].x * unit[out].y - unit[in].y * unit[out].x;
      // The cross product's sign gives the turn's direction; the join fills the other side, where
      // the two rectangles leave a gap.
      double side = cross > 0 ? -1 : 1;  // the outer side of the turn
      // a and b are the outer corners of the two rectangles at v; the triangle v, a, b bevels the
      // gap.
      Point a{v.x + side * n1.x * h, v.y + side * n1.y * h};
      Point b{v.x + side * n2.x * h, v.y + side * n2.y * h};
      // dot is the cosine of the turn; the miter reaches h * sqrt(2 / (1 + dot)) from v, about
      // 1.414 h for a right angle. A near-reversal, where 1 + dot nears 0, gets a bevel.
      double dot = n1.x * n2.x + n1.y * n2.y;
      bool miter = false;
      if (style.join == JOIN_MITER && 1 + dot > 1e-9) {
        double ratio = std::sqrt(2 / (1 + dot));
        if (ratio <= style.miterLimit) {
          // The tip lies along the sum of the normals: for a right angle n1 + n2 has length sqrt
          // 2, so the tip is h * sqrt 2 from v.
          Point m{v.x + side * h * (n1.x + n2.x) / (1 + dot), v.y + side * h * (n1.y + n2.y) / (1 + dot)};
          pieces.push_back({v, a, m, b});
          miter = true;
        }
      }
      if (!miter) pieces.push_back({v, a, b});
    }
  }
  std::vector<Polyline> outlines;
  for (std::vector<Point>& piece : pieces) {
    // Every piece is turned the same way so their winding counts add instead of cancelling where
    // they overlap.
    if (SignedArea(piece) < 0) std::reverse(piece.begin(), piece.end());
    Polyline poly;
    poly.closed = true;
    for (const Point& p : piece) poly.points.push_back(ToFix(p));
    outlines.push_back(std::move(poly));
  }
  // One nonzero fill of all the pieces paints each pixel once, even where pieces overlap.
  FillSpans(outlines, true, bounds, spans);
}

}  // namespace standin::raster
