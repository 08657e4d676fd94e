// Device-capability lists on the sample description.
//  - Bins with their names, papers with their names and sizes: each pair
//    agrees in count and order (names from the UI resource DLL).
//  - A paper option without its value-name row is left out of the
//    numbers, the names and the sizes alike, so they still pair up.
//  - The custom-size extents in 0.1 mm under both display units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "outside/capability_lists.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "support/sample_printer.h"

namespace {

class CapabilityLists : public sampleprinter::SampleContextTest {
 protected:
  void SetUp() override {
    SampleContextTest::SetUp();
    // Before any list is read, the resource DLL built into the binary folder is copied into the
    // driver folder; a failed copy ends the test instead of letting name lookups fail later.
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEC1US.DLL",
                                       standin::DriverFolder() + u"ZTAEC1US.DLL"));
  }
};

TEST_F(CapabilityLists, NumbersNamesAndSizesPairUp) {
  // A null buffer asks only for the count; the same call with a buffer fills it and must return
  // that count again, so the arrays sized from it are neither short nor padded.
  int32_t bins = ListBinNumbers(context_, nullptr, 0);
  ASSERT_GT(bins, 0);
  std::vector<uint16_t> binNumbers(bins);
  // Each bin name takes a fixed slot of 24 WCHARs, so name i starts at i * 24 and must end with a
  // null inside its slot for the string reads below.
  std::vector<WCHAR> binNames(static_cast<size_t>(bins) * 24);
  EXPECT_EQ(ListBinNumbers(context_, binNumbers.data(), 0), bins);
  EXPECT_EQ(ListBinNames(context_, nullptr, 24, 0), bins);
  EXPECT_EQ(ListBinNames(context_, binNames.data(), 24, 0), bins);
  for (int32_t i = 0; i < bins; ++i) {
    if (binNumbers[i] == 1) {
      EXPECT_EQ(std::u16string(&binNames[i * 24]), u"Tray 1");
    }
    if (binNumbers[i] == 4) {
      EXPECT_EQ(std::u16string(&binNames[i * 24]), u"Bypass Tray");
    }
  }

  // The last argument is the option item, 8 for paper; numbers, names in 64-WCHAR slots and sizes
  // as width-then-length pairs are asked for the same item and must agree in count.
  int32_t papers = ListPaperNumbers(context_, nullptr, 8);
  ASSERT_GT(papers, 0);
  EXPECT_EQ(ListPaperNames(context_, nullptr, 64, 8), papers);
  EXPECT_EQ(ListPaperSizes(context_, nullptr, 8), papers);
  std::vector<uint16_t> numbers(papers);
  std::vector<WCHAR> names(static_cast<size_t>(papers) * 64);
  std::vector<int32_t> sizes(static_cast<size_t>(papers) * 2);
  EXPECT_EQ(ListPaperNumbers(context_, numbers.data(), 8), papers);
  EXPECT_EQ(ListPaperNames(context_, names.data(), 64, 8), papers);
  EXPECT_EQ(ListPaperSizes(context_, sizes.data(), 8), papers);
  bool sawA4 = false;
  for (int32_t i = 0; i < papers; ++i) {
    if (numbers[i] != 9) continue;
    sawA4 = true;
    EXPECT_EQ(std::u16string(&names[i * 64]), u"A4");
    // Sizes come in tenths of a millimetre, so A4 reads 2100 by 2970, with one tenth allowed for
    // rounding.
    EXPECT_NEAR(sizes[2 * i], 2100, 1);
    EXPECT_NEAR(sizes[2 * i + 1], 2970, 1);
  }
  EXPECT_TRUE(sawA4);
  // Item 12 has no option list, and the count call reports -1 rather than 0 for it.
  EXPECT_EQ(ListPaperNumbers(context_, nullptr, 12), -1);  // copies: no option list
  EXPECT_EQ(GetLandscapeRotation(context_), 90);
}

TEST_F(CapabilityLists, OptionWithoutValueNameRowIsInNoList) {
  int32_t before = ListPaperNumbers(context_, nullptr, 8);
  ASSERT_GT(before, 1);
  // The same value-name table without the row of A5 (item 8, code 11).
  const ValueNameTable* full = context_->valueNames;
  std::vector<ValueNameEntry> rows;
  for (uint32_t i = 0; i < full->count; ++i) {
    const ValueNameEntry& row = full->rows[i];
    if (!(row.itemId == 8 && row.code == 11)) rows.push_back(row);
  }
  // Exactly one row is dropped, so the count falling by one below can come from that row alone.
  ASSERT_EQ(rows.size() + 1, static_cast<size_t>(full->count));
  // The copy keeps every other field of the table and swaps only the count and the row pointer.
  ValueNameTable partial = *full;
  partial.count = static_cast<decltype(partial.count)>(rows.size());
  partial.rows = rows.data();
  context_->valueNames = &partial;
  int32_t papers = ListPaperNumbers(context_, nullptr, 8);
  EXPECT_EQ(papers, before - 1);
  EXPECT_EQ(ListPaperNames(context_, nullptr, 64, 8), papers);
  EXPECT_EQ(ListPaperSizes(context_, nullptr, 8), papers);
  std::vector<uint16_t> numbers(papers > 0 ? papers : 0);
  std::vector<WCHAR> names(numbers.size() * 64);
  ListPaperNumbers(context_, numbers.data(), 8);
  ListPaperNames(context_, names.data(), 64, 8);
  for (size_t i = 0; i < numbers.size(); ++i) {
    EXPECT_NE(numbers[i], 11);
    if (numbers[i] == 9) {
      EXPECT_EQ(std::u16string(&names[i * 64]), u"A4");
    }
  }
  // The full table goes back before the local vector and table go out of scope, so the context
  // does not keep pointing at them.
  context_->valueNames = full;
}

TEST_F(CapabilityLists, ExtentsInTenthMillimetresInBothUnits) {
  for (uint32_t unit : {0u, 1u}) {
    SetItemValue(context_, kItemDspUnit, unit);
    int16_t width = 0;
    int16_t length = 0;
    // The packed result holds length in the high 16 bits and width in the low 16, so 1480 and 900
    // give (1480 << 16) | 900; both display units must give the same tenths.
    EXPECT_EQ(GetPaperExtent(context_, &width, &length, kExtentMinimum), (1480u << 16) | 900u) << unit;
    EXPECT_EQ(width, 900);
    EXPECT_EQ(length, 1480);
    EXPECT_EQ(GetPaperExtent(context_, &width, &length, 3), (6000u << 16) | 3050u) << unit;
    EXPECT_EQ(width, 3050);
    EXPECT_EQ(length, 6000);
    int32_t wide = 0;
    int32_t tall = 0;
    // The long form returns 1 and, with selector 0 or 1, writes the same minimum or maximum pair
    // as the packed calls.
    EXPECT_EQ(GetPaperExtentLong(context_, &wide, &tall, 0), 1) << unit;
    EXPECT_EQ(wide, 900);
    EXPECT_EQ(tall, 1480);
    EXPECT_EQ(GetPaperExtentLong(context_, &wide, &tall, 1), 1) << unit;
    EXPECT_EQ(wide, 3050);
    EXPECT_EQ(tall, 6000);
  }
  EXPECT_EQ(GetPaperExtentLong(nullptr, nullptr, nullptr, 1), 0);
}

}  // namespace
