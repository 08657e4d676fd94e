// Unicode to 8-bit conversion of the rendering DLL.
#include "gr64/device/text_convert.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "win/strings.h"

namespace {

// A row of the code-1252 table: the byte and the character it stands for.
struct Code1252Row {
  uint8_t byte;
  uint8_t reserved;
  uint16_t unicode;
};

// Bytes 0x80-0x9F of code page 1252 as it stood before the euro sign,
// sorted by character: eight bytes stand for the control character of the
// same number, the others for their typographic characters.
constexpr Code1252Row kCode1252Table[32] = {
    {0x80, 0, 0x0080}, {0x81, 0, 0x0081}, {0x8D, 0, 0x008D}, {0x8E, 0, 0x008E}, {0x8F, 0, 0x008F},
    {0x90, 0, 0x0090}, {0x9D, 0, 0x009D}, {0x9E, 0, 0x009E}, {0x8C, 0, 0x0152}, {0x9C, 0, 0x0153},
    {0x8A, 0, 0x0160}, {0x9A, 0, 0x0161}, {0x9F, 0, 0x0178}, {0x83, 0, 0x0192}, {0x88, 0, 0x02C6},
    {0x98, 0, 0x02DC}, {0x96, 0, 0x2013}, {0x97, 0, 0x2014}, {0x91, 0, 0x2018}, {0x92, 0, 0x2019},
    {0x82, 0, 0x201A}, {0x93, 0, 0x201C}, {0x94, 0, 0x201D}, {0x84, 0, 0x201E}, {0x86, 0, 0x2020},
    {0x87, 0, 0x2021}, {0x95, 0, 0x2022}, {0x85, 0, 0x2026}, {0x89, 0, 0x2030}, {0x8B, 0, 0x2039},
    {0x9B, 0, 0x203A}, {0x99, 0, 0x2122},
};

constexpr bool IsSortedByCharacter() {
  for (size_t i = 1; i < std::size(kCode1252Table); ++i) {
    if (kCode1252Table[i - 1].unicode >= kCode1252Table[i].unicode) return false;
  }
  return true;
}
static_assert(IsSortedByCharacter(), "the code-1252 table is searched by bisection");

// Non-zero for the lead bytes of Shift-JIS (0x81-0x9F and 0xE0-0xFC).
constexpr std::array<uint8_t, 256> MakeLeadByteTable() {
  std::array<uint8_t, 256> table{};
  for (int b = 0x81; b <= 0x9F; ++b) table[b] = 1;
  for (int b = 0xE0; b <= 0xFC; ++b) table[b] = 1;
  return table;
}
constexpr std::array<uint8_t, 256> kLeadByteTable = MakeLeadByteTable();

constexpr uint16_t kFirstNonAscii = 0x80;
constexpr uint16_t kLastC1Control = 0x9F;
constexpr uint16_t kFirstAboveLatin1 = 0x100;
constexpr ULONG kMaxBytesPerUnit = 2;

// The table's byte for the character, found by bisection; -1 when absent.
int FindCode1252Byte(uint16_t unicode) {
  int low = 0;
  int high = static_cast<int>(std::size(kCode1252Table)) - 1;
  while (low <= high) {
    int mid = (low + high) / 2;
    if (kCode1252Table[mid].unicode == unicode) return kCode1252Table[mid].byte;
    if (kCode1252Table[mid].unicode < unicode) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return -1;
}

// One unit through the engine's conversion; the bytes written (at most 2).
uint32_t ConvertThroughEngine(BYTE* out, WCHAR unit) {
  ULONG written = 0;
  EngUnicodeToMultiByteN(reinterpret_cast<LPSTR>(out), kMaxBytesPerUnit, &written, &unit, sizeof(WCHAR));
  return written <= kMaxBytesPerUnit ? written : kMaxBytesPerUnit;
}

}  // namespace

uint32_t ConvertUnicodeToMultiByte(BYTE* out, const WCHAR* text, uint32_t textBytes, uint32_t mode) {
  if (out == nullptr || text == nullptr || mode != kConvertDeviceText) return 0;
  uint32_t units = textBytes / sizeof(WCHAR);
  uint32_t written = 0;
  for (uint32_t i = 0; i < units; ++i) {
    uint16_t unit = text[i];
    if (unit < kFirstNonAscii) {
      out[written++] = static_cast<BYTE>(unit);
      continue;
    }
    if (unit <= kLastC1Control || unit >= kFirstAboveLatin1) {
      int byte = FindCode1252Byte(unit);
      if (byte >= 0 && kLeadByteTable[byte] == 0) {
        out[written++] = static_cast<BYTE>(byte);
        continue;
      }
    }
    written += ConvertThroughEngine(out + written, text[i]);
  }
  return written;
}
