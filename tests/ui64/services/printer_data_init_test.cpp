// Default file lists and initial printer data:
// - The master file's sections reach the listed preset files ("condition",
//   "disable" and the language section, replacing the file's own only when
//   the master has one) and the quality files (the language section
//   only); a listed file without a path is skipped and the next still
//   served; no default settings file does nothing; no memory answers
//   false.
// - A new printer's initial data: the data paths and the four lists, and
//   for a local printer only its font tables.
#include "ui64/services/printer_data_init.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "context/context.h"
#include "context/library_memory.h"
#include "files/font_lists.h"
#include "files/settings_lists.h"
#include "items/items.h"
#include "standin/core.h"
#include "standin/spooler.h"
#include "support/ui_services_fixture.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/printer_names.h"
#include "system/printer_queries.h"
#include "ui64/services/font_tables.h"
#include "win/spool.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace printer_data_init_test {

constexpr char kNoModule[] = "";

void WriteText(const std::u16string& path, const std::string& text) {
  std::filesystem::path host = standin::HostPathOf(path);
  std::filesystem::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary | std::ios::trunc) << text;
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

std::string Key(const std::u16string& file, const std::u16string& section, const char16_t* key) {
  WCHAR text[300] = {};
  ReadIniString(section.c_str(), key, u"<none>", text, 300, file.c_str());
  return Narrow(text);
}

class PrinterDataInitTest : public uiservices::UiServicesTest<kNoModule> {
 protected:
  void SetUp() override {
    UiServicesTest::SetUp();
    if (context_ == nullptr) return;
    settingsFile_ = GetSettingsFilePath(context_);
    printer_name_ = GetPrinterName(context_);
    lang_ = Narrow(GetStampSectionName(context_));
    ASSERT_FALSE(settingsFile_.empty());
    std::filesystem::remove_all(standin::HostPathOf(u"C:\\lists"));
    WriteText(settingsFile_, "[" + Narrow(printer_name_) + "]\r\nDefaultKst=C:\\lists\\default.kst\r\n");
  }

  std::u16string settingsFile_;
  std::u16string printer_name_;
  std::string lang_;
};

TEST_F(PrinterDataInitTest, MasterSectionsReachTheListedFiles) {
  WriteText(u"C:\\lists\\default.kst", "[" + lang_ +
                                           "]\r\nDeficonfiles0=C:\\lists\\master.ini\r\nNumDeficonfiles=2\r\n"
                                           "Deficonfiles2=C:\\lists\\two.ksd\r\n"
                                           "Defqualityfiles0=C:\\lists\\master.ini\r\nNumDefqualityfiles=1\r\n"
                                           "Defqualityfiles1=C:\\lists\\q.ksq\r\n");
  WriteText(u"C:\\lists\\master.ini", "[conditiontwo.ksd]\r\nnew=1\r\n[" + lang_ + "two.ksd]\r\nName=Two\r\n"
                                          "[conditionq.ksq]\r\nc=1\r\n[" + lang_ + "q.ksq]\r\nQ=1\r\n");
  WriteText(u"C:\\lists\\two.ksd", "[condition]\r\nold=1\r\n[disable]\r\nx=keep\r\n");
  WriteText(u"C:\\lists\\q.ksq", "[other]\r\nk=1\r\n");

  EXPECT_TRUE(WriteDefaultFileLists(context_));
  EXPECT_EQ(Key(u"C:\\lists\\two.ksd", u"condition", u"new"), "1");
  EXPECT_EQ(Key(u"C:\\lists\\two.ksd", u"condition", u"old"), "<none>");
  EXPECT_EQ(Key(u"C:\\lists\\two.ksd", u"disable", u"x"), "keep");
  EXPECT_EQ(Key(u"C:\\lists\\two.ksd", std::u16string(lang_.begin(), lang_.end()), u"Name"), "Two");
  EXPECT_EQ(Key(u"C:\\lists\\q.ksq", std::u16string(lang_.begin(), lang_.end()), u"Q"), "1");
  EXPECT_EQ(Key(u"C:\\lists\\q.ksq", u"condition", u"c"), "<none>");
  EXPECT_EQ(Key(u"C:\\lists\\q.ksq", u"other", u"k"), "1");

  standin::FailAllocationAfter(0);
  bool answer = WriteDefaultFileLists(context_);
  standin::FailAllocationAfter(-1);
  EXPECT_FALSE(answer);

  // Without a default settings file there is nothing to do.
  WriteText(settingsFile_, "[" + Narrow(printer_name_) + "]\r\n");
  std::filesystem::remove(standin::HostPathOf(u"C:\\lists\\two.ksd"));
  EXPECT_TRUE(WriteDefaultFileLists(context_));
  EXPECT_FALSE(std::filesystem::exists(standin::HostPathOf(u"C:\\lists\\two.ksd")));
}

TEST_F(PrinterDataInitTest, FontTablesOnlyForALocalPrinter) {
  struct Case {
    const char* name;
    uint32_t location;
    bool fontTables;
  } cases[] = {
      {"remote printer: paths and lists only", kLocationRemote, false},
      {"local printer: font tables too", kLocationLocal, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(settingsFile_, "[" + Narrow(printer_name_) + "]\r\n");
    WriteText(GetDriverIniFilePath(context_), "[" + lang_ + "]\r\nMergeKey=KEY\r\n");
    DeletePrinterDataW(printer_, u"FontTableNum");
    // A substitution table of one pair that differs from the saved one.
    auto* pair = static_cast<BYTE*>(AllocZero(kFontPairBytes + 1));
    std::memcpy(pair, u"Arial", sizeof u"Arial");
    std::memcpy(pair + kFontNameBytes, u"Univers", sizeof u"Univers");
    ASSERT_EQ(SetFontSubstitutionTable(context_, 1, pair), 1);
    context_->work->location = c.location;

    EXPECT_EQ(InitPrinterDataFiles(printer_, context_), 1);
    BYTE data[16];
    DWORD type = 0;
    DWORD bytes = 0;
    EXPECT_EQ(GetPrinterDataW(printer_, u"FontTableNum", &type, data, sizeof data, &bytes) == ERROR_SUCCESS,
              c.fontTables);
    EXPECT_EQ(Key(settingsFile_, printer_name_, u"MergeKey"), "<none>");
    EXPECT_EQ(Key(settingsFile_, printer_name_, u"MergeFileName"), "");
    EXPECT_EQ(Key(settingsFile_, printer_name_, u"PresetRefresh"), "1");
    WCHAR section[kListNameChars];
    FormatFreeSizeSectionName(section, 9, context_);
    EXPECT_NE(Key(settingsFile_, section, GetItemKeyName(context_, 937)), "<none>");
  }
}

}  // namespace printer_data_init_test
