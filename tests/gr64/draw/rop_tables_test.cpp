// The ROP and mix tables: the ROP3 of a ROP code, the mixes of a ROP4 (a
// byte without a mix gives 0), and the ROP3 sent for a mix, where black
// and white are deliberately the other way round and anything beyond the
// table is SRCCOPY.
#include "gr64/draw/rop_tables.h"

#include <gtest/gtest.h>

namespace {

TEST(RopTables, GetRop3TakesBits16To23) {
  EXPECT_EQ(GetRop3(0xCC0020), 0xCC) << "SRCCOPY";
  EXPECT_EQ(GetRop3(0xEE0086), 0xEE) << "SRCPAINT";
  EXPECT_EQ(GetRop3(0x8800C6), 0x88) << "SRCAND";
}

TEST(RopTables, Rop4ToMixGivesTheMixOfEachByte) {
  struct Case {
    const char* name;
    ROP4 rop4;
    uint16_t mix;
  };
  const Case cases[] = {
      {"SRCCOPY has no mix, 0xAA is R2_NOP", 0xAACC, 0x0B00},
      {"the same the other way round", 0xCCAA, 0x000B},
      {"BLACKNESS twice", 0x0000, 0x0101},
      {"PATCOPY over WHITENESS", 0xFFF0, 0x100D},
      {"bits above 15 are ignored", 0x12345A5A, 0x0707},
  };
  for (const Case& c : cases) EXPECT_EQ(Rop4ToMix(c.rop4), c.mix) << c.name;
}

TEST(RopTables, TheMixesAreExactlyTheSixteenRop3sWithoutSource) {
  for (int rop3 = 0; rop3 < 256; ++rop3) {
    // A ROP3 uses no source when its result bits for source 0 and source 1
    // agree: bits 0-1 equal bits 2-3 and bits 4-5 equal bits 6-7.
    bool sourceless = ((rop3 >> 2) & 0x33) == (rop3 & 0x33);
    EXPECT_EQ(Rop3ToMixTable[rop3] != 0, sourceless) << rop3;
  }
  EXPECT_EQ(Rop3ToMixTable[0x00], 1) << "BLACKNESS is R2_BLACK";
  EXPECT_EQ(Rop3ToMixTable[0xF0], 13) << "PATCOPY is R2_COPYPEN";
  EXPECT_EQ(Rop3ToMixTable[0xFF], 16) << "WHITENESS is R2_WHITE";
}

TEST(RopTables, MixToRop3KeepsBlackAndWhiteSwappedAndCapsAtSrcCopy) {
  struct Case {
    const char* name;
    uint8_t mix;
    uint8_t rop3;
  };
  const Case cases[] = {
      {"0 is SRCCOPY", 0, 0xCC},       {"R2_BLACK gives 0xFF", 1, 0xFF}, {"R2_NOTMERGEPEN", 2, 0x11},
      {"R2_NOP", 11, 0xAA},            {"R2_COPYPEN", 13, 0xCC},         {"R2_MERGEPEN", 15, 0xEE},
      {"R2_WHITE gives 0x00", 16, 0x00}, {"17 is SRCCOPY", 17, 0xCC},   {"255 is SRCCOPY", 255, 0xCC},
  };
  for (const Case& c : cases) EXPECT_EQ(MixToRop3(c.mix), c.rop3) << c.name;
}

}  // namespace
