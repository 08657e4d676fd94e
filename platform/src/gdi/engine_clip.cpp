// Clip objects made from a list of rectangles: their complexity, bounds
// and page-scoped ids, the enumeration a driver runs over them, their path
// form (one closed subpath of four lines per rectangle, so four curves a
// rectangle), and the disjoint rectangles the engine draws through.
#include <algorithm>
#include <map>
#include <tuple>

#include "gdi/engine_objects.h"
#include "gdi/engine_state.h"

namespace standin::engine {
namespace {

// The record behind each CLIPOBJ the engine hands out, found by the registry from that CLIPOBJ.
// rects feeds CLIPOBJ_cEnumStart and CLIPOBJ_ppoGetPath, and disjoint feeds ClipOf.
// CLIPOBJ_cEnumStart fills order and resets the cursor next; CLIPOBJ_bEnum then uses them up.
struct Clip {
  CLIPOBJ obj{};
  std::vector<RECTL> rects;     // as given (each put in order)
  std::vector<RECTL> disjoint;  // the same region without overlaps
  std::vector<RECTL> order;     // the enumeration's order
  size_t next = 0;
};

// Shared by every clip, and read or changed only under EngineMutex.
struct ClipState {
  ObjectRegistry<Clip> clips;
  // Ids of the regions seen on the current page, by their rectangles.
  std::map<std::vector<std::tuple<LONG, LONG, LONG, LONG>>, ULONG> pageIds;
  // Ids start at 1, so a clip made without uniqueZero gets a nonzero iUniq. NewClipPage leaves
  // this counter alone, so a region met again on a new page gets a fresh, higher id.
  ULONG nextId = 1;
};

// The state is made once and never deleted, so it stays usable even during static destruction.
ClipState& Clips() {
  static auto* state = new ClipState;
  return *state;
}

// Swaps inverted edges so that left <= right and top <= bottom. For example, {10, 5, 2, 8} becomes
// {2, 5, 10, 8}.
RECTL Ordered(const RECTL& r) {
  return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom)};
}

// The region as bands of rows, each band's x intervals merged.
std::vector<RECTL> Disjoint(const std::vector<RECTL>& rects) {
  // Band edges are the tops and bottoms of the non-empty rectangles, sorted and without
  // duplicates. For {0,0,10,10} and {5,5,20,20} the edges are 0, 5, 10 and 20, and the bands give
  // {0,0,10,5}, {0,5,20,10} and {5,10,20,20}.
  std::vector<LONG> edges;
  for (const RECTL& r : rects) {
    if (r.left >= r.right || r.top >= r.bottom) continue;
    edges.push_back(r.top);
    edges.push_back(r.bottom);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<RECTL> out;
  std::vector<std::pair<LONG, LONG>> xs;
  for (size_t b = 0; b + 1 < edges.size(); ++b) {
    LONG top = edges[b], bottom = edges[b + 1];
    xs.clear();
    for (const RECTL& r : rects) {
      // No edge lies inside a band, so a rectangle reaching both of its edges covers the whole
      // band; a band that no rectangle covers yields nothing.
      if (r.left < r.right && r.top <= top && r.bottom >= bottom) xs.emplace_back(r.left, r.right);
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i < xs.size();) {
      LONG left = xs[i].first, right = xs[i].second;
      // Intervals that overlap or just touch are merged, so (0,5) and (5,9) become the single run
      // (0,9).
      size_t j = i + 1;
      while (j < xs.size() && xs[j].first <= right) right = std::max(right, xs[j++].second);
      out.push_back(RECTL{left, top, right, bottom});
      i = j;
    }
  }
  return out;
}

// A pixel coordinate in 28.4, kept within the range of FIX.
FIX ToFix(LONG v) { return static_cast<FIX>(std::clamp<int64_t>(int64_t(v) * 16, INT32_MIN, INT32_MAX)); }

// Orders by top, then by left, each in the direction's sense; any direction other than the three
// named ones sorts as CD_LEFTUP. Rectangles with equal top and left compare equal, so the stable
// sort keeps their given order.
bool Before(const RECTL& a, const RECTL& b, ULONG direction) {
  switch (direction) {
    case CD_RIGHTDOWN: return a.top != b.top ? a.top < b.top : a.left < b.left;
    case CD_LEFTDOWN: return a.top != b.top ? a.top < b.top : a.left > b.left;
    case CD_RIGHTUP: return a.top != b.top ? a.top > b.top : a.left < b.left;
    default: return a.top != b.top ? a.top > b.top : a.left > b.left;  // CD_LEFTUP
  }
}

}  // namespace

// A null or trivial clip gives the default result. Otherwise all is false, and rects holds the
// disjoint bands of a registered complex clip; any other clip, including a complex clip the
// registry does not know, gives its ordered bounds alone.
raster::Clip ClipOf(const CLIPOBJ* clip) {
  raster::Clip result;
  if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) return result;
  result.all = false;
  std::lock_guard<std::mutex> lock(EngineMutex());
  Clip* c = Clips().clips.Find(clip);
  if (c != nullptr && clip->iDComplexity == DC_COMPLEX) {
    result.rects = c->disjoint;
  } else {
    result.rects.push_back(Ordered(clip->rclBounds));
  }
  return result;
}

}  // namespace standin::engine

using standin::engine::Clip;
using standin::engine::Clips;
using standin::engine::EngineMutex;

// Restarts the enumeration. A complex clip lists its rectangles as given, with overlaps kept, and
// any other clip lists rclBounds alone; unknown clips and types other than CT_RECTANGLES give 0.
// With 5 rectangles, cLimit 4 gives 0xFFFFFFFF and cLimit 0 gives 5.
ULONG WINAPI CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit) {
  (void)bAll;  // the engine's clips are whole regions either way
  std::lock_guard<std::mutex> lock(EngineMutex());
  Clip* c = Clips().clips.Find(pco);
  if (c == nullptr || iType != CT_RECTANGLES) return 0;
  if (pco->iDComplexity == DC_COMPLEX) {
    c->order = c->rects;
  } else {
    c->order.assign(1, pco->rclBounds);
  }
  if (iDirection != CD_ANY) {
    std::stable_sort(c->order.begin(), c->order.end(), [iDirection](const RECTL& a, const RECTL& b) {
      return standin::engine::Before(a, b, iDirection);
    });
  }
  c->next = 0;
  ULONG count = static_cast<ULONG>(c->order.size());
  return cLimit != 0 && count > cLimit ? 0xFFFFFFFFu : count;
}

BOOL WINAPI CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  if (pul == nullptr || cj < sizeof(ULONG)) return FALSE;
  ENUMRECTS* out = reinterpret_cast<ENUMRECTS*>(pul);
  // The count is written before any check, so a failed call leaves c at 0.
  out->c = 0;
  std::lock_guard<std::mutex> lock(EngineMutex());
  Clip* c = Clips().clips.Find(pco);
  if (c == nullptr) return FALSE;
  // With 16-byte RECTLs, a cj of 52 holds 3 rectangles. Five rectangles in order then come as 3
  // with TRUE and 2 with FALSE; later calls give 0 and FALSE until the next CLIPOBJ_cEnumStart.
  size_t room = (cj - sizeof(ULONG)) / sizeof(RECTL);
  // A buffer without room for a rectangle ends the enumeration rather than
  // answering "more" for ever.
  if (room == 0) return FALSE;
  size_t take = std::min(room, c->order.size() - c->next);
  for (size_t i = 0; i < take; ++i) out->arcl[i] = c->order[c->next + i];
  out->c = static_cast<ULONG>(take);
  c->next += take;
  return c->next < c->order.size() ? TRUE : FALSE;
}

// Copies the rectangles under the lock and builds the figures after releasing it. The path keeps
// overlapping rectangles as they are, not their disjoint form.
PATHOBJ* WINAPI CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
  std::vector<RECTL> rects;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    Clip* c = Clips().clips.Find(pco);
    if (c == nullptr) return nullptr;
    if (pco->iDComplexity == DC_COMPLEX) {
      rects = c->rects;
    } else {
      rects.push_back(pco->rclBounds);
    }
  }
  std::vector<standin::PathFigure> figures;
  figures.reserve(rects.size());
  for (const RECTL& r : rects) {
    // Corners are converted to 28.4, so 100 becomes 1600; coordinates beyond the FIX range clamp
    // to its ends.
    FIX l = standin::engine::ToFix(r.left), t = standin::engine::ToFix(r.top);
    FIX rt = standin::engine::ToFix(r.right), b = standin::engine::ToFix(r.bottom);
    standin::PathFigure f;
    f.start = POINTFIX{l, t};
    f.segments.push_back(standin::PathSegment{false, {{rt, t}, {rt, b}, {l, b}}});
    f.closed = true;
    figures.push_back(std::move(f));
  }
  return standin::engine::NewPath(std::move(figures));
}

namespace standin {

// An empty list makes a trivial clip over the positive plane, leaving iFComplexity at zero. One
// rectangle makes DC_RECT; more make DC_COMPLEX, with the bounds set to their union and the
// disjoint bands computed up front.
CLIPOBJ* CreateClip(const std::vector<RECTL>& rects, bool uniqueZero) {
  auto record = std::make_unique<engine::Clip>();
  for (const RECTL& r : rects) record->rects.push_back(engine::Ordered(r));
  CLIPOBJ& obj = record->obj;
  if (record->rects.empty()) {
    obj.iDComplexity = DC_TRIVIAL;
    obj.rclBounds = RECTL{0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
  } else {
    obj.iDComplexity = record->rects.size() == 1 ? DC_RECT : DC_COMPLEX;
    obj.iFComplexity = record->rects.size() == 1 ? FC_RECT : FC_COMPLEX;
    obj.rclBounds = record->rects.front();
    for (const RECTL& r : record->rects) {
      obj.rclBounds.left = std::min(obj.rclBounds.left, r.left);
      obj.rclBounds.top = std::min(obj.rclBounds.top, r.top);
      obj.rclBounds.right = std::max(obj.rclBounds.right, r.right);
      obj.rclBounds.bottom = std::max(obj.rclBounds.bottom, r.bottom);
    }
    record->disjoint = engine::Disjoint(record->rects);
  }
  obj.iMode = TC_RECTANGLES;
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  engine::ClipState& state = engine::Clips();
  // With uniqueZero, iUniq stays 0. Otherwise the same ordered rectangle list, in the same order,
  // gets the same id for the rest of the page, while the same rectangles in another order get a
  // different id.
  if (!uniqueZero) {
    std::vector<std::tuple<LONG, LONG, LONG, LONG>> key;
    for (const RECTL& r : record->rects) key.emplace_back(r.left, r.top, r.right, r.bottom);
    auto it = state.pageIds.find(key);
    if (it == state.pageIds.end()) it = state.pageIds.emplace(std::move(key), state.nextId++).first;
    obj.iUniq = it->second;
  }
  return state.clips.Add(std::move(record));
}

void DeleteClip(CLIPOBJ* clip) {
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  engine::Clips().clips.Remove(clip);
}

// Forgets the current page's ids; because the counter keeps counting, ids on the next page never
// repeat earlier ones.
void NewClipPage() {
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  engine::Clips().pageIds.clear();
}

}  // namespace standin
