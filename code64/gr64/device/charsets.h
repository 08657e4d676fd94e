// The rendering DLL's pairs of font charset and ANSI code page, and the
// engine's current ANSI code page.
#pragma once

#include <cstdint>

// A charset with its ANSI code page.
struct CharsetCodePage {
  uint16_t charset;
  uint16_t codePage;
};

// Directions of MapCharsetCodePage: the value is a charset, or a code page.
constexpr int kMapFromCharset = 1;
constexpr int kMapFromCodePage = 2;

// Finds the first pair whose charset (direction 1) or code page
// (direction 2) is `value` and stores it in `pair`: 1. 0 when no pair
// matches, the direction is unknown or `pair` is null; `pair` is then left
// as it was.
int MapCharsetCodePage(uint32_t value, CharsetCodePage* pair, int direction);
// The engine's current ANSI code page (EngGetCurrentCodePage).
uint32_t GetAnsiCodePage();
