// Text conversions through the system's ANSI code page.
#include "items/text_convert.h"

#include <cstring>
#include <string>

#include "win/strings.h"

namespace {

size_t WideLength(const WCHAR* text) { return std::char_traits<WCHAR>::length(text); }

// Bytes before the first zero of a field, or the whole field.
size_t FieldLength(const char* field, size_t fieldBytes) {
  // memchr is bounded by fieldBytes, so a field without a terminator is never read past its end.
  const void* zero = std::memchr(field, 0, fieldBytes);
  return zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - field) : fieldBytes;
}

}  // namespace

WCHAR* AnsiToWide(WCHAR* buffer, const char* text, int size) {
  if (buffer == nullptr) return nullptr;
  if (text == nullptr) text = "";
  size_t sourceBytes = std::strlen(text) + 1;
  // With size 0 or less the buffer must hold the whole text: "abc" gives 4 characters.
  size_t chars = size > 0 ? static_cast<size_t>(size) : sourceBytes;
  ULONG written = 0;
  RtlMultiByteToUnicodeN(buffer, static_cast<ULONG>(chars * sizeof(WCHAR)), &written, text,
                         static_cast<ULONG>(sourceBytes));
  buffer[chars - 1] = 0;
  return buffer;
}

char* WideToAnsi(char* buffer, const WCHAR* text, int size) {
  if (buffer == nullptr) return nullptr;
  if (text == nullptr) text = u"";
  size_t sourceChars = WideLength(text) + 1;
  size_t bytes = size > 0 ? static_cast<size_t>(size) : sourceChars;
  std::memset(buffer, 0, bytes);
  // Converting into one byte less keeps the last byte zero whether or not
  // the text fits.
  ULONG written = 0;
  // With a 1-byte buffer there is no room for any character, so only the zero fill remains.
  if (bytes > 1) {
    RtlUnicodeToMultiByteN(buffer, static_cast<ULONG>(bytes - 1), &written, text,
                           static_cast<ULONG>(sourceChars * sizeof(WCHAR)));
  }
  return buffer;
}

WCHAR* AnsiFieldToWide(WCHAR* buffer, const char* field, size_t fieldBytes) {
  if (buffer == nullptr) return nullptr;
  // A zero-byte field leaves no room even for a terminator, so the buffer is left as it is.
  if (fieldBytes == 0) return buffer;
  buffer[0] = 0;
  if (field == nullptr) return buffer;
  size_t length = FieldLength(field, fieldBytes);
  ULONG written = 0;
  if (length > 0) {
    // The limit of fieldBytes - 1 characters keeps room for the terminator written at written /
    // sizeof(WCHAR). A full 16-byte field gives at most 15 characters and buffer[15] = 0.
    RtlMultiByteToUnicodeN(buffer, static_cast<ULONG>((fieldBytes - 1) * sizeof(WCHAR)), &written, field,
                           static_cast<ULONG>(length));
  }
  buffer[written / sizeof(WCHAR)] = 0;
  return buffer;
}

char* WideToAnsiField(char* field, const WCHAR* text, size_t fieldBytes) {
  if (field == nullptr) return nullptr;
  std::memset(field, 0, fieldBytes);
  if (text == nullptr || fieldBytes == 0) return field;
  size_t length = WideLength(text);
  ULONG written = 0;
  if (length > 0) {
    // The limit is the whole field, with no byte reserved, so a text that fills it stays
    // unterminated.
    RtlUnicodeToMultiByteN(field, static_cast<ULONG>(fieldBytes), &written, text,
                           static_cast<ULONG>(length * sizeof(WCHAR)));
  }
  return field;
}

size_t FormatDecimalW(WCHAR* out, size_t chars, int64_t value) {
  if (out == nullptr || chars == 0) return 0;
  WCHAR digits[20];
  size_t count = 0;
  // The magnitude as unsigned, so that the lowest value has one too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // A do loop runs at least once, so 0 gives "0".
  do {
    digits[count++] = static_cast<WCHAR>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  size_t n = 0;
  // n + 1 < chars keeps one slot for the terminator. Digits come out most significant first, so a
  // cut drops the low ones: -123 with chars 4 gives "-12".
  if (value < 0 && n + 1 < chars) out[n++] = u'-';
  while (count > 0 && n + 1 < chars) out[n++] = digits[--count];
  out[n] = 0;
  return n;
}

void CopyWideText(WCHAR* out, size_t chars, const WCHAR* text) {
  if (out == nullptr || chars == 0) return;
  size_t n = 0;
  if (text != nullptr) {
    for (; n + 1 < chars && text[n] != 0; ++n) out[n] = text[n];
  }
  out[n] = 0;
}
