// Angle, trigonometry and length routines of text output.
#include "gr64/text/text_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "win/kernel.h"

namespace {

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
constexpr int kSineEntries = 91;

// round(sin(i degrees) x 16384). The entry for 21 degrees is 5871, as the
// printer's own tables have it (the product is 5871.50).
constexpr std::array<int32_t, kSineEntries> kSineTable = {
    0,     286,   572,   857,   1143,  1428,  1713,  1997,  2280,  2563,  2845,  3126,  3406,  3686,
    3964,  4240,  4516,  4790,  5063,  5334,  5604,  5871,  6138,  6402,  6664,  6924,  7182,  7438,
    7692,  7943,  8192,  8438,  8682,  8923,  9162,  9397,  9630,  9860,  10087, 10311, 10531, 10749,
    10963, 11174, 11381, 11585, 11786, 11982, 12176, 12365, 12551, 12733, 12911, 13085, 13255, 13421,
    13583, 13741, 13894, 14044, 14189, 14330, 14466, 14598, 14726, 14849, 14968, 15082, 15191, 15296,
    15396, 15491, 15582, 15668, 15749, 15826, 15897, 15964, 16026, 16083, 16135, 16182, 16225, 16262,
    16294, 16322, 16344, 16362, 16374, 16382, 16384,
};

// The ROP3 sent for each text mix; the same bytes as the drawing state's
// mix table, kept apart so that text can change without touching fills.
constexpr std::array<uint8_t, 17> kTextMixToRop3Table = {
    0xCC, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x00,
};
constexpr uint8_t kRopSourceCopy = 0xCC;

// Computed once, on first use, from the tangent of each tenth of a degree.
const std::array<int32_t, kTangentEntries>& TangentTable() {
  static const std::array<int32_t, kTangentEntries> table = [] {
    std::array<int32_t, kTangentEntries> t{};
    for (int i = 0; i < kTangentEntries; ++i) {
      t[static_cast<size_t>(i)] = static_cast<int32_t>(std::lround(std::tan(i / 10.0 * kDegreesToRadians) * kTangentOne));
    }
    return t;
  }();
  return table;
}

constexpr int kRightAngle = 90;
constexpr int kHalfTurn = 180;
constexpr int kTenthsInRightAngle = 900;

}  // namespace

int32_t TangentAt(int index) {
  if (index < 0) return 0;
  if (index >= kTangentEntries) return kTangentOne;
  return TangentTable()[static_cast<size_t>(index)];
}

int32_t SineTableAt(int index) {
  if (index < 0 || index >= kSineEntries) return 0;
  return kSineTable[static_cast<size_t>(index)];
}

int ComputeTextAngle(int low, int high, int32_t target) {
  while (high - low >= 2) {
    const int ends[5] = {low, (3 * low + high) / 4, (low + high) / 2, (low + 3 * high) / 4, high};
    // The first quarter whose upper end reaches the target; its lower end is
    // below it unless the target lies at or under the whole range.
    int pick = 3;
    for (int q = 0; q < 4; ++q) {
      if (TangentAt(ends[q + 1]) >= target) {
        pick = q;
        break;
      }
    }
    low = ends[pick];
    high = ends[pick + 1];
  }
  return low;
}

int GetTextAngle(int16_t x, int16_t y) {
  if (y == 0) return x < 0 ? kHalfTurn : 0;
  if (x == 0) return y < 0 ? -kRightAngle : kRightAngle;
  int base = 0;
  int32_t p = 0;
  int32_t q = 0;
  if (x > 0 && y > 0) {
    base = 0, p = x, q = y;
  } else if (x < 0 && y > 0) {
    base = kRightAngle, p = y, q = -x;
  } else if (x < 0) {
    base = -kHalfTurn, p = -x, q = -y;
  } else {
    base = -kRightAngle, p = -y, q = x;
  }
  if (p == q) return base + kRightAngle / 2;
  // A leg of 32768 (from -32768) would scale by 0; it keeps its size.
  const int32_t factor = std::max<int32_t>(1, std::min(kTangentOne / p, kTangentOne / q));
  p *= factor;
  q *= factor;
  const int32_t smaller = std::min(p, q);
  const int32_t larger = std::max(p, q);
  const int32_t ratio = MulDiv(smaller, kTangentOne, larger);
  const int m = ComputeTextAngle(0, kTangentEntries, ratio);
  const int octant = p >= q ? (m + 5) / 10 : (kTenthsInRightAngle - m + 5) / 10;
  return base + octant;
}

int32_t SinDegrees(uint32_t n) {
  const uint32_t q = n / kRightAngle;
  const int r = static_cast<int>(n % kRightAngle);
  const int32_t value = SineTableAt((q & 1) != 0 ? kRightAngle - r : r);
  return (q & 2) != 0 ? -value : value;
}

int32_t CosDegrees(uint32_t n) {
  const uint32_t q = n / kRightAngle + 1;
  const int r = static_cast<int>(n % kRightAngle);
  const int32_t value = SineTableAt((q & 1) != 0 ? kRightAngle - r : r);
  return (q & 2) != 0 ? -value : value;
}

int32_t ScaleByFloat(float f, int32_t n) {
  const float product = f * static_cast<float>(n);
  if (std::isnan(product)) return 0;
  // 2^31 as a float; anything at or past it does not fit.
  constexpr float kLimit = 2147483648.0f;
  if (product >= kLimit) return std::numeric_limits<int32_t>::max();
  if (product <= -kLimit) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(product);
}

int32_t GetVectorLength(int32_t a, int32_t b) {
  const uint64_t ua = static_cast<uint64_t>(std::llabs(int64_t{a}));
  const uint64_t ub = static_cast<uint64_t>(std::llabs(int64_t{b}));
  if (ua == 0) return static_cast<int32_t>(std::min<uint64_t>(ub, INT32_MAX));
  if (ub == 0) return static_cast<int32_t>(std::min<uint64_t>(ua, INT32_MAX));
  const uint64_t square = ua * ua + ub * ub;  // below 2^63 for 32-bit legs
  // The smallest r with r^2 >= a^2 + b^2: start from the floating root and
  // step to the exact one.
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<long double>(square)));
  r = std::max(r, std::max(ua, ub));
  while (r > 0 && (r - 1) * (r - 1) >= square) --r;
  while (r * r < square) ++r;
  return static_cast<int32_t>(std::min<uint64_t>(r, INT32_MAX));
}

uint32_t GetWideTextLength(const WCHAR* text) {
  if (text == nullptr) return 0;
  uint32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

uint8_t TextMixToRop3(uint8_t mix) {
  return mix < kTextMixToRop3Table.size() ? kTextMixToRop3Table[mix] : kRopSourceCopy;
}
