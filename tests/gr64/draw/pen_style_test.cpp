// The pen: a table of line attributes and the width, join, end cap, miter
// limit, style unit, phase and mask the device is sent for them (cosmetic
// entries in units of the resolution / 50, the start gap as phase,
// lengths scaled into 32 bits, units of up to 255 pixels, repetition of
// short patterns), and the pens the device cannot draw; the transform's
// scale; the line-attribute records sent only when they change, and all of
// them again on a new page.
#include "gr64/draw/pen_style.h"

#include <gtest/gtest.h>

#include <vector>

#include "gr64/device/pdev.h"
#include "standin/core.h"
#include "standin/engine.h"
#include "support/record_capture.h"
#include "support/record_list.h"

namespace {

using records::Bytes;
using records::Opcodes;
using records::SentRecords;
using records::StreamPdev;

// F sets the float member of the union, as geometric widths and entries are read. L sets the LONG
// member used for cosmetic entries and integer widths.
FLOAT_LONG F(float e) {
  FLOAT_LONG v;
  v.e = e;
  return v;
}
FLOAT_LONG L(LONG l) {
  FLOAT_LONG v;
  v.l = l;
  return v;
}

// result is RealizePenStyle's return value. The width, mask, unit and phase are checked only when
// it is 1.
struct PenCase {
  const char* name;
  FLONG fl;
  FLOAT_LONG width;
  std::vector<FLOAT_LONG> style;
  XFORML transform;  // eM11 0 and eM22 0 with eM12 1: a transform of scale 0
  int result;
  uint16_t expectedWidth;
  uint32_t mask;
  uint16_t unit;
  uint16_t phase;
};

const XFORML kIdentity{1, 0, 0, 1, 0, 0};

// Cosmetic entries count in units of resolution / 50, which is 12 pixels at 600 dpi. So 3, 1 gives
// 36 and 12 pixels, and that 48-pixel period scaled to 32 bits is 24 set bits then 8 clear,
// 0xFFFFFF00. One entry, entries that are all 0, or a start gap that leaves only one entry keep
// the pen solid. A start gap takes the first entry into the phase, so 6, 3, 1 gives the 3, 1 mask.
// Entries of 1000 need the largest unit, 255.
TEST(PenStyle, LineAttributesAsTheDeviceTakesThem) {
  // A geometric width drops its fraction (3.9 gives 3), is multiplied by the transform (4 by 2
  // gives 8), and is raised to 1 when below 1. Short geometric patterns repeat to fill 32 bits, so
  // 8, 8 gives 0xFF00FF00. The pen fails for style entries with a width above 1, for lengths too
  // long for 32 bits, and for a transform of scale 0.
  const PenCase cases[] = {
      {"cosmetic solid", 0, L(1), {}, kIdentity, 1, 1, 0xFFFFFFFF, 1, 0},
      {"cosmetic 3, 1 at 600 dpi: 36 and 12 pixels", LA_STYLED, L(1), {L(3), L(1)}, kIdentity, 1, 1, 0xFFFFFF00, 1, 0},
      {"one entry stays solid", LA_STYLED, L(1), {L(3)}, kIdentity, 1, 1, 0xFFFFFFFF, 1, 0},
      {"a start gap becomes the phase",
       LA_STYLED | LA_STARTGAP,
       L(1),
       {L(6), L(3), L(1)},
       kIdentity,
       1,
       1,
       0xFFFFFF00,
       1,
       4},
      {"a start gap leaving one entry stays solid",
       LA_STYLED | LA_STARTGAP,
       L(1),
       {L(6), L(3)},
       kIdentity,
       1,
       1,
       0xFFFFFFFF,
       1,
       0},
      {"entries of 0 in all stay solid", LA_STYLED, L(1), {L(0), L(0)}, kIdentity, 1, 1, 0xFFFFFFFF, 1, 0},
      {"long cosmetic entries take units of 255 pixels",
       LA_STYLED,
       L(1),
       {L(1000), L(1000)},
       kIdentity,
       1,
       1,
       0xFFFF0000,
       255,
       0},
      {"geometric width 3 under the identity", LA_GEOMETRIC, F(3.9f), {}, kIdentity, 1, 3, 0xFFFFFFFF, 1, 0},
      {"geometric width 4 scaled by 2", LA_GEOMETRIC, F(4), {}, XFORML{2, 0, 0, 2, 0, 0}, 1, 8, 0xFFFFFFFF, 1, 0},
      {"a geometric width between 0 and 1 is 1", LA_GEOMETRIC, F(0.25f), {}, kIdentity, 1, 1, 0xFFFFFFFF, 1, 0},
      {"an integer in a geometric width", LA_GEOMETRIC, L(5), {}, kIdentity, 1, 5, 0xFFFFFFFF, 1, 0},
      {"a negative geometric width is 1", LA_GEOMETRIC, F(-7), {}, kIdentity, 1, 1, 0xFFFFFFFF, 1, 0},
      {"geometric 8, 8 repeated to fill 32 bits",
       LA_GEOMETRIC | LA_STYLED,
       F(1),
       {F(8), F(8)},
       kIdentity,
       1,
       1,
       0xFF00FF00,
       1,
       0},
      {"an odd count repeated", LA_GEOMETRIC | LA_STYLED, F(1), {F(1), F(1), F(1)}, kIdentity, 1, 1, 0xCAAAAAAA, 1, 0},
      {"a zero entry takes the next one's length",
       LA_GEOMETRIC | LA_STYLED,
       F(1),
       {F(0), F(8), F(16), F(0)},
       kIdentity,
       1,
       1,
       0xFC0FFC00,
       1,
       0},
      {"a geometric styled pen of width 3 fails",
       LA_GEOMETRIC | LA_STYLED,
       F(3),
       {F(3), F(1)},
       kIdentity,
       0,
       3,
       0,
       0,
       0},
      {"style entries with a geometric width of 2 fail", LA_GEOMETRIC, F(2), {F(3), F(1)}, kIdentity, 0, 2, 0, 0, 0},
      {"long geometric entries fail", LA_GEOMETRIC | LA_STYLED, F(1), {F(10000), F(10000)}, kIdentity, 0, 1, 0, 0, 0},
      {"a geometric pen under a transform of scale 0 fails",
       LA_GEOMETRIC,
       F(2),
       {},
       XFORML{0, 1, 1, 0, 0, 0},
       0,
       1,
       0,
       0,
       0},
  };
  for (const PenCase& c : cases) {
    SCOPED_TRACE(c.name);
    StreamPdev p;
    // pstyle takes a non-const pointer, so the const case entries are copied into a local vector
    // that lives through the call.
    std::vector<FLOAT_LONG> style = c.style;
    LINEATTRS la{};
    la.fl = c.fl;
    la.elWidth = c.width;
    // A miter limit of 4 is expected as 0x400, that is 4 * 256, on geometric or styled pens. Other
    // pens get kDefaultMiterLimit.
    la.eMiterLimit = 4;
    la.cstyle = static_cast<ULONG>(style.size());
    la.pstyle = style.empty() ? nullptr : style.data();
    XFORMOBJ* transform = standin::CreateTransform(c.transform);
    RealizedPen pen{};
    // 7 is a sentinel: the test expects 1 for a geometric pen and 0 otherwise, even when the call
    // fails.
    uint32_t geometric = 7;
    ASSERT_EQ(RealizePenStyle(p.pdev(), &la, 0x123456, transform, &pen, &geometric), c.result);
    standin::DeleteTransform(transform);
    EXPECT_EQ(geometric, (c.fl & LA_GEOMETRIC) != 0 ? 1u : 0u);
    if (c.result == 0) continue;
    EXPECT_EQ(pen.width, c.expectedWidth);
    EXPECT_EQ(pen.styleMask, c.mask) << std::hex << pen.styleMask;
    EXPECT_EQ(pen.styleUnit, c.unit);
    EXPECT_EQ(pen.phase, c.phase);
    EXPECT_EQ(pen.color, 0x123456u);
    EXPECT_EQ(pen.miterLimit, (c.fl & (LA_GEOMETRIC | LA_STYLED)) != 0 ? 0x400u : kDefaultMiterLimit);
  }
}

// Round, bevel and miter joins become 0, 1 and 2, and round, butt and square caps become 0, 1 and
// 2. The miter limit is multiplied by 256 (2.5 gives 0x280), raised to 0x100 and capped at 32767 *
// 256. A cosmetic pen gets 0, 0 and kDefaultMiterLimit.
TEST(PenStyle, JoinsCapsAndMiterLimits) {
  struct Case {
    FLONG fl;
    ULONG join;
    ULONG cap;
    float miter;
    uint16_t deviceJoin;
    uint16_t deviceCap;
    uint32_t deviceMiter;
  };
  const Case cases[] = {
      {LA_GEOMETRIC, JOIN_MITER, ENDCAP_SQUARE, 2.5f, 2, 2, 0x280},
      {LA_GEOMETRIC, JOIN_BEVEL, ENDCAP_BUTT, 0.5f, 1, 1, 0x100},
      {LA_GEOMETRIC, JOIN_ROUND, ENDCAP_ROUND, 1e9f, 0, 0, 32767u * 256},
      {0, JOIN_MITER, ENDCAP_SQUARE, 2.5f, 0, 0, kDefaultMiterLimit},
  };
  for (const Case& c : cases) {
    StreamPdev p;
    LINEATTRS la{};
    la.fl = c.fl;
    la.elWidth.e = 1;
    la.iJoin = c.join;
    la.iEndCap = c.cap;
    la.eMiterLimit = c.miter;
    RealizedPen pen{};
    // A null transform and a null pointer for the geometric flag are accepted here.
    ASSERT_EQ(RealizePenStyle(p.pdev(), &la, 0, nullptr, &pen, nullptr), 1);
    EXPECT_EQ(pen.join, c.deviceJoin) << c.join;
    EXPECT_EQ(pen.endCap, c.deviceCap) << c.cap;
    EXPECT_EQ(pen.miterLimit, c.deviceMiter) << c.miter;
  }
  StreamPdev p;
  RealizedPen pen{};
  // With no line attributes, nothing is realized and the call returns 0.
  EXPECT_EQ(RealizePenStyle(p.pdev(), nullptr, 0, nullptr, &pen, nullptr), 0) << "no attributes";
}

// The identity and a null transform both give -1, and a scale of 0.003 gives 0.
TEST(PenStyle, TransformScale) {
  struct Case {
    XFORML m;
    int32_t scale;
  };
  const Case cases[] = {
      {kIdentity, -1},
      {XFORML{2, 0, 0, 3, 0, 0}, 640},
      {XFORML{-2, 0, 0, 0.5f, 0, 0}, 320},
      {XFORML{0.003f, 0, 0, 0.003f, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    XFORMOBJ* transform = standin::CreateTransform(c.m);
    EXPECT_EQ(GetTransformScale(transform), c.scale) << c.m.eM11;
    standin::DeleteTransform(transform);
  }
  EXPECT_EQ(GetTransformScale(nullptr), -1);
}

TEST(PenStyle, LineRecordsAreSentWhenTheyChange) {
  StreamPdev p;
  // On a fresh PDEV the first stroke sends all four records. The 0x33 record carries the mask in
  // bytes 4 to 7.
  RealizedPen pen{1, 0, 0, 1, 0, kDefaultMiterLimit, 0xFFFFFFFF, 0};
  ASSERT_EQ(SetupStroke(p.pdev(), &pen), 1);
  std::vector<Bytes> first = SentRecords(p);
  ASSERT_EQ(Opcodes(first), "33 34 35 36");
  EXPECT_EQ(first[0], (Bytes{0x33, 1, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(first[3], (Bytes{0x36, 0, 0, 0, 0, 0x0A, 0, 0}));
  // Each change must resend just its own record: width, mask and unit share 0x33, the phase has
  // 0x34, the end cap 0x35, and the join and miter limit share 0x36. A colour change sends
  // nothing.
  struct Change {
    const char* name;
    void (*apply)(RealizedPen*);
    const char* sent;
  };
  const Change changes[] = {
      {"the same pen", [](RealizedPen*) {}, ""},
      {"the width", [](RealizedPen* q) { q->width = 2; }, "33"},
      {"the mask", [](RealizedPen* q) { q->styleMask = 0xFF00FF00; }, "33"},
      {"the unit", [](RealizedPen* q) { q->styleUnit = 3; }, "33"},
      {"the phase", [](RealizedPen* q) { q->phase = 5; }, "34"},
      {"the end cap", [](RealizedPen* q) { q->endCap = 1; }, "35"},
      {"the join", [](RealizedPen* q) { q->join = 2; }, "36"},
      {"the miter limit", [](RealizedPen* q) { q->miterLimit = 0x100; }, "36"},
      {"the colour travels elsewhere", [](RealizedPen* q) { q->color = 5; }, ""},
  };
  for (const Change& c : changes) {
    RealizedPen next = pen;
    c.apply(&next);
    ASSERT_EQ(SetupStroke(p.pdev(), &next), 1) << c.name;
    EXPECT_EQ(Opcodes(SentRecords(p)), c.sent) << c.name;
    // Restoring the base pen and draining the capture makes each change start from the same
    // remembered state.
    ASSERT_EQ(SetupStroke(p.pdev(), &pen), 1);
    SentRecords(p);
  }
  // Clearing sent.line makes the next call send all four records again.
  p.pdev()->sent.line = 0;  // as a page start leaves it
  ASSERT_EQ(SetupStroke(p.pdev(), &pen), 1);
  EXPECT_EQ(Opcodes(SentRecords(p)), "33 34 35 36");

  // With the chunk nearly full and FailAllocations(0, 1) in force, SetupStroke must return 0 and
  // keep width 1 as the last width sent.
  ASSERT_NE(ReserveRecord(p.stream(), kChunkUnit - 4), nullptr);
  RealizedPen wider = pen;
  wider.width = 9;
  standin::FailAllocations(0, 1);
  EXPECT_EQ(SetupStroke(p.pdev(), &wider), 0);
  standin::FailAllocations(-1, 0);
  EXPECT_EQ(p.pdev()->sent.lineWidth, 1) << "nothing remembered";
}

}  // namespace
