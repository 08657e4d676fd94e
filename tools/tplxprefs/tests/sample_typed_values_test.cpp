// tplxhost prefs on the sample printer "TPLX Sample" with the real
// interface DLL: what a person types into the sheet's fields is what the
// driver keeps, or the nearest value it can keep. Groups:
// - Copies typed or pasted on the basic page (table): the DEVMODE handed
//   back and the number the box shows once the field is left; a number
//   outside 1-999 becomes the nearer bound, also when OK comes while the
//   field still has the focus; a fourth digit is not taken; a decimal
//   point is never taken, and a paste holding one is refused whole.
// - Custom size (button 3503) in inches and, after Units..., in
//   millimetres (table): a length typed in the user's unit is stored as
//   the largest even 1/1200 inch not above it and shows as typed when the
//   dialog is opened again, one outside the range of the tray and feed
//   chosen becomes its bound and the field shows it; the dialog's tray
//   list offers the trays.
// - Custom size in inches (table): a width and length typed below, at or
//   above the inch range the labels show are handed back as that range
//   holds them, a bound as typing it stores it (1.00 by 3.00 inches as
//   3.55 by 5.83), on OK and when the fields are left.
// - Custom size held when OK is pressed (table): a size typed in range
//   and then put out of range by the tray or feed chosen after it is
//   handed back as the bound of the tray and feed in force, and the
//   dialog opened again shows what was stored; the labels above the fields
//   name the range of the tray and feed chosen, in either unit, and follow
//   a change of either.
// - User paper sizes (button 3504) in millimetres and in inches (table): a
//   length typed outside the slot's range is stored as the nearer bound,
//   also when OK comes while the field has the focus, and shows the bound
//   once the field is left.
// - Sizes stored at the nearest 1/1200 inch (9921, 14409) come back as the
//   same millimetres, without a message, kept or held to the bound they
//   stand for, and such a DEVMODE prints.
// - Text stamps (Text Stamp... on the edit page): the stamp's text keeps
//   its blank in the settings file, and a second stamp named as one in the
//   list gets a name of its own, by which it is chosen.
// - Names typed into the store dialog and into Manage's name field, and a
//   comment typed in Manage, in an English and a Japanese world: kept in
//   the order typed, as much as the name's 36 bytes hold, a character the
//   code page lacks as "?"; Manage shows them as the list reads them back.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sample_host.h"
#include "sample_preset_world.h"
#include "standin/world.h"
#include "support/host_process.h"

namespace sample_typed_values_test {

using hostprocess::Outcome;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class SampleTypedValuesTest : public ::testing::Test {
 protected:
  void SetUp() override { samplehost::AddSamplePrinter(world_.root()); }

  Outcome Host(const std::vector<std::string>& args) const {
    return hostprocess::RunProgram("tplxhost", "--root", world_.root(), args);
  }

  // The preferences with one --step per entry (or the arguments as they
  // stand when `asSteps` is false).
  Outcome Prefs(const std::vector<std::string>& steps, bool asSteps = true) const {
    std::vector<std::string> args = {"prefs", "--printer", "TPLX Sample"};
    for (const std::string& step : steps) {
      if (asSteps) args.push_back("--step");
      args.push_back(step);
    }
    return Host(args);
  }

  // A DEVMODE file at `path` whose custom width and length are the given
  // values as they lie in the file, whatever this build would store: one
  // made with two values of the range that the rest of it does not hold,
  // which are then replaced. Empty when it cannot be made.
  std::string DevmodeHolding(const std::string& path, uint32_t width, uint32_t length) const {
    const uint32_t marks[2] = {13577, 13579};
    Outcome made = Host({"prefs", "--printer", "TPLX Sample", "--set", "xdmPaperFreeSizeWidth=13577", "--set",
                         "xdmPaperFreeSizeLength=13579", "--step", "ok", "--out", path});
    if (made.status != 0) return "";
    std::string bytes;
    {
      std::ifstream in(path, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const uint32_t values[2] = {width, length};
    for (int i = 0; i < 2; ++i) {
      const std::string mark(reinterpret_cast<const char*>(&marks[i]), sizeof marks[i]);
      size_t at = bytes.find(mark);
      if (at == std::string::npos || bytes.find(mark, at + 1) != std::string::npos) return "";
      bytes.replace(at, sizeof values[i], std::string(reinterpret_cast<const char*>(&values[i]), sizeof values[i]));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return out ? path : "";
  }

  // The model settings file of the world, which holds the user's stamps.
  std::string SettingsFile() const {
    std::ifstream in(world_.root() + "/drives/c/_tplx/ZTAEE170.ini", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  standin::TempWorld world_;
};

TEST_F(SampleTypedValuesTest, CopiesAreKeptAsTypedOrHeldToTheNearerBound) {
  struct Case {
    const char* how;  // typed, or pasted over the box's text
    const char* typed;
    const char* shown;  // the box once the field is left, and dmCopies
  };
  const Case cases[] = {
      {"type", "12", "12"},   {"type", "999", "999"}, {"type", "1000", "100"}, {"type", "0", "1"},
      {"type", "abc", "1"},   {"type", "1.5", "15"},  {"paste", "12", "12"},   {"paste", "1.5", "1"},
  };
  for (const Case& c : cases) {
    std::string name = std::string(c.how) + " " + c.typed;
    Outcome o = Prefs({"page 2", "key 3501 A ctrl", std::string(c.how) + " 3501 \"" + c.typed + "\"", "focus 3502",
                       "expect 3501 text \"" + std::string(c.shown) + "\"", "ok"});
    EXPECT_EQ(o.status, 0) << name << "\n" << o.output;
    EXPECT_TRUE(Has(o.output, "\n  dmCopies " + std::string(c.shown) + "\n")) << name << "\n" << o.output;
  }
  // OK while the field still has the focus: no zero copies either.
  Outcome focused = Prefs({"page 2", "type 3501 \"0\"", "ok"});
  EXPECT_EQ(focused.status, 0) << focused.output;
  EXPECT_TRUE(Has(focused.output, "\n  dmCopies 1\n")) << focused.output;
}

TEST_F(SampleTypedValuesTest, ACustomSizeIsTypedInTheUsersUnitAndKeptInRange) {
  struct Case {
    const char* name;
    bool millimetres;
    const char* tray;  // the entry chosen in the tray list
    const char* feed;  // the feed button clicked
    const char* typed;
    const char* shown;
    const char* stored;  // 1/1200 inch
  };
  const Case cases[] = {
      {"8.5 inches", false, "0", "2701", "8.5", "8.50inch", "10200"},
      {"99 inches, past the longest bypass sheet", false, "0", "2701", "99", "23.62inch", "28344"},
      {"210 mm, A4's width", true, "0", "2701", "210", "210.0mm", "9920"},
      {"297 mm, A4's length", true, "0", "2701", "297", "297.0mm", "14030"},
      {"210.5 mm", true, "0", "2701", "210.5", "210.5mm", "9944"},
      {"9999 mm, past the longest bypass sheet", true, "0", "2701", "9999", "600.0mm", "28346"},
      {"9999 mm, past the longest bypass sheet fed long edge first", true, "0", "2702", "9999", "305.0mm", "14408"},
      {"9999 mm, past tray 1's longest sheet", true, "\"Tray 1\"", "2701", "9999", "432.0mm", "20408"},
      {"9999 mm, past tray 1's longest sheet fed long edge first", true, "\"Tray 1\"", "2702", "9999", "297.0mm",
       "14030"},
      {"10 mm, below the shortest", true, "0", "2701", "10", "148.0mm", "6992"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> steps = {"page 2"};
    if (c.millimetres) steps.insert(steps.end(), {"click 3505", "click 2182", "ok"});
    steps.insert(steps.end(), {"click 3503", "select 2697 " + std::string(c.tray), "check " + std::string(c.feed),
                               "type 2685 \"" + std::string(c.typed) + "\"", "focus 2692",
                               "expect 2685 text \"" + std::string(c.shown) + "\"", "ok",
                               // Opened again, the field shows what was stored.
                               "click 3503", "expect 2685 text \"" + std::string(c.shown) + "\"", "ok", "ok"});
    Outcome o = Prefs(steps);
    EXPECT_EQ(o.status, 0) << c.name << "\n" << o.output;
    EXPECT_TRUE(Has(o.output, "\n  xdmPaperFreeSizeLength " + std::string(c.stored) + "\n")) << c.name << "\n"
                                                                                              << o.output;
  }
  Outcome trays = Prefs({"page 2", "click 3503", "lists", "cancel", "cancel"});
  EXPECT_TRUE(Has(trays.output, "ComboBox id=2697 entries=5 selected=0 \"Bypass Tray\"")) << trays.output;
}

// The Units... dialog's millimetres, as the first steps on the basic page.
const std::vector<std::string> kMillimetres = {"page 2", "click 3505", "click 2182", "ok"};

std::vector<std::string> Join(std::vector<std::string> first, const std::vector<std::string>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

TEST_F(SampleTypedValuesTest, ACustomSizeIsHeldToTheTrayAndFeedInForceOnOk) {
  struct Case {
    const char* name;
    const char* chosenAfter;  // the step that changes the range after 500 mm is typed
    const char* shown;
    const char* stored;
  };
  const Case cases[] = {
      {"tray 1 chosen after the length", "select 2697 1", "432.0mm", "20408"},
      {"long edge first chosen after the length", "check 2702", "305.0mm", "14408"},
      {"nothing chosen after it: the bypass tray takes 500 mm", "focus 2685", "500.0mm", "23622"},
  };
  for (const Case& c : cases) {
    Outcome o = Prefs(Join(kMillimetres, {"click 3503", "type 2685 \"500\"", "focus 2692", c.chosenAfter, "ok",
                                          "click 3503", "expect 2685 text \"" + std::string(c.shown) + "\"", "ok",
                                          "ok"}));
    EXPECT_EQ(o.status, 0) << c.name << "\n" << o.output;
    EXPECT_TRUE(Has(o.output, "\n  xdmPaperFreeSizeLength " + std::string(c.stored) + "\n")) << c.name << "\n"
                                                                                               << o.output;
  }
}

// In inches on the bypass tray the labels show 3.55 to 12.00 wide and
// 5.83 to 23.62 long: a size typed below or above is handed back as its
// bound typed, whether OK comes in the field or after it was left.
TEST_F(SampleTypedValuesTest, AnInchSizeIsHeldToTheInchRangeShown) {
  struct Case {
    const char* name;
    const char* width;
    const char* length;
    bool leaveFields;
    const char* storedWidth;
    const char* storedLength;
  };
  const Case cases[] = {
      {"1.00 by 3.00: far below", "1.00", "3.00", false, "4260", "6996"},
      {"3.54 by 5.82: just below", "3.54", "5.82", false, "4260", "6996"},
      {"3.55 by 5.83: the bounds", "3.55", "5.83", false, "4260", "6996"},
      {"1.00 by 3.00, each field left", "1.00", "3.00", true, "4260", "6996"},
      {"12.01 by 23.63: above", "12.01", "23.63", false, "14400", "28344"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> steps = {"page 2", "click 3503", "type 2692 \"" + std::string(c.width) + "\""};
    if (c.leaveFields) steps = Join(steps, {"focus 2685", "expect 2692 text \"3.55inch\""});
    steps = Join(steps, {"type 2685 \"" + std::string(c.length) + "\""});
    if (c.leaveFields) steps = Join(steps, {"focus 2692", "expect 2685 text \"5.83inch\""});
    Outcome o = Prefs(Join(steps, {"ok", "ok"}));
    EXPECT_EQ(o.status, 0) << c.name << "\n" << o.output;
    EXPECT_TRUE(Has(o.output, "\n  xdmPaperFreeSizeWidth " + std::string(c.storedWidth) + "\n")) << c.name << "\n"
                                                                                              << o.output;
    EXPECT_TRUE(Has(o.output, "\n  xdmPaperFreeSizeLength " + std::string(c.storedLength) + "\n"))
        << c.name << "\n" << o.output;
  }
}

TEST_F(SampleTypedValuesTest, TheCustomSizeLabelsNameTheRangeInForce) {
  struct Case {
    const char* name;
    bool millimetres;
    std::vector<std::string> chosen;
    const char* length;
    const char* width;
  };
  const Case cases[] = {
      {"the bypass tray", true, {}, "Length (148 to 600)", "Width (90 to 305)"},
      {"tray 1", true, {"select 2697 1"}, "Length (182 to 432)", "Width (182 to 297)"},
      {"tray 1 fed long edge first", true, {"select 2697 1", "check 2702"}, "Length (182 to 297)",
       "Width (148 to 297)"},
      {"the bypass tray in inches", false, {}, "Length (5.83 to 23.62)", "Width (3.55 to 12.00)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> steps = c.millimetres ? kMillimetres : std::vector<std::string>{"page 2"};
    steps = Join(Join(steps, {"click 3503"}), c.chosen);
    steps = Join(steps, {"expect 2688 text \"" + std::string(c.length) + "\"",
                         "expect 2695 text \"" + std::string(c.width) + "\"", "cancel", "cancel"});
    Outcome o = Prefs(steps);
    EXPECT_EQ(o.status, 0) << c.name << "\n" << o.output;
  }
}

TEST_F(SampleTypedValuesTest, AUserPaperSizeIsHeldToItsRange) {
  struct Case {
    const char* name;
    bool millimetres;
    const char* typed;
    const char* shownLeft;  // the field once left before OK, or null: OK in the field
    const char* stored;
  };
  const Case cases[] = {
      {"9999 mm, OK in the field: the bypass tray's 600 mm", true, "9999", nullptr, "28346"},
      {"9999 mm, the field left first", true, "9999", "600.0", "28346"},
      {"1 mm: the shortest, 148 mm", true, "1", nullptr, "6992"},
      {"297 mm: kept", true, "297", nullptr, "14030"},
      {"3.00 inches: the shortest, 5.83", false, "3.00", nullptr, "6996"},
      {"5.82 inches, the field left first: 5.83", false, "5.82", "5.83", "6996"},
      {"5.83 inches: kept", false, "5.83", nullptr, "6996"},
      {"23.63 inches: the longest, 23.62", false, "23.63", nullptr, "28344"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> steps = Join(c.millimetres ? kMillimetres : std::vector<std::string>{"page 2"},
                                          {"click 3504", "type 2220 \"" + std::string(c.typed) + "\""});
    if (c.shownLeft != nullptr) {
      steps = Join(steps, {"focus 2224", "expect 2220 text \"" + std::string(c.shownLeft) + "\""});
    }
    Outcome o = Prefs(Join(steps, {"ok", "ok"}));
    EXPECT_EQ(o.status, 0) << c.name << "\n" << o.output;
    std::string file = SettingsFile();
    size_t section = file.find("[FreeSize0us]");
    ASSERT_NE(section, std::string::npos) << c.name << "\n" << file;
    size_t key = file.find("\nwdmFreeSizeLength=", section);
    ASSERT_NE(key, std::string::npos) << c.name << "\n" << file;
    EXPECT_EQ(file.substr(key, file.find('\r', key) - key), "\nwdmFreeSizeLength=" + std::string(c.stored))
        << c.name;
  }
}

TEST_F(SampleTypedValuesTest, SizesStoredAtTheNearestUnitReadBackAsTheSameMillimetres) {
  struct Case {
    const char* name;
    uint32_t width;
    uint32_t length;
    const char* shownWidth;
    const char* shownLength;
    const char* storedWidth;
    const char* storedLength;
  };
  const Case cases[] = {
      {"A4 wide, 305 mm long: kept", 9921, 14409, "210.0mm", "305.0mm", "9921", "14409"},
      {"305 mm wide, past the width's 14408: held to it", 14409, 14409, "305.0mm", "305.0mm", "14408", "14409"},
  };
  for (const Case& c : cases) {
    std::string file = DevmodeHolding(world_.root() + "/odd.dm", c.width, c.length);
    ASSERT_FALSE(file.empty()) << c.name;
    Outcome o = Prefs({"--in", file, "--step", "page 2", "--step", "click 3505", "--step", "click 2182", "--step",
                       "ok", "--step", "click 3503", "--step",
                       "expect 2692 text \"" + std::string(c.shownWidth) + "\"", "--step",
                       "expect 2685 text \"" + std::string(c.shownLength) + "\"", "--step", "ok", "--step", "ok"},
                      false);
    EXPECT_EQ(o.status, 0) << c.name << "\n" << o.output;
    EXPECT_TRUE(Has(o.output, "message boxes: none")) << c.name << "\n" << o.output;
    EXPECT_TRUE(Has(o.output, "\n  xdmPaperFreeSizeWidth " + std::string(c.storedWidth) + "\n")) << c.name << "\n"
                                                                                              << o.output;
    EXPECT_TRUE(Has(o.output, "\n  xdmPaperFreeSizeLength " + std::string(c.storedLength) + "\n"))
        << c.name << "\n" << o.output;
    Outcome printed = Host({"print", "--printer", "TPLX Sample", "--script",
                            std::string(TPLX_SOURCE_DIR) + "/data/samples/two_pages.script", "--devmode", file});
    EXPECT_EQ(printed.status, 0) << c.name << "\n" << printed.output;
    EXPECT_TRUE(Has(printed.output, "DrvEndDoc flags=0 -> TRUE")) << c.name << "\n" << printed.output;
  }
}

TEST_F(SampleTypedValuesTest, AStampKeepsItsBlanksAndANameOfItsOwn) {
  Outcome made = Prefs({"page 3", "click 2091", "type 2310 \"My Draft\"", "type 2312 \"DRAFT COPY\"", "ok", "ok"});
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_TRUE(Has(SettingsFile(), "\nwdmWmChar=DRAFT COPY\r\n")) << SettingsFile();

  // The sample's stamps include one named "Draft".
  Outcome second = Prefs({"page 3", "click 2091", "type 2310 \"Draft\"", "type 2312 \"SECOND\"", "ok",
                          "expect 2089 text \"Draft (2)\"", "ok"});
  EXPECT_EQ(second.status, 0) << second.output;
  EXPECT_TRUE(Has(SettingsFile(), "\nwdmWmCharName=Draft (2)\r\n")) << SettingsFile();

  // Chosen by its name, the stamp is the one made: the ninth, after the
  // sample's seven and "My Draft".
  std::string file = SettingsFile();
  size_t section = file.find("[Stamp8us]");
  ASSERT_NE(section, std::string::npos) << file;
  EXPECT_EQ(file.find("wdmWmChar=SECOND", section), file.find("wdmWmChar=", section)) << file;
  Outcome chosen = Prefs({"page 3", "check 2088 on", "select 2089 \"Draft (2)\"", "ok"});
  EXPECT_EQ(chosen.status, 0) << chosen.output;
  EXPECT_TRUE(Has(chosen.output, "\n  xdmWmID 8\n")) << chosen.output;
}

class SampleTypedNamesTest : public samplehost::PresetWorldTest {
 protected:
  // The name Manage shows for the list's fourth entry, the first stored,
  // and its comment unless `comment` is null.
  void ExpectListed(const std::string& name, const char* comment) const {
    std::vector<std::string> steps = {"click 2002", "select 2139 3", "expect 2145 text \"" + name + "\""};
    if (comment != nullptr) steps.push_back("expect 2146 text \"" + std::string(comment) + "\"");
    steps.insert(steps.end(), {"cancel", "cancel"});
    Outcome o = Prefs(steps);
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
  }
};

TEST_P(SampleTypedNamesTest, ATypedNameIsKeptInTheOrderTyped) {
  // Typed into the store dialog, then over it in Manage's name field, and
  // a comment in Manage; 20 characters of 40 bytes in code page 932 keep
  // their first 18, a character the code page lacks is "?" in place.
  const bool japanese = GetParam().japanese;
  const std::string stored = japanese ? "四半期報告書両面印刷ホチキス止め用設定二" : "N\u0101me";
  const std::string storedKept = japanese ? "四半期報告書両面印刷ホチキス止め用設" : "N?me";
  const std::string renamed = japanese ? "ホチキス止め用設定二四半期報告書両面印刷" : "Re\u0101dy";
  const std::string renamedKept = japanese ? "ホチキス止め用設定二四半期報告書両面" : "Re?dy";

  Outcome made = Prefs({"click 2003", "key 11111 SPACE", "type 2452 \"" + stored + "\"", "ok", "cancel", "ok"});
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_TRUE(Has(made.output, "script: every step ran")) << made.output;
  ExpectListed(storedKept, nullptr);

  Outcome edited = Prefs({"click 2002", "select 2139 3", "type 2145 \"" + renamed + "\"", "focus 2146",
                          "type 2146 \"Not\u0101 bene\"", "focus 2139", "ok", "ok"});
  ASSERT_EQ(edited.status, 0) << edited.output;
  EXPECT_TRUE(Has(edited.output, "script: every step ran")) << edited.output;
  EXPECT_EQ(samplehost::Boxes(edited.output), std::vector<std::string>{});
  ExpectListed(renamedKept, "Not? bene");
}

INSTANTIATE_TEST_SUITE_P(Languages, SampleTypedNamesTest,
                         ::testing::Values(samplehost::kEnglish, samplehost::kJapanese), samplehost::LanguageName);

}  // namespace sample_typed_values_test
