// The custom-settings list and the stamp list of the sample printer's
// settings file, through the host, in an English and a Japanese world:
// - A list whose "Count" is gone or reads 0, as an earlier build's clear
//   or an install stopped between its clear and its refill leaves it, or
//   whose refill stopped after the default (table): the constraint DLL's
//   DEVMODE with the list refresh (tplx-api drv-devmode 68) keeps the
//   default "Standard" at entry 0 and lists the package's custom settings
//   as the install did, each once.
// - Stamps: after the install no stamp section holds a start or end page
//   outside 1-9999; a stamp whose page range is switched on gives start
//   and end page 1 in the constraint DLL's watermark list, also when its
//   section holds 0 (as an earlier build wrote it), a page past the range
//   or no page at all (table).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sample_host.h"
#include "sample_preset_world.h"
#include "standin/world.h"
#include "support/host_process.h"

namespace sample_lists_test {

using hostprocess::Outcome;
using samplehost::Has;

constexpr const char* kSettingsIni = "/drives/c/_tplx/ZTAEE170.ini";

class SampleListsTest : public ::testing::Test {
 protected:
  void SetUp() override { samplehost::AddSamplePrinter(world_.root()); }

  Outcome Run(const std::string& program, const std::string& worldOption, const std::vector<std::string>& args) const {
    return hostprocess::RunProgram(program, worldOption, world_.root(), args);
  }
  Outcome Api(const std::vector<std::string>& commands) const {
    std::vector<std::string> args = {"--printer", "TPLX Sample"};
    args.insert(args.end(), commands.begin(), commands.end());
    return Run("tplx-api", "--world", args);
  }

  std::string ReadSettings() const { return samplehost::HostFileBytes(world_.root() + kSettingsIni); }
  void WriteSettings(const std::string& text) const {
    std::ofstream out(world_.root() + kSettingsIni, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good());
  }

  // The lines of a section, without their line ends; empty when missing.
  std::vector<std::string> SectionLines(const std::string& section) const {
    std::vector<std::string> lines;
    std::string text = ReadSettings();
    size_t at = text.find("[" + section + "]\r\n");
    if (at == std::string::npos) return lines;
    at = text.find('\n', at) + 1;
    while (at < text.size() && text[at] != '[') {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      at = end + 1;
    }
    return lines;
  }
  // A key's value in a section; "<none>" when absent.
  std::string Value(const std::string& section, const std::string& key) const {
    for (const std::string& line : SectionLines(section)) {
      if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return "<none>";
  }
  // Sets a key of a section as a text editor would, in place, or removes
  // it for a null value; the file keeps its CR LF line ends.
  void SetValue(const std::string& section, const std::string& key, const char* value) const {
    std::string text = ReadSettings();
    size_t start = text.find("[" + section + "]\r\n");
    ASSERT_NE(start, std::string::npos) << section;
    size_t end = text.find("\n[", start);
    end = end == std::string::npos ? text.size() : end + 1;
    size_t at = text.find("\n" + key + "=", start);
    if (at != std::string::npos && at < end) {
      size_t lineEnd = text.find('\n', at + 1);
      text.erase(at + 1, lineEnd - at);
    } else {
      at = end - 1;
    }
    if (value != nullptr) text.insert(at + 1, key + "=" + value + "\r\n");
    WriteSettings(text);
  }

  // The custom-settings list as "name=file" a line, entry 0 first, as
  // many as "Count" says.
  std::string PresetList() const {
    std::string list;
    std::string count = Value("TPLX Sample", "Count");
    int n = count == "<none>" ? 0 : std::stoi(count);
    for (int i = 0; i < n; ++i) {
      std::string key = "PresetList" + std::to_string(i);
      list += Value("TPLX Sample", key + "Name") + "=" + Value("TPLX Sample", key) + "\n";
    }
    return list;
  }

  // The stamp sections of the world's language.
  std::vector<std::string> StampSections(const std::string& lang) const {
    std::vector<std::string> sections;
    std::string count = Value(lang, "StampCount");
    int n = count == "<none>" ? 0 : std::stoi(count);
    for (int i = 0; i < n; ++i) sections.push_back("Stamp" + std::to_string(i) + lang);
    return sections;
  }

  // Every start and end page the stamp sections hold lies in 1-9999; the
  // first stamp with its page range on, its section's start and end page
  // as each case leaves them, gives page 1 to 1 in the watermark list.
  void CheckStamps(const std::string& lang) {
    std::vector<std::string> sections = StampSections(lang);
    ASSERT_FALSE(sections.empty());
    for (const std::string& section : sections) {
      for (const char* key : {"wdmWmStartPage", "wdmWmEndPage"}) {
        std::string page = Value(section, key);
        ASSERT_NE(page, "<none>") << section << " " << key;
        EXPECT_TRUE(std::stoi(page) >= 1 && std::stoi(page) <= 9999) << section << " " << key << "=" << page;
      }
    }
    const std::string first = "Stamp0" + lang;
    ASSERT_EQ(Value(first, "xdmWmKind"), "1");
    struct Case {
      const char* what;
      const char* start;
      const char* end;
    } cases[] = {
        {"as the install wrote it", nullptr, nullptr},
        {"0 and 0, as an earlier build wrote them", "0", "0"},
        {"past the range", "10000", "65535"},
        {"keys removed", "", ""},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SetValue(first, "wdmWmPage", "1");
      if (c.start != nullptr) {
        SetValue(first, "wdmWmStartPage", c.start[0] != 0 ? c.start : nullptr);
        SetValue(first, "wdmWmEndPage", c.end[0] != 0 ? c.end : nullptr);
      }
      Outcome list = Api({"exc-open", "TPLX Sample", ",", "exc-watermark", "0"});
      ASSERT_EQ(list.status, 0) << list.output;
      std::string stamp = list.output.substr(0, list.output.find("WMKTEXT", list.output.find("WMKTEXT") + 1));
      EXPECT_TRUE(Has(stamp, "@PJL SET WMKPAGERANGE = ON \n")) << list.output;
      EXPECT_TRUE(Has(stamp, "@PJL SET WMKSTARTPAGE = 1 \n")) << list.output;
      EXPECT_TRUE(Has(stamp, "@PJL SET WMKENDPAGE = 1 \n")) << list.output;
    }
  }

  // For each way a list can lose its count, drv-devmode 68 leaves the list
  // the install made.
  void CheckListRefresh() {
    const std::string installed = PresetList();
    ASSERT_EQ(Value("TPLX Sample", "Count"), "3");
    ASSERT_EQ(Value("TPLX Sample", "PresetList0"), "C:\\_tplx\\ZTAEE1S0.ksr");
    const std::string original = ReadSettings();
    struct Case {
      const char* what;
      const char* count;  // null: the key removed
    } cases[] = {
        {"Count removed (an earlier build's clear, or its install stopped after it)", nullptr},
        {"Count 0 (an install stopped between its clear and its refill)", "0"},
        {"Count 1 (an install's refill stopped after the default)", "1"},
        {"Count -2", "-2"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      WriteSettings(original);
      SetValue("TPLX Sample", "Count", c.count);
      Outcome o = Api({"drv-enable", "TPLX Sample", ",", "drv-init", "1", "19", ",", "drv-devmode", "68",
                       world_.root() + "/refresh.dm"});
      ASSERT_EQ(o.status, 0) << o.output;
      EXPECT_EQ(PresetList(), installed);
      EXPECT_EQ(Value("TPLX Sample", "Count"), "3");
    }
  }

  standin::TempWorld world_;
};

// The sample printer on a Japanese machine (ANSI code page 932, user
// language Japanese), set before the package is installed.
class SampleListsJapaneseTest : public SampleListsTest {
 protected:
  void SetUp() override {
    samplehost::MakeJapaneseMachine(world_.root());
    SampleListsTest::SetUp();
  }
};

TEST_F(SampleListsTest, AListWithoutItsCountKeepsStandardAtEntryZero) {
  ASSERT_EQ(Value("TPLX Sample", "PresetList0Name"), "Standard");
  CheckListRefresh();
  EXPECT_EQ(Value("TPLX Sample", "PresetList0Name"), "Standard");
}

TEST_F(SampleListsJapaneseTest, AListWithoutItsCountKeepsItsDefaultAtEntryZero) { CheckListRefresh(); }

TEST_F(SampleListsTest, StampsHoldPagesInRangeAndPrintFromPageOne) { CheckStamps("us"); }

TEST_F(SampleListsJapaneseTest, StampsHoldPagesInRangeAndPrintFromPageOne) { CheckStamps("jp"); }

}  // namespace sample_lists_test
