// Key lines merged into a section of a settings-file text. Groups:
// - Merge: a table of hand-written texts: keys the section holds keep
//   their line and spelling with the new value, the others go after the
//   section's last line that is not blank; comments, blank lines, the
//   lines before the section and the other sections keep their bytes, and
//   every line ends in CR LF; a section that holds every value already is
//   left alone; only the first section of the name counts.
//   A missing section is added at the end, after a blank line.
// - Refused: texts whose bytes the merge does not read as the profile
//   functions read them (byte-order marks, zero bytes, names past ASCII
//   that might be the section's or a key's) are answered without a text.
// - Sections: several sections merged in one pass leave what merging them
//   one after another leaves; a section named twice is refused.
// The agreement with the profile functions' own key writes, byte for
// byte, is pinned by the ini wrappers' batch test.
#include "system/ini_key_merge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/library_memory.h"

namespace {

struct MergeKey {
  const char* key;
  const char* value;
};

// The merge of the keys into the text; the text it made, or "<unchanged>",
// "<not mergeable>".
std::string MergedText(const std::string& text, const char* section, const std::vector<MergeKey>& keys) {
  std::vector<IniKeyLine> lines;
  for (const MergeKey& k : keys) {
    lines.push_back({k.key, static_cast<uint32_t>(std::strlen(k.key)), k.value,
                     static_cast<uint32_t>(std::strlen(k.value)), true});
  }
  char* merged = nullptr;
  uint32_t length = 0;
  IniKeyMerge result = MergeIniKeyLines(text.data(), static_cast<uint32_t>(text.size()), section, lines.data(),
                                        static_cast<uint32_t>(lines.size()), &merged, &length);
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
    const char* section;
    std::vector<MergeKey> keys;
    std::string merged;
  };
  const std::vector<Case> cases = {
      {"replaced and appended, other sections kept",
       "[A]\r\nk=1\r\n[Stamp0us]\r\nxdmWmKind=1\r\nwdmWmChar=OLD\r\n[B]\r\nk=2\r\n",
       "Stamp0us",
       {{"wdmWmChar", "NEW"}, {"wdmWmColor", "3"}, {"xdmWmKind", "1"}},
       "[A]\r\nk=1\r\n[Stamp0us]\r\nxdmWmKind=1\r\nwdmWmChar=NEW\r\nwdmWmColor=3\r\n[B]\r\nk=2\r\n"},
      {"comments and blank lines kept, new keys after the last line that is not blank",
       "; head\r\n\r\n[P]\r\n; note\r\n a = old \r\n\r\nz=9\r\n; tail note\r\n\r\n\r\n[Q]\r\nA=q\r\n",
       "P",
       {{"A", "new"}, {"N", "1"}, {"z", "9"}, {"M", "2"}},
       "; head\r\n\r\n[P]\r\n; note\r\na=new\r\n\r\nz=9\r\n; tail note\r\nN=1\r\nM=2\r\n\r\n\r\n[Q]\r\nA=q\r\n"},
      {"a key spelt otherwise keeps its spelling", "[P]\r\nKeY = 1\r\n", "p", {{"key", "2"}}, "[P]\r\nKeY=2\r\n"},
      {"every line ends in CR LF, also without a last line end", "[O]\nx=1\n[P]\nA=1", "P", {{"A", "2"}, {"B", "3"}},
       "[O]\r\nx=1\r\n[P]\r\nA=2\r\nB=3\r\n"},
      {"only a line's last CR goes with its LF", "[P]\r\nA=1\r\r\nB=1\r\n", "P", {{"B", "2"}},
       "[P]\r\nA=1\r\r\nB=2\r\n"},
      {"a key without a value takes one", "[P]\r\nA\r\nB=1\r\n", "P", {{"A", "5"}}, "[P]\r\nA=5\r\nB=1\r\n"},
      {"the first of two lines of a key", "[P]\r\nA=1\r\nA=2\r\n", "P", {{"A", "3"}}, "[P]\r\nA=3\r\nA=2\r\n"},
      {"the first of two sections of a name", "[P]\r\nA=1\r\n[Q]\r\n[p]\r\nA=2\r\n", "P", {{"A", "3"}, {"B", "4"}},
       "[P]\r\nA=3\r\nB=4\r\n[Q]\r\n[p]\r\nA=2\r\n"},
      {"a header with blanks and a comment after it", "  [ P ] ; about P\r\nA=1\r\n", "P", {{"A", "2"}},
       "  [ P ] ; about P\r\nA=2\r\n"},
      {"a header only", "[P]", "P", {{"A", "1"}}, "[P]\r\nA=1\r\n"},
      {"a line opening with [ but without ] is a key line", "[P]\r\n[x=1\r\n", "P", {{"[x", "2"}},
       "[P]\r\n[x=2\r\n"},
      {"values compared as they stand: quotes and case count", "[P]\r\nA=\"1\"\r\nB=x\r\n", "P",
       {{"A", "1"}, {"B", "x"}}, "[P]\r\nA=1\r\nB=x\r\n"},
      {"an empty value", "[P]\r\nA=1\r\n", "P", {{"A", ""}}, "[P]\r\nA=\r\n"},
      {"bytes past ASCII elsewhere kept", "[Dr\xfc" "cker]\r\nn=\xe9\r\n[P]\r\nA=1\r\n", "P", {{"A", "\xe9"}},
       "[Dr\xfc" "cker]\r\nn=\xe9\r\n[P]\r\nA=\xe9\r\n"},
      {"every value there already", "[P]\nA = 1 \n\n", "P", {{"A", "1"}}, "<unchanged>"},
      {"no such section: added at the end after a blank line", "[Q]\nA=1\n; [P]", "P", {{"A", "1"}, {"B", "2"}},
       "[Q]\r\nA=1\r\n; [P]\r\n\r\n[P]\r\nA=1\r\nB=2\r\n"},
      {"no such section after a blank line", "[Q]\r\nA=1\r\n \r\n", "P", {{"A", "1"}},
       "[Q]\r\nA=1\r\n \r\n[P]\r\nA=1\r\n"},
      {"an empty text", "", " P ", {{"A", "1"}}, "[P]\r\nA=1\r\n"},
      {"a UTF-16 text", std::string("\xff\xfe[\0P\0]\0", 8), "P", {{"A", "1"}}, "<not mergeable>"},
      {"a UTF-8 text", "\xef\xbb\xbf[P]\r\nA=1\r\n", "P", {{"A", "2"}}, "<not mergeable>"},
      {"a zero byte", std::string("[P]\r\nA=1\0\r\n", 11), "P", {{"A", "2"}}, "<not mergeable>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MergedText(c.text, c.section, c.keys), c.merged);
  }
}

TEST(IniKeyMerge, ArgumentsAndOddNames) {
  char* merged = reinterpret_cast<char*>(1);
  uint32_t length = 7;
  IniKeyLine key = {"A", 1, "1", 1, true};
  EXPECT_EQ(MergeIniKeyLines(nullptr, 5, "P", &key, 1, &merged, &length), IniKeyMerge::kNotMergeable);
  EXPECT_EQ(merged, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(MergeIniKeyLines("[P]\r\n", 5, nullptr, &key, 1, &merged, &length), IniKeyMerge::kNotMergeable);
  EXPECT_EQ(MergeIniKeyLines("[P]\r\n", 5, " ", &key, 1, &merged, &length), IniKeyMerge::kNotMergeable);
  EXPECT_EQ(MergeIniKeyLines("[P]\r\n", 5, "P\xe9", &key, 1, &merged, &length), IniKeyMerge::kNotMergeable);
  // A value that lost characters in its conversion is written even over
  // the same bytes.
  IniKeyLine lossy = {"A", 1, "?", 1, false};
  EXPECT_EQ(MergeIniKeyLines("[P]\nA=?\n", 8, "P", &lossy, 1, &merged, &length), IniKeyMerge::kMerged);
  EXPECT_EQ(std::string(merged, length), "[P]\r\nA=?\r\n");
  FreeMem(merged);
  // A key name past ASCII of a key's length might be that key to the
  // profile functions: not merged. Of another length it is another key.
  EXPECT_EQ(MergedText("[P]\r\n\xc9=1\r\n", "P", {{"A", "2"}}), "<not mergeable>");
  EXPECT_EQ(MergedText("[P]\r\n\xc9\xc9=1\r\n", "P", {{"A", "2"}}), "[P]\r\n\xc9\xc9=1\r\nA=2\r\n");
  // So is a header past ASCII of the section name's length.
  EXPECT_EQ(MergedText("[\xc9]\r\nA=1\r\n[P]\r\n", "P", {{"A", "2"}}), "<not mergeable>");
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
  const IniKeyLine p[] = {{"A", 1, "1", 1, true}, {"N", 1, "2", 1, true}};
  const IniKeyLine stamp0[] = {{"xdmWmKind", 9, "1", 1, true}};
  const IniKeyLine q[] = {{"q", 1, "0", 1, true}, {"r", 1, "5", 1, true}};
  const IniKeyLine stamp1[] = {{"xdmWmKind", 9, "2", 1, true}};
  const IniSectionKeys sections[] = {{"P", p, 2}, {"Stamp0us", stamp0, 1}, {"Q", q, 2}, {"Stamp1us", stamp1, 1}};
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
  const IniSectionKeys twice[] = {{"P", p, 2}, {" p ", q, 2}};
  char* merged = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(MergeIniKeySections("[P]\r\n", 5, twice, 2, &merged, &length), IniKeyMerge::kNotMergeable);
  EXPECT_EQ(merged, nullptr);
}

}  // namespace
