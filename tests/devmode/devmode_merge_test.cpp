// Merging a public DEVMODE into the items, on the sample printer's context:
// - The merge table: 256 with only DM_PAPERSIZE and no size takes only the
//   number; a scale is taken (0 gives 100) but never marked; copies and
//   paper sizes fall back to their defaults; a refused TT option, ICM or
//   dither value gets its default without its bit.
// - A custom size asks the modules with notification 44 (a pointer to a
//   pointer to the image) and takes what they leave into items 340 and 341.
// - Form names: none is taken into an empty target; a 32-character name
//   without terminator is held to 31 characters and a terminator, and the
//   field behind it (dmLogPixels) is left alone.
// - Collation follows the sort type's choices (the sample offers some).
// - Print quality: a DMRES keyword gets item 14's description default (a
//   fixture whose default is 1200); a refused value takes what the module
//   answering notification 32 leaves in the record; with item 38
//   "Numeric" the resolution ids of the dpi are walked until item 152
//   accepts one, and only when none does the modules are asked (an answered
//   id gives its dpi, an unknown id nothing); the user-macro probe
//   runs in a snapshot, so only item 14 changes whatever the quality load
//   writes.
#include "devmode/devmode_merge.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "context/context.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "files/settings_lists.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/units.h"
#include "modules/feature_modules.h"
#include "modules/module_list.h"
#include "rules/command_values.h"
#include "standin/world.h"
#include "support/devmode_fixture.h"
#include "win/spool.h"

namespace {

using devmodefixture::DevmodeTest;
using devmodefixture::CallLog;

constexpr size_t kFieldsAt = offsetof(DEVMODEW, dmFields);
constexpr size_t kOrientationAt = offsetof(DEVMODEW, dmOrientation);
constexpr size_t kPaperSizeAt = offsetof(DEVMODEW, dmPaperSize);
constexpr size_t kPaperLengthAt = offsetof(DEVMODEW, dmPaperLength);
constexpr size_t kPaperWidthAt = offsetof(DEVMODEW, dmPaperWidth);
constexpr size_t kScaleAt = offsetof(DEVMODEW, dmScale);
constexpr size_t kCopiesAt = offsetof(DEVMODEW, dmCopies);
constexpr size_t kQualityAt = offsetof(DEVMODEW, dmPrintQuality);
constexpr size_t kTTOptionAt = offsetof(DEVMODEW, dmTTOption);
constexpr size_t kCollateAt = offsetof(DEVMODEW, dmCollate);
constexpr size_t kFormNameAt = offsetof(DEVMODEW, dmFormName);
constexpr size_t kLogPixelsAt = offsetof(DEVMODEW, dmLogPixels);
constexpr size_t kIcmMethodAt = offsetof(DEVMODEW, dmICMMethod);
constexpr size_t kDitherTypeAt = offsetof(DEVMODEW, dmDitherType);

// What the test module row saw and answers.
struct ModuleScript {
  BYTE* imageSeen = nullptr;
  uint16_t rowSeen = 0;
  uint64_t valueSeen = 0;
  int16_t lengthAnswer = 0;
  uint64_t qualityAnswer = 0;
  int qualityCalls = 0;
};
ModuleScript gScript;

int32_t ScriptedNotify(SettingsContext*, uint32_t code, void* parameter, void*) {
  if (code == kNotifyCustomPaperTaken) {
    BYTE* image = *static_cast<BYTE**>(parameter);
    gScript.imageSeen = image;
    if (gScript.lengthAnswer != 0) StoreI16(image, kPaperLengthAt, gScript.lengthAnswer);
    return 1;
  }
  if (code == kNotifyQualityRefused) {
    auto* notice = static_cast<QualityNotice*>(parameter);
    gScript.imageSeen = notice->image;
    gScript.rowSeen = notice->row != nullptr ? notice->row->id : 0;
    gScript.valueSeen = notice->value;
    ++gScript.qualityCalls;
    if (gScript.qualityAnswer != 0) notice->value = gScript.qualityAnswer;
    return 1;
  }
  return devmodefixture::LogNotify(nullptr, code, parameter, nullptr);
}

class DevmodeMergeTest : public DevmodeTest {
 protected:
  void SetUp() override {
    DevmodeTest::SetUp();
    if (HasFatalFailure()) return;
    gScript = ModuleScript{};
    const FeatureModule row = {0, nullptr, nullptr, nullptr, ScriptedNotify};
    LoadFeatureModuleRows(context_, &row, 1);
  }

  // The context's own DEVMODE with dmFields `fields`.
  std::vector<BYTE> Source(uint32_t fields) {
    std::vector<BYTE> source = OwnDevmode();
    StoreU32(source.data(), kFieldsAt, fields);
    return source;
  }
  void Merge(std::vector<BYTE>& source) { MergeDevmodeIntoItems(context_->image, source.data(), context_); }
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  ULONG_PTR Get(uint16_t id) { return GetItemValue(context_, id); }
  int32_t Short(uint16_t id) { return static_cast<int16_t>(Get(id)); }
  uint32_t Fields() { return static_cast<uint32_t>(Get(kItemFields)); }
  bool HasBit(uint32_t bit) { return (Fields() & bit) != 0; }
};

TEST_F(DevmodeMergeTest, CustomNumberWithoutSizeTakesOnlyTheNumber) {
  Set(kItemPaperSize, 9);
  Set(kItemPaperLength, 2970);
  Set(kItemPaperWidth, 2100);
  std::vector<BYTE> source = Source(DM_PAPERSIZE);
  StoreI16(source.data(), kPaperSizeAt, DMPAPER_USER);
  StoreI16(source.data(), kPaperLengthAt, 0);
  StoreI16(source.data(), kPaperWidthAt, 0);
  Merge(source);
  EXPECT_EQ(Get(kItemPaperSize), 256u);
  EXPECT_EQ(Short(kItemPaperLength), 2970);
  EXPECT_EQ(Short(kItemPaperWidth), 2100);
  EXPECT_EQ(gScript.imageSeen, nullptr);  // no notification 44
}

TEST_F(DevmodeMergeTest, CustomSizeGoesThroughTheModules) {
  struct Row {
    const char* name;
    uint32_t hidden24;
    int16_t moduleLength;
    bool paperSizeBit;
    int32_t length;
  };
  const Row rows[] = {
      {"modules leave the size", 0, 0, false, 2000},
      {"a module changes the length", 0, 1500, false, 1500},
      {"xdmHidden2Func24 keeps DM_PAPERSIZE", 1, 0, true, 2000},
  };
  for (const Row& row : rows) {
    gScript = ModuleScript{};
    gScript.lengthAnswer = row.moduleLength;
    Set(kItemHidden2Func24, row.hidden24);
    std::vector<BYTE> source = Source(DM_PAPERSIZE);
    StoreI16(source.data(), kPaperSizeAt, DMPAPER_USER);
    StoreI16(source.data(), kPaperLengthAt, 2000);
    StoreI16(source.data(), kPaperWidthAt, 1000);
    Merge(source);
    EXPECT_EQ(gScript.imageSeen, context_->image) << row.name;
    EXPECT_EQ(Get(kItemPaperSize), 256u) << row.name;
    EXPECT_EQ(Short(kItemPaperLength), row.length) << row.name;
    EXPECT_EQ(Short(kItemPaperWidth), 1000) << row.name;
    EXPECT_TRUE(HasBit(DM_PAPERLENGTH) && HasBit(DM_PAPERWIDTH)) << row.name;
    EXPECT_EQ(HasBit(DM_PAPERSIZE), row.paperSizeBit) << row.name;
    EXPECT_EQ(Get(kItemPaperFreeSizeLength), UserToDeviceUnits(kUnitTenthMm, row.length, kInternalDpi)) << row.name;
    EXPECT_EQ(Get(kItemPaperFreeSizeWidth), UserToDeviceUnits(kUnitTenthMm, 1000, kInternalDpi)) << row.name;
  }
}

TEST_F(DevmodeMergeTest, StandardPaperSizes) {
  struct Row {
    const char* name;
    int16_t paper;
    int16_t orientation;
    uint32_t expectedPaper;
    int32_t length, width;
  };
  const Row rows[] = {
      {"A3 portrait", 8, 1, 8, 4200, 2970},
      {"A3 landscape", 8, 2, 8, 2970, 4200},
      {"a paper the model lacks", 999, 1, 9, 0, 0},
  };
  for (const Row& row : rows) {
    Set(kItemPaperLength, 0);
    Set(kItemPaperWidth, 0);
    Set(kItemFields, Fields() | DM_PAPERLENGTH | DM_PAPERWIDTH);
    std::vector<BYTE> source = Source(DM_PAPERSIZE | DM_ORIENTATION);
    StoreI16(source.data(), kPaperSizeAt, row.paper);
    StoreI16(source.data(), kOrientationAt, row.orientation);
    Merge(source);
    EXPECT_EQ(Get(kItemPaperSize), row.expectedPaper) << row.name;
    EXPECT_EQ(Short(kItemPaperLength), row.length) << row.name;
    EXPECT_EQ(Short(kItemPaperWidth), row.width) << row.name;
    EXPECT_TRUE(HasBit(DM_PAPERSIZE)) << row.name;
    EXPECT_FALSE(HasBit(DM_PAPERLENGTH) || HasBit(DM_PAPERWIDTH)) << row.name;
  }
}

TEST_F(DevmodeMergeTest, ScaleAndCopies) {
  struct Row {
    int16_t scale, copies;
    int32_t expectedScale, expectedCopies;
  };
  const Row rows[] = {{0, 0, 100, 1}, {250, 5, 250, 5}, {1001, 1000, 100, 1}, {-5, -5, 100, 1}};
  for (const Row& row : rows) {
    Set(kItemFields, Fields() | DM_SCALE);
    std::vector<BYTE> source = Source(DM_SCALE | DM_COPIES);
    StoreI16(source.data(), kScaleAt, row.scale);
    StoreI16(source.data(), kCopiesAt, row.copies);
    Merge(source);
    EXPECT_EQ(Short(kItemScale), row.expectedScale) << row.scale;
    EXPECT_FALSE(HasBit(DM_SCALE)) << row.scale;
    EXPECT_EQ(Short(kItemCopies), row.expectedCopies) << row.copies;
    EXPECT_TRUE(HasBit(DM_COPIES)) << row.copies;
  }
}

TEST_F(DevmodeMergeTest, RefusedOptionalFieldsLoseTheirBits) {
  struct Row {
    const char* name;
    uint16_t id;
    uint32_t bit;
    size_t offset;
    bool isShort;
    uint32_t value, expected;
    bool bitAfter;
  };
  const Row rows[] = {
      {"TT option 2", kItemTTOption, DM_TTOPTION, kTTOptionAt, true, 2, 2, true},
      {"TT option 9", kItemTTOption, DM_TTOPTION, kTTOptionAt, true, 9, 3, false},
      {"ICM method 2", kItemIcmMethod, DM_ICMMETHOD, kIcmMethodAt, false, 2, 2, true},
      {"ICM method 99", kItemIcmMethod, DM_ICMMETHOD, kIcmMethodAt, false, 99, 1, false},
      {"dither 10", kItemDmDitherType, DM_DITHERTYPE, kDitherTypeAt, false, 10, 10, true},
      {"dither 77", kItemDmDitherType, DM_DITHERTYPE, kDitherTypeAt, false, 77, 1, false},
  };
  for (const Row& row : rows) {
    Set(kItemFields, Fields() | row.bit);
    std::vector<BYTE> source = Source(row.bit);
    if (row.isShort) {
      StoreU16(source.data(), row.offset, static_cast<uint16_t>(row.value));
    } else {
      StoreU32(source.data(), row.offset, row.value);
    }
    Merge(source);
    EXPECT_EQ(Get(row.id), row.expected) << row.name;
    EXPECT_EQ(HasBit(row.bit), row.bitAfter) << row.name;
  }
}

TEST_F(DevmodeMergeTest, FormNames) {
  SettingItem* row = FindItem(context_, kItemFormName);
  ASSERT_NE(row, nullptr);
  auto formName = [&]() {
    WCHAR buffer[64] = {};
    GetItemString(context_, row, buffer);
    return std::u16string(buffer);
  };
  auto putName = [](std::vector<BYTE>& source, const std::u16string& name) {
    std::memset(source.data() + kFormNameAt, 0, 64);
    for (size_t i = 0; i < name.size() && i < 32; ++i) StoreU16(source.data(), kFormNameAt + 2 * i, name[i]);
  };
  // Into an empty target nothing is taken.
  SetItemValue(context_, kItemFormName, 0);
  Set(kItemFields, Fields() | DM_FORMNAME);
  std::vector<BYTE> source = Source(DM_FORMNAME);
  putName(source, u"Letter");
  Merge(source);
  EXPECT_EQ(formName(), u"");
  EXPECT_FALSE(HasBit(DM_FORMNAME));
  // Over a name, a full 32-character field keeps 31 characters and a
  // terminator; dmLogPixels behind it is not touched.
  SetItemString(context_, row, u"A4");
  Set(kItemLogPixels, 0x1234);
  source = Source(DM_FORMNAME);
  putName(source, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  StoreU16(source.data(), kLogPixelsAt, 0x4141);
  Merge(source);
  EXPECT_EQ(formName(), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
  EXPECT_EQ(LoadU16(context_->image, kFormNameAt + 62), 0);
  EXPECT_EQ(Get(kItemLogPixels), 0x1234u);
  EXPECT_TRUE(HasBit(DM_FORMNAME));
  // An empty source name empties the target's.
  source = Source(DM_FORMNAME);
  putName(source, u"");
  Merge(source);
  EXPECT_EQ(formName(), u"");
  EXPECT_FALSE(HasBit(DM_FORMNAME));
}

TEST_F(DevmodeMergeTest, CollateFollowsTheSortTypeChoices) {
  struct Row {
    const char* name;
    bool choices;
    uint32_t fields;
    int16_t collate;
    uint32_t sortOn;
    uint32_t expected;
    bool bit;
  };
  const Row rows[] = {
      {"choice, asked for", true, DM_COLLATE, 1, 0, 1, true},
      {"choice, another value", true, DM_COLLATE, 2, 1, 0, true},
      {"choice, not asked, sort on", true, 0, 0, 1, 1, true},
      {"choice, not asked, sort off", true, 0, 1, 0, 0, true},
  };
  // The sample's sort type offers a choice; without one collate is refused
  // (see the command-value tests).
  ASSERT_TRUE(HasSortTypeChoices(context_));
  for (const Row& row : rows) {
    Set(kItemSortOn, row.sortOn);
    Set(kItemFields, Fields() | DM_COLLATE);
    std::vector<BYTE> source = Source(row.fields);
    StoreI16(source.data(), kCollateAt, row.collate);
    Merge(source);
    EXPECT_EQ(Get(kItemCollate), row.expected) << row.name;
    EXPECT_EQ(HasBit(DM_COLLATE), row.bit) << row.name;
  }
}

TEST_F(DevmodeMergeTest, QualityKeywordTakesTheDescriptionDefault) {
  UseDescription("MERGE.XPD");
  Set(kItemPrintQuality, 600);
  std::vector<BYTE> source = Source(DM_PRINTQUALITY);
  StoreI16(source.data(), kQualityAt, -3);
  Merge(source);
  EXPECT_EQ(Short(kItemPrintQuality), 1200);
  EXPECT_EQ(Short(kItemYResolution), 1200);
  EXPECT_TRUE(HasBit(DM_PRINTQUALITY) && HasBit(DM_YRESOLUTION));
}

TEST_F(DevmodeMergeTest, RefusedQualityTakesTheModulesAnswer) {
  gScript.qualityAnswer = 1200;
  std::vector<BYTE> source = Source(DM_PRINTQUALITY);
  StoreI16(source.data(), kQualityAt, 300);
  Merge(source);
  EXPECT_EQ(gScript.imageSeen, context_->image);
  EXPECT_EQ(gScript.rowSeen, kItemDstResolutionW);
  EXPECT_EQ(Short(kItemPrintQuality), 1200);
  // Nobody answers: the record's own value comes back.
  gScript = ModuleScript{};
  Merge(source);
  EXPECT_GE(gScript.qualityCalls, 1);
  EXPECT_EQ(Short(kItemPrintQuality), 300);
}

TEST_F(DevmodeMergeTest, ResolutionIdsAreWalkedUntilItem152Accepts) {
  UseDescription("MERGEIDS.XPD");
  context_->work->applyFlags = 0x10000008;  // no resolution fit
  struct Row {
    const char* name;
    int16_t quality;
    uint64_t answer;
    bool asked;
    int32_t qualityAfter;
  };
  const Row rows[] = {
      {"600: ids 3, 17-19 refused, 36 taken", 600, 0, false, 600},
      {"1200: id 4 refused, 37 taken", 1200, 0, false, 1200},
      {"2400: id 5 refused, none left, module answers 37", 2400, 37, true, 1200},
      {"2400: module answers an unknown id", 2400, 99, true, 2400},
  };
  for (const Row& row : rows) {
    gScript = ModuleScript{};
    gScript.qualityAnswer = row.answer;
    std::vector<BYTE> source = Source(DM_PRINTQUALITY);
    StoreI16(source.data(), kQualityAt, row.quality);
    Merge(source);
    EXPECT_EQ(gScript.qualityCalls, row.asked ? 1 : 0) << row.name;
    if (row.asked) {
      EXPECT_EQ(gScript.rowSeen, kItemDstResolutionBoth) << row.name;
      EXPECT_EQ(gScript.valueSeen, 2400u) << row.name;
    }
    EXPECT_EQ(Short(kItemPrintQuality), row.qualityAfter) << row.name;
  }
}

TEST_F(DevmodeMergeTest, UserMacroProbeChangesOnlyTheQuality) {
  // Quality entry 1 (macro 33) is a quality file holding resolution 1200
  // and a few other items.
  const WCHAR* file = GetSettingsFilePath(context_);
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(file)).parent_path());
  WriteIniString(GetPresetSectionName(context_), u"QualityList1", u"C:\\probe.ksq", file);
  Set(kItemDstResolutionW, 1200);
  Set(kItemScaleH, 55);
  Set(kItemCopies, 7);
  ASSERT_EQ(SaveQualityByIndex(context_, 1), 1);
  Set(kItemScaleH, 100);
  Set(kItemCopies, 1);
  // Bits 25 and 2 ask for the probe; bit 28 keeps the resolution fit out.
  context_->work->applyFlags = 0x12000004;
  Set(kItemUseUserMacro, 1);
  Set(kItemUserPrintMacro, 33);
  Set(kItemPrintQuality, 600);
  Set(kItemDstResolutionW, 600);
  Set(kItemFields, Fields() | DM_PRINTQUALITY);
  std::vector<BYTE> before(context_->image, context_->image + GetSettingsImageSize());
  std::vector<BYTE> source = Source(DM_PRINTQUALITY);
  StoreI16(source.data(), kQualityAt, 600);
  MergeDevmodePrintQuality(context_->image, source.data(), context_);
  EXPECT_EQ(Short(kItemPrintQuality), 1200);
  std::vector<BYTE> after(context_->image, context_->image + GetSettingsImageSize());
  StoreI16(after.data(), kQualityAt, 600);
  EXPECT_EQ(after, before);
}

}  // namespace
