// FindFirstFileW / FindNextFileW / FindClose.
// Groups:
//  - Patterns: a table of patterns over one folder with the listing each
//    gives, in order, pinning the old DOS wildcard rules ("*.*" matches
//    names without a dot, "*." finds only those, '?' matches nothing at the
//    end or before a dot) and case-insensitive matching.
//  - Listing: "." and ".." only below a root, the find-data record, the end
//    of the listing and FindClose; a plain name tests that a folder exists.
//  - Errors: missing folder, nothing matching, a trailing separator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/world.h"
#include "win/files.h"
#include "win/kernel.h"

namespace {

void Touch(const std::u16string& path, const char* text = "") {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  WriteFile(h, text, static_cast<DWORD>(std::char_traits<char>::length(text)), &n, nullptr);
  CloseHandle(h);
}

// The names a pattern lists, joined by blanks; "error N" when it fails.
std::string List(const std::u16string& pattern) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return "error " + std::to_string(GetLastError());
  std::string out;
  do {
    if (!out.empty()) out += ' ';
    for (const WCHAR* p = data.cFileName; *p != 0; ++p) out += static_cast<char>(*p);
  } while (FindNextFileW(h, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(h));
  return out;
}

class Find : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Saved", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Saved\\Sub", nullptr));
    for (const char16_t* name : {u"Alpha.kst", u"beta.KST", u"gamma.txt", u"noext", u"Doc.Archive.kst", u"x.kstx",
                                 u"ab", u"abc"}) {
      Touch(std::u16string(u"C:\\Saved\\") + name);
    }
  }
  standin::TempWorld world_;
};

TEST_F(Find, Patterns) {
  const std::string all = ". .. ab abc Alpha.kst beta.KST Doc.Archive.kst gamma.txt noext Sub x.kstx";
  struct Case {
    const char16_t* pattern;
    std::string listed;
  } cases[] = {
      {u"*", all},
      {u"*.*", all},
      {u"*.kst", "Alpha.kst beta.KST Doc.Archive.kst"},
      {u"*.KST", "Alpha.kst beta.KST Doc.Archive.kst"},
      {u"*.", ". .. ab abc noext Sub"},
      {u"a?", "ab"},
      {u"a??", "ab abc"},
      {u"?????.kst", "Alpha.kst beta.KST"},
      {u"*.kst?", "Alpha.kst beta.KST Doc.Archive.kst x.kstx"},
      {u"*a*", "ab abc Alpha.kst beta.KST Doc.Archive.kst gamma.txt"},
      {u"doc.*", "Doc.Archive.kst"},
      {u"SUB", "Sub"},
      {u"*.zzz", "error 2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(List(std::u16string(u"C:\\saved\\") + c.pattern), c.listed)
        << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern));
  }
}

TEST_F(Find, ListingAndRecord) {
  // A plain name tests that a folder exists and reports it in stored case.
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(u"c:\\SAVED", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(data.cFileName), u"Saved");
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(FindNextFileW(h, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(h));
  EXPECT_FALSE(FindClose(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // The record carries size and attributes; a root has no "." or "..".
  Touch(u"C:\\Saved\\sized.kst", "12345");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Saved\\sized.kst", FILE_ATTRIBUTE_READONLY));
  h = FindFirstFileW(u"C:\\Saved\\sized.*", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_READONLY);
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  FindClose(h);
  EXPECT_EQ(List(u"C:\\*").substr(0, 2), "Pr");  // "Program Files", no "."

  // Relative to the current folder.
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Saved"));
  EXPECT_EQ(List(u"*.txt"), "gamma.txt");
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\"));
}

TEST_F(Find, Errors) {
  EXPECT_EQ(List(u"C:\\NoDir\\*"), "error 3");
  EXPECT_EQ(List(u"C:\\Saved\\gamma.txt\\*"), "error 3");
  EXPECT_EQ(List(u"C:\\Saved\\"), "error 2");
  EXPECT_EQ(List(u"C:\\Saved\\a<b"), "error 123");
  EXPECT_EQ(List(u"C:\\..\\..\\*"), "error 5");
}

}  // namespace
