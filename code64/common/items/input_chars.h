// Which characters may be typed into the driver's text fields.
#pragma once

#include <cstdint>

// Field kinds.
constexpr uint32_t kInputKindText = 1;   // printable characters but the double quote
constexpr uint32_t kInputKindPlain = 2;  // printable characters

// 1 when the character may be typed into a text field of the kind: kind
// 1 takes 32 up to 255 and backspace but not the double quote; kind 2
// refuses characters below 32 and above 255 other than backspace. Without
// model function 2 the upper bound is 126 and kind 1 also refuses the
// colon. Other kinds: 0.
int IsValidInputChar(uint16_t ch, uint32_t kind);
