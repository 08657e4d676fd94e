// The clip cache, the clip selection of vector-mode drawing, the span
// records of a clip region and the curve limit.
#include "gr64/draw/clip_cache.h"

#include <algorithm>
#include <cstring>

#include "gr64/device/memory_pool.h"
#include "gr64/draw/path_records.h"
#include "gr64/device/pdev.h"
#include "gr64/device/record_set.h"
#include "gr64/device/record_stream.h"
#include "items/byte_fields.h"

namespace {

// A span record is a 24-byte head (flags in byte 2, the rounded size at byte 4, the target
// rectangle at bytes 8 to 23) followed by spans of three values each: y, first pixel and last
// pixel.
constexpr uint32_t kSpanHeadSize = 24;
// Three 16-bit values make a narrow span and three 32-bit values a wide one.
constexpr uint32_t kNarrowSpan = 6;
constexpr uint32_t kWideSpan = 12;
// The largest coordinate a 16-bit span holds.
constexpr LONG kNarrowLimit = 0x7FFF;

// A region's spans gathered in a pool buffer and sent as span records.
struct SpanWriter {
  RecordStream* stream;
  const RECTL* target;
  // Holds up to kSpansPerRecord spans of spanBytes each, gathered before they are copied into a
  // record.
  BYTE* buffer;
  uint32_t spanBytes;
  // Spans waiting in the buffer; SendSpans resets it to 0.
  uint32_t count = 0;
  uint32_t records = 0;  // span records written so far
  BYTE* last = nullptr;
};

// Sends the gathered spans as one record with the flags; false when it
// cannot be reserved.
bool SendSpans(SpanWriter& w, uint8_t flags) {
  uint32_t body = w.count * w.spanBytes;
  // The size is rounded up to a multiple of 4. For example, 3 narrow spans give 24 + 18 = 42,
  // which becomes 44.
  uint32_t size = (kSpanHeadSize + body + 3) & ~uint32_t{3};
  BYTE* record = ReserveZeroed(w.stream, kRecordClipSpans, size);
  if (record == nullptr) return false;
  record[2] = static_cast<BYTE>(flags | (w.spanBytes == kWideSpan ? kSpansWide : 0));
  StoreU32(record, 4, size);
  StoreI32(record, 8, w.target->left);
  StoreI32(record, 12, w.target->top);
  StoreI32(record, 16, w.target->right);
  StoreI32(record, 20, w.target->bottom);
  std::memcpy(record + kSpanHeadSize, w.buffer, body);
  w.last = record;
  w.count = 0;
  ++w.records;
  return true;
}

bool AddSpan(SpanWriter& w, LONG y, LONG left, LONG right) {
  // A full buffer is sent before the new span is stored. The first record sent here is marked
  // kSpansFirst and later ones kSpansNext; the record that carries kSpansLast is sent by
  // WriteClipPath.
  if (w.count == kSpansPerRecord && !SendSpans(w, w.records == 0 ? kSpansFirst : kSpansNext)) return false;
  BYTE* at = w.buffer + size_t{w.count} * w.spanBytes;
  if (w.spanBytes == kWideSpan) {
    StoreI32(at, 0, y);
    StoreI32(at, 4, left);
    StoreI32(at, 8, right);
  } else {
    StoreI16(at, 0, static_cast<int16_t>(y));
    StoreI16(at, 2, static_cast<int16_t>(left));
    StoreI16(at, 4, static_cast<int16_t>(right));
  }
  ++w.count;
  return true;
}

// The larger of two coordinates less one, 0 when that is negative.
LONG LastOf(LONG a, LONG b) {
  // Computed in 64 bits, so a maximum of LONG_MIN does not overflow when 1 is subtracted.
  int64_t last = int64_t{std::max(a, b)} - 1;
  return last < 0 ? 0 : static_cast<LONG>(last);
}

// One span a scan line of the rectangle.
bool AddRectangle(SpanWriter& w, const RECTL& r) {
  // Exclusive right and bottom edges become inclusive last pixels. For example, {10, 5, 20, 8}
  // gives spans at y 5, 6 and 7, each covering 10 to 19.
  LONG left = std::min(r.left, r.right);
  LONG right = LastOf(r.left, r.right);
  int64_t last = LastOf(r.top, r.bottom);
  // A 64-bit counter, so `y <= last` ends even when last is the largest LONG.
  for (int64_t y = std::min(r.top, r.bottom); y <= last; ++y) {
    if (!AddSpan(w, static_cast<LONG>(y), left, right)) return false;
  }
  return true;
}

bool IsWideTarget(const RECTL& t) {
  // Only coordinates above kNarrowLimit choose wide spans; negative coordinates do not.
  return t.left > kNarrowLimit || t.top > kNarrowLimit || t.right > kNarrowLimit || t.bottom > kNarrowLimit;
}

bool SameRect(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Ends any clip in force; false when the reset cannot be written.
bool ResetClip(TplxPdev* pdev, ClipCache* cache, bool always) {
  // With always set, the reset is written even when the cache records no clip in force.
  if (!always && cache->kind == kClipNone) return true;
  if (EmitClipResetRecord(&pdev->stream) == nullptr) return false;
  // The kind changes only after the reset record exists, so a failed write leaves the cache as it
  // was.
  cache->kind = kClipNone;
  return true;
}

}  // namespace

ClipCache* CreateClipCache(TplxPdev* pdev) {
  if (pdev == nullptr) return nullptr;
  auto* cache = static_cast<ClipCache*>(PoolAlloc(pdev->pool, sizeof(ClipCache)));
  // Zeroing leaves valid and kind at 0, so nothing matches until StoreClipCache is called.
  if (cache != nullptr) std::memset(cache, 0, sizeof(ClipCache));
  return cache;
}

ClipCache* FreeClipCache(TplxPdev* pdev, ClipCache* cache) {
  if (pdev != nullptr) PoolFree(pdev->pool, cache);
  return nullptr;
}

void InvalidateClipCache(TplxPdev* pdev) {
  // Only valid is cleared. The kind stays, so ResetClip still writes a reset after a clipped page.
  if (pdev != nullptr && pdev->clipCache != nullptr) pdev->clipCache->valid = 0;
}

BYTE* MatchClipCache(const ClipCache* cache, uint32_t clipId, uint32_t kind, const RECTL* rectangle) {
  if (cache == nullptr || cache->valid == 0 || cache->kind != kind) return nullptr;
  if (kind == kClipRect) {
    return rectangle != nullptr && SameRect(cache->rectangle, *rectangle) ? cache->record : nullptr;
  }
  if (kind == kClipComplex) return cache->clipId == clipId ? cache->record : nullptr;
  return nullptr;
}

void StoreClipCache(ClipCache* cache, uint32_t clipId, BYTE* record, uint32_t kind, const RECTL* rectangle) {
  if (cache == nullptr) return;
  cache->valid = 1;
  cache->clipId = clipId;
  cache->record = record;
  cache->kind = kind;
  if (kind == kClipRect && rectangle != nullptr) cache->rectangle = *rectangle;
}

BYTE* SetupClipping(TplxPdev* pdev, CLIPOBJ* clip) {
  if (pdev == nullptr || pdev->clipCache == nullptr) return kClipFailed;
  ClipCache* cache = pdev->clipCache;
  // A missing CLIPOBJ is treated as an unclipped call.
  BYTE complexity = clip != nullptr ? clip->iDComplexity : static_cast<BYTE>(DC_TRIVIAL);
  switch (complexity) {
    case DC_TRIVIAL:
      return ResetClip(pdev, cache, false) ? nullptr : kClipFailed;
    case DC_RECT: {
      // Rectangles are matched by their bounds, not by iUniq.
      BYTE* cached = MatchClipCache(cache, clip->iUniq, kClipRect, &clip->rclBounds);
      if (cached != nullptr) return cached;
      BYTE* record = EmitRectRecord(&pdev->stream, &clip->rclBounds, nullptr, kRectClip);
      if (record == nullptr) return kClipFailed;
      StoreClipCache(cache, clip->iUniq, record, kClipRect, &clip->rclBounds);
      return record;
    }
    case DC_COMPLEX: {
      // An id of 0 means the engine will not recognise the region again.
      if (clip->iUniq != 0) {
        BYTE* cached = MatchClipCache(cache, clip->iUniq, kClipComplex, nullptr);
        if (cached != nullptr) return cached;
      }
      PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
      if (path == nullptr) return kClipFailed;
      BYTE* record = WritePathRecords(pdev, path, kPathClip);
      // The path is deleted whether or not its records could be written.
      EngDeletePath(path);
      if (record == nullptr) return kClipFailed;
      StoreClipCache(cache, clip->iUniq, record, kClipComplex, nullptr);
      return record;
    }
    default:
      // For an unrecognised complexity, a reset is written unconditionally.
      return ResetClip(pdev, cache, true) ? nullptr : kClipFailed;
  }
}

BYTE* WriteClipPath(RecordStream* stream, CLIPOBJ* clip, const RECTL* target) {
  if (stream == nullptr || stream->pdev == nullptr || clip == nullptr || target == nullptr) return nullptr;
  // Span width is chosen from the target's coordinates alone.
  SpanWriter w{stream, target, nullptr, IsWideTarget(*target) ? kWideSpan : kNarrowSpan};
  w.buffer = static_cast<BYTE*>(PoolAlloc(stream->pdev->pool, size_t{kSpansPerRecord} * w.spanBytes));
  if (w.buffer == nullptr) return nullptr;
  // Half a region would leave the device clipping to the wrong shape: a
  // failure takes back every span record of the call.
  RecordMark mark = MarkRecordStream(stream);
  bool ok = true;
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
  ENUMRECTS rects{};
  BOOL more = TRUE;
  while (ok && more) {
    // The buffer holds a count and a single rectangle, so each call yields at most one rectangle.
    // The batch that returns FALSE is still added before the loop ends.
    more = CLIPOBJ_bEnum(clip, sizeof rects, reinterpret_cast<ULONG*>(&rects));
    if (rects.c != 0) ok = AddRectangle(w, rects.arcl[0]);
  }
  // Leftover spans form the closing record. When no earlier record was sent, this one is both
  // first and last. A region of exactly 2000 spans lands here too, since the buffer is sent only
  // when a further span arrives.
  if (ok && w.count != 0) ok = SendSpans(w, w.records == 0 ? kSpansFirst | kSpansLast : kSpansNext | kSpansLast);
  PoolFree(stream->pdev->pool, w.buffer);
  if (!ok) {
    RollBackRecordStream(stream, mark);
    return nullptr;
  }
  // Null when the region produced no span.
  return w.last;
}

int CanSendClipPath(const TplxPdev* pdev, const PATHOBJ* path) {
  if (pdev == nullptr || path == nullptr) return 1;
  // Paths are refused only when the PDEV's curveLimit switch is nonzero.
  return pdev->curveLimit != 0 && path->cCurves > kCurveLimit ? 0 : 1;
}
