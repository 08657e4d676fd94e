// Value formatting of the inspector's fields.
#include "field_text.h"

#include <array>
#include <cstdio>

namespace tplxstream {

std::string Dec(int64_t v) { return std::to_string(v); }

std::string Hex(uint32_t v, int digits) {
  char buf[16];
  // The width comes from digits and only pads; a wider value is never cut, so v = 0x1A5 with
  // digits 2 gives "0x1A5".
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
  return buf;
}

std::string HexBytes(const uint8_t* p, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s.push_back(kDigits[p[i] >> 4]);
    s.push_back(kDigits[p[i] & 0xF]);
  }
  return s;
}

std::string FlagText(uint32_t v, int digits, const FlagName* table, size_t count, uint32_t ignore) {
  std::string s = Hex(v, digits);
  // Only ignored bits (or none) are set, so no name list is added.
  if ((v & ~ignore) == 0) return s;
  std::string names;
  uint32_t rest = v & ~ignore;
  for (size_t i = 0; i < count; ++i) {
    // An entry matches only when all of its bits are set in v, so a multi-bit entry needs every
    // bit. Zero-bit entries are skipped, since they would match any value. The test uses v, not v
    // with ignore removed, so an ignored bit with a table entry is still named.
    if ((v & table[i].bit) == table[i].bit && table[i].bit != 0) {
      if (!names.empty()) names += '|';
      names += table[i].name;
      // Clearing matched bits leaves rest holding unnamed bits. For example, v = 0x13 with entries
      // A = 0x1 and B = 0x2 gives "0x13(A|B|0x10)".
      rest &= ~table[i].bit;
    }
  }
  if (rest != 0) {
    if (!names.empty()) names += '|';
    names += Hex(rest, 2);
  }
  return s + "(" + names + ")";
}

std::string EnumText(uint32_t v, const char* const* names, size_t count) {
  // Checking v < count first keeps names from being read past its end.
  if (v < count && names[v] != nullptr) return Dec(v) + "(" + names[v] + ")";
  return Dec(v);
}

namespace {

void AppendEscaped(std::string& s, uint32_t c) {
  char buf[12];
  switch (c) {
    case '"': s += "\\\""; return;
    case '\\': s += "\\\\"; return;
    case '\r': s += "\\r"; return;
    case '\n': s += "\\n"; return;
    case '\t': s += "\\t"; return;
    default: break;
  }
  if (c >= 0x20 && c < 0x7F) {
    s.push_back(static_cast<char>(c));
  } else if (c <= 0xFF) {
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    s += buf;
  } else {
    std::snprintf(buf, sizeof buf, "\\u%04x", c);
    s += buf;
  }
}

}  // namespace

std::string QuoteBytes(const uint8_t* p, size_t n) {
  std::string s = "\"";
  for (size_t i = 0; i < n; ++i) AppendEscaped(s, p[i]);
  return s + "\"";
}

std::string QuoteUtf16(const uint8_t* p, size_t units) {
  std::string s = "\"";
  for (size_t i = 0; i < units; ++i) {
    // Low byte first, as UTF-16LE requires.
    const uint32_t c = static_cast<uint32_t>(p[2 * i]) | (static_cast<uint32_t>(p[2 * i + 1]) << 8);
    if (c == 0) break;
    if (c > 0x7E && c <= 0xFF) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      s += buf;
    } else {
      AppendEscaped(s, c);
    }
  }
  return s + "\"";
}

std::string RectText(int32_t a, int32_t b, int32_t c, int32_t d) {
  return Dec(a) + "," + Dec(b) + "," + Dec(c) + "," + Dec(d);
}

std::string Fix4(int32_t v) {
  // Arithmetic shift rounds down; the sixteenths are then always 0 to 15.
  const int64_t whole = static_cast<int64_t>(v) >> 4;
  // With v = -20, whole is -2 and sixteenths is -20 + 32 = 12, so the result is "-2+12/16".
  const int64_t sixteenths = static_cast<int64_t>(v) - whole * 16;
  if (sixteenths == 0) return Dec(whole);
  return Dec(whole) + "+" + Dec(sixteenths) + "/16";
}

std::string ColourText(uint8_t r, uint8_t g, uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", r, g, b);
  return buf;
}

uint32_t Crc32(const uint8_t* p, size_t n) {
  // The lookup table is built once, on the first call, by the static initialiser.
  static const std::array<uint32_t, 256> kTable = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  // Each byte is folded in through the table, indexed by the low byte of crc XORed with the input
  // byte.
  for (size_t i = 0; i < n; ++i) crc = kTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace tplxstream
