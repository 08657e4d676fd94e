// Font rows from tests/description/fixtures/FACTS.XPD (three device fonts,
// one cartridge, a substitution table whose first option has no pairs):
// - Device fonts and cartridges are counted by their own list; a name of
//   40 characters comes back as 31 and a terminator.
// - The substitution rows of the first option that has pairs.
// - Empty lists, a failed allocation and a missing description give null;
//   the count is 0 for the first two and left alone for the last.
#include <gtest/gtest.h>

#include <string>

#include "context/library_memory.h"
#include "description/description_fonts.h"
#include "standin/core.h"
#include "support/fixture_description.h"

namespace {

const char16_t kCutName[] = u"A Font Name Of Forty Characters";  // its first 31

class DescriptionFontsTest : public fixturedesc::DescriptionContextTest {
 protected:
  void SetUp() override {
    DescriptionContextTest::SetUp();
    ASSERT_TRUE(UseFixture("description/fixtures/FACTS.XPD"));
  }
};

TEST_F(DescriptionFontsTest, DeviceFontsAndCartridges) {
  int32_t count = -1;
  FontRow* fonts = ListDeviceFonts(context_, &count);
  ASSERT_NE(fonts, nullptr);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(fonts[0].id, 3);
  EXPECT_EQ(std::u16string(fonts[0].name), u"Courier");
  EXPECT_EQ(fonts[1].id, 52);
  EXPECT_EQ(fonts[2].id, 7);
  EXPECT_EQ(std::u16string(fonts[2].name), kCutName);
  EXPECT_EQ(fonts[2].name[31], 0);
  FreeMem(fonts);

  FontRow* cartridges = ListFontCartridges(context_, &count);
  ASSERT_NE(cartridges, nullptr);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(cartridges[0].id, 201);
  EXPECT_EQ(std::u16string(cartridges[0].name), u"Barcode Cartridge");
  FreeMem(cartridges);
}

TEST_F(DescriptionFontsTest, SubstitutionRowsOfTheFirstOptionWithPairs) {
  int32_t count = -1;
  FontSubstitutionRow* rows = ListFontTableEntries(context_, &count);
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::u16string(rows[0].first), u"Arial");
  EXPECT_EQ(std::u16string(rows[0].second), u"Univers");
  EXPECT_EQ(std::u16string(rows[1].first), kCutName);
  EXPECT_EQ(std::u16string(rows[1].second), u"CG Times");
  FreeMem(rows);
}

TEST_F(DescriptionFontsTest, NullAnswers) {
  int32_t count = -1;
  standin::FailAllocationAfter(0);
  EXPECT_EQ(ListDeviceFonts(context_, &count), nullptr);
  EXPECT_EQ(count, 0);
  count = -1;
  standin::FailAllocationAfter(0);
  EXPECT_EQ(ListFontTableEntries(context_, &count), nullptr);
  EXPECT_EQ(count, -1);

  ASSERT_TRUE(UseDescription(fixturedesc::kNoNodes));
  EXPECT_EQ(ListFontCartridges(context_, &count), nullptr);
  EXPECT_EQ(count, 0);
  count = -1;
  EXPECT_EQ(ListFontTableEntries(context_, &count), nullptr);
  EXPECT_EQ(count, -1);

  context_->description = nullptr;
  EXPECT_EQ(ListDeviceFonts(context_, &count), nullptr);
  EXPECT_EQ(count, -1);
}

}  // namespace
