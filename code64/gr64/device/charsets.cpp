// Charsets and ANSI code pages.
#include "gr64/device/charsets.h"

#include "win/strings.h"

namespace {

// Scanned from the top; no charset or code page occurs twice, so each direction finds at most one
// row, e.g. code page 932 gives charset 128.
constexpr CharsetCodePage kCharsetTable[] = {
    {0, 1252},   {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950},  {177, 1255},
    {178, 1256}, {161, 1253}, {162, 1254}, {186, 1257}, {238, 1250}, {204, 1251}, {222, 874},
};

}  // namespace

int MapCharsetCodePage(uint32_t value, CharsetCodePage* pair, int direction) {
  if (pair == nullptr || (direction != kMapFromCharset && direction != kMapFromCodePage)) return 0;
  for (const CharsetCodePage& row : kCharsetTable) {
    // Direction 1 compares the charset column and direction 2 the code page column.
    uint32_t key = direction == kMapFromCharset ? row.charset : row.codePage;
    if (key == value) {
      *pair = row;
      return 1;
    }
  }
  return 0;
}

uint32_t GetAnsiCodePage() {
  USHORT ansi = 0;
  // Only the ANSI page is asked for; the OEM out-parameter is null.
  EngGetCurrentCodePage(nullptr, &ansi);
  return ansi;
}
