// The default UI font name: "Arial", or the Japanese UI font when the UI
// resource DLL is the Japanese one.
#include "devmode/default_font_name.h"

#include <gtest/gtest.h>

#include <string>

#include "items/item_ids.h"
#include "items/items.h"
#include "support/devmode_fixture.h"

namespace {

using DefaultFontNameTest = devmodefixture::DevmodeTest;

TEST_F(DefaultFontNameTest, ArialUnlessTheResourceDllIsJapanese) {
  // The sample description's resource DLL takes its language from the
  // item: 1 the English DLL, 0 the Japanese one.
  WCHAR name[kFontNameChars] = {};
  SetItemValue(context_, kItemLanguageId, 1);
  GetDefaultFontName(context_, name);
  EXPECT_EQ(std::u16string(name), u"Arial");
  SetItemValue(context_, kItemLanguageId, 0);
  GetDefaultFontName(context_, name);
  EXPECT_EQ(std::u16string(name), u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
  GetDefaultFontName(context_, nullptr);
}

}  // namespace
