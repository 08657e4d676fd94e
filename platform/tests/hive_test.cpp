// Hive file text: what these groups pin.
//  RoundTrip - names with every escaped character, lone surrogates and
//              non-ASCII text, empty and binary data survive writing and
//              reading back unchanged.
//  Malformed - each kind of damaged hive text is refused (the registry then
//              answers ERROR_BADDB and never overwrites the file).
#include <gtest/gtest.h>

#include "hive.h"

using standin::HiveKey;

TEST(HiveText, RoundTrip) {
  HiveKey root;
  const std::u16string odd = u"a%b\"c[d]e=f\\g\n\u00E9\u65E5" + std::u16string(1, char16_t(0xDC00));
  HiveKey* key = standin::AddSubkey(*standin::AddSubkey(root, u"Top]"), u"x=y");
  key->values.push_back({odd, standin::FoldName(odd), 3, {0, 1, 0xFF}});
  key->values.push_back({u"", u"", 1, {}});
  std::string text = standin::SerializeHive(root);
  HiveKey back;
  ASSERT_TRUE(standin::ParseHive(text, &back));
  EXPECT_EQ(standin::SerializeHive(back), text);
  HiveKey* again = standin::FindSubkey(*standin::FindSubkey(back, u"TOP]"), u"X=Y");
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->values.size(), 2u);
  EXPECT_EQ(again->values[0].name, odd);
  EXPECT_EQ(again->values[0].data, (std::vector<uint8_t>{0, 1, 0xFF}));
}

TEST(HiveText, Malformed) {
  const char* cases[] = {
      "",                                      // no header
      "tplx-hive 2\n",                         // unknown version
      "tplx-hive 1\n\"v\"=1:00\n",             // value before any key
      "tplx-hive 1\n[A\n",                     // unclosed key
      "tplx-hive 1\n[A\\\\B]\n",               // empty name in a path
      "tplx-hive 1\n[A\\]\n",                  // trailing separator
      "tplx-hive 1\n[A]\n\"v\"=1:0\n",         // odd hex
      "tplx-hive 1\n[A]\n\"v\"=1:zz\n",        // not hex
      "tplx-hive 1\n[A]\n\"v\"=:00\n",         // no type
      "tplx-hive 1\n[A]\n\"v\"=99999999999:\n",  // type too large
      "tplx-hive 1\n[A]\n\"v\"1:00\n",         // no '='
      "tplx-hive 1\n[A]\n\"v\"=1:\n\"V\"=1:\n",  // same value twice
      "tplx-hive 1\n[A%zz]\n",                 // bad escape
      "tplx-hive 1\n[A%e9]\n",                 // escape of a non-ASCII byte
      "tplx-hive 1\nstray\n",                  // unknown line
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    HiveKey root;
    EXPECT_FALSE(standin::ParseHive(text, &root));
  }
  std::string deep = "tplx-hive 1\n[";
  for (size_t i = 0; i <= standin::kMaxKeyDepth; ++i) deep += i == 0 ? "k" : "\\k";
  deep += "]\n";
  HiveKey root;
  EXPECT_FALSE(standin::ParseHive(deep, &root));  // nested deeper than Windows allows
}
