// Parts of file names and paths. Groups:
// - Parts: file-name part, extension and base name of paths with and
//   without folders, dots and file names.
// - ShortExtension and Replace: the test the macro expansion relies on, and
//   extension replacement (a name without a dot gets one; a result that
//   would not fit gives false and an empty path).
// - Bounded: copying and appending never pass the buffer.
#include "system/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Text(const WCHAR* text) { return text != nullptr ? std::u16string(text) : u"<null>"; }

TEST(FileNameParts, Parts) {
  struct Case {
    const char16_t* path;
    const char16_t* name;
    const char16_t* extension;
    uint32_t extensionLength;
    uint32_t baseLength;
  } cases[] = {
      {u"C:\\dir\\a.b.ksd", u"a.b.ksd", u"ksd", 3, 1},
      {u"C:\\dir.x\\name", u"name", u"name", 0, 4},
      {u"name.ini", u"name.ini", u"ini", 3, 4},
      {u"C:\\dir\\", u"", u"C:\\dir\\", 0, 0},
      {u"", u"", u"", 0, 0},
      {u".ksd", u".ksd", u"ksd", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path, c.path + std::u16string(c.path).size()));
    EXPECT_EQ(Text(FindFileName(c.path)), c.name);
    uint32_t length = 99;
    EXPECT_EQ(Text(FindFileExtension(c.path, &length)), c.extension);
    EXPECT_EQ(length, c.extensionLength);
    FindFileBaseName(c.path, &length);
    EXPECT_EQ(length, c.baseLength);
  }
  uint32_t length = 99;
  EXPECT_EQ(FindFileName(nullptr), nullptr);
  EXPECT_EQ(FindFileExtension(nullptr, &length), nullptr);
  EXPECT_EQ(length, 0u);
}

TEST(FileNameParts, ShortExtensionAndAbsolutePaths) {
  struct Case {
    const char16_t* name;
    bool shortExtension;
    bool absolute;
  } cases[] = {
      {u"x.ksd", true, false},      {u"x", false, false},
      {u".ksd", false, false},      {u"x.abcd", false, false},
      {u"x.", false, false},        {u"a.b.c", true, false},
      {u"C:\\d.x\\f", false, true}, {u"\\\\srv\\s\\x.ksd", true, true},
      {u"C:x.ksd", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasShortExtension(c.name), c.shortExtension) << Text(c.name).size();
    EXPECT_EQ(IsAbsolutePath(c.name), c.absolute) << Text(c.name).size();
  }
  EXPECT_TRUE(HasDriveLetter(u"C:x.ksd"));
  EXPECT_FALSE(HasDriveLetter(u"\\\\srv\\s"));
}

TEST(FileNameParts, ReplaceExtension) {
  struct Case {
    const char16_t* name;
    bool ok;
    const char16_t* result;
  } cases[] = {
      {u"C:\\dir\\Preset.kst", true, u"C:\\dir\\Preset.ksd"},
      {u"a.b.c", true, u"a.b.ksd"},
      {u"C:\\d.x\\plain", true, u"C:\\d.x\\plain.ksd"},
      {u"C:\\dir\\", false, u""},
      {u"", false, u""},
  };
  for (const Case& c : cases) {
    WCHAR out[kPathChars] = {u'x', 0};
    EXPECT_EQ(ChangeExtensionToKsd(out, c.name), c.ok) << Text(c.name).size();
    EXPECT_EQ(Text(out), c.result);
  }
  WCHAR out[kPathChars] = {};
  EXPECT_TRUE(ChangeExtensionToKsq(out, u"q.ksd"));
  EXPECT_EQ(Text(out), u"q.ksq");
  std::u16string longName(kPathChars - 4, u'a');  // with ".ksd" one too many
  EXPECT_FALSE(ChangeExtensionToKsd(out, longName.c_str()));
  EXPECT_EQ(out[0], 0);
  EXPECT_FALSE(ChangeExtensionToKsd(out, nullptr));
}

TEST(FileNameParts, BoundedCopyAndAppend) {
  WCHAR buffer[8] = {};
  EXPECT_TRUE(CopyPathText(buffer, 8, u"C:\\abcd"));
  EXPECT_FALSE(AppendPathText(buffer, 8, u"e"));
  EXPECT_EQ(buffer[0], 0);
  EXPECT_FALSE(CopyPathText(buffer, 8, u"C:\\abcde"));
  EXPECT_EQ(buffer[0], 0);
  EXPECT_TRUE(CopyPathText(buffer, 8, u"C:"));
  EXPECT_TRUE(AppendPathText(buffer, 8, u"\\x"));
  EXPECT_EQ(Text(buffer), u"C:\\x");
}

}  // namespace
