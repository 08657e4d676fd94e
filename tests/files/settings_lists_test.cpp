// Lists kept in the model settings file and the user paper table.
//  - Stamps: the count grows past a saved number (not for 256) and the
//    section written is "Stamp" n and the language code; the merge of a
//    DEVMODE loads the stamp it names only among the stamps present (or
//    the scratch stamp while it is there), else switches the stamp off.
//    A stamp read starts from the description's defaults, and a page
//    number its section holds outside the item's range reads as the
//    default (table).
//  - The slot and paper table both ways, slot 0 for an unknown paper; the
//    custom-size unit conversions.
//  - The user paper list is read once per context; a section of another
//    language matches no slot.
//  - A quality set is loaded with its name and saved to its file; a path
//    from the list is read only when it names an existing file without
//    "..", by the quality loads and by the user-macro read alike.
//  - Chapter limits: the package's driver ini gives the model's, the
//    printer's own section overrides a key, neither gives 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "context/context.h"
#include "devmode/merge_completion.h"
#include "system/file_utils.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "items/settings_image.h"
#include "standin/world.h"
#include "win/profile.h"
#include "support/sample_printer.h"

namespace {

class SettingsLists : public sampleprinter::SampleContextTest {
 protected:
  void SetUp() override {
    SampleContextTest::SetUp();
    // The working folder that holds the model settings file.
    std::filesystem::path file = standin::HostPathOf(GetSettingsFilePath(context_));
    std::filesystem::create_directories(file.parent_path());
  }
  // Number of characters the section holds in the file: above 0 once the
  // settings writer has put keys there.
  static DWORD SectionSize(const WCHAR* file, const WCHAR* section) {
    WCHAR buffer[4096] = {};
    return GetPrivateProfileSectionW(section, buffer, 4096, file);
  }
  std::u16string Item(uint16_t id) {
    WCHAR text[1025] = {};
    GetItemString(context_, FindItem(context_, id), text);
    return text;
  }
};

TEST_F(SettingsLists, SavingAStampGrowsTheCount) {
  const WCHAR* file = GetSettingsFilePath(context_);
  ASSERT_NE(file[0], 0);
  struct Case {
    int stamp;
    int countBefore;
    int countAfter;
    const char16_t* section;
  } cases[] = {{5, 3, 6, u"Stamp5us"}, {1, 3, 3, u"Stamp1us"}, {256, 3, 3, u"Stamp256us"}};
  for (const Case& c : cases) {
    std::u16string before(1, static_cast<char16_t>(u'0' + c.countBefore));
    WriteIniString(u"us", u"StampCount", before.c_str(), file);
    SaveStampEntry(context_, c.stamp);
    EXPECT_EQ(ReadStampCount(context_), c.countAfter) << c.stamp;
    EXPECT_GT(SectionSize(file, c.section), 0u) << c.stamp;
    EXPECT_EQ(GetItemValue(context_, kItemWmId), static_cast<ULONG_PTR>(c.stamp));
  }
  // The printer name is back in its place after the section swap.
  EXPECT_EQ(std::u16string(context_->work->printerName), u"Sample Printer");
}

// The stamp a DEVMODE names, as the merge that every DEVMODE taken in ends
// with loads it (the print path and an application's DEVMODE alike): with
// 7 stamps stored (numbered 0-6, each with a text of its own), a number
// among them loads that stamp; past them, or naming a stamp whose section
// is gone, the stamp is off and the number 0; the scratch stamp 256 loads
// while its section holds it.
TEST_F(SettingsLists, AMergedStampNumberIsHeldToTheStampsPresent) {
  const WCHAR* file = GetSettingsFilePath(context_);
  auto storeSeven = [&] {
    WriteStampCount(context_, 0);
    for (int n = 0; n < 7; ++n) {
      SetItemValue(context_, kItemWmKind, 1);
      std::u16string text = u"T" + std::u16string(1, static_cast<char16_t>(u'0' + n));
      SetItemString(context_, FindItem(context_, kItemWmChar), text.c_str());
      SaveStampEntry(context_, n);
    }
  };
  struct Case {
    const char* what;
    ULONG_PTR number;
    bool scratch;        // a scratch stamp "TS" saved first
    int sectionGone;     // this stamp's section emptied first; -1 none
    bool on;             // the stamp on after the merge
    const char16_t* text;
  } cases[] = {
      {"the last of 7", 6, false, -1, true, u"T6"},
      {"one past the 7", 7, false, -1, false, nullptr},
      {"far past them", 255, false, -1, false, nullptr},
      {"after a section that is gone", 5, false, 4, false, nullptr},
      {"the scratch stamp without its section", 256, false, -1, false, nullptr},
      {"the scratch stamp", 256, true, -1, true, u"TS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WritePrivateProfileSectionW(u"Stamp256us", nullptr, file);
    storeSeven();
    if (c.scratch) {
      SetItemString(context_, FindItem(context_, kItemWmChar), u"TS");
      SaveStampEntry(context_, 256);
    }
    if (c.sectionGone >= 0) {
      std::u16string section = u"Stamp" + std::u16string(1, static_cast<char16_t>(u'0' + c.sectionGone)) + u"us";
      WritePrivateProfileSectionW(section.c_str(), nullptr, file);
    }
    SetItemString(context_, FindItem(context_, kItemWmChar), u"left");
    SetItemValue(context_, kItemFuncSelectWaterMark, 1);
    SetItemValue(context_, kItemWmId, c.number);
    std::vector<BYTE> source(context_->image, context_->image + GetDevmodeSize());
    CompleteDevmodeMerge(context_->image, source.data(), context_);
    EXPECT_EQ(GetItemValue(context_, kItemFuncSelectWaterMark), c.on ? 1u : 0u);
    EXPECT_EQ(GetItemValue(context_, kItemWmId), c.on ? c.number : 0u);
    if (c.text != nullptr) EXPECT_EQ(Item(kItemWmChar), c.text);
  }
}

// A stamp is read from an empty one whose numbers are the description's
// defaults (page 1 to 1, density 50, point 72) and whose texts are empty,
// so a section that lacks a key is saved again with that default; a page
// the section holds outside 1-9999 (0, as an earlier build wrote it, or
// past the range) is read as the default by the stamp load and by the
// merge that loads a DEVMODE's stamp, and a page inside is kept (table).
TEST_F(SettingsLists, AStampStartsFromTheDefaultsAndItsPagesStayInRange) {
  const WCHAR* file = GetSettingsFilePath(context_);
  constexpr uint16_t kStartPage = 963, kEndPage = 964, kDensity = 958, kPoint = 967;
  struct Case {
    const char* what;
    const char16_t* stored;  // the section's start and end page; null: none
    ULONG_PTR read;
  } cases[] = {
      {"no page keys", nullptr, 1},  {"0, as an earlier build wrote it", u"0", 1},
      {"past the range", u"10000", 1}, {"far past it", u"65535", 1},
      {"below 0", u"-3", 1},         {"the last page", u"9999", 9999},
      {"a page inside", u"12", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WritePrivateProfileSectionW(u"Stamp0us", nullptr, file);
    WriteIniString(u"us", u"StampCount", u"1", file);
    WriteIniString(u"Stamp0us", u"xdmWmKind", u"1", file);
    WriteIniString(u"Stamp0us", u"wdmWmChar", u"TEXT", file);
    WriteIniString(u"Stamp0us", u"wdmWmPage", u"1", file);
    WriteIniString(u"Stamp0us", u"wdmWmStartPage", c.stored, file);
    WriteIniString(u"Stamp0us", u"wdmWmEndPage", c.stored, file);
    // What the stamp before left is no default.
    for (uint16_t id : {kStartPage, kEndPage, kDensity, kPoint}) SetItemValue(context_, id, 7);
    LoadStampEntry(context_, 0);
    EXPECT_EQ(GetItemValue(context_, kStartPage), c.read);
    EXPECT_EQ(GetItemValue(context_, kEndPage), c.read);
    EXPECT_EQ(GetItemValue(context_, kDensity), 50u);
    EXPECT_EQ(GetItemValue(context_, kPoint), 72u);
    EXPECT_EQ(Item(kItemWmChar), u"TEXT");

    SetItemValue(context_, kStartPage, 7);
    SetItemValue(context_, kItemFuncSelectWaterMark, 1);
    SetItemValue(context_, kItemWmId, 0);
    std::vector<BYTE> source(context_->image, context_->image + GetDevmodeSize());
    CompleteDevmodeMerge(context_->image, source.data(), context_);
    EXPECT_EQ(GetItemValue(context_, kItemFuncSelectWaterMark), 1u);
    EXPECT_EQ(GetItemValue(context_, kStartPage), c.read);

    LoadStampEntry(context_, 0);
    SaveStampEntry(context_, 0);
    WCHAR saved[16] = {};
    GetPrivateProfileStringW(u"Stamp0us", u"wdmWmStartPage", u"", saved, 16, file);
    EXPECT_EQ(std::u16string(saved), std::u16string(c.read == 1 ? u"1" : c.stored));
    GetPrivateProfileStringW(u"Stamp0us", u"wdmWmDensity", u"", saved, 16, file);
    EXPECT_EQ(std::u16string(saved), u"50");
  }
}

TEST_F(SettingsLists, SlotAndPaperTable) {
  struct Case {
    uint32_t paper;
    int slot;
  } slots[] = {{448, 11}, {256, 10}, {384, 0}, {393, 9}, {9, 0}};
  for (const Case& c : slots) EXPECT_EQ(GetSlotOfPaperId(c.paper, context_), c.slot) << c.paper;
  struct PaperCase {
    int slot;
    int count;
    uint32_t paper;
  } papers[] = {{11, 12, 448}, {11, 10, 0}, {0, 12, 384}, {12, 12, 0}, {-1, 12, 0}};
  for (const PaperCase& c : papers) EXPECT_EQ(GetPaperIdOfSlot(c.slot, c.count, context_), c.paper) << c.slot;
  EXPECT_EQ(IsFreeSizePaper(393), 1);
  EXPECT_EQ(IsFreeSizePaper(256), 0);
  EXPECT_EQ(ConvertHundredthInchToTenthMm(850), 2159u);
  EXPECT_EQ(ConvertTenthMmToHundredthInch(2159), 850u);
  EXPECT_EQ(ConvertHundredthInchToTenthMm(1), 3u);
}

TEST_F(SettingsLists, FreeSizeListIsReadOncePerContext) {
  EXPECT_EQ(LoadFreeSizeList(context_), 1);
  EXPECT_NE(GetChangeBits(context_) & kChangeFreeSizeListLoaded, 0u);
  context_->work->freeSizes[0].width = 1234;
  EXPECT_EQ(LoadFreeSizeList(context_), 1);
  EXPECT_EQ(context_->work->freeSizes[0].width, 1234);  // not read again
  int32_t width = 0;
  int32_t length = -1;
  EXPECT_EQ(ReadUserPaperSlotSize(context_, 0, &width, &length), 1);
  EXPECT_EQ(width, 1234);
  EXPECT_EQ(ReadUserPaperSlotSize(context_, 12, &width, &length), 0);
}

TEST_F(SettingsLists, SectionOfAnotherLanguageMatchesNoSlot) {
  SetItemValue(context_, kItemFreeSizeWidth, 4000);
  EXPECT_EQ(CopyFreeSizeEditItemsToSlotItems(context_, u"FreeSize2jp"), 0);
  EXPECT_EQ(GetItemValue(context_, 1158), 0u);  // wdmFreeSize3Width
  EXPECT_EQ(CopyFreeSizeEditItemsToSlotItems(context_, u"FreeSize2us"), 1);
  EXPECT_EQ(GetItemValue(context_, 1158), 4000u);
}

TEST_F(SettingsLists, QualityLoadedWithItsNameAndSaved) {
  const WCHAR* file = GetSettingsFilePath(context_);
  const WCHAR* section = GetPresetSectionName(context_);
  WriteIniString(section, u"QualityCount", u"1", file);
  WriteIniString(section, u"QualityList0", u"C:\\fine.ksq", file);
  WriteIniString(section, u"QualityList0Name", u"Fine", file);
  EXPECT_EQ(ReadQualityCount(context_), 1);
  LoadQualityByIndex(context_, 0);
  EXPECT_EQ(Item(948), u"Fine");
  EXPECT_EQ(SaveQualityByIndex(context_, 0), 1);
  EXPECT_GT(SectionSize(u"C:\\fine.ksq", context_->work->printerName), 0u);
  // An index without a path writes nothing and empties the name.
  EXPECT_EQ(SaveQualityByIndex(context_, 4), 0);
  LoadQualityByIndex(context_, 4);
  EXPECT_EQ(Item(948), u"");
  WCHAR key[kListNameChars];
  EXPECT_EQ(std::u16string(FormatPresetKey(key, 2, 2)), u"PresetList2Comment");
  EXPECT_EQ(std::u16string(FormatQualityKey(key, 7)), u"QualityList7");
}

TEST_F(SettingsLists, QualityPathsFromTheListAreCheckedOnRead) {
  constexpr uint16_t kBrightness = 138;
  const WCHAR* file = GetSettingsFilePath(context_);
  const WCHAR* section = GetPresetSectionName(context_);
  WriteIniString(section, u"QualityList0", u"C:\\fine.ksq", file);
  WriteIniString(section, u"QualityList1", u"C:\\sub\\..\\fine.ksq", file);
  WriteIniString(section, u"QualityList2", u"C:\\missing.ksq", file);
  SetItemValue(context_, kBrightness, 5);
  ASSERT_EQ(SaveQualityByIndex(context_, 0), 1);
  struct Row {
    const char* name;
    int index;
    ULONG_PTR brightness;
  } rows[] = {{"a path that climbs", 1, 0}, {"a missing file", 2, 0}, {"the listed file", 0, 5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetItemValue(context_, kBrightness, 0);
    LoadQualityByIndex(context_, row.index);
    EXPECT_EQ(GetItemValue(context_, kBrightness), row.brightness);
    // The user-macro read takes only a few items of the file; whether it
    // read the file shows in the settings-file status: 0 after a read, 2
    // for a file that could not be loaded (missing or refused).
    SetSettingFileStatus(context_, 99);
    WCHAR key[kUserMacroKeyChars] = {};
    EXPECT_EQ(ReadUserMacroQualityFile(context_, row.index, key), 1);
    EXPECT_EQ(GetSettingFileStatus(context_), row.brightness != 0 ? kSettingFileDone : kSettingFileNotOpened);
  }
  EXPECT_FALSE(FileExists(u"C:\\missing.ksq")) << "a read creates no file";
}

TEST_F(SettingsLists, ChapterLimitsComeFromThePackageUnlessThePrinterNamesItsOwn) {
  auto limits = [this] {
    LoadChapterLimits(context_);
    return std::make_pair(GetItemValue(context_, kItemChapterMax), GetItemValue(context_, kItemChapterTrayMax));
  };
  using Limits = std::pair<ULONG_PTR, ULONG_PTR>;
  // Without the driver ini nothing gives a limit.
  std::filesystem::path driverIni = standin::HostPathOf(GetDriverIniFilePath(context_));
  std::filesystem::remove(driverIni);
  EXPECT_EQ(limits(), Limits(0, 0));
  // The driver ini the package ships, where its install puts it.
  std::filesystem::copy_file(std::string(TPLX_SOURCE_DIR) + "/data/ZTAEE172.ini", driverIni,
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(limits(), Limits(20, 2));
  // A limit in the printer's section wins; the other stays the model's.
  const WCHAR* file = GetSettingsFilePath(context_);
  WriteIniString(GetPresetSectionName(context_), u"ChapterTrayMax", u"3", file);
  EXPECT_EQ(limits(), Limits(20, 3));
  WriteIniString(GetPresetSectionName(context_), u"ChapterTrayMax", nullptr, file);
  std::filesystem::remove(driverIni);
}

}  // namespace
