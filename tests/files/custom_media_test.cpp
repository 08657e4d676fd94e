// Custom media data in printer data: a round trip of the records, a
// stored number above the sixteen table rows takes only sixteen media
// (the number itself is kept), and a missing number leaves the reset.
#include "files/custom_media.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/settings_files_fixture.h"

namespace {

using settingsfilesfixture::SettingsFilesTest;

class CustomMediaDataTest : public SettingsFilesTest {};

TEST_F(CustomMediaDataTest, RecordsRoundTrip) {
  Set(1537, 16);
  Set(1538, 2);
  Set(1539, 1030);
  SetText(1555, u"Glossy");
  Set(1571, 128);
  ASSERT_EQ(WriteCustomMediaData(printer_, context_), 1);
  EXPECT_EQ(Data(printer_, u"CustomMediaData").second.size(), 16u * kCustomMediaRecordBytes);
  SetText(1555, u"");
  Set(1571, 0);
  ASSERT_EQ(ReadCustomMediaData(printer_, context_), 1);
  EXPECT_EQ(Get(1538), 2u);
  EXPECT_EQ(Text(1555), u"Glossy");
  EXPECT_EQ(Get(1571), 128u);
}

TEST_F(CustomMediaDataTest, StoredNumberAboveTheTableTakesSixteen) {
  Set(1537, 16);
  std::vector<BYTE> records(16 * kCustomMediaRecordBytes, 0);
  for (int n = 0; n < 16; ++n) records[n * kCustomMediaRecordBytes + 8] = static_cast<BYTE>('a' + n);
  PutData(printer_, u"CustomMediaDataNum", REG_BINARY, {20, 0});
  PutData(printer_, u"CustomMediaData", REG_BINARY, records);
  ASSERT_EQ(ReadCustomMediaData(printer_, context_), 1);
  EXPECT_EQ(Get(1538), 20u);
  EXPECT_EQ(Text(1570), u"p");
}

TEST_F(CustomMediaDataTest, MissingNumberLeavesTheReset) {
  ClearPrinterData(printer_);
  Set(1537, 16);
  SetText(1555, u"Old");
  EXPECT_EQ(ReadCustomMediaData(printer_, context_), 0);
  EXPECT_EQ(Text(1555), u"");
  EXPECT_EQ(Get(1538), 16u);
}

}  // namespace
