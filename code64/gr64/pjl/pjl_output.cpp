// Byte writers of the PJL expansion's two passes.
#include "gr64/pjl/pjl_output.h"

#include <cstdio>
#include <cstring>

#include "context/library_memory.h"
#include "description/description_layout.h"
#include "rules/pjl_text.h"
#include "win/strings.h"

// The measuring pass has no buffer, so PutPjlBytes only advances the position, and the final
// position is the number of bytes the filling pass will need.
PjlText MeasuringPjlText() { return PjlText{nullptr, 0, 0, 0}; }

PjlText FillingPjlText(char* buffer, uint32_t size) { return PjlText{buffer, size, 0, 0}; }

void PutPjlBytes(PjlText* out, const char* bytes, size_t n) {
  if (out == nullptr || bytes == nullptr || n == 0) return;
  if (out->buffer != nullptr) {
    // The subtraction runs only after position <= limit is checked, so it cannot wrap. Once
    // overflow is set, no later write lands, even a smaller one that would fit, so the buffer
    // never holds text with a gap. With limit 10, position 8 and n 3, 3 > 2, so overflow is set
    // and the position becomes 11.
    if (out->overflow == 0 && out->position <= out->limit && n <= out->limit - out->position) {
      std::memcpy(out->buffer + out->position, bytes, n);
    } else {
      out->overflow = 1;
    }
  }
  // The position advances even when the bytes are refused, so an overflowed pass still reports how
  // many bytes the whole text needs.
  out->position += n;
}

void PutPjlText(PjlText* out, const char* text) {
  if (text != nullptr) PutPjlBytes(out, text, std::strlen(text));
}

void PutPjlDecimal(PjlText* out, int64_t value) {
  char digits[24];
  // The 24 bytes hold the longest int64, "-9223372036854775808" (20 characters), plus the
  // terminator. The count snprintf returns excludes that terminator.
  int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  if (n > 0) PutPjlBytes(out, digits, static_cast<size_t>(n));
}

int AppendCommandText(PjlText* out, const uint8_t* texts, const char* value, size_t length, PjlValueSource source) {
  if (texts != nullptr) PutPjlText(out, reinterpret_cast<const char*>(LoadLink(texts, kCmdTextFirst)));
  if (value != nullptr && length > 0) {
    if (source == PjlValueSource::kDescription) {
      PutPjlBytes(out, value, length);
    } else {
      // Cleaned a piece at a time, so that no value needs a copy of its own.
      char piece[256];
      for (size_t done = 0; done < length;) {
        // Pieces are at most 256 bytes, so a 600-byte value is cleaned and put as 256, 256 and 88
        // bytes. Only the copy in `piece` is changed, never the caller's value.
        size_t n = length - done < sizeof piece ? length - done : sizeof piece;
        std::memcpy(piece, value + done, n);
        SanitizePjlValue(piece, n);
        PutPjlBytes(out, piece, n);
        done += n;
      }
    }
  }
  if (texts != nullptr) PutPjlText(out, reinterpret_cast<const char*>(LoadLink(texts, kCmdTextSecond)));
  return 0;
}

void WriteSetCommand(PjlText* out, const char* keyword, const char* value) {
  if (keyword == nullptr || value == nullptr) return;
  PutPjlText(out, "@PJL SET ");
  PutPjlText(out, keyword);
  PutPjlText(out, " = ");
  PutPjlText(out, value);
  PutPjlText(out, " \r\n");
}

char* WideToPjlValue(const WCHAR* text, size_t maxChars, size_t* length) {
  if (length != nullptr) *length = 0;
  if (text == nullptr) return nullptr;
  size_t chars = 0;
  while (chars < maxChars && text[chars] != 0) ++chars;
  // No character of the ANSI code page takes more than two bytes.
  auto* ansi = static_cast<char*>(AllocZero(chars * 2 + 2));
  if (ansi == nullptr) return nullptr;
  ULONG written = 0;
  if (chars > 0) {
    // The output is limited to chars * 2 bytes, so the two zeroed bytes at the end of the block
    // stay zero and the text stays terminated. `written` is the byte count actually produced.
    RtlUnicodeToMultiByteN(ansi, static_cast<ULONG>(chars * 2), &written, text, static_cast<ULONG>(chars * sizeof(WCHAR)));
  }
  SanitizePjlValue(ansi, written);
  if (length != nullptr) *length = written;
  return ansi;
}

int WideToPjlPath(const WCHAR* text, size_t maxChars, char* out) {
  if (out == nullptr) return -1;
  out[0] = 0;
  size_t length = 0;
  ScopedMem ansi(WideToPjlValue(text, maxChars, &length));
  // A length of exactly kPjlPathBytes is accepted, and its terminator takes the last byte of
  // `out`. On failure `out` keeps the empty text set above.
  if (ansi.get() == nullptr || length > kPjlPathBytes) return -1;
  std::memcpy(out, ansi.get(), length);
  out[length] = 0;
  return static_cast<int>(length);
}
