// The clip of vector-mode drawing: the PDEV's memory of the clip in force
// at the device, so that a clip is sent once and again only when it
// changes (a clip rectangle 0x10 of kind 5, a path record in clip mode, or
// the clip reset 0x37), the span records 0x13 of a clip region, and the
// curve limit of the paths the device takes.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/types.h"

struct RecordStream;
struct TplxPdev;

// The span record.
constexpr uint8_t kRecordClipSpans = 0x13;
// Flags of a span record: the first of a region, a following one, the last,
// and 32-bit spans.
constexpr uint8_t kSpansFirst = 0x02;
constexpr uint8_t kSpansNext = 0x04;
constexpr uint8_t kSpansLast = 0x08;
constexpr uint8_t kSpansWide = 0x10;
// The most spans a record holds.
constexpr uint32_t kSpansPerRecord = 2000;
// Curves a path may have when the curve-limit switch is set.
constexpr ULONG kCurveLimit = 5000;

// Clip kinds of the cache.
constexpr uint32_t kClipNone = 0;
constexpr uint32_t kClipRect = 1;
constexpr uint32_t kClipComplex = 3;

// The device's memory of the clip in force at the printer.
struct ClipCache {
  uint32_t valid;  // 1 when the fields describe the clip in force on this page
  uint32_t clipId;
  BYTE* record;
  uint32_t kind;  // kClipNone, kClipRect or kClipComplex
  RECTL rectangle;
};

// An empty cache (valid 0, kind 0) from the PDEV's pool; null when the
// pool is exhausted.
ClipCache* CreateClipCache(TplxPdev* pdev);
// Gives the cache back to the pool; returns null, for the caller to store.
ClipCache* FreeClipCache(TplxPdev* pdev, ClipCache* cache);
// Forgets the clip in force at the printer (valid 0, the kind kept, so the
// first unclipped drawing after a clipped page sends a reset); a PDEV
// without a cache is left alone.
void InvalidateClipCache(TplxPdev* pdev);
// The cached record when the cache is valid and holds the same kind and,
// for a rectangle, the same coordinates or, for a complex clip, the same
// id; else null.
BYTE* MatchClipCache(const ClipCache* cache, uint32_t clipId, uint32_t kind, const RECTL* rectangle);
// Remembers the clip just sent (the rectangle for kind 1 only).
void StoreClipCache(ClipCache* cache, uint32_t clipId, BYTE* record, uint32_t kind, const RECTL* rectangle);

// The failure answer of SetupClipping.
inline BYTE* const kClipFailed = reinterpret_cast<BYTE*>(~uintptr_t{0});

// Puts the call's clip in force at the device before its drawing record:
// kClipFailed when a record cannot be written or the engine gives no clip
// path, null when no clip is in force, else the clip record (new or
// cached).
BYTE* SetupClipping(TplxPdev* pdev, CLIPOBJ* clip);
// The clip region as span records, a span a scan line of each rectangle,
// bounded by the target rectangle. The last span record, or null when the
// region has no span, the buffer cannot be allocated or a record cannot be
// reserved.
BYTE* WriteClipPath(RecordStream* stream, CLIPOBJ* clip, const RECTL* target);
// 0 when the curve-limit switch is set and the path has more than 5,000
// curves, else 1.
int CanSendClipPath(const TplxPdev* pdev, const PATHOBJ* path);
