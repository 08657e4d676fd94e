// Paper sizes through both builds of the settings library (the library's
// operations, or the rendering DLL's table in force), on the sample
// printer's context:
// - The merge table: a landscape custom size of 2970 by 2100 is turned in
//   the rendering build (DEVMODE and items 341/340), kept in the library;
//   with DM_PAPERSIZE 384 the rendering build still takes it as a custom
//   size, with 9 both take the description's paper; two orientation-only
//   merges turn a complete custom size and turn it back in the rendering
//   build and leave it in the library.
// - Output paper 1024 with a standard source paper copies items 40-45 to
//   47-52 in the rendering build; the library gives the source paper's
//   extents from the paper table, as when it is chosen by its value.
// - A user size stored with wdmFreeSizeOrient 2 comes back exchanged from
//   the user-slot and the stored special size in the rendering build;
//   paper 448 gives 0 by 0 in both.
// - Storing the user paper edit items leaves the item's ANSI name in all
//   three name fields of the slot in the rendering build.
#include "gr64/device/render_paper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "context/context.h"
#include "context/library_ops.h"
#include "description/description_papers.h"
#include "files/user_paper_sizes.h"
#include "devmode/paper_geometry.h"
#include "system/file_paths.h"
#include "standin/world.h"
#include "files/settings_lists.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/units.h"
#include "support/render_build_fixture.h"
#include "win/spool.h"

namespace {

using renderbuild::BuildTest;

constexpr size_t kFieldsAt = offsetof(DEVMODEW, dmFields);
constexpr size_t kOrientationAt = offsetof(DEVMODEW, dmOrientation);
constexpr size_t kPaperSizeAt = offsetof(DEVMODEW, dmPaperSize);
constexpr size_t kPaperLengthAt = offsetof(DEVMODEW, dmPaperLength);
constexpr size_t kPaperWidthAt = offsetof(DEVMODEW, dmPaperWidth);
constexpr uint32_t kSizeBits = DM_PAPERLENGTH | DM_PAPERWIDTH;

class RenderPaperTest : public BuildTest {
 protected:
  void SetUp() override {
    BuildTest::SetUp();
    if (HasFatalFailure()) return;
    LogModuleNotifications();
  }
  std::vector<BYTE> Source(uint32_t fields, int16_t orientation, int16_t paper, int16_t length, int16_t width) {
    std::vector<BYTE> source = OwnDevmode();
    StoreU32(source.data(), kFieldsAt, fields);
    StoreI16(source.data(), kOrientationAt, orientation);
    StoreI16(source.data(), kPaperSizeAt, paper);
    StoreI16(source.data(), kPaperLengthAt, length);
    StoreI16(source.data(), kPaperWidthAt, width);
    return source;
  }
  void Merge(std::vector<BYTE>& source) {
    calllog::Clear();
    GetLibraryOps()->mergeDevmodeIntoItems(context_->image, source.data(), context_);
  }
  bool Notified44() {
    std::vector<std::string> log = devmodefixture::CallLog();
    return std::find(log.begin(), log.end(), "notify 44") != log.end();
  }
  ULONG_PTR Get(uint16_t id) { return GetItemValue(context_, id); }
  int32_t Short(uint16_t id) { return static_cast<int16_t>(Get(id)); }
  uint32_t Internal(int32_t tenths) { return UserToDeviceUnits(kUnitTenthMm, static_cast<uint32_t>(tenths), kInternalDpi); }
};

TEST_P(RenderPaperTest, MergeTable) {
  struct Row {
    const char* name;
    uint32_t fields;
    int16_t paper;
    uint32_t paperAfter;
    bool custom;             // the custom-size case (notification 44)
    int32_t length, width;   // the DEVMODE afterwards, -1 when not checked
  };
  const bool r = Rendering();
  const Row rows[] = {
      {"custom size", DM_ORIENTATION | kSizeBits, 256, 256, true, r ? 2100 : 2970, r ? 2970 : 2100},
      {"user paper 384 with its size", DM_ORIENTATION | kSizeBits | DM_PAPERSIZE, 384, 384, r, r ? 2100 : -1,
       r ? 2970 : -1},
      {"standard paper 9", DM_ORIENTATION | kSizeBits | DM_PAPERSIZE, 9, 9, false, 2100, 2970},
  };
  for (const Row& row : rows) {
    std::vector<BYTE> source = Source(row.fields, 2, row.paper, 2970, 2100);
    Merge(source);
    EXPECT_EQ(Get(kItemPaperSize), row.paperAfter) << row.name;
    EXPECT_EQ(Notified44(), row.custom) << row.name;
    if (row.length >= 0) {
      EXPECT_EQ(Short(kItemPaperLength), row.length) << row.name;
      EXPECT_EQ(Short(kItemPaperWidth), row.width) << row.name;
    }
    if (row.custom) {
      EXPECT_EQ(Get(kItemPaperFreeSizeLength), Internal(row.length)) << row.name;
      EXPECT_EQ(Get(kItemPaperFreeSizeWidth), Internal(row.width)) << row.name;
    }
  }
}

TEST_P(RenderPaperTest, OrientationOnlyMergesTurnACustomSizeBackAndForth) {
  std::vector<BYTE> custom = Source(kSizeBits, 1, 256, 2970, 2100);
  Merge(custom);
  ASSERT_EQ(Short(kItemPaperLength), 2970);
  for (int32_t expectedLength : {2100, 2970}) {
    std::vector<BYTE> turn = Source(DM_ORIENTATION, 2, 9, 0, 0);
    Merge(turn);
    EXPECT_EQ(Short(kItemPaperLength), Rendering() ? expectedLength : 2970);
    EXPECT_EQ(Short(kItemPaperWidth), Rendering() ? 5070 - expectedLength : 2100);
    if (Rendering()) {
      EXPECT_EQ(Get(kItemPaperFreeSizeLength), Internal(expectedLength));
    }
  }
}

TEST_P(RenderPaperTest, SameOutputPaperCopiesTheSourceItems) {
  std::vector<BYTE> a4 = Source(DM_PAPERSIZE | DM_ORIENTATION, 1, 9, 0, 0);
  Merge(a4);
  // The library's extents of A4 chosen as the output paper by its value.
  GetLibraryOps()->applyOutputPaperToItems(9, kItemOutPaperSize, context_, context_->image, kPaperModePlain);
  ULONG_PTR a4Extents[6];
  for (uint16_t i = 0; i < 6; ++i) a4Extents[i] = Get(static_cast<uint16_t>(kItemDstPaperLengthDot + i));
  for (uint16_t i = 0; i < 6; ++i) {
    SetItemValue(context_, static_cast<uint16_t>(kItemSrcPaperLengthDot + i), 1000u + i);
    SetItemValue(context_, static_cast<uint16_t>(kItemDstPaperLengthDot + i), 7u);
  }
  GetLibraryOps()->applyOutputPaperToItems(1024, kItemOutPaperSize, context_, context_->image, kPaperModePlain);
  for (uint16_t i = 0; i < 6; ++i) {
    EXPECT_EQ(Get(static_cast<uint16_t>(kItemDstPaperLengthDot + i)), Rendering() ? 1000u + i : a4Extents[i]) << i;
  }
}

TEST_P(RenderPaperTest, StoredUserSizesComeBackInTheirOrientation) {
  const WCHAR* file = GetSettingsFilePath(context_);
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(file)).parent_path());
  const uint32_t paper = 384;
  int slot = GetSlotOfPaperId(paper, context_);
  LoadFreeSizeList(context_);
  SetOptionById(context_, kItemFreeSizeWidth, 12000);
  SetOptionById(context_, kItemFreeSizeLength, 6000);
  SetItemValue(context_, kItemFreeSizeOrient, 2);
  ASSERT_EQ(SaveFreeSizeEntry(context_, slot), 1);
  GetLibraryOps()->storeFreeSizeFromEditItems(context_, slot);
  SIZE plain = {};
  ASSERT_EQ(GetUserSlotPaperSize(context_, &plain, paper), 1);
  ASSERT_NE(plain.cx, plain.cy);
  SIZE expected = Rendering() ? SIZE{plain.cy, plain.cx} : plain;
  SIZE slotSize = {};
  EXPECT_EQ(GetLibraryOps()->getUserSlotPaperSize(context_, &slotSize, paper), 1);
  EXPECT_EQ(slotSize.cx, expected.cx);
  EXPECT_EQ(slotSize.cy, expected.cy);
  SIZE stored = {};
  EXPECT_EQ(GetLibraryOps()->getSpecialPaperSize(context_, &stored, paper, kSpecialSizeStored), 1);
  EXPECT_EQ(stored.cx, expected.cx);
  EXPECT_EQ(stored.cy, expected.cy);
  SIZE print = {1, 1};
  EXPECT_EQ(GetLibraryOps()->getUserSlotPaperSize(context_, &print, 448), 1);
  EXPECT_EQ(print.cx, 0);
  EXPECT_EQ(print.cy, 0);
}

TEST_P(RenderPaperTest, StoredSlotNames) {
  SetItemString(context_, FindItem(context_, kFreeSizeEditNameItem), u"Poster");
  GetLibraryOps()->storeFreeSizeFromEditItems(context_, 2);
  const FreeSizeSlot& slot = context_->work->freeSizes[2];
  EXPECT_STREQ(slot.userName, "Poster");
  if (Rendering()) {
    EXPECT_STREQ(slot.displayName1, "Poster");
    EXPECT_STREQ(slot.displayName2, "Poster");
  }
}

TPLX_BOTH_BUILDS(RenderPaperTest);

}  // namespace
