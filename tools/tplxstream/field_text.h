// How the inspector writes field values: numbers, flag words with their
// names, quoted texts, rectangles, 28.4 path coordinates, colours and the
// checksum of bulk data. Every value is one token without blanks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tplxstream {

struct FlagName {
  uint32_t bit;
  const char* name;
};

// Decimal text of a signed or unsigned number.
std::string Dec(int64_t v);
// "0x" and v in upper-case hex, at least digits digits.
std::string Hex(uint32_t v, int digits);
// Hex digits of bytes, two a byte, lower case, no separator.
std::string HexBytes(const uint8_t* p, size_t n);

// A flag word: hex value, then in parentheses the names of its set bits
// (table order) joined by "|", any other set bit outside ignore as hex; the
// hex value alone when no bit outside ignore is set.
std::string FlagText(uint32_t v, int digits, const FlagName* table, size_t count, uint32_t ignore = 0);
// An enumerated value: "v(name)" when names[v] exists and is not null, else "v".
std::string EnumText(uint32_t v, const char* const* names, size_t count);

// 8-bit text in double quotes: printable ASCII as it stands, '"' and '\\'
// escaped, CR, LF and tab as \r \n \t, every other byte as \xNN.
std::string QuoteBytes(const uint8_t* p, size_t n);
// UTF-16LE text of at most units code units, ending at the first zero unit:
// quoted as QuoteBytes does, units above 0x7E as \uXXXX.
std::string QuoteUtf16(const uint8_t* p, size_t units);

// "left,top,right,bottom" of four signed numbers.
std::string RectText(int32_t a, int32_t b, int32_t c, int32_t d);
// A 28.4 fixed-point coordinate: whole pixels (rounded down) and, when not
// zero, "+n/16" sixteenths: 168 -> "10+8/16", -8 -> "-1+8/16", 32 -> "2".
std::string Fix4(int32_t v);
// A colour given as its red, green and blue bytes: "RRGGBB" in hex.
std::string ColourText(uint8_t r, uint8_t g, uint8_t b);

// CRC-32 (the common polynomial 0xEDB88320, initial and final value
// 0xFFFFFFFF) of n bytes; the checksum shown for rows and bitmaps.
uint32_t Crc32(const uint8_t* p, size_t n);

}  // namespace tplxstream
