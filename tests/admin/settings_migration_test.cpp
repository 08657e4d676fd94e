// Migration of a shipped settings file into the printer's copy:
// - With flag 4 (a preset migration) the copy's printer section is written
//   anew with the header and the preset items read from the shipped file's
//   language-code section; the paper keys xdmBodyPrint and
//   xdmPfectBindFinSize are no preset items, so the copy no longer holds
//   them and the locale step finds nothing to change. The "condition" and
//   "disable" sections and "Readonly" are copied; the context's settings
//   and change word are as before.
// - Without flag 4 every item travels: a paper of 1 stays 1 even on a
//   sub-model 1 model under an A4 locale.
// - Without a source file the target stays byte-identical (writing it
//   anyway would replace the user's file with the current settings); so
//   does a file migrated onto itself.
#include "admin/settings_migration.h"

#include <gtest/gtest.h>

#include <vector>

#include "context/model.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "admin/file_conditions.h"
#include "admin/locale_defaults.h"
#include "standin/world.h"
#include "support/presets_fixture.h"

namespace {

constexpr char16_t kSection[] = u"Sample Printer";

class SettingsMigrationTest : public presetsfixture::PresetsTest {
 protected:
  void SetUp() override {
    PresetsTest::SetUp();
    source_ = WorkFolder() + u"shipped.ksd";
    target_ = WorkFolder() + u"copy.ksr";
    Remove(source_);
    Remove(target_);
    standin::SetProfileValue("country", "49");
    SetLocaleDefaults(context_);
  }
  void TearDown() override {
    standin::SetProfileValue("country", "");
    PresetsTest::TearDown();
  }
  std::vector<BYTE> Image() const {
    return std::vector<BYTE>(context_->image, context_->image + GetSettingsImageSize());
  }
  std::u16string source_, target_;
};

TEST_F(SettingsMigrationTest, APresetMigrationCarriesPresetItemsOnly) {
  ASSERT_EQ(context_->model->fields[kModelSubModel].number, 1u);
  const std::u16string language = GetKsdSectionName(context_);
  WriteKey(source_, u"condition", u"ConditionOption0_0", u"Opt_LCT1");
  WriteKey(source_, u"disable", u"Other Driver", u"1");
  WriteKey(source_, language, u"Readonly", u"1");
  WriteKey(source_, language, u"dmColor", u"2");
  WriteKey(source_, language, u"xdmBodyPrint", u"1");
  WriteKey(target_, u"condition", u"ConditionOption5_0", u"Opt_Stale");
  struct Row {
    const char16_t* body;
    const char16_t* finish;
  };
  const Row rows[] = {{u"1", u"0"}, {u"9", u"1"}};
  for (const Row& row : rows) {
    WriteKey(target_, kSection, u"xdmBodyPrint", row.body);
    WriteKey(target_, kSection, u"xdmPfectBindFinSize", row.finish);
    std::vector<BYTE> image = Image();
    uint32_t changes = GetChangeBits(context_);
    MigrateSettingsFile(target_.c_str(), source_.c_str(), kMigrateLocalePaper, context_);
    EXPECT_NE(ReadKey(target_, kSection, u"KstVersion"), u"<absent>");
    EXPECT_EQ(ReadKey(target_, kSection, u"dmColor"), u"2");
    EXPECT_EQ(ReadKey(target_, kSection, u"xdmBodyPrint"), u"<absent>");
    EXPECT_EQ(ReadKey(target_, kSection, u"xdmPfectBindFinSize"), u"<absent>");
    EXPECT_EQ(Image(), image);
    EXPECT_EQ(GetChangeBits(context_), changes);
  }
  EXPECT_EQ(ReadKey(target_, u"condition", u"ConditionOption0_0"), u"Opt_LCT1");
  EXPECT_EQ(ReadKey(target_, u"condition", u"ConditionOption5_0"), u"<absent>");
  EXPECT_EQ(ReadKey(target_, u"disable", u"Other Driver"), u"1");
  EXPECT_EQ(ReadKey(target_, kSection, u"Readonly"), u"1");
}

TEST_F(SettingsMigrationTest, WithoutFlagFourPapersStay) {
  ASSERT_EQ(context_->model->fields[kModelSubModel].number, 1u);
  ASSERT_EQ(GetItemValue(context_, kItemBodyPrint), 0u);
  WriteKey(source_, GetKsdSectionName(context_), u"xdmBodyPrint", u"1");
  WriteKey(target_, kSection, u"xdmBodyPrint", u"9");
  MigrateSettingsFile(target_.c_str(), source_.c_str(), 0, context_);
  EXPECT_EQ(ReadKey(target_, kSection, u"xdmBodyPrint"), u"1");
  EXPECT_EQ(GetItemValue(context_, kItemBodyPrint), 0u);
}

TEST_F(SettingsMigrationTest, AMissingSourceLeavesTheTargetAlone) {
  WriteBytes(target_, "[condition]\r\nConditionOption0_0=Opt_LCT1\r\n[Sample Printer]\r\nxdmBodyPrint=1\r\n");
  std::string before = ReadBytes(target_);
  MigrateSettingsFile(target_.c_str(), source_.c_str(), kMigrateLocalePaper, context_);
  EXPECT_EQ(ReadBytes(target_), before);
  // Nor does a file migrated onto itself lose anything.
  MigrateSettingsFile(target_.c_str(), target_.c_str(), kMigrateLocalePaper, context_);
  EXPECT_EQ(ReadBytes(target_), before);
}

}  // namespace
