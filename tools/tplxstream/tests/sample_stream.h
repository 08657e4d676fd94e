// A hand-written two-page stream that holds a record of every family, a
// raw segment and a few faults; the golden listing and the program tests
// decode it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "stream_bytes.h"

namespace tplxtest {

// Copies each character of the string as one byte, with no terminating zero. The PJL text blocks
// below are built with it.
inline std::vector<uint8_t> TextBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The stream is built as blocks in this order: PJL text in 0xF3, the settings in 0xF7, a page
// header in 0xF4, an empty 0xF0 block, the record data in 0xF5, and an end-of-page line in 0xF1.
// Page 2 repeats this order without the job and settings blocks.
inline std::vector<uint8_t> SampleStream() {
  // One device pixel is 16 units in 28.4 fixed point. It scales the path points of page 1.
  constexpr int32_t kPx = 16;
  // Settings block: a DEVMODE of 220 + 1016 bytes with a few fields set.
  std::vector<uint8_t> settings(1236, 0);
  const std::string device = "TPLX C250";
  // Writes each character as a UTF-16LE code unit: the low byte goes at an even offset and the
  // high byte stays zero.
  for (size_t i = 0; i < device.size(); ++i) settings[2 * i] = static_cast<uint8_t>(device[i]);
  settings[64] = 0x01, settings[65] = 0x04;           // dmSpecVersion
  // 0x03F8 read little-endian is 1016. So dmSize + dmDriverExtra is 220 + 1016 = 1236, which
  // matches the vector's length and gives the decoder a consistent block.
  settings[68] = 220, settings[70] = 0xF8, settings[71] = 0x03;  // dmSize, dmDriverExtra 1016
  settings[76] = 1, settings[78] = 9, settings[86] = 1;           // portrait, A4, one copy
  settings[90] = 0x58, settings[91] = 0x02;                        // 600 dpi
  // The private part starts at byte 220, right after the public DEVMODE that dmSize declares.
  std::copy_n("TPLX", 4, settings.begin() + 220);
  std::copy_n("ZTAEE170.ini", 12, settings.begin() + 228);
  std::copy_n("priv", 4, settings.begin() + 349);
  settings[353] = 0xF8, settings[354] = 0x03;                      // 1016
  settings[357] = 0x4C, settings[358] = 0x01;                      // 332
  settings[363] = 0xD4, settings[364] = 0x04;                      // 1236
  settings[365] = 0x64, settings[366] = 0x19;                      // 6500

  // Page 1 holds one record of each family, laid out back to back. By running offsets, the records
  // end at 16, 20, 24, 28, 68 (brush), 76, 116, 124, 128, 132 and 140, and the path record then
  // covers bytes 140 to 216.
  const std::vector<uint8_t> page1 = Join({
      PageStartRecord(),
      Bytes().U8(0x37).Zeros(3),
      Bytes().U8(0x31).U8(0xCC).Zeros(2),
      Bytes().U8(0x32).U8(1).Zeros(2),
      Bytes().U8(0x40).U8(0x80).U8(16).U8(1).U16(32).Text(std::string(32, '\x55')).Zeros(2),
      Bytes().U8(0x30).U8(8).U8(0x01).U8(0).U8(0xFF).U8(0x80).U8(0x00).U8(0),
      Bytes().U8(0x10).U8(0).U8(1).U8(0).U32(40).Rect(100, 100, 200, 150).Rect(100, 100, 200, 150),
      Bytes().U8(0x33).U8(1).U16(1).U32(0xFFFFFFFF),
      Bytes().U8(0x34).Zeros(3),
      Bytes().U8(0x35).Zeros(3),
      Bytes().U8(0x36).Zeros(3).U32(0xA00),
      Bytes().U8(0x12).U8(0).U8(0x08).U8(0).U32(76).Rect(10, 20, 110, 30).U32(12).U32(3).I32(10 * kPx).I32(20 * kPx)
          .U32(0).I32(110 * kPx).I32(20 * kPx).U32(0).I32(110 * kPx).I32(30 * kPx).U32(0).I32(10 * kPx + 8).I32(30 * kPx),
      Bytes().U8(0x13).U8(0).U8(0x0A).U8(0).U32(36).Rect(0, 0, 50, 2).U16(0).U16(3).U16(40).U16(1).U16(5).U16(45),
      Bytes().U8(0x20).U8(0).U8(0x80).U8(0).U32(72).Rect(300, 300, 316, 302).I32(0).I32(0).U32(16).U32(2)
          .Rect(300, 300, 16, 2).Zeros(3).U8(0xFF).U8(0xFF).U8(0xFF).U32(0x0000F00F).U32(0x0000FF00).Zeros(2),
      Bytes().U8(0x50).U8(0).U8(0).U8(0x22).U16(0x0008).U16(400).U16(0).U16(21).U16(42).U16(32).U32(0).U16(4)
          .U16(0x20).Text("Arial").Zeros(3),
      Bytes().U8(0x52).U8(0).U8(0x80).U8(0).U32(44).Rect(100, 80, 160, 122).I32(100).I32(80).U16(2).U16(0).U16(21)
          .U16(0).U16('O').U16('K'),
      Bytes().U8(0x56).U8(0).U8(0x22).U8(0).U16(0x2000).U16(400).U16(0).U16(21).U16(42).U16(40).U32(0).U16(4)
          .U16(0x20).U32(0x51).U32(0).Text("Arial").Zeros(3),
      // An 8 x 4 glyph "T" in glyph code: the literal FF, then a run of three 18.
      Bytes().U8(0x54).U8(0).U8(0x08).U8(0).U32(32).U32(4).U32(8).U32(4).U32(0).U16('T').U8(2).U8(0).U8(0x00).U8(0xFF)
          .U8(0x81).U8(0x18),
      Bytes().U8(0x55).U8(0).U8(0x08).U8(0).U32(48).Rect(100, 200, 130, 242).I32(100).I32(200).U16(2).U16(0)
          .U16(0).U16(0).U16('T').U16(9).U16(0).U16('T'),
      Bytes().U8(0x57).U8(0).U8(0x08).U8(0).U32(68).Rect(140, 200, 148, 204).I32(140).I32(196).U32(64).I32(140)
          .I32(200).U32(8).U32(4).U32(4).U32(0).U16('I').U8(0).U8(0).U8(0x18).U8(0x18).U8(0x18).U8(0x3C),
      PageEndRecord(),
  });

  // Opcode 0x7E is one of the sample's faults: it has no layout among the opcodes the record tests
  // measure. The page-end record after it tests what is reported behind an unknown opcode.
  const std::vector<uint8_t> page2 = Join({PageStartRecord(), {0x7E, 0, 0, 0}, PageEndRecord()});

  // These bytes are joined into the stream as they are, without Block framing. They form the raw
  // segment between page 1's record data and its end-of-page block.
  Bytes raw;
  raw.Text("\x1b" "E").U8(0).U8(0xF5).U8(0x12);

  // Page 1's record data is cut into two 0xF5 blocks at byte 200, which lies inside the path
  // record (bytes 140 to 216). Decoding that record therefore needs both blocks joined.
  return Join({
      Block(0xF3, TextBytes("\x1b%-12345X@PJL JOB \r\n@PJL SET JOBPASSWORD = \"1234\" \r\n@PJL ENTER LANGUAGE = TPLX \r\n")),
      Block(0xF3, TextBytes("@PJL SET JOBNAME = \"Quarterly report\"\r\n")),
      Block(0xF7, settings),
      Block(0xF4, TextBytes("@PJL SET PAGE = 1 \r\n")),
      Block(0xF0, {}),
      Block(0xF5, std::vector<uint8_t>(page1.begin(), page1.begin() + 200)),
      Block(0xF5, std::vector<uint8_t>(page1.begin() + 200, page1.end())),
      raw,
      Block(0xF1, TextBytes("@PJL EOP \r\n")),
      Block(0xF4, TextBytes("@PJL SET PAGE = 2 \r\n")),
      Block(0xF0, {}),
      Block(0xF5, page2),
      Block(0xF1, TextBytes("@PJL EOP \r\n")),
  });
}

}  // namespace tplxtest
