// System-folder macros at the head of a path:
// - A path with a drive letter is kept, a relative one without a macro is
//   refused, both macros are found in either letter case.
// - The rest is appended as it stands after the macro's own backslash, so
//   the result holds a doubled backslash, and such a path opens a file as
//   the single-backslash one does.
// - A path of 260 characters or more is refused as it stands; a system
//   folder that cannot be read gives false and an empty buffer.
#include "devmode/system_path_macros.h"

#include <gtest/gtest.h>

#include <string>

#include "support/devmode_fixture.h"
#include "win/files.h"
#include "win/kernel.h"

namespace {

using devmodefixture::DevmodeTest;

std::u16string Folder(UINT (*query)(LPWSTR, UINT)) {
  WCHAR buffer[MAX_PATH] = {};
  query(buffer, MAX_PATH);
  return buffer;
}

struct MacroRow {
  const char* name;
  std::u16string path;
  bool usable;
  std::u16string expected;
};

class SystemPathMacrosTest : public DevmodeTest {
 protected:
  // Expands `path` in a buffer of `length` characters.
  std::u16string Expand(const std::u16string& path, uint32_t length, bool* usable) {
    std::u16string buffer(std::max<size_t>(length, path.size() + 1), u'\0');
    std::copy(path.begin(), path.end(), buffer.begin());
    *usable = ExpandSystemPathMacro(buffer.data(), length, context_);
    return buffer.c_str();
  }
};

TEST_F(SystemPathMacrosTest, Table) {
  std::u16string windows = Folder(GetWindowsDirectoryW);
  std::u16string drive = Folder(GetSystemDirectoryW).substr(0, 3);
  ASSERT_EQ(drive, u"C:\\");
  const MacroRow rows[] = {
      {"drive letter kept", u"X:\\a", true, u"X:\\a"},
      {"relative refused", u"fonts\\a.ttf", false, u"fonts\\a.ttf"},
      {"root in lower case", u"%systemroot%\\Fonts", true, windows + u"\\" + u"\\Fonts"},
      {"root in upper case", u"%SYSTEMROOT%\\Fonts", true, windows + u"\\\\Fonts"},
      {"drive", u"%SYSTEMDRIVE%\\a", true, drive + u"\\a"},
      {"drive in mixed case", u"%SystemDrive%\\a", true, u"C:\\\\a"},
      {"macro alone", u"%SYSTEMDRIVE%", true, u"C:\\"},
      {"260 characters", u"%SYSTEMROOT%\\" + std::u16string(247, u'x'), false,
       u"%SYSTEMROOT%\\" + std::u16string(247, u'x')},
  };
  for (const MacroRow& row : rows) {
    bool usable = false;
    EXPECT_EQ(Expand(row.path, MAX_PATH, &usable), row.expected) << row.name;
    EXPECT_EQ(usable, row.usable) << row.name;
  }
}

TEST_F(SystemPathMacrosTest, ASystemFolderThatDoesNotFitEmptiesTheBuffer) {
  // The path fits the buffer but the system folder read through it does not.
  const std::u16string path = u"%SYSTEMDRIVE%\\a";
  ASSERT_GT(Folder(GetSystemDirectoryW).size(), path.size() + 1);
  bool usable = true;
  EXPECT_EQ(Expand(path, static_cast<uint32_t>(path.size() + 1), &usable), u"");
  EXPECT_FALSE(usable);
}

TEST_F(SystemPathMacrosTest, TheDoubledBackslashOpensTheFile) {
  std::u16string windows = Folder(GetWindowsDirectoryW);
  bool usable = false;
  std::u16string path = Expand(u"%SYSTEMROOT%\\macro.txt", MAX_PATH, &usable);
  ASSERT_TRUE(usable);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_NE(GetFileAttributesW((windows + u"\\macro.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
