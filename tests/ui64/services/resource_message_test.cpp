// The bounded formatter of the driver's own messages:
// - Cases (table): a text cut at the buffer's last character with the
//   whole text's need counted; "%%", a null "%s" (one blank), "%c", the
//   numbers in their bases, "%!" from the module (and empty without it),
//   a "%" at the end; the directive's own character for anything else.
// - Limits: no buffer or a capacity of 0 writes nothing and still counts;
//   without a need pointer the formatting stops once the buffer is full;
//   an inserted text is copied, never read as a format.
#include "ui64/services/resource_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "win/loader.h"

namespace resource_message_test {

class ResourceMessage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::u16string path = standin::DriverFolder() + u"UITESTMS.DLL";
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/UITESTMS.DLL", path));
    module_ = LoadLibraryW(path.c_str());
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { FreeLibrary(module_); }

  standin::TempWorld world_;
  HMODULE module_ = nullptr;
};

TEST_F(ResourceMessage, Cases) {
  HMODULE m = module_;
  struct Case {
    const char* name;
    int capacity;
    std::function<int(WCHAR*, int, int*)> format;
    std::u16string text;
    int written;
    int needed;
  } cases[] = {
      {"cut at the last character", 5,
       [](WCHAR* b, int c, int* n) { return FormatResourceMessage(nullptr, b, c, n, u"%s", u"0123456789"); },
       u"0123", 4, 11},
      {"percent", 64, [](WCHAR* b, int c, int* n) { return FormatResourceMessage(nullptr, b, c, n, u"a%%b"); },
       u"a%b", 3, 4},
      {"null string is a blank", 64,
       [](WCHAR* b, int c, int* n) {
         return FormatResourceMessage(nullptr, b, c, n, u"[%s]", static_cast<const WCHAR*>(nullptr));
       },
       u"[ ]", 3, 4},
      {"character", 64,
       [](WCHAR* b, int c, int* n) { return FormatResourceMessage(nullptr, b, c, n, u"<%c>", int{u'Z'}); },
       u"<Z>", 3, 4},
      {"numbers", 64,
       [](WCHAR* b, int c, int* n) {
         return FormatResourceMessage(nullptr, b, c, n, u"%d %u %x %X", -7, 0xFFFFFFFFu, 255u, 255u);
       },
       u"-7 4294967295 ff FF", 19, 20},
      {"string of the module", 64,
       [m](WCHAR* b, int c, int* n) { return FormatResourceMessage(m, b, c, n, u"%!!", 102u); }, u"Plain text!",
       11, 12},
      {"string id without a module", 64,
       [](WCHAR* b, int c, int* n) { return FormatResourceMessage(nullptr, b, c, n, u"[%!]", 102u); }, u"[]", 2,
       3},
      {"percent at the end", 64,
       [](WCHAR* b, int c, int* n) { return FormatResourceMessage(nullptr, b, c, n, u"ab%"); }, u"ab", 2, 3},
      {"unknown directive", 64,
       [](WCHAR* b, int c, int* n) { return FormatResourceMessage(nullptr, b, c, n, u"%q"); }, u"q", 1, 2},
  };
  for (const Case& c : cases) {
    WCHAR buffer[64];
    for (WCHAR& w : buffer) w = u'#';
    int needed = 0;
    EXPECT_EQ(c.format(buffer, c.capacity, &needed), c.written) << c.name;
    EXPECT_EQ(std::u16string(buffer), c.text) << c.name;
    EXPECT_EQ(needed, c.needed) << c.name;
  }
}

TEST_F(ResourceMessage, Limits) {
  int needed = 0;
  EXPECT_EQ(FormatResourceMessage(module_, nullptr, 10, &needed, u"%s", u"abc"), 0);
  EXPECT_EQ(needed, 4);
  WCHAR untouched[2] = {u'#', u'#'};
  EXPECT_EQ(FormatResourceMessage(module_, untouched, 0, &needed, u"abcdef"), 0);
  EXPECT_EQ(needed, 7);
  EXPECT_EQ(untouched[0], u'#');

  // Without a need pointer the formatting stops at the full buffer: the
  // arguments past it are never read.
  WCHAR buffer[4] = {};
  EXPECT_EQ(FormatResourceMessage(module_, buffer, 4, nullptr, u"abc%s", static_cast<const WCHAR*>(nullptr)), 3);
  EXPECT_EQ(std::u16string(buffer), u"abc");

  // An inserted text is copied as it is, its directives included.
  WCHAR copied[16] = {};
  EXPECT_EQ(FormatResourceMessage(module_, copied, 16, &needed, u"%s", u"%s%d%!"), 6);
  EXPECT_EQ(std::u16string(copied), u"%s%d%!");
  EXPECT_EQ(needed, 7);
}

}  // namespace resource_message_test
