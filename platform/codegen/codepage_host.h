// The code-page tables as the host's converter (iconv) gives them, with the
// Windows details the host's tables lack added on top: 1252's five
// undefined bytes map to the code points of the same value, and 932 keeps
// its single bytes 0x80, 0xA0 and 0xFD-0xFF and its default character
// U+30FB. Used by the build-time generator of the stand-in's constant
// tables and by the test that compares those with the converter; the
// stand-in itself never calls the converter.
#pragma once

#include <cstdint>
#include <vector>

namespace codepagehost {

// Marks a byte or byte pair without a character in a decoding table.
constexpr char16_t kUndefined = 0xFFFF;

struct HostTable {
  uint32_t number = 0;
  bool doubleByte = false;
  bool lead[256] = {};
  char16_t single[256] = {};
  // Double-byte pages: the character of (lead << 8) | trail, kUndefined for
  // none (65,536 entries).
  std::vector<char16_t> pairs;
  // UTF-16 unit to a byte or (lead << 8) | trail; 0 means none (except for
  // U+0000 itself). 65,536 entries.
  std::vector<uint16_t> encode;
  char16_t defaultUnit = u'?';
};

// The code pages the stand-in converts besides UTF-8, in ascending order.
const std::vector<uint32_t>& SupportedCodePages();
bool IsDoubleBytePage(uint32_t number);
// Whether a byte may follow a lead byte of the page.
bool IsTrailByte(uint32_t number, unsigned char byte);

// Builds the tables of a page with the host's converter; false when the
// converter does not know the page.
bool BuildHostTable(uint32_t number, HostTable* table);

}  // namespace codepagehost
