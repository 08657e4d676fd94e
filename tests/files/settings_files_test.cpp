// Settings files, read and written whole:
// - Format: a plain save then a plain read restores the items; the file
//   holds the section of the driver name with the four header keys first
//   and one line per item in item order; the value table shows each value
//   type as written.
// - Header table: another model, another language, versions around the
//   driver's 332 (320 converts, 299 and 400 are refused); stamp and user
//   paper files without a version are read.
// - Plain reads: the driver-name section wins; items 728 and 1201-1216
//   stay; 37 ends at 255; empty values; brackets in the printer name; a
//   server path; the tray lock refuses a file.
// - Filters: the keys each file kind writes, and no password in any.
// - Malformed files (hand-written fixture): a bad header, the wrong
//   section and truncated values fail clearly and lose no setting; a save
//   that cannot write an item leaves the file as it was.
// - A plain save refreshes ZT00C172.txt, masks custom media types and
//   leaves the image byte-identical; a foreign file's 10354/10355 change
//   nothing.
#include "files/settings_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "context/model.h"
#include "files/settings_file_items.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "items/settings_image.h"
#include "context/model_functions.h"
#include "support/settings_files_fixture.h"
#include "system/printer_names.h"

namespace {

using settingsfilesfixture::SettingsFilesTest;

constexpr char16_t kFile[] = u"C:\\kst\\user.kst";
const std::string kDriverSection = "ZANTO Aurel C3140 TPLX";
const std::string kPrinterSection = "Sample Printer";

std::string Header(int version, int machine, int language) {
  return "KstVersion=" + std::to_string(version) + "\r\nKstMachine=" + std::to_string(machine) +
         "\r\nKstLanguage=" + std::to_string(language) + "\r\nKstOSKind=2\r\n";
}

class SettingsFileTest : public SettingsFilesTest {
 protected:
  int Language() const { return static_cast<int>(Get(169)); }
  std::string GoodHeader() const { return Header(332, 117, Language()); }
  std::vector<BYTE> Image() const {
    return std::vector<BYTE>(context_->image, context_->image + GetSettingsImageSize());
  }
};

TEST_F(SettingsFileTest, PlainSaveThenReadRestoresTheItems) {
  Set(7, 2);
  Set(12, 5);
  SetText(204, u"Courier");
  ASSERT_EQ(SaveSettingsFile(printer_, kFile, 0, context_), 1);
  EXPECT_EQ(GetSettingFileStatus(context_), 0u);
  Set(7, 1);
  Set(12, 1);
  SetText(204, u"Arial");
  ASSERT_EQ(ReadSettingsFile(printer_, kFile, 0, context_), 1);
  EXPECT_EQ(GetSettingFileStatus(context_), 0u);
  EXPECT_EQ(Get(7), 2u);
  EXPECT_EQ(Get(12), 5u);
  EXPECT_EQ(Text(204), u"Courier");

  std::vector<std::string> keys = Keys(SectionLines(ReadText(kFile), kDriverSection));
  ASSERT_GE(keys.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4),
            (std::vector<std::string>{"KstVersion", "KstMachine", "KstLanguage", "KstOSKind"}));
  // One line per item in item order (items 712-717 share one key name).
  std::vector<int> ids;
  for (size_t n = 4; n < keys.size(); ++n) {
    bool found = false;
    for (int i = 0; i < context_->items->count && !found; ++i) {
      const SettingItem& row = context_->items->rows[i];
      const WCHAR* name = row.extra != nullptr ? row.extra->keyName : nullptr;
      std::u16string wide(keys[n].begin(), keys[n].end());
      if ((name != nullptr && wide == name) || keys[n] == std::to_string(row.id)) {
        ids.push_back(row.id);
        found = true;
      }
    }
    EXPECT_TRUE(found) << keys[n];
  }
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
}

TEST_F(SettingsFileTest, ValuesAreWrittenByTheirType) {
  Set(138, static_cast<ULONG_PTR>(-1));  // s8 xdmBrightness
  Set(53, 65535);                        // u16 xdmOutputTrayID
  Set(56, 1);                            // a bit: xdmFuncSelectNup
  SetText(202, u"ABCDEFGHIJKLMN");       // ANSI text of 9 bytes
  SetText(1, u"0123456789012345678901234567890123456789");  // wide text of 64 bytes
  ASSERT_EQ(SaveSettingsFile(printer_, kFile, 0, context_), 1);
  std::vector<std::string> lines = SectionLines(ReadText(kFile), kDriverSection);
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("xdmBrightness=-1"));
  EXPECT_TRUE(has("xdmOutputTrayID=65535"));
  EXPECT_TRUE(has("xdmFuncSelectNup=1"));
  EXPECT_TRUE(has("xdmUserID=ABCDEFGH"));
  EXPECT_TRUE(has("dmDeviceName=0123456789012345678901234567890"));
}

TEST_F(SettingsFileTest, HeaderDecidesWhetherTheFileIsRead) {
  struct Row {
    const char* name;
    std::string header;
    uint32_t flags;
    uint32_t status;
    bool read;
  };
  const int lang = Language();
  const Row rows[] = {
      {"same header", Header(332, 117, lang), 0, 0, true},
      {"another model", Header(332, 118, lang), 0, 1, false},
      {"another language", Header(332, 117, lang + 1), 0, 1, false},
      {"version 299", Header(299, 117, lang), 0, 1, false},
      {"version 300", Header(300, 117, lang), 0, 0, true},
      {"version 320 converts", Header(320, 117, lang), 0, 0, true},
      {"version 350", Header(350, 117, lang), 0, 0, true},
      {"version 399", Header(399, 117, lang), 0, 0, true},
      {"version 400", Header(400, 117, lang), 0, 1, false},
      {"stamp file without a version", "", kTransferStamp, 0, true},
      {"user paper file without a version", "", kTransferUserPaper, 0, true},
  };
  for (const Row& row : rows) {
    Set(12, 1);
    Set(1052, 1);
    Set(936, 0);
    std::string body = row.flags == kTransferStamp       ? "wdmWmLinePitch=7\r\n"
                       : row.flags == kTransferUserPaper ? "wdmFreeSizeName=Mine\r\n"
                                                         : "dmCopies=7\r\n";
    WriteText(kFile, "[" + kPrinterSection + "]\r\n" + row.header + body);
    int result = ReadSettingsFile(printer_, kFile, row.flags, context_);
    EXPECT_EQ(GetSettingFileStatus(context_), row.status) << row.name;
    if (row.flags == kTransferStamp) {
      EXPECT_EQ(Get(1052) == 7, row.read) << row.name;
    } else if (row.flags == kTransferUserPaper) {
      EXPECT_EQ(Text(936) == u"Mine", row.read) << row.name;
    } else {
      EXPECT_EQ(Get(12) == 7, row.read) << row.name;
      if (!row.read) {
        // Refused: nothing read, and status 1 tells the caller so (the
        // read itself answers 1, as a preset or quality loader expects).
        EXPECT_EQ(result, 1) << row.name;
      }
    }
  }
}

TEST_F(SettingsFileTest, PlainReadRules) {
  const std::string header = GoodHeader();
  // The driver-name section wins over the printer's.
  WriteText(kFile, "[" + kPrinterSection + "]\r\n" + header + "dmCopies=3\r\n[" + kDriverSection + "]\r\n" + header +
                       "dmCopies=4\r\nxdmOSKind=1\r\nwdmSpecial1=9\r\nxdmPresetNo=5\r\n");
  Set(728, 2);
  Set(1201, 0);
  ReadSettingsFile(printer_, kFile, 0, context_);
  EXPECT_EQ(Get(12), 4u);
  EXPECT_EQ(Get(728), 2u);
  EXPECT_EQ(Get(1201), 0u);
  EXPECT_EQ(static_cast<uint8_t>(Get(37)), 255u);
  EXPECT_EQ(std::u16string(GetPrinterName(context_)), u"Sample Printer");

  // An empty number keeps the item; an empty xdmCopyProtectChar empties it.
  SetText(524, u"SECRET");
  WriteText(kFile, "[" + kPrinterSection + "]\r\n" + header + "dmCopies=\r\nxdmCopyProtectChar=\r\n");
  ReadSettingsFile(printer_, kFile, 0, context_);
  EXPECT_EQ(Get(12), 4u);
  EXPECT_EQ(Text(524), u"");
}

TEST_F(SettingsFileTest, BracketsInThePrinterNameBecomeCommas) {
  std::u16string name = u"Desk [2]";
  name.copy(context_->work->printerName, name.size());
  context_->work->printerName[name.size()] = 0;
  Set(138, 6);
  ASSERT_EQ(SaveSettingsFile(printer_, kFile, kTransferQuality, context_), 1);
  EXPECT_FALSE(SectionLines(ReadText(kFile), "Desk ,2,").empty());
  Set(138, 1);
  ASSERT_EQ(ReadSettingsFile(printer_, kFile, kTransferQuality, context_), 1);
  EXPECT_EQ(Get(138), 6u);
}

TEST_F(SettingsFileTest, PathsWithoutADriveLetterFailWithStatus2) {
  for (const char16_t* path : {u"\\\\server\\share\\user.kst", u"user.kst"}) {
    SetSettingFileStatus(context_, 0);
    EXPECT_EQ(ReadSettingsFile(printer_, path, 0, context_), 0);
    EXPECT_EQ(GetSettingFileStatus(context_), 2u);
    EXPECT_EQ(SaveSettingsFile(printer_, path, 0, context_), 0);
    EXPECT_EQ(GetSettingFileStatus(context_), 2u);
  }
}

TEST_F(SettingsFileTest, TrayLockRefusesAFileThatWouldChangeTheTray) {
  Set(10419, 1);  // the tray lock
  Set(13, 7);
  const std::string start = "[" + kPrinterSection + "]\r\n" + GoodHeader() + "dmCopies=9\r\n";
  for (const std::string& tray : {std::string("dmDefaultSource=15\r\n"), std::string()}) {
    Set(12, 1);
    WriteText(kFile, start + tray);
    EXPECT_EQ(ReadSettingsFile(printer_, kFile, 0, context_), 0);
    EXPECT_EQ(GetSettingFileStatus(context_), 3u);
    EXPECT_EQ(Get(12), 1u);
    EXPECT_EQ(Get(13), 7u);
  }
  WriteText(kFile, start + "dmDefaultSource=7\r\n");
  ReadSettingsFile(printer_, kFile, 0, context_);
  EXPECT_EQ(GetSettingFileStatus(context_), 0u);
  EXPECT_EQ(Get(12), 9u);
}

TEST_F(SettingsFileTest, EachFileKindWritesItsKeysAndNoPassword) {
  struct Row {
    const char* name;
    uint32_t flags;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    size_t count;  // 0: not checked
  };
  const Row rows[] = {
      {"plain", 0, {"KstVersion", "dmCopies", "xdmUserID", "xdmPrnFuncAuthenticationMode"}, {"xdmOSKind"}, 0},
      {"preset", kTransferPreset, {"KstMachine", "dmCopies", "xdmUserID"}, {}, 0},
      {"preset of the driver section", kTransferPreset | kTransferDriverSection, {"KstVersion", "xdmScaleH"},
       {"dmCopies", "xdmUserID"}, 0},
      {"quality", kTransferQuality, {"KstVersion", "xdmBrightness"}, {"dmCopies"}, 0},
      {"stamp", kTransferStamp, {"KstVersion", "wdmWmLinePitch"}, {"KstMachine", "dmCopies"}, 0},
      {"user paper", kTransferUserPaper, {"KstVersion", "wdmFreeSizeName"}, {"KstMachine"}, 6},
      {"source user paper", kTransferSourcePaper, {"wdmSrcFreeSizeName"}, {"KstVersion"}, 5},
      {"cache", kTransferCache, {"KstVersion", "xdmPrinterMemory"}, {"dmCopies", "xdmDiskSpace"}, 0},
      {"preset section", kTransferPresetSection, {"xdmScaleH"}, {"dmCopies"}, 0},
      {"user macro", kTransferUserMacro, {"KstVersion", "wdmChapterNum"}, {"dmCopies", "wdmWmLinePitch"}, 0},
  };
  const std::vector<std::string> passwords = {"xdmJOBPassword", "xdmStoredPassword", "xdmDiskSpace",
                                              "wdmAuthenticationPassword"};
  for (const Row& row : rows) {
    std::remove(standin::HostPathOf(kFile).c_str());
    SaveSettingsFile(printer_, kFile, row.flags, context_);
    std::string section = row.flags == 0 ? kDriverSection
                          : (row.flags & kTransferPresetSection) != 0 ? "TPLXKsdSection"
                                                                      : kPrinterSection;
    std::vector<std::string> keys = Keys(SectionLines(ReadText(kFile), section));
    auto has = [&](const std::string& key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
    for (const std::string& key : row.present) EXPECT_TRUE(has(key)) << row.name << " lacks " << key;
    for (const std::string& key : row.absent) EXPECT_FALSE(has(key)) << row.name << " has " << key;
    for (const std::string& key : passwords) EXPECT_FALSE(has(key)) << row.name << " has " << key;
    if (row.count != 0) {
      EXPECT_EQ(keys.size(), row.count) << row.name;
    }
  }
}

// A hand-written settings file with the faults a damaged file shows.
TEST_F(SettingsFileTest, MalformedFilesFailClearlyAndLoseNoSettings) {
  struct Row {
    const char* name;
    std::string text;
    int result;
    uint32_t status;
  };
  const std::string good = GoodHeader();
  const Row rows[] = {
      {"bad header", "[" + kPrinterSection + "]\r\nKstVersion=abc\r\nKstMachine=117\r\ndmCopies=8\r\n", 1, 1},
      {"wrong section", "[Another Printer]\r\n" + good + "dmCopies=8\r\n", 1, 1},
      {"no section at all", good + "dmCopies=8\r\n", 1, 1},
      {"empty file", "", 1, 1},
      {"truncated values", "[" + kPrinterSection + "]\r\n" + good + "dmCopies=\r\ndmScale", 1, 0},
  };
  for (const Row& row : rows) {
    Set(12, 2);
    Set(11, 100);
    WriteText(kFile, row.text);
    EXPECT_EQ(ReadSettingsFile(printer_, kFile, kTransferProgram, context_), row.result) << row.name;
    EXPECT_EQ(GetSettingFileStatus(context_), row.status) << row.name;
    EXPECT_EQ(Get(12), 2u) << row.name;
    EXPECT_EQ(Get(11), 100u) << row.name;
  }
}

TEST_F(SettingsFileTest, ASaveThatCannotWriteAnItemLeavesTheFileAsItWas) {
  const std::string before = "[" + kDriverSection + "]\r\n" + GoodHeader() + "dmCopies=3\r\n[Other]\r\nx=1\r\n";
  WriteText(kFile, before);
  // A text that would break the line structure cannot be written.
  SetText(204, u"two\r\nlines");
  EXPECT_EQ(SaveSettingsFile(printer_, kFile, 0, context_), 0);
  EXPECT_EQ(ReadText(kFile), before);
}

TEST_F(SettingsFileTest, PlainSaveRefreshesThePrinterConfigFileAndKeepsTheImage) {
  Set(10004, 3);
  Set(10001, 1);
  Set(10012, 512);
  Set(29, 1030);  // a custom media type in dmMediaType
  std::filesystem::create_directories(standin::HostPathOf(u"C:\\_tplx"));
  OverrideModelFunction(12, 1);
  context_->work->modelFlags |= 1;
  std::vector<BYTE> before = Image();
  ASSERT_EQ(SaveSettingsFile(printer_, kFile, 0, context_), 1);
  OverrideModelFunction(12, -1);
  EXPECT_EQ(Image(), before);
  EXPECT_EQ(Get(29), 1030u);
  std::vector<std::string> lines = SectionLines(ReadText(kFile), kDriverSection);
  std::string mediaLine;
  for (const std::string& line : lines) {
    if (line.rfind("dmMediaType=", 0) == 0) mediaLine = line;
  }
  EXPECT_EQ(mediaLine, "dmMediaType=" + std::to_string(MapOptionToValue(context_, FindItem(context_, 29), 1)));

  std::vector<std::string> config = SectionLines(ReadText(u"C:\\_tplx\\ZT00C172.txt"), "TPLXPrnSection");
  auto has = [&](const std::string& line) { return std::find(config.begin(), config.end(), line) != config.end(); };
  EXPECT_TRUE(has("xdmFontTableNum=0"));
  EXPECT_TRUE(has("xdmPrinterMemory=512"));
  std::vector<std::string> keys = Keys(config);
  for (const char* key : {"xdmServerLogCode", "xdmLogCodeUse", "xdmLogCode"}) {
    EXPECT_TRUE(std::find(keys.begin(), keys.end(), key) == keys.end()) << key;
  }
  EXPECT_TRUE(std::find(keys.begin(), keys.end(), "wdmCustomMediaMaxNum") != keys.end());
}

TEST_F(SettingsFileTest, AForeignFileChangesNeitherAuthenticationItemsNorPrinterData) {
  PutData(printer_, u"BidiFlag", REG_BINARY, {1, 0, 0, 0});
  Set(10354, 0);
  Set(10355, 0);
  WriteText(kFile, "[" + kPrinterSection + "]\r\n" + Header(332, 118, Language()) +
                       "xdmPrnFuncAuthenticationMode=1\r\nxdmPrnFuncAuthenticationSecureMode=1\r\n");
  ReadSettingsFile(printer_, kFile, 0, context_);
  EXPECT_EQ(GetSettingFileStatus(context_), 1u);
  EXPECT_EQ(Get(10354), 0u);
  EXPECT_EQ(Get(10355), 0u);
  EXPECT_EQ(Data(printer_, u"AuthenticationMode").first, 0u);

  // The same items from a matching file reach the items and printer data.
  WriteText(kFile, "[" + kPrinterSection + "]\r\n" + GoodHeader() +
                       "xdmPrnFuncAuthenticationMode=1\r\nxdmPrnFuncAuthenticationSecureMode=1\r\n");
  ReadSettingsFile(printer_, kFile, 0, context_);
  EXPECT_EQ(Get(10354), 1u);
  EXPECT_EQ(Data(printer_, u"AuthenticationMode").second, (std::vector<BYTE>{1, 0, 0, 0}));
}

}  // namespace
