/*
 * Escapes text for messages byte by byte. Printable ASCII passes, a byte that starts a well-formed
 * UTF-8 sequence passes with its whole sequence, and every other byte becomes \xNN. Quoted wraps
 * the result in quotes and shortens long text.
 */
#include "shown_text.h"

#include <cstdint>

namespace hostkit {
namespace {

// Longest text Quoted shows whole; longer ones keep both ends.
constexpr size_t kQuotedMost = 60;
constexpr size_t kQuotedEnd = 28;

void AppendEscaped(std::string* out, unsigned char byte) {
  static const char kHex[] = "0123456789ABCDEF";
  *out += "\\x";
  *out += kHex[byte >> 4];
  *out += kHex[byte & 15];
}

// The length of the valid UTF-8 sequence of a non-control character at
// text[at], or 0 when the bytes there are malformed or encode a C1 control.
size_t Utf8Length(std::string_view text, size_t at) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t length;
  uint32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  // A 3-byte value below 0x800 or a 4-byte one below 0x10000 is overlong; 2-byte overlongs are
  // already refused by the 0xC2 lower bound on the lead.
  bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  bool invalid = cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF);
  bool c1Control = cp >= 0x80 && cp <= 0x9F;
  return overlong || invalid || c1Control ? 0 : length;
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // Only bytes from 0x80 can start a sequence, so C0 controls and DEL get length 0 and are
    // escaped.
    size_t length = c >= 0x80 ? Utf8Length(text, i) : 0;
    if (length == 0) {
      AppendEscaped(&out, c);
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

std::string Quoted(std::string_view text) {
  if (text.size() <= kQuotedMost) return "'" + ShownText(text) + "'";
  // Cut between characters, never inside one.
  size_t head = kQuotedEnd;
  while (head > 0 && (static_cast<unsigned char>(text[head]) & 0xC0) == 0x80) --head;
  size_t tail = text.size() - kQuotedEnd;
  while (tail < text.size() && (static_cast<unsigned char>(text[tail]) & 0xC0) == 0x80) ++tail;
  // For a 71-byte text the head keeps bytes 0 to 27 and the tail bytes 43 to 70, unless a
  // character straddles a cut.
  return "'" + ShownText(text.substr(0, head)) + "..." + ShownText(text.substr(tail)) + "' (" +
         std::to_string(text.size()) + " bytes)";
}

}  // namespace hostkit
