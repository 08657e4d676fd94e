// Locale defaults: only the first digit of the user's country code counts
// (20 gives Letter and inches like 1), anything else gives A4 and
// millimetres; the code also goes into xdmLocaleID.
#include "admin/locale_defaults.h"

#include <gtest/gtest.h>

#include "items/item_ids.h"
#include "items/items.h"
#include "standin/world.h"
#include "support/presets_fixture.h"

namespace {

class LocaleDefaultsTest : public presetsfixture::PresetsTest {
 protected:
  void TearDown() override {
    standin::SetProfileValue("country", "");
    PresetsTest::TearDown();
  }
};

TEST_F(LocaleDefaultsTest, CountryCodes) {
  struct Row {
    const char* country;
    int code;
    uint16_t paper;
    uint16_t unit;
  };
  const Row rows[] = {
      {"1", 1, kLocalePaperLetter, 1}, {"20", 2, kLocalePaperLetter, 1}, {"55", 5, kLocalePaperLetter, 1},
      {"49", 0, kLocalePaperA4, 0},    {"81", 0, kLocalePaperA4, 0},     {"3", 0, kLocalePaperA4, 0},
  };
  for (const Row& row : rows) {
    standin::SetProfileValue("country", row.country);
    EXPECT_EQ(GetUserCountryCode(context_), row.code) << row.country;
    SetLocaleDefaults(context_);
    EXPECT_EQ(context_->work->localeDefaults[kLocalePaper], row.paper) << row.country;
    EXPECT_EQ(context_->work->localeDefaults[kLocaleUnit], row.unit) << row.country;
    EXPECT_EQ(context_->work->localeDefaults[kLocaleCountry], row.code) << row.country;
    EXPECT_EQ(GetItemValue(context_, kItemLocaleId), static_cast<ULONG_PTR>(row.code)) << row.country;
  }
}

}  // namespace
