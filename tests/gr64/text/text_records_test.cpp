// The text records' layouts: the font record's size from its face name
// (28 plus the name rounded up to even, rounded down to 4, the terminator
// always inside) and its flags by font kind; the download-font record's
// size (36 plus the name, likewise) and its font id and generation; the
// character-code record's size from its advances and characters, and the
// counts it refuses.
#include "gr64/text/text_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "items/byte_fields.h"
#include "support/record_capture.h"

namespace {

using records::StreamPdev;

// These tests build records into a StreamPdev stream and read them back at fixed byte offsets with
// LoadU16, LoadU32 and LoadI16. The size functions are checked over a range of face-name lengths
// against hard-coded tables. The emitters are checked with one filled FontDescription per case.
// The character-code emitter is checked for the sizes it writes and for inputs where it returns
// nullptr.
TEST(TextRecords, FontRecordSizeKeepsTheTerminatorInside) {
  const uint32_t sizes[] = {28, 28, 28, 32, 32, 32, 32, 36, 36, 36};
  for (uint32_t n = 0; n < std::size(sizes); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(FontRecordSize(n), sizes[n]);
    // The face name starts at byte 24, so the size must hold n characters plus the terminator. For
    // n = 2, 28 + 2 = 30 is rounded down to 28, which still covers 24 + 3 = 27.
    EXPECT_GE(FontRecordSize(n), 24 + n + 1);
  }
}

TEST(TextRecords, FontRecordFieldsAndFlags) {
  struct Case {
    const char* name;
    uint8_t kind;
    uint8_t glyphMode;
    uint8_t vertical;
    uint16_t flags;
  };
  // Only kind, glyph mode and vertical change between cases, and the three simulation flags are
  // set alike in each. Any difference in the expected word at offset 4 therefore comes from those
  // three fields.
  const Case cases[] = {
      {"by code", kFontKindByCode, kGlyphModeCharacters, 0, 0x0008 | 0x0001 | 0x0002 | 0x0020},
      {"glyphs by index, vertical", kFontKindGlyphs, kGlyphModeIndex, 1, 0x2200 | 0x0010 | 0x0080 | 0x0023},
      {"downloaded", kFontKindDownload, kGlyphModeCharacters, 0, 0x2000 | 0x0023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamPdev p;
    FontDescription font{};
    font.italicSimulation = 1;
    font.boldSimulation = 1;
    font.boldAgain = 1;
    font.kind = c.kind;
    font.glyphMode = c.glyphMode;
    font.vertical = c.vertical;
    font.charset = 128;
    font.pitchAndFamily = 0x31;
    font.weight = 700;
    font.angle = 270;
    font.emWidth = 40;
    font.emHeight = 41;
    font.internalLeading = 5;
    font.defaultChar = 0x30FB;
    std::strcpy(font.faceName, "Face");
    BYTE* r = EmitFontRecord(p.stream(), &font);
    ASSERT_NE(r, nullptr);
    // A four-character name gives FontRecordSize(4) = 28 + 4 = 32, so these 32 bytes are the whole
    // record.
    const std::vector<BYTE> bytes(r, r + 32);
    EXPECT_EQ(bytes[0], kRecordFont);
    EXPECT_EQ(bytes[2], 128);
    EXPECT_EQ(bytes[3], 0x31);
    EXPECT_EQ(LoadU16(bytes.data(), 4), c.flags);
    EXPECT_EQ(LoadU16(bytes.data(), 6), 700);
    EXPECT_EQ(LoadU16(bytes.data(), 8), 270);
    EXPECT_EQ(LoadU16(bytes.data(), 10), 40);
    EXPECT_EQ(LoadU16(bytes.data(), 12), 41);
    // Offset 14 holds the record's own size, FontRecordSize(4) = 32, not a font field.
    EXPECT_EQ(LoadU16(bytes.data(), 14), 32);
    EXPECT_EQ(LoadU32(bytes.data(), 16), 0u);
    EXPECT_EQ(LoadU16(bytes.data(), 20), 5);
    EXPECT_EQ(LoadU16(bytes.data(), 22), 0x30FB);
    // Five bytes are compared so that the name's terminator is checked as well.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 24), 5), std::string("Face\0", 5));
  }
}

TEST(TextRecords, DownloadFontRecordLayout) {
  const uint32_t sizes[] = {36, 36, 36, 40, 40, 40, 40, 44};
  for (uint32_t n = 0; n < std::size(sizes); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(DownloadFontRecordSize(n), sizes[n]);
    EXPECT_GE(DownloadFontRecordSize(n), 32 + n + 1);
  }
  StreamPdev p;
  FontDescription font{};
  font.kind = kFontKindDownload;
  font.glyphMode = kGlyphModeIndex;
  font.charset = 128;
  font.pitchAndFamily = 0x31;
  font.weight = 400;
  font.emWidth = 40;
  font.emHeight = 41;
  font.internalLeading = 5;
  font.defaultChar = 0x3F;
  std::strcpy(font.faceName, "Faces");
  // The generation 0xFFFF is passed as a 32-bit value and read back from offset 28 as the full
  // word.
  BYTE* r = EmitDownloadFontRecord(p.stream(), &font, 0xA1B2C3D4, 0xFFFF);
  ASSERT_NE(r, nullptr);
  // A five-character name gives 36 + 6 = 42, rounded down to 40. The terminator at byte 37 still
  // lies inside.
  const std::vector<BYTE> bytes(r, r + 40);
  EXPECT_EQ(bytes[0], kRecordDownloadFont);
  EXPECT_EQ(bytes[1], 128);
  EXPECT_EQ(bytes[2], 0x31);
  EXPECT_EQ(bytes[3], 0);
  EXPECT_EQ(LoadU16(bytes.data(), 4), 0x2000 | 0x0010) << "kind 5 sets only 0x2000 of the kind bits";
  EXPECT_EQ(LoadU16(bytes.data(), 14), 40);
  EXPECT_EQ(LoadU16(bytes.data(), 20), 5);
  EXPECT_EQ(LoadU16(bytes.data(), 22), 0x3F);
  EXPECT_EQ(LoadU32(bytes.data(), 24), 0xA1B2C3D4u) << "the font id";
  EXPECT_EQ(LoadU32(bytes.data(), 28), 0xFFFFu) << "the cache generation";
  // The bytes after the terminator up to the record's end must be zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 32), 8), std::string("Faces\0\0\0", 8));
}

TEST(TextRecords, CharacterCodesSizeAndRefusals) {
  StreamPdev p;
  const RECTL background{1, 2, 3, 4};
  const int16_t advances[] = {10, -3, 0};
  const WCHAR text[] = u"abc";
  // Three advances take 6 bytes and three characters take 6 bytes, so the size is 36 + 12 = 48.
  // Advances start at 36, so -3 is at 38 and the first character at 42.
  BYTE* r = EmitCharacterCodesRecord(p.stream(), &background, 5, 6, advances, 3, text, 3, kCodesPerCharacter);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(LoadU32(r, 4), 36u + 12u);
  EXPECT_EQ(LoadI16(r, 38), -3);
  EXPECT_EQ(LoadU16(r, 42), u'a');
  r = EmitCharacterCodesRecord(p.stream(), &background, 5, 6, advances, 1, text, 3, 0);
  ASSERT_NE(r, nullptr);
  // One advance takes 2 bytes and three characters take 6 bytes, a total of 8, already a multiple
  // of 4.
  EXPECT_EQ(LoadU32(r, 4), 36u + 8u) << "one advance and three characters, rounded up to 4";
  // A character count of 0x10000 is refused. A null advance array with a nonzero count is refused
  // too.
  EXPECT_EQ(EmitCharacterCodesRecord(p.stream(), &background, 0, 0, advances, 1, text, 0x10000, 0), nullptr);
  EXPECT_EQ(EmitCharacterCodesRecord(p.stream(), &background, 0, 0, nullptr, 1, text, 1, 0), nullptr);
}

}  // namespace
