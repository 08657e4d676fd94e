// Input character rules of the text fields.
#include "items/input_chars.h"

#include "context/model_functions.h"

namespace {

constexpr uint16_t kBackspace = 8;
constexpr uint16_t kFirstPrintable = 32;
constexpr uint16_t kDoubleQuote = 34;
constexpr uint16_t kColon = 58;
constexpr uint16_t kLastAscii = 126;
constexpr uint16_t kLastLatin1 = 255;

}  // namespace

int IsValidInputChar(uint16_t ch, uint32_t kind) {
  // The model function raises the last accepted character from 126 to 255, and for kind 1 it also
  // lifts the colon ban.
  bool wide = HasModelFunction(kModelFunctionWideInputChars) == 1;
  uint16_t last = wide ? kLastLatin1 : kLastAscii;
  bool inRange = ch >= kFirstPrintable && ch <= last;
  if (kind == kInputKindText) {
    // The double quote is tested before the range, so it is refused even though 34 lies inside it.
    if (ch == kDoubleQuote || (!wide && ch == kColon)) return 0;
    return inRange || ch == kBackspace ? 1 : 0;
  }
  if (kind == kInputKindPlain) return inRange || ch == kBackspace ? 1 : 0;
  return 0;
}
