// Pen realisation and the line-attribute records.
#include "gr64/draw/pen_style.h"

#include <cmath>
#include <cstring>

#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"
#include "gr64/device/record_set.h"

namespace {

constexpr uint32_t kSolidMask = 0xFFFFFFFF;
constexpr uint32_t kStyleBits = 32;
constexpr uint32_t kMaxStyleUnit = 255;
// Cosmetic style entries count in units of the resolution / 50 pixels.
constexpr uint32_t kCosmeticStyleDivisor = 50;
constexpr float kMinMiter = 1.0f;
constexpr float kMaxMiter = 32767.0f;
constexpr float kFixedOne = 256.0f;
// The largest pen width or style entry taken from a float.
constexpr double kFloatCeiling = 65535.0;
// Floats below this bit pattern are denormal: what an integer width in a
// geometric pen's float field looks like.
constexpr uint32_t kSmallestNormalBits = 0x00800000;

constexpr uint16_t kJoinRound = 0;
constexpr uint16_t kJoinBevel = 1;
constexpr uint16_t kJoinMiter = 2;
constexpr uint16_t kCapRound = 0;
constexpr uint16_t kCapButt = 1;
constexpr uint16_t kCapSquare = 2;

// A float truncated towards zero into 0 ... 65535 (NaN and negatives 0).
uint32_t TruncatedFloat(float value) {
  double v = value;
  if (!(v > 0)) return 0;
  if (v > kFloatCeiling) return static_cast<uint32_t>(kFloatCeiling);
  return static_cast<uint32_t>(v);
}

// |value x 256| truncated, within 32 bits.
int64_t ScaledMagnitude(float value) {
  double v = std::fabs(static_cast<double>(value)) * kFixedOne;
  if (!(v < 2147483647.0)) return 2147483647;
  return static_cast<int64_t>(v);
}

// The geometric pen's width before the transform: the float truncated; a
// float between 0 and 1 counts as 1; a denormal field holds an integer.
uint32_t GeometricWidth(const FLOAT_LONG& width) {
  uint32_t bits = 0;
  std::memcpy(&bits, &width, sizeof bits);
  uint32_t w = TruncatedFloat(width.e);
  if (w != 0) return w;
  if (bits != 0 && bits < kSmallestNormalBits) return bits;
  return width.e > 0 ? 1 : 0;
}

uint16_t JoinOf(ULONG join) {
  if (join == JOIN_BEVEL) return kJoinBevel;
  return join == JOIN_MITER ? kJoinMiter : kJoinRound;
}

uint16_t CapOf(ULONG cap) {
  if (cap == ENDCAP_SQUARE) return kCapSquare;
  return cap == ENDCAP_BUTT ? kCapButt : kCapRound;
}

uint32_t MiterOf(float limit) {
  float v = limit;
  if (!(v >= kMinMiter)) v = kMinMiter;
  if (v > kMaxMiter) v = kMaxMiter;
  return static_cast<uint32_t>(v * kFixedOne);
}

// Pool arrays of style entries, given back on every path.
struct StyleArrays {
  MemoryPool* pool;
  uint32_t* entries = nullptr;
  uint32_t* repeated = nullptr;
  ~StyleArrays() {
    PoolFree(pool, repeated);
    PoolFree(pool, entries);
  }
};

// The style mask of entries summing to at most 32 bits: entries alternate
// dash and gap, each `rep` bits long and the first ones a bit longer while
// `rest` lasts; what is left repeats the last bit.
uint32_t BuildMask(const uint32_t* entries, uint32_t count, uint32_t rep, uint32_t rest) {
  uint32_t mask = 0;
  int bit = 31;
  bool last = true;
  for (uint32_t i = 0; i < count && bit >= 0; ++i) {
    bool dash = i % 2 == 0;
    uint64_t length = uint64_t{entries[i]} * rep;
    if (rest > 0) {
      ++length;
      --rest;
    }
    for (uint64_t k = 0; k < length && bit >= 0; ++k, --bit) {
      if (dash) mask |= uint32_t{1} << bit;
    }
    last = dash;
  }
  for (; bit >= 0; --bit) {
    if (last) mask |= uint32_t{1} << bit;
  }
  return mask;
}

// Steps of the style: the entries (scaled to pixels) into unit, phase and
// mask. 1 done (or left solid), 0 the call fails.
int RealizeStyle(TplxPdev* pdev, const LINEATTRS& la, bool geometric, int32_t scale, RealizedPen* pen) {
  const FLOAT_LONG* style = la.pstyle;
  uint32_t count = la.cstyle;
  uint32_t rawPhase = 0;
  if ((la.fl & LA_STARTGAP) != 0) {
    rawPhase = (geometric ? TruncatedFloat(style[0].e) : static_cast<uint32_t>(style[0].l)) & 0xFF;
    ++style;
    --count;
    if (count < 2) return 1;
  }
  StyleArrays arrays{pdev->pool};
  arrays.entries = static_cast<uint32_t*>(PoolAlloc(pdev->pool, size_t{count} * sizeof(uint32_t)));
  if (arrays.entries == nullptr) return geometric ? 0 : 1;
  uint32_t* e = arrays.entries;
  uint64_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t v = 0;
    if (geometric) {
      v = TruncatedFloat(style[i].e);
      if (scale > 0) v = (v * static_cast<uint64_t>(scale)) >> 8;
    } else {
      LONG l = style[i].l;
      v = l > 0 ? static_cast<uint64_t>(l) * pdev->resolution / kCosmeticStyleDivisor : 0;
    }
    if (v > 0xFFFFFF) v = 0xFFFFFF;
    e[i] = static_cast<uint32_t>(v);
    sum += v;
  }
  if (sum == 0) return 1;
  uint32_t phase = static_cast<uint32_t>(uint64_t{rawPhase} * kStyleBits / sum);
  // A zero entry would be a dash or gap of no length: it takes its
  // neighbour's length.
  for (uint32_t i = 0; i < count; ++i) {
    if (e[i] == 0) e[i] = i + 1 < count ? e[i + 1] : e[i - 1];
  }
  sum = 0;
  for (uint32_t i = 0; i < count; ++i) sum += e[i];
  if (sum == 0) return 1;
  uint32_t unit = 1;
  if (sum > kStyleBits) {
    uint64_t wide = sum / kStyleBits;
    if (wide > kMaxStyleUnit) {
      if (geometric) return 0;
      wide = kMaxStyleUnit;
    }
    unit = static_cast<uint32_t>(wide);
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t v = static_cast<uint32_t>((uint64_t{e[i]} * kStyleBits / sum) & 0xFF);
      e[i] = v == 0 ? 1 : v;
      total += e[i];
    }
    if (total > kStyleBits) return geometric ? 0 : 1;
    for (uint32_t i = 0; i < count && total < kStyleBits; ++i, ++total) ++e[i];
    uint32_t others = 0;
    for (uint32_t i = 0; i + 1 < count; ++i) others += e[i];
    e[count - 1] = kStyleBits - others;
    sum = kStyleBits;
  }
  uint32_t rep = static_cast<uint32_t>(kStyleBits / sum);
  uint32_t rest = static_cast<uint32_t>(kStyleBits % sum);
  // Zero entries can remain (a run of them before a non-zero one), so the
  // repetition is bounded; a longer one is done by multiplying instead.
  uint64_t repeatedCount = uint64_t{count} * rep;
  if (rep > 1 && repeatedCount <= kStyleBits * kStyleBits) {
    uint32_t n = static_cast<uint32_t>(repeatedCount);
    arrays.repeated = static_cast<uint32_t*>(PoolAlloc(pdev->pool, size_t{n} * sizeof(uint32_t)));
    if (arrays.repeated != nullptr) {
      for (uint32_t i = 0; i < n; ++i) arrays.repeated[i] = e[i % count] + rest / n + (i < rest % n ? 1 : 0);
      e = arrays.repeated;
      count = n;
      rep = 1;
      rest = 0;
    }
  }
  pen->styleMask = BuildMask(e, count, rep, rest);
  pen->styleUnit = static_cast<uint16_t>(unit);
  pen->phase = static_cast<uint16_t>(phase);
  return 1;
}

}  // namespace

int32_t GetTransformScale(XFORMOBJ* transform) {
  if (transform == nullptr) return -1;
  XFORML m{};
  if (XFORMOBJ_iGetXform(transform, &m) == GX_IDENTITY) return -1;
  int64_t sum = ScaledMagnitude(m.eM11) + ScaledMagnitude(m.eM22);
  return static_cast<int32_t>(sum / 2);
}

int RealizePenStyle(TplxPdev* pdev, const LINEATTRS* lineAttributes, uint32_t color, XFORMOBJ* transform,
                    RealizedPen* pen, uint32_t* geometricOut) {
  if (geometricOut != nullptr) *geometricOut = 0;
  if (pdev == nullptr || lineAttributes == nullptr || pen == nullptr) return 0;
  const LINEATTRS& la = *lineAttributes;
  bool geometric = (la.fl & LA_GEOMETRIC) != 0;
  *pen = RealizedPen{};
  // A solid pen's style bit stands for one pixel.
  pen->styleUnit = 1;
  pen->styleMask = kSolidMask;
  pen->width = 1;
  int32_t scale = -1;
  if (geometric) {
    if (geometricOut != nullptr) *geometricOut = 1;
    uint32_t w = GeometricWidth(la.elWidth);
    // The scale also sizes the style entries of a pen that is 1 wide.
    scale = GetTransformScale(transform);
    if (w >= 1) {
      if (scale == 0) return 0;
      uint64_t width = scale < 0 ? w : (uint64_t{w} * static_cast<uint64_t>(scale)) >> 8;
      pen->width = static_cast<uint16_t>(width);
      if (pen->width == 0) pen->width = 1;
    }
    pen->join = JoinOf(la.iJoin);
    pen->endCap = CapOf(la.iEndCap);
  }
  bool styled = (la.fl & LA_STYLED) != 0;
  pen->miterLimit = geometric || styled ? MiterOf(la.eMiterLimit) : kDefaultMiterLimit;
  pen->color = color;
  if ((geometric || styled) && la.cstyle >= 1 && la.pstyle != nullptr) {
    if (pen->width != 1) return 0;
    if (la.cstyle < 2) return 1;
    return RealizeStyle(pdev, la, geometric, scale, pen);
  }
  return 1;
}

int SetupStroke(TplxPdev* pdev, const RealizedPen* pen) {
  if (pdev == nullptr || pen == nullptr) return 0;
  SentAttributes& sent = pdev->sent;
  RecordStream* stream = &pdev->stream;
  bool all = sent.line == 0;
  uint8_t unit = static_cast<uint8_t>(pen->styleUnit);
  uint8_t phase = static_cast<uint8_t>(pen->phase);
  uint8_t cap = static_cast<uint8_t>(pen->endCap);
  uint8_t join = static_cast<uint8_t>(pen->join);
  if (all || sent.lineWidth != pen->width || sent.lineStyleMask != pen->styleMask || sent.lineStyleUnit != unit) {
    if (EmitLineWidthRecord(stream, pen->width, pen->styleMask, unit) == nullptr) return 0;
    sent.lineWidth = pen->width;
    sent.lineStyleMask = pen->styleMask;
    sent.lineStyleUnit = unit;
  }
  if (all || sent.linePhase != phase) {
    if (EmitLineStyleRecord(stream, phase) == nullptr) return 0;
    sent.linePhase = phase;
  }
  if (all || sent.lineEndCap != cap) {
    if (EmitLineEndRecord(stream, cap) == nullptr) return 0;
    sent.lineEndCap = cap;
  }
  if (all || sent.lineJoin != join || sent.lineMiterLimit != pen->miterLimit) {
    if (EmitLineJoinRecord(stream, join, pen->miterLimit) == nullptr) return 0;
    sent.lineJoin = join;
    sent.lineMiterLimit = pen->miterLimit;
  }
  sent.line = 1;
  return 1;
}
