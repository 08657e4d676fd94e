// The value queries of the Exc interface on the sample printer. Groups:
// - Offered: OUTBIN never offers MANUAL, PUNCH never its nine kind rows.
// - CommandValues: BINDING lists LEFT, RIGHT, TOP whatever duplex; STAPLE
//   lists its five positions only while a finisher copy (327-331) is set,
//   OFF always; COPIES gives lowest, highest and default.
// - Settable: a value that would change another variable of the base is
//   left out, and the query leaves the image and the recorded arrays
//   byte-identical.
// - PrinterValue: USERCODE answers only while the log code is used, its
//   text quoted.
// - WaterMark: a text stamp with the page range off has no page lines; a
//   stamp text holding a quote and a line break stays inside its one line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/context.h"
#include "exclude/exc/exc_buffer.h"
#include "exclude/exc/exc_values.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "support/exc_fixture.h"

namespace {

using excfixture::kBase;
using excfixture::Line;
using ExcValues = excfixture::ExcHandleTest;
using TextList = std::vector<std::string>;

bool Has(const TextList& texts, const std::string& text) {
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

TEST_F(ExcValues, OfferedValuesLeaveOutTheHiddenRows) {
  Open({{u"OutSideTray", 1}, {u"UpperTray", 1}, {u"FinDRNVLNA23", 1}, {u"FinDRNVLEU4", 1}, {u"FinDRNVLNE4", 1}});
  TextList outbin = PrinterOptions("OUTBIN");
  EXPECT_FALSE(Has(outbin, "MANUAL"));
  EXPECT_TRUE(Has(outbin, "FINISHERSHIFT"));
  EXPECT_EQ(PrinterOptions("PUNCH"), (TextList{"TOP", "RIGHT", "LEFT", "OFF"}));
  EXPECT_EQ(PrinterOptions("APLPAGESIZE"), TextList{});  // a command, not an option
}

TEST_F(ExcValues, CommandValueLists) {
  Open();
  for (uint32_t duplex : {0u, 1u}) {
    SetItemValue(handle_->context, kItemDuplexOn, duplex);
    EXPECT_EQ(CommandValues("BINDING", 0), (TextList{"LEFT", "RIGHT", "TOP"})) << duplex;
  }
  EXPECT_EQ(CommandValues("STAPLE", 0), TextList{"OFF"});
  for (uint16_t copy = 327; copy <= 331; ++copy) {
    SetItemValue(handle_->context, copy, 1);
    EXPECT_EQ(CommandValues("STAPLE", 0), (TextList{"TOP2", "LEFT2", "RIGHT2", "LEFTTOP", "RIGHTTOP", "OFF"})) << copy;
    SetItemValue(handle_->context, copy, 0);
  }
  EXPECT_EQ(CommandValues("COPIES", 0), (TextList{"1", "999", "1"}));
  EXPECT_EQ(CommandValues("FORCEFEED", 0), (TextList{"SEF", "LEF", "ALL"}));
  EXPECT_EQ(CommandValues("NOSUCHNAME", 0), TextList{});
  EXPECT_EQ(CommandValues("MEMORYSIZE", 0), TextList{});  // a printer value
}

TEST_F(ExcValues, OnlySettableLeavesOutValuesThatChangeTheBase) {
  Open();
  std::string base = std::string(kBase) + Line("DUPLEX", "ON") + Line("MEDIATYPE", "PLAIN");
  ASSERT_EQ(ExcSetCommandBase(ref_, base.c_str(), nullptr), 0);
  size_t imageSize = GetSettingsImageSize();
  std::vector<BYTE> image(handle_->context->image, handle_->context->image + imageSize);
  std::vector<uint8_t> flags(handle_->recordedFlags, handle_->recordedFlags + kExcWorkLength);
  std::vector<int32_t> values(handle_->recordedValues, handle_->recordedValues + kExcWorkLength);

  TextList media = CommandValues("MEDIATYPE", 1);
  EXPECT_TRUE(Has(media, "PLAIN"));
  EXPECT_TRUE(Has(media, "RECYCLED"));
  EXPECT_FALSE(Has(media, "ENVELOPE"));      // would switch duplex off
  EXPECT_FALSE(Has(media, "TRANSPARENCY"));  // likewise
  EXPECT_TRUE(Has(CommandValues("MEDIATYPE", 0), "ENVELOPE"));

  EXPECT_EQ(std::memcmp(image.data(), handle_->context->image, imageSize), 0);
  EXPECT_EQ(std::memcmp(flags.data(), handle_->recordedFlags, flags.size()), 0);
  EXPECT_EQ(std::memcmp(values.data(), handle_->recordedValues, values.size() * sizeof(int32_t)), 0);
  // A variable the base does not carry is not settable at all.
  EXPECT_EQ(CommandValues("STAPLE", 1), TextList{});
}

TEST_F(ExcValues, UserCodeOnlyWhileTheLogCodeIsUsed) {
  Open();
  SettingItem* row = FindItem(handle_->context, kItemLogCode);
  ASSERT_NE(row, nullptr);
  SetItemString(handle_->context, row, u"1234");
  int needed = -1;
  char buffer[32] = {};
  EXPECT_EQ(ExcGetPrinterValue(ref_, "USERCODE", sizeof buffer, buffer, &needed), 0);
  EXPECT_EQ(needed, 0);
  SetItemValue(handle_->context, kItemLogCodeUse, 1);
  EXPECT_EQ(ExcGetPrinterValue(ref_, "USERCODE", 3, buffer, &needed), 1);
  EXPECT_EQ(needed, 7);
  EXPECT_EQ(ExcGetPrinterValue(ref_, "USERCODE", sizeof buffer, buffer, &needed), 0);
  EXPECT_STREQ(buffer, "\"1234\"");
  EXPECT_EQ(ExcGetPrinterValue(ref_, "COPIES", sizeof buffer, buffer, &needed), 0);  // a command
  EXPECT_EQ(needed, 0);
}

std::string WaterMarks(SettingsContext* context, int kind) {
  CommandBuffer buffer;
  EXPECT_TRUE(CreateCommandBuffer(&buffer));
  EXPECT_TRUE(BuildWaterMarkList(&buffer, context, kind));
  std::string text(buffer.bytes, static_cast<size_t>(buffer.length));
  FreeCommandBuffer(&buffer);
  return text;
}

TEST_F(ExcValues, WaterMarkBlocks) {
  Open();
  SettingsContext* context = handle_->context;
  SetItemString(context, FindItem(context, 950), u"A\"\r\n@PJL SET X = Y");
  SetItemValue(context, 962, 0);
  SetItemValue(context, 963, 2);
  SetItemValue(context, 964, 5);
  SetItemValue(context, 958, 40);
  std::string text = WaterMarks(context, 0);
  EXPECT_EQ(text.find("WMKSTARTPAGE"), std::string::npos);
  EXPECT_EQ(text.find("WMKENDPAGE"), std::string::npos);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "@PJL SET WMKTEXT = \"A'  @PJL SET X = Y\" \r\n");
  EXPECT_NE(text.find(Line("WMKPAGERANGE", "OFF") + Line("WMKORDER", "PAPER")), std::string::npos);
  EXPECT_NE(text.find(Line("WMKDENSITY", "40")), std::string::npos);
  EXPECT_EQ(text.back(), '\0');

  SetItemValue(context, 962, 1);
  text = WaterMarks(context, 0);
  EXPECT_NE(text.find(Line("WMKPAGERANGE", "ON") + Line("WMKSTARTPAGE", "2") + Line("WMKENDPAGE", "5")),
            std::string::npos);
  // Image stamps take the image rows for every nonzero kind.
  SetItemString(context, FindItem(context, 951), u"C:\\stamp.bmp");
  for (int kind : {1, 2}) {
    text = WaterMarks(context, kind);
    EXPECT_NE(text.find("WMKIMAGE = \"C:\\stamp.bmp\""), std::string::npos) << kind;
    EXPECT_EQ(text.find("WMKTEXT"), std::string::npos) << kind;
  }
}

}  // namespace
