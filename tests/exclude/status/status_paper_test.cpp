// The paper, scaling, rotation, resolution and user-macro status handlers,
// on a handle whose context reads the small layout description (the
// sample description where the resolution needs its table). Groups:
// - Custom size bounds: each bound in and out below API version 16 (i16
//   capabilities) and from 16 (i32), and a side above 32767 that only the
//   long bounds can hold.
// - Source paper: a landscape custom size comes back portrait in the
//   caller's record and is stored so; a side above 32760 keeps the
//   DEVMODE sizes empty through the whole set while the items and a get
//   keep the caller's size; a size that fits survives the dependent rules.
// - Output paper: the custom print size needs structure version 2.
// - Scale: each type writes the scales it uses, each tested first.
// - Resolution: no node or no resolution row fail with last error 100.
// - Rotation: a structure version past the table writes nothing.
// - User macro: 160 saves the current settings as quality entry 128.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "exclude/support/api_versions.h"
#include "context/context.h"
#include "exclude/frame/exports.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "files/settings_lists.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/units.h"
#include "standin/core.h"
#include "exclude/status/status_paper.h"
#include "support/layout_status_fixture.h"
#include "exclude/support/tplx_api.h"
#include "win/spool.h"

namespace {

constexpr uint32_t kCustomPaper = 256;

struct Record32 {
  uint8_t bytes[32] = {};
  explicit Record32(uint32_t version, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
    StoreU32(bytes, 0, version);
    StoreU32(bytes, 4, a);
    StoreU32(bytes, 8, b);
    StoreU32(bytes, 12, c);
    StoreU32(bytes, 16, d);
  }
  uint32_t at(size_t offset) const { return LoadU32(bytes, offset); }
};

uint32_t Units(uint32_t tenths) { return UserToDeviceUnits(kUnitTenthMm, tenths, kInternalDpi); }

std::vector<BYTE> DevmodeBytes(SettingsContext* context) {
  const BYTE* image = GetSettingsImage(context);
  return std::vector<BYTE>(image, image + GetDevmodeSize());
}

class StatusPaper : public layoutfixture::LayoutDescriptionTest {
 protected:
  void SetUp() override {
    layoutfixture::LayoutDescriptionTest::SetUp();
    if (HasFatalFailure()) return;
    // Widths 100 to 300 mm, lengths 148 to 3000 mm.
    SetPaperLimits({{Units(1000), Units(3000), Units(1480), Units(30000)}});
  }
  void TearDown() override {
    SetApiVersions(kApiVersionDefault, kApiVersionMax);
    layoutfixture::LayoutDescriptionTest::TearDown();
  }
};

TEST_F(StatusPaper, CustomSizeInRangeAtEachBound) {
  struct Case {
    const char* what;
    uint32_t width, length;
    int expected;
  };
  const Case cases[] = {
      {"smallest", 1000, 1480, 1},          {"width below", 999, 1480, 0},   {"length below", 1000, 1479, 0},
      {"largest", 3000, 30000, 1},          {"width above", 3001, 30000, 0}, {"length above", 3000, 30001, 0},
      {"no width", 0, 2970, 0},             {"no length", 2100, 0, 0},
  };
  for (int32_t version : {15, 16}) {
    SetApiVersions(version, kApiVersionMax);
    for (const Case& c : cases) {
      SCOPED_TRACE(version);
      SCOPED_TRACE(c.what);
      EXPECT_EQ(CustomSizeInRange(context_, c.width, c.length), c.expected);
    }
  }
  // A length limit of 4 m does not fit the short bounds.
  SetPaperLimits({{Units(1000), Units(3000), Units(1480), Units(40000)}});
  SetApiVersions(15, kApiVersionMax);
  EXPECT_EQ(CustomSizeInRange(context_, 2100, 35000), 0);
  EXPECT_EQ(CustomSizeInRange(context_, 2100, 2970), 0);
  SetApiVersions(16, kApiVersionMax);
  EXPECT_EQ(CustomSizeInRange(context_, 2100, 35000), 1);
  EXPECT_EQ(CustomSizeInRange(context_, 2100, 40001), 0);
}

TEST_F(StatusPaper, LandscapeCustomSizeIsSwappedInTheCallersRecord) {
  Record32 record(1, kCustomPaper, 2970, 2100);
  ASSERT_EQ(SetPaperSizeStatus(context_, 7, record.bytes, nullptr, 0), 1);
  EXPECT_EQ(record.at(8), 2100u);
  EXPECT_EQ(record.at(12), 2970u);
  EXPECT_EQ(GetItemValue(context_, kItemPaperSize), kCustomPaper);
  EXPECT_EQ(GetItemValue(context_, kItemPaperWidth), 2100u);
  EXPECT_EQ(GetItemValue(context_, kItemPaperLength), 2970u);
  EXPECT_EQ(GetItemValue(context_, kItemPaperFreeSizeWidth), Units(2100));
  EXPECT_EQ(GetItemValue(context_, kItemPaperFreeSizeLength), Units(2970));
  EXPECT_EQ(GetItemValue(context_, kItemFreeShortOver), 0u);
  EXPECT_EQ(VerifyPaperSizeStatus(context_, 7, record.bytes, nullptr, 0), 1);
  SetItemValue(context_, kItemPaperFreeSizeLength, Units(2971));
  EXPECT_EQ(VerifyPaperSizeStatus(context_, 7, record.bytes, nullptr, 0), -1);
}

TEST_F(StatusPaper, PaperSizesRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    uint32_t version, paper, width, length, orient;
    int32_t api;
  };
  const Case cases[] = {
      {"paper not offered", 1, 5, 0, 0, 0, 19},
      {"custom size out of range", 1, kCustomPaper, 500, 2970, 0, 19},
      {"version 2 below its API version", 2, kCustomPaper, 2100, 2970, 1, 11},
      {"orientation not offered", 2, kCustomPaper, 2100, 2970, 7, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetApiVersions(c.api, kApiVersionMax);
    std::vector<BYTE> before = DevmodeBytes(context_);
    Record32 record(c.version, c.paper, c.width, c.length, c.orient);
    EXPECT_EQ(SetPaperSizeStatus(context_, 7, record.bytes, nullptr, 0), -1);
    EXPECT_TRUE(DevmodeBytes(context_) == before);
  }
  SetApiVersions(19, kApiVersionMax);
  Record32 record(2, kCustomPaper, 2100, 2970, 1);
  EXPECT_EQ(SetPaperSizeStatus(context_, 7, record.bytes, nullptr, 0), 1);
  EXPECT_EQ(GetItemValue(context_, 343), 1u);
  EXPECT_EQ(VerifyPaperSizeStatus(context_, 7, record.bytes, nullptr, 0), 1);
  // A standard size names itself in dmFields.
  Record32 a3(1, 8);
  EXPECT_EQ(SetPaperSizeStatus(context_, 7, a3.bytes, nullptr, 0), 1);
  EXPECT_EQ(GetItemValue(context_, kItemFields) & (DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PAPERSIZE), DM_PAPERSIZE);
}

// A side above 32760 cannot go into the DEVMODE's 16-bit fields: the
// handler leaves them empty, and the dependent rules must not write the
// low bits of the caller's values into them afterwards.
TEST_F(StatusPaper, OversizeCustomSizeStaysOutOfTheDevmode) {
  SetPaperLimits({{Units(1000), Units(3000), Units(1480), Units(45000)}});
  SetApiVersions(16, kApiVersionMax);
  Record32 direct(1, kCustomPaper, 2100, 40000);
  ASSERT_EQ(SetPaperSizeStatus(context_, 7, direct.bytes, nullptr, 0), 1);
  EXPECT_EQ(GetItemValue(context_, kItemFreeShortOver), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemPaperWidth), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemPaperLength), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemPaperFreeSizeLength), Units(40000));
  EXPECT_EQ(VerifyPaperSizeStatus(context_, 7, direct.bytes, nullptr, 0), 1);

  SetItemValue(context_, kItemPaperSize, 9);
  SetItemValue(context_, kItemFreeShortOver, 0);
  Record32 record(1, kCustomPaper, 2100, 40000);
  uint8_t bitmap[64] = {};
  ASSERT_EQ(TPLXDrvSetStatus(handle_, 7, record.bytes, bitmap, 0), 0) << TPLXDrvGetLastError(handle_);
  EXPECT_EQ(GetItemValue(context_, kItemPaperSize), kCustomPaper);
  EXPECT_EQ(GetItemValue(context_, kItemPaperWidth), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemPaperLength), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemFields) & (DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PAPERSIZE), DM_PAPERSIZE);
  Record32 got(1);
  ASSERT_GT(TPLXDrvGetStatus(handle_, 7, got.bytes, 1), 0);
  EXPECT_EQ(got.at(4), kCustomPaper);
  EXPECT_EQ(got.at(8), 2100u);
  EXPECT_EQ(got.at(12), 40000u);
}

TEST_F(StatusPaper, FittingCustomSizeSurvivesTheDependentRules) {
  Record32 record(1, kCustomPaper, 2970, 2100);
  ASSERT_EQ(TPLXDrvSetStatus(handle_, 7, record.bytes, nullptr, 0), 0) << TPLXDrvGetLastError(handle_);
  EXPECT_EQ(record.at(8), 2100u);
  EXPECT_EQ(GetItemValue(context_, kItemPaperWidth), 2100u);
  EXPECT_EQ(GetItemValue(context_, kItemPaperLength), 2970u);
  EXPECT_EQ(GetItemValue(context_, kItemFields) & (DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PAPERSIZE),
            DM_PAPERWIDTH | DM_PAPERLENGTH);
}

TEST_F(StatusPaper, CustomPrintSizeNeedsVersionTwo) {
  constexpr uint32_t kPrintFree = 448;
  int32_t width = GetItemInUserUnits(context_, 0, 4800);
  int32_t length = GetItemInUserUnits(context_, 0, 6000);
  Record32 first(1, kPrintFree, static_cast<uint32_t>(width), static_cast<uint32_t>(length));
  EXPECT_EQ(SetOutputPaperSizeStatus(context_, 8, first.bytes, nullptr, 0), -1);
  Record32 second(2, kPrintFree, static_cast<uint32_t>(width), static_cast<uint32_t>(length));
  ASSERT_EQ(SetOutputPaperSizeStatus(context_, 8, second.bytes, nullptr, 0), 1);
  EXPECT_EQ(GetItemValue(context_, kItemOutPaperSize), kPrintFree);
  EXPECT_EQ(VerifyOutputPaperSizeStatus(context_, 8, second.bytes, nullptr, 0), 1);
  // A print size outside its item's range is refused.
  Record32 huge(2, kPrintFree, static_cast<uint32_t>(GetItemInUserUnits(context_, 0, 40000)),
                static_cast<uint32_t>(length));
  EXPECT_EQ(SetOutputPaperSizeStatus(context_, 8, huge.bytes, nullptr, 0), -1);
  Record32 plain(1, 9);
  EXPECT_EQ(SetOutputPaperSizeStatus(context_, 8, plain.bytes, nullptr, 0), 1);
  EXPECT_EQ(VerifyOutputPaperSizeStatus(context_, 8, plain.bytes, nullptr, 0), 1);
}

TEST_F(StatusPaper, ScaleValuesByType) {
  struct Case {
    const char* what;
    uint32_t type, horizontal, vertical;
    int32_t result;
    ULONG_PTR heldH, heldV;
  };
  const Case cases[] = {
      // Zoom keeps one scale: the vertical follows the horizontal.
      {"zoom takes the horizontal scale", 1, 150, 999, 1, 150, 150},
      {"both scales", 3, 150, 200, 1, 150, 200},
      {"vertical out of range", 3, 150, 401, -1, 100, 100},
      {"horizontal out of range", 1, 10, 0, -1, 100, 100},
      {"type not offered", 9, 150, 200, -1, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetItemValue(context_, kItemFuncSelectScale, 0);
    SetItemValue(context_, kItemScaleType, 2);
    SetItemValue(context_, kItemScaleH, 100);
    SetItemValue(context_, kItemScaleV, 100);
    Record32 record(1, c.type, c.horizontal, c.vertical);
    StoreU32(record.bytes, 28, 1);
    EXPECT_EQ(SetScaleStatus(context_, 11, record.bytes, nullptr, 0), c.result);
    EXPECT_EQ(GetItemValue(context_, kItemScaleH), c.heldH);
    EXPECT_EQ(GetItemValue(context_, kItemScaleV), c.heldV);
    EXPECT_EQ(GetItemValue(context_, kItemFuncSelectScale), c.result == 1 ? 1u : 0u);
    if (c.result == 1) {
      EXPECT_EQ(GetItemValue(context_, kItemScaleType), c.type);
      EXPECT_EQ(VerifyScaleStatus(context_, 11, record.bytes, nullptr, 0), 1);
    }
  }
}

TEST_F(StatusPaper, ResolutionWithoutNodeFailsWithLastError100) {
  SetApiLastError(context_, 0);
  Record32 record(1, 1);
  EXPECT_EQ(SetResolutionStatus(context_, 34, record.bytes, nullptr, 0), -1);
  EXPECT_EQ(GetApiLastError(context_), kApiErrorPrinter);
}

TEST_F(StatusPaper, RotationVersionPastTheTableWritesNothing) {
  std::vector<BYTE> before = DevmodeBytes(context_);
  Record32 record(4, 1, 2, 3, 4);
  EXPECT_EQ(SetPaperRotationStatus(context_, 28, record.bytes, nullptr, 0), 1);
  EXPECT_TRUE(DevmodeBytes(context_) == before);
  EXPECT_EQ(VerifyPaperRotationStatus(context_, 28, record.bytes, nullptr, 0), 1);
  SetItemValue(context_, 194, 0);
  Record32 first(1, 1);
  EXPECT_EQ(SetPaperRotationStatus(context_, 28, first.bytes, nullptr, 0), 1);
  EXPECT_EQ(GetItemValue(context_, 194), 1u);
  EXPECT_EQ(VerifyPaperRotationStatus(context_, 28, first.bytes, nullptr, 0), 1);
}

TEST_F(StatusPaper, UserMacro160SavesQualityEntry128) {
  std::u16string file = GetSettingsFilePath(context_);
  ASSERT_FALSE(file.empty());
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(file)).parent_path());
  WriteIniString(GetPresetSectionName(context_), u"QualityList128", u"C:\\macro128.ksq", file.c_str());
  std::filesystem::path saved = standin::HostPathOf(u"C:\\macro128.ksq");
  std::filesystem::remove(saved);
  Record32 record(1);
  StoreU32(record.bytes, 12, 160);
  StoreU32(record.bytes, 28, 1);
  ASSERT_EQ(SetUserMacroStatus(context_, 262, record.bytes, nullptr, 0), 1);
  EXPECT_TRUE(std::filesystem::exists(saved));
  EXPECT_EQ(GetItemValue(context_, kItemUseUserMacro), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemUserPrintMacro), 160u);
  EXPECT_EQ(VerifyUserMacroStatus(context_, 262, record.bytes, nullptr, 0), 1);
  // A macro the item does not take is refused.
  StoreU32(record.bytes, 12, 77);
  EXPECT_EQ(SetUserMacroStatus(context_, 262, record.bytes, nullptr, 0), -1);
}

// On the sample description xdmDstResolutionW lists its resolutions.
class StatusResolution : public apihandle::ApiHandleTest {};

TEST_F(StatusResolution, ResolutionIdsOfTheTable) {
  uint16_t known = 0;
  for (const ResolutionEntry* row = GetResolutionTable(); row->id != 0; ++row) {
    if (row->xDpi == 1200) known = row->id;
  }
  ASSERT_NE(known, 0);
  SetApiLastError(context_, 0);
  Record32 missing(1, 0x7FFF);
  EXPECT_EQ(SetResolutionStatus(context_, 34, missing.bytes, nullptr, 0), -1);
  EXPECT_EQ(GetApiLastError(context_), kApiErrorPrinter);
  Record32 record(1, known);
  ASSERT_EQ(SetResolutionStatus(context_, 34, record.bytes, nullptr, 0), 1);
  EXPECT_EQ(GetItemValue(context_, kItemDstResolutionW), 1200u);
}

}  // namespace
