// Path mapping: Windows paths land inside the world, case-insensitively,
// with "." and ".." resolved and no way out of the root; a full drive path
// of plain names (mapped in one pass) lands where any other spelling of it
// does.
#include <gtest/gtest.h>

#include <fstream>

#include "paths.h"
#include "standin/world.h"
#include "win/kernel.h"

namespace {

TEST(Paths, FullPathForms) {
  standin::TempWorld world;
  struct Case {
    const char16_t* in;
    const char16_t* full;
  } cases[] = {
      {u"C:\\Windows\\System32\\..\\TEMP\\a.INI", u"C:\\Windows\\TEMP\\a.INI"},
      {u"c:/windows/./temp/A.ini", u"C:\\windows\\temp\\A.ini"},
      {u"\\\\Server\\Share\\x\\..\\y.txt", u"\\\\Server\\Share\\y.txt"},
      {u"rel\\file", u"C:\\rel\\file"},
      {u"\\rooted", u"C:\\rooted"},
      {u"D:", u"D:\\"},
      {u"\\\\?\\C:\\x\\..\\y", u"C:\\y"},
      {u"\\\\?\\UNC\\srv\\sh\\f", u"\\\\srv\\sh\\f"},
  };
  for (const Case& c : cases) {
    std::u16string full;
    ASSERT_TRUE(standin::FullWindowsPath(c.in, &full));
    EXPECT_EQ(full, std::u16string(c.full));
  }
}

TEST(Paths, DriveRelativeFormsUseTheCurrentFolder) {
  standin::TempWorld world;
  ASSERT_TRUE(standin::SetCurrentFolder(u"C:\\Windows"));
  struct Case {
    const char16_t* in;
    const char16_t* full;
  } cases[] = {
      {u"C:", u"C:\\Windows"},
      {u"c:win.ini", u"C:\\Windows\\win.ini"},
      {u"D:x", u"D:\\x"},
      {u"..\\x", u"C:\\x"},
  };
  for (const Case& c : cases) {
    std::u16string full;
    ASSERT_TRUE(standin::FullWindowsPath(c.in, &full));
    EXPECT_EQ(full, std::u16string(c.full));
  }
  // Another world starts at its root.
  {
    standin::TempWorld other;
    EXPECT_EQ(standin::CurrentFolder(), u"C:\\");
  }
  // A host path beside the root, sharing its prefix, is not in the world.
  EXPECT_EQ(standin::HostToWindowsPath(world.root() + "x/drives/c/f"), u"");
}

TEST(Paths, RefusedPaths) {
  standin::TempWorld world;
  struct Case {
    const char16_t* in;
    DWORD error;
  } cases[] = {
      {u"C:\\..\\..\\etc\\passwd", ERROR_ACCESS_DENIED},
      {u"\\\\srv\\share\\..\\..\\x", ERROR_ACCESS_DENIED},
      {u"C:\\a<b", ERROR_INVALID_NAME},
      {u"C:\\dir*\\x", ERROR_INVALID_NAME},
      {u"\\\\srvonly", ERROR_BAD_PATHNAME},
      {u"", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    std::string host;
    SetLastError(0);
    EXPECT_FALSE(standin::MapPath(c.in, &host));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(Paths, PlainAndOtherSpellingsLandAlike) {
  standin::TempWorld world;
  struct Case {
    const char* name;
    const char16_t* plain;
    const char16_t* other;
    bool wild;
  } cases[] = {
      {"dot component", u"C:\\Windows\\Temp\\x.ini", u"C:\\Windows\\.\\Temp\\x.ini", false},
      {"dot-dot component", u"C:\\Windows\\Temp\\x.ini", u"C:\\Windows\\System32\\..\\Temp\\x.ini", false},
      {"trailing dot and blank", u"C:\\Windows\\Temp\\x.ini", u"C:\\Windows\\Temp\\x.ini. ", false},
      {"slashes and doubled separators", u"C:/Windows//Temp/x.ini", u"\\\\?\\C:\\Windows\\Temp\\x.ini", false},
      {"relative to the current folder", u"C:\\Windows\\Temp\\x.ini", u"Windows\\Temp\\x.ini", false},
      {"other case, name not there yet", u"c:\\WINDOWS\\temp\\x.ini", u"C:\\Windows\\.\\Temp\\x.ini", false},
      {"letters beyond ASCII", u"C:\\Windows\\Temp\\\u00e9t\u00e9.txt", u"C:\\Windows\\.\\Temp\\\u00e9t\u00e9.txt", false},
      {"wildcard last, allowed", u"C:\\Windows\\Temp\\*.ini", u"C:\\Windows\\.\\Temp\\*.ini", true},
  };
  // Once with the files missing, once with them there (a path that exists
  // as given is mapped in one pass).
  for (bool there : {false, true}) {
    if (there) {
      std::ofstream(world.root() + "/drives/c/Windows/Temp/x.ini") << "x";
      std::ofstream(world.root() + "/drives/c/Windows/Temp/\xC3\xA9t\xC3\xA9.txt") << "x";
    }
    for (const Case& c : cases) {
      std::string plain;
      std::string other;
      ASSERT_TRUE(standin::MapPath(c.plain, &plain, c.wild)) << c.name << there;
      ASSERT_TRUE(standin::MapPath(c.other, &other, c.wild)) << c.name << there;
      EXPECT_EQ(plain, other) << c.name << there;
      EXPECT_EQ(plain.rfind(world.root() + "/drives/c/Windows/Temp/", 0), 0u) << c.name << ": " << plain;
    }
  }
  // A wildcard where none is allowed is refused on either road.
  for (const char16_t* path : {u"C:\\Windows\\Temp\\*.ini", u"C:\\Windows\\.\\Temp\\*.ini", u"C:\\Win?\\x.ini"}) {
    std::string host;
    SetLastError(0);
    EXPECT_FALSE(standin::MapPath(path, &host));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  }
}

TEST(Paths, CaseInsensitiveLookupReachesOneFile) {
  standin::TempWorld world;
  std::string a = standin::HostPathOf(u"C:\\Windows\\System32\\..\\TEMP\\a.INI");
  std::string b = standin::HostPathOf(u"c:\\windows\\temp\\A.ini");
  // Existing folders are found in their stored case; the new file keeps
  // the case given until it exists.
  EXPECT_EQ(a, world.root() + "/drives/c/Windows/Temp/a.INI");
  { std::ofstream(a) << "x"; }
  b = standin::HostPathOf(u"c:\\windows\\temp\\A.ini");
  EXPECT_EQ(a, b);
  EXPECT_EQ(standin::HostToWindowsPath(a), u"C:\\Windows\\Temp\\a.INI");
  // The whole path as stored; the folder as stored and the file in another
  // case; a missing folder and file keep the case given below what exists.
  EXPECT_EQ(standin::HostPathOf(u"C:\\Windows\\Temp\\a.INI"), a);
  EXPECT_EQ(standin::HostPathOf(u"C:\\Windows\\Temp\\A.ini"), a);
  EXPECT_EQ(standin::HostPathOf(u"C:\\windows\\New\\B.ini"), world.root() + "/drives/c/Windows/New/B.ini");
}

}  // namespace
