// Path objects. Groups:
// - Enumeration table: a rectangle, two closed subpaths, a line then a
//   Bezier, an open polyline and two Beziers from the start, each
//   enumerated with batch sizes 1, 4 and unlimited, give the documented
//   batches: flags, points, and TRUE on all but the last.
// - Curves and bounds: cCurves counts lines, Beziers and closing lines;
//   the bounds in 28.4 hold every point, control points included.
// - Malformed: the test switch gives the first Bezier batch a fourth
//   point; bad figure lists are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/engine.h"
#include "win/ddi.h"

namespace {

using standin::PathFigure;
using standin::PathSegment;

constexpr FLONG B = PD_BEGINSUBPATH;
constexpr FLONG E = PD_ENDSUBPATH;
constexpr FLONG C = PD_CLOSEFIGURE;
constexpr FLONG Z = PD_BEZIERS;

POINTFIX P(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

PathFigure Figure(POINTFIX start, std::vector<PathSegment> segments, bool closed) {
  PathFigure f;
  f.start = start;
  f.segments = std::move(segments);
  f.closed = closed;
  return f;
}
PathSegment Lines(std::vector<POINTFIX> points) { return PathSegment{false, std::move(points)}; }
PathSegment Beziers(std::vector<POINTFIX> points) { return PathSegment{true, std::move(points)}; }

// One batch: its flags and its points' x coordinates in pixels (the test
// paths give every point a distinct x).
struct Batch {
  FLONG flags;
  std::vector<LONG> xs;
};

std::vector<Batch> Enumerate(PATHOBJ* path) {
  std::vector<Batch> batches;
  PATHOBJ_vEnumStart(path);
  PATHDATA pd;
  BOOL more = TRUE;
  while (more) {
    more = PATHOBJ_bEnum(path, &pd);
    Batch b{pd.flags, {}};
    for (ULONG i = 0; i < pd.count; ++i) b.xs.push_back(pd.pptfx[i].x / 16);
    batches.push_back(b);
    if (batches.size() > 100) break;
  }
  return batches;
}

std::string Show(const std::vector<Batch>& batches) {
  std::string s;
  for (const Batch& b : batches) {
    s += "{" + std::to_string(b.flags) + ":";
    for (LONG x : b.xs) s += " " + std::to_string(x);
    s += "}";
  }
  return s;
}

TEST(EnginePath, EnumerationTable) {
  std::vector<PathFigure> rectangle = {Figure(P(0, 0), {Lines({P(10, 0), P(11, 5), P(1, 5)})}, true)};
  std::vector<PathFigure> twoClosed = {Figure(P(0, 0), {Lines({P(1, 3), P(2, 0)})}, true),
                                       Figure(P(10, 0), {Lines({P(11, 0), P(12, 4), P(13, 4)})}, true)};
  std::vector<PathFigure> lineThenBezier = {
      Figure(P(0, 0), {Lines({P(1, 0)}), Beziers({P(2, 1), P(3, 1), P(4, 0)})}, false)};
  std::vector<PathFigure> openPolyline = {Figure(P(0, 0), {Lines({P(1, 1), P(2, 0), P(3, 1), P(4, 0)})}, false)};
  std::vector<PathFigure> twoBeziers = {
      Figure(P(0, 0), {Beziers({P(1, 2), P(2, 2), P(3, 0), P(4, -2), P(5, -2), P(6, 0)})}, true)};
  struct Row {
    const char* name;
    const std::vector<PathFigure>* figures;
    ULONG batchSize;
    std::vector<Batch> expected;
  } rows[] = {
      {"rectangle, unlimited", &rectangle, 0, {{B | E | C, {0, 10, 11, 1}}}},
      {"rectangle, 4", &rectangle, 4, {{B | E | C, {0, 10, 11, 1}}}},
      {"rectangle, 1", &rectangle, 1, {{B, {0}}, {0, {10}}, {0, {11}}, {E | C, {1}}}},
      {"two closed, unlimited", &twoClosed, 0, {{B | E | C, {0, 1, 2}}, {B | E | C, {10, 11, 12, 13}}}},
      {"two closed, 4", &twoClosed, 4, {{B | E | C, {0, 1, 2}}, {B | E | C, {10, 11, 12, 13}}}},
      {"two closed, 1",
       &twoClosed,
       1,
       {{B, {0}}, {0, {1}}, {E | C, {2}}, {B, {10}}, {0, {11}}, {0, {12}}, {E | C, {13}}}},
      {"line then Bezier, unlimited", &lineThenBezier, 0, {{B, {0, 1}}, {Z | E, {2, 3, 4}}}},
      {"line then Bezier, 4", &lineThenBezier, 4, {{B, {0, 1}}, {Z | E, {2, 3, 4}}}},
      {"line then Bezier, 1", &lineThenBezier, 1, {{B, {0}}, {0, {1}}, {Z | E, {2, 3, 4}}}},
      {"open polyline, unlimited", &openPolyline, 0, {{B | E, {0, 1, 2, 3, 4}}}},
      {"open polyline, 4", &openPolyline, 4, {{B, {0, 1, 2, 3}}, {E, {4}}}},
      {"open polyline, 1", &openPolyline, 1, {{B, {0}}, {0, {1}}, {0, {2}}, {0, {3}}, {E, {4}}}},
      {"two Beziers, unlimited", &twoBeziers, 0, {{B | Z | E | C, {0, 1, 2, 3, 4, 5, 6}}}},
      {"two Beziers, 4", &twoBeziers, 4, {{B | Z, {0, 1, 2, 3}}, {Z | E | C, {4, 5, 6}}}},
      {"two Beziers, 1", &twoBeziers, 1, {{B, {0}}, {Z, {1, 2, 3}}, {Z | E | C, {4, 5, 6}}}},
  };
  for (const Row& r : rows) {
    PATHOBJ* path = standin::CreatePath(*r.figures);
    ASSERT_NE(path, nullptr) << r.name;
    standin::SetPathBatchSize(path, r.batchSize);
    EXPECT_EQ(Show(Enumerate(path)), Show(r.expected)) << r.name;
    // A second enumeration gives the same batches.
    EXPECT_EQ(Show(Enumerate(path)), Show(r.expected)) << r.name << ", again";
    EngDeletePath(path);
  }
}

TEST(EnginePath, CurvesAndBounds) {
  struct Row {
    std::vector<PathFigure> figures;
    ULONG curves;
    FLONG fl;
    RECTFX bounds;
  } rows[] = {
      {{Figure(P(0, 0), {Lines({P(10, 0), P(10, 5), P(0, 5)})}, true)}, 4, 0, {0, 0, 160, 80}},
      {{Figure(P(1, 1), {Lines({P(2, 3)})}, true), Figure(P(-4, 2), {Lines({P(0, 9), P(3, 3)})}, false)},
       4,
       0,
       {-64, 16, 48, 144}},
      // The control points lie outside the curve itself; the bounds hold them.
      {{Figure(P(0, 0), {Lines({P(1, 0)}), Beziers({P(2, -6), P(3, 7), P(4, 0)})}, false)},
       2,
       PO_BEZIERS,
       {0, -96, 64, 112}},
  };
  for (const Row& r : rows) {
    PATHOBJ* path = standin::CreatePath(r.figures);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->cCurves, r.curves);
    EXPECT_EQ(path->fl, r.fl);
    RECTFX b;
    PATHOBJ_vGetBounds(path, &b);
    EXPECT_EQ(b.xLeft, r.bounds.xLeft);
    EXPECT_EQ(b.yTop, r.bounds.yTop);
    EXPECT_EQ(b.xRight, r.bounds.xRight);
    EXPECT_EQ(b.yBottom, r.bounds.yBottom);
    EngDeletePath(path);
  }
}

TEST(EnginePath, MalformedBatchAndBadFigures) {
  PATHOBJ* path =
      standin::CreatePath({Figure(P(0, 0), {Lines({P(1, 0)}), Beziers({P(2, 1), P(3, 1), P(4, 0)})}, false)});
  standin::SetPathMalformed(path, true);
  std::vector<Batch> batches = Enumerate(path);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[1].flags & PD_BEZIERS, PD_BEZIERS);
  EXPECT_EQ(batches[1].xs.size(), 4u);
  EngDeletePath(path);

  EXPECT_EQ(standin::CreatePath({}), nullptr);
  EXPECT_EQ(standin::CreatePath({Figure(P(0, 0), {}, true)}), nullptr);
  EXPECT_EQ(standin::CreatePath({Figure(P(0, 0), {Beziers({P(1, 1), P(2, 2)})}, false)}), nullptr);
}

}  // namespace
