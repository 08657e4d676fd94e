// The clip cache and the clip selection: a rectangle clip sent once for
// two drawings, a reset sent once when the clip goes (the kind outliving
// a page start), a complex clip's path sent once per id and every time
// for id 0, every clip sent again after a page start; a record that cannot
// be written fails the selection; the span records of a clip region, cut
// every 2,000 spans and widened to 32 bits for a target beyond 0x7FFF; and
// the curve limit of 5,000.
#include "gr64/draw/clip_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "gr64/device/pdev.h"
#include "gr64/device/record_set.h"
#include "gr64/device/record_stream.h"
#include "standin/core.h"
#include "standin/engine.h"
#include "support/record_capture.h"
#include "support/record_list.h"

namespace {

using records::Bytes;
using records::Opcodes;
using records::SentRecords;
using records::StreamPdev;
using records::U32At;

class ClipPdev : public StreamPdev {
 public:
  // SetupClipping needs this cache; the last selection test frees it and the selection fails.
  ClipPdev() { pdev()->clipCache = CreateClipCache(pdev()); }
};

struct ClipHolder {
  // With uniqueZero set, the clip gets iUniq 0, the id that is never cached.
  explicit ClipHolder(const std::vector<RECTL>& rects, bool uniqueZero = false)
      : clip(standin::CreateClip(rects, uniqueZero)) {}
  ~ClipHolder() { standin::DeleteClip(clip); }
  CLIPOBJ* clip;
};

TEST(ClipSelection, EachClipIsSentOnceWhileItStaysInForce) {
  ClipPdev p;
  ClipHolder rect({{10, 20, 110, 220}});
  ClipHolder complexClip({{0, 0, 10, 10}, {20, 0, 30, 10}});
  ClipHolder complexAgain({{0, 0, 10, 10}, {20, 0, 30, 10}});
  // Equal rectangles get an equal iUniq here, which the by-id step relies on.
  ClipHolder uncached({{0, 0, 10, 10}, {20, 0, 30, 10}}, true);
  ASSERT_EQ(complexClip.clip->iUniq, complexAgain.clip->iUniq);
  ASSERT_EQ(uncached.clip->iUniq, 0u);
  struct Step {
    const char* name;
    CLIPOBJ* clip;
    const char* sent;
    bool clipInForce;
  };
  // The steps run in order on one PDEV, and what each one sends depends on the clip left by the
  // step before it.
  const Step steps[] = {
      {"nothing clipped on a fresh page sends nothing", nullptr, "", false},
      {"a rectangle clip", rect.clip, "10", true},
      {"the same rectangle again", rect.clip, "", true},
      {"unclipped after a clip resets it", nullptr, "37", false},
      {"unclipped again sends nothing", nullptr, "", false},
      {"a complex clip sends its path in clip mode", complexClip.clip, "12", true},
      {"the same region by id", complexAgain.clip, "", true},
      {"a region of id 0", uncached.clip, "12", true},
      {"a region of id 0 again", uncached.clip, "12", true},
      {"the rectangle after the region", rect.clip, "10", true},
  };
  for (const Step& s : steps) {
    // kClipFailed means a record could not be written, null means no clip is in force, and
    // anything else is the clip's record.
    BYTE* record = SetupClipping(p.pdev(), s.clip);
    ASSERT_NE(record, kClipFailed) << s.name;
    EXPECT_EQ(record != nullptr, s.clipInForce) << s.name;
    // SentRecords returns only what was sent since its previous call, which the empty expectations
    // rely on.
    EXPECT_EQ(Opcodes(SentRecords(p)), s.sent) << s.name;
  }

  // The rectangle is put back in force and its records drained, so that only what follows the
  // invalidation is compared.
  SetupClipping(p.pdev(), rect.clip);
  SentRecords(p);
  InvalidateClipCache(p.pdev());
  SetupClipping(p.pdev(), rect.clip);
  std::vector<Bytes> again = SentRecords(p);
  ASSERT_EQ(Opcodes(again), "10") << "a page start forgets the clip";
  // The record starts with code 0x10 and holds a size of 24 at byte 4. After that come left, top,
  // right and bottom as little-endian 32-bit values.
  EXPECT_EQ(again[0], (Bytes{0x10, 0, 5, 0, 24, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 110, 0, 0, 0, 220, 0, 0, 0}));
  InvalidateClipCache(p.pdev());
  // The invalidation forgot the rectangle, but a clip was still in force, so going unclipped sends
  // the reset 0x37.
  SetupClipping(p.pdev(), nullptr);
  EXPECT_EQ(Opcodes(SentRecords(p)), "37") << "the kind outlives the page start";
}

TEST(ClipSelection, TheRegionTravelsAsAClipPath) {
  ClipPdev p;
  ClipHolder region({{0, 0, 10, 10}, {20, 0, 30, 10}});
  ASSERT_NE(SetupClipping(p.pdev(), region.clip), kClipFailed);
  std::vector<Bytes> sent = SentRecords(p);
  ASSERT_EQ(Opcodes(sent), "12");
  EXPECT_EQ(sent[0][2], 0x05 | 0x08 | 0x10) << "clip mode, closed, several subpaths";
  // The value at byte 24 is 2 × (3 + 3 × 3) + 1 = 25 for the region's two rectangles.
  EXPECT_EQ(U32At(sent[0], 24), 2 * (3 + 3 * 3) + 1u);
  EXPECT_EQ(standin::LivePaths(), 0u) << "the engine's path is freed";
}

TEST(ClipSelection, ARecordThatCannotBeWrittenFailsTheSelection) {
  ClipPdev p;
  ClipHolder rect({{10, 20, 110, 220}});
  ClipHolder region({{0, 0, 10, 10}, {20, 0, 30, 10}});
  RecordMark mark = MarkRecordStream(p.stream());
  // This fills the current chunk almost to its end, so the next record needs a fresh allocation,
  // and that allocation is the one made to fail.
  ASSERT_NE(ReserveRecord(p.stream(), kChunkUnit - 4), nullptr);
  // This arms allocation failures; the call with -1 and 0 switches them off again.
  standin::FailAllocations(0, 3);
  EXPECT_EQ(SetupClipping(p.pdev(), rect.clip), kClipFailed);
  EXPECT_EQ(SetupClipping(p.pdev(), region.clip), kClipFailed);
  standin::FailAllocations(-1, 0);
  // The rollback removes the one reserved record, so the stream is back at the mark.
  ASSERT_EQ(RollBackRecordStream(p.stream(), mark), 1);
  // A success returns the cache's record, and since the failed attempts stored nothing, the
  // rectangle is sent again.
  EXPECT_EQ(SetupClipping(p.pdev(), rect.clip), p.pdev()->clipCache->record) << "nothing was remembered";
  EXPECT_EQ(Opcodes(SentRecords(p)), "10");
  // FreeClipCache's result is stored back, so the PDEV is left without a cache and even an
  // unclipped selection fails.
  p.pdev()->clipCache = FreeClipCache(p.pdev(), p.pdev()->clipCache);
  EXPECT_EQ(SetupClipping(p.pdev(), nullptr), kClipFailed) << "a PDEV without its cache cannot clip";
}

TEST(ClipSelection, CacheMatchesByKind) {
  ClipCache cache{};
  BYTE record[4] = {};
  const RECTL r{1, 2, 3, 4};
  // MatchClipCache takes a cache, an id, a kind and a rectangle. An empty cache matches nothing,
  // not even kClipNone.
  EXPECT_EQ(MatchClipCache(&cache, 0, kClipNone, &r), nullptr) << "an empty cache";
  StoreClipCache(&cache, 7, record, kClipRect, &r);
  // A rectangle is matched by its coordinates, whatever its id; a complex clip is matched by its
  // id.
  EXPECT_EQ(MatchClipCache(&cache, 99, kClipRect, &r), record) << "a rectangle is matched by its coordinates";
  const RECTL other{1, 2, 3, 5};
  EXPECT_EQ(MatchClipCache(&cache, 7, kClipRect, &other), nullptr);
  EXPECT_EQ(MatchClipCache(&cache, 7, kClipComplex, nullptr), nullptr) << "kinds differ";
  StoreClipCache(&cache, 7, record, kClipComplex, nullptr);
  EXPECT_EQ(MatchClipCache(&cache, 7, kClipComplex, nullptr), record);
  EXPECT_EQ(MatchClipCache(&cache, 8, kClipComplex, nullptr), nullptr);
  // Clearing valid makes the stored entry miss.
  cache.valid = 0;
  EXPECT_EQ(MatchClipCache(&cache, 7, kClipComplex, nullptr), nullptr) << "an invalid cache";
}

struct SpanRecord {
  uint8_t flags;
  uint32_t spans;
};

// Each record must be a span record whose size at byte 4 equals its length. The spans are what
// follows the 24-byte head: for example, 2,000 spans of 6 bytes make 12,024 bytes. The flags are
// at byte 2.
std::vector<SpanRecord> SpanRecordsOf(const std::vector<Bytes>& sent, uint32_t spanBytes) {
  std::vector<SpanRecord> out;
  for (const Bytes& r : sent) {
    EXPECT_EQ(r[0], kRecordClipSpans);
    uint32_t size = U32At(r, 4);
    EXPECT_EQ(size, r.size());
    out.push_back({r[2], (size - 24) / spanBytes});
  }
  return out;
}

TEST(ClipSpans, ARegionIsCutEveryTwoThousandSpans) {
  ClipPdev p;
  // Three bands of 1,000 rows give one span per row, 3,000 in all, cut into 2,000 and 1,000.
  ClipHolder region({{0, 0, 50, 1000}, {100, 1000, 150, 2000}, {0, 2000, 50, 3000}});
  const RECTL target{0, 0, 200, 3000};
  // WriteClipPath returns the last record it wrote, so its flags are those of the final piece.
  BYTE* last = WriteClipPath(p.stream(), region.clip, &target);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last[2], kSpansNext | kSpansLast);
  std::vector<Bytes> sent = SentRecords(p);
  std::vector<SpanRecord> spans = SpanRecordsOf(sent, 6);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].flags, kSpansFirst);
  EXPECT_EQ(spans[0].spans, 2000u);
  EXPECT_EQ(spans[1].flags, kSpansNext | kSpansLast);
  EXPECT_EQ(spans[1].spans, 1000u);
  // The first span: y 0, x 0 to 49; the 1,001st: y 1000, x 100 to 149.
  EXPECT_EQ(Bytes(sent[0].begin() + 24, sent[0].begin() + 30), (Bytes{0, 0, 0, 0, 49, 0}));
  // Span 1,000 sits at 24 + 6 × 1,000: y 1000 as E8 03, then 100, then 149. The right edge is
  // inclusive, one less than the rectangle's 150.
  EXPECT_EQ(Bytes(sent[0].begin() + 24 + 6000, sent[0].begin() + 30 + 6000), (Bytes{0xE8, 3, 100, 0, 149, 0}));
  EXPECT_EQ(U32At(sent[0], 16), 200u) << "the target rectangle bounds every record";
}

TEST(ClipSpans, SpanWidthAndRegionFlags) {
  struct Case {
    const char* name;
    std::vector<RECTL> rects;
    RECTL target;
    uint32_t spanBytes;
    uint8_t flags;
    uint32_t spans;
  };
  // 32-bit spans take 12 bytes: x = 40,000 does not fit the 16-bit fields of 6-byte spans. A
  // rectangle given as {10, 5, 0, 0} is put in order and still yields 5 rows.
  const Case cases[] = {
      {"one record holds a small region", {{0, 0, 10, 5}}, {0, 0, 10, 5}, 6, kSpansFirst | kSpansLast, 5},
      {"a target reaching x = 40,000 takes 32-bit spans",
       {{39990, 0, 40000, 4}},
       {39990, 0, 40000, 4},
       12,
       kSpansFirst | kSpansLast | kSpansWide,
       4},
      {"exactly 2,000 spans fit one record", {{0, 0, 10, 2000}}, {0, 0, 10, 2000}, 6, kSpansFirst | kSpansLast, 2000},
      {"inverted rectangles are put in order", {{10, 5, 0, 0}}, {0, 0, 10, 5}, 6, kSpansFirst | kSpansLast, 5},
  };
  for (const Case& c : cases) {
    ClipPdev p;
    ClipHolder region(c.rects);
    ASSERT_NE(WriteClipPath(p.stream(), region.clip, &c.target), nullptr) << c.name;
    std::vector<Bytes> sent = SentRecords(p);
    std::vector<SpanRecord> spans = SpanRecordsOf(sent, c.spanBytes);
    ASSERT_EQ(spans.size(), 1u) << c.name;
    EXPECT_EQ(spans[0].flags, c.flags) << c.name;
    EXPECT_EQ(spans[0].spans, c.spans) << c.name;
  }

  ClipPdev p;
  // One rectangle has no height and the other no area, so neither gives a span.
  ClipHolder flat({{0, 5, 10, 5}, {3, 3, 3, 3}});
  const RECTL target{0, 0, 10, 10};
  EXPECT_EQ(WriteClipPath(p.stream(), flat.clip, &target), nullptr) << "a region without spans gives no record";
  EXPECT_TRUE(SentRecords(p).empty());
}

TEST(ClipSpans, AFailureTakesBackTheWholeRegion) {
  ClipPdev p;
  // The 5,001 rows need three span records of 2,000, 2,000 and 1,001.
  ClipHolder region({{0, 0, 50, 5000}, {0, 5000, 50, 5001}});
  const RECTL target{0, 0, 50, 5001};
  // The reset record comes before the call, so what the failure takes back can be seen against it.
  ASSERT_NE(EmitClipResetRecord(p.stream()), nullptr);
  // The buffer comes first; the second span record needs a chunk of its own.
  standin::FailAllocations(2, 1);
  EXPECT_EQ(WriteClipPath(p.stream(), region.clip, &target), nullptr);
  standin::FailAllocations(-1, 0);
  // The first span record was written before the failing allocation, yet it is gone too.
  EXPECT_EQ(Opcodes(SentRecords(p)), "37") << "only the record before the call";
  // This time the very first allocation, the buffer, fails, so nothing is written.
  standin::FailAllocations(0, 1);
  EXPECT_EQ(WriteClipPath(p.stream(), region.clip, &target), nullptr) << "no buffer";
  standin::FailAllocations(-1, 0);
}

TEST(CurveLimit, FiveThousandCurvesAreWithinIt) {
  ClipPdev p;
  // With curveLimit at its default 0, the limit is off and any curve count passes, as the first
  // two checks show.
  PATHOBJ path{0, 5000};
  EXPECT_EQ(CanSendClipPath(p.pdev(), &path), 1) << "switch off";
  path.cCurves = 5001;
  EXPECT_EQ(CanSendClipPath(p.pdev(), &path), 1) << "switch off";
  // With the switch on, 5,001 curves are refused and 5,000 are still accepted.
  p.pdev()->curveLimit = 1;
  EXPECT_EQ(CanSendClipPath(p.pdev(), &path), 0);
  path.cCurves = 5000;
  EXPECT_EQ(CanSendClipPath(p.pdev(), &path), 1);
}

}  // namespace
