// Values written inside the double quotes of a PJL line.
#include "rules/pjl_text.h"

void SanitizePjlValue(char* text, size_t length) {
  if (text == nullptr) return;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A quote would close the value early and a line break would start a
    // line of the caller's own; lead and trail bytes of double-byte
    // characters never fall below 0x40, so they are left alone.
    if (c == '"') text[i] = '\'';
    else if (c < 0x20) text[i] = ' ';
  }
}
