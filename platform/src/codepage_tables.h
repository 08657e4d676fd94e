// The stand-in's code-page tables as constant data, generated at build time
// (platform/codegen/codepage_gen) from the host's converter with the
// Windows details added; nothing is built or converted at run time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace standin {

// A row number of none.
constexpr uint16_t kNoCodePageRow = 0xFFFF;
// Marks a byte or byte pair without a character.
constexpr char16_t kUndefinedUnit = 0xFFFF;

struct CodePageTables {
  uint32_t number;
  bool doubleByte;
  const uint8_t* lead;      // 256 entries, 1 for a lead byte
  const char16_t* single;   // 256 entries, kUndefinedUnit for none
  // Double-byte pages: the row of each lead byte in `pairs` (256 entries
  // of trail bytes each), kNoCodePageRow for none; null for single-byte
  // pages.
  const uint16_t* pairRowOf;
  const char16_t* pairs;
  // UTF-16 unit to a byte or (lead << 8) | trail, 0 for none (except for
  // U+0000 itself): the row of each high byte of the unit in `encode`.
  const uint16_t* encodeRowOf;
  const uint16_t* encode;
  char16_t defaultUnit;  // given for an invalid or undefined byte sequence
};

extern const CodePageTables kCodePageTables[];
extern const size_t kCodePageTableCount;

// The tables of a code page number; null when it is not supported.
const CodePageTables* FindCodePageTables(uint32_t number);

// The character of a lead and trail byte pair, kUndefinedUnit for none.
inline char16_t CodePagePair(const CodePageTables& t, uint16_t code) {
  uint16_t row = t.pairRowOf ? t.pairRowOf[code >> 8] : kNoCodePageRow;
  return row == kNoCodePageRow ? kUndefinedUnit : t.pairs[row * 256u + (code & 0xFFu)];
}

// The byte or byte pair of a UTF-16 unit, 0 for none.
inline uint16_t CodePageEncode(const CodePageTables& t, char16_t unit) {
  uint16_t row = t.encodeRowOf[unit >> 8];
  return row == kNoCodePageRow ? 0 : t.encode[row * 256u + (unit & 0xFFu)];
}

}  // namespace standin
