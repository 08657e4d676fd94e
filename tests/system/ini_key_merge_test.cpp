// Key lines merged into a section of a settings-file text. Groups:
// - Merge: a table of hand-written texts: keys the section holds keep
//   their line and spelling with the new value, the others go after the
//   section's last line that is not blank; comments, blank lines, the
//   lines before the section and the other sections keep their bytes, and
//   every line ends in CR LF; a section that holds every value already is
//   left alone; only the first section of the name counts.
//   A missing section is added at the end, after a blank line. Texts with
//   a byte-order mark (UTF-8, UTF-16LE) are merged in their encoding; a
//   zero byte is refused.
// - Code pages: the text is read line by line as the profile functions
//   decode it, so a header with double-byte text after its "]" (or a
//   trail byte that looks like "]") is found as they find it, and names
//   and values past ASCII are written in the machine's code page.
// - Sections: several sections merged in one pass leave what merging them
//   one after another leaves; a section named twice is refused.
// The agreement with the profile functions' own key writes, byte for
// byte, is pinned by the ini wrappers' batch and keys-at-once tests.
#include "system/ini_key_merge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/library_memory.h"
#include "standin/world.h"

namespace {

struct MergeKey {
  std::u16string key;
  std::u16string value;
};

// The bytes of a literal that may hold zero bytes.
template <size_t N>
std::string B(const char (&text)[N]) {
  return std::string(text, N - 1);
}

std::vector<IniKeyLine> KeyLines(const std::vector<MergeKey>& keys) {
  std::vector<IniKeyLine> lines;
  for (const MergeKey& k : keys) {
    lines.push_back({k.key.data(), static_cast<uint32_t>(k.key.size()), k.value.data(),
                     static_cast<uint32_t>(k.value.size())});
  }
  return lines;
}

// The merge of the keys into the text; the text it made, or "<unchanged>",
// "<not mergeable>".
std::string MergedText(const std::string& text, const std::u16string& section, const std::vector<MergeKey>& keys) {
  std::vector<IniKeyLine> lines = KeyLines(keys);
  char* merged = nullptr;
  uint32_t length = 0;
  IniKeyMerge result = MergeIniKeyLines(text.data(), static_cast<uint32_t>(text.size()), section.c_str(),
                                        lines.data(), static_cast<uint32_t>(lines.size()), &merged, &length);
  std::string answer;
  switch (result) {
    case IniKeyMerge::kMerged:
      answer.assign(merged, length);
      EXPECT_EQ(merged[length], 0);
      break;
    case IniKeyMerge::kUnchanged:
      answer = "<unchanged>";
      break;
    case IniKeyMerge::kNotMergeable:
      answer = "<not mergeable>";
      break;
  }
  if (result != IniKeyMerge::kMerged) EXPECT_EQ(merged, nullptr);
  FreeMem(merged);
  return answer;
}

TEST(IniKeyMerge, KeysGoWhereKeyWritesPutThem) {
  struct Case {
    const char* name;
    std::string text;
    const char16_t* section;
    std::vector<MergeKey> keys;
    std::string merged;
  };
  const std::vector<Case> cases = {
      {"replaced and appended, other sections kept",
       "[A]\r\nk=1\r\n[Stamp0us]\r\nxdmWmKind=1\r\nwdmWmChar=OLD\r\n[B]\r\nk=2\r\n",
       u"Stamp0us",
       {{u"wdmWmChar", u"NEW"}, {u"wdmWmColor", u"3"}, {u"xdmWmKind", u"1"}},
       "[A]\r\nk=1\r\n[Stamp0us]\r\nxdmWmKind=1\r\nwdmWmChar=NEW\r\nwdmWmColor=3\r\n[B]\r\nk=2\r\n"},
      {"comments and blank lines kept, new keys after the last line that is not blank",
       "; head\r\n\r\n[P]\r\n; note\r\n a = old \r\n\r\nz=9\r\n; tail note\r\n\r\n\r\n[Q]\r\nA=q\r\n",
       u"P",
       {{u"A", u"new"}, {u"N", u"1"}, {u"z", u"9"}, {u"M", u"2"}},
       "; head\r\n\r\n[P]\r\n; note\r\na=new\r\n\r\nz=9\r\n; tail note\r\nN=1\r\nM=2\r\n\r\n\r\n[Q]\r\nA=q\r\n"},
      {"a key spelt otherwise keeps its spelling", "[P]\r\nKeY = 1\r\n", u"p", {{u"key", u"2"}}, "[P]\r\nKeY=2\r\n"},
      {"every line ends in CR LF, also without a last line end", "[O]\nx=1\n[P]\nA=1", u"P",
       {{u"A", u"2"}, {u"B", u"3"}}, "[O]\r\nx=1\r\n[P]\r\nA=2\r\nB=3\r\n"},
      {"only a line's last CR goes with its LF", "[P]\r\nA=1\r\r\nB=1\r\n", u"P", {{u"B", u"2"}},
       "[P]\r\nA=1\r\r\nB=2\r\n"},
      {"a key without a value takes one", "[P]\r\nA\r\nB=1\r\n", u"P", {{u"A", u"5"}}, "[P]\r\nA=5\r\nB=1\r\n"},
      {"the first of two lines of a key", "[P]\r\nA=1\r\nA=2\r\n", u"P", {{u"A", u"3"}}, "[P]\r\nA=3\r\nA=2\r\n"},
      {"the first of two sections of a name", "[P]\r\nA=1\r\n[Q]\r\n[p]\r\nA=2\r\n", u"P",
       {{u"A", u"3"}, {u"B", u"4"}}, "[P]\r\nA=3\r\nB=4\r\n[Q]\r\n[p]\r\nA=2\r\n"},
      {"a header with blanks and a comment after it", "  [ P ] ; about P\r\nA=1\r\n", u"P", {{u"A", u"2"}},
       "  [ P ] ; about P\r\nA=2\r\n"},
      {"a header's name runs to its last ]", "[P] ; [x]\r\nA=1\r\n[P]\r\nA=2\r\n", u"P", {{u"A", u"3"}},
       "[P] ; [x]\r\nA=1\r\n[P]\r\nA=3\r\n"},
      {"a header only", "[P]", u"P", {{u"A", u"1"}}, "[P]\r\nA=1\r\n"},
      {"a line opening with [ but without ] is a key line", "[P]\r\n[x=1\r\n", u"P", {{u"[x", u"2"}},
       "[P]\r\n[x=2\r\n"},
      {"values compared as they stand: quotes and case count", "[P]\r\nA=\"1\"\r\nB=x\r\n", u"P",
       {{u"A", u"1"}, {u"B", u"x"}}, "[P]\r\nA=1\r\nB=x\r\n"},
      {"an empty value", "[P]\r\nA=1\r\n", u"P", {{u"A", u""}}, "[P]\r\nA=\r\n"},
      {"bytes past ASCII elsewhere kept", "[Dr\xfc" "cker]\r\nn=\xe9\r\n[P]\r\nA=1\r\n", u"P", {{u"A", u"\u00e9"}},
       "[Dr\xfc" "cker]\r\nn=\xe9\r\n[P]\r\nA=\xe9\r\n"},
      {"a section and keys past ASCII, comments kept",
       "[Dr\xfc" "cker]\r\n; Notiz\r\n\r\n\xc4nderung=1\r\n\xe9=2\r\n", u"DR\u00dcCKER",
       {{u"\u00e4NDERUNG", u"3"}, {u"\u00c9", u"4"}, {u"\u00c1", u"5"}},
       "[Dr\xfc" "cker]\r\n; Notiz\r\n\r\n\xc4nderung=3\r\n\xe9=4\r\n\xc1=5\r\n"},
      {"a value the code page lacks is written as it writes it", "[P]\r\nC=?\r\n", u"P", {{u"C", u"\u4e2d"}},
       "[P]\r\nC=?\r\n"},
      {"every value there already", "[P]\nA = 1 \n\n", u"P", {{u"A", u"1"}}, "<unchanged>"},
      {"no such section: added at the end after a blank line", "[Q]\nA=1\n; [P]", u"P",
       {{u"A", u"1"}, {u"B", u"2"}}, "[Q]\r\nA=1\r\n; [P]\r\n\r\n[P]\r\nA=1\r\nB=2\r\n"},
      {"no such section after a blank line", "[Q]\r\nA=1\r\n \r\n", u"P", {{u"A", u"1"}},
       "[Q]\r\nA=1\r\n \r\n[P]\r\nA=1\r\n"},
      {"an empty text", "", u" P ", {{u"A", u"1"}}, "[P]\r\nA=1\r\n"},
      {"a UTF-16 text", B("\xff\xfe[\0P\0]\0\r\0\n\0;\0\xe9\0\n\0\n\0A\0=\0" "1\0"), u"P",
       {{u"A", u"\u4e2d"}, {u"B", u"\u00e9"}},
       B("\xff\xfe[\0P\0]\0\r\0\n\0;\0\xe9\0\r\0\n\0\r\0\n\0A\0=\0\x2d\x4e\r\0\n\0B\0=\0\xe9\0\r\0\n\0")},
      {"a UTF-16 text, an odd last byte", B("\xff\xfe[\0P\0]\0\n"), u"P", {{u"A", u"1"}},
       B("\xff\xfe[\0P\0]\0\r\0\n\0A\0=\0" "1\0\r\0\n\0")},
      {"a UTF-8 text", "\xef\xbb\xbf[P]\r\n; \xc3\xa9\r\n\r\nA=1\r\n", u"P", {{u"A", u"\u4e2d"}, {u"B", u"\u00e9"}},
       "\xef\xbb\xbf[P]\r\n; \xc3\xa9\r\n\r\nA=\xe4\xb8\xad\r\nB=\xc3\xa9\r\n"},
      {"a UTF-8 text without the section", "\xef\xbb\xbf[Q]\r\n", u"\u00e9", {{u"A", u"1"}},
       "\xef\xbb\xbf[Q]\r\n\r\n[\xc3\xa9]\r\nA=1\r\n"},
      {"a zero byte", B("[P]\r\nA=1\0\r\n"), u"P", {{u"A", u"2"}}, "<not mergeable>"},
      {"a zero character", B("\xff\xfe[\0P\0]\0\0\0"), u"P", {{u"A", u"2"}}, "<not mergeable>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MergedText(c.text, c.section, c.keys), c.merged);
  }
}

// Code page 932: each line is decoded before it is read, so the text after
// a header's "]" and trail bytes that look like "]" or "[" are what the
// profile functions take them for; new lines are written in 932.
TEST(IniKeyMerge, DoubleByteLinesReadAsDecoded) {
  standin::TempWorld world;
  standin::SetProfileValue("acp", "932");
  struct Case {
    const char* name;
    std::string text;
    const char16_t* section;
    std::vector<MergeKey> keys;
    std::string merged;
  };
  const std::vector<Case> cases = {
      {"a header with a full-width blank, semicolon and text after its ]",
       "[TPLX Sample]\x81\x40\x81\x47\x83\x81\x83\x82\r\n; \x83\x81\x83\x82\r\nCount=3\r\n\r\n[Q]\r\n",
       u"TPLX Sample", {{u"Count", u"2"}, {u"PresetList2", u"\u8907"}},
       "[TPLX Sample]\x81\x40\x81\x47\x83\x81\x83\x82\r\n; \x83\x81\x83\x82\r\nCount=2\r\nPresetList2=\x95\xa1\r\n"
       "\r\n[Q]\r\n"},
      {"a trail byte that looks like ] after the header's ]", "[P]\x83\x5d\r\nA=1\r\n", u"P", {{u"A", u"2"}},
       "[P]\x83\x5d\r\nA=2\r\n"},
      {"a section named in double-byte characters, a comment kept",
       "[TPLX \x95\xa1\x8d\x87\x8b\x40]\r\n; \x83\x81\x83\x82\r\nCount=1\r\n", u"TPLX \u8907\u5408\u6a5f",
       {{u"Count", u"2"}, {u"PresetList1Name", u"\u4e8c"}},
       "[TPLX \x95\xa1\x8d\x87\x8b\x40]\r\n; \x83\x81\x83\x82\r\nCount=2\r\nPresetList1Name=\x93\xf1\r\n"},
      {"a missing section named in double-byte characters", "[Q]\r\n", u"\u8907", {{u"A", u"1"}},
       "[Q]\r\n\r\n[\x95\xa1]\r\nA=1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MergedText(c.text, c.section, c.keys), c.merged);
  }
  standin::SetProfileValue("acp", "1252");
}

TEST(IniKeyMerge, Arguments) {
  char* merged = reinterpret_cast<char*>(1);
  uint32_t length = 7;
  IniKeyLine key = {u"A", 1, u"1", 1};
  EXPECT_EQ(MergeIniKeyLines(nullptr, 5, u"P", &key, 1, &merged, &length), IniKeyMerge::kNotMergeable);
  EXPECT_EQ(merged, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(MergeIniKeyLines("[P]\r\n", 5, nullptr, &key, 1, &merged, &length), IniKeyMerge::kNotMergeable);
  EXPECT_EQ(MergeIniKeyLines("[P]\r\n", 5, u" ", &key, 1, &merged, &length), IniKeyMerge::kNotMergeable);
  EXPECT_EQ(MergeIniKeyLines("[P]\r\n", 5, u"P", &key, 1, nullptr, &length), IniKeyMerge::kNotMergeable);
}

// Sections merged in one pass leave the text that merging them one after
// another leaves: sections there (the first of a name), sections added
// at the end in the order given, each after a blank line.
TEST(IniKeyMerge, SectionsInOnePassAsOneAfterAnother) {
  const std::string texts[] = {
      "; head\r\n[Q]\r\nq=0\r\n\r\n[P]\r\n; note\r\nA=0\r\n[p]\r\nA=9\r\n\r\n",
      "[O]\nx=1\n[P]\nA=0",
      "",
  };
  const IniKeyLine p[] = {{u"A", 1, u"1", 1}, {u"N", 1, u"2", 1}};
  const IniKeyLine stamp0[] = {{u"xdmWmKind", 9, u"1", 1}};
  const IniKeyLine q[] = {{u"q", 1, u"0", 1}, {u"r", 1, u"5", 1}};
  const IniKeyLine stamp1[] = {{u"xdmWmKind", 9, u"2", 1}};
  const IniSectionKeys sections[] = {{u"P", p, 2}, {u"Stamp0us", stamp0, 1}, {u"Q", q, 2}, {u"Stamp1us", stamp1, 1}};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::string oneAfterAnother = text;
    for (const IniSectionKeys& section : sections) {
      char* merged = nullptr;
      uint32_t length = 0;
      IniKeyMerge result = MergeIniKeyLines(oneAfterAnother.data(), static_cast<uint32_t>(oneAfterAnother.size()),
                                            section.section, section.keys, section.count, &merged, &length);
      ASSERT_NE(result, IniKeyMerge::kNotMergeable);
      if (result == IniKeyMerge::kMerged) oneAfterAnother.assign(merged, length);
      FreeMem(merged);
    }
    char* merged = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(MergeIniKeySections(text.data(), static_cast<uint32_t>(text.size()), sections, 4, &merged, &length),
              IniKeyMerge::kMerged);
    EXPECT_EQ(std::string(merged, length), oneAfterAnother);
    FreeMem(merged);
  }
  // A section named twice is left to one call each.
  const IniSectionKeys twice[] = {{u"P", p, 2}, {u" p ", q, 2}};
  char* merged = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(MergeIniKeySections("[P]\r\n", 5, twice, 2, &merged, &length), IniKeyMerge::kNotMergeable);
  EXPECT_EQ(merged, nullptr);
}

}  // namespace
