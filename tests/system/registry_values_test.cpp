// Registry values. Groups:
// - CompanionTools: tools 2 and 8 are installed by a non-zero value of
//   their key, absent or 0 means not; any other tool number is never
//   installed.
// - Values: the driver's key and any key read whole or not at all.
#include "system/registry_values.h"

#include <gtest/gtest.h>

#include <string>

#include "support/files_fixture.h"

namespace {

class RegistryValues : public filesfixture::FilesTest {};

TEST_F(RegistryValues, CompanionTools) {
  const char16_t* merger = u"Software\\ZANTO\\ToolSuite\\BatchMerger";
  const char16_t* preview = u"Software\\ZANTO\\ToolSuite\\Preview";
  EXPECT_FALSE(IsCompanionToolInstalled(kCompanionBatchMerger, nullptr));  // absent
  EXPECT_FALSE(IsCompanionToolInstalled(kCompanionPreview, nullptr));
  struct Case {
    int tool;
    uint32_t value;
    bool installed;
  } cases[] = {
      {kCompanionBatchMerger, 0, false},
      {kCompanionBatchMerger, 1, true},
      {kCompanionPreview, 0, false},
      {kCompanionPreview, 1, true},
      {5, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    SetRegistryWord(merger, u"INSTALL_COUNT", c.value);
    SetRegistryWord(preview, u"VERSION", c.value);
    SetRegistryWord(u"Software\\ZANTO\\ToolSuite\\Other", u"INSTALL_COUNT", c.value);
    EXPECT_EQ(IsCompanionToolInstalled(c.tool, nullptr), c.installed);
  }
}

TEST_F(RegistryValues, ValuesReadWholeOrNotAtAll) {
  SetRegistryText(kDriverRegistryKey, u"_TPLXDirectory", u"D:\\Work");
  WCHAR buffer[16] = {};
  EXPECT_TRUE(ReadTPLXDrvRegistry(u"_TPLXDirectory", buffer, sizeof buffer));
  EXPECT_EQ(std::u16string(buffer), u"D:\\Work");
  WCHAR small[4] = {};
  EXPECT_FALSE(ReadTPLXDrvRegistry(u"_TPLXDirectory", small, sizeof small));
  EXPECT_FALSE(ReadTPLXDrvRegistry(u"Missing", buffer, sizeof buffer));
  EXPECT_FALSE(ReadRegistryValue(u"SOFTWARE\\ZANTO\\NoSuchKey", u"x", buffer, sizeof buffer));
  EXPECT_TRUE(ReadRegistryValue(kDriverRegistryKey, u"_TPLXDirectory", buffer, sizeof buffer));
}

}  // namespace
