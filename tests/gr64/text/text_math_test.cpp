// The fixed-point routines of text output: the baseline angle of the axes
// and the diagonal, and within one degree of the exact angle all round the
// circle (halves of the ratio rounded up by MulDiv); the tangent search;
// sines and cosines at the quadrant edges with the table's own entry for
// 21 degrees; float scaling truncated toward zero and clamped; vector
// lengths rounded up; the text mix table.
#include "gr64/text/text_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Checks the fixed-point text maths against hand-worked values and against double-precision
// references. Angle checks use a table of named cases and a sweep round the circle that compares
// GetTextAngle with atan2 modulo 360. The tangent test ties TangentAt to the search in
// ComputeTextAngle. The other tests pin sines and cosines, ScaleByFloat, GetVectorLength,
// GetWideTextLength and TextMixToRop3 at their edges.
struct AngleCase {
  const char* name;
  int16_t x;
  int16_t y;
  int angle;
};

TEST(TextMath, AngleOfTheAxesAndTheDiagonal) {
  const AngleCase cases[] = {
      {"right", 5000, 0, 0},       {"up", 0, 5000, 90},          {"left", -5000, 0, 180},
      {"down", 0, -5000, -90},     {"diagonal", 5000, 5000, 45}, {"second diagonal", -5000, 5000, 135},
      {"third diagonal", -3, -3, -135}, {"fourth diagonal", 7, -7, -45},
      {"most negative leg", -32768, 1, 180},
  };
  for (const AngleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetTextAngle(c.x, c.y), c.angle);
  }
}

TEST(TextMath, AngleStaysWithinOneDegreeAllRound) {
  constexpr double kPi = 3.14159265358979323846;
  // Steps of 0.7 degrees from -179.9 round the circle, on a radius of 5000 so that the rounded
  // points still fit int16_t.
  for (int tenth = -1799; tenth <= 1800; tenth += 7) {
    const double radians = tenth / 10.0 * kPi / 180.0;
    const auto x = static_cast<int16_t>(std::lround(5000 * std::cos(radians)));
    const auto y = static_cast<int16_t>(std::lround(5000 * std::sin(radians)));
    // The reference is atan2 of the rounded integer point, not the intended angle, so rounding x
    // and y counts against nothing.
    const double exact = std::atan2(static_cast<double>(y), static_cast<double>(x)) * 180.0 / kPi;
    double diff = GetTextAngle(x, y) - exact;
    // Wraps the difference into -180..180. For example, 180 returned for a point at -179.9 differs
    // by 359.9, which becomes -0.1.
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    EXPECT_LE(std::fabs(diff), 1.0) << "x " << x << " y " << y;
  }
}

TEST(TextMath, TangentSearchFindsTheLastTenthBelowTheTarget) {
  EXPECT_EQ(TangentAt(0), 0);
  // The table holds tangents in tenths of a degree, scaled so that 32767 stands for 1.0.
  EXPECT_EQ(TangentAt(449), std::lround(std::tan(44.9 * 3.14159265358979323846 / 180.0) * 32767));
  EXPECT_EQ(TangentAt(450), kTangentOne);
  for (int k : {0, 1, 2, 3, 100, 263, 448, 449}) {
    SCOPED_TRACE(k);
    // A target one above entry k gives k, and a target equal to entry k gives k - 1, so the search
    // returns the last tenth whose tangent is strictly below the target.
    EXPECT_EQ(ComputeTextAngle(0, kTangentEntries, TangentAt(k) + 1), k);
    if (k > 0) {
      EXPECT_EQ(ComputeTextAngle(0, kTangentEntries, TangentAt(k)), k - 1);
    }
  }
}

TEST(TextMath, SinesAndCosines) {
  struct Case {
    uint32_t degrees;
    int32_t sine;
    int32_t cosine;
  };
  // Values are scaled so that 16384 is 1.0. The rows at 69, 111, 201 and 339 degrees reuse the
  // 21-degree pair with swapped or negated signs, which checks the folding of each quadrant onto
  // the table.
  const Case cases[] = {
      {0, 0, 16384},      {21, 5871, 15296},   {69, 15296, 5871},  {90, 16384, 0},      {111, 15296, -5871},
      {180, 0, -16384},   {201, -5871, -15296}, {270, -16384, 0},  {339, -5871, 15296}, {360, 0, 16384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(SinDegrees(c.degrees), c.sine);
    EXPECT_EQ(CosDegrees(c.degrees), c.cosine);
  }
  EXPECT_EQ(SineTableAt(21), 5871) << "the table's own entry, not the rounded product";
  EXPECT_EQ(SineTableAt(20), 5604);
}

TEST(TextMath, ScaleByFloatTruncatesTowardZeroAndClamps) {
  // 0.5 x 5 = 2.5 becomes 2 and -2.5 becomes -2, which is truncation toward zero and not flooring.
  EXPECT_EQ(ScaleByFloat(0.5f, 5), 2);
  EXPECT_EQ(ScaleByFloat(-0.5f, 5), -2);
  EXPECT_EQ(ScaleByFloat(0.024f, 5000), 120);
  EXPECT_EQ(ScaleByFloat(1e30f, 5000), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(ScaleByFloat(-1e30f, 5000), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(ScaleByFloat(std::numeric_limits<float>::quiet_NaN(), 5000), 0);
}

TEST(TextMath, VectorLengthRoundsUp) {
  struct Case {
    int32_t a;
    int32_t b;
    int32_t length;
  };
  // Results round up: (1, 1) is about 1.414 and gives 2, (5000, 5000) is about 7071.07 and gives
  // 7072, and (102, 1) is about 102.005 and gives 103. Two int32 minimums clamp to the int32
  // maximum.
  const Case cases[] = {
      {0, -7, 7}, {-7, 0, 7}, {3, 4, 5}, {-3, 4, 5}, {1, 1, 2}, {5000, 5000, 7072}, {102, 1, 103},
      {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "," << c.b);
    EXPECT_EQ(GetVectorLength(c.a, c.b), c.length);
  }
}

TEST(TextMath, WideLengthAndMixes) {
  EXPECT_EQ(GetWideTextLength(u"abc"), 3u);
  EXPECT_EQ(GetWideTextLength(nullptr), 0u);
  // Mixes 1 to 16 are table entries. Mix 17 lies past them and still comes back as 0xCC.
  EXPECT_EQ(TextMixToRop3(1), 0xFF) << "R2_BLACK";
  EXPECT_EQ(TextMixToRop3(13), 0xCC) << "R2_COPYPEN";
  EXPECT_EQ(TextMixToRop3(16), 0x00) << "R2_WHITE";
  EXPECT_EQ(TextMixToRop3(17), 0xCC);
}

}  // namespace
