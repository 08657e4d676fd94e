// The resource-string table of escape 122, sent through printer DCs of the
// printing host's recording stub driver:
// - one escape of 2,104 bytes with the rows {731, 15000}, {733, 15001},
//   {735, 15002} and the zero row, texts from the help-named module, a
//   300-character text cut to 260; the module is freed again;
// - without the module: empty texts, still 2,104 bytes;
// - documents started on two threads each send their own texts.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "print_world.h"
#include "standin/loader.h"
#include "standin/security.h"
#include "ui64/services/escape_strings.h"
#include "win/printdc.h"
#include "win/spool.h"

namespace escape_strings_test {

using printtest::PrintWorld;

const std::string kSampleTexts =
    R"(731="Bidirectional communication" 733="Print mode" 735="Output bin" 0="")";

class EscapeStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::SetCurrentUser("admin", true);
    std::string bin = TPLX_BIN_DIR;
    ASSERT_TRUE(standin::InstallModule(bin + "/ZTAEE1US.DLL", standin::DriverFolder() + u"ZTAEE1US.DLL"));
    ASSERT_TRUE(standin::InstallModule(bin + "/LONGHELP.DLL", standin::DriverFolder() + u"LONGHELP.DLL"));
  }

  // A printer of the stub driver whose help file is `helpFile` (empty:
  // none), opened.
  HANDLE AddStubPrinter(const std::u16string& name, const std::u16string& helpFile) {
    standin::PrinterSetup setup;
    setup.name = name;
    setup.driver = u"ZANTO Aurel C2110 TPLX";
    EXPECT_TRUE(standin::AddPrinter(setup));
    std::u16string printerName = name;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    EXPECT_TRUE(OpenPrinterW(printerName.data(), &printer, &defaults));
    if (!helpFile.empty()) {
      std::u16string value = helpFile;
      SetPrinterDataW(printer, u"HelpFileName", REG_SZ, reinterpret_cast<LPBYTE>(value.data()),
                      static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    }
    printers_.push_back(printer);
    return printer;
  }

  void TearDown() override {
    for (HANDLE printer : printers_) ClosePrinter(printer);
  }

  // Sends the table of `printer` through a DC of it.
  static void SendThrough(HANDLE printer, const std::u16string& name) {
    HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    SendResourceStringTable(printer, dc);
    DeleteDC(dc);
  }

  std::vector<std::string> Escapes() const {
    return printtest::CallsNamed(world_.StubCalls(), "DrvEscape");
  }

  PrintWorld world_;
  std::vector<HANDLE> printers_;
};

TEST_F(EscapeStrings, TheTableCarriesTheHelpModulesTextsInItsOrder) {
  HANDLE printer = AddStubPrinter(u"Stub A", u"ZTAEE1US.CHM");
  world_.ClearStubCalls();
  standin::ResetModuleCounts();
  SendThrough(printer, u"Stub A");
  EXPECT_EQ(Escapes(), std::vector<std::string>{"DrvEscape 122 in=2104 out=0 " + kSampleTexts});
  // Loaded for the document start and freed at once.
  EXPECT_EQ(standin::LoadCount(u"ZTAEE1US.dll"), 1);
  EXPECT_EQ(standin::FreeCount(u"ZTAEE1US.dll"), 1);
}

TEST_F(EscapeStrings, ALongTextIsCutTo260Characters) {
  HANDLE printer = AddStubPrinter(u"Stub L", u"LONGHELP.CHM");
  world_.ClearStubCalls();
  SendThrough(printer, u"Stub L");
  std::string cut = std::string(259, 'L') + "L";
  EXPECT_EQ(Escapes(), std::vector<std::string>{"DrvEscape 122 in=2104 out=0 731=\"" + cut +
                                                "\" 733=\"Long mode\" 735=\"Long bin\" 0=\"\""});
  ResourceStringEntry table[kResourceStringEntries];
  HMODULE module = LoadLibraryW((standin::DriverFolder() + u"LONGHELP.DLL").c_str());
  ASSERT_NE(module, nullptr);
  FillResourceStringTable(module, table);
  FreeLibrary(module);
  EXPECT_EQ(std::u16string(table[0].text), std::u16string(260, u'L'));
  EXPECT_EQ(table[3].optionCode, 0);
  EXPECT_EQ(table[3].stringId, 0);
}

TEST_F(EscapeStrings, WithoutTheModuleTheTextsAreEmpty) {
  struct Case {
    const char16_t* printer;
    const char16_t* helpFile;
  } cases[] = {{u"Stub N", u""}, {u"Stub M", u"MISSING.CHM"}};
  for (const Case& c : cases) {
    HANDLE printer = AddStubPrinter(c.printer, c.helpFile);
    world_.ClearStubCalls();
    SendThrough(printer, c.printer);
    EXPECT_EQ(Escapes(),
              std::vector<std::string>{R"(DrvEscape 122 in=2104 out=0 731="" 733="" 735="" 0="")"});
  }
}

TEST_F(EscapeStrings, TwoThreadsEachSendTheirOwnTexts) {
  HANDLE sample = AddStubPrinter(u"Stub A", u"ZTAEE1US.CHM");
  HANDLE other = AddStubPrinter(u"Stub L", u"LONGHELP.CHM");
  world_.ClearStubCalls();
  constexpr int kRounds = 8;
  auto run = [](HANDLE printer, std::u16string name) {
    for (int i = 0; i < kRounds; ++i) SendThrough(printer, name);
  };
  std::thread first(run, sample, u"Stub A");
  std::thread second(run, other, u"Stub L");
  first.join();
  second.join();
  const std::string sampleLine = "DrvEscape 122 in=2104 out=0 " + kSampleTexts;
  const std::string longLine = "DrvEscape 122 in=2104 out=0 731=\"" + std::string(260, 'L') +
                               "\" 733=\"Long mode\" 735=\"Long bin\" 0=\"\"";
  int samples = 0;
  int longs = 0;
  // Every document's escape is journalled once, each line one document's
  // whole table.
  for (const std::string& line : Escapes()) {
    if (line.rfind("DrvEscape 122 ", 0) != 0) continue;
    if (line == sampleLine) {
      ++samples;
    } else if (line == longLine) {
      ++longs;
    } else {
      ADD_FAILURE() << "a mixed table: " << line;
    }
  }
  EXPECT_EQ(samples, kRounds);
  EXPECT_EQ(longs, kRounds);
}

}  // namespace escape_strings_test
