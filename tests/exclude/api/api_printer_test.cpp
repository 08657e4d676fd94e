// The printer of a request, driver-ini switches, the stored action word,
// file checks and the installed-font test. Groups:
// - Printer: a nested open and close gives the outer request its handles
//   back, usable; a failed open changes nothing.
// - Switches: the TPLXAPIFunc1 bits and the two extra capabilities by
//   API version; a missing driver ini answers 0.
// - Files: overlay and bitmap paths by kind.
// - Fonts: TrueType families found, vertical and raster ones passed over,
//   and two threads asking an installed and a missing face each get their
//   own answer.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "exclude/api/api_printer.h"
#include "exclude/support/api_versions.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "exclude/support/tplx_api.h"
#include "win/spool.h"

namespace {

class ApiPrinterTest : public sampleprinter::SampleContextTest {
 protected:
  void SetUp() override {
    SampleContextTest::SetUp();
    // SetUp writes the sample printer's name into the context's work area as a zero-terminated
    // UTF-16 string, so printerName must hold the name plus one terminator; the missing-printer
    // case later overwrites it the same way.
    std::u16string name = u"Sample Printer";
    std::copy(name.begin(), name.end(), context_->work->printerName);
    context_->work->printerName[name.size()] = 0;
  }
  // Deleting the ini and resetting the API versions before the base TearDown keeps one test's
  // switches and version from reaching the next.
  void TearDown() override {
    WriteDriverIni("");
    SetApiVersions(kApiVersionDefault, kApiVersionMax);
    SampleContextTest::TearDown();
  }
  // Empty text deletes the file rather than writing an empty one, so the "" case below stands for
  // a driver folder with no ini at all.
  void WriteDriverIni(const std::string& text) {
    std::filesystem::path path = standin::HostPathOf(standin::DriverFolder() + u"\\ZTAEE172.ini");
    if (text.empty()) {
      std::filesystem::remove(path);
      return;
    }
    std::ofstream(path) << text;
  }
  // Asks for level-2 printer information with a null buffer, only to get the size needed; a
  // nonzero size shows the handle still answers the spooler.
  static bool Usable(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    return needed > 0;
  }
};

TEST_F(ApiPrinterTest, NestedOpenAndCloseGiveTheOuterHandlesBack) {
  HANDLE original = context_->printer;
  ApiPrinter outer = {};
  // The outer open puts its handle in context_->printer, and the inner open puts its handle in
  // printer2; closing the inner request must give both fields the outer handle again.
  ASSERT_EQ(OpenApiPrinter(context_, &outer, nullptr), 1);
  EXPECT_EQ(context_->printer, outer.opened);
  ApiPrinter inner = {};
  ASSERT_EQ(OpenApiPrinter(context_, &inner, nullptr), 1);
  EXPECT_EQ(context_->printer2, inner.opened);
  CloseApiPrinter(context_, &inner);
  EXPECT_EQ(context_->printer, outer.opened);
  EXPECT_EQ(context_->printer2, outer.opened);
  EXPECT_TRUE(Usable(context_->printer));
  CloseApiPrinter(context_, &outer);
  EXPECT_EQ(context_->printer, original);
  CloseApiPrinter(context_, &outer);  // closed twice: nothing

  // The name now points at a printer that is not installed, so the open must fail, leave the
  // context's handle as it was and leave failed.opened null.
  std::u16string missing = u"No Such Printer";
  std::copy(missing.begin(), missing.end(), context_->work->printerName);
  context_->work->printerName[missing.size()] = 0;
  ApiPrinter failed = {};
  EXPECT_EQ(OpenApiPrinter(context_, &failed, nullptr), 0);
  EXPECT_EQ(context_->printer, original);
  EXPECT_EQ(failed.opened, nullptr);
  EXPECT_EQ(OpenApiPrinter(nullptr, &failed, nullptr), 0);
}

TEST_F(ApiPrinterTest, Func1BitsAndExtraCapabilities) {
  ApiPrinter printer = {};
  ASSERT_EQ(OpenApiPrinter(context_, &printer, nullptr), 1);
  struct Case {
    const char* ini;
    int bit1, bit2, bit4, mask512, caps40000AtVersion17, caps40000AtVersion16;
  };
  // 1029 is 1024 + 4 + 1, so bits 1 and 4 are set and 512 is not, and only this value answers the
  // 0x40000 capability at version 17; 514 is 512 + 2, so bit 2 and the 512 mask are set.
  const Case cases[] = {
      {"[TPLXAPI]\nTPLXAPIFunc1=1029\n", 1, 0, 1, 0, 1, 0},
      {"[TPLXAPI]\nTPLXAPIFunc1=514\n", 0, 1, 0, 1, 0, 0},
      {"", 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    WriteDriverIni(c.ini);
    EXPECT_EQ(IsApiFunc1Bit1(context_), c.bit1);
    EXPECT_EQ(IsApiFunc1Bit2(context_), c.bit2);
    EXPECT_EQ(IsApiFunc1Bit4(context_), c.bit4);
    EXPECT_EQ(HasApiFunc1Bits(context_, kApiFunc1Bit512), c.mask512);
    // The version is set inside the loop, so each ini is checked at both 17 and 16, and the
    // capability answers 0 at 16 in every case.
    SetApiVersions(17, kApiVersionMax);
    EXPECT_EQ(GetApiFunction1024Caps(context_, 0x40000, nullptr), c.caps40000AtVersion17);
    SetApiVersions(16, kApiVersionMax);
    EXPECT_EQ(GetApiFunction1024Caps(context_, 0x40000, nullptr), c.caps40000AtVersion16);
  }
  // The last case removed the ini, so the header-footer lock is checked with no switches, at
  // versions 17 and 18.
  SetApiVersions(17, kApiVersionMax);
  EXPECT_EQ(GetHeaderFooterLockCaps(context_, 0x50000, nullptr), 0);
  SetApiVersions(18, kApiVersionMax);
  EXPECT_EQ(GetHeaderFooterLockCaps(context_, 0x50000, nullptr), 0);
  CloseApiPrinter(context_, &printer);
}

TEST_F(ApiPrinterTest, ActionWordLeavesTheRowAsItWas) {
  SettingItem* row = FindItem(context_, 211);
  ASSERT_NE(row, nullptr);
  const WCHAR* key = row->key;
  uint32_t type = row->typeWord;
  // Saving the action word must leave the row's key pointer and type word exactly as they were,
  // and a null row returns 0.
  SaveItemAsAction(context_, row, nullptr);
  EXPECT_EQ(row->key, key);
  EXPECT_EQ(row->typeWord, type);
  EXPECT_EQ(SaveItemAsAction(context_, nullptr, nullptr), 0);
}

TEST_F(ApiPrinterTest, FilesByKind) {
  std::filesystem::create_directories(standin::HostPathOf(u"C:\\ov"));
  std::ofstream(standin::HostPathOf(u"C:\\ov\\form.KPO")) << "x";
  struct Case {
    int kind;
    const char* path;
    int answer;
  };
  // Only kind 3 with an absolute path to the file created above answers 1; a missing name, a
  // relative path, no extension, kinds 2 and 4, and a null path all answer 0.
  const Case cases[] = {
      {3, "C:\\ov\\form.KPO", 1}, {3, "C:\\ov\\other.kpo", 0}, {3, "ov\\form.KPO", 0},
      {3, "C:\\ov\\form", 0},     {2, "C:\\ov\\form.KPO", 0},  {4, "C:\\ov\\form.KPO", 0},
      {3, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path == nullptr ? "null" : c.path);
    EXPECT_EQ(CheckFileForKind(context_, c.kind, c.path), c.answer);
  }
}

TEST_F(ApiPrinterTest, InstalledFonts) {
  // Families are separated by ';', '@' marks a vertical face and ':raster' a raster one; "face a"
  // matching shows the face comparison ignores case.
  standin::SetProfileValue("font_families", "Face A;@Face V;Face R:raster");
  struct Case {
    const char16_t* face;
    int installed;
  };
  const Case cases[] = {{u"Face A", 1}, {u"face a", 1}, {u"@Face V", 0}, {u"Face V", 0},
                        {u"Face R", 0}, {u"Missing", 0}, {u"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face, c.face + std::char_traits<char16_t>::length(c.face)));
    EXPECT_EQ(IsFontInstalled(context_, c.face), c.installed);
  }
  EXPECT_EQ(IsFontInstalled(context_, nullptr), 0);

  // Two threads each ask 300 times at once, and every wrong answer is counted in one atomic shared
  // by both threads.
  std::atomic<int> wrong{0};
  auto ask = [&wrong, this](const char16_t* face, int expected) {
    for (int i = 0; i < 300; ++i) {
      if (IsFontInstalled(context_, face) != expected) ++wrong;
    }
  };
  std::thread installed(ask, u"Face A", 1);
  std::thread missing(ask, u"Missing", 0);
  installed.join();
  missing.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
