// The settings image:
// - Sizes of the parts of the image.
// - The byte helpers are little-endian whatever the host.
// - The private header of a context's image: signature, private signature,
//   size, version, block starts, the three ANSI names, empty common block.
// - GetPrivateDevmode follows dmSize but never leaves the image.
// - Length checks count a full field on into its neighbour.
// - Support-bit setters copy one bit; status setters hit their own byte.
// - The constant tables end where they should.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/context.h"
#include "support/sample_printer.h"
#include "items/settings_image.h"
#include "standin/world.h"

namespace {

class SettingsImageTest : public sampleprinter::SampleContextTest {
 protected:
  // Returning on a fatal failure keeps GetSettingsImage from being called after the base setup has
  // already failed, and leaves image_ null.
  void SetUp() override {
    SampleContextTest::SetUp();
    if (HasFatalFailure()) return;
    image_ = GetSettingsImage(context_);
  }

  // Copies exactly size raw bytes, embedded zeros included, so a comparison checks a whole fixed
  // field with its padding rather than stopping at the first terminator; for example, Text(244,
  // 16) must equal "01.00" followed by eleven zero bytes.
  std::string Text(size_t offset, size_t size) {
    return std::string(reinterpret_cast<const char*>(image_ + offset), size);
  }

  // Points into the context's own image rather than at a copy, so a write through it, such as a
  // new dmSize, is what the context getters read afterwards.
  BYTE* image_ = nullptr;
};


// The sizes add up: 220 + 1016 gives the 1236-byte devmode, and 1236 + 5264 + 4676 gives the
// 11176-byte image.
TEST(SettingsImageSizes, PartsOfTheImage) {
  EXPECT_EQ(GetPublicDevmodeSize(), 220u);
  EXPECT_EQ(GetPrivateDevmodeSize(), 1016u);
  EXPECT_EQ(GetDevmodeSize(), 1236u);
  EXPECT_EQ(GetDataBlock2Size(), 5264u);
  EXPECT_EQ(GetDataBlock3Size(), 4676u);
  EXPECT_EQ(GetSettingsImageSize(), 11176u);
}

// The 32-bit value fills bytes 1 to 4 low byte first, and the 16-bit value fills bytes 5 and 6;
// bytes 0 and 7 stay zero, so neither store writes past its own width.
TEST(SettingsImageBytes, LittleEndianHelpers) {
  BYTE bytes[8] = {};
  StoreU32(bytes, 1, 0x11223344);
  StoreU16(bytes, 5, 0xA1B2);
  EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 8), (std::vector<BYTE>{0, 0x44, 0x33, 0x22, 0x11, 0xB2, 0xA1, 0}));
  EXPECT_EQ(LoadU32(bytes, 1), 0x11223344u);
  EXPECT_EQ(LoadU16(bytes, 5), 0xA1B2);
}

// The private header begins where the 220-byte public part ends. Block 2 starts at 1236, the end
// of the devmode, and block 3 at 6500, which is 1236 + 5264; the three names are 16-byte fields at
// 228, 244 and 260.
TEST_F(SettingsImageTest, WrittenHeaderIdentifiesTheDriver) {
  EXPECT_EQ(Text(220, 4), "TPLX");
  EXPECT_EQ(LoadU32(image_, kBatchMergerOffset), 0u);
  EXPECT_EQ(Text(349, 4), "priv");
  EXPECT_EQ(GetDevmodePrivSize(image_), 1016u);
  EXPECT_EQ(GetDevmodePrivVersion(image_), 332u);
  EXPECT_EQ(LoadU16(image_, kBlock1StartOffset), 0);
  EXPECT_EQ(LoadU16(image_, kBlock2StartOffset), 1236);
  EXPECT_EQ(LoadU16(image_, kBlock3StartOffset), 6500);
  EXPECT_EQ(Text(228, 16), std::string("ZTAEE170.ini\0\0\0\0", 16));
  EXPECT_EQ(Text(244, 16), std::string("01.00", 5) + std::string(11, '\0'));
  EXPECT_EQ(Text(260, 16), std::string("01.00", 5) + std::string(11, '\0'));
  EXPECT_EQ(Text(276, 73), std::string(73, '\0'));  // mark, version, both blocks
  EXPECT_EQ(GetDataBlock2(context_), image_ + 1236);
  EXPECT_EQ(GetDataBlock3(context_), image_ + 6500);
}

// GetPrivateDevmode honours any dmSize whose private part still fits in the image, a smaller one
// such as 148 included.
TEST_F(SettingsImageTest, PrivatePartFollowsDmSizeInsideTheImage) {
  StoreU16(image_, kDmSizeOffset, 220);
  EXPECT_EQ(GetPrivateDevmode(context_), image_ + 220);
  StoreU16(image_, kDmSizeOffset, 148);
  EXPECT_EQ(GetPrivateDevmode(context_), image_ + 148);
  // 10161 + 1016 is 11177, one byte past the 11176-byte image, so this value and 0xFFFF both fall
  // back to the 220-byte public size.
  for (uint16_t size : {0xFFFF, 10161}) {
    StoreU16(image_, kDmSizeOffset, size);
    EXPECT_EQ(GetPrivateDevmode(context_), image_ + 220) << size;
  }
  StoreU16(image_, kDmSizeOffset, 10160);  // the last place that still fits
  EXPECT_EQ(GetPrivateDevmode(context_), image_ + 10160);
}

struct LengthCheck {
  const char* name;
  bool (*check)(const BYTE*);
  size_t offset;
  size_t limit;
};

// The fields are packed: 228 + 16 is 244, where the next name starts, and 469 + 33 is 502, where
// the header/footer font starts. A full field therefore runs straight into its neighbour.
TEST_F(SettingsImageTest, LengthChecksCountIntoTheNeighbour) {
  const LengthCheck checks[] = {
      {"ini name", CheckIniFileNameLength, 228, 16},
      {"controller version", CheckControllerVersionLength, 244, 16},
      {"PJL version", CheckPjlVersionLength, 260, 16},
      {"track id", CheckTrackIdLength, 1040, 21},
      {"copy-protection font", CheckCopyProtectFontNameLength, 975, 32},
      {"header/footer font", CheckHFFontNameLength, 502, 32},
      {"header/footer string", CheckHFStringLength, 469, 33},
  };
  // Each check gets a fresh zeroed devmode-sized buffer. A field filled to its limit without a
  // terminator passes only while the first byte behind it is zero, and a terminator inside the
  // field makes it pass again even with text behind.
  for (const LengthCheck& c : checks) {
    std::vector<BYTE> image(GetDevmodeSize(), 0);
    std::memset(image.data() + c.offset, 'a', c.limit);
    EXPECT_TRUE(c.check(image.data())) << c.name << ": full field, zero behind";
    image[c.offset + c.limit] = 'b';
    EXPECT_FALSE(c.check(image.data())) << c.name << ": full field, text behind";
    image[c.offset + c.limit - 1] = 0;
    EXPECT_TRUE(c.check(image.data())) << c.name << ": terminated inside";
  }
}

// From 0x3, job-complete with 2 gives 0x2, and job-error with 1 then gives 0x1. These results fit
// each setter copying the argument's bit at its own position into the word. The all-ones hidden
// word shows that its neighbour is left alone.
TEST_F(SettingsImageTest, SupportBitSettersCopyOneBit) {
  DmSetHidden2Func(image_, 0xFFFFFFFF);
  StoreU32(image_, kSupportFunc2Offset, 0x3);
  DmSetJobCompleteSupport(image_, 2);
  EXPECT_EQ(DmGetSupportFunc2(image_), 0x2u);
  DmSetJobCompleteSupport(image_, 1);
  DmSetJobErrSupport(image_, 1);
  EXPECT_EQ(DmGetSupportFunc2(image_), 0x1u);
  EXPECT_EQ(DmGetHidden2Func(image_), 0xFFFFFFFFu);
  DmSetQualityFunc(image_, 0x2000);
  EXPECT_EQ(LoadU16(image_, 576), 0x2000);
  DmSetLockPrnMethod(image_, 9);
  EXPECT_EQ(image_[1178], 9);
}

struct StatusCase {
  const char* name;
  void (*set)(SettingsContext*);
  size_t offset;
  uint8_t value;
};

TEST_F(SettingsImageTest, StatusSettersWriteTheirOwnByte) {
  const StatusCase cases[] = {
      {"call source", SetCallSrcFlag, 1219, 1},       {"Windows 98", SetOsKindWin98, 1220, 3},
      {"NT 5", SetOsKindNt5, 1220, 2},                {"batch install", SetBatchInstFlag, 1221, 1},
      {"bidi data", SetBidiDataValid, 1223, 1},       {"present UI", SetPresentUiMode, 1225, 1},
      {"bidi support", SetBidiSupportFlag, 1226, 1},  {"remote", SetRemotePrinterStatus, 1227, 1},
      {"user code fix", SetUserCodeFixFlag, 1228, 1}, {"job binding tool", SetBmInstalledFlag, 1230, 1},
      {"preview tool", SetBrInstalledFlag, 1218, 1},
  };
  // The expected image is taken fresh before each setter and differs only at the case's byte, so
  // each setter must change that one byte and nothing else. The two OS kinds share byte 1220 with
  // values 3 and 2.
  for (const StatusCase& c : cases) {
    std::vector<BYTE> before(image_, image_ + GetSettingsImageSize());
    c.set(context_);
    before[c.offset] = c.value;
    EXPECT_EQ(std::vector<BYTE>(image_, image_ + GetSettingsImageSize()), before) << c.name;
  }
  SetTerminalServerFlag(context_, 1);
  SetAdministratorFlag(context_, 1);
  SetBidiFuncFlags(context_, 0x81);
  EXPECT_EQ(GetTerminalServerFlag(context_), 1);
  EXPECT_EQ(GetAdministratorFlag(context_), 1);
  EXPECT_EQ(GetBidiFuncFlags(context_), 0x81);
  // 0x81 is read back whole from status byte 743 while 744 stays zero, so the bidi flags occupy a
  // single byte.
  EXPECT_EQ(DmGetStatusByte(image_, 743), 0x81);
  EXPECT_EQ(DmGetStatusByte(image_, 744), 0);
}

// Both tables end at a zero row: the resolution table after 18 square entries, and the media table
// at index 16. That places the option codes 13708 and 13723 at its first and sixteenth rows.
TEST(SettingsImageTables, ResolutionAndCustomMediaTables) {
  int resolutions = 0;
  for (const ResolutionEntry* r = GetResolutionTable(); r->id != 0; ++r, ++resolutions) {
    EXPECT_EQ(r->xDpi, r->yDpi) << r->id;
  }
  EXPECT_EQ(resolutions, 18);
  const CustomMediaItemRow* media = GetCustomMediaItemTable();
  EXPECT_EQ(media[0].optionCode, 13708);
  EXPECT_EQ(media[0].baseTypeItem, 1539);
  EXPECT_EQ(media[15].optionCode, 13723);
  EXPECT_EQ(media[15].charSetItem, 1586);
  EXPECT_EQ(media[16].optionCode, 0);
}

}  // namespace
