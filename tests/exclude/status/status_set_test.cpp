// The set operation of the TPLXDrv status items through TPLXDrvSetStatus,
// on a handle of the sample printer (whose context reads the small status
// description where a test steers conditions). Groups:
// - Refusals before anything is opened or copied: ids without a set
//   handler, a null record.
// - Versions: a newer record answers the row's version, set in modes 0
//   and 1, untouched in mode 2.
// - Rollback: a refused set leaves the DEVMODE part, data block 3 and the
//   chapter table byte for byte and the bitmap zero; a verify that fails
//   after the rules moved the job type leaves the settings file as it was.
// - Restrictions and gate: terminal server, a closed gate and its
//   exception for the colour id under the colour lock function.
// - After a set: preset 255, a null bitmap, the bitmap's size by version,
//   a chapter count past the array, a handle built under a low version.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exclude/frame/api_enable.h"
#include "exclude/support/api_versions.h"
#include "context/context.h"
#include "exclude/frame/exports.h"
#include "system/file_paths.h"
#include "exclude/support/handle_tables.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "modules/chapters.h"
#include "context/model_functions.h"
#include "standin/core.h"
#include "exclude/status/status_set.h"
#include "support/status_fixture.h"
#include "exclude/support/tplx_api.h"

namespace {

using statusfixture::kItemGate;

constexpr uint32_t kOrientationPortrait = 1;
constexpr uint32_t kOrientationLandscape = 2;

struct Record32 {
  uint8_t bytes[32] = {};
  Record32(uint32_t version, uint32_t value) {
    StoreU32(bytes, 0, version);
    StoreU32(bytes, 4, value);
  }
};

// The parts of the settings a failed set must leave as they were.
struct SettingsBytes {
  std::vector<BYTE> devmode, block3, chapters;
  bool operator==(const SettingsBytes&) const = default;
};

SettingsBytes Capture(SettingsContext* context) {
  SettingsBytes out;
  const BYTE* image = GetSettingsImage(context);
  out.devmode.assign(image, image + GetDevmodeSize());
  const BYTE* block3 = GetDataBlock3(context);
  out.block3.assign(block3, block3 + GetDataBlock3Size());
  const auto* chapters = static_cast<const BYTE*>(context->work->chapterEntries);
  out.chapters.assign(chapters, chapters + static_cast<size_t>(context->work->chapterCount) * kChapterEntryBytes);
  return out;
}

std::string ReadFileBytes(const std::u16string& windowsPath) {
  std::ifstream file(standin::HostPathOf(windowsPath), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class StatusSet : public statusfixture::StatusDescriptionTest {
 protected:
  void SetUp() override {
    statusfixture::StatusDescriptionTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(UseStatusDescription());
    SetItemValue(context_, kItemGate, 0);
  }
  void TearDown() override {
    OverrideModelFunction(19, -1);
    statusfixture::StatusDescriptionTest::TearDown();
  }
  int32_t Set(uint32_t id, const void* record, uint8_t* bitmap, int32_t mode = 0) {
    SetApiLastError(context_, 0);
    return TPLXDrvSetStatus(handle_, id, record, bitmap, mode);
  }
};

TEST_F(StatusSet, RefusalsBeforeAnythingIsOpenedOrCopied) {
  Record32 record(1, 1);
  uint8_t bitmap[64] = {};
  struct Case {
    uint32_t id;
    const void* record;
    int32_t error;
  };
  for (const Case& c : {Case{36, record.bytes, 100}, Case{258, record.bytes, 100}, Case{259, record.bytes, 100},
                        Case{260, record.bytes, 100}, Case{261, record.bytes, 100}, Case{54, record.bytes, 100},
                        Case{63, record.bytes, 100}, Case{75, record.bytes, 100}, Case{6, nullptr, 5}}) {
    SCOPED_TRACE(c.id);
    uint64_t allocations = standin::AllocationCount();
    EXPECT_EQ(Set(c.id, c.record, bitmap), -1);
    EXPECT_EQ(TPLXDrvGetLastError(handle_), c.error);
    EXPECT_EQ(standin::AllocationCount(), allocations);
  }
}

TEST_F(StatusSet, NewerRecordAnswersTheRowVersion) {
  struct Case {
    int32_t mode;
    uint32_t expected;
  };
  for (const Case& c : {Case{2, kOrientationPortrait}, Case{0, kOrientationLandscape}, Case{1, kOrientationLandscape},
                        Case{7, kOrientationLandscape}}) {
    SCOPED_TRACE(c.mode);
    SetItemValue(context_, kItemOrientation, kOrientationPortrait);
    Record32 record(5, kOrientationLandscape);
    EXPECT_EQ(Set(6, record.bytes, nullptr, c.mode), 1);
    EXPECT_EQ(GetItemValue(context_, kItemOrientation), c.expected);
  }
  Record32 same(1, kOrientationLandscape);
  EXPECT_EQ(Set(6, same.bytes, nullptr, 2), 0);
  EXPECT_EQ(CheckSetStatusVersion(6, nullptr, 1, 0), 2);
  EXPECT_EQ(CheckSetStatusVersion(6, same.bytes, 0xFFFFFFFFu, 0), 0);
}

TEST_F(StatusSet, RefusedSetLeavesSettingsAndClearsTheBitmap) {
  ASSERT_NE(context_->work->chapterEntries, nullptr);
  ChapterEntry* chapter = static_cast<ChapterEntry*>(context_->work->chapterEntries);
  chapter->startPage = 5;
  chapter->tray = 2;
  SetItemValue(context_, kItemChapterNum, 1);
  SettingsBytes before = Capture(context_);
  uint8_t bitmap[64];
  std::memset(bitmap, 0xFF, sizeof bitmap);
  Record32 record(1, 77);  // no orientation has stored value 77
  EXPECT_EQ(Set(6, record.bytes, bitmap), -1);
  EXPECT_EQ(TPLXDrvGetLastError(handle_), kApiErrorSetFailed);
  EXPECT_TRUE(Capture(context_) == before);
  for (uint8_t byte : bitmap) EXPECT_EQ(byte, 0);
}

TEST_F(StatusSet, VerifyFailureRollsBackAndKeepsTheSettingsFile) {
  std::u16string file = GetSettingsFilePath(context_);
  ASSERT_FALSE(file.empty());
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(file)).parent_path());
  // A set that stands saves the job type with the other job items.
  SetItemValue(context_, kItemOrientation, kOrientationPortrait);
  SetItemValue(context_, kItemPrnMethod, 1);
  Record32 portrait(1, kOrientationPortrait);
  ASSERT_EQ(Set(6, portrait.bytes, nullptr), 0);
  // A rollback saves the block-3 job items back: once so, they stay.
  Record32 refused(1, 77);
  ASSERT_EQ(Set(6, refused.bytes, nullptr), -1);
  std::string fileBefore = ReadFileBytes(file);
  EXPECT_NE(fileBefore.find("PrnMethod=1"), std::string::npos);

  // Gate 3: the rules turn landscape back to portrait and the job type
  // to 3, so the verify of the orientation fails.
  SetItemValue(context_, kItemGate, 3);
  SettingsBytes before = Capture(context_);
  uint8_t bitmap[64];
  std::memset(bitmap, 0xFF, sizeof bitmap);
  Record32 landscape(1, kOrientationLandscape);
  EXPECT_EQ(Set(6, landscape.bytes, bitmap), -1);
  EXPECT_EQ(TPLXDrvGetLastError(handle_), kApiErrorSetFailed);
  EXPECT_EQ(ReadFileBytes(file), fileBefore);
  EXPECT_TRUE(Capture(context_) == before);
  EXPECT_EQ(GetItemValue(context_, kItemPrnMethod), 1u);
  for (uint8_t byte : bitmap) EXPECT_EQ(byte, 0);
}

TEST_F(StatusSet, RestrictionsAndGate) {
  struct Case {
    const char* what;
    uint32_t id;
    uint32_t value;
    int terminal;
    ULONG_PTR gate;
    int colourLock;
    int32_t result;
    int32_t error;
  };
  const Case cases[] = {
      {"job action on a terminal server", 30, 0, 1, 0, -1, -1, kApiErrorTerminalServer},
      {"job action on a terminal server", 77, 0, 1, 0, -1, -1, kApiErrorTerminalServer},
      {"closed gate", 6, kOrientationLandscape, 0, 1, -1, -1, kApiErrorSetFailed},
      {"open gate", 6, kOrientationLandscape, 0, 0, -1, 0, 0},
      {"colour offered: a page's list carries its name key", 5, 1, 0, 0, 0, 0, 0},
      {"colour not offered while its rule disables it, without the lock function", 5, 1, 0, 1, 0, -1,
       kApiErrorIdDisabled},
      {"colour lock function passes a closed gate", 5, 1, 0, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetTerminalServerFlag(context_, static_cast<uint8_t>(c.terminal));
    SetItemValue(context_, kItemGate, c.gate);
    OverrideModelFunction(19, c.colourLock);
    Record32 record(1, c.value);
    EXPECT_EQ(Set(c.id, record.bytes, nullptr), c.result);
    EXPECT_EQ(TPLXDrvGetLastError(handle_), c.error);
  }
  SetTerminalServerFlag(context_, 0);
}

TEST_F(StatusSet, AfterASetThePresetIsNoneAndTheBitmapStaysInItsSize) {
  struct Case {
    int32_t version;
    size_t size;
  };
  for (const Case& c : {Case{5, 32}, Case{6, 64}, Case{19, 64}}) {
    SCOPED_TRACE(c.version);
    SetApiVersions(c.version, kApiVersionMax);
    SetItemValue(context_, kItemPresetNo, 3);
    SetItemValue(context_, kItemOrientation, kOrientationPortrait);
    uint8_t bitmap[80];
    std::memset(bitmap, 0xAB, sizeof bitmap);
    Record32 record(1, kOrientationLandscape);
    EXPECT_EQ(Set(6, record.bytes, bitmap), 0);
    EXPECT_EQ(GetItemValue(context_, kItemPresetNo) & 0xFF, 255u);
    for (size_t i = 0; i < c.size; ++i) EXPECT_NE(bitmap[i], 0xAB) << i;
    for (size_t i = c.size; i < sizeof bitmap; ++i) EXPECT_EQ(bitmap[i], 0xAB) << i;
  }
  Record32 record(1, kOrientationPortrait);
  EXPECT_EQ(Set(6, record.bytes, nullptr), 0);
  EXPECT_EQ(GetItemValue(context_, kItemOrientation), kOrientationPortrait);
}

TEST_F(StatusSet, ChapterCountPastTheArrayStaysInside) {
  SetItemValue(context_, kItemChapterNum, 60000);
  Record32 record(1, kOrientationLandscape);
  uint8_t bitmap[64] = {};
  EXPECT_EQ(Set(6, record.bytes, bitmap), 0);
  Record32 refused(1, 77);
  EXPECT_EQ(Set(6, refused.bytes, bitmap), -1);
}

// A handle built while the printer declares version 5 and driven at 19:
// the item-state matrix holds a row for every status id.
TEST(StatusSetMatrix, HandleBuiltUnderALowVersion) {
  standin::TempWorld world;
  sampleprinter::SamplePrinter();
  apihandle::WriteDriverIni("[TPLXAPI]\nTPLXAPIVer=5\n");
  SetApiVersions(kApiVersionDefault, kApiVersionMax);
  uint32_t handle = EnableApiHandle(apihandle::kPrinter);
  ASSERT_NE(handle, 0u);
  apihandle::WriteDriverIni("[TPLXAPI]\nTPLXAPIVer=19\n");
  EXPECT_EQ(CheckApiVersion(apihandle::kPrinter), 19);
  ApiClientInfo client = {sizeof client, 19};
  EXPECT_EQ(TPLXDrvInit(1, &client), 1);
  SettingsContext* context = FindApiContext(handle);
  ASSERT_NE(context, nullptr);
  uint8_t record[32] = {};
  StoreU32(record, 0, 1);
  StoreU32(record, 4, static_cast<uint32_t>(GetItemValue(context, kItemOrientation)));
  uint8_t bitmap[64] = {};
  TPLXDrvSetStatus(handle, 6, record, bitmap, 0);
  EXPECT_GE(GetApiState(context)->statusMatrixBytes, size_t{269} * kStatusStateBytes);
  ReleaseApiContext(UnregisterApiHandle(handle));
  apihandle::WriteDriverIni("");
  SetApiVersions(kApiVersionDefault, kApiVersionMax);
}

}  // namespace
