// Resources of modules and the resource build step.
//  - LoadStringW reads the UI resource modules of both languages built from
//    the scripts in data/resources.
//  - LoadStringW's buffer protocol: read-only pointer for size 0, cut with
//    a terminator, empty result for missing strings; LoadStringA's cut.
//  - The generator's output: escapes, string-table block edges, the user's
//    language chosen among several, blobs under integer and named types.
//  - FindResource errors by what is missing; handles of other modules are
//    refused; the host program has no resources.
//  - The generator refuses malformed scripts with a message and status 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "standin/loader.h"
#include "standin/world.h"
#include "win/windows.h"

// Passed to posix_spawn so the generator runs with this process's environment.
extern char** environ;

namespace {

// Ends in a separator so a module's file name can be appended directly.
const char16_t kDriverFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

// Installs a resource module, built under its Windows name, into the
// driver folder and loads it.
HMODULE InstallAndLoad(const char* builtName) {
  // The built file name is widened character by character, which assumes an ASCII name.
  std::string built = std::string(TPLX_BIN_DIR) + "/" + builtName;
  std::u16string path = kDriverFolder;
  for (const char* p = builtName; *p != 0; ++p) path += static_cast<char16_t>(*p);
  // Returns nullptr when the install fails, which callers check with ASSERT_NE.
  if (!standin::InstallModule(built, path)) return nullptr;
  return LoadLibraryW(path.c_str());
}

std::u16string String(HMODULE module, UINT id) {
  WCHAR buffer[128];
  // With a 128-unit buffer the result is cut and terminated; the check ties the returned count to
  // the length up to the first null.
  int n = LoadStringW(module, id, buffer, 128);
  EXPECT_EQ(std::u16string(buffer).size(), static_cast<size_t>(n));
  return buffer;
}

TEST(Resources, StringsOfBothLanguageModules) {
  standin::TempWorld world;
  HMODULE us = InstallAndLoad("ZTAEC1US.DLL");
  HMODULE jp = InstallAndLoad("ZTAEC1JP.DLL");
  ASSERT_NE(us, nullptr);
  ASSERT_NE(jp, nullptr);
  struct Case {
    UINT id;
    const char16_t* english;
    const char16_t* japanese;
  } cases[] = {
      {30, u"Tray 2", u"トレイ2"},
      {154, u"inch", u"インチ"},
      {752, u"Custom Size", u"カスタム用紙サイズ"},
      {13273, u"Length (%s to %s)", u"長さ（%s～%s）"},
      {38, u"", u""},
  };
  for (const Case& c : cases) {
    // Id 38 checks that an empty string loads as empty in both modules.
    EXPECT_EQ(String(us, c.id), std::u16string(c.english)) << c.id;
    EXPECT_EQ(String(jp, c.id), std::u16string(c.japanese)) << c.id;
  }
  // In code page 932 the ANSI form is cut between whole double-byte
  // characters: "トレイ2" is 83 67 83 8C 83 43 32.
  standin::SetProfileValue("acp", "932");
  char ansi[8];
  // Six bytes leave room for 5 bytes plus a terminator; the third double-byte character would need
  // bytes 5 and 6, so the cut falls after two characters, giving 4 bytes.
  EXPECT_EQ(LoadStringA(jp, 30, ansi, 6), 4);
  EXPECT_STREQ(ansi, "\x83\x67\x83\x8C");
  // Eight bytes hold all 7 bytes plus the terminator.
  EXPECT_EQ(LoadStringA(jp, 30, ansi, 8), 7);
  EXPECT_STREQ(ansi, "\x83\x67\x83\x8C\x83\x43" "2");
  EXPECT_TRUE(FreeLibrary(us));
  EXPECT_TRUE(FreeLibrary(jp));
}

TEST(Resources, LoadStringBufferProtocol) {
  standin::TempWorld world;
  HMODULE h = InstallAndLoad("RESSAMPL.DLL");
  ASSERT_NE(h, nullptr);

  const WCHAR* text = nullptr;
  // Size 0 makes LoadStringW store a pointer to the resource's own text and return its length, so
  // it is read with an explicit length of 15.
  EXPECT_EQ(LoadStringW(h, 15, reinterpret_cast<LPWSTR>(&text), 0), 15);
  EXPECT_EQ(std::u16string(text, 15), u"last of block 1");

  struct Case {
    UINT id;
    int size;
    int result;
    const char16_t* text;
  } cases[] = {
      {1, 6, 5, u"Hello"},
      {1, 3, 2, u"He"},
      {1, 1, 0, u""},
      {16, 64, 16, u"first of block 2"},
      {65535, 64, 3, u"top"},
      {200, 64, 20, u"tab\tquote\"hexAoctAe\u00e9"},
      {2, 64, 0, u""},     // in a block, not given
      {4000, 64, 0, u""},  // no block
  };
  for (const Case& c : cases) {
    WCHAR buffer[64];
    // Seeding the buffer with '#' shows whether a result of 0 still writes an empty, terminated
    // string.
    buffer[0] = u'#';
    // The size includes the terminator: size 3 gives 2 characters, size 1 gives none, and a string
    // missing inside a block or in an absent block returns 0.
    EXPECT_EQ(LoadStringW(h, c.id, buffer, c.size), c.result) << c.id;
    EXPECT_EQ(std::u16string(buffer), std::u16string(c.text)) << c.id;
  }

  char ansi[8];
  // Eight bytes hold 7 characters and a terminator, so "first of block 2" is cut to "first o".
  EXPECT_EQ(LoadStringA(h, 1, ansi, sizeof ansi), 5);
  EXPECT_STREQ(ansi, "Hello");
  EXPECT_EQ(LoadStringA(h, 16, ansi, sizeof ansi), 7);
  EXPECT_STREQ(ansi, "first o");
  EXPECT_TRUE(FreeLibrary(h));
}

TEST(Resources, UserLanguageChoosesAmongSeveral) {
  standin::TempWorld world;
  HMODULE h = InstallAndLoad("RESSAMPL.DLL");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(String(h, 1), u"Hello");
  // A Japanese locale ID makes the same string load from the Japanese table.
  standin::SetProfileValue("lcid", "0x0411");
  EXPECT_EQ(String(h, 1), u"こんにちは");
  // MAKEINTRESOURCEW(1) names string block 1, which holds ids 0-15; asking for the English table
  // directly bypasses the user's language.
  HRSRC english = FindResourceExW(h, RT_STRING, MAKEINTRESOURCEW(1), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  ASSERT_NE(english, nullptr);
  // The block has a length unit for each of its 16 slots, plus the 5 units of "Hello" and the 15
  // of "last of block 1": 2 * 36 = 72 bytes.
  EXPECT_EQ(SizeofResource(h, english), 2u * (16 + 5 + 15));
  EXPECT_TRUE(FreeLibrary(h));
}

TEST(Resources, BlobsByTypeAndName) {
  standin::TempWorld world;
  HMODULE h = InstallAndLoad("RESSAMPL.DLL");
  ASSERT_NE(h, nullptr);
  const std::string blob = "sample blob\n";
  struct Case {
    LPCWSTR type;
    LPCWSTR name;
  } cases[] = {
      {RT_RCDATA, MAKEINTRESOURCEW(7)},
      {RT_RCDATA, u"#7"},
      {RT_RCDATA, u"blob_NAME"},
      {MAKEINTRESOURCEW(258), MAKEINTRESOURCEW(1)},
  };
  for (const Case& c : cases) {
    HRSRC r = FindResourceW(h, c.name, c.type);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(SizeofResource(h, r), blob.size());
    const void* bytes = LockResource(LoadResource(h, r));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, blob.data(), blob.size()), 0);
    // FreeResource returns FALSE, so it must not be used to detect failure.
    EXPECT_FALSE(FreeResource(LoadResource(h, r)));
  }
  EXPECT_TRUE(FreeLibrary(h));
}

TEST(Resources, FailuresByWhatIsMissing) {
  standin::TempWorld world;
  HMODULE h = InstallAndLoad("RESSAMPL.DLL");
  HMODULE us = InstallAndLoad("ZTAEC1US.DLL");
  ASSERT_NE(h, nullptr);
  ASSERT_NE(us, nullptr);
  struct Case {
    HMODULE module;
    LPCWSTR type;
    LPCWSTR name;
    WORD language;
    DWORD error;
  } cases[] = {
      {h, RT_BITMAP, MAKEINTRESOURCEW(7), 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {h, RT_RCDATA, MAKEINTRESOURCEW(8), 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {h, RT_RCDATA, u"OTHER", 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {h, RT_RCDATA, MAKEINTRESOURCEW(7), MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), ERROR_RESOURCE_LANG_NOT_FOUND},
      {nullptr, RT_RCDATA, MAKEINTRESOURCEW(7), 0, ERROR_RESOURCE_DATA_NOT_FOUND},
      {reinterpret_cast<HMODULE>(0x1000), RT_RCDATA, MAKEINTRESOURCEW(7), 0, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    // Clearing the last error first keeps an earlier error from passing as this case's result.
    SetLastError(0);
    // The error names the first thing that is missing: the type, then the name, then the language;
    // a null module means the host program, which has no resources, and an unloaded address is an
    // invalid handle.
    EXPECT_EQ(FindResourceExW(c.module, c.type, c.name, c.language), nullptr) << c.error;
    EXPECT_EQ(GetLastError(), c.error);
  }
  // A resource handle is only good with its own module.
  HRSRC r = FindResourceW(h, MAKEINTRESOURCEW(7), RT_RCDATA);
  ASSERT_NE(r, nullptr);
  // Using a resource handle with a module it did not come from yields size 0 and a null load.
  EXPECT_EQ(SizeofResource(us, r), 0u);
  EXPECT_EQ(LoadResource(us, r), nullptr);
  WCHAR buffer[8];
  // A null module means the host program, which has no strings, so the result is 0.
  EXPECT_EQ(LoadStringW(nullptr, 1, buffer, 8), 0);
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_TRUE(FreeLibrary(us));
}

TEST(Resources, GeneratorRefusesMalformedScripts) {
  standin::TempWorld world;
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"STRINGTABLE BEGIN\n 1 \"a\\q\" END\n", ":2: unknown escape \\q"},
      {"STRINGTABLE BEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", ":3: string 1 given twice"},
      {"STRINGTABLE BEGIN\n 70000 \"a\"\nEND\n", ":2: string id out of range"},
      {"STRINGTABLE BEGIN\n 1 \"open\nEND\n", ":2: text without closing quote"},
      {"RCDATA 1 \"absent.bin\"\n", ":1: cannot read"},
      {"RCDATA 0 \"absent.bin\"\n", ":1: a resource id out of range"},
      {"DIALOG 0 0 0 10 10\n", ":1: expected a dialog id 1-65535"},
      {"DIALOG 1 0 0 10\n", ":2: expected a dialog-unit number"},
      {"DIALOG 1 0 0 10 10 CAPTION 5\n", ":1: expected the caption text"},
      {"DIALOG 1 0 0 10 10 BEGIN\n CONTROL 5\nEND\n", ":2: expected the control's text"},
      {"ACCELERATORS 1\n", ":1: unknown statement ACCELERATORS"},
      {"BITMAP 1\n", ":2: expected a width 1-1024"},
      {"BITMAP 1 0 4 0xFF\n", ":1: an empty bitmap"},
      {"ICON 1 0x1000000\n", ":1: expected a colour 0xRRGGBB"},
      {"MENU 1 BEGIN END\n", ":1: a menu without items"},
      {"MENU 1 BEGIN MENUITEM \"a\" END\n", ":1: expected a command id 0-65535"},
      {"STRINGTABLE BEGIN\n 1 \"\xff\"\nEND\n", ":2: malformed UTF-8"},
  };
  // The generator is run as a separate program from the build output folder.
  std::string program = std::string(TPLX_BIN_DIR) + "/rcgen";
  std::string script = world.root() + "/bad.rcs";
  std::string output = world.root() + "/bad.cpp";
  std::string errors = world.root() + "/errors.txt";
  for (const Case& c : cases) {
    // One script and one output path are reused by every case, so the script is rewritten each
    // time.
    std::ofstream(script, std::ios::trunc) << c.script;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is redirected to the truncated errors file, so each case's message is read
    // alone.
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn takes non-const char pointers, which std::string::data provides since C++17.
    char* argv[] = {program.data(), script.data(), output.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Every malformed script must end with exit status 1, not crash or succeed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.script;
    std::ifstream in(errors);
    std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The expected text includes the ":line:" prefix, so both the message and the line it names
    // are checked.
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // The generator must not leave a partial output file; because the same path is reused, this
    // also shows no earlier case left one.
    EXPECT_FALSE(std::filesystem::exists(output)) << c.script;
  }
}

}  // namespace
