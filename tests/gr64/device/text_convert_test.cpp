// ConvertUnicodeToMultiByte: one row per kind of character under the ANSI
// code page in force, because only U+0080 comes from the DLL's own table
// (its other bytes are Shift-JIS lead bytes) and the rest goes through the
// engine's conversion; and the output is never terminated.
#include "gr64/device/text_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/world.h"
#include "win/strings.h"

namespace {

// The host's converter may lack code page 932.
bool HasCodePage932() {
  WCHAR unit = 0;
  return MultiByteToWideChar(932, 0, "\x82\xA0", 2, &unit, 1) == 1 && unit == u'\u3042';
}

struct ConvertCase {
  const char* name;
  const char* acp;
  std::u16string text;
  std::vector<uint8_t> bytes;
};

TEST(TextConvert, GivesTheBytesOfTheCodePage) {
  standin::TempWorld world;
  const ConvertCase cases[] = {
      {"ASCII", "1252", u"A", {0x41}},
      {"a table byte that is no lead byte", "1252", u"\u0080", {0x80}},
      {"Latin-1 through the engine", "1252", u"\u00E9", {0xE9}},
      {"a table byte that is a lead byte goes to the engine", "1252", u"\u201A", {0x82}},
      {"kana under Shift-JIS", "932", u"\u3042", {0x82, 0xA0}},
      {"mixed text", "932", u"a\u3042b", {0x61, 0x82, 0xA0, 0x62}},
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.acp) == "932" && !HasCodePage932()) continue;
    standin::SetProfileValue("acp", c.acp);
    std::vector<BYTE> out(c.text.size() * 2 + 1, 0xEE);
    uint32_t n = ConvertUnicodeToMultiByte(out.data(), c.text.data(),
                                           static_cast<uint32_t>(c.text.size() * sizeof(WCHAR)), kConvertDeviceText);
    ASSERT_EQ(n, c.bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + n), c.bytes);
    EXPECT_EQ(out[n], 0xEE) << "the result is not terminated";
  }
}

TEST(TextConvert, IgnoresAnOddLastByteAndOtherModes) {
  const std::u16string text = u"AB";
  BYTE out[4] = {};
  EXPECT_EQ(ConvertUnicodeToMultiByte(out, text.data(), 3, kConvertDeviceText), 1u);
  EXPECT_EQ(ConvertUnicodeToMultiByte(out, text.data(), 4, 0), 0u);
}

}  // namespace
