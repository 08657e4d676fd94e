// The driver's own message formats written into a bounded buffer.
#include "ui64/services/resource_message.h"

#include <cstdarg>
#include <cstdio>

#include "win/loader.h"
#include "win/strings.h"

namespace {

// The buffer being written: the write position, its last usable place
// (the terminator's), and the characters the whole text needs.
struct MessageWriter {
  // Where the next character goes; it never passes `limit`.
  WCHAR* buffer;
  // Set to capacity - 1, so the terminator always keeps its own place at `limit`; 0 for a buffer
  // that cannot be written.
  int limit;
  int position;
  // Starts at 1 for the terminator and grows by every character asked for, copied or not: with
  // capacity 4 and "abcdef", "abc" is written and, when counting goes on, this reaches 7.
  int needed;

  bool Full() const { return buffer == nullptr || position >= limit; }

  // Counts the whole text but copies only what fits before `limit`, so a long insertion is cut
  // part-way rather than dropped.
  void AddText(const WCHAR* text) {
    int length = lstrlenW(text);
    needed += length;
    if (Full()) return;
    int room = limit - position;
    int copied = length < room ? length : room;
    for (int i = 0; i < copied; ++i) buffer[position + i] = text[i];
    position += copied;
  }

  void AddChar(WCHAR c) {
    needed += 1;
    if (Full()) return;
    buffer[position++] = c;
  }
};

// A 32-bit value in the directive's base, as wide text.
void FormatNumber(WCHAR directive, uint32_t value, WCHAR* out, size_t size) {
  // 16 characters hold the longest 32-bit form, "-2147483648", with its terminator.
  char text[16] = {};
  switch (directive) {
    case u'd':
      // The bits are read as signed, so 0xFFFFFFFF prints as -1.
      std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(value));
      break;
    case u'u':
      std::snprintf(text, sizeof text, "%u", value);
      break;
    case u'x':
      std::snprintf(text, sizeof text, "%x", value);
      break;
    default:
      std::snprintf(text, sizeof text, "%X", value);
      break;
  }
  size_t i = 0;
  // The digits are ASCII and are widened one by one; the copy stops one short of `size` so the
  // terminator always fits.
  for (; text[i] != 0 && i + 1 < size; ++i) out[i] = static_cast<WCHAR>(text[i]);
  out[i] = 0;
}

}  // namespace

int FormatResourceMessage(HMODULE module, WCHAR* buffer, int capacity, int* needed, const WCHAR* format, ...) {
  bool writable = buffer != nullptr && capacity >= 1;
  MessageWriter writer = {writable ? buffer : nullptr, writable ? capacity - 1 : 0, 0, 1};
  if (format == nullptr) {
    if (writable) buffer[0] = 0;
    if (needed != nullptr) *needed = writer.needed;
    return 0;
  }
  va_list arguments;
  va_start(arguments, format);
  for (const WCHAR* at = format; *at != 0; ++at) {
    // Without `needed`, nothing after the buffer fills can change the result, so the scan stops
    // early.
    if (writer.Full() && needed == nullptr) break;
    if (*at != u'%') {
      writer.AddChar(*at);
      continue;
    }
    WCHAR directive = at[1];
    // A lone "%" at the end takes no argument and ends the text.
    if (directive == 0) break;
    ++at;
    switch (directive) {
      case u'!': {
        uint32_t id = va_arg(arguments, uint32_t);
        WCHAR text[kResourceMessageStringChars] = {};
        // A missing module or string inserts nothing, but the id argument is still taken, so later
        // arguments stay in step.
        if (module == nullptr || LoadStringW(module, id, text, kResourceMessageStringChars) <= 0) text[0] = 0;
        writer.AddText(text);
        break;
      }
      case u's': {
        const WCHAR* text = va_arg(arguments, const WCHAR*);
        writer.AddText(text != nullptr ? text : u" ");
        break;
      }
      case u'c':
        // Characters arrive through the ellipsis promoted to int, so they are read as int.
        writer.AddChar(static_cast<WCHAR>(va_arg(arguments, int) & 0xFFFF));
        break;
      case u'd':
      case u'u':
      case u'x':
      case u'X': {
        WCHAR text[16] = {};
        FormatNumber(directive, va_arg(arguments, uint32_t), text, 16);
        writer.AddText(text);
        break;
      }
      // Takes no argument.
      default:
        writer.AddChar(directive);
        break;
    }
  }
  va_end(arguments);
  if (writable) buffer[writer.position] = 0;
  if (needed != nullptr) *needed = writer.needed;
  return writer.position;
}
