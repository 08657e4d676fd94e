// The default UI font name: "Arial", or the Japanese UI font when the UI
// resource DLL is the Japanese one.
#include "devmode/default_font_name.h"

#include <gtest/gtest.h>

#include <string>

#include "support/devmode_fixture.h"

namespace {

using DefaultFontNameTest = devmodefixture::DevmodeTest;

bool JapaneseDll(SettingsContext*) { return true; }

TEST_F(DefaultFontNameTest, ArialUnlessTheResourceDllIsJapanese) {
  WCHAR name[kFontNameChars] = {};
  GetDefaultFontName(context_, name);
  EXPECT_EQ(std::u16string(name), u"Arial");
  StateSeamDoubles doubles = {};
  doubles.isJapaneseResourceDll = JapaneseDll;
  SetStateSeamDoubles(&doubles);
  GetDefaultFontName(context_, name);
  EXPECT_EQ(std::u16string(name), u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
  GetDefaultFontName(context_, nullptr);
}

}  // namespace
