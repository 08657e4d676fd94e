// First run and the files kept for a printer:
// - First-run state (table): no file, installer values waiting without
//   "DispLang", installer values taken, a help file of language 0 or of
//   another language, a model of sub-model 0 with either locale, a locale
//   without a language row; and WriteFirstRunDefaults read back. The
//   sheets' first-run step (table): no file, "TplxInstDone" absent, 255, 1
//   (only the display language), 0 (the defaults), low bytes only.
// - Lists: the settings-file version check (missing, 232, 331, 332) decides
//   whether user papers and stamps are copied; counts past the slots are
//   cut to the entries copied, stamp counts past the source's sections to
//   the stamps it holds (the driver's in the repair too), each entry a
//   section write; colour-matching entries
//   10 + 10 end as 16 with driver-folder paths; the batch mark keeps the
//   source's file time; the stamp repair counts the character keys only
//   for kind 1 and the image keys only for kind 2 and leaves the settings
//   as they were; a stamp the file lacks is the driver's alone over the
//   description's defaults, with nothing of the stamp before.
// - Model database: an entry differing only in case stays as it is, a
//   changed version rewrites it, "Models" serves without "Models1", and
//   no model-data DLL name does nothing; SkipLeadingBlanks.
// - Data paths: mode 0 copies the driver ini's keys (the two folder keys
//   from their "2k" forms) and sets "PresetRefresh" by the printer data;
//   mode 2 only empties what the driver ini leaves empty; mode 1 writes
//   the default settings file; missing names and memory write nothing.
#include "ui64/services/first_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <chrono>
#include <string>
#include <vector>

#include "context/context.h"
#include "context/model.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "files/settings_lists.h"
#include "standin/core.h"
#include "standin/files.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/ui_services_fixture.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "system/printer_names.h"
#include "ui64/services/driver_paths.h"
#include "ui64/services/install_files.h"
#include "win/spool.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace first_run_test {

constexpr char kNoModule[] = "";

void WriteText(const std::u16string& path, const std::string& text) {
  std::filesystem::path host = standin::HostPathOf(path);
  std::filesystem::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadText(const std::u16string& path) {
  std::ifstream in(standin::HostPathOf(path), std::ios::binary);
  if (!in) return "<missing>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A key's value, "<none>" when the key is absent.
std::string Key(const std::u16string& file, const std::u16string& section, const char16_t* key) {
  WCHAR text[300] = {};
  ReadIniString(section.c_str(), key, u"<none>", text, 300, file.c_str());
  return Narrow(text);
}

class FirstRunTest : public uiservices::UiServicesTest<kNoModule> {
 protected:
  void SetUp() override {
    UiServicesTest::SetUp();
    if (context_ == nullptr) return;
    settingsFile_ = GetSettingsFilePath(context_);
    driverIni_ = GetDriverIniFilePath(context_);
    printer_name_ = GetPrinterName(context_);
    language_ = GetStampSectionName(context_);
    ASSERT_FALSE(settingsFile_.empty());
    ASSERT_FALSE(driverIni_.empty());
    ASSERT_FALSE(language_.empty());
    // The working folder exists once the printer is installed.
    std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(settingsFile_)).parent_path());
    std::filesystem::remove(standin::HostPathOf(settingsFile_));
    std::filesystem::remove(standin::HostPathOf(driverIni_));
  }
  void TearDown() override {
    DeletePrinterDataW(printer_, u"PresetRefresh");
    UiServicesTest::TearDown();
  }
  void SetPresetRefresh(uint32_t value) {
    SetPrinterDataW(printer_, u"PresetRefresh", REG_BINARY, reinterpret_cast<BYTE*>(&value), sizeof value);
  }
  std::string Setting(const char16_t* key) { return Key(settingsFile_, printer_name_, key); }

  std::u16string settingsFile_;
  std::u16string driverIni_;
  std::u16string printer_name_;
  std::u16string language_;
};

TEST_F(FirstRunTest, DataPathTableInOrder) {
  const DataPathKey* keys = GetDataPathKeys();
  int rows = 0;
  while (keys[rows].name != nullptr) ++rows;
  EXPECT_EQ(rows, kDataPathKeyCount);
  EXPECT_EQ(Narrow(keys[0].name), "MergeKey");
  EXPECT_EQ(Narrow(keys[16].name), "DefaultKst");
  EXPECT_EQ(keys[16].kind, kDataPathDefaultKst);
  EXPECT_EQ(Narrow(keys[17].name), "PresetRefresh");
  EXPECT_EQ(keys[17].kind, kDataPathPresetRefresh);
  EXPECT_EQ(Narrow(keys[18].name), "DrvDefPreviewPath");
  EXPECT_EQ(keys[18].kind, kDataPathFromDriverIni);
}

TEST_F(FirstRunTest, DataPathModes) {
  std::string lang = Narrow(language_);
  WriteText(driverIni_, "[" + lang + "]\r\nMergeKey=KEY\r\nDrvDefJobMergePath=plain\r\nDrvDefJobMergePath2k=C:\\merge\r\n"
                        "DrvDefPreviewPath2k=C:\\preview\r\nAPIAPLInfo=info\r\n[other]\r\nMergeFileName=wrong\r\n");
  struct Case {
    const char* name;
    int mode;
    int refresh;  // printer data "PresetRefresh"; -1 absent
    std::string mergeKey, mergeFileName, jobMergePath, previewPath, apiInfo, presetRefresh, defaultKst;
  } cases[] = {
      {"copy, refresh on", 0, 1, "KEY", "", "C:\\merge", "C:\\preview", "info", "1", "OLD.kst"},
      {"copy, refresh off", 0, 0, "KEY", "", "C:\\merge", "C:\\preview", "info", "0", "OLD.kst"},
      {"copy, no refresh value", 0, -1, "KEY", "", "C:\\merge", "C:\\preview", "info", "0", "OLD.kst"},
      {"clear missing", 2, 0, "OLDKEY", "", "OLDPATH", "<none>", "<none>", "1", "OLD.kst"},
      {"unknown mode", 7, 0, "OLDKEY", "OLDNAME", "OLDPATH", "<none>", "<none>", "<none>", "OLD.kst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(settingsFile_, "[" + Narrow(printer_name_) +
                                 "]\r\nMergeKey=OLDKEY\r\nMergeFileName=OLDNAME\r\nDrvDefJobMergePath=OLDPATH\r\n"
                                 "DefaultKst=OLD.kst\r\n");
    if (c.refresh < 0) {
      DeletePrinterDataW(printer_, u"PresetRefresh");
    } else {
      SetPresetRefresh(static_cast<uint32_t>(c.refresh));
    }
    EXPECT_EQ(InitDefaultDataPaths(context_, c.mode, nullptr), 1);
    EXPECT_EQ(Setting(u"MergeKey"), c.mergeKey);
    EXPECT_EQ(Setting(u"MergeFileName"), c.mergeFileName);
    EXPECT_EQ(Setting(u"DrvDefJobMergePath"), c.jobMergePath);
    EXPECT_EQ(Setting(u"DrvDefPreviewPath"), c.previewPath);
    EXPECT_EQ(Setting(u"APIAPLInfo"), c.apiInfo);
    EXPECT_EQ(Setting(u"PresetRefresh"), c.presetRefresh);
    EXPECT_EQ(Setting(u"DefaultKst"), c.defaultKst);
    EXPECT_EQ(Setting(u"DrvDefJobMergePath2k"), "<none>");
  }
}

TEST_F(FirstRunTest, DataPathDefaultKstAndFailures) {
  EXPECT_EQ(InitDefaultDataPaths(context_, kDataPathsSetDefaultKst, u"C:\\kst\\default.kst"), 1);
  EXPECT_EQ(Setting(u"DefaultKst"), "C:\\kst\\default.kst");
  EXPECT_EQ(Setting(u"MergeKey"), "<none>");

  // No path for mode 1, no memory: nothing is written.
  std::string before = ReadText(settingsFile_);
  EXPECT_EQ(InitDefaultDataPaths(context_, kDataPathsSetDefaultKst, nullptr), 0);
  EXPECT_EQ(InitDefaultDataPaths(context_, kDataPathsSetDefaultKst, u""), 0);
  for (int mode : {kDataPathsCopy, kDataPathsSetDefaultKst, kDataPathsClearMissing}) {
    standin::FailAllocationAfter(0);
    int answer = InitDefaultDataPaths(context_, mode, u"C:\\other.kst");
    standin::FailAllocationAfter(-1);
    EXPECT_EQ(answer, 0) << mode;
  }
  EXPECT_EQ(ReadText(settingsFile_), before);
  EXPECT_EQ(InitDefaultDataPaths(nullptr, kDataPathsCopy, nullptr), 0);
}

TEST_F(FirstRunTest, PerUserDataPaths) {
  WCHAR file[MAX_PATH] = {};
  ASSERT_EQ(GetIniFilePathForPrinter(file, 1, printer_), 1);
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(file)).parent_path());
  ASSERT_EQ(WriteDefaultDataPaths(printer_), 1);
  WCHAR folder[MAX_PATH] = {};
  ASSERT_GT(GetUserWorkFolderEx(folder, MAX_PATH), 0u);
  EXPECT_EQ(Key(file, uiservices::kPrinterName, u"DrvDefJobMergePath"), Narrow(folder) + "\\KMP");
  EXPECT_EQ(Key(file, uiservices::kPrinterName, u"DrvDefPreviewPath"), Narrow(folder) + "\\PREVIEW");
  EXPECT_EQ(WriteDefaultDataPaths(nullptr), 0);
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The help file named both in the printer data and, as the driver's help
// file (whose language the interface DLL takes), in the driver's record.
void SetHelpFile(HANDLE printer, const char16_t* name) {
  for (standin::DriverSetup driver : standin::InstalledDrivers()) {
    if (driver.configFile != u"ZTAEE130.DLL") continue;
    driver.helpFile = name != nullptr ? name : u"";
    standin::AddDriver(driver);
  }
  if (name == nullptr) {
    DeletePrinterDataW(printer, u"HelpFileName");
    return;
  }
  std::u16string text = name;
  SetPrinterDataW(printer, u"HelpFileName", REG_SZ, reinterpret_cast<BYTE*>(text.data()),
                  static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

class FirstRunStateTest : public FirstRunTest {
 protected:
  void SetUp() override {
    FirstRunTest::SetUp();
    if (context_ == nullptr) return;
    ASSERT_TRUE(BuildWorkFolderPath(firstRunFile_, MAX_PATH, u"ZT00C170.ini", context_));
    std::filesystem::path host = standin::HostPathOf(firstRunFile_);
    std::filesystem::create_directories(host.parent_path());
    std::filesystem::remove(host);
    subModel_ = context_->model->fields[kModelSubModel].number;
  }
  void TearDown() override {
    if (context_ != nullptr) context_->model->fields[kModelSubModel].number = subModel_;
    standin::SetProfileValue("lcid", "");
    standin::SetProfileValue("country", "");
    SetHelpFile(printer_, nullptr);
    FirstRunTest::TearDown();
  }
  std::string State(const char16_t* key) { return Key(firstRunFile_, printer_name_, key); }
  ULONG_PTR Item(uint16_t id) { return GetItemValue(context_, id); }

  WCHAR firstRunFile_[MAX_PATH] = {};
  uint64_t subModel_ = 0;
};

TEST_F(FirstRunStateTest, ApplyFirstRunDefaults) {
  struct Case {
    const char* name;
    std::string file;  // keys of the printer's section; "-" for no file
    const char* lcid;
    const char* country;
    const char16_t* help;
    uint64_t subModel;
    // language, paper, unit, country digit of the items
    ULONG_PTR language, paper, unit, countryDigit;
    // keys of the file afterwards
    std::string dispLang, defPaper, defUnit, instDone;
  } cases[] = {
      {"no file: the locale's values, written", "-", "9", "44", u"ZTAEE1US.CHM", 1, 1, 9, 0, 0, "1", "9", "0",
       "<none>"},
      {"values waiting without DispLang: the locale's", "TplxInstDone=0\r\nDefPaper=1\r\n", "9", "1",
       u"ZTAEE1US.CHM", 1, 1, 1, 1, 1, "1", "1", "1", "0"},
      {"installer values taken", "TplxInstDone=0\r\nDispLang=1\r\nDefPaper=1\r\nDefUnit=1\r\n", "9", "44",
       u"ZTAEE1US.CHM", 1, 1, 1, 1, 0, "1", "1", "1", "1"},
      {"installer values already taken: the locale's", "TplxInstDone=1\r\nDispLang=4\r\n", "9", "44",
       u"ZTAEE1US.CHM", 1, 1, 9, 0, 0, "1", "9", "0", "1"},
      {"help file of language 0", "-", "9", "1", u"ZTAEE1JP.CHM", 1, 0, 9, 0, 1, "0", "9", "0", "<none>"},
      {"help file of another language: only the language",
       "TplxInstDone=0\r\nDispLang=1\r\nDefPaper=1\r\nDefUnit=1\r\n", "9", "44", u"ZTAEE1GM.CHM", 1, 4, 1,
       1, 0, "4", "1", "1", "1"},
      {"sub-model 0, country 1", "-", "9", "1", u"ZTAEE1US.CHM", 0, 1, 9, 1, 1, "1", "9", "1", "<none>"},
      {"sub-model 0, country 44", "-", "9", "44", u"ZTAEE1US.CHM", 0, 1, 9, 0, 0, "1", "9", "0", "<none>"},
      {"locale without a language row: the help file's", "-", "1078", "44", u"ZTAEE1GM.CHM", 1, 4, 9, 0, 0, "4",
       "9", "0", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(standin::HostPathOf(firstRunFile_));
    if (c.file != "-") {
      std::string keys = c.file;
      WriteText(firstRunFile_, "[" + Narrow(printer_name_) + "]\r\n" + keys +
                                   "UserCode=1\r\nUserCodeFIX=1\r\nUserCodeString=1234\r\n");
    }
    standin::SetProfileValue("lcid", c.lcid);
    standin::SetProfileValue("country", c.country);
    SetHelpFile(printer_, c.help);
    context_->model->fields[kModelSubModel].number = c.subModel;
    SetItemValue(context_, kItemLogCodeUse, 0);
    SetItemString(context_, FindItem(context_, kItemLogCode), u"");
    SetItemValue(context_, kItemUserCodeFIX, 0);

    ApplyFirstRunDefaults(nullptr, context_);
    EXPECT_EQ(Item(kItemLanguageId), c.language);
    EXPECT_EQ(Item(kItemDspLanguageId), c.language);
    EXPECT_EQ(Item(kItemPaperSize), c.paper);
    EXPECT_EQ(Item(kItemPfectBindFinSize), c.paper);
    EXPECT_EQ(Item(kItemBodyPrint), c.paper);
    EXPECT_EQ(Item(kItemDspUnit), c.unit);
    EXPECT_EQ(Item(kItemLocaleId), c.countryDigit);
    EXPECT_EQ(State(u"DispLang"), c.dispLang);
    EXPECT_EQ(State(u"DefPaper"), c.defPaper);
    EXPECT_EQ(State(u"DefUnit"), c.defUnit);
    EXPECT_EQ(State(u"TplxInstDone"), c.instDone);
    // The user code comes only with the installer's values.
    bool taken = c.instDone == "1" && c.file.find("TplxInstDone=0") != std::string::npos;
    EXPECT_EQ(Item(kItemLogCodeUse), taken ? 1u : 0u);
    EXPECT_EQ(Item(kItemUserCodeFIX), taken ? 1u : 0u);
    WCHAR code[32] = {};
    GetItemString(context_, FindItem(context_, kItemLogCode), code);
    EXPECT_EQ(Narrow(code), taken ? "1234" : "");
  }
}

// The sheets' first-run step: only the low byte of "TplxInstDone" counts.
TEST_F(FirstRunStateTest, SheetFirstRunStep) {
  struct Case {
    const char* name;
    std::string file;  // keys of the printer's section; "-" for no file
    int acted;
    ULONG_PTR language;  // item 169 afterwards
    ULONG_PTR paper;     // item 8 afterwards
  } cases[] = {
      {"no file", "-", 0, 7, 777},
      {"TplxInstDone absent", "DispLang=3\r\n", 0, 7, 777},
      {"255 does nothing", "TplxInstDone=255\r\nDispLang=3\r\n", 0, 7, 777},
      {"1: only the display language", "TplxInstDone=1\r\nDispLang=3\r\nDefPaper=1\r\n", 1, 3, 777},
      {"257 counts as 1, DispLang's low byte", "TplxInstDone=257\r\nDispLang=259\r\n", 1, 3, 777},
      {"0: the first-run defaults", "TplxInstDone=0\r\nDispLang=1\r\nDefPaper=1\r\nDefUnit=1\r\n", 1, 1, 1},
  };
  SetHelpFile(printer_, u"ZTAEE1US.CHM");
  context_->model->fields[kModelSubModel].number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(standin::HostPathOf(firstRunFile_));
    if (c.file != "-") WriteText(firstRunFile_, "[" + Narrow(printer_name_) + "]\r\n" + c.file);
    SetItemValue(context_, kItemLanguageId, 7);
    SetItemValue(context_, kItemPaperSize, 777);
    EXPECT_EQ(RunSheetFirstRunStep(context_), c.acted);
    EXPECT_EQ(Item(kItemLanguageId), c.language);
    EXPECT_EQ(Item(kItemPaperSize), c.paper);
  }
  EXPECT_EQ(RunSheetFirstRunStep(nullptr), 0);
}

TEST_F(FirstRunStateTest, WrittenDefaultsReadBack) {
  SetItemValue(context_, kItemLanguageId, 4);
  SetItemValue(context_, kItemLocaleId, 2);
  SetItemValue(context_, kItemDspUnit, 1);
  SetItemValue(context_, kItemLogCodeUse, 1);
  SetItemString(context_, FindItem(context_, kItemLogCode), u"777");
  EXPECT_EQ(WriteFirstRunDefaults(nullptr, context_), 1);
  EXPECT_EQ(State(u"DispLang"), "4");
  EXPECT_EQ(State(u"DefPaper"), "1");
  EXPECT_EQ(State(u"DefUnit"), "1");
  EXPECT_EQ(State(u"UserCodeString"), "777");
  // Taken back at once.
  EXPECT_EQ(State(u"TplxInstDone"), "1");
  const FirstRunValues& values = context_->work->firstRun;
  EXPECT_EQ(values.language, 4);
  EXPECT_EQ(values.paper, 1);
  EXPECT_EQ(values.unit, 1);
  EXPECT_EQ(values.userCodeUse, 1);
  EXPECT_EQ(values.userCodeFixed, 1);
  EXPECT_EQ(Narrow(values.userCode), "777");

  // A country other than 1, 2 and 5 stores A4; read back the same way.
  SetItemValue(context_, kItemLocaleId, 0);
  SetItemValue(context_, kItemLogCodeUse, 0);
  EXPECT_EQ(WriteFirstRunDefaults(nullptr, context_), 1);
  EXPECT_EQ(values.paper, 9);
  EXPECT_EQ(values.userCodeUse, 0);
  EXPECT_EQ(Narrow(values.userCode), "");
  EXPECT_FALSE(ReadFirstRunState(nullptr, context_));

  EXPECT_EQ(Narrow(GetFirstRunSectionName(nullptr, context_)), Narrow(printer_name_));
  EXPECT_EQ(Narrow(GetBatchInstallDoneKey()), "BatchInstallDone");
}

class ListCopyTest : public FirstRunTest {
 protected:
  std::string Lang() { return Narrow(language_); }
  std::u16string Section(const char* prefix, int n) { return Wide(prefix + std::to_string(n) + Lang()); }
};

TEST_F(ListCopyTest, KstVersionDecidesTheCopy) {
  const std::u16string source = u"C:\\lists\\source.ini";
  const std::u16string target = u"C:\\lists\\target.ini";
  WriteText(source, "[" + Lang() + "]\r\nFreeSizeCount=1\r\nStampCount=1\r\nKstVersion=332\r\n"
                    "bIsBIDISupportForTPLX=1\r\n[FreeSize0" + Lang() + "]\r\nwdmFreeSizeName=Big\r\n"
                    "wdmFreeSizeWidth=100\r\n[Stamp0" + Lang() + "]\r\nxdmWmKind=1\r\n");
  struct Case {
    const char* name;
    const char* targetVersion;  // null: no target file; "": no key
    int check;
    int missing;
    bool copied;
  } cases[] = {
      {"no target", nullptr, 1, 1, true},
      {"no version", "", 1, 1, true},
      {"major 2", "232", 1, 0, true},
      {"same major", "331", 0, 0, false},
      {"same version", "332", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(standin::HostPathOf(target));
    if (c.targetVersion != nullptr) {
      std::string version = c.targetVersion[0] != 0 ? std::string("KstVersion=") + c.targetVersion + "\r\n" : "";
      WriteText(target, "[" + Lang() + "]\r\n" + version);
      int missing = -1;
      EXPECT_EQ(CheckKstVersion(target.c_str(), nullptr, &missing, context_), c.check);
      EXPECT_EQ(missing, c.missing);
    }
    EXPECT_EQ(CopyFreeSizesAndStamps(target.c_str(), source.c_str(), context_), 1);
    std::u16string paper = Section("FreeSize", 0);
    EXPECT_EQ(Key(target, paper, u"wdmFreeSizeName"), c.copied ? "Big" : "<none>");
    // Every key of the list is written, an absent one empty.
    EXPECT_EQ(Key(target, paper, u"wdmFreeSizeOrient"), c.copied ? "" : "<none>");
    EXPECT_EQ(Key(target, Section("Stamp", 0), u"xdmWmKind"), c.copied ? "1" : "<none>");
    EXPECT_EQ(Key(target, language_, u"FreeSizeCount"), c.copied ? "1" : "<none>");
    EXPECT_EQ(Key(target, language_, u"bIsBIDISupportForTPLX"), c.copied ? "1" : "<none>");
    EXPECT_EQ(Key(target, language_, u"bIsBIDISupportForTPLXFont"), "<none>");
  }
  EXPECT_TRUE(CopyKstVersion(target.c_str(), source.c_str(), context_));
  EXPECT_FALSE(CopyKstVersion(target.c_str(), u"C:\\lists\\none.ini", context_));
  EXPECT_EQ(CopyFreeSizesAndStamps(nullptr, source.c_str(), context_), 0);
}

// A source whose counts pass the slots (300 stamps, 50 user papers) gives
// the target the counts of the entries copied, 256 and 10, so that no
// later pass walks entries no slot holds; a stamp count past the source's
// sections gives the stamps it holds, none made of empty keys. Each
// entry's keys go into a new target by one write of its section, not key
// by key.
TEST_F(ListCopyTest, CountsPastTheSlotsAreCutWhereTheCopyStops) {
  const std::u16string source = u"C:\\lists\\many.ini";
  const std::u16string target = u"C:\\lists\\many_target.ini";
  auto stamps = [&](int last) {
    std::string text;
    for (int n = 0; n <= last; ++n) {
      text += "[Stamp" + std::to_string(n) + Lang() + "]\r\nxdmWmKind=" + std::to_string(n % 2 + 1) + "\r\n";
    }
    return text;
  };
  struct Case {
    const char* name;
    int lastSection;
    std::string count;
  } cases[] = {{"every stamp's section", 299, "256"}, {"seven stamps' sections", 6, "7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(source, "[" + Lang() + "]\r\nFreeSizeCount=50\r\nStampCount=300\r\n" + stamps(c.lastSection));
    std::filesystem::remove(standin::HostPathOf(target));
    standin::ClearProfileWriteJournal();
    EXPECT_EQ(CopyFreeSizesAndStamps(target.c_str(), source.c_str(), context_), 1);
    EXPECT_EQ(Key(target, language_, u"StampCount"), c.count);
    EXPECT_EQ(Key(target, language_, u"FreeSizeCount"), "10");
    EXPECT_EQ(Key(target, Section("Stamp", 0), u"xdmWmKind"), "1");
    EXPECT_EQ(Key(target, Section("Stamp", 6), u"xdmWmKind"), "1");
    EXPECT_EQ(Key(target, Section("Stamp", 7), u"xdmWmKind"), c.lastSection > 7 ? "2" : "<none>");
    EXPECT_EQ(Key(target, Section("Stamp", 255), u"xdmWmKind"), c.lastSection > 255 ? "2" : "<none>");
    EXPECT_EQ(Key(target, Section("Stamp", 256), u"xdmWmKind"), "<none>");
    for (const standin::ProfileWrite& write : standin::ProfileWriteJournal()) {
      EXPECT_EQ(write.section, language_) << Narrow(write.section) << " " << Narrow(write.key);
    }
  }
}

TEST_F(ListCopyTest, ColorMatchingEntriesAppended) {
  const std::u16string defaults = u"C:\\lists\\default.kst";
  std::string source = "[" + Lang() + "]\r\nCmmCount=10\r\n";
  for (int i = 0; i < 10; ++i) {
    source += "[ColorMatching" + std::to_string(i) + Lang() + "]\r\nxdmColorMatchingMode=Source" +
              std::to_string(i) + "\r\nwdmColorProfilePath=p" + std::to_string(i) + ".icm\r\n";
  }
  WriteText(defaults, source);
  WriteText(settingsFile_, "[" + Narrow(printer_name_) + "]\r\nDefaultKst=" + Narrow(defaults) + "\r\n[" + Lang() +
                               "]\r\nCmmCount=10\r\n");
  EXPECT_EQ(CopyColorMatchingEntries(settingsFile_.c_str(), nullptr, context_), 1);
  EXPECT_EQ(Key(settingsFile_, language_, u"CmmCount"), "16");
  WCHAR folder[MAX_PATH] = {};
  ASSERT_TRUE(BuildDriverFolderPath(folder, MAX_PATH, u"", printer_));
  for (int i = 0; i < 6; ++i) {
    std::u16string section = Section("ColorMatching", 10 + i);
    EXPECT_EQ(Key(settingsFile_, section, u"xdmColorMatchingMode"), "Source" + std::to_string(i));
    EXPECT_EQ(Key(settingsFile_, section, u"wdmColorProfilePath"), Narrow(folder) + "p" + std::to_string(i) + ".icm");
  }
  EXPECT_EQ(Key(settingsFile_, Section("ColorMatching", 16), u"xdmColorMatchingMode"), "<none>");
  EXPECT_EQ(Key(settingsFile_, Section("ColorMatching", 0), u"xdmColorMatchingMode"), "<none>");

  standin::FailAllocationAfter(0);
  int answer = CopyColorMatchingEntries(settingsFile_.c_str(), nullptr, context_);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(answer, 0);
}

TEST_F(ListCopyTest, FreeSizesKeepTheSourceTime) {
  const std::u16string defaults = u"C:\\lists\\default.kst";
  const std::u16string source = u"C:\\lists\\driver.ini";
  const std::u16string target = u"C:\\lists\\target.ini";
  WriteText(defaults, "[FreeSize0" + Lang() + "]\r\nwdmFreeSizeName=Banner\r\nwdmFreeSizeWidth=2000\r\n[FreeSize1" +
                          Lang() + "]\r\nwdmFreeSizeName=Not counted\r\n");
  WriteText(source, "[" + Lang() + "]\r\nFreeSizeCount=1\r\n");
  WriteText(settingsFile_, "[" + Narrow(printer_name_) + "]\r\nDefaultKst=" + Narrow(defaults) + "\r\n");
  auto old = std::chrono::floor<std::chrono::seconds>(std::filesystem::last_write_time(standin::HostPathOf(source)) -
                                                      std::chrono::hours(48));
  std::filesystem::last_write_time(standin::HostPathOf(source), old);

  EXPECT_EQ(CopyFreeSizesKeepTime(target.c_str(), source.c_str(), context_), 1);
  EXPECT_EQ(Key(target, Section("FreeSize", 0), u"wdmFreeSizeName"), "Banner");
  EXPECT_EQ(Key(target, Section("FreeSize", 0), u"wdmFreeSizeWidth"), "2000");
  EXPECT_EQ(Key(target, Section("FreeSize", 0), u"wdmFreeSizeTray"), "<none>");
  EXPECT_EQ(Key(target, Section("FreeSize", 1), u"wdmFreeSizeName"), "<none>");
  EXPECT_EQ(Key(source, u"BatchInstallDone", u"BatchInstallDone"), "1");
  EXPECT_EQ(std::filesystem::last_write_time(standin::HostPathOf(source)), old);
}

class RepairTest : public ListCopyTest {
 protected:
  // A settings file whose ten user papers are complete and whose four
  // stamps have every key, stamp 3 of kind 2 with `emptyKey` empty.
  void WriteSettings(uint16_t emptyKey) {
    std::string text;
    for (int n = 0; n < 10; ++n) {
      text += "[FreeSize" + std::to_string(n) + Lang() + "]\r\n";
      for (uint16_t id = 936; id <= 940; ++id) text += Narrow(GetItemKeyName(context_, id)) + "=1\r\n";
    }
    const uint16_t stampItems[] = {117, 956, 957, 958, 959, 960, 961, 962, 963, 964, 965, 118, 966, 967,
                                   968, 969, 970, 971, 972, 973, 950, 951, 952, 953, 954, 1111, 1128};
    for (int n = 0; n < 4; ++n) {
      text += "[Stamp" + std::to_string(n) + Lang() + "]\r\n";
      for (uint16_t id : stampItems) {
        std::string value = id == kItemWmKind ? (n == 3 ? "2" : "1") : "1";
        if (n == 3 && id == emptyKey) value = "";
        text += Narrow(GetItemKeyName(context_, id)) + "=" + value + "\r\n";
      }
    }
    text += "[" + Lang() + "]\r\nStampCount=4\r\n";
    WriteText(settingsFile_, text);
  }
  std::vector<uint8_t> Image() {
    return std::vector<uint8_t>(context_->image, context_->image + GetSettingsImageSize());
  }
};

TEST_F(RepairTest, StampKeysCountByKind) {
  // The driver has five stamps: a repair raises the file's count to five.
  std::string driver = "[" + Lang() + "]\r\nFreeSizeCount=10\r\nStampCount=5\r\n";
  for (int n = 0; n < 5; ++n) driver += "[Stamp" + std::to_string(n) + Lang() + "]\r\nxdmWmKind=2\r\n";
  WriteText(driverIni_, driver);
  struct Case {
    const char* name;
    uint16_t emptyKey;
    bool repaired;
  } cases[] = {
      {"kind 2 without its character key", 950, false},
      {"kind 2 without its second character key", 952, false},
      {"kind 2 without its image key", 951, true},
      {"kind 2 without a common key", 956, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.emptyKey);
    std::string before = ReadText(settingsFile_);
    std::vector<uint8_t> image = Image();
    EXPECT_TRUE(RepairUserDataLists(context_));
    EXPECT_EQ(Key(settingsFile_, language_, u"StampCount"), c.repaired ? "5" : "4");
    if (!c.repaired) EXPECT_EQ(ReadText(settingsFile_), before);
    EXPECT_TRUE(Image() == image);
  }
}

// The driver ini's count names 300 stamps but it holds seven: the repair
// raises the file's list to the seven, none made up of what the last one
// left.
TEST_F(RepairTest, DriverStampsAreTheSectionsItHolds) {
  std::string driver = "[" + Lang() + "]\r\nFreeSizeCount=10\r\nStampCount=300\r\n";
  for (int n = 0; n < 7; ++n) driver += "[Stamp" + std::to_string(n) + Lang() + "]\r\nxdmWmKind=1\r\n";
  WriteText(driverIni_, driver);
  WriteSettings(0);
  // Stamp 3 lost a common key: the list is repaired.
  WriteIniString(Section("Stamp", 3).c_str(), GetItemKeyName(context_, 956), u"", settingsFile_.c_str());
  EXPECT_TRUE(RepairUserDataLists(context_));
  EXPECT_EQ(Key(settingsFile_, language_, u"StampCount"), "7");
  EXPECT_EQ(Key(settingsFile_, Section("Stamp", 6), u"xdmWmKind"), "1");
  EXPECT_EQ(Key(settingsFile_, Section("Stamp", 7), u"xdmWmKind"), "<none>");
}

// A stamp the file lacks comes from the driver's alone: the driver's
// overlay after the file's last stamp keeps its empty text, and the
// file's own stamps keep their keys.
TEST_F(RepairTest, ADriverStampTakesNothingFromTheStampBefore) {
  std::string driver = "[" + Lang() + "]\r\nFreeSizeCount=10\r\nStampCount=5\r\n";
  for (int n = 0; n < 4; ++n) driver += "[Stamp" + std::to_string(n) + Lang() + "]\r\nxdmWmKind=2\r\n";
  driver += "[Stamp4" + Lang() + "]\r\nxdmWmKind=3\r\nwdmWmChar=\r\nwdmWmImageName=Letterhead\r\n";
  WriteText(driverIni_, driver);
  // Stamp 3 lacks its image key: the list is repaired.
  WriteSettings(951);
  EXPECT_TRUE(RepairUserDataLists(context_));
  EXPECT_EQ(Key(settingsFile_, language_, u"StampCount"), "5");
  EXPECT_EQ(Key(settingsFile_, Section("Stamp", 3), u"wdmWmChar"), "1");
  EXPECT_EQ(Key(settingsFile_, Section("Stamp", 3), u"xdmWmKind"), "2");
  std::u16string overlay = Section("Stamp", 4);
  EXPECT_EQ(Key(settingsFile_, overlay, u"xdmWmKind"), "3");
  EXPECT_EQ(Key(settingsFile_, overlay, u"wdmWmChar"), "");
  EXPECT_EQ(Key(settingsFile_, overlay, u"wdmWmCharName"), "");
  EXPECT_EQ(Key(settingsFile_, overlay, u"wdmWmImageName"), "Letterhead");
  // The density neither stamp sets is the description's default, not the
  // stamp before's 1.
  EXPECT_EQ(Key(settingsFile_, Section("Stamp", 3), u"wdmWmDensity"), "1");
  EXPECT_EQ(Key(settingsFile_, overlay, u"wdmWmDensity"), "50");
  EXPECT_EQ(Key(settingsFile_, overlay, u"wdmWmStartPage"), "1");
}

TEST_F(RepairTest, IncompleteUserPapersTakeTheDriverList) {
  std::string driver = "[" + Lang() + "]\r\nFreeSizeCount=10\r\nStampCount=1\r\n";
  for (int n = 0; n < 10; ++n) {
    driver += "[FreeSize" + std::to_string(n) + Lang() + "]\r\nwdmFreeSizeName=Driver" + std::to_string(n) +
              "\r\nwdmFreeSizeWidth=5000\r\nwdmFreeSizeLength=7000\r\nwdmFreeSizeTray=4\r\nwdmFreeSizeOrient=1\r\n";
  }
  WriteText(driverIni_, driver);
  WriteSettings(0);
  // User paper 4 lost its length; its name may be empty.
  std::u16string paper = Section("FreeSize", 4);
  WriteIniString(paper.c_str(), GetItemKeyName(context_, 938), u"", settingsFile_.c_str());
  std::vector<uint8_t> image = Image();
  EXPECT_TRUE(RepairUserDataLists(context_));
  EXPECT_EQ(Key(settingsFile_, language_, u"FreeSizeCount"), "10");
  EXPECT_EQ(Key(settingsFile_, paper, GetItemKeyName(context_, 938)), "7000");
  EXPECT_EQ(Key(settingsFile_, paper, GetItemKeyName(context_, 936)), "Driver4");
  EXPECT_TRUE(Image() == image);
}

class ModelDatabaseTest : public FirstRunTest {
 protected:
  void SetUp() override {
    FirstRunTest::SetUp();
    if (context_ == nullptr) return;
    ASSERT_TRUE(BuildSystemFolderPath(database_, MAX_PATH, u"zandb.ini"));
    std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(database_)).parent_path());
    std::filesystem::remove(standin::HostPathOf(database_));
    driver_ = Narrow(GetDriverName(context_));
    installer_ = GetDriverFolderFile(context_);
    WriteText(installer_, "[ModelA]\r\nLoadDll32=a64.dll\r\nVersion32=1.0\r\n[ModelB]\r\nLoadDll32=b64.dll\r\n"
                          "Version32=2.0\r\n");
    dataDll_ = context_->model->fields[kModelDataDllName].text;
  }
  void TearDown() override {
    if (context_ != nullptr) context_->model->fields[kModelDataDllName].text = dataDll_;
    FirstRunTest::TearDown();
  }
  std::string Entry(const char16_t* model, const char16_t* key) { return Key(database_, model, key); }

  WCHAR database_[MAX_PATH] = {};
  std::string driver_;
  std::u16string installer_;
  const WCHAR* dataDll_ = nullptr;
};

TEST_F(ModelDatabaseTest, RefreshOnlyWhatChanged) {
  WriteText(driverIni_, "[Models1]\r\n" + driver_ + "=  ModelA\r\n[ModelA]\r\nResDll=QRV41d64.dll\r\n");
  // Differs only in case: left alone.
  WriteText(database_, "[ModelA]\r\nLoadDll=A64.DLL\r\nResDll=qrv41D64.DLL\r\nVersion=1.0\r\n");
  std::string before = ReadText(database_);
  EXPECT_EQ(CheckModelDatabase(context_), 1);
  EXPECT_EQ(ReadText(database_), before);

  // A changed version rewrites the entry.
  WriteIniString(u"ModelA", u"Version", u"0.9", database_);
  EXPECT_EQ(CheckModelDatabase(context_), 1);
  EXPECT_EQ(Entry(u"ModelA", u"Version"), "1.0");
  EXPECT_EQ(Entry(u"ModelA", u"LoadDll"), "a64.dll");
  EXPECT_EQ(Entry(u"ModelA", u"ResDll"), "QRV41d64.dll");

  WCHAR loadDll[64] = {};
  WCHAR version[64] = {};
  // The model of this driver is listed under "Models" only.
  EXPECT_EQ(ReadModelDatabaseEntry32(loadDll, 64, version, 64, context_), 0);
}

TEST_F(ModelDatabaseTest, ModelsEntryWithoutModels1) {
  WriteText(driverIni_, "[Models]\r\n" + driver_ + "=ModelB\r\n[Models2]\r\n" + driver_ + "=ModelA\r\n");
  EXPECT_EQ(WriteModelDatabaseEntry(context_), 0);
  EXPECT_EQ(RefreshModelDatabase(context_), 0);
  EXPECT_EQ(UpdateModelDatabase(context_), 1);
  EXPECT_EQ(Entry(u"ModelB", u"LoadDll"), "b64.dll");
  EXPECT_EQ(Entry(u"ModelB", u"ResDll"), "QRV41d64.dll");
  EXPECT_EQ(Entry(u"ModelB", u"Version"), "2.0");
  EXPECT_EQ(Entry(u"ModelA", u"LoadDll"), "<none>");

  WCHAR loadDll[64] = {};
  WCHAR resDll[64] = {};
  WCHAR version[64] = {};
  EXPECT_EQ(ReadModelDatabaseEntry32(loadDll, 64, version, 64, context_), 1);
  EXPECT_EQ(Narrow(loadDll), "b64.dll");
  EXPECT_EQ(Narrow(version), "2.0");
  EXPECT_EQ(ReadModelDatabaseEntry(loadDll, 64, resDll, 64, version, 64, nullptr, context_), 1);
  EXPECT_EQ(Narrow(resDll), "QRV41d64.dll");

  // A changed version of the "Models" entry is put right by the check.
  WriteIniString(u"ModelB", u"Version", u"1.9", database_);
  EXPECT_EQ(CheckModelDatabase(context_), 1);
  EXPECT_EQ(Entry(u"ModelB", u"Version"), "2.0");

  // Without a model-data DLL name nothing is read or written.
  context_->model->fields[kModelDataDllName].text = u"";
  std::filesystem::remove(standin::HostPathOf(database_));
  EXPECT_EQ(UpdateModelDatabase(context_), 0);
  EXPECT_EQ(CheckModelDatabase(context_), 0);
  EXPECT_EQ(ReadText(database_), "<missing>");

  // No model listed at all.
  context_->model->fields[kModelDataDllName].text = dataDll_;
  WriteText(driverIni_, "[Other]\r\n");
  EXPECT_EQ(UpdateModelDatabase(context_), 0);
  EXPECT_EQ(CheckModelDatabase(context_), 0);
}

TEST(SkipLeadingBlanksTest, Cases) {
  const char16_t blanks[] = u"   ";
  EXPECT_EQ(SkipLeadingBlanks(blanks), blanks + 3);
  const char16_t text[] = u"  a b";
  EXPECT_EQ(SkipLeadingBlanks(text), text + 2);
  const char16_t tab[] = u"\ta";
  EXPECT_EQ(SkipLeadingBlanks(tab), tab);
  EXPECT_EQ(SkipLeadingBlanks(nullptr), nullptr);
}

}  // namespace first_run_test
