// Path objects: figures of 28.4 points handed out in batches as the engine
// enumerates them. A batch holds points of one subpath and one kind. The
// first batch of a subpath begins with its start point (PD_BEGINSUBPATH);
// Bezier batches (PD_BEZIERS) hold whole curves, at least one; the last
// batch of a subpath carries PD_ENDSUBPATH, and PD_CLOSEFIGURE when the
// figure is closed. With a batch size of n, a batch holds at most n points
// (a batch whose start point leaves no room holds the start point alone),
// except that a Bezier batch holds at least one curve.
#include <algorithm>
#include <set>

#include "gdi/engine_objects.h"
#include "gdi/engine_state.h"

namespace standin::engine {
namespace {

// The engine's record for one path: obj is the PATHOBJ handed to drivers, and the fields after
// figures are the cursor that PATHOBJ_bEnum advances.
struct Path {
  PATHOBJ obj{};
  std::vector<PathFigure> figures;
  // Zero means no limit, so a batch takes the rest of the current segment.
  ULONG batchSize = 0;
  // When set, the first Bezier batch of each enumeration gets its last point repeated once;
  // malformedDone records that this has happened and is reset by Restart.
  bool malformed = false;
  // Enumeration state.
  size_t figure = 0;
  // segment and point index into the current figure; begun tells whether that figure's start point
  // has already been emitted.
  size_t segment = 0;
  size_t point = 0;
  bool begun = false;
  bool malformedDone = false;
  // The points of the batch last returned by PATHOBJ_bEnum; the driver reads them through
  // ppd->pptfx until the next NextBatch clears this vector.
  std::vector<POINTFIX> batch;
};

ObjectRegistry<Path>& Paths() {
  // Allocated once and never destroyed, like the other engine registries.
  static auto* registry = new ObjectRegistry<Path>;
  return *registry;
}

// Addresses of deleted paths, kept so that a second EngDeletePath can be reported as misuse.
std::set<const void*>& ReleasedPaths() {
  static auto* released = new std::set<const void*>;
  return *released;
}

bool IsValidFigure(const PathFigure& f) {
  if (f.segments.empty()) return false;
  for (const PathSegment& s : f.segments) {
    // A segment must hold points, and a Bezier segment must hold whole curves of three points
    // each.
    if (s.points.empty() || (s.bezier && s.points.size() % 3 != 0)) return false;
  }
  return true;
}

// Counts a line point as one curve and three Bezier points as one; a closed figure adds its
// closing line, e.g. 2 line points + 6 Bezier points, closed, give 2 + 2 + 1 = 5. The 64-bit sum
// is clamped to ULONG.
ULONG CurveCount(const std::vector<PathFigure>& figures) {
  uint64_t count = 0;
  for (const PathFigure& f : figures) {
    for (const PathSegment& s : f.segments) count += s.bezier ? s.points.size() / 3 : s.points.size();
    if (f.closed) ++count;  // the closing line
  }
  return static_cast<ULONG>(std::min<uint64_t>(count, 0xFFFFFFFFu));
}

// Fills the next batch; false when the path is done (and fills nothing).
bool NextBatch(Path& p, FLONG* flags) {
  *flags = 0;
  p.batch.clear();
  if (p.figure >= p.figures.size()) return false;
  const PathFigure& f = p.figures[p.figure];
  if (!p.begun) {
    *flags |= PD_BEGINSUBPATH;
    p.batch.push_back(f.start);
    p.begun = true;
  }
  const PathSegment& s = f.segments[p.segment];
  size_t left = s.points.size() - p.point;
  // Room is what the batch size leaves after the start point; e.g. batchSize 1 with the start
  // point already pushed gives room 0, and the check below then lets the start point go out alone.
  size_t room = p.batchSize == 0 ? left : (p.batchSize > p.batch.size() ? p.batchSize - p.batch.size() : 0);
  size_t take = 0;
  if (room > 0 || !(*flags & PD_BEGINSUBPATH)) {
    if (s.bezier) {
      // Room is rounded down to whole curves but never below one, e.g. room 5 takes 3 points and
      // room 2 still takes 3, so a Bezier batch can exceed the batch size.
      take = std::min(left, std::max<size_t>(room / 3, 1) * 3);
      *flags |= PD_BEZIERS;
    } else {
      take = std::min(left, std::max<size_t>(room, 1));
    }
  }
  p.batch.insert(p.batch.end(), s.points.begin() + static_cast<ptrdiff_t>(p.point),
                 s.points.begin() + static_cast<ptrdiff_t>(p.point + take));
  if (s.bezier && take > 0 && p.malformed && !p.malformedDone) {
    p.batch.push_back(p.batch.back());
    p.malformedDone = true;
  }
  p.point += take;
  // A finished segment moves the cursor to the next segment of the same figure.
  if (p.point == s.points.size()) {
    p.point = 0;
    ++p.segment;
  }
  // After the figure's last segment the flags close the subpath and the cursor moves to the next
  // figure, whose start point the next call emits.
  if (p.segment == f.segments.size()) {
    *flags |= PD_ENDSUBPATH;
    if (f.closed) *flags |= PD_CLOSEFIGURE;
    ++p.figure;
    p.segment = 0;
    p.begun = false;
  }
  return true;
}

void Restart(Path& p) {
  p.figure = 0;
  p.segment = 0;
  p.point = 0;
  p.begun = false;
  p.malformedDone = false;
}

}  // namespace

// PO_BEZIERS is set if any segment of any figure is a Bezier; the lock is taken only for the
// registry step.
PATHOBJ* NewPath(std::vector<PathFigure> figures) {
  auto record = std::make_unique<Path>();
  bool beziers = false;
  for (const PathFigure& f : figures) {
    for (const PathSegment& s : f.segments) beziers = beziers || s.bezier;
  }
  record->obj.fl = beziers ? PO_BEZIERS : 0;
  record->obj.cCurves = CurveCount(figures);
  record->figures = std::move(figures);
  std::lock_guard<std::mutex> lock(EngineMutex());
  PATHOBJ* path = Paths().Add(std::move(record));
  // A new path may reuse the address of a deleted one, so that address must no longer count as
  // released.
  ReleasedPaths().erase(path);
  return path;
}

bool PathFiguresOf(const PATHOBJ* path, std::vector<PathFigure>* figures) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  Path* p = Paths().Find(path);
  if (p == nullptr) return false;
  *figures = p->figures;
  return true;
}

}  // namespace standin::engine

using standin::engine::EngineMutex;
using standin::engine::Path;
using standin::engine::Paths;

VOID WINAPI EngDeletePath(PATHOBJ* ppo) {
  bool released = false;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    // A live path is removed and remembered; only an address that is not live but was deleted
    // before is reported.
    if (Paths().Remove(ppo) != nullptr) {
      standin::engine::ReleasedPaths().insert(ppo);
      return;
    }
    released = standin::engine::ReleasedPaths().count(ppo) != 0;
  }
  // Reported after the lock is released, since ReportMisuse takes the same non-recursive mutex.
  if (released)
    standin::engine::ReportMisuse("EngDeletePath", reinterpret_cast<uintptr_t>(ppo), "path already deleted");
}

VOID WINAPI PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  Path* p = Paths().Find(ppo);
  if (p != nullptr) standin::engine::Restart(*p);
}

BOOL WINAPI PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  if (ppd == nullptr) return FALSE;
  std::lock_guard<std::mutex> lock(EngineMutex());
  Path* p = Paths().Find(ppo);
  // The output is cleared first, so an unknown path or an ended enumeration leaves no stale
  // pointer in ppd.
  ppd->flags = 0;
  ppd->count = 0;
  ppd->pptfx = nullptr;
  if (p == nullptr) return FALSE;
  FLONG flags = 0;
  if (!standin::engine::NextBatch(*p, &flags)) return FALSE;
  ppd->flags = flags;
  ppd->count = static_cast<ULONG>(p->batch.size());
  ppd->pptfx = p->batch.data();
  // TRUE means more batches follow; the last batch is returned filled in together with FALSE.
  return p->figure < p->figures.size() ? TRUE : FALSE;
}

// The box covers every start and control point in 28.4 units, not the curve's true extent; an
// unknown path leaves all zeros.
VOID WINAPI PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx) {
  if (prectfx == nullptr) return;
  *prectfx = RECTFX{0, 0, 0, 0};
  std::lock_guard<std::mutex> lock(EngineMutex());
  Path* p = Paths().Find(ppo);
  if (p == nullptr) return;
  bool first = true;
  auto add = [&](POINTFIX pt) {
    if (first) {
      *prectfx = RECTFX{pt.x, pt.y, pt.x, pt.y};
      first = false;
      return;
    }
    prectfx->xLeft = std::min(prectfx->xLeft, pt.x);
    prectfx->yTop = std::min(prectfx->yTop, pt.y);
    prectfx->xRight = std::max(prectfx->xRight, pt.x);
    prectfx->yBottom = std::max(prectfx->yBottom, pt.y);
  };
  for (const standin::PathFigure& f : p->figures) {
    add(f.start);
    for (const standin::PathSegment& s : f.segments) {
      for (POINTFIX pt : s.points) add(pt);
    }
  }
}

namespace standin {

PATHOBJ* CreatePath(const std::vector<PathFigure>& figures) {
  // Returns null for an empty list or if any figure fails IsValidFigure.
  if (figures.empty()) return nullptr;
  for (const PathFigure& f : figures) {
    if (!engine::IsValidFigure(f)) return nullptr;
  }
  return engine::NewPath(figures);
}

// Zero removes the limit; the new size applies from the next batch on.
void SetPathBatchSize(PATHOBJ* path, ULONG points) {
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  engine::Path* p = engine::Paths().Find(path);
  if (p != nullptr) p->batchSize = points;
}

void SetPathMalformed(PATHOBJ* path, bool malformed) {
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  engine::Path* p = engine::Paths().Find(path);
  if (p != nullptr) p->malformed = malformed;
}

size_t LivePaths() {
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  return engine::Paths().live.size();
}

}  // namespace standin
