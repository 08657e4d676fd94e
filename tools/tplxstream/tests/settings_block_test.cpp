// Settings block:
// - A 1,236-byte block shows the public DEVMODE fields by name and the
//   private header's signatures, sizes and data-block starts.
// - A block shorter than the public DEVMODE, or one whose length disagrees
//   with dmSize + dmDriverExtra, is a warning; nothing is read past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "settings_block.h"
#include "stream_bytes.h"

namespace {

using namespace tplxstream;
using tplxtest::FieldOf;
using tplxtest::IssuesOf;

// Builds a settings block of the given length. dmSize and dmDriverExtra are set apart from the
// length, so a test can make them disagree with it.
std::vector<uint8_t> SettingsImage(uint16_t size, uint16_t extra, size_t length) {
  std::vector<uint8_t> b(length, 0);
  const char16_t name[] = u"Office\u00e9";
  for (size_t i = 0; name[i] != 0; ++i) b[2 * i] = static_cast<uint8_t>(name[i]);
  // Little-endian store. For example, 600 becomes 0x58, 0x02. Both lambdas index b unchecked, so
  // every offset written must lie below length.
  auto u16 = [&](size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto u32 = [&](size_t at, uint32_t v) {
    u16(at, static_cast<uint16_t>(v));
    u16(at + 2, static_cast<uint16_t>(v >> 16));
  };
  u16(64, 0x0401);  // dmSpecVersion
  u16(68, size);
  u16(70, extra);
  u32(72, 0x0000A303);  // dmFields
  u16(76, 2);           // dmOrientation
  u16(78, 9);           // dmPaperSize
  u16(86, 3);           // dmCopies
  u16(90, 600);         // dmPrintQuality
  // The last private field is 16 bits at 365, ending at byte 366. A length of 368 or more is
  // needed before the private header is written.
  if (length >= 368) {
    std::copy_n("TPLX", 4, b.begin() + 220);
    std::copy_n("ZTAEE170.ini", 12, b.begin() + 228);
    std::copy_n("01.00", 5, b.begin() + 244);
    std::copy_n("priv", 4, b.begin() + 349);
    u32(353, 1016);
    u32(357, 332);
    u16(363, 1236);
    u16(365, 6500);
  }
  return b;
}

TEST(SettingsBlock, DevmodeFieldsAndPrivateHeader) {
  // 220 + 1016 = 1236, so the size fields agree with the length and no warning is expected.
  const std::vector<uint8_t> block = SettingsImage(220, 1016, 1236);
  std::vector<Entry> out;
  // The base offset of 100 is added to each entry's offset. That is why the public entry is at 100
  // and the private header at 100 + 220 = 320.
  DecodeSettingsBlock(block.data(), block.size(), 100, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].offset, 100u);
  EXPECT_EQ(FieldOf(out[0], "dmDeviceName"), "\"Office\\u00e9\"");
  EXPECT_EQ(FieldOf(out[0], "dmSize"), "220");
  EXPECT_EQ(FieldOf(out[0], "dmDriverExtra"), "1016");
  EXPECT_EQ(FieldOf(out[0], "dmFields"), "0x0000A303");
  EXPECT_EQ(FieldOf(out[0], "dmOrientation"), "2");
  EXPECT_EQ(FieldOf(out[0], "dmPaperSize"), "9");
  EXPECT_EQ(FieldOf(out[0], "dmCopies"), "3");
  EXPECT_EQ(FieldOf(out[0], "dmPrintQuality"), "600");
  EXPECT_EQ(FieldOf(out[0], "dmPanningHeight"), "0");
  EXPECT_EQ(out[1].offset, 320u);
  EXPECT_EQ(FieldOf(out[1], "signature"), "\"TPLX\"");
  EXPECT_EQ(FieldOf(out[1], "xdmIniFileName"), "\"ZTAEE170.ini\"");
  EXPECT_EQ(FieldOf(out[1], "xdmiCDCVerStr"), "\"01.00\"");
  EXPECT_EQ(FieldOf(out[1], "private_signature"), "\"priv\"");
  EXPECT_EQ(FieldOf(out[1], "private_size"), "1016");
  EXPECT_EQ(FieldOf(out[1], "private_version"), "332");
  // SettingsImage never writes this field, so it reads as 0 from the zero-filled vector.
  EXPECT_EQ(FieldOf(out[1], "block1_start"), "0");
  EXPECT_EQ(FieldOf(out[1], "block2_start"), "1236");
  EXPECT_EQ(FieldOf(out[1], "block3_start"), "6500");
  EXPECT_TRUE(out[0].issues.empty());
  EXPECT_TRUE(out[1].issues.empty());
}

TEST(SettingsBlock, ShortOrInconsistentBlocks) {
  std::vector<Entry> out;
  // At 100 bytes the block is below the 220-byte public DEVMODE. Only one entry comes back, and no
  // private header is attempted.
  const std::vector<uint8_t> tiny(100, 0);
  DecodeSettingsBlock(tiny.data(), tiny.size(), 0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(IssuesOf(out[0], Severity::kWarning),
            "settings block of 100 bytes is shorter than the public DEVMODE (220 bytes)");

  out.clear();
  // 300 bytes covers the public part, but it falls short of both the 1236 bytes that 220 + 1016
  // ask for and the 368 needed for the private header. SettingsImage therefore leaves that header
  // unwritten, and the decoder reports it as cut.
  const std::vector<uint8_t> public_only = SettingsImage(220, 1016, 300);
  DecodeSettingsBlock(public_only.data(), public_only.size(), 0, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(IssuesOf(out[0], Severity::kWarning), "settings block holds 300 bytes, dmSize + dmDriverExtra ask for 1236");
  EXPECT_EQ(IssuesOf(out[1], Severity::kWarning), "settings block ends inside the private header");
}

}  // namespace
