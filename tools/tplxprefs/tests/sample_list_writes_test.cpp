// tplxhost prefs on the sample printer: Manage's Delete and Move write the
// custom-settings list where the profile functions read it, keep every
// line of the printer's section that key writes keep, or change nothing
// and say so. Groups:
// - A Japanese world whose printer section header carries text after its
//   "]" (a full-width blank, semicolon and note): a Delete leaves the list
//   one entry shorter as read, under that one header.
// - A printer whose name is past ASCII ("TPLX Drücker", code page 1252),
//   a comment line in its section: a Move up of entry 4 moves it and keeps
//   the comment line.
// - A settings file the user may not write (mode 444): a Delete says the
//   file could not be written, naming it, and the file keeps its bytes and
//   its mode. A rename of a custom setting in Manage says so once: the
//   name field shows the old name again, and leaving it again, Manage's OK
//   and the sheet's OK say nothing more.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "sample_preset_world.h"
#include "support/host_process.h"

namespace sample_list_writes_test {

using hostprocess::Outcome;
using namespace samplehost;

constexpr const char* kDeleteSecond = "select 2139 2";

// The value of `key` in the first section whose header line starts with
// `header` (the profile functions' section, whatever follows its "]"):
// "<none>" when absent.
std::string SectionValue(const std::string& ini, const std::string& header, const std::string& key) {
  size_t at = ini.find(header);
  if (at == std::string::npos) return "<none>";
  size_t end = ini.find("\n[", at);
  size_t line = ini.find("\n" + key + "=", at);
  if (line == std::string::npos || line > end) return "<none>";
  line += key.size() + 2;
  return ini.substr(line, ini.find_first_of("\r\n", line) - line);
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class SampleListWritesTest : public PresetWorldTest {
 protected:
  // Manage's Delete of the entry chosen by `select`, confirmed.
  Outcome Delete(const char* select) const {
    return Prefs({"click 2002", select, "answer OK", "click 2140", "ok", "ok"});
  }
};

// The header's text after "]" is still the section's header to the
// profile functions: the Delete's one write lands in that section.
TEST_P(SampleListWritesTest, DeleteUnderAHeaderWithTextAfterItsBracket) {
  std::string ini = Bytes(kSettingsIni);
  const std::string header = "[TPLX Sample]";
  ASSERT_EQ(Occurrences(ini, header), 1u);
  // "　；メモ" in code page 932.
  ini.insert(ini.find(header) + header.size(), "\x81\x40\x81\x47\x83\x81\x83\x82");
  Write(kSettingsIni, ini);
  ASSERT_EQ(SectionValue(ini, header, "Count"), "3");
  const std::string third = SectionValue(ini, header, "PresetList2");

  Outcome o = Delete(kDeleteSecond);
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
  std::string after = Bytes(kSettingsIni);
  // The first box asks whether to delete; a second one says the list
  // could not be written.
  std::vector<std::string> boxes = Boxes(o.output);
  ASSERT_FALSE(boxes.empty()) << o.output;
  if (boxes.size() == 1) {
    EXPECT_EQ(SectionValue(after, header, "Count"), "2") << after;
    EXPECT_EQ(Occurrences(after, header), 1u) << after;
    EXPECT_TRUE(Has(after, header + "\x81\x40\x81\x47\x83\x81\x83\x82\r\n")) << after;
    EXPECT_NE(SectionValue(after, header, "PresetList2"), third);
  } else {
    EXPECT_EQ(boxes.size(), 2u) << o.output;
    EXPECT_TRUE(after == ini);
  }
}

INSTANTIATE_TEST_SUITE_P(Japanese, SampleListWritesTest, ::testing::Values(kJapanese), LanguageName);

class SampleListWritesEnglishTest : public SampleListWritesTest {};

// A Move in the section of a printer whose name is past ASCII keeps the
// section's comment line, as key writes do.
TEST_P(SampleListWritesEnglishTest, MoveForAPrinterNamePastAsciiKeepsTheCommentLine) {
  const std::string printer = "TPLX Dr\xc3\xbc" "cker";  // UTF-8 on the host's command line
  Outcome added = hostprocess::RunProgram("tplxhost", "--root", world_.root(), {"printer", "add", printer});
  ASSERT_EQ(added.status, 0) << added.output;
  auto prefs = [&](const std::vector<std::string>& steps) {
    std::vector<std::string> args = {"prefs", "--printer", printer};
    for (const std::string& step : steps) args.insert(args.end(), {"--step", step});
    return hostprocess::RunProgram("tplxhost", "--root", world_.root(), args);
  };
  for (const char* name : {"A", "B"}) {
    Outcome stored = prefs({"click 2003", "key 11111 SPACE", std::string("type 2452 \"") + name + "\"", "ok",
                            "cancel", "ok"});
    ASSERT_EQ(stored.status, 0) << stored.output;
  }
  const std::string header = "[TPLX Dr\xfc" "cker]\r\n";  // code page 1252 in the file
  std::string ini = Bytes(kSettingsIni);
  ASSERT_TRUE(Has(ini, header)) << ini;
  ASSERT_EQ(SectionValue(ini, header, "Count"), "5") << ini;
  ASSERT_EQ(SectionValue(ini, header, "PresetList3Name"), "A");
  ASSERT_EQ(SectionValue(ini, header, "PresetList4Name"), "B");
  const std::string comment = "; Notiz zum Drucker\r\n";
  ini.insert(ini.find(header) + header.size(), comment);
  Write(kSettingsIni, ini);

  Outcome moved = prefs({"click 2002", "select 2139 4", "click 2143", "ok", "ok"});
  ASSERT_EQ(moved.status, 0) << moved.output;
  EXPECT_TRUE(Has(moved.output, "script: every step ran")) << moved.output;
  std::string after = Bytes(kSettingsIni);
  EXPECT_EQ(SectionValue(after, header, "PresetList3Name"), "B") << after;
  EXPECT_EQ(SectionValue(after, header, "PresetList4Name"), "A") << after;
  EXPECT_TRUE(Has(after, header + comment)) << after;
}

// A settings file the user may not write: the Delete is refused with a
// message naming the file; its bytes and mode stay.
TEST_P(SampleListWritesEnglishTest, DeleteOfAFileTheUserMayNotWriteChangesNothing) {
  const std::string host = WorldFile(kSettingsIni);
  const std::string ini = Bytes(kSettingsIni);
  ASSERT_EQ(chmod(host.c_str(), 0444), 0);

  Outcome o = Delete(kDeleteSecond);
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
  // The question whether to delete, then the refusal.
  std::vector<std::string> boxes = Boxes(o.output);
  ASSERT_EQ(boxes.size(), 2u) << o.output;
  EXPECT_TRUE(Has(boxes[1], "ZTAEE170.ini")) << boxes[1];
  EXPECT_TRUE(Bytes(kSettingsIni) == ini);
  struct stat info = {};
  ASSERT_EQ(stat(host.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0444u);
}

// A rename of A in Manage with the settings file not writable: one
// message naming the file, the name field showing "A" again; the field
// entered and left again, Manage's OK and the sheet's OK say nothing
// more. The list and A's file keep their bytes, the list its mode, and
// the working folder holds no new file.
TEST_P(SampleListWritesEnglishTest, ARenameOfAFileTheUserMayNotWriteIsSaidOnce) {
  Outcome stored = Prefs({"click 2003", "key 11111 SPACE", "type 2452 \"A\"", "ok", "cancel", "ok"});
  ASSERT_EQ(stored.status, 0) << stored.output;
  ASSERT_EQ(ListValue("PresetList3Name"), "A");
  const std::string host = WorldFile(kSettingsIni);
  const std::string ini = Bytes(kSettingsIni);
  const std::string fileA = ListValue("PresetList3");
  const std::string settingsA = Bytes(fileA);
  const std::vector<std::string> files = WorkFiles();
  ASSERT_EQ(chmod(host.c_str(), 0444), 0);

  Outcome o = Prefs({"click 2002", "select 2139 3", "type 2145 \"A2\"", "focus 2139", "expect 2145 text \"A\"",
                     "focus 2145", "focus 2146", "focus 2139", "ok", "ok"});
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(Has(o.output, "script: every step ran")) << o.output;
  EXPECT_EQ(Boxes(o.output), std::vector<std::string>{Said(GetParam().notWritten, kSettingsIni)}) << o.output;
  EXPECT_TRUE(Bytes(kSettingsIni) == ini);
  EXPECT_TRUE(Bytes(fileA) == settingsA);
  EXPECT_EQ(WorkFiles(), files);
  struct stat info = {};
  ASSERT_EQ(stat(host.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0444u);
}

INSTANTIATE_TEST_SUITE_P(English, SampleListWritesEnglishTest, ::testing::Values(kEnglish), LanguageName);

}  // namespace sample_list_writes_test
