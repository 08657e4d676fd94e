// tplxhost prefs and props on the sample printer "TPLX Sample" with the
// real interface DLL, run as a person runs them on a world where the
// package was installed by the host. Groups:
// - Preferences: OK lists the nine document pages in the order the dialog
//   table gives and hands back the driver's merge of the printer's default
//   (what the no-prompt call hands back, with the locale the sheet takes
//   when it opens); dmCopies set on the command line comes back and is
//   listed as changed; Cancel hands back nothing and changes no store.
// - A choice with a conflict: the output paper size A5 on the basic page
//   asks OK or Cancel; OK keeps A5 with the rule's fit scaling, Cancel
//   keeps the old paper size.
// - Passwords: a job password set on the command line shows only as set.
// - Printer properties: an administrator sees the four device pages and
//   the printer data the driver writes; a plain user's "Permission" write
//   is refused and no printer-data value changes. On the printer-options
//   page a click installs an option (and switches its rivals off) and a
//   tray's paper is chosen from the tray list.
// - Script errors and a wrong printer: "file:line: message", exit 1.
// - Pictures: a BMP for each page shown.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "standin/world.h"

namespace {

struct Outcome {
  int status = -1;
  std::string output;
};

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class SamplePrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Host({"user", "admin", "--admin"}).status, 0);
    Outcome install = Host({"install", "--package", std::string(TPLX_SOURCE_DIR) + "/data/package.ini"});
    ASSERT_EQ(install.status, 0) << install.output;
    Outcome add = Host({"printer", "add", "TPLX Sample"});
    ASSERT_EQ(add.status, 0) << add.output;
  }

  Outcome Host(const std::vector<std::string>& args) const {
    std::string command = Quote(std::string(TPLX_BIN_DIR) + "/tplxhost") + " --root " + Quote(world_.root());
    for (const std::string& a : args) command += " " + Quote(a);
    Outcome o;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) return o;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) o.output.append(buffer, n);
    int status = pclose(p);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
  }

  Outcome Prefs(std::vector<std::string> args) const {
    args.insert(args.begin(), {"prefs", "--printer", "TPLX Sample"});
    return Host(args);
  }

  std::string Temp(const std::string& name) const { return world_.root() + "/" + name; }

  // The output DEVMODE's lines of a report.
  static std::vector<std::string> DevmodeLines(const std::string& report) {
    std::vector<std::string> lines;
    size_t start = report.find("output DEVMODE (");
    size_t end = report.find("changed settings:");
    if (start == std::string::npos || end == std::string::npos) return lines;
    std::string part = report.substr(start, end - start);
    for (size_t at = part.find('\n') + 1; at < part.size();) {
      size_t stop = part.find('\n', at);
      lines.push_back(part.substr(at, stop - at));
      at = stop + 1;
    }
    return lines;
  }

  standin::TempWorld world_;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(SamplePrinterTest, OkListsTheNinePagesAndHandsBackTheDriversMerge) {
  Outcome ok = Prefs({"--step", "ok", "--out", Temp("ok.dm")});
  ASSERT_EQ(ok.status, 0) << ok.output;
  EXPECT_TRUE(Has(ok.output, "answer: IDOK (1)")) << ok.output;
  EXPECT_TRUE(Has(ok.output, "sheet: title \"TPLX Sample\", header flags 0x0006, icon 64082")) << ok.output;
  const char* pages[] = {"1. dialog 1001 ", "2. dialog 1002 ", "3. dialog 1003 ", "4. dialog 1004 ", "5. dialog 1042 ",
                         "6. dialog 1005 ", "7. dialog 1006 ", "8. dialog 1010 ", "9. dialog 1045 "};
  EXPECT_TRUE(Has(ok.output, "pages (9):")) << ok.output;
  for (const char* page : pages) EXPECT_TRUE(Has(ok.output, page)) << page << "\n" << ok.output;
  EXPECT_TRUE(std::filesystem::exists(Temp("ok.dm")));

  Outcome merged = Prefs({"--mode", "in_buffer|out_buffer"});
  ASSERT_EQ(merged.status, 0) << merged.output;
  std::vector<std::string> shown = DevmodeLines(ok.output);
  std::vector<std::string> quiet = DevmodeLines(merged.output);
  ASSERT_EQ(shown.size(), quiet.size());
  ASSERT_GT(shown.size(), 100u);
  for (size_t i = 0; i < shown.size(); ++i) {
    // The sheet takes the machine's locale when it opens.
    if (shown[i].rfind("  xdmLocaleID ", 0) == 0 || shown[i].rfind("output DEVMODE written", 0) == 0) continue;
    EXPECT_EQ(shown[i], quiet[i]);
  }
}

TEST_F(SamplePrinterTest, CopiesSetComeBackAndCancelChangesNothing) {
  Outcome copies = Prefs({"--set", "dmCopies=3", "--step", "ok"});
  ASSERT_EQ(copies.status, 0) << copies.output;
  EXPECT_TRUE(Has(copies.output, "\n  dmCopies 3\n")) << copies.output;
  EXPECT_TRUE(Has(copies.output, " DEVMODE (the printer's default to the output):\n")) << copies.output;
  EXPECT_TRUE(Has(copies.output, "\n  dmCopies: 1 -> 3\n")) << copies.output;

  Outcome cancel = Prefs({"--set", "dmCopies=3", "--step", "cancel", "--out", Temp("cancel.dm")});
  ASSERT_EQ(cancel.status, 0) << cancel.output;
  EXPECT_TRUE(Has(cancel.output, "answer: IDCANCEL (2)")) << cancel.output;
  EXPECT_TRUE(Has(cancel.output, "output DEVMODE: none")) << cancel.output;
  for (const char* store : {" printer data:", " registry:", " settings files:"}) {
    EXPECT_FALSE(Has(cancel.output, store)) << store << "\n" << cancel.output;
  }
  EXPECT_FALSE(std::filesystem::exists(Temp("cancel.dm")));
}

TEST_F(SamplePrinterTest, AConflictingChoiceFollowsTheAnswer) {
  const std::string box =
      "  1. caption \"TPLX Sample\", text \"Printing on A5 makes the pages smaller. Scale them to fit the "
      "paper?\", style 0x00000021, answered ";
  Outcome ok = Prefs({"--step", "page 2", "--step", "answer OK", "--step", "select 2053 3", "--step", "ok"});
  ASSERT_EQ(ok.status, 0) << ok.output;
  EXPECT_TRUE(Has(ok.output, "answer: IDOK (1)")) << ok.output;
  EXPECT_TRUE(Has(ok.output, box + "IDOK (1, scripted)")) << ok.output;
  EXPECT_TRUE(Has(ok.output, "\n  xdmOutPaperSize 11\n")) << ok.output;
  EXPECT_TRUE(Has(ok.output, "\n  xdmScaleType 3\n")) << ok.output;

  Outcome cancel = Prefs({"--step", "page 2", "--step", "answer CANCEL", "--step", "select 2053 3", "--step", "ok"});
  ASSERT_EQ(cancel.status, 0) << cancel.output;
  EXPECT_TRUE(Has(cancel.output, box + "IDCANCEL (2, scripted)")) << cancel.output;
  EXPECT_TRUE(Has(cancel.output, "\n  xdmOutPaperSize 1024\n")) << cancel.output;
  EXPECT_FALSE(Has(cancel.output, "xdmOutPaperSize: ")) << cancel.output;
}

TEST_F(SamplePrinterTest, AJobPasswordShowsOnlyAsSet) {
  Outcome o = Prefs({"--set", "xdmJOBPassword=1234", "--step", "ok"});
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(Has(o.output, "xdmJOBPassword: empty -> set")) << o.output;
  EXPECT_FALSE(Has(o.output, "1234")) << o.output;
}

TEST_F(SamplePrinterTest, PropertiesWriteForAnAdministratorAndAreRefusedToAPlainUser) {
  Outcome admin = Host({"props", "--printer", "TPLX Sample", "--step", "ok"});
  ASSERT_EQ(admin.status, 0) << admin.output;
  EXPECT_TRUE(Has(admin.output, "sheet: title null (no printer name in the header)")) << admin.output;
  const char* pages[] = {"1. dialog 1011 ", "2. dialog 1046 ", "3. dialog 1015 ", "4. dialog 4019 "};
  EXPECT_TRUE(Has(admin.output, "pages (4):")) << admin.output;
  for (const char* page : pages) EXPECT_TRUE(Has(admin.output, page)) << page << "\n" << admin.output;
  EXPECT_TRUE(Has(admin.output, " printer data:\n")) << admin.output;
  EXPECT_TRUE(Has(admin.output, "  + \"Permission\": dword 1\n")) << admin.output;

  ASSERT_EQ(Host({"user", "bob"}).status, 0);
  Outcome plain = Host({"props", "--printer", "TPLX Sample", "--step", "ok"});
  ASSERT_EQ(plain.status, 0) << plain.output;
  EXPECT_TRUE(Has(plain.output, "  printer data \"TPLX Sample\" \"Permission\": ERROR_ACCESS_DENIED (5)\n"))
      << plain.output;
  EXPECT_FALSE(Has(plain.output, " printer data:\n")) << plain.output;
}

TEST_F(SamplePrinterTest, ThePrinterOptionsPageInstallsTheBankAndLoadsATray) {
  // Tray 1 is in the tray list from the start and is loaded there.
  Outcome tray1 = Host({"props", "--printer", "TPLX Sample", "--step", "lvselect 2166 \"Tray 1\"", "--step",
                        "select 2168 \"A5\"", "--step", "ok"});
  ASSERT_EQ(tray1.status, 0) << tray1.output;
  EXPECT_TRUE(Has(tray1.output, "  ~ \"Tray1Paper\": ")) << tray1.output;

  // The printer then gets the single paper tray (the second option)...
  Outcome single = Host({"props", "--printer", "TPLX Sample", "--step", "select 2164 1", "--step", "ok"});
  ASSERT_EQ(single.status, 0) << single.output;
  EXPECT_TRUE(Has(single.output, "  ~ \"OnlyTray\": ")) << single.output;

  // ...then the paper bank in its place, whose two trays join the tray
  // list, and tray 2 is loaded with A3: the three settings and the bank's
  // trays' availability change, nothing of tray 1.
  Outcome bank =
      Host({"props", "--printer", "TPLX Sample", "--script", std::string(TPLX_SOURCE_DIR) + "/data/samples/printer_options.ui"});
  ASSERT_EQ(bank.status, 0) << bank.output;
  EXPECT_TRUE(Has(bank.output, "script: every step ran")) << bank.output;
  for (const char* key : {"BankTray", "OnlyTray", "Tray2Paper", "Tray3Field", "Tray4Field"}) {
    EXPECT_TRUE(Has(bank.output, std::string("  ~ \"") + key + "\": ")) << key << "\n" << bank.output;
  }
  for (const char* key : {"Tray1Paper", "Tray1Field", "LCT1"}) {
    EXPECT_FALSE(Has(bank.output, std::string("\"") + key + "\": ")) << key << "\n" << bank.output;
  }
}

TEST_F(SamplePrinterTest, ScriptErrorsAndAWrongPrinterExitWithOne) {
  std::string script = Temp("steps.ui");
  {
    std::ofstream file(script);
    file << "# the first page\nexpect 4711 enabled\nok\n";
  }
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"unknown step", {"prefs", "--printer", "TPLX Sample", "--step", "ok", "--step", "press-ok"},
       "--step:2: unknown step \"press-ok\""},
      {"control not on the page", {"prefs", "--printer", "TPLX Sample", "--script", script},
       script + ":2: no control 4711 in the active dialog"},
      {"wrong printer", {"prefs", "--printer", "TPLX Nowhere", "--step", "ok"}, "no printer \"TPLX Nowhere\""},
  };
  for (const Case& c : cases) {
    Outcome o = Host(c.args);
    EXPECT_EQ(o.status, 1) << c.name << "\n" << o.output;
    EXPECT_TRUE(Has(o.output, c.message)) << c.name << "\n" << o.output;
  }
}

TEST_F(SamplePrinterTest, EachPageShownIsSavedAsABitmap) {
  Outcome o = Prefs({"--step", "page 2", "--step", "ok", "--images", Temp("pages")});
  ASSERT_EQ(o.status, 0) << o.output;
  for (const char* name : {"page-1-1001.bmp", "page-2-1002.bmp"}) {
    std::ifstream file(Temp("pages") + "/" + name, std::ios::binary);
    ASSERT_TRUE(file) << name << "\n" << o.output;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.substr(0, 2), "BM") << name;
  }
  EXPECT_FALSE(std::filesystem::exists(Temp("pages") + "/page-3-1003.bmp"));
}

}  // namespace
