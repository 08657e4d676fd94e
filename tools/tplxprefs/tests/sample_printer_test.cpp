// tplxhost prefs and props on the sample printer "TPLX Sample" with the
// real interface DLL, run as a person runs them on a world where the
// package was installed by the host. Groups:
// - Preferences: OK lists the nine document pages in the order the dialog
//   table gives and hands back the driver's merge of the printer's default
//   (what the no-prompt call hands back, with the locale the sheet takes
//   when it opens); dmCopies set on the command line comes back and is
//   listed as changed; Cancel hands back nothing and changes no store.
// - A choice with a conflict: the output paper size A5 on the basic page
//   asks OK or Cancel; OK keeps A5 with the rule's fit scaling (scaling on
//   at the paper scale, the percentages worked out from the two papers),
//   Cancel keeps the old paper size. An envelope or a transparency chosen
//   with two-sided on asks Yes or No: Yes keeps that paper type with
//   two-sided off, No keeps two-sided on plain paper.
// - Passwords: a job password set on the command line shows only as set.
// - Printer properties: an administrator sees the four device pages and
//   the printer data the driver writes; a plain user's "Permission" write
//   is refused, every control of the four pages is greyed and OK changes
//   no printer-data value and exits with 0. On the printer-options
//   page a click installs an option (and switches its rivals off) and a
//   tray's paper is chosen from the tray list.
// - Lists longer than their box: User Paper Sizes' tenth size is reached
//   with the mouse by the list's bar, which its picture shows.
// - Script errors and a wrong printer: "file:line: message", exit 1.
// - A new printer's settings file carries the job-merge folder, the stamp
//   list (each stamp with its own keys: the overlay after a text stamp
//   with no text) and the user paper sizes of the sample driver ini.
// - Pictures: a PNG file for each page shown; with the stamp switched on
//   the basic page's page picture shows the sample's red "CONFIDENTIAL" on
//   its paper, in the middle of the picture (its face's glyphs, red and
//   red over white at their edges), and with it off no red at all; the Basic page's picture after the Presets page holds none of the
//   Presets page's pixels.
//   The tray status lines of the initial settings page, drawn while the
//   page was being shown, are in its picture after the sheet and the page
//   painted their backgrounds.
//   On the printer-options page a checked option's box shows its tick and
//   an unchecked one's none, and each tray row shows its feed picture.
//   The detailed settings sheet opened by Change... shows its tab captions
//   and its buttons' captions, the Manage dialog's list each custom
//   setting's name, the third ("Handout") whole, and a fourth stored one
//   after a press on the list's bar; the custom size dialog's spins sit
//   against their fields' right edges, as high as the fields, an arrow in
//   each half.
//   The lists of pictures (pages per sheet, binding edge, the user quality
//   sets and the save dialog's icons, the custom-settings icon lists)
//   show their first entries' names and, in each entry's picture cell, a
//   colour of what the picture stands for.
// - The colour machine: the sample's constraint DLL answers CAPS_COLOR and
//   CAPS_MACHINECOLOR 1, and the Colour Adjustment page's colour bars keep
//   their colours at Brightness 25; a model whose description declares
//   no colour machine answers 0 and shows them grey (both in colour at
//   neutral).
// - Printed pictures: a page script's "Hello" in DejaVu Sans, printed
//   through the rendering DLL and drawn by tplxinspect --render, is
//   FreeType's ink on the whole Letter sheet; a monochrome job is grey.
// - Lists: every shown list and combo box of every page of both sheets has
//   entries (or is hidden or greyed by a rule) and shows its item's value
//   (the few that need not are listed with the reason); a tray chosen on
//   the printer-options page offers its paper and media and its lock
//   switch, and keeps the media and lock chosen; every field of the device
//   sheet and of the dialogs opened over the sheets (stamps, overlay,
//   custom size with the range of its length and width, user paper
//   sizes, print type, user code, colour matching and its profiles, user
//   settings, chapters with the heads of the list's columns,
//   authentication) has its label, in English and in Japanese; the
//   device sheet is captioned with the printer's name; a list hidden by
//   its switch fills when shown, and so do the colour quality dialog's
//   lists, each with its label, also for each object kind, its
//   colour-matching list naming no stored entry while none is stored; the
//   user paper sizes' tray list and the colour quality dialog's balance
//   list show their settings.
// - The everyday settings on the basic and edit pages (paper, orientation,
//   copies, two-sided, stamp) come back in the DEVMODE; two-sided is
//   greyed for envelopes; a stamp (or punching) switched on reaches the
//   job's PJL, with the chosen stamp's own text or, for the overlay,
//   none; and so do a colour job's dithering and rendering intent.
// - Feature dialogs: each opens by its button from its page; a value
//   changed there and OK pressed is held (in the DEVMODE, the settings
//   file, printer data, or for job-control texts the dialog reopened),
//   Cancel drops it; the two that only show settings have nothing to
//   change.
// - Custom settings: the package's three default custom settings are the
//   new printer's list (the default, two more, the last read-only) with
//   their files copied; one is chosen from the preset tab. A custom setting
//   stored from the detailed sheet (the change button, a setting changed,
//   the store button, a name) gets its own file and is current; it is
//   chosen and deleted again, its file staying. The read-only one's name
//   is refused.
//   On a Japanese machine the same three are listed with the Japanese
//   names of the package's files, in the machine's code page, and
//   the stamp list's names are Japanese.
// - Locks: locking the resolution in the printer's properties asks with
//   its text before it locks, and a preset chosen under the lock asks with
//   its text: OK takes the preset's other settings with none shown as chosen
//   (jobs print at the locked resolution),
//   Cancel keeps the settings as they were; in English and in Japanese.
// - The report: each value asked for is named with what the driver did
//   (taken, dropped); no item shows without its name; the status bytes
//   the driver sets from each call and its checks of the right to write
//   printer data are left out (--full lists them, marked); a new
//   settings file is its key count and the settings unlike the DEVMODE the
//   session started from; short binary printer data shows its bytes. A plain user's printer
//   properties, every write refused, exit 3 naming the refusal.
// - Bad arguments (table): an empty option value, a path "" and a file
//   that is no DEVMODE of this driver are refused by every host program
//   and command that takes them, with why and the program's exit status;
//   so are an empty WORD of items and an --out or --images of prefs that
//   cannot be written, the latter before the sheet opens: a custom setting
//   the steps would store is not stored (table).
// - Host commands: a misspelt printer subcommand is named; an update
//   whose --set values the default holds says so; a custom setting whose
//   file is missing is told of once; a world that cannot take a new user
//   keeps its config.ini.
// - The resolution lock: a job prints at the locked resolution whatever its
//   DEVMODE asks (also a lock stored as dots by an earlier build), and at
//   the DEVMODE's without a lock.
// - Printing what was chosen: print --devmode takes a DEVMODE saved by the
//   preferences and refuses other files; DM_UPDATE stores the printer's
//   default for an administrator, which the next print starts from.
// - The output paper reaches the stream: A5 scaled to fit, from the
//   dialog's DEVMODE as from a page script's item lines, prints on A5 at
//   the fit percentages; A5 alone prints on A5 unscaled.
// - items lists the settings by id, name and value; a page script's item
//   line takes a name.
// - The user code reaches the job: typed in its dialog and confirmed, it
//   is handed to the package's job-control module on OK (not on Cancel)
//   and the next print's job header carries it; the module keeps each
//   user's values apart and a job password sealed.
// - Buttons that promise a dialog: every shown, enabled button whose
//   caption ends in "..." on the pages of both sheets, the detailed sheet
//   and the dialogs they open opens a dialog, a sheet or a file dialog, or
//   shows a message that says why it cannot.
// - Authentication reaches the job: with it on in the printer's properties
//   the job header names the user typed in its dialog; the password goes
//   with the job only masked (secure authentication), never in the clear.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "png_file.h"
#include "sample_host.h"
#include "sample_pictures.h"
#include "standin/faces.h"
#include "standin/world.h"
#include "support/host_process.h"

namespace {

using hostprocess::Outcome;
using hostprocess::Quote;
using samplepictures::Box;
using samplepictures::DialogControlBox;
using samplepictures::DumpedRect;
using samplepictures::Image;
using samplepictures::ReadImage;
using samplepictures::ShowsText;

class SamplePrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { samplehost::AddSamplePrinter(world_.root()); }

  Outcome Host(const std::vector<std::string>& args) const { return Run("tplxhost", "--root", args); }

  // tplx-api's answers of the printer's constraint DLL to the capabilities
  // named, at API version 19.
  std::string Capabilities(const std::vector<std::string>& ids) const {
    std::vector<std::string> words = {"--printer", "TPLX Sample", "drv-enable", "TPLX Sample", ",", "drv-init", "1", "19"};
    for (const std::string& id : ids) words.insert(words.end(), {",", "drv-caps", id});
    Outcome o = Run("tplx-api", "--world", words);
    EXPECT_EQ(o.status, 0) << o.output;
    return o.output;
  }

  Outcome Run(const std::string& program, const std::string& worldOption, const std::vector<std::string>& args) const {
    return hostprocess::RunProgram(program, worldOption, world_.root(), args);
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

  // A file of the world by its Windows path on drive C.
  std::string WorldFile(const std::string& path) const {
    std::string file = world_.root() + "/drives/c";
    if (path.size() < 2) return file + "/nothing";
    for (char c : path.substr(2)) file += c == '\\' ? '/' : c;
    return file;
  }

  // The text of a world file by its Windows path; empty when missing.
  std::string ReadWorldFile(const std::string& path) const {
    std::ifstream in(WorldFile(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // A key's value in the printer's section of the model settings file, the
  // printer's only section there; empty when missing.
  std::string PresetListValue(const std::string& key) const {
    std::string ini = ReadWorldFile(kSettingsIni);
    size_t section = ini.find("[TPLX Sample]");
    if (section == std::string::npos) return "";
    size_t at = ini.find("\n" + key + "=", section);
    if (at == std::string::npos) return "";
    at += key.size() + 2;
    size_t end = ini.find_first_of("\r\n", at);
    return ini.substr(at, end - at);
  }

  static constexpr const char* kSettingsIni = "C:\\_tplx\\ZTAEE170.ini";
  standin::TempWorld world_;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A line of the "lists" step.
struct ShownList {
  int id = 0;
  long entries = 0;
  long selected = -1;
  bool shown = true;
  bool enabled = true;
  std::string text;  // the selected entry's text
};

std::vector<ShownList> ParseLists(const std::string& report) {
  std::vector<ShownList> lists;
  static const std::regex line(R"re((ComboBox|ListBox) id=(\d+) entries=(\d+) selected=(-?\d+)( hidden)?( disabled)? "([^"\n]*)")re");
  for (std::sregex_iterator it(report.begin(), report.end(), line), end; it != end; ++it) {
    lists.push_back({std::stoi((*it)[2]), std::stol((*it)[3]), std::stol((*it)[4]), !(*it)[5].matched,
                     !(*it)[6].matched, (*it)[7].str()});
  }
  return lists;
}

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
  // Fit to the paper: scaling on at the paper scale, the percentages A5
  // against Letter (the smaller of 3496/5100 and 4961/6600 dots).
  for (const char* line : {"\n  xdmOutPaperSize 11\n", "\n  xdmFuncSelectScale 1\n", "\n  xdmScaleType 2\n",
                           "\n  xdmScaleH 68\n", "\n  xdmScaleV 68\n"}) {
    EXPECT_TRUE(Has(ok.output, line)) << line << ok.output;
  }

  Outcome cancel = Prefs({"--step", "page 2", "--step", "answer CANCEL", "--step", "select 2053 3", "--step", "ok"});
  ASSERT_EQ(cancel.status, 0) << cancel.output;
  EXPECT_TRUE(Has(cancel.output, box + "IDCANCEL (2, scripted)")) << cancel.output;
  EXPECT_TRUE(Has(cancel.output, "\n  xdmOutPaperSize 1024\n")) << cancel.output;
  EXPECT_FALSE(Has(cancel.output, "xdmOutPaperSize: ")) << cancel.output;
}

// A paper type that cannot go on both sides, chosen on the basic page
// while the custom setting "Two-sided" has two-sided on, asks Yes or No:
// Yes keeps that paper type with two-sided off, No keeps two-sided on
// plain paper.
TEST_F(SamplePrinterTest, ASingleSidedMediaUnderTwoSidedFollowsTheAnswer) {
  const std::string box =
      "  1. caption \"TPLX Sample\", text \"Envelopes and transparencies cannot be printed on both sides. Turn "
      "2-sided printing off? Choose No to change the paper type to plain paper instead.\", style 0x00000024, "
      "answered ";
  struct Case {
    const char* media;
    const char* answer;
    const char* answered;
    const char* shown;  // the paper-type combo afterwards
    const char* mediaType;
    const char* duplex;
  } cases[] = {
      {"Envelope", "YES", "IDYES (6, scripted)", "selected=11 \"Envelope\"", "276", "0"},
      {"Envelope", "NO", "IDNO (7, scripted)", "selected=0 \"Plain paper\"", "1", "1"},
      {"Transparency", "YES", "IDYES (6, scripted)", "selected=10 \"Transparency\"", "2", "0"},
      {"Transparency", "NO", "IDNO (7, scripted)", "selected=0 \"Plain paper\"", "1", "1"},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.media) + ", " + c.answer;
    Outcome o = Prefs({"--step", "page 2", "--step", "select 2036 1", "--step", std::string("answer ") + c.answer,
                       "--step", std::string("select 2064 \"") + c.media + "\"", "--step", "lists", "--step", "ok"});
    ASSERT_EQ(o.status, 0) << name << "\n" << o.output;
    EXPECT_TRUE(Has(o.output, box + c.answered)) << name << "\n" << o.output;
    EXPECT_TRUE(Has(o.output, std::string("ComboBox id=2064 entries=13 ") + c.shown)) << name << "\n" << o.output;
    EXPECT_TRUE(Has(o.output, std::string("\n  xdmMediaType ") + c.mediaType + "\n")) << name << "\n" << o.output;
    EXPECT_TRUE(Has(o.output, std::string("\n  xdmFuncSelectDuplex ") + c.duplex + "\n")) << name << "\n" << o.output;
  }
}

TEST_F(SamplePrinterTest, AJobPasswordShowsOnlyAsSet) {
  Outcome o = Prefs({"--set", "xdmJOBPassword=1234", "--step", "ok"});
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(Has(o.output, "xdmJOBPassword: empty -> set")) << o.output;
  EXPECT_FALSE(Has(o.output, "1234")) << o.output;
}

TEST_F(SamplePrinterTest, PropertiesWriteForAnAdministratorAndAreRefusedToAPlainUser) {
  Outcome admin = Host({"props", "--printer", "TPLX Sample", "--step", "dump", "--step", "ok"});
  ASSERT_EQ(admin.status, 0) << admin.output;
  // The sheet is captioned with the printer's name.
  EXPECT_TRUE(Has(admin.output, "sheet: title \"TPLX Sample\"")) << admin.output;
  EXPECT_TRUE(Has(admin.output, "#32770 id=0 \"TPLX Sample Properties\"")) << admin.output;
  const char* pages[] = {"1. dialog 1011 ", "2. dialog 1046 ", "3. dialog 1015 ", "4. dialog 4019 "};
  EXPECT_TRUE(Has(admin.output, "pages (4):")) << admin.output;
  for (const char* page : pages) EXPECT_TRUE(Has(admin.output, page)) << page << "\n" << admin.output;
  EXPECT_TRUE(Has(admin.output, " printer data:\n")) << admin.output;
  EXPECT_TRUE(Has(admin.output, "  + \"Permission\": dword 1\n")) << admin.output;

  // A plain user may not change the printer: its probe write is refused,
  // the sheet is read-only (every control of every page greyed, only the
  // labels and the sheet's own buttons enabled), and its OK writes nothing
  // and is no failure.
  ASSERT_EQ(Host({"user", "bob"}).status, 0);
  Outcome plain = Host({"props", "--printer", "TPLX Sample", "--step", "dump", "--step", "page 2", "--step", "dump",
                        "--step", "page 3", "--step", "dump", "--step", "page 4", "--step", "dump", "--step", "ok"});
  EXPECT_EQ(plain.status, 0) << plain.output;
  EXPECT_TRUE(Has(plain.output, "answer: TRUE (1)")) << plain.output;
  EXPECT_FALSE(Has(plain.output, "every write to the printer's data was refused")) << plain.output;
  EXPECT_TRUE(Has(plain.output, " writes the stand-in refused:\n  printer data \"TPLX Sample\" \"Permission\": "
                                "ERROR_ACCESS_DENIED (5) (the driver's check whether this user may change "
                                "the printer)\n"))
      << plain.output;
  EXPECT_FALSE(Has(plain.output, " printer data:\n")) << plain.output;
  EXPECT_FALSE(Has(plain.output, "\"Tray1Field\"")) << plain.output;
  size_t controls = 0;
  std::istringstream lines(plain.output);
  for (std::string line; std::getline(lines, line);) {
    bool page = line.rfind("    0x", 0) == 0;  // a window of a page
    if (!page || line.find(" Static id=-1 ") != std::string::npos) continue;
    ++controls;
    EXPECT_NE(line.find(" disabled "), std::string::npos) << line;
  }
  EXPECT_GT(controls, 20u) << plain.output;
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
  // Short binary data shows its bytes, four bytes also as their number.
  EXPECT_TRUE(Has(bank.output, "  ~ \"BankTray\": type 3, 4 bytes: 00 00 00 00 (0) -> type 3, 4 bytes: 01 00 00 00 (1)\n"))
      << bank.output;
  for (const char* key : {"Tray1Paper", "Tray1Field", "LCT1"}) {
    EXPECT_FALSE(Has(bank.output, std::string("\"") + key + "\": ")) << key << "\n" << bank.output;
  }
}

// With the upper and the shift tray installed the basic page's output tray
// list is offered and names the trays, and the output tray names the
// interface answers name the capability's tray values as the list does.
TEST_F(SamplePrinterTest, TheOutputTraysAreNamedInTheListAndByTheCapability) {
  for (const char* option : {"select 2164 2", "select 2164 3"}) {
    Outcome o = Host({"props", "--printer", "TPLX Sample", "--step", option, "--step", "ok"});
    ASSERT_EQ(o.status, 0) << o.output;
  }
  Outcome page = Prefs({"--step", "page 2", "--step", "select 2066 3", "--step", "lists", "--step", "ok"});
  ASSERT_EQ(page.status, 0) << page.output;
  EXPECT_TRUE(Has(page.output, "ComboBox id=2066 entries=4 selected=3 \"Shift tray\"\n")) << page.output;
  EXPECT_TRUE(Has(page.output, "\n  xdmOutputTrayID 7\n")) << page.output;

  std::string answer = Capabilities({"CAPS_OUTPUTTRAYS", "CAPS_OUTPUTTRAYNAMES"});
  EXPECT_TRUE(Has(answer, "(CAPS_OUTPUTTRAYS (6)) -> 3\n    [0] 0\n    [1] 2\n    [2] 13\n")) << answer;
  EXPECT_TRUE(Has(answer, "    [1] \"Upper tray\"\n    [2] \"Inner tray\"\n")) << answer;
}

// The capabilities name what the description lists, and give a value the
// description does not know the package's "not available" name.
TEST_F(SamplePrinterTest, TheCapabilitiesNameEveryValueTheyList) {
  std::string answer = Capabilities({"CAPS_BALANCEMACRONAMES", "CAPS_OUTPUTPAPERNAMES"});
  EXPECT_TRUE(Has(answer, "    [0] \"Natural\"\n    [1] \"Standard\"\n    [2] \"Fine\"\n    [3] \"Vivid\"\n"
                          "    [4] \"Photo\"\n    [5] \"User quality set\"\n"))
      << answer;
  EXPECT_TRUE(Has(answer, "    [0] \"Same as Paper Size\"\n    [1] \"A3\"\n")) << answer;
  EXPECT_TRUE(Has(answer, "\"Not available on this printer\"\n")) << answer;
  EXPECT_FALSE(Has(answer, "\"\"\n")) << answer;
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

// The value of a key of a section of an ini file of the world's C: drive;
// "<none>" when absent.
std::string IniValue(const std::string& root, const std::string& file, const std::string& section,
                     const std::string& key) {
  std::ifstream in(root + "/drives/c/" + file);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inside = line == "[" + section + "]";
    } else if (inside && line.rfind(key + "=", 0) == 0) {
      return line.substr(key.size() + 1);
    }
  }
  return "<none>";
}

TEST_F(SamplePrinterTest, ANewPrinterTakesTheJobMergeFolderTheStampsAndTheUserSizes) {
  const std::string ini = "_tplx/ZTAEE170.ini";
  EXPECT_EQ(IniValue(world_.root(), ini, "TPLX Sample", "DrvDefJobMergePath"), "<OS>\\Temp\\Kmp");
  EXPECT_EQ(IniValue(world_.root(), ini, "TPLX Sample", "DrvDefJobMergeFileExt"), "kmp");
  // Five built-in stamps and two of the user's; the first a red text stamp
  // at density 100.
  EXPECT_EQ(IniValue(world_.root(), ini, "us", "StampCount"), "7");
  EXPECT_EQ(IniValue(world_.root(), ini, "Stamp0us", "wdmWmChar"), "CONFIDENTIAL");
  EXPECT_EQ(IniValue(world_.root(), ini, "Stamp0us", "wdmWmColor"), "1");
  EXPECT_EQ(IniValue(world_.root(), ini, "Stamp0us", "wdmWmDensity"), "100");
  EXPECT_EQ(IniValue(world_.root(), ini, "Stamp5us", "wdmWmCharName"), "Approved");
  EXPECT_EQ(IniValue(world_.root(), ini, "Stamp6us", "xdmWmKind"), "3");
  // The overlay after "Approved" has no text or text name of its own.
  EXPECT_EQ(IniValue(world_.root(), ini, "Stamp6us", "wdmWmChar"), "");
  EXPECT_EQ(IniValue(world_.root(), ini, "Stamp6us", "wdmWmCharName"), "");
  EXPECT_EQ(IniValue(world_.root(), ini, "Stamp6us", "wdmWmImageName"), "Letterhead");
  // Ten user paper sizes, each A4 upright fed by its short edge from the
  // bypass tray (paper source 4).
  EXPECT_EQ(IniValue(world_.root(), ini, "us", "FreeSizeCount"), "10");
  for (const char* section : {"FreeSize0us", "FreeSize9us"}) {
    EXPECT_EQ(IniValue(world_.root(), ini, section, "wdmFreeSizeWidth"), "9921") << section;
    EXPECT_EQ(IniValue(world_.root(), ini, section, "wdmFreeSizeLength"), "14031") << section;
    EXPECT_EQ(IniValue(world_.root(), ini, section, "wdmFreeSizeTray"), "4") << section;
    EXPECT_EQ(IniValue(world_.root(), ini, section, "wdmFreeSizeOrient"), "1") << section;
  }
}

TEST_F(SamplePrinterTest, EachPageShownIsSavedAsAPicture) {
  Outcome o = Prefs({"--step", "page 2", "--step", "ok", "--images", Temp("pages")});
  ASSERT_EQ(o.status, 0) << o.output;
  for (const char* name : {"page-1-1001.png", "page-2-1002.png"}) {
    tplxrender::Picture picture;
    std::string error;
    EXPECT_TRUE(tplxrender::ReadPng(Temp("pages") + "/" + name, &picture, &error)) << name << ": " << error;
    EXPECT_GT(picture.width, 0) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(Temp("pages") + "/page-3-1003.png"));
}

TEST_F(SamplePrinterTest, TheStampShowsRedOnTheBasicPagesPagePicture) {
  struct Run {
    const char* name;
    std::vector<std::string> set;
    bool red;
  } runs[] = {{"stamp on", {"--set", "xdmFuncSelectWaterMark=1"}, true}, {"stamp off", {}, false}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    std::string folder = Temp(std::string("pages ") + run.name);
    std::vector<std::string> args = run.set;
    for (const char* a : {"--step", "page 2", "--step", "dump", "--step", "ok", "--images"}) args.push_back(a);
    args.push_back(folder);
    Outcome o = Prefs(args);
    ASSERT_EQ(o.status, 0) << o.output;
    // The page picture's place on the page, from the window dump.
    Box page{};
    Box picture{};
    ASSERT_TRUE(DumpedRect(o.output, "\"Basic\" style=", &page)) << o.output;
    ASSERT_TRUE(DumpedRect(o.output, " id=2039 ", &picture)) << o.output;
    Image image = ReadImage(folder + "/page-2-1002.png");
    ASSERT_GT(image.width, 0);
    const int left = static_cast<int>(picture.left - page.left);
    const int top = static_cast<int>(picture.top - page.top);
    const int width = static_cast<int>(picture.right - picture.left);
    const int height = static_cast<int>(picture.bottom - picture.top);
    ASSERT_LE(left + width, image.width);
    ASSERT_LE(top + height, image.height);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (!image.Reddish(x, y)) continue;
        // The sample (50 x 69 on an upright page) lies in the middle.
        bool middle = std::abs(x - (left + width / 2)) <= 25 && std::abs(y - (top + height / 2)) <= 35;
        ++(middle ? inside : outside);
      }
    }
    EXPECT_EQ(outside, 0);
    if (run.red) {
      EXPECT_GT(inside, 20) << "the red text of the stamp";
    } else {
      EXPECT_EQ(inside, 0);
    }
  }
}

// The rectangles of the children of the page whose dump line holds
// `what` (the lines under it indented one step more).
std::vector<Box> DumpedChildren(const std::string& dump, const std::string& what) {
  std::vector<Box> boxes;
  size_t at = dump.find(what);
  if (at == std::string::npos) return boxes;
  std::regex rect(R"(rect=\((-?\d+),(-?\d+),(-?\d+),(-?\d+)\))");
  for (size_t line = dump.find('\n', at) + 1; line != 0 && dump.compare(line, 6, "    0x") == 0;
       line = dump.find('\n', line) + 1) {
    std::string text = dump.substr(line, dump.find('\n', line) - line);
    std::smatch m;
    if (std::regex_search(text, m, rect)) boxes.push_back({std::stol(m[1]), std::stol(m[2]), std::stol(m[3]), std::stol(m[4])});
  }
  return boxes;
}

TEST_F(SamplePrinterTest, APagePictureHoldsNothingOfAPageShownBefore) {
  // The Presets page is shown first, then the Basic page in its place: in
  // the Basic page's picture the Presets page's controls (hidden with
  // their page, their own visible bit kept) leave no pixel; where no Basic
  // control lies the page's own background shows.
  Outcome o = Prefs({"--step", "page 2", "--step", "dump", "--step", "ok", "--images", Temp("hidden")});
  ASSERT_EQ(o.status, 0) << o.output;
  Box page{};
  ASSERT_TRUE(DumpedRect(o.output, "\"Basic\" style=", &page)) << o.output;
  std::vector<Box> presets = DumpedChildren(o.output, "\"Presets\" style=");
  std::vector<Box> basic = DumpedChildren(o.output, "\"Basic\" style=");
  ASSERT_GE(presets.size(), 5u) << o.output;
  ASSERT_FALSE(basic.empty()) << o.output;
  Image image = ReadImage(Temp("hidden") + "/page-2-1002.png");
  ASSERT_GT(image.width, 0);
  auto inside = [](const Box& b, long x, long y) { return x >= b.left && x < b.right && y >= b.top && y < b.bottom; };
  constexpr uint32_t kButtonFace = 0xF0F0F0;
  int checked = 0;
  int foreign = 0;
  for (const Box& b : presets) {
    for (long y = b.top; y < b.bottom; ++y) {
      for (long x = b.left; x < b.right; ++x) {
        bool covered = false;
        for (const Box& own : basic) covered = covered || inside(own, x, y);
        long px = x - page.left, py = y - page.top;
        if (covered || px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
        ++checked;
        if (image.At(static_cast<int>(px), static_cast<int>(py)) != kButtonFace) ++foreign;
      }
    }
  }
  EXPECT_GT(checked, 10000) << "most of the Presets controls lie where the Basic page has none";
  EXPECT_EQ(foreign, 0) << "pixels of the Presets page in the Basic page's picture";
}

// FreeType's one-bit rendering of a text at an em of `em` pixels, each
// glyph at its pen, pens advancing by the unhinted advance rounded to the
// pixel: the ink as (x, y) from the first pen on the baseline.
std::vector<std::pair<int, int>> FreeTypeInk(const std::u16string& text, int em) {
  std::vector<std::pair<int, int>> ink;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return ink;
  if (FT_New_Face(library, standin::RealFaceFile(), 0, &face) == 0 && FT_Set_Char_Size(face, em * 64, em * 64, 72, 72) == 0) {
    int pen = 0;
    for (char16_t c : text) {
      if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
          FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) {
        continue;
      }
      const FT_Bitmap& b = face->glyph->bitmap;
      for (unsigned y = 0; y < b.rows; ++y) {
        for (unsigned x = 0; x < b.width; ++x) {
          if (b.buffer[y * b.pitch + x / 8] & (0x80 >> (x % 8))) {
            ink.emplace_back(pen + face->glyph->bitmap_left + static_cast<int>(x), static_cast<int>(y) - face->glyph->bitmap_top);
          }
        }
      }
      pen += static_cast<int>(std::lround(face->glyph->linearHoriAdvance / 65536.0));
    }
  }
  if (face != nullptr) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return ink;
}

TEST_F(SamplePrinterTest, APageScriptPrintsReadableTextOnItsSheetAndAGreyJobInGrey) {
  // "Hello" in DejaVu Sans at an em of 48 pixels, printed through the
  // rendering DLL and drawn by tplxinspect --render at 600 dpi: the whole
  // Letter sheet (5100 x 6600) with the printable area 100 pixels in, the
  // ink of the text FreeType's, and a red square at the printable area's
  // corner. Printed in monochrome (RENDERMODE = GRAYSCALE; drawn at 50 dpi)
  // no pixel has a colour.
  struct Run {
    const char* name;
    const char* devmode;
    const char* dpi;
    int width, height;
    bool grey;
  } runs[] = {{"colour", "", "600", 5100, 6600, false}, {"monochrome", "devmode color 1\n", "50", 425, 550, true}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    const std::string script = Temp(std::string("hello-") + run.name + ".script");
    std::ofstream(script) << run.devmode
                          << "page\n  brush solid #FF0000\n  fill 0 0 10 10\n"
                             "  font face \"DejaVu Sans\" size 48\n  text 300 400 \"Hello\"\nendpage\n";
    const std::string stream = Temp(std::string("hello-") + run.name + ".tplx");
    Outcome printed = Host({"print", "--printer", "TPLX Sample", "--script", script, "--out", stream});
    ASSERT_EQ(printed.status, 0) << printed.output;
    const std::string pages = Temp(std::string("hello-") + run.name);
    const std::string command = Quote(std::string(TPLX_BIN_DIR) + "/tplxinspect") + " --render " + Quote(pages) +
                                " --dpi " + run.dpi + " " + Quote(stream) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Image image = ReadImage(pages + "/page-1.png");
    ASSERT_EQ(image.width, run.width);
    ASSERT_EQ(image.height, run.height);
    int coloured = 0;
    for (uint32_t px : image.picture.pixels) {
      coloured += ((px >> 16) & 0xFF) != (px & 0xFF) || ((px >> 8) & 0xFF) != (px & 0xFF);
    }
    EXPECT_EQ(coloured == 0, run.grey);
    if (run.grey) continue;
    constexpr int kLeft = 100, kTop = 100;  // the printable area's offset on Letter
    EXPECT_EQ(image.At(kLeft, kTop), 0xFF0000u) << "the printable area's corner";
    EXPECT_EQ(image.At(kLeft - 1, kTop), 0xFFFFFFu) << "the margin";
    // The text's ink, around its baseline point on the sheet, against
    // FreeType's.
    const std::vector<std::pair<int, int>> ink = FreeTypeInk(u"Hello", 48);
    ASSERT_GT(ink.size(), 500u);
    const int x0 = kLeft + 300, y0 = kTop + 400;
    std::vector<bool> want(200 * 100, false);
    for (const auto& [x, y] : ink) {
      if (x >= 0 && x < 200 && y + 70 >= 0 && y + 70 < 100) want[static_cast<size_t>(y + 70) * 200 + x] = true;
    }
    int differ = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 200; ++x) differ += want[static_cast<size_t>(y) * 200 + x] != (image.At(x0 + x, y0 + y - 70) != 0xFFFFFF);
    }
    EXPECT_EQ(differ, 0) << "the printed text's ink differs from FreeType's";
  }
}

// The page shown in a window dump: the visible child dialog.
constexpr const char* kShownPage = " style=50000440 ";

// The rectangle of a control in its page's picture: its dumped rectangle
// less the page's, the page's line being the first that holds `page`, the
// control's the first after it that holds `control`.
bool ControlBox(const std::string& dump, const std::string& page, const std::string& control, Box* box) {
  Box p{}, c{};
  size_t at = dump.find(page);
  if (at == std::string::npos || !DumpedRect(dump.substr(at), page, &p) || !DumpedRect(dump.substr(at), control, &c)) {
    return false;
  }
  *box = {c.left - p.left, c.top - p.top, c.right - p.left, c.bottom - p.top};
  return true;
}

TEST_F(SamplePrinterTest, OwnerDrawnButtonsAndListsShowTheirTexts) {
  // The dialog font: 8 points at 96 pixels an inch, an em of 11 pixels.
  constexpr int kEm = 11;
  Outcome o = Prefs({"--step", "dump", "--step", "page 2", "--step", "dump", "--step", "ok", "--images", Temp("texts")});
  ASSERT_EQ(o.status, 0) << o.output;
  const size_t second = o.output.find("window tree:", o.output.find("window tree:") + 1);
  ASSERT_NE(second, std::string::npos) << o.output;
  struct Shown {
    const char* page;     // its line in the dump
    const char* picture;  // its picture
    const char* control;  // the control's line in the dump
    std::u16string text;
  } cases[] = {
      {"\"Basic\"", "page-2-1002.png", " id=3503 ", u"Custom Size..."},
      {"\"Basic\"", "page-2-1002.png", " id=3506 ", u"Print Type..."},
      {"\"Basic\"", "page-2-1002.png", " id=3520 ", u"User Code..."},
      {"\"Basic\"", "page-2-1002.png", " id=2037 ", u"Manage..."},
      {"\"Presets\"", "page-1-1001.png", " id=2002 ", u"Manage..."},
      {"\"Presets\"", "page-1-1001.png", " id=2003 ", u"Change..."},
      // The custom settings list: each entry's name under its cell.
      {"\"Presets\"", "page-1-1001.png", " id=2001 ", u"Standard"},
      {"\"Presets\"", "page-1-1001.png", " id=2001 ", u"Two-sided"},
  };
  for (const Shown& c : cases) {
    SCOPED_TRACE(c.control);
    // The first dump shows the Presets page, the second the Basic page.
    const std::string dump = std::string(c.page) == "\"Basic\"" ? o.output.substr(second) : o.output.substr(0, second);
    Box box{};
    ASSERT_TRUE(ControlBox(dump, kShownPage, c.control, &box)) << dump;
    Image image = ReadImage(Temp("texts") + "/" + c.picture);
    ASSERT_GT(image.width, 0);
    EXPECT_TRUE(ShowsText(image, box, c.text, standin::RealFaceFile(), kEm));
  }
  // And the check: a caption the button does not have is not found.
  Box box{};
  ASSERT_TRUE(ControlBox(o.output.substr(second), kShownPage, " id=3503 ", &box));
  EXPECT_FALSE(ShowsText(ReadImage(Temp("texts") + "/page-2-1002.png"), box, u"User Code...", standin::RealFaceFile(), kEm));
}

TEST_F(SamplePrinterTest, SheetsAndDialogsOpenedFromAPageShowTheirTexts) {
  // The dialog font: 8 points at 96 pixels an inch, an em of 11 pixels.
  constexpr int kEm = 11;
  Outcome change = Prefs({"--step", "click 2003", "--step", "dump", "--step", "cancel", "--step", "ok", "--images",
                          Temp("change")});
  ASSERT_EQ(change.status, 0) << change.output;
  Outcome manage = Prefs({"--step", "click 2002", "--step", "dump", "--step", "cancel", "--step", "ok", "--images",
                          Temp("manage")});
  ASSERT_EQ(manage.status, 0) << manage.output;
  struct Shown {
    const Outcome& run;
    std::string picture;
    const char* dialog;   // its line in the dump
    const char* control;  // the control's line after it
    std::u16string text;
  } cases[] = {
      // The detailed settings sheet opened by Change...: its tabs and its
      // buttons, in the pages' dialog font.
      {change, Temp("change") + "/dialog-1-0.png", "\"TPLX Sample\" style=9", " id=12320 ", u"Edit"},
      {change, Temp("change") + "/dialog-1-0.png", "\"TPLX Sample\" style=9", " id=12320 ", u"Covers and Marks"},
      {change, Temp("change") + "/dialog-1-0.png", "\"TPLX Sample\" style=9", " id=11111 ", u"Store"},
      {change, Temp("change") + "/dialog-1-0.png", "\"TPLX Sample\" style=9", " id=2 ", u"Cancel"},
      {change, Temp("change") + "/dialog-1-0.png", "\"TPLX Sample\" style=9", " id=9 ", u"Help"},
      // The Manage dialog's list: each custom setting's name under its cell.
      {manage, Temp("manage") + "/dialog-1-1007.png", "\"Manage Presets\"", " id=2139 ", u"Standard"},
      {manage, Temp("manage") + "/dialog-1-1007.png", "\"Manage Presets\"", " id=2139 ", u"Two-sided"},
      {manage, Temp("manage") + "/dialog-1-1007.png", "\"Manage Presets\"", " id=2139 ", u"Handout"},
  };
  for (const Shown& c : cases) {
    SCOPED_TRACE(std::string(c.control) + c.picture);
    Image image = ReadImage(c.picture);
    ASSERT_GT(image.width, 0);
    Box box{};
    ASSERT_TRUE(DialogControlBox(c.run.output, c.dialog, c.control, image, &box)) << c.run.output;
    EXPECT_TRUE(ShowsText(image, box, c.text, standin::RealFaceFile(), kEm));
  }
}

// A package file like the sample's in `folder`, whose description says
// the machine prints no colour: a monochrome model of the same family.
// Empty when it cannot be made.
std::string MonochromePackage(const std::string& folder) {
  const std::filesystem::path data = std::string(TPLX_SOURCE_DIR) + "/data";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const char* name : {"package.ini", "ZTAEE172.ini", "ZTAEE1.ksb", "ZTAEE1S0.ksd", "ZTAEE1S1.ksd", "ZTAEE1S2.ksd"}) {
    if (!std::filesystem::copy_file(data / name, std::filesystem::path(folder) / name,
                                    std::filesystem::copy_options::overwrite_existing, ec)) {
      return "";
    }
  }
  std::ifstream in(data / "ZTAEE1.XPD", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string colour = "*OpenUI *XPD_xdmMachineTypeColor: Numeric\n*NumericValue: 0 \"1 1 1 1 0 0 1 1\"\n";
  const size_t at = text.find(colour);
  if (at == std::string::npos) return "";
  text.replace(at, colour.size(), "*OpenUI *XPD_xdmMachineTypeColor: Numeric\n*NumericValue: 0 \"1 0 0 0 0 0 1 1\"\n");
  std::ofstream out(folder + "/ZTAEE1.XPD", std::ios::binary);
  out << text;
  return out ? folder + "/package.ini" : "";
}

// Pixels of a picture's box whose colour is far from any grey.
int SaturatedPixels(const Image& image, const Box& box) {
  int count = 0;
  for (long y = std::max(0L, box.top); y < std::min<long>(image.height, box.bottom); ++y) {
    for (long x = std::max(0L, box.left); x < std::min<long>(image.width, box.right); ++x) {
      const uint32_t c = image.At(static_cast<int>(x), static_cast<int>(y));
      const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
      count += std::max({r, g, b}) - std::min({r, g, b}) >= 96;
    }
  }
  return count;
}

TEST_F(SamplePrinterTest, TheSampleIsAColourMachineAndAMonochromeModelPreviewsInGrey) {
  // The sample's description declares a colour machine; a model whose
  // description declares none is told apart by the constraint DLL and
  // the previews alike. The detailed sheet's Colour Adjustment page
  // draws its sample's colour bars through the adjustments: at
  // Brightness 25 they keep their colours on a colour machine and turn
  // grey on the other (at neutral both show them as they are).
  standin::TempWorld monoWorld;
  const std::string mono = MonochromePackage(monoWorld.root() + "/package");
  ASSERT_FALSE(mono.empty());
  ASSERT_NO_FATAL_FAILURE(samplehost::AddSamplePrinter(monoWorld.root(), mono));
  struct Case {
    const char* name;
    std::string root;
    const char* caps;  // CAPS_COLOR and CAPS_MACHINECOLOR
    bool colourAtBrightness25;
  } cases[] = {
      {"the sample", world_.root(), "1", true},
      {"a monochrome model", monoWorld.root(), "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome caps = hostprocess::RunProgram("tplx-api", "--world", c.root,
                                           {"--printer", "TPLX Sample", "drv-enable", "TPLX Sample", ",", "drv-init",
                                            "1", "19", ",", "drv-caps", "CAPS_COLOR", ",", "drv-caps",
                                            "CAPS_MACHINECOLOR"});
    ASSERT_EQ(caps.status, 0) << caps.output;
    EXPECT_TRUE(Has(caps.output, std::string("(CAPS_COLOR (8)) -> ") + c.caps + "\n")) << caps.output;
    EXPECT_TRUE(Has(caps.output, std::string("(CAPS_MACHINECOLOR (196608)) -> ") + c.caps + "\n")) << caps.output;
    for (const char* brightness : {"0", "25"}) {
      SCOPED_TRACE(brightness);
      const std::string folder = c.root + "/adjust-" + brightness;
      Outcome o = hostprocess::RunProgram(
          "tplxhost", "--root", c.root,
          {"prefs", "--printer", "TPLX Sample", "--step", "click 2003", "--step", "page 3", "--step",
           std::string("type 2263 \"") + brightness + "\"", "--step", "dump", "--step", "cancel", "--step", "ok",
           "--images", folder});
      ASSERT_EQ(o.status, 0) << o.output;
      Image image = ReadImage(folder + "/dialog-1-0.png");
      ASSERT_GT(image.width, 0);
      Box sample{};
      ASSERT_TRUE(DialogControlBox(o.output, "\"TPLX Sample\" style=9", " id=2249 ", image, &sample)) << o.output;
      const int saturated = SaturatedPixels(image, sample);
      if (std::string(brightness) == "0" || c.colourAtBrightness25) {
        EXPECT_GT(saturated, 1000) << "the colour bars in colour";
      } else {
        EXPECT_EQ(saturated, 0) << "the colour bars in grey";
      }
    }
  }
}

// The Manage dialog's Settings box holds more lines than it shows: its
// own bar's track, pressed twice below the thumb, pages down to the last
// line, and the first line leaves the box.
TEST_F(SamplePrinterTest, TheManageDialogsSettingsBoxReachesItsLastLineByItsBar) {
  constexpr int kEm = 11;
  Outcome first = Prefs({"--step", "click 2002", "--step", "dump", "--step", "cancel", "--step", "ok", "--images",
                         Temp("settings-top")});
  ASSERT_EQ(first.status, 0) << first.output;
  Outcome last = Prefs({"--step", "click 2002", "--step", "scroll 2148 pagedown", "--step", "scroll 2148 pagedown",
                        "--step", "dump", "--step", "cancel", "--step", "ok",
                        "--images", Temp("settings-end")});
  ASSERT_EQ(last.status, 0) << last.output;
  // The box's text: its first and last lines.
  ASSERT_TRUE(Has(last.output, "Edit id=2148 \"Paper size: Letter\r\n")) << last.output;
  ASSERT_TRUE(Has(last.output, "\r\nColour balance: Fine\" style=")) << last.output;
  struct Seen {
    const Outcome& run;
    std::string picture;
    std::u16string text;
    bool shown;
  } cases[] = {
      {first, Temp("settings-top") + "/dialog-1-1007.png", u"Paper size: Letter", true},
      {first, Temp("settings-top") + "/dialog-1-1007.png", u"Colour balance: Fine", false},
      {last, Temp("settings-end") + "/dialog-1-1007.png", u"Paper size: Letter", false},
      {last, Temp("settings-end") + "/dialog-1-1007.png", u"Colour balance: Fine", true},
  };
  for (const Seen& c : cases) {
    SCOPED_TRACE(c.picture + " " + std::to_string(c.shown));
    Image image = ReadImage(c.picture);
    ASSERT_GT(image.width, 0);
    Box box{};
    // The dump's line with the box's rectangle is the one its text ends on.
    ASSERT_TRUE(DialogControlBox(c.run.output, "\"Manage Presets\"", "Colour balance: Fine\" style=", image, &box))
        << c.run.output;
    EXPECT_EQ(ShowsText(image, box, c.text, standin::RealFaceFile(), kEm), c.shown);
  }
}

TEST_F(SamplePrinterTest, TheListsOfPicturesShowEachEntrysPictureAndName) {
  // The dialog font: 8 points at 96 pixels an inch, an em of 11 pixels.
  constexpr int kEm = 11;
  // Each list's first entries: the picture in the entry's picture cell
  // (a cell of `cellWidth` x `cellHeight` pixels, down the list or across
  // it) shows a colour of what it stands for (the lines between the pages
  // of a sheet, a bound edge, the frame of an icon or of a page), and the
  // list shows the entries' names. Cells are inset by 3 pixels, clear of
  // the border and the focus rectangle.
  struct Shown {
    const char* name;
    std::vector<std::string> args;  // the prefs run; a dump while the list is up
    const char* picture;
    const char* dialog;  // the dialog's line in the dump; null for a page
    const char* control;
    std::vector<std::u16string> texts;
    int cellWidth, cellHeight;
    bool across;
    int cells;
    uint32_t colour;
  } cases[] = {
      {"pages per sheet",
       {"--set", "xdmFuncSelectNup=1", "--step", "page 3", "--step", "dump", "--step", "ok"},
       "page-3-1003.png", nullptr, " id=2085 ", {u"2 in 1, left to right", u"2 in 1, right to left"},
       77, 78, false, 2, 0x808080},
      {"binding edge",
       {"--set", "dmDuplex=2", "--step", "page 3", "--step", "dump", "--step", "ok"},
       "page-3-1003.png", nullptr, " id=2087 ", {u"Left edge", u"Right edge", u"Top edge"},
       64, 51, false, 3, 0x404040},
      {"user quality sets",
       {"--step", "page 7", "--step", "dump", "--step", "ok"},
       "page-7-1006.png", nullptr, " id=2134 ", {u"User setting 1", u"User setting 4"},
       42, 42, false, 4, 0x000000},
      {"save user settings",
       {"--step", "page 7", "--step", "click 2136", "--step", "dump", "--step", "cancel", "--step", "ok"},
       "dialog-1-1033.png", "\"Save User Settings\"", " id=2457 ", {u"User setting 1", u"User setting 4"},
       42, 42, false, 4, 0x000000},
      {"custom settings", {"--step", "dump", "--step", "ok"},
       "page-1-1001.png", nullptr, " id=2001 ", {u"Standard", u"Handout"}, 108, 86, true, 3, 0x000000},
      {"managed custom settings",
       {"--step", "click 2002", "--step", "dump", "--step", "cancel", "--step", "ok"},
       "dialog-1-1007.png", "\"Manage Presets\"", " id=2139 ", {u"Standard", u"Two-sided", u"Handout"}, 108, 86,
       true, 3, 0x000000},
  };
  for (const Shown& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = Temp(std::string("lists-") + c.picture);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--images", folder});
    Outcome o = Prefs(args);
    ASSERT_EQ(o.status, 0) << o.output;
    Image image = ReadImage(folder + "/" + c.picture);
    ASSERT_GT(image.width, 0);
    Box box{};
    ASSERT_TRUE(c.dialog != nullptr ? DialogControlBox(o.output, c.dialog, c.control, image, &box)
                                    : ControlBox(o.output, kShownPage, c.control, &box))
        << o.output;
    for (const std::u16string& text : c.texts) {
      EXPECT_TRUE(ShowsText(image, box, text, standin::RealFaceFile(), kEm)) << std::string(text.begin(), text.end());
    }
    for (int n = 0; n < c.cells; ++n) {
      const int left = static_cast<int>(box.left) + 1 + (c.across ? n * c.cellWidth : 0);
      const int top = static_cast<int>(box.top) + 1 + (c.across ? 0 : n * c.cellHeight);
      int shown = 0;
      for (int y = top + 3; y < top + c.cellHeight - 3 && y < box.bottom; ++y) {
        for (int x = left + 3; x < left + c.cellWidth - 3 && x < box.right; ++x) shown += image.At(x, y) == c.colour;
      }
      EXPECT_GE(shown, 30) << "entry " << n << "'s picture";
    }
  }
}

TEST_F(SamplePrinterTest, TheTenthUserPaperSizeIsReachedByScrollingItsList) {
  // User Paper Sizes' list holds ten sizes and shows three whole rows of
  // 16 pixels beside its bar: three presses on the bar's track below the
  // thumb bring the last page into view, and a click on its third row
  // chooses the tenth size. The picture shows the bar, its arrows black.
  Outcome o = Prefs({"--step", "page 2", "--step", "click 3504", "--step", "scroll 2364 pagedown", "--step",
                     "scroll 2364 pagedown", "--step", "scroll 2364 pagedown", "--step", "dump", "--step",
                     "click 2364 at 10,40", "--step", "lists", "--step", "cancel", "--step", "cancel", "--images",
                     Temp("usersizes")});
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
  EXPECT_TRUE(Has(o.output, "ListBox id=2364 entries=10 selected=9 ")) << o.output;
  const Image image = ReadImage(Temp("usersizes") + "/dialog-1-1017.png");
  ASSERT_GT(image.width, 0);
  Box list{};
  ASSERT_TRUE(DialogControlBox(o.output, "\"Custom Size\"", " id=2364 ", image, &list)) << o.output;
  int ink = 0;
  for (long y = list.top; y < list.bottom; ++y) {
    for (long x = list.right - 18; x < list.right; ++x) ink += image.At(static_cast<int>(x), static_cast<int>(y)) == 0;
  }
  EXPECT_GE(ink, 10) << "the bar's arrows";
}

TEST_F(SamplePrinterTest, SpinsSitBesideTheirFieldsAndShowTheirArrows) {
  Outcome o = Prefs({"--step", "page 2", "--step", "click 3503", "--step", "dump", "--step", "cancel", "--step", "ok",
                     "--images", Temp("spins")});
  ASSERT_EQ(o.status, 0) << o.output;
  const Image image = ReadImage(Temp("spins") + "/dialog-1-1041.png");
  ASSERT_GT(image.width, 0);
  constexpr const char* kDialog = "\"Custom Size Entry\"";
  struct Spin {
    const char* spin;
    const char* field;
  } cases[] = {{" id=2682 ", " id=2685 "}, {" id=2689 ", " id=2692 "}};
  for (const Spin& c : cases) {
    SCOPED_TRACE(c.spin);
    Box spin{}, field{};
    ASSERT_TRUE(DialogControlBox(o.output, kDialog, c.spin, image, &spin)) << o.output;
    ASSERT_TRUE(DialogControlBox(o.output, kDialog, c.field, image, &field)) << o.output;
    // Against the field's right edge, as high as the field.
    EXPECT_EQ(spin.left, field.right);
    EXPECT_EQ(spin.top, field.top);
    EXPECT_EQ(spin.bottom, field.bottom);
    EXPECT_LT(spin.right - spin.left, 20);
    // An arrow glyph, black, in each half.
    const long middle = (spin.top + spin.bottom) / 2;
    auto glyph = [&](long top, long bottom) {
      for (long y = top; y < bottom; ++y) {
        for (long x = spin.left; x < spin.right; ++x) {
          if (image.At(static_cast<int>(x), static_cast<int>(y)) == 0x000000) return true;
        }
      }
      return false;
    };
    EXPECT_TRUE(glyph(spin.top, middle));
    EXPECT_TRUE(glyph(middle, spin.bottom));
  }
}

TEST_F(SamplePrinterTest, ThePrinterOptionsListsDrawTheirCheckBoxesAndFeedPictures) {
  Outcome o = Host({"props", "--printer", "TPLX Sample", "--step", "select 2164 1", "--step", "page 1", "--step", "dump",
                    "--step", "ok", "--images", Temp("options")});
  ASSERT_EQ(o.status, 0) << o.output;
  const Image image = ReadImage(Temp("options") + "/page-1-1011.png");
  ASSERT_GT(image.width, 0);
  // The installable options: entries of 16 pixels inside the list's border,
  // the second (the single paper tray, just installed) checked. Inside its
  // box (clear of the box's frame and of the focus rectangle) a checked
  // entry shows the black of its tick, an unchecked one none.
  constexpr int kEntry = 16;
  Box list{};
  ASSERT_TRUE(ControlBox(o.output, kShownPage, " id=2164 ", &list)) << o.output;
  auto tickPixels = [&](int entry) {
    int black = 0;
    const int top = static_cast<int>(list.top) + 1 + entry * kEntry;
    for (int y = top + 3; y <= top + 11; ++y) {
      for (int x = static_cast<int>(list.left) + 4; x <= static_cast<int>(list.left) + 12; ++x) {
        if (image.At(x, y) == 0x000000) ++black;
      }
    }
    return black;
  };
  EXPECT_EQ(tickPixels(0), 0);
  EXPECT_GT(tickPixels(1), 10);
  EXPECT_EQ(tickPixels(2), 0);
  // The tray list's feed column: each tray's row shows the feed picture
  // (a 16-pixel square of its own colour).
  constexpr uint32_t kFeedColour = 0x2060A0;
  Box trays{};
  ASSERT_TRUE(ControlBox(o.output, kShownPage, " id=2166 ", &trays)) << o.output;
  int feed = 0;
  for (int y = static_cast<int>(trays.top); y < static_cast<int>(trays.bottom); ++y) {
    for (int x = static_cast<int>(trays.left); x < static_cast<int>(trays.right); ++x) feed += image.At(x, y) == kFeedColour;
  }
  EXPECT_GE(feed, 2 * 14 * 14);
}

TEST_F(SamplePrinterTest, TrayStatusLinesDrawnAsTheirPageIsShownStayInItsPicture) {
  // The initial settings page, shown in place of the Presets page: the
  // driver draws its tray lines while the page is being shown, before the
  // sheet and the page paint their backgrounds over the place.
  constexpr int kEm = 11;
  Outcome o = Prefs({"--step", "page 8", "--step", "dump", "--step", "ok", "--images", Temp("trays")});
  ASSERT_EQ(o.status, 0) << o.output;
  const Image image = ReadImage(Temp("trays") + "/page-8-1010.png");
  ASSERT_GT(image.width, 0);
  struct Line {
    const char* control;
    std::u16string text;
  } cases[] = {
      {" id=2410 ", u"Tray 1"},
      {" id=2412 ", u"Tray 2"},
      {" id=2413 ", u"Tray 3"},
      {" id=2411 ", u"Bypass Tray"},
  };
  for (const Line& c : cases) {
    SCOPED_TRACE(c.control);
    Box box{};
    ASSERT_TRUE(ControlBox(o.output, kShownPage, c.control, &box)) << o.output;
    // The text starts at the line's left edge: the faint left column of its
    // first glyph lies outside the line (clipped), so the search starts a
    // pixel further left.
    box.left -= 1;
    EXPECT_TRUE(ShowsText(image, box, c.text, standin::RealFaceFile(), kEm));
  }
}

TEST_F(SamplePrinterTest, EachDialogOpenedIsPicturedAndEveryPageHasOneSize) {
  Outcome o = Prefs({"--step", "page 2", "--step", "click 3503", "--step", "ok", "--step", "click 3520", "--step",
                     "cancel", "--step", "ok", "--images", Temp("dialogs")});
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(Has(o.output, "dialog pictures:")) << o.output;
  // The custom size dialog, then the user code dialog, as they closed.
  Image custom = ReadImage(Temp("dialogs") + "/dialog-1-1041.png");
  EXPECT_GT(custom.width, 100);
  int second = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Temp("dialogs"))) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("dialog-2-") && ReadImage(entry.path().string()).width > 100) ++second;
  }
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(std::filesystem::exists(Temp("dialogs") + "/dialog-3-0.png"));
  // The Presets page, shown before the larger Basic page, has its size.
  Image presets = ReadImage(Temp("dialogs") + "/page-1-1001.png");
  Image basic = ReadImage(Temp("dialogs") + "/page-2-1002.png");
  EXPECT_EQ(presets.width, basic.width);
  EXPECT_EQ(presets.height, basic.height);
  // A second run that shows the Presets page alone gives it the same size.
  ASSERT_EQ(Prefs({"--step", "ok", "--images", Temp("alone")}).status, 0);
  Image alone = ReadImage(Temp("alone") + "/page-1-1001.png");
  EXPECT_EQ(alone.width, presets.width);
  EXPECT_EQ(alone.height, presets.height);
}

TEST_F(SamplePrinterTest, ANewPrinterHoldsThePackagesDefaultCustomSettings) {
  EXPECT_EQ(PresetListValue("Count"), "3");
  // The model's chapter limits, not 0, are what the first save records.
  EXPECT_EQ(PresetListValue("ChapterMax"), "20");
  EXPECT_EQ(PresetListValue("ChapterTrayMax"), "2");
  const char* names[] = {"Standard", "Two-sided", "Handout"};
  for (int n = 0; n < 3; ++n) {
    std::string key = "PresetList" + std::to_string(n);
    EXPECT_EQ(PresetListValue(key + "Name"), names[n]);
    std::string file = PresetListValue(key);
    std::string text = ReadWorldFile(file);
    ASSERT_FALSE(text.empty()) << key << " " << file;
    // The copy is the printer's own settings file: its section is the
    // printer, and only the last is marked read-only.
    EXPECT_TRUE(Has(text, "[TPLX Sample]")) << file;
    EXPECT_EQ(Has(text, "\nReadonly=1"), n == 2) << file;
  }
  EXPECT_TRUE(Has(ReadWorldFile(PresetListValue("PresetList1")), "\nxdmFuncSelectDuplex=1")) << names[1];

  // Choosing one on the preset tab loads it.
  Outcome chosen = Prefs({"--step", "select 2001 2", "--step", "ok"});
  ASSERT_EQ(chosen.status, 0) << chosen.output;
  EXPECT_TRUE(Has(chosen.output, "\n  xdmPresetNo 2\n")) << chosen.output;
  EXPECT_TRUE(Has(chosen.output, "\n  xdmFuncSelectNup 1\n")) << chosen.output;
  EXPECT_TRUE(Has(chosen.output, "\n  xdmFuncSelectDuplex 1\n")) << chosen.output;
}

// The sample printer on a Japanese machine (ANSI code page 932, user
// language Japanese), set before the package is installed.
class SampleJapaneseWorldTest : public SamplePrinterTest {
 protected:
  void SetUp() override {
    samplehost::MakeJapaneseMachine(world_.root());
    SamplePrinterTest::SetUp();
  }
};

// The stamp list the printer's settings file receives names the stamps in
// Japanese, in the machine's code page; the printed texts stay.
TEST_F(SampleJapaneseWorldTest, TheStampListNamesTheStampsInJapanese) {
  const std::string ini = "_tplx/ZTAEE170.ini";
  struct Stamp {
    const char* section;
    const char* key;
    const char* ansi;  // code page 932
    const char* shown;
  };
  const Stamp stamps[] = {
      {"Stamp0jp", "wdmWmCharName", "\x8b\x40\x96\xa7", "機密"},
      {"Stamp5jp", "wdmWmCharName", "\x8f\xb3\x94\x46\x8d\xcf\x82\xdd", "承認済み"},
      {"Stamp6jp", "wdmWmImageName", "\x83\x8c\x83\x5e\x81\x5b\x83\x77\x83\x62\x83\x68", "レターヘッド"},
      {"Stamp0jp", "wdmWmChar", "CONFIDENTIAL", "the printed text"},
      {"Stamp6jp", "wdmWmChar", "", "the overlay's text: none"},
      {"Stamp6jp", "wdmWmCharName", "", "the overlay's text name: none"},
  };
  EXPECT_EQ(IniValue(world_.root(), ini, "jp", "StampCount"), "7");
  for (const Stamp& s : stamps) EXPECT_EQ(IniValue(world_.root(), ini, s.section, s.key), s.ansi) << s.shown;
}

// The Japanese basic page draws its labels and captions in the Japanese
// face, glyph for glyph.
TEST_F(SampleJapaneseWorldTest, TheBasicPageShowsItsLabelsInJapaneseGlyphs) {
  constexpr int kEm = 11;
  Outcome o = Prefs({"--step", "page 2", "--step", "dump", "--step", "ok", "--images", Temp("jp")});
  ASSERT_EQ(o.status, 0) << o.output;
  Image image = ReadImage(Temp("jp") + "/page-2-1002.png");
  ASSERT_GT(image.width, 0);
  const char* face = standin::RealFaceFile(standin::RealFaceId::IpaPGothic);
  struct Shown {
    const char* control;
    std::u16string text;
  } cases[] = {
      {" id=2007 ", u"トレイ自動選択"},       // the paper source's entry, in its field
      {" id=3503 ", u"カスタムサイズ..."},    // an owner-drawn button's caption
      {" id=3520 ", u"ユーザーコード..."},
  };
  const size_t at = o.output.find("window tree:");
  ASSERT_NE(at, std::string::npos);
  for (const Shown& c : cases) {
    SCOPED_TRACE(c.control);
    Box box{};
    ASSERT_TRUE(ControlBox(o.output.substr(at), kShownPage, c.control, &box)) << o.output;
    EXPECT_TRUE(ShowsText(image, box, c.text, face, kEm));
  }
  // The label above the paper source: the page's first static.
  Box label{};
  ASSERT_TRUE(ControlBox(o.output.substr(at), kShownPage, " Static id=-1 ", &label));
  EXPECT_TRUE(ShowsText(image, label, u"給紙方法", face, kEm));
}

TEST_F(SampleJapaneseWorldTest, ThePackagesCustomSettingsAreListedWithTheirJapaneseNames) {
  // The settings file holds the names in the machine's code page.
  struct Preset {
    const char* ansi;  // code page 932
    const char* shown;
  };
  const Preset presets[] = {{"\x95\x57\x8f\x80", "標準"},
                            {"\x97\xbc\x96\xca", "両面"},
                            {"\x94\x7a\x95\x7a\x8e\x91\x97\xbf", "配布資料"}};
  EXPECT_EQ(PresetListValue("Count"), "3");
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(PresetListValue("PresetList" + std::to_string(n) + "Name"), presets[n].ansi) << presets[n].shown;
  }

  // Both sheets list them, the basic page's combo showing the default.
  Outcome basic = Prefs({"--step", "page 2", "--step", "lists"});
  ASSERT_EQ(basic.status, 0) << basic.output;
  EXPECT_TRUE(Has(basic.output, "ComboBox id=2036 entries=3 selected=0 \"" + std::string(presets[0].shown) + "\""))
      << basic.output;
  Outcome tab = Prefs({"--step", "lists"});
  ASSERT_EQ(tab.status, 0) << tab.output;
  EXPECT_TRUE(Has(tab.output, "ListBox id=2001 entries=3 selected=0 ")) << tab.output;

  // The read-only one carries the settings of its Japanese section.
  Outcome chosen = Prefs({"--step", "select 2001 2", "--step", "ok"});
  ASSERT_EQ(chosen.status, 0) << chosen.output;
  EXPECT_TRUE(Has(chosen.output, "\n  xdmFuncSelectNup 1\n")) << chosen.output;
  EXPECT_TRUE(Has(chosen.output, "\n  xdmFuncSelectDuplex 1\n")) << chosen.output;
}

// Locking the resolution, as an administrator does it (printer properties,
// page 4, Limitations..., "Lock the resolution" ticked, 1200 dpi, OK),
// asks with its text whether to lock; a preset chosen in the preferences
// under that lock asks with its text, and OK and Cancel do what it says.
// Each message in the machine's language.
struct LockTexts {
  const char* confirm;
  const char* preset;
};
constexpr LockTexts kEnglishLockTexts = {
    "The settings ticked here will be locked: every user of this printer prints with the values chosen here "
    "and cannot change them. Click OK to lock them, or Cancel to go back and change your choice.",
    "The resolution is locked by the administrator: jobs print at the locked resolution, not at the one this "
    "preset was saved with. Click OK to use this preset's other settings; the preset is then no longer shown as "
    "chosen, because its settings were changed. Click Cancel to keep the settings you had."};
constexpr LockTexts kJapaneseLockTexts = {
    "ここでチェックした設定がロックされます。このプリンターのすべてのユーザーはここで選んだ値で印刷し、変更で"
    "きなくなります。ロックする場合は [OK] を、戻って選択を変更する場合は [キャンセル] をクリックしてください。",
    "解像度は管理者によって固定されています。印刷は、このお気に入りに保存された解像度ではなく、固定された解像度で"
    "行われます。[OK] をクリックすると、このお気に入りのその他の設定を使用します。設定が変更されるため、お気に入り"
    "は選択されていない状態になります。[キャンセル] をクリックすると、元の設定のままになります。"};

void ExpectLockMessages(const std::function<Outcome(const std::vector<std::string>&)>& host, const LockTexts& texts) {
  Outcome lock = host({"props", "--printer", "TPLX Sample", "--step", "page 4", "--step", "click 3517", "--step",
                       "click 3147", "--step", "select 3148 \"1200 dpi\"", "--step", "ok", "--step", "ok"});
  ASSERT_EQ(lock.status, 0) << lock.output;
  EXPECT_TRUE(Has(lock.output, std::string("text \"") + texts.confirm + "\", style 0x00000031, answered IDOK"))
      << lock.output;
  EXPECT_TRUE(Has(lock.output, "\"LockResolutionBoth\": type 3, 2 bytes: 00 00 -> type 3, 2 bytes: 04 00"))
      << lock.output;
  // The custom setting "Two-sided" chosen at 1200 dpi: OK takes its
  // two-sided at the locked 1200 dpi, which the jobs print at, and leaves
  // no custom setting chosen; Cancel keeps "Standard", one-sided, at 1200
  // dpi.
  struct Case {
    const char* answer;
    const char* answered;
    std::vector<std::string> lines;
  } cases[] = {
      {"OK",
       "IDOK (1, scripted)",
       {"ListBox id=2001 entries=3 selected=-1 \"\"", "\n  dmPrintQuality 1200\n", "\n  xdmDstResolutionW 1200\n",
        "\n  xdmDstResolutionH 1200\n", "\n  xdmPresetNo -1\n", "\n  xdmFuncSelectDuplex 1\n"}},
      {"CANCEL",
       "IDCANCEL (2, scripted)",
       {"ListBox id=2001 entries=3 selected=0 ", "\n  dmPrintQuality 1200\n", "\n  xdmDstResolutionW 1200\n",
        "\n  xdmDstResolutionH 1200\n", "\n  xdmPresetNo 0\n", "\n  xdmFuncSelectDuplex 0\n"}},
  };
  for (const Case& c : cases) {
    Outcome preset = host({"prefs", "--printer", "TPLX Sample", "--set", "dmPrintQuality=1200", "--set",
                           "dmYResolution=1200", "--step", std::string("answer ") + c.answer, "--step",
                           "select 2001 1", "--step", "lists", "--step", "ok"});
    ASSERT_EQ(preset.status, 0) << preset.output;
    EXPECT_TRUE(Has(preset.output, std::string("text \"") + texts.preset + "\", style 0x00000031, answered " +
                                       c.answered))
        << preset.output;
    for (const std::string& line : c.lines) EXPECT_TRUE(Has(preset.output, line)) << c.answer << line << preset.output;
  }
}

TEST_F(SamplePrinterTest, LockingTheResolutionAndAPresetUnderTheLockSayWhy) {
  ExpectLockMessages([this](const std::vector<std::string>& args) { return Host(args); }, kEnglishLockTexts);
}

TEST_F(SampleJapaneseWorldTest, LockingTheResolutionAndAPresetUnderTheLockSayWhyInJapanese) {
  ExpectLockMessages([this](const std::vector<std::string>& args) { return Host(args); }, kJapaneseLockTexts);
}

// The resolution lock holds on every job: with no lock a job prints at the
// resolution its DEVMODE asks; locked at 1200 dpi (or 600 dpi) in the
// printer properties, a job whose DEVMODE asks the other prints at the
// locked one. A lock stored by an earlier build as its dots (1200, B0 04)
// holds as the same lock.
TEST_F(SamplePrinterTest, TheResolutionLockHoldsOnEveryJob) {
  const std::string script = std::string(TPLX_SOURCE_DIR) + "/data/samples/two_pages.script";
  for (const char* dpi : {"600", "1200"}) {
    Outcome saved = Prefs({"--set", std::string("dmPrintQuality=") + dpi, "--set", std::string("dmYResolution=") + dpi,
                           "--step", "ok", "--out", Temp(std::string(dpi) + ".dm")});
    ASSERT_EQ(saved.status, 0) << saved.output;
  }
  const std::vector<std::string> lock1200 = {"page 4", "click 3517", "click 3147", "select 3148 \"1200 dpi\"", "ok",
                                             "ok"};
  const std::vector<std::string> lock600 = {"page 4", "click 3517", "select 3148 \"600 dpi\"", "ok", "ok"};
  struct Case {
    const char* name;
    std::vector<std::string> lockSteps;
    const char* storedLock;
    const char* devmode;
    const char* printed;
  } cases[] = {
      {"no lock, 600 asked", {}, nullptr, "600.dm", "xres=600 yres=600"},
      {"no lock, 1200 asked", {}, nullptr, "1200.dm", "xres=1200 yres=1200"},
      {"locked at 1200, 600 asked", lock1200, "04 00", "600.dm", "xres=1200 yres=1200"},
      {"locked at 1200, 1200 asked", {}, nullptr, "1200.dm", "xres=1200 yres=1200"},
      {"locked at 600, 1200 asked", lock600, "03 00", "1200.dm", "xres=600 yres=600"},
  };
  for (const Case& c : cases) {
    if (!c.lockSteps.empty()) {
      std::vector<std::string> args = {"props", "--printer", "TPLX Sample"};
      for (const std::string& step : c.lockSteps) args.insert(args.end(), {"--step", step});
      Outcome lock = Host(args);
      ASSERT_EQ(lock.status, 0) << c.name << "\n" << lock.output;
      EXPECT_TRUE(std::regex_search(lock.output, std::regex(std::string("\"LockResolutionBoth\": .* -> type 3, 2 bytes: ") +
                                                             c.storedLock + "\n")))
          << c.name << "\n" << lock.output;
    }
    Outcome printed = Host({"print", "--printer", "TPLX Sample", "--script", script, "--devmode", Temp(c.devmode), "--show"});
    ASSERT_EQ(printed.status, 0) << c.name << "\n" << printed.output;
    EXPECT_TRUE(Has(printed.output, c.printed)) << c.name << "\n" << printed.output;
  }
  // The lock an earlier build stored as 1200 dots.
  Outcome old = Host({"data", "set", "TPLX Sample", "LockResolutionBoth", "--type", "binary", "B0", "04"});
  ASSERT_EQ(old.status, 0) << old.output;
  Outcome printed = Host({"print", "--printer", "TPLX Sample", "--script", script, "--devmode", Temp("600.dm"), "--show"});
  ASSERT_EQ(printed.status, 0) << printed.output;
  EXPECT_TRUE(Has(printed.output, "xres=1200 yres=1200")) << printed.output;
}

// On a Japanese machine the labels of the device sheet's fields and of the
// text stamp dialog, and a tray's media and lock choices, are Japanese.
TEST_F(SampleJapaneseWorldTest, TheFieldsLabelsAndTrayChoicesAreJapanese) {
  struct Case {
    const char* command;
    std::vector<std::string> steps;
    std::vector<std::string> texts;
  } cases[] = {
      {"props", {"page 2", "dump"}, {"Static id=-1 \"ユーザーコード\""}},
      {"props", {"page 3", "dump"}, {"Static id=-1 \"排紙トレイ1の名前\"", "Static id=-1 \"排紙トレイ9の名前\""}},
      {"prefs", {"page 3", "click 2091", "dump"}, {"Static id=-1 \"スタンプ名\"", "Static id=-1 \"スタンプ文字列\""}},
      {"prefs",
       {"page 2", "click 3503", "dump"},
       {"Static id=2688 \"長さ（148～600）\"", "Static id=2695 \"幅（90～305）\"", "Static id=-1 \"給紙方法\""}},
      {"prefs",
       {"page 2", "click 3504", "dump"},
       {"Static id=-1 \"ユーザー用紙サイズ\"", "Static id=-1 \"名前\""}},
      {"prefs", {"page 2", "click 3506", "dump"}, {"Static id=-1 \"ユーザーID\"", "Static id=-1 \"課金コード\""}},
      {"prefs",
       {"page 5", "click 3514", "dump"},
       {"Static id=-1 \"ページ\"", "Static id=-1 \"種類\"", "Static id=-1 \"給紙方法\"", "Static id=-1 \"番号\""}},
      {"props", {"page 4", "click 3519", "dump"}, {"Static id=-1 \"ユーザー名\"", "Static id=-1 \"パスワード\""}},
      {"props",
       {"page 1", "lvselect class=SysListView32 1", "select 2170 7", "lists", "dump"},
       {"ComboBox id=2170 entries=12 selected=7 \"封筒\"", "Button id=2551 \"トレイロック\""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {c.command, "--printer", "TPLX Sample"};
    for (const std::string& step : c.steps) args.insert(args.end(), {"--step", step});
    args.insert(args.end(), {"--step", "cancel"});
    Outcome o = Host(args);
    ASSERT_EQ(o.status, 0) << o.output;
    for (const std::string& text : c.texts) EXPECT_TRUE(Has(o.output, text)) << text << "\n" << o.output;
  }
}

TEST_F(SamplePrinterTest, ACustomSettingIsStoredChosenAndDeleted) {
  // The detailed sheet opens on the default custom setting (its file is
  // read without a message); chapters are switched on there and stored
  // under a new name.
  Outcome stored = Prefs({"--step", "click 2003", "--step", "page 2", "--step", "check 2726 on", "--step",
                          "key 11111 SPACE", "--step", "type 2452 \"Draft\"", "--step", "ok", "--step", "cancel",
                          "--step", "ok"});
  ASSERT_EQ(stored.status, 0) << stored.output;
  EXPECT_TRUE(Has(stored.output, "message boxes: none")) << stored.output;
  EXPECT_TRUE(Has(stored.output, "\n  xdmPresetNo 3\n")) << stored.output;
  EXPECT_EQ(PresetListValue("Count"), "4");
  EXPECT_EQ(PresetListValue("PresetList3Name"), "Draft");
  std::string file = PresetListValue("PresetList3");
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(Has(ReadWorldFile(file), "\nxdmFuncSelectChapter=1")) << file;
  // The new file is one line with its key count and the settings in which
  // it differs from the DEVMODE the session started from, chapters among
  // them; --full would list every key.
  EXPECT_TRUE(Has(stored.output, "  + " + file + ": a new file of ")) << stored.output;
  EXPECT_TRUE(Has(stored.output, " of them unlike the DEVMODE the session started from:\n")) << stored.output;
  EXPECT_TRUE(Has(stored.output, "    [TPLX Sample] xdmFuncSelectChapter: \"1\" (the DEVMODE has 0)\n")) << stored.output;
  size_t keyLines = 0;
  for (size_t at = stored.output.find("\n    ["); at != std::string::npos; at = stored.output.find("\n    [", at + 1)) {
    ++keyLines;
  }
  EXPECT_LT(keyLines, 40u) << stored.output;

  // The fourth custom setting lies past the Manage list's three cells: a
  // press on its bar's right arrow brings its name into view, whole, and
  // the first out of it.
  Outcome scrolled = Prefs({"--step", "click 2002", "--step", "scroll 2139 right", "--step", "dump", "--step",
                            "cancel", "--step", "ok", "--images", Temp("fourth")});
  ASSERT_EQ(scrolled.status, 0) << scrolled.output;
  const Image image = ReadImage(Temp("fourth") + "/dialog-1-1007.png");
  ASSERT_GT(image.width, 0);
  Box box{};
  ASSERT_TRUE(DialogControlBox(scrolled.output, "\"Manage Presets\"", " id=2139 ", image, &box)) << scrolled.output;
  EXPECT_TRUE(ShowsText(image, box, u"Draft", standin::RealFaceFile(), 11));
  EXPECT_FALSE(ShowsText(image, box, u"Standard", standin::RealFaceFile(), 11));

  Outcome chosen = Prefs({"--step", "select 2001 3", "--step", "ok"});
  ASSERT_EQ(chosen.status, 0) << chosen.output;
  EXPECT_TRUE(Has(chosen.output, "\n  xdmPresetNo 3\n")) << chosen.output;
  EXPECT_TRUE(Has(chosen.output, "\n  xdmFuncSelectChapter 1\n")) << chosen.output;

  Outcome deleted = Prefs({"--step", "click 2002", "--step", "select 2139 3", "--step", "answer OK", "--step",
                           "click 2140", "--step", "ok", "--step", "ok"});
  ASSERT_EQ(deleted.status, 0) << deleted.output;
  EXPECT_EQ(PresetListValue("Count"), "3");
  EXPECT_TRUE(std::filesystem::exists(WorldFile(file))) << file;

  // The read-only custom setting's name cannot be stored over.
  Outcome refused = Prefs({"--step", "click 2003", "--step", "key 11111 SPACE", "--step", "type 2452 \"Handout\"",
                           "--step", "ok"});
  EXPECT_TRUE(Has(refused.output, "text \"This name or file cannot be used: the preset or file is read-only"))
      << refused.output;
  EXPECT_EQ(PresetListValue("Count"), "3");
}

// The pages-per-sheet and binding-edge lists hold the description's
// upright options; on a landscape page the items map their values to the
// turned pictures' codes. A value asked for is taken, an entry chosen
// stores its value, and the job says both, on either page (a landscape
// page dropped the N-up type, stored the binding edge's code, 6330, as
// 186, and printed neither).
TEST_F(SamplePrinterTest, OnALandscapePageTheLayoutListsKeepTheirValues) {
  const std::string script = std::string(TPLX_SOURCE_DIR) + "/data/samples/two_pages.script";
  for (const char* orientation : {"1", "2"}) {
    SCOPED_TRACE(orientation);
    Outcome o = Prefs({"--set", "xdmFuncSelectNup=1", "--set", "dmDuplex=2", "--set",
                       std::string("dmOrientation=") + orientation, "--set", "xdmNUPType=2", "--step", "page 3",
                       "--step", "select 2087 1", "--step", "ok", "--out", Temp("layout.dm")});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "  xdmNUPType 2: taken\n")) << o.output;
    EXPECT_TRUE(Has(o.output, "  xdmDuplexType: 3 -> 2\n")) << o.output;
    Outcome printed =
        Host({"print", "--printer", "TPLX Sample", "--script", script, "--devmode", Temp("layout.dm"), "--show"});
    ASSERT_EQ(printed.status, 0) << printed.output;
    EXPECT_TRUE(Has(printed.output, "\"@PJL SET NUP = 2IN1P2 \"")) << printed.output;
    EXPECT_TRUE(Has(printed.output, "\"@PJL SET BINDING = RIGHT \"")) << printed.output;
  }
}

// What was asked for on the command line comes back taken, changed or
// dropped, each named; no line names an item by its number; what changes
// no setting (the call's status bytes, the driver's checks of its right to
// write printer data) shows only with --full.
TEST_F(SamplePrinterTest, TheReportSaysWhatTheDriverDidWithEachValueAsked) {
  ASSERT_EQ(Host({"user", "bob"}).status, 0);
  Outcome o = Prefs({"--set", "xdmFuncSelectBooklet=1", "--set", "xdmFuncSelectPoster=1", "--set", "dmCopies=3",
                     "--set", "60=1", "--step", "ok"});
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(Has(o.output, "asked for, and what the driver did:\n"
                            "  xdmFuncSelectBooklet 1: dropped (kept 0)\n"
                            "  xdmFuncSelectPoster 1: dropped (kept 0)\n"
                            "  dmCopies 3: taken\n"
                            "  xdmFuncSelectWaterMark 1: taken\n"))
      << o.output;
  EXPECT_FALSE(std::regex_search(o.output, std::regex("\\bitem[0-9]+\\b"))) << o.output;
  // The status bytes the driver sets from each call and its checks of the
  // right to write printer data (the bidi flag written back, refused to a
  // plain user) change no setting: the report leaves them out, --full
  // lists them marked, each refused check on a line of its own.
  const std::string changes = o.output.substr(o.output.find("changed settings:\n"));
  EXPECT_EQ(changes,
            "changed settings:\n DEVMODE (the printer's default to the output):\n  dmCopies: 1 -> 3\n"
            "  xdmFuncSelectWaterMark: 0 -> 1\n  xdmWmKind: 0 -> 1\n")
      << o.output;
  Outcome full = Prefs({"--set", "xdmFuncSelectBooklet=1", "--set", "xdmFuncSelectPoster=1", "--set", "dmCopies=3",
                        "--set", "60=1", "--full", "--step", "ok"});
  EXPECT_TRUE(Has(full.output, "  xdmCallSrc: 1 -> 0 (who called, set by the driver on every call)\n")) << full.output;
  EXPECT_TRUE(Has(full.output, "  xdmAdmin: 1 -> 0 (whether the caller is an administrator, set by the driver on "
                               "every call)\n"))
      << full.output;
  const std::string check = "  printer data \"TPLX Sample\" \"BidiFlag\": ERROR_ACCESS_DENIED (5) (the driver's check "
                            "whether this user may write the printer's data)\n";
  EXPECT_TRUE(Has(full.output, " writes the stand-in refused:\n" + check)) << full.output;
  EXPECT_FALSE(Has(full.output, "times (--full lists each)")) << full.output;
}

// A DEVMODE saved by the preferences is what a print starts from; a file
// that is no DEVMODE is refused with why. DM_UPDATE by an administrator
// makes the output the printer's default, which the next print takes; a
// plain user's is refused.
TEST_F(SamplePrinterTest, APrintStartsFromTheDevmodeChosen) {
  const std::string script = std::string(TPLX_SOURCE_DIR) + "/data/samples/two_pages.script";
  Outcome saved = Prefs({"--set", "dmCopies=3", "--set", "dmOrientation=2", "--step", "ok", "--out", Temp("chosen.dm")});
  ASSERT_EQ(saved.status, 0) << saved.output;
  Outcome printed = Host({"print", "--printer", "TPLX Sample", "--script", script, "--devmode", Temp("chosen.dm"), "--show"});
  ASSERT_EQ(printed.status, 0) << printed.output;
  EXPECT_TRUE(Has(printed.output, "\"@PJL SET COPIES = 3 \"")) << printed.output;
  EXPECT_TRUE(Has(printed.output, "\"@PJL SET ORIENTATION = LANDSCAPE \"")) << printed.output;

  {
    std::ofstream(Temp("empty.dm"), std::ios::binary);
    std::ofstream(Temp("text.dm"), std::ios::binary) << std::string(400, 'a');
    std::ifstream in(Temp("chosen.dm"), std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(Temp("cut.dm"), std::ios::binary) << whole.substr(0, whole.size() - 1);
  }
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"empty.dm", "is not a DEVMODE: 0 bytes, a DEVMODE has at least 76"},
      {"text.dm", "is not a DEVMODE: its dmSize 24929 is no DEVMODE's"},
      {"cut.dm", "is not its size of"},
      {"missing.dm", "cannot read"},
      {"", "cannot read"},
  };
  for (const Case& c : cases) {
    std::string path = c.file[0] != 0 ? Temp(c.file) : world_.root();
    Outcome refused = Host({"print", "--printer", "TPLX Sample", "--script", script, "--devmode", path});
    EXPECT_EQ(refused.status, 1) << c.file << "\n" << refused.output;
    EXPECT_TRUE(Has(refused.output, c.message)) << c.file << "\n" << refused.output;
    EXPECT_FALSE(Has(refused.output, "printed ")) << c.file << "\n" << refused.output;
  }

  Outcome updated = Prefs({"--mode", "in_buffer,out_buffer,update", "--set", "dmCopies=4"});
  ASSERT_EQ(updated.status, 0) << updated.output;
  EXPECT_TRUE(Has(updated.output, "printer default: the output DEVMODE (DM_UPDATE)")) << updated.output;
  Outcome next = Host({"print", "--printer", "TPLX Sample", "--script", script, "--show"});
  ASSERT_EQ(next.status, 0) << next.output;
  EXPECT_TRUE(Has(next.output, "\"@PJL SET COPIES = 4 \"")) << next.output;

  ASSERT_EQ(Host({"user", "bob"}).status, 0);
  Outcome plain = Prefs({"--mode", "in_buffer,out_buffer,update", "--set", "dmCopies=5"});
  EXPECT_EQ(plain.status, 3) << plain.output;
  EXPECT_TRUE(Has(plain.output, "printer default: not updated: ERROR_ACCESS_DENIED (5)")) << plain.output;
  EXPECT_TRUE(Has(Host({"print", "--printer", "TPLX Sample", "--script", script, "--show"}).output,
                  "\"@PJL SET COPIES = 4 \""));
}

// The paper and scale lines of a job: the output paper A5 chosen in the
// preferences and answered OK, or set by a page script's item lines (the
// fit scale type by number or name, which the description's rule turns
// into scaling at the paper scale), prints on A5 at the percentages of A5
// against the document's Letter; another output paper chosen after it
// takes its own percentages; A5 without scaling and the dialog's Cancel
// print as chosen. One page each, so each line shows once.
TEST_F(SamplePrinterTest, TheOutputPaperAndItsScaleReachTheStream) {
  Outcome ok = Prefs({"--step", "page 2", "--step", "answer OK", "--step", "select 2053 3", "--step", "ok", "--out",
                      Temp("a5.dm")});
  ASSERT_EQ(ok.status, 0) << ok.output;
  Outcome cancel = Prefs({"--step", "page 2", "--step", "answer CANCEL", "--step", "select 2053 3", "--step", "ok",
                          "--out", Temp("cancel.dm")});
  ASSERT_EQ(cancel.status, 0) << cancel.output;
  Outcome a4 = Prefs({"--step", "page 2", "--step", "answer OK", "--step", "select 2053 3", "--step", "select 2053 1",
                      "--step", "ok", "--out", Temp("a4.dm")});
  ASSERT_EQ(a4.status, 0) << a4.output;
  const std::string fit = "SCALETYPE = PAPERDEFSCALE; PAPERSCALEW = 68; PAPERSCALEH = 68; PAPER = A5";
  const std::string letter = "SCALETYPE = PAPERDEFSCALE; PAPERSCALEW = 100; PAPERSCALEH = 100; PAPER = LETTER";
  struct Case {
    const char* name;
    const char* devmode;
    const char* items;
    std::string lines;
  } cases[] = {
      {"the printer's default", "", "", letter},
      {"the dialog's A5 answered OK", "a5.dm", "", fit},
      {"the dialog's A5 answered Cancel", "cancel.dm", "", letter},
      {"the dialog's A5 answered OK, then A4", "a4.dm", "",
       "SCALETYPE = PAPERDEFSCALE; PAPERSCALEW = 97; PAPERSCALEH = 97; PAPER = A4"},
      {"item lines by number", "", "item 46 11\nitem 87 3\n", fit},
      {"item lines by name", "", "item xdmOutPaperSize 11\nitem xdmScaleType 3\n", fit},
      {"A5 without scaling", "", "item 46 11\n",
       "SCALETYPE = PAPERDEFSCALE; PAPERSCALEW = 100; PAPERSCALEH = 100; PAPER = A5"},
  };
  const std::regex line("\"@PJL SET ((PAPER|SCALETYPE|PAPERSCALEW|PAPERSCALEH) = [^ ]+) \"");
  for (const Case& c : cases) {
    std::string script = Temp("paper.script");
    std::ofstream(script) << "document \"Paper\"\n" << c.items << "page\nendpage\n";
    std::vector<std::string> args = {"print", "--printer", "TPLX Sample", "--script", script, "--show"};
    if (c.devmode[0] != 0) args.insert(args.end(), {"--devmode", Temp(c.devmode)});
    Outcome printed = Host(args);
    ASSERT_EQ(printed.status, 0) << c.name << "\n" << printed.output;
    std::string found;
    for (std::sregex_iterator m(printed.output.begin(), printed.output.end(), line), end; m != end; ++m) {
      found += (found.empty() ? "" : "; ") + (*m)[1].str();
    }
    EXPECT_EQ(found, c.lines) << c.name;
  }
}

// items lists the settings by id, name and value, every one named; a page
// script's item line takes those names, and a name no item has is refused.
TEST_F(SamplePrinterTest, ItemsAreListedAndSetByName) {
  Outcome all = Host({"items", "--printer", "TPLX Sample"});
  ASSERT_EQ(all.status, 0) << all.output;
  EXPECT_TRUE(std::regex_search(all.output, std::regex("\n +12  dmCopies +1\n"))) << all.output;
  EXPECT_FALSE(std::regex_search(all.output, std::regex("\\bitem[0-9]+\\b"))) << all.output;
  Outcome some = Host({"items", "--printer", "TPLX Sample", "watermark"});
  ASSERT_EQ(some.status, 0) << some.output;
  EXPECT_TRUE(std::regex_search(some.output, std::regex("\n +60  xdmFuncSelectWaterMark +0\n"))) << some.output;
  EXPECT_FALSE(Has(some.output, "dmCopies")) << some.output;

  struct Case {
    const char* item;
    int status;
    const char* output;
  } cases[] = {
      {"item xdmFuncSelectWaterMark 1", 0, "printed 1 page(s)"},
      {"item xdmcallsrc 0", 0, "printed 1 page(s)"},
      {"item xdmNoSuchItem 1", 1, ":2: no setting item xdmNoSuchItem (tplxhost items lists them)"},
  };
  for (const Case& c : cases) {
    std::string script = Temp("item.script");
    std::ofstream(script) << "document \"Items\"\n" << c.item << "\npage\nendpage\n";
    Outcome o = Host({"print", "--printer", "TPLX Sample", "--script", script});
    EXPECT_EQ(o.status, c.status) << c.item << "\n" << o.output;
    EXPECT_TRUE(Has(o.output, c.output)) << c.item << "\n" << o.output;
  }
}

}  // namespace

TEST_F(SamplePrinterTest, EveryShownListOfEveryPageIsFilledAndShowsItsSetting) {
  // Every shown list has entries; these may show no selection, and why.
  struct Exception {
    int id;
    const char* reason;
  } exceptions[] = {
      {2164, "installable options: a check list without a single selection"},
      {2168, "tray paper: a new printer's trays are loaded with no paper until one is chosen"},
      {2170, "tray media: a new printer's trays are loaded with no media until one is chosen"},
  };
  auto excepted = [&](int id) {
    for (const Exception& e : exceptions) {
      if (e.id == id) return true;
    }
    return false;
  };
  // An option code that is also a paper name's string id makes a list of
  // another item read a paper's name: only the paper size lists show one.
  const std::vector<std::string> paperNames = {"Letter", "Ledger", "Legal", "Executive", "A3", "A4",
                                               "A5", "A6", "B4 (JIS)", "B5 (JIS)"};
  auto readsAPaper = [&](const ShownList& list) {
    bool paperList = list.id == 2017 || list.id == 2053 || list.id == 2168;
    return !paperList && std::find(paperNames.begin(), paperNames.end(), list.text) != paperNames.end();
  };
  struct Sheet {
    const char* command;
    int pages;
  } sheets[] = {{"prefs", 9}, {"props", 4}};
  std::vector<int> checked;
  std::map<int, std::string> shownTexts;
  for (const Sheet& sheet : sheets) {
    for (int page = 1; page <= sheet.pages; ++page) {
      Outcome o = Host({sheet.command, "--printer", "TPLX Sample", "--step", "page " + std::to_string(page), "--step",
                        "lists", "--step", "cancel"});
      ASSERT_EQ(o.status, 0) << o.output;
      for (const ShownList& list : ParseLists(o.output)) {
        if (list.shown) shownTexts[list.id] = list.text;
        // A list hidden or greyed by a rule need not offer anything.
        if (!list.shown || !list.enabled) continue;
        checked.push_back(list.id);
        EXPECT_GT(list.entries, 0) << sheet.command << " page " << page << " list " << list.id << "\n" << o.output;
        if (excepted(list.id)) continue;
        EXPECT_GE(list.selected, 0) << sheet.command << " page " << page << " list " << list.id << "\n" << o.output;
        EXPECT_FALSE(readsAPaper(list)) << sheet.command << " page " << page << " list " << list.id << "\n" << o.output;
      }
    }
  }
  // The lists that were empty before their controls were bound through
  // their items' name keys, or before the description gave their options,
  // are among those checked.
  for (int id : {2007, 2017, 2041, 2053, 2064, 2089, 2117, 2813, 3521, 2168, 2170}) {
    EXPECT_NE(std::find(checked.begin(), checked.end(), id), checked.end()) << id;
  }
  // Lists whose options once had codes that end a list or name a paper or
  // another string show their items' own names (the output tray lists
  // greyed too: the sample has no second output tray installed).
  struct Named {
    int id;
    const char* text;
  } named[] = {{2041, "Normal"},     {2064, "Plain paper"}, {2117, "Sort"},      {3521, "Colour"},
               {2066, "Upper tray"}, {2118, "Upper tray"},  {2121, "Upper tray"}, {2053, "Same as Paper Size"}};
  for (const Named& n : named) EXPECT_EQ(shownTexts[n.id], n.text) << n.id;

  // Lists hidden by their switch fill when it is switched on, and the
  // lists of dialogs opened from a page. The colour quality dialog's
  // balance list shows the balance chosen, and its colour-matching list
  // holds the built-in modes and no line for a stored entry while none is
  // stored.
  struct Shown {
    const char* name;
    std::vector<std::string> steps;
    int id;
    const char* text;  // the selection's text; null: no selection
    int entries;       // 0: any number
    std::vector<std::string> sets = {};  // settings the DEVMODE starts with
  } shown[] = {
      {"pages per sheet", {"page 3", "check 2082 on"}, 2085, "", 0},
      {"binding edge", {"page 2", "check 3502 on", "page 3"}, 2087, "", 0},
      {"chapters of the chapter dialog", {"page 5", "click 3514"}, 2800, "", 0},
      {"kind of the chapters added", {"page 5", "click 3514"}, 2781, "", 0},
      {"print mode of the chapters added", {"page 5", "click 3514"}, 2791, "", 0},
      {"colour matching of the colour quality dialog", {"page 7", "click 3522"}, 2256, "Photo", 3},
      {"colour mode of the colour quality dialog", {"page 7", "click 3522"}, 2260, "Auto", 3},
      {"dithering of the colour quality dialog", {"page 7", "click 3522"}, 2258, "Automatic", 9},
      {"rendering intent of the colour quality dialog", {"page 7", "click 3522"}, 2574, "Perceptual", 4},
      // The first user size is the package's: A4 from the bypass tray.
      {"tray of the user paper sizes dialog", {"page 2", "click 3504"}, 2217, "Bypass Tray", 5},
      {"colour balance of the colour quality dialog", {"page 7", "click 3522"}, 2632, "Fine", 6},
      {"colour matching of image objects", {"page 7", "click 3522"}, 2256, "Photo", 2,
       {"xdmAdjustMode=1", "xdmAdjustObject=2"}},
      {"colour mode of line art objects", {"page 7", "click 3522"}, 2260, "Auto", 3,
       {"xdmAdjustMode=1", "xdmAdjustObject=1"}},
  };
  for (const Shown& c : shown) {
    std::vector<std::string> args = {"prefs", "--printer", "TPLX Sample"};
    for (const std::string& set : c.sets) args.insert(args.end(), {"--set", set});
    for (const std::string& step : c.steps) args.insert(args.end(), {"--step", step});
    args.insert(args.end(), {"--step", "lists", "--step", "cancel"});
    Outcome o = Host(args);
    ASSERT_EQ(o.status, 0) << o.output;
    bool found = false;
    for (const ShownList& list : ParseLists(o.output)) {
      if (list.id != c.id) continue;
      found = true;
      EXPECT_TRUE(list.shown && list.enabled) << c.name << "\n" << o.output;
      EXPECT_GT(list.entries, 0) << c.name << "\n" << o.output;
      if (c.entries != 0) {
        EXPECT_EQ(list.entries, c.entries) << c.name << "\n" << o.output;
      }
      if (c.text == nullptr) {
        EXPECT_EQ(list.selected, -1) << c.name << "\n" << o.output;
      } else {
        EXPECT_GE(list.selected, 0) << c.name << "\n" << o.output;
        if (c.text[0] != 0) {
          EXPECT_EQ(list.text, c.text) << c.name << "\n" << o.output;
        }
      }
      EXPECT_FALSE(readsAPaper(list)) << c.name << "\n" << o.output;
    }
    EXPECT_TRUE(found) << c.name << "\n" << o.output;
  }
  // The colour quality dialog's lists and name field each have a label.
  Outcome quality = Prefs({"--step", "page 7", "--step", "click 3522", "--step", "dump", "--step", "cancel"});
  ASSERT_EQ(quality.status, 0) << quality.output;
  for (const char* label : {"Dithering", "Colour matching", "Colour mode", "Rendering intent", "Quality set name",
                            "Colour balance"}) {
    EXPECT_TRUE(Has(quality.output, "Static id=-1 \"" + std::string(label) + "\"")) << label << "\n" << quality.output;
  }
}

// A tray chosen in the printer-options page's tray list offers its paper
// and media, and its lock as a switch; a media and lock chosen are kept for
// that tray and shown again when the page reopens.
TEST_F(SamplePrinterTest, EachTrayOffersItsPaperMediaAndLock) {
  const std::vector<std::string> choose = {"--step", "page 1", "--step", "lvselect class=SysListView32 1"};
  std::vector<std::string> args = {"props", "--printer", "TPLX Sample"};
  args.insert(args.end(), choose.begin(), choose.end());
  args.insert(args.end(), {"--step", "lists", "--step", "select 2170 Envelope", "--step", "check 2551 on",
                           "--step", "ok"});
  Outcome o = Host(args);
  ASSERT_EQ(o.status, 0) << o.output;
  struct Field {
    int id;
    long entries;
  } fields[] = {{2168, 6}, {2170, 12}};
  std::vector<ShownList> lists = ParseLists(o.output);
  for (const Field& f : fields) {
    auto it = std::find_if(lists.begin(), lists.end(), [&](const ShownList& l) { return l.id == f.id; });
    ASSERT_NE(it, lists.end()) << f.id << "\n" << o.output;
    EXPECT_EQ(it->entries, f.entries) << f.id << "\n" << o.output;
  }
  // Tray 2 keeps the envelope (code 276) and is locked.
  EXPECT_TRUE(Has(o.output, "\"Tray2Media\": type 3, 2 bytes: 00 00 -> type 3, 2 bytes: 14 01")) << o.output;
  EXPECT_TRUE(Has(o.output, "\"Tray2Lock\": type 3, 4 bytes: 00 00 00 00 (0) -> type 3, 4 bytes: 01 00 00 00 (1)"))
      << o.output;
  // Reopened, the tray shows its envelope, and its lock switched off
  // unlocks that tray.
  args = {"props", "--printer", "TPLX Sample"};
  args.insert(args.end(), choose.begin(), choose.end());
  args.insert(args.end(), {"--step", "lists", "--step", "check 2551 off", "--step", "ok"});
  Outcome again = Host(args);
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_TRUE(Has(again.output, "ComboBox id=2170 entries=12 selected=7 \"Envelope\"")) << again.output;
  EXPECT_TRUE(Has(again.output, "\"Tray2Lock\": type 3, 4 bytes: 01 00 00 00 (1) -> type 3, 4 bytes: 00 00 00 00 (0)"))
      << again.output;
}

// Every field of the device sheet's pages and of the dialogs opened over
// the sheets has its label (the chapter list the heads of its columns),
// and the switches of the initial settings page and of a tray's lock
// their texts.
TEST_F(SamplePrinterTest, EveryFieldHasItsLabel) {
  struct Case {
    const char* command;
    std::vector<std::string> steps;
    std::vector<std::string> labels;
  } cases[] = {
      {"props", {"page 2"}, {"Static id=-1 \"User code\""}},
      {"props",
       {"page 3"},
       {"Static id=-1 \"Name of output tray 1\"", "Static id=-1 \"Name of output tray 5\"",
        "Static id=-1 \"Name of output tray 9\""}},
      {"prefs",
       {"page 3", "click 2091"},
       {"Static id=-1 \"Stamp name\"", "Static id=-1 \"Stamp text\"", "Static id=-1 \"Font\""}},
      {"prefs",
       {"page 2", "click 3503"},
       {"Static id=2688 \"Length (5.83 to 23.62)\"", "Static id=2695 \"Width (3.55 to 12.00)\"",
        "Static id=-1 \"Paper source\""}},
      {"prefs",
       {"page 2", "click 3504"},
       {"Static id=-1 \"Length\"", "Static id=-1 \"Width\"", "Static id=-1 \"Paper source\"",
        "Static id=-1 \"Custom sizes\"", "Static id=-1 \"Name\""}},
      {"prefs",
       {"page 2", "click 3506"},
       {"Static id=-1 \"User ID\"", "Static id=-1 \"Owner\"", "Static id=-1 \"Document name\"",
        "Static id=-1 \"Billing code\""}},
      {"prefs", {"page 2", "click 3520"}, {"Static id=-1 \"User code\""}},
      {"prefs", {"page 3", "click 2092"}, {"Static id=-1 \"Stamp name\"", "Static id=-1 \"Image file\""}},
      {"prefs", {"page 3", "click 2407"}, {"Static id=-1 \"Overlay name\"", "Static id=-1 \"Overlay file\""}},
      {"prefs", {"page 7", "click 3508"}, {"Static id=-1 \"Profile name\"", "Static id=-1 \"Profile file\""}},
      {"prefs", {"page 7", "click 3509"}, {"Static id=-1 \"Profile name\"", "Static id=-1 \"Profile file\""}},
      {"prefs", {"page 7", "click 3507"}, {"Static id=-1 \"Colour matching\"", "Static id=-1 \"Rendering intent\""}},
      {"prefs", {"page 7", "click 2136"}, {"Static id=-1 \"Quality set name\"", "Static id=-1 \"Icon\""}},
      {"prefs",
       {"page 5", "click 3514"},
       {"Static id=-1 \"Pages\"", "Static id=-1 \"Kind\"", "Static id=-1 \"Paper source\"",
        "Static id=-1 \"Print\"", "Static id=-1 \"No.\""}},
      {"props", {"page 4", "click 3519"}, {"Static id=-1 \"User name\"", "Static id=-1 \"Password\""}},
      {"prefs", {"page 8"}, {"Button id=2152 \"Use the extended print area\"", "Button id=2877 \"Fit to Letter\""}},
      {"props", {"page 1"}, {"Button id=2551 \"Tray lock\""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {c.command, "--printer", "TPLX Sample"};
    for (const std::string& step : c.steps) args.insert(args.end(), {"--step", step});
    args.insert(args.end(), {"--step", "dump", "--step", "cancel"});
    Outcome o = Host(args);
    ASSERT_EQ(o.status, 0) << o.output;
    for (const std::string& label : c.labels) EXPECT_TRUE(Has(o.output, label)) << label << "\n" << o.output;
  }
}

// The host's commands on the sample printer, each saying what happened:
// a misspelt printer subcommand is named; an update whose --set values the
// printer's default holds already says so; a custom setting whose file is
// missing is told of once.
TEST_F(SamplePrinterTest, HostCommandsSayWhatHappened) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string says;
    std::string saysNot;
  } cases[] = {
      {"a misspelt printer subcommand", {"printer", "lst"}, 1, "tplxhost: unknown printer subcommand 'lst'", ""},
      {"a known printer subcommand with a wrong argument", {"printer", "list", "extra"}, 1, "usage: tplxhost printer",
       "unknown printer subcommand"},
      {"an update that asks what the default holds",
       {"prefs", "--printer", "TPLX Sample", "--mode", "in_buffer,out_buffer,update", "--set", "dmCopies=1"}, 0,
       "input DEVMODE: the printer's default, which already holds the values set\n", ", with\n"},
      {"an update that changes the default",
       {"prefs", "--printer", "TPLX Sample", "--mode", "in_buffer,out_buffer,update", "--set", "dmCopies=2"}, 0,
       "input DEVMODE: the printer's default, with\n  dmCopies: 1 -> 2\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = Host(c.args);
    EXPECT_EQ(o.status, c.status) << o.output;
    EXPECT_TRUE(Has(o.output, c.says)) << o.output;
    if (!c.saysNot.empty()) {
      EXPECT_FALSE(Has(o.output, c.saysNot)) << o.output;
    }
  }

  // The file of custom setting 1 gone: choosing it says so once, and the
  // default's settings are shown instead.
  std::filesystem::rename(world_.root() + "/drives/c/_tplx/ZTAEE1S1.ksr", Temp("ZTAEE1S1.ksr"));
  Outcome chosen = Prefs({"--step", "select 2001 1", "--step", "ok"});
  ASSERT_EQ(chosen.status, 0) << chosen.output;
  const std::string missing = "The settings file C:\\_tplx\\ZTAEE1S1.ksr of this preset cannot be found.";
  size_t first = chosen.output.find(missing);
  ASSERT_NE(first, std::string::npos) << chosen.output;
  EXPECT_EQ(chosen.output.find(missing, first + 1), std::string::npos) << chosen.output;
}

// A path the preferences cannot write is refused before the sheet opens:
// the custom setting the steps would store is not stored, where a check
// after the sheet closed would keep it and fail the run (and store it a
// second time when run again with the path mended).
TEST_F(SamplePrinterTest, AnOutputPathThatCannotBeWrittenIsRefusedBeforeTheSheet) {
  const std::vector<std::string> store = {"--step", "click 2003",     "--step", "page 2", "--step", "check 2726 on",
                                          "--step", "key 11111 SPACE", "--step", "type 2452 \"Draft\"",
                                          "--step", "ok",              "--step", "cancel", "--step", "ok"};
  std::ofstream(Temp("a-file")) << "x";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {"--out a folder", {"--out", world_.root()}, "tplxhost: --out " + world_.root() + " is a folder: give a file"},
      {"--out under a file", {"--out", Temp("a-file/choice.dm")},
       "tplxhost: --out " + Temp("a-file/choice.dm") + ": " + Temp("a-file") + " is a file, not a folder"},
      {"--images under a file", {"--images", Temp("a-file/pictures")},
       "tplxhost: --images " + Temp("a-file/pictures") + ": a file stands in its path where a folder is needed"},
  };
  ASSERT_EQ(PresetListValue("Count"), "3");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), store.begin(), store.end());
    Outcome o = Prefs(args);
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_TRUE(Has(o.output, c.says)) << o.output;
    EXPECT_FALSE(Has(o.output, "message boxes:")) << "the sheet opened\n" << o.output;
    EXPECT_EQ(PresetListValue("Count"), "3");
  }
}

// Bad arguments of the host programs, each refused before anything runs
// with a message saying why and the program's exit status: an empty value
// names no file, folder, printer or script (taken as absent it would drop
// what it asks for: no copy, no pictures, the printer's default); a
// DEVMODE file is taken only when it is this driver's, by print, prefs and
// items alike.
TEST_F(SamplePrinterTest, BadArgumentsAreRefusedWithWhyAndAnExitStatus) {
  const std::string script = std::string(TPLX_SOURCE_DIR) + "/data/samples/two_pages.script";
  const std::string readme = std::string(TPLX_SOURCE_DIR) + "/README.md";
  // A public DEVMODE of the right size without a private part, and one of
  // this driver's sizes whose private part lacks its signature.
  auto devmodeFile = [&](const std::string& name, uint16_t extra) {
    std::string bytes(220 + extra, '\0');
    bytes[68] = static_cast<char>(220);
    bytes[70] = static_cast<char>(extra & 0xFF);
    bytes[71] = static_cast<char>(extra >> 8);
    std::ofstream(Temp(name), std::ios::binary) << bytes;
    return Temp(name);
  };
  const std::string bare = devmodeFile("bare.dm", 0);
  const std::string unsigned_ = devmodeFile("unsigned.dm", 1016);
  const std::string stream = Temp("stream.tplx");
  std::ofstream(stream, std::ios::binary) << "not a stream";
  const std::vector<std::string> print = {"print", "--printer", "TPLX Sample", "--script", script};
  const std::vector<std::string> prefs = {"prefs", "--printer", "TPLX Sample"};
  const std::vector<std::string> items = {"items", "--printer", "TPLX Sample"};
  auto with = [](std::vector<std::string> base, const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
  };
  const std::string notDriver = "is not a DEVMODE of this driver: ";
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int status;
    std::string says;
  } cases[] = {
      {"tplxhost", with(print, {"--out", ""}), 1, "tplxhost: option --out needs a value, not an empty one"},
      {"tplxhost", with(print, {"--render", ""}), 1, "tplxhost: option --render needs a value, not an empty one"},
      {"tplxhost", with(print, {"--devmode", ""}), 1, "tplxhost: option --devmode needs a value, not an empty one"},
      {"tplxhost", {"print", "--printer", "", "--script", script}, 1, "option --printer needs a value, not an empty one"},
      {"tplxhost", with(print, {"--devmode", readme}), 1, "README.md' is not a DEVMODE: its dmSize "},
      {"tplxhost", with(print, {"--devmode", bare}), 1,
       notDriver + "dmSize 220 + dmDriverExtra 0, where this driver's are 220 + 1016"},
      {"tplxhost", with(print, {"--devmode", unsigned_}), 1,
       notDriver + "its private part does not open with the driver's signature \"TPLX\""},
      {"tplxhost", with(prefs, {"--in", readme, "--step", "ok"}), 1, "README.md' is not a DEVMODE: its dmSize "},
      {"tplxhost", with(prefs, {"--in", bare, "--step", "ok"}), 1, notDriver + "dmSize 220 + dmDriverExtra 0"},
      {"tplxhost", with(prefs, {"--in", "", "--step", "ok"}), 1, "option --in needs a value, not an empty one"},
      {"tplxhost", with(prefs, {"--out", "", "--step", "ok"}), 1, "option --out needs a value, not an empty one"},
      {"tplxhost", with(prefs, {"--images", "", "--step", "ok"}), 1, "option --images needs a value, not an empty one"},
      {"tplxhost", with(prefs, {"--script", ""}), 1, "option --script needs a value, not an empty one"},
      {"tplxhost", with(items, {"--devmode", readme}), 1, "README.md' is not a DEVMODE: its dmSize "},
      {"tplxhost", with(items, {"--devmode", unsigned_}), 1, notDriver + "its private part does not open"},
      {"tplxhost", with(items, {"--devmode", ""}), 1, "option --devmode needs a value, not an empty one"},
      {"tplxhost", with(items, {"Copies", ""}), 1, "tplxhost: an empty WORD names no setting"},
      {"tplxhost", with(prefs, {"--out", Temp("none/choice.dm"), "--step", "ok"}), 1,
       "tplxhost: --out " + Temp("none/choice.dm") + ": the folder " + Temp("none") + " does not exist"},
      {"tplxhost", with(prefs, {"--images", readme, "--step", "ok"}), 1,
       "tplxhost: --images " + readme + " is not a folder: give a folder for the page pictures"},
      {"tplxhost", {"compile", ""}, 1, "tplxhost: cannot read '': an empty path names no file"},
      {"tplxhost", {"install", "--package", ""}, 1, "option --package needs a value, not an empty one"},
      {"tplxinspect", {"--render", "", stream}, 2, "tplxinspect: --render needs a value, not an empty one"},
      {"tplxinspect", {""}, 2, "tplxinspect: cannot open '': an empty path names no file"},
      {"tplx-api", {"--printer", "TPLX Sample", "--script", ""}, 2,
       "tplx-api: option --script needs a value, not an empty one"},
  };
  for (const Case& c : cases) {
    std::string shown = c.program;
    for (const std::string& a : c.args) shown += " '" + a + "'";
    SCOPED_TRACE(shown);
    const std::string program = c.program;
    Outcome o = program == "tplxinspect" ? hostprocess::RunProgram(program, c.args)
                : program == "tplx-api"  ? Run(program, "--world", c.args)
                                         : Host(c.args);
    EXPECT_EQ(o.status, c.status) << o.output;
    EXPECT_TRUE(Has(o.output, c.says)) << o.output;
    EXPECT_FALSE(Has(o.output, "page(s) as job")) << o.output;
    EXPECT_FALSE(Has(o.output, "answer: ")) << o.output;
  }
}

// A world that cannot take a new user (the guard of its named objects'
// folder cannot be opened) keeps its config.ini as it was, and the current
// user with it.
TEST_F(SamplePrinterTest, AUserTheWorldCannotTakeLeavesConfigUnchanged) {
  const std::string config = world_.root() + "/config.ini";
  std::ifstream before(config, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(Has(text, "user=admin")) << text;
  std::filesystem::remove(world_.root() + "/objects/.guard");
  std::filesystem::create_directories(world_.root() + "/objects/.guard");
  Outcome o = Host({"user", "other", "--admin"});
  EXPECT_EQ(o.status, 1) << o.output;
  EXPECT_TRUE(Has(o.output, "tplxhost: cannot make other the current user of the world at " + world_.root() +
                                ": cannot create the lock file " + world_.root() + "/objects/.guard"))
      << o.output;
  std::ifstream after(config, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), text);
}

TEST_F(SamplePrinterTest, TheEverydaySettingsAreChosenOnThePagesUnderTheRules) {
  Outcome o = Prefs({"--step", "page 2", "--step", "dump", "--step", "select 2017 A4", "--step", "click 2027", "--step",
                     "type 3501 \"2\"", "--step", "check 3502 on", "--step", "select 3521 \"Black and white\"",
                     "--step", "page 3", "--step", "check 2088 on", "--step", "ok"});
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
  for (const char* label : {"Static id=-1 \"Paper size\"", "Static id=-1 \"Copies\"", "Button id=2027 \"Landscape\"",
                            "Button id=3502 \"Print on both sides\""}) {
    EXPECT_TRUE(Has(o.output, label)) << label << "\n" << o.output;
  }
  for (const char* field : {"\n  dmPaperSize 9\n", "\n  dmOrientation 2\n", "\n  dmCopies 2\n",
                            "\n  xdmFuncSelectDuplex 1\n", "\n  xdmFuncSelectWaterMark 1\n",
                            "\n  dmColor 1\n"}) {
    EXPECT_TRUE(Has(o.output, field)) << field << o.output;
  }
  // Printed with the DEVMODE chosen, the job is black and white.
  Outcome chosen = Prefs({"--step", "page 2", "--step", "select 3521 \"Black and white\"", "--step", "ok", "--out",
                          Temp("mono.dm")});
  ASSERT_EQ(chosen.status, 0) << chosen.output;
  const std::string script = std::string(TPLX_SOURCE_DIR) + "/data/samples/two_pages.script";
  Outcome printed = Host({"print", "--printer", "TPLX Sample", "--script", script, "--devmode", Temp("mono.dm"), "--show"});
  ASSERT_EQ(printed.status, 0) << printed.output;
  EXPECT_TRUE(Has(printed.output, "\"@PJL SET RENDERMODE = GRAYSCALE \"")) << printed.output;

  // Envelopes are not printed on both sides: the switch is greyed.
  Outcome envelope = Prefs({"--step", "page 2", "--step", "select 2064 11", "--step", "expect 3502 disabled", "--step",
                            "ok"});
  ASSERT_EQ(envelope.status, 0) << envelope.output;
  EXPECT_TRUE(Has(envelope.output, "\n  xdmMediaType 276\n")) << envelope.output;
}

TEST_F(SamplePrinterTest, AStampOrPunchingSwitchedOnReachesTheJobsPjl) {
  struct Case {
    const char* name;
    const char* items;
    bool stamp;
    const char* text;  // the stamp's text line, or null: none at all
    const char* line;  // a further line the job start carries, or null
  } cases[] = {{"stamp off", "", false, nullptr, nullptr},
               {"stamp on", "item 60 1\n", true, "@PJL SET WMKTEXT = CONFIDENTIAL ", nullptr},
               {"stamp 5, a text", "item 60 1\nitem 118 5\n", true, "@PJL SET WMKTEXT = APPROVED ", nullptr},
               // The overlay after it has no text of its own.
               {"stamp 6, an overlay", "item 60 1\nitem 118 6\n", true, nullptr, nullptr},
               {"punch on", "item 62 1\n", false, nullptr, "@PJL SET PUNCH = LEFT "},
               {"black and white", "item dmColor 1\n", false, nullptr, "@PJL SET RENDERMODE = GRAYSCALE "},
               {"colour, its mode automatic", "item dmColor 2\n", false, nullptr, "@PJL SET RENDERMODE = AUTO "},
               {"colour, dithering for text", "item dmColor 2\nitem xdmColorMode 1\nitem xdmDitherType 259\n", false,
                nullptr, "@PJL SET DITHER = TEXT "},
               {"colour, absolute colorimetric", "item dmColor 2\nitem xdmColorMode 1\nitem xdmICMIntent 3\n", false,
                nullptr, "@PJL SET RENDERINTENT = ABSOLUTE "}};
  for (const Case& c : cases) {
    std::string script = Temp("stamp.script");
    {
      std::ofstream file(script);
      file << c.items << "document \"Stamp\"\npage\nendpage\n";
    }
    Outcome o = Host({"print", "--printer", "TPLX Sample", "--script", script, "--show"});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(Has(o.output, "@PJL SET WATERMARK = ON "), c.stamp) << c.name << "\n" << o.output;
    if (c.text != nullptr) {
      EXPECT_TRUE(Has(o.output, c.text)) << c.name << "\n" << o.output;
    } else {
      EXPECT_FALSE(Has(o.output, "WMKTEXT")) << c.name << "\n" << o.output;
    }
    if (c.line != nullptr) {
      EXPECT_TRUE(Has(o.output, c.line)) << c.name << "\n" << o.output;
    }
  }
}

TEST_F(SamplePrinterTest, EachFeatureDialogOpensByItsButtonAndKeepsTheValueChanged) {
  // Sheet, the steps from the sheet (open by clicking, change, OK or
  // Cancel) and a line of the report that shows the value held, or one
  // that must be missing after a Cancel. Rows that reopen their dialog
  // check the value kept there ("expect"): the user code and the
  // authentication texts are job-control texts, which the DEVMODE handed
  // back never carries. The rows run in order on one printer: the change
  // of a colour-matching entry changes the entry the row before added.
  struct Case {
    const char* name;
    const char* sheet;
    std::vector<std::string> steps;
    const char* shown;   // null: the steps' own checks
    const char* absent;  // null: none
  } cases[] = {
      {"custom size 1041", "prefs", {"page 2", "click 3503", "type 2685 \"10\"", "ok"},
       "xdmPaperFreeSizeLength: 14031 -> 12000", nullptr},
      // A custom size is fed by its short edge until the long edge's radio
      // is chosen.
      {"custom size 1041, the long edge", "prefs", {"page 2", "click 3503", "click 2702", "ok"},
       "xdmPaperFreeSizeOrient: 2701 -> 2702", nullptr},
      {"user paper sizes 1017", "prefs", {"page 2", "click 3504", "type 2365 \"Mine\"", "ok"},
       "[FreeSize0us] wdmFreeSizeName: \"\" -> \"Mine\"", nullptr},
      // A user size's tray is kept as the paper source it feeds from.
      {"user paper sizes 1017, the tray", "prefs", {"page 2", "click 3504", "select 2217 1", "ok"},
       "[FreeSize0us] wdmFreeSizeTray: \"4\" -> \"1\"", nullptr},
      {"units 1013", "prefs", {"page 2", "click 3505", "click 2182", "ok"}, "xdmDspUnit: 1 -> 0", nullptr},
      {"print type 1019", "prefs", {"page 2", "click 3506", "type 2243 \"Doc\"", "ok"},
       "xdmMergeFileName: \"\" -> \"Doc\"", nullptr},
      {"user code 1027, confirmed", "prefs",
       {"page 2", "click 3520", "type 2571 \"1234\"", "ok", "click 6", "click 3520", "expect 2571 text \"1234\"",
        "cancel"},
       nullptr, nullptr},
      // The job-control module keeps the code confirmed the row before.
      {"user code 1027, not confirmed, then Cancel", "prefs",
       {"page 2", "click 3520", "type 2571 \"5678\"", "ok", "click 7", "cancel", "click 3520",
        "expect 2571 text \"1234\"", "cancel"},
       nullptr, nullptr},
      {"colour matching 4010", "prefs", {"page 7", "click 3507", "select 2256 1", "ok"},
       "xdmColorMatchingMode: 1 -> 2", nullptr},
      {"add a profile 4011, Cancel", "prefs", {"page 7", "click 3508", "type 2823 \"Mine\"", "cancel"}, nullptr,
       "[ColorMatching0us]"},
      {"add a profile 4011", "prefs",
       {"page 7", "click 3508", "type 2823 \"Mine\"", "type 2825 \"C:\\\\prof\\\\mine.icm\"", "ok"},
       "[ColorMatching0us] xdmColorMatchingMode: \"Mine\"", nullptr},
      {"change a profile 4012", "prefs",
       {"page 7", "click 3507", "select 2256 3", "ok", "click 3509", "type 2823 \"Ours\"", "ok"},
       "[ColorMatching0us] xdmColorMatchingMode: \"Mine\" -> \"Ours\"", nullptr},
      // The colour quality dialog's list names the stored entry as the
      // colour-matching list does, and lists no slot beyond it.
      {"colour quality 1021, a stored colour matching entry", "prefs",
       {"page 7", "click 3522", "select 2256 3", "lists", "ok"}, "ComboBox id=2256 entries=4 selected=3 \"Ours\"",
       nullptr},
      {"colour quality 1021", "prefs", {"page 7", "click 3522", "select 2260 2", "ok"}, "xdmColorMode: 0 -> 2",
       nullptr},
      // Opened and closed with OK, the dialog changes nothing: the balance
      // it shows stays chosen.
      {"colour quality 1021, nothing changed", "prefs", {"page 7", "click 3522", "ok"}, nullptr,
       "xdmBalanceMacro: "},
      {"colour quality 1021, dithering", "prefs", {"page 7", "click 3522", "select 2258 2", "ok"},
       "xdmDitherType: 257 -> 259", nullptr},
      {"cover 1030", "prefs", {"page 5", "click 3510", "select 2440 1", "ok"}, "xdmCoverInputTray: 2 -> 13624", nullptr},
      {"back cover 1031", "prefs", {"page 5", "click 3511", "select 2752 1", "ok"},
       "xdmBackCoverInputTray: 2 -> 13624", nullptr},
      {"mark sheets 1043", "prefs", {"page 5", "click 3512", "select 2443 0", "ok"}, "xdmMPInputTray: 13624 -> 2",
       nullptr},
      {"reverse cover 4014", "prefs", {"page 5", "click 3513", "select 2846 1", "ok"},
       "xdmReverseCoverInputTray: 2 -> 13624", nullptr},
      {"chapters 1044", "prefs", {"page 5", "click 3514", "select 2771 1", "ok"},
       "[TPLX Sample] wdmChapterTray: \"2\" -> \"13624\"", nullptr},
      {"TrueType substitution 1009, Cancel", "props", {"page 4", "click 3515", "select 2384 1", "cancel"}, nullptr,
       "FontTable"},
      {"TrueType substitution 1009", "props", {"page 4", "click 3515", "select 2384 1", "ok"}, "~ \"TTFontTable1\"",
       nullptr},
      // The document's substitution is only shown: its printer fonts are greyed.
      {"TrueType of the document 4004", "prefs", {"page 6", "click 3516", "expect 2384 disabled", "lists", "cancel"},
       "ListBox id=2385 entries=", nullptr},
      {"limitations 4031", "props", {"page 4", "click 3517", "check 3141 on", "answer OK", "ok"},
       "[TPLX Sample] dmDefaultSourceLock: \"7\"", nullptr},
      // The status lists the locks; it has nothing to change.
      {"limitation status 4032", "props", {"page 4", "click 3518", "dump", "cancel"}, "Edit id=3164", nullptr},
      {"authentication 4022", "props",
       {"page 4", "check 2985 on", "click 3519", "type 3003 \"alice\"", "ok", "click 3519",
        "expect 3003 text \"alice\"", "cancel"},
       "\"AuthenticationMode\": type 3, 4 bytes: 00 00 00 00 (0) -> type 3, 4 bytes: 01 00 00 00 (1)", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {c.sheet, "--printer", "TPLX Sample"};
    for (const std::string& step : c.steps) args.insert(args.end(), {"--step", step});
    args.insert(args.end(), {"--step", "ok"});
    Outcome o = Host(args);
    ASSERT_EQ(o.status, 0) << c.name << "\n" << o.output;
    EXPECT_TRUE(Has(o.output, "script: every step ran")) << c.name << "\n" << o.output;
    if (c.shown != nullptr) {
      EXPECT_TRUE(Has(o.output, c.shown)) << c.name << ": " << c.shown << "\n" << o.output;
    }
    if (c.absent != nullptr) {
      EXPECT_FALSE(Has(o.output, c.absent)) << c.name << ": " << c.absent << "\n" << o.output;
    }
  }
}

// The job-control texts reach the job through the package's job-control
// module: a user code typed in its dialog and confirmed is handed to the
// module when the preferences close with OK, and the next print's job
// header carries it; a code typed and then cancelled with the sheet is not
// handed over. The module keeps the values of each user (another user's
// print carries no code), and a job password handed to it is not in its
// file in the clear.
TEST_F(SamplePrinterTest, AUserCodeTypedInItsDialogReachesTheJob) {
  const std::string script = std::string(TPLX_SOURCE_DIR) + "/data/samples/two_pages.script";
  auto print = [&] {
    Outcome printed = Host({"print", "--printer", "TPLX Sample", "--script", script, "--show"});
    EXPECT_EQ(printed.status, 0) << printed.output;
    return printed.output;
  };
  auto typeCode = [&](const std::string& code, const std::string& close) {
    Outcome o = Prefs({"--step", "page 2", "--step", "click 3520", "--step", "type 2571 \"" + code + "\"", "--step",
                       "ok", "--step", "click 6", "--step", close});
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
  };
  EXPECT_FALSE(Has(print(), "USERCODE")) << "no code yet";
  typeCode("1234", "ok");
  EXPECT_TRUE(Has(print(), "\"@PJL SET USERCODE = 1234 \""));
  typeCode("5678", "cancel");
  EXPECT_TRUE(Has(print(), "\"@PJL SET USERCODE = 1234 \"")) << "the cancelled code is not handed over";

  Outcome secret = Prefs({"--set", "xdmJOBPassword=73915", "--step", "ok"});
  ASSERT_EQ(secret.status, 0) << secret.output;
  std::string values = ReadWorldFile("C:\\Users\\admin\\AppData\\Roaming\\ZANJC64\\JobValues.ini");
  EXPECT_TRUE(Has(values, "Value1=1234")) << values;
  EXPECT_TRUE(Has(values, "Value3=sealed:")) << values;
  EXPECT_FALSE(Has(values, "73915")) << values;

  ASSERT_EQ(Host({"user", "bob"}).status, 0);
  EXPECT_FALSE(Has(print(), "USERCODE")) << "bob's jobs carry no code of admin's";
}

// Authentication at the printer, set in the printer's properties (the
// advanced page's switches, the user name and password in their dialog,
// each password and the network key typed twice): while it is on, the
// next print's job header names the user; the password goes with the job
// only while authentication is secure, masked by the job-control module
// with the user name and network key. Neither the password nor its plain
// hex is ever in the stream. The rows run in order on one printer.
TEST_F(SamplePrinterTest, AnAuthenticationUserNameTypedInItsDialogReachesTheJob) {
  const std::string script = std::string(TPLX_SOURCE_DIR) + "/data/samples/two_pages.script";
  const std::string userLine = "@PJL SET AUTHENTICATIONUSER = \"alice\" \r\n";
  const std::string passwordLine = "@PJL SET AUTHENTICATIONPASSWORD = \"";
  struct Case {
    const char* name;
    std::vector<std::string> steps;  // in the printer's properties
    bool user;
    bool password;
  } cases[] = {
      {"off", {}, false, false},
      {"on, a user name and password typed",
       {"page 4", "check 2985 on", "click 3519", "type 3003 \"alice\"", "type 3006 \"s3cr3t\"", "ok",
        "type 2996 \"s3cr3t\"", "ok"},
       true, false},
      {"secure, a network key typed",
       {"page 4", "check 2986 on", "type 2988 \"netkey12\"", "ok", "type 2999 \"netkey12\""}, true, true},
      {"off again", {"page 4", "check 2985 off"}, false, false},
  };
  for (const Case& c : cases) {
    if (!c.steps.empty()) {
      std::vector<std::string> args = {"props", "--printer", "TPLX Sample"};
      for (const std::string& step : c.steps) args.insert(args.end(), {"--step", step});
      args.insert(args.end(), {"--step", "ok"});
      Outcome set = Host(args);
      ASSERT_EQ(set.status, 0) << c.name << "\n" << set.output;
      ASSERT_TRUE(Has(set.output, "script: every step ran")) << c.name << "\n" << set.output;
    }
    Outcome printed = Host({"print", "--printer", "TPLX Sample", "--script", script, "--out", Temp("auth.tplx")});
    ASSERT_EQ(printed.status, 0) << c.name << "\n" << printed.output;
    std::ifstream in(Temp("auth.tplx"), std::ios::binary);
    const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(stream.empty()) << c.name;
    EXPECT_EQ(Has(stream, userLine), c.user) << c.name;
    size_t at = stream.find(passwordLine);
    EXPECT_EQ(at != std::string::npos, c.password) << c.name;
    if (at != std::string::npos) {
      at += passwordLine.size();
      const std::string mask = stream.substr(at, stream.find('"', at) - at);
      EXPECT_TRUE(std::regex_match(mask, std::regex("([0-9A-F]{2})+"))) << c.name << ": " << mask;
    }
    for (const char* secret : {"s3cr3t", "733363723374", "netkey12"}) {
      EXPECT_FALSE(Has(stream, secret)) << c.name << ": " << secret;
    }
  }
}

// A window of a "dump" step's tree.
struct DumpedWindow {
  int depth = 0;  // two blanks a level
  std::string handle;
  std::string className;
  int id = 0;
  std::string text;
  bool visible = false;
  bool enabled = false;
  bool active = false;
};

std::vector<DumpedWindow> ParseDump(const std::string& report) {
  std::vector<DumpedWindow> windows;
  static const std::regex line(
      R"re(\n( *)(0x[0-9a-f]+) (\S+) id=(-?\d+) "([^"\n]*)" style=\S+ ex=\S+ (visible|hidden) (enabled|disabled)( active)?)re");
  for (std::sregex_iterator it(report.begin(), report.end(), line), end; it != end; ++it) {
    windows.push_back({static_cast<int>((*it)[1].length() / 2), (*it)[2].str(), (*it)[3].str(), std::stoi((*it)[4]),
                       (*it)[5].str(), (*it)[6] == "visible", (*it)[7] == "enabled", (*it)[8].matched});
  }
  return windows;
}

// The dialog in front in a dump: the last active window, and the shown
// page inside it when it is a sheet; the index of the window whose
// children are the controls, or -1.
int FrontControlsParent(const std::vector<DumpedWindow>& windows) {
  int active = -1;
  for (size_t i = 0; i < windows.size(); ++i) {
    if (windows[i].active) active = static_cast<int>(i);
  }
  if (active < 0) return -1;
  for (size_t i = static_cast<size_t>(active) + 1; i < windows.size() && windows[i].depth > windows[active].depth; ++i) {
    if (windows[i].depth == windows[active].depth + 1 && windows[i].className == "#32770" && windows[i].visible) {
      return static_cast<int>(i);
    }
  }
  return active;
}

// The shown, enabled buttons of the dialog in front whose captions end
// with "...", the mark of a button that opens something: id and caption.
std::vector<std::pair<int, std::string>> OpeningButtons(const std::string& report) {
  std::vector<DumpedWindow> windows = ParseDump(report);
  std::vector<std::pair<int, std::string>> buttons;
  int parent = FrontControlsParent(windows);
  if (parent < 0) return buttons;
  for (size_t i = static_cast<size_t>(parent) + 1; i < windows.size() && windows[i].depth > windows[parent].depth; ++i) {
    const DumpedWindow& w = windows[i];
    bool ellipsis = w.text.size() >= 3 && w.text.compare(w.text.size() - 3, 3, "...") == 0;
    if (w.depth == windows[parent].depth + 1 && w.className == "Button" && w.visible && w.enabled && ellipsis) {
      buttons.emplace_back(w.id, w.text);
    }
  }
  return buttons;
}

// Every button a page or a dialog opened from it shows with a caption that
// ends in "..." opens something when clicked: a dialog or sheet in front
// of the one it is on, a file dialog, or a message that says why it
// cannot. Pages of both sheets, the detailed sheet's pages and one level
// of the dialogs each button opens are walked; the buttons that did
// nothing before (printer status, version, user code, stamp, the
// limitations' status) are among those clicked.
TEST_F(SamplePrinterTest, EveryButtonThatPromisesADialogOpensOneOrSaysWhy) {
  // The message a first printer-properties run shows whatever is clicked.
  const std::string firstRun = "The printer's settings files will now be set up.";
  auto opened = [&](const std::string& before, const Outcome& after) {
    std::vector<DumpedWindow> was = ParseDump(before);
    std::vector<DumpedWindow> now = ParseDump(after.output);
    int a = FrontControlsParent(was);
    int b = FrontControlsParent(now);
    std::string frontBefore = a >= 0 ? was[a].handle : "";
    std::string frontAfter = b >= 0 ? now[b].handle : "";
    if (frontAfter != frontBefore) return true;
    static const std::regex box(R"re(\n  \d+\. caption "[^"\n]*", text "([^"\n]*)")re");
    for (std::sregex_iterator it(after.output.begin(), after.output.end(), box), end; it != end; ++it) {
      if ((*it)[1] != firstRun) return true;
    }
    return Has(after.output, "property sheet opened from a page") ||
           (Has(after.output, "file dialogs:") && !Has(after.output, "file dialogs: none"));
  };
  struct Start {
    const char* command;
    std::vector<std::string> steps;
  };
  std::vector<Start> starts;
  for (int page = 1; page <= 9; ++page) starts.push_back({"prefs", {"page " + std::to_string(page)}});
  for (int page = 1; page <= 3; ++page) starts.push_back({"prefs", {"click 2003", "page " + std::to_string(page)}});
  for (int page = 1; page <= 4; ++page) starts.push_back({"props", {"page " + std::to_string(page)}});
  auto run = [&](const char* command, std::vector<std::string> steps) {
    std::vector<std::string> args = {command, "--printer", "TPLX Sample"};
    steps.push_back("dump");
    for (const std::string& step : steps) args.insert(args.end(), {"--step", step});
    return Host(args);
  };
  std::vector<int> clicked;
  for (const Start& start : starts) {
    Outcome page = run(start.command, start.steps);
    ASSERT_EQ(page.status, 0) << page.output;
    for (const auto& [id, caption] : OpeningButtons(page.output)) {
      std::vector<std::string> steps = start.steps;
      steps.push_back("click " + std::to_string(id));
      Outcome after = run(start.command, steps);
      ASSERT_EQ(after.status, 0) << after.output;
      clicked.push_back(id);
      EXPECT_TRUE(opened(page.output, after)) << start.command << " " << steps.front() << ": " << caption << " (" << id
                                              << ") opened nothing\n"
                                              << after.output;
      // The buttons of the dialog it opened, one level down.
      if (ParseDump(after.output).empty()) continue;
      for (const auto& [inner, innerCaption] : OpeningButtons(after.output)) {
        if (inner == id) continue;
        std::vector<std::string> deeper = steps;
        deeper.push_back("click " + std::to_string(inner));
        Outcome last = run(start.command, deeper);
        ASSERT_EQ(last.status, 0) << last.output;
        clicked.push_back(inner);
        EXPECT_TRUE(opened(after.output, last)) << caption << " > " << innerCaption << " (" << inner
                                                << ") opened nothing\n"
                                                << last.output;
      }
    }
  }
  for (int id : {2801, 2112, 2816, 2570, 2090, 3157, 3517, 3518}) {
    EXPECT_NE(std::find(clicked.begin(), clicked.end(), id), clicked.end()) << id;
  }
}
