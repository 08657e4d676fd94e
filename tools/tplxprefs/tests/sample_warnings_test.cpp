// tplxhost prefs and props on the sample printer "TPLX Sample" with the
// real interface DLL: the sample warns only of what is true, in English
// and in Japanese. Groups:
// - Paper sources (table): Tray 1, Tray 2 and the bypass tray chosen on a
//   new printer are taken without a message box.
// - The large capacity tray: the source list does not offer it while it
//   is not installed; on the printer-options page it cannot be installed
//   without a paper-feed option (its row is greyed), and with the single
//   paper tray it is; the source list then offers it by its name and it is
//   chosen without a message box.
// - The resolution locked at 1200 dpi by an administrator: opening Manage
//   and closing it (Cancel, or OK on the entry it opened on) asks nothing
//   and leaves the resolution as it was; a custom setting the person
//   chooses (table: the preset tab's list, a tab's preset combo, Manage's
//   list, the Default button after another one) asks once, with the
//   lock's text. OK takes its other settings at the locked resolution,
//   which Manage's summary and the DEVMODE show, with no custom setting
//   shown as chosen; Cancel keeps the settings as they were.
// - The resolution locked at 600 dpi: a custom setting chosen and taken
//   while the settings asked 1200 dpi is handed back at 600 dpi.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_host.h"
#include "standin/world.h"
#include "support/host_process.h"

namespace sample_warnings_test {

using hostprocess::Outcome;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The texts a world shows, in its language.
struct WorldTexts {
  const char* lockQuestion;  // asked when a custom setting is chosen under the lock
  const char* largeTray;     // the large capacity tray in the source list
  const char* resolution;    // Manage's summary line of the locked resolution
};
constexpr WorldTexts kEnglish = {
    "The resolution is locked by the administrator: jobs print at the locked resolution, not at the one this "
    "preset was saved with. Click OK to use this preset's other settings; the preset is then no longer shown as "
    "chosen, because its settings were changed. Click Cancel to keep the settings you had.",
    "Large Capacity Tray", "Resolution: 1200 dpi"};
constexpr WorldTexts kJapanese = {
    "解像度は管理者によって固定されています。印刷は、このお気に入りに保存された解像度ではなく、固定された解像度で"
    "行われます。[OK] をクリックすると、このお気に入りのその他の設定を使用します。設定が変更されるため、お気に入り"
    "は選択されていない状態になります。[キャンセル] をクリックすると、元の設定のままになります。",
    "大容量トレイ", "解像度: 1200 dpi"};

class SampleWarningsTest : public ::testing::Test {
 public:
  void SetUp() override { samplehost::AddSamplePrinter(world_.root()); }

  virtual const WorldTexts& Texts() const { return kEnglish; }

  Outcome Host(const std::vector<std::string>& args) const {
    return hostprocess::RunProgram("tplxhost", "--root", world_.root(), args);
  }

  // A session of `command` ("prefs" or "props") with one --step per entry
  // and the extra arguments.
  Outcome Session(const std::string& command, const std::vector<std::string>& steps,
                  const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> args = {command, "--printer", "TPLX Sample"};
    args.insert(args.end(), extra.begin(), extra.end());
    for (const std::string& step : steps) args.insert(args.end(), {"--step", step});
    return Host(args);
  }

  // As the administrator: the resolution locked at `choice` (1 600 dpi,
  // 2 1200 dpi) on the limitations of the printer's properties; then a
  // plain user works on.
  void LockResolution(const std::string& choice) const {
    Outcome lock = Session("props", {"page 4", "click 3517", "check 3147 on", "select 3148 " + choice, "ok", "ok"});
    ASSERT_EQ(lock.status, 0) << lock.output;
    ASSERT_TRUE(Has(lock.output, "\"LockResolutionBoth\": type 3, 2 bytes: 00 00 -> type 3, 2 bytes: 0")) << lock.output;
    ASSERT_EQ(Host({"user", "bob"}).status, 0);
  }

 protected:
  standin::TempWorld world_;
};

class SampleWarningsJapaneseTest : public SampleWarningsTest {
 public:
  void SetUp() override {
    samplehost::MakeJapaneseMachine(world_.root());
    SampleWarningsTest::SetUp();
  }
  const WorldTexts& Texts() const override { return kJapanese; }
};

// ---- Paper sources.

void ExpectTraysTakenWithoutABox(const SampleWarningsTest& test) {
  struct Case {
    const char* step;
    const char* source;
  } cases[] = {
      {"select 2007 1", "\n  dmDefaultSource 1\n"},  // Tray 1
      {"select 2007 2", "\n  dmDefaultSource 3\n"},  // Tray 2
      {"select 2007 3", "\n  dmDefaultSource 4\n"},  // the bypass tray
  };
  for (const Case& c : cases) {
    Outcome o = test.Session("prefs", {"page 2", c.step, "ok"});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "message boxes: none\n")) << c.step << "\n" << o.output;
    EXPECT_TRUE(Has(o.output, c.source)) << c.step << "\n" << o.output;
  }
}

TEST_F(SampleWarningsTest, ATrayChosenOnANewPrinterAsksNothing) { ExpectTraysTakenWithoutABox(*this); }

TEST_F(SampleWarningsJapaneseTest, ATrayChosenOnANewPrinterAsksNothing) { ExpectTraysTakenWithoutABox(*this); }

void ExpectLargeTrayOfferedOnceInstalled(const SampleWarningsTest& test) {
  const std::string large = test.Texts().largeTray;
  Outcome before = test.Session("prefs", {"page 2", "lists", "ok"});
  ASSERT_EQ(before.status, 0) << before.output;
  EXPECT_TRUE(Has(before.output, "ComboBox id=2007 entries=4 ")) << before.output;

  // The option list's last entry: greyed without a paper-feed option.
  Outcome greyed = test.Session("props", {"select 2164 10", "ok"});
  ASSERT_EQ(greyed.status, 0) << greyed.output;
  EXPECT_FALSE(Has(greyed.output, "\"LCT1\": ")) << greyed.output;
  Outcome installed = test.Session("props", {"select 2164 1", "select 2164 10", "ok"});
  ASSERT_EQ(installed.status, 0) << installed.output;
  EXPECT_TRUE(Has(installed.output, "  ~ \"OnlyTray\": ")) << installed.output;
  EXPECT_TRUE(Has(installed.output, "  ~ \"LCT1\": type 3, 4 bytes: 00 00 00 00 (0) -> type 3, 4 bytes: 01 00 00 00 (1)\n"))
      << installed.output;

  Outcome chosen = test.Session("prefs", {"page 2", "select 2007 \"" + large + "\"", "lists", "ok"});
  ASSERT_EQ(chosen.status, 0) << chosen.output;
  EXPECT_TRUE(Has(chosen.output, "ComboBox id=2007 entries=5 selected=3 \"" + large + "\"")) << chosen.output;
  EXPECT_TRUE(Has(chosen.output, "message boxes: none\n")) << chosen.output;
  EXPECT_TRUE(Has(chosen.output, "\n  dmDefaultSource 11\n")) << chosen.output;
}

TEST_F(SampleWarningsTest, TheLargeCapacityTrayIsOfferedOnceInstalled) { ExpectLargeTrayOfferedOnceInstalled(*this); }

TEST_F(SampleWarningsJapaneseTest, TheLargeCapacityTrayIsOfferedOnceInstalled) {
  ExpectLargeTrayOfferedOnceInstalled(*this);
}

// ---- The resolution lock.

void ExpectManageAsksNothing(const SampleWarningsTest& test) {
  test.LockResolution("2");
  Outcome before = test.Session("prefs", {"ok"});
  ASSERT_EQ(before.status, 0) << before.output;
  EXPECT_TRUE(Has(before.output, "\n  dmPrintQuality 1200\n")) << before.output;
  for (const char* close : {"cancel", "ok"}) {
    Outcome o = test.Session("prefs", {"click 2002", close, "lists", "ok"});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(Has(o.output, "message boxes: none\n")) << close << "\n" << o.output;
    EXPECT_TRUE(Has(o.output, "\n  dmPrintQuality 1200\n")) << close << "\n" << o.output;
    EXPECT_TRUE(Has(o.output, "\n  xdmPresetNo 0\n")) << close << "\n" << o.output;
  }
}

TEST_F(SampleWarningsTest, OpeningManageUnderTheLockAsksNothing) { ExpectManageAsksNothing(*this); }

TEST_F(SampleWarningsJapaneseTest, OpeningManageUnderTheLockAsksNothing) { ExpectManageAsksNothing(*this); }

// The ways a person chooses "Two-sided" (custom setting 1), and the
// steps after the choice that show Manage's summary and close it.
struct Choice {
  const char* name;
  std::vector<std::string> steps;
};
const std::vector<std::string> kShowSummary = {"page 1", "click 2002", "dump", "cancel"};

void ExpectOneQuestionPerChoice(const SampleWarningsTest& test, const std::vector<Choice>& choices) {
  test.LockResolution("2");
  const std::string question = std::string("text \"") + test.Texts().lockQuestion + "\", style 0x00000031";
  for (const Choice& c : choices) {
    for (const char* answer : {"OK", "CANCEL"}) {
      bool taken = std::string(answer) == "OK";
      std::vector<std::string> steps = {std::string("answer ") + answer};
      steps.insert(steps.end(), c.steps.begin(), c.steps.end());
      steps.insert(steps.end(), kShowSummary.begin(), kShowSummary.end());
      steps.insert(steps.end(), {"lists", "ok"});
      Outcome o = test.Session("prefs", steps);
      std::string what = std::string(c.name) + ", " + answer + "\n" + o.output;
      ASSERT_EQ(o.status, 0) << what;
      EXPECT_EQ(Count(o.output, question), 1u) << what;
      EXPECT_TRUE(Has(o.output, test.Texts().resolution)) << what;
      EXPECT_TRUE(Has(o.output, "\n  dmPrintQuality 1200\n")) << what;
      EXPECT_TRUE(Has(o.output, "\n  xdmDstResolutionW 1200\n")) << what;
      EXPECT_TRUE(Has(o.output, taken ? "\n  xdmPresetNo -1\n" : "\n  xdmPresetNo 0\n")) << what;
      EXPECT_TRUE(Has(o.output, taken ? "ListBox id=2001 entries=3 selected=-1 " : "ListBox id=2001 entries=3 selected=0 "))
          << what;
      EXPECT_TRUE(Has(o.output, taken ? "\n  xdmFuncSelectDuplex 1\n" : "\n  xdmFuncSelectDuplex 0\n")) << what;
    }
  }
}

TEST_F(SampleWarningsTest, EachChoiceOfACustomSettingUnderTheLockAsksOnce) {
  ExpectOneQuestionPerChoice(*this, {
                                        {"the preset tab's list", {"select 2001 1"}},
                                        {"the basic page's preset combo", {"page 3", "select 2078 1"}},
                                        {"Manage's list, OK", {"click 2002", "select 2139 1", "ok"}},
                                    });
}

TEST_F(SampleWarningsJapaneseTest, EachChoiceOfACustomSettingUnderTheLockAsksOnce) {
  ExpectOneQuestionPerChoice(*this, {{"the preset tab's list", {"select 2001 1"}}});
}

// The Default button asks when it changes the custom setting, and not
// when the default is already the one chosen.
TEST_F(SampleWarningsTest, TheDefaultButtonAsksOnlyWhenItChoosesAnotherOne) {
  LockResolution("2");
  const std::string question = std::string("text \"") + Texts().lockQuestion + "\"";
  Outcome same = Session("prefs", {"click 2034", "ok"});
  ASSERT_EQ(same.status, 0) << same.output;
  EXPECT_TRUE(Has(same.output, "message boxes: none\n")) << same.output;
  Outcome changed = Session("prefs", {"select 2001 1", "click 2034", "lists", "ok"});
  ASSERT_EQ(changed.status, 0) << changed.output;
  EXPECT_EQ(Count(changed.output, question), 2u) << changed.output;
  EXPECT_TRUE(Has(changed.output, "\n  dmPrintQuality 1200\n")) << changed.output;
  EXPECT_TRUE(Has(changed.output, "\n  xdmFuncSelectDuplex 0\n")) << changed.output;
}

TEST_F(SampleWarningsTest, ACustomSettingTakenUnderA600LockIsHandedBackAt600) {
  LockResolution("1");
  Outcome o = Session("prefs", {"select 2001 1", "ok"}, {"--set", "dmPrintQuality=1200", "--set", "dmYResolution=1200"});
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(Count(o.output, std::string("text \"") + Texts().lockQuestion + "\""), 1u) << o.output;
  EXPECT_TRUE(Has(o.output, "\n  dmPrintQuality 600\n")) << o.output;
  EXPECT_TRUE(Has(o.output, "\n  xdmDstResolutionW 600\n")) << o.output;
}

}  // namespace sample_warnings_test
