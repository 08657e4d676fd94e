// The small fixed-point routines of text output: the baseline angle of a
// font transform in whole degrees, sines and cosines in 1/16384, float
// scaling, vector lengths, UTF-16 lengths and the ROP3 of a text mix.
#pragma once

#include <cstdint>

#include "win/types.h"

// Entries of the tangent table: tenths of a degree from 0 to 44.9.
constexpr int kTangentEntries = 450;
// tan(45 degrees) and the unit of the tangent table.
constexpr int32_t kTangentOne = 32767;
// The unit of SinDegrees and CosDegrees.
constexpr int32_t kSineOne = 16384;

// round(tan(i / 10 degrees) x 32767) for i = 0 to 449; 32767 past the end,
// where the tangent reaches its unit.
int32_t TangentAt(int index);
// round(sin(i degrees) x 16384) for i = 0 to 90; 0 outside.
int32_t SineTableAt(int index);

// The counterclockwise angle of the vector (x, y) in whole degrees, -180
// to 180, found through the tangent table.
int GetTextAngle(int16_t x, int16_t y);
// The last index in [low, high] whose tangent-table entry is below target,
// narrowed by quarters.
int ComputeTextAngle(int low, int high, int32_t target);
// sin and cos of n degrees, times 16384.
int32_t SinDegrees(uint32_t n);
int32_t CosDegrees(uint32_t n);
// f x n in single precision, truncated toward zero; a product outside the
// 32-bit range is clamped to it (NaN gives 0).
int32_t ScaleByFloat(float f, int32_t n);
// The length of (a, b) rounded up to a whole number.
int32_t GetVectorLength(int32_t a, int32_t b);
// UTF-16 units before the terminator; 0 for null.
uint32_t GetWideTextLength(const WCHAR* text);
// The ROP3 sent for a text mix 0-16; 0xCC above.
uint8_t TextMixToRop3(uint8_t mix);
