// The chapter module:
// - Save: entries up to the first page 0 are written (keys 1 and 2 for
//   pages 5, 0, 9) and wdmChapterNum becomes that entry's number.
// - Load: entries below wdmChapterNum are read, the rest below
//   wdmChapterMax are zeroed.
// - Bounds: wdmChapterNum beyond the array never reaches past it; a
//   wdmChapterMax risen after first use grows the array, keeping entries.
// - Media types: events 303-307 copy one media type to the other four.
// - Default trays: selector tests, the first flag of 0x20/0x40/0x80 sets
//   only its tray and adds 4, 8 or 16.
// - Claims: 4 and 5 are claimed for every item but the chapter items, 6
//   for the design-tray items only.
// - Transfers: notifications 18 and 23 load and save the list for block 3
//   in the chapter mode only; 24 loads from or saves to the given file for
//   plain reads and writes, and for preset transfers only while
//   wdmChapterNum is in a group; each returns 0 so later rows see them.
// - Once: notification 12 loads the chapter settings (and the limits) the
//   first time only and answers 1 afterwards.
// - One read (table of section texts): the chapters loaded from one read of
//   the section are what a read of each key gives (case, blanks, quotes,
//   a key given twice, keys of other forms).
// - Hostile counts (table): "ChapterMax" and wdmChapterNum as a settings
//   file gives them are held to kChapterEntriesMax by the limits' read and
//   the chapters' load, the array never grows past it, and a save puts
//   every chapter's keys into the file in one rewrite, none on its own.
#include "modules/chapters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "files/stored_items.h"
#include "items/items.h"
#include "modules/feature_modules.h"
#include "standin/files.h"
#include "support/presets_fixture.h"

namespace {

constexpr uint16_t kChapterMax = 1015;
constexpr uint16_t kChapterNum = 1017;
constexpr uint16_t kUseTray2 = 1019;
constexpr uint16_t kUseTray5 = 1027;
constexpr char16_t kSection[] = u"Sample Printer";

class ChaptersTest : public presetsfixture::PresetsTest {
 protected:
  void SetUp() override {
    PresetsTest::SetUp();
    Remove(SettingsFile());
  }
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  ULONG_PTR Get(uint16_t id) const { return GetItemValue(context_, id); }
  static std::u16string Number(int n) {
    std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  }
  std::u16string Key(const char16_t* name, int n) const { return ReadKey(SettingsFile(), kSection, name + Number(n)); }
};

TEST_F(ChaptersTest, SaveStopsAtTheFirstEmptyChapter) {
  Set(kChapterMax, 10);
  Set(kChapterNum, 3);
  const uint16_t pages[] = {5, 0, 9};
  for (int n = 0; n < 3; ++n) GetChapterEntry(context_, n)->startPage = pages[n];
  GetChapterEntry(context_, 0)->tray = 4;
  std::memcpy(GetChapterEntry(context_, 0)->pageRange, u"1-4", 8);
  EXPECT_EQ(SaveChapterEntries(context_, nullptr), 0);
  EXPECT_EQ(Key(u"wdmChapterPage", 1), u"5");
  EXPECT_EQ(Key(u"wdmChapterTray", 1), u"4");
  EXPECT_EQ(Key(u"wdmChapterPageRange", 1), u"1-4");
  EXPECT_EQ(Key(u"wdmChapterPage", 2), u"0");
  EXPECT_EQ(Key(u"wdmChapterPage", 3), u"<absent>");
  EXPECT_EQ(Get(kChapterNum), 1u);
}

TEST_F(ChaptersTest, LoadReadsTheUsedEntriesAndZeroesTheRest) {
  Set(kChapterMax, 10);
  Set(kChapterNum, 10);
  for (int n = 0; n < 10; ++n) GetChapterEntry(context_, n)->startPage = 77;
  for (int n = 1; n <= 2; ++n) {
    WriteKey(SettingsFile(), kSection, u"wdmChapterPage" + Number(n), n == 1 ? u"3" : u"8");
    WriteKey(SettingsFile(), kSection, u"wdmChapterKind" + Number(n), u"2");
  }
  WriteKey(SettingsFile(), kSection, u"wdmChapterPageRange2", u"8-9");
  Set(kChapterNum, 2);
  EXPECT_EQ(LoadChapterEntries(context_, nullptr), 2);
  Set(kChapterNum, 10);
  EXPECT_EQ(GetChapterEntry(context_, 0)->startPage, 3);
  EXPECT_EQ(GetChapterEntry(context_, 1)->kind, 2);
  EXPECT_EQ(std::u16string(GetChapterEntry(context_, 1)->pageRange), u"8-9");
  for (int n = 2; n < 10; ++n) EXPECT_EQ(GetChapterEntry(context_, n)->startPage, 0) << n;
}

TEST_F(ChaptersTest, CountBeyondTheArrayStaysInside) {
  // wdmChapterMax 10 gives an array of 11; the settings file says 12.
  Set(kChapterMax, 10);
  Set(kChapterNum, 12);
  EXPECT_NE(GetChapterEntry(context_, 10), nullptr);
  EXPECT_EQ(GetChapterEntry(context_, 11), nullptr);
  for (int n = 0; n < 11; ++n) GetChapterEntry(context_, n)->startPage = static_cast<uint16_t>(n + 1);
  SaveChapterEntries(context_, nullptr);
  EXPECT_EQ(Key(u"wdmChapterPage", 9), u"9");
  Set(kChapterNum, 12);
  EXPECT_EQ(LoadChapterEntries(context_, nullptr), 12);
  ValidateChapterEntries(context_);
}

TEST_F(ChaptersTest, RaisedMaximumGrowsTheArrayKeepingEntries) {
  Set(kChapterMax, 4);
  Set(kChapterNum, 4);
  for (int n = 0; n < 4; ++n) GetChapterEntry(context_, n)->startPage = static_cast<uint16_t>(10 + n);
  for (int n = 1; n <= 10; ++n) WriteKey(SettingsFile(), kSection, u"wdmChapterPage" + Number(n), u"1");
  Set(kChapterMax, 10);
  Set(kChapterNum, 10);
  EXPECT_EQ(GetChapterEntry(context_, 3)->startPage, 13);
  ASSERT_NE(GetChapterEntry(context_, 9), nullptr);
  EXPECT_EQ(LoadChapterEntries(context_, nullptr), 10);
  for (int n = 0; n < 10; ++n) EXPECT_EQ(GetChapterEntry(context_, n)->startPage, 1) << n;
}

TEST_F(ChaptersTest, MediaTypeEventsCopyToTheOtherFour) {
  const uint16_t media[] = {404, 405, 406, 407, 409};
  for (uint16_t code = 303; code <= 307; ++code) {
    for (uint16_t id : media) Set(id, 1);
    uint16_t source = media[code - 303];
    Set(source, 7);
    EXPECT_EQ(ChapterModuleEvent(context_, code, nullptr), 1);
    for (uint16_t id : media) EXPECT_EQ(Get(id), 7u) << code << " " << id;
  }
  EXPECT_EQ(ChapterModuleEvent(context_, 308, nullptr), 0);
}

TEST_F(ChaptersTest, DefaultTrayFlags) {
  struct Case {
    uint32_t flags;
    uint32_t selector;
    uint16_t answer;
  };
  const Case cases[] = {{0x80, 0, 1}, {0x80, 4, 0}, {0x20, 1, 1}, {0x20, 2, 0}, {0x40, 2, 1}, {0x80, 3, 1}, {0x10, 0, 0}};
  for (const Case& c : cases) {
    uint64_t record[3] = {c.flags, c.selector, 99};
    EXPECT_EQ(ChapterModuleNotify(context_, 8, record, nullptr), 1);
    EXPECT_EQ(record[2], c.answer) << c.flags << " " << c.selector;
  }
  Set(10278, 1);
  Set(10279, 1);
  uint8_t result = 1;
  uint64_t record[3] = {0x60, 5, reinterpret_cast<uint64_t>(&result)};
  EXPECT_EQ(ChapterModuleNotify(context_, 9, record, nullptr), 1);
  EXPECT_EQ(Get(10278), 5u);
  EXPECT_EQ(Get(10279), 1u);
  EXPECT_EQ(result, 5);
}

TEST_F(ChaptersTest, ClaimsOfTheItemLoaders) {
  for (uint16_t id : {12, 1016, 1017, 1030, 1031}) {
    StoredItemClaimRecord record = {kStoredModeChapter, reinterpret_cast<uint64_t>(FindItem(context_, id)), 0};
    bool chapter = id >= 1017 && id <= 1030;
    EXPECT_EQ(ChapterModuleNotify(context_, 5, &record, nullptr), chapter ? 0 : 1) << id;
    EXPECT_EQ(record.skip, chapter ? 0u : 1u) << id;
  }
  for (uint16_t id : {1030, 1031, 1039, 1040}) {
    ItemClaimRecord record = {reinterpret_cast<uint64_t>(FindItem(context_, id)), 0};
    bool design = id >= 1031 && id <= 1039;
    EXPECT_EQ(ChapterModuleNotify(context_, 6, &record, nullptr), design ? 1 : 0) << id;
    EXPECT_EQ(record.skip, design ? 1u : 0u) << id;
  }
}

TEST_F(ChaptersTest, TrayKindTable) {
  EXPECT_EQ(GetTrayKindOfValue(2), 0u);
  EXPECT_EQ(GetTrayKindOfValue(169), 25u);
  EXPECT_EQ(GetTrayKindOfValue(13627), 4u);
  EXPECT_EQ(GetTrayKindOfValue(9999), 0u);
}

TEST_F(ChaptersTest, BlockAndFileTransfers) {
  Set(kChapterMax, 4);
  Set(kChapterNum, 2);
  GetChapterEntry(context_, 0)->startPage = 6;
  BlockModeRecord other = {1, kStoredModeChapter};
  EXPECT_EQ(ChapterModuleNotify(context_, 23, &other, nullptr), 0);
  EXPECT_EQ(Key(u"wdmChapterPage", 1), u"<absent>");
  BlockModeRecord chapters = {3, kStoredModeChapter};
  EXPECT_EQ(ChapterModuleNotify(context_, 23, &chapters, nullptr), 0);
  EXPECT_EQ(Key(u"wdmChapterPage", 1), u"6");
  WriteKey(SettingsFile(), kSection, u"wdmChapterPage1", u"9");
  Set(kChapterNum, 1);
  EXPECT_EQ(ChapterModuleNotify(context_, 18, &chapters, nullptr), 0);
  EXPECT_EQ(GetChapterEntry(context_, 0)->startPage, 9);

  std::u16string file = WorkFolder() + u"chapters.kst";
  Remove(file);
  FileTransferRecord write = {kTransferWrite, reinterpret_cast<uint64_t>(file.c_str())};
  EXPECT_EQ(ChapterModuleNotify(context_, 24, &write, nullptr), 0);
  EXPECT_EQ(ReadKey(file, kSection, u"wdmChapterPage1"), u"9");
  SettingItem* count = FindItem(context_, kChapterNum);
  count->stateGroup &= ~0xCu;
  WriteKey(file, kSection, u"wdmChapterPage1", u"4");
  Set(kChapterNum, 1);
  FileTransferRecord presetRead = {kTransferRead | kTransferPreset, reinterpret_cast<uint64_t>(file.c_str())};
  ChapterModuleNotify(context_, 24, &presetRead, nullptr);
  EXPECT_EQ(GetChapterEntry(context_, 0)->startPage, 9);
  count->stateGroup |= 0x4;
  ChapterModuleNotify(context_, 24, &presetRead, nullptr);
  EXPECT_EQ(GetChapterEntry(context_, 0)->startPage, 4);
}

TEST_F(ChaptersTest, OneReadGivesWhatKeyReadsGive) {
  const struct {
    const char* what;
    std::string lines;
  } cases[] = {
      {"as the driver writes them",
       "wdmChapterPage1=3\r\nwdmChapterKind1=3\r\nwdmChapterTray1=7\r\nwdmChapterPrint1=2\r\n"
       "wdmChapterPageRange1=3-5\r\nwdmChapterPage2=9\r\nwdmChapterPageRange2=\r\n"},
      {"any case, blanks around", "WDMCHAPTERPAGE1 = 4\r\n  wdmchapterkind2\t=\t1 \r\nwdmChapterPageRange3 = 6-8 \r\n"},
      {"quotes", "wdmChapterPageRange1=\"1-2\"\r\nwdmChapterPage1='5'\r\nwdmChapterPageRange2=\"7\r\n"},
      {"a key given twice", "wdmChapterPage1=6\r\nwdmChapterPage1=8\r\n"},
      {"other forms", "wdmChapterPage01=6\r\nwdmChapterPage=6\r\nwdmChapterPage2x=6\r\nwdmChapterPage4=6\r\n"
                      ";wdmChapterPage3=6\r\nwdmChapterPage3\r\nwdmChapterPageRange1=0123456789abcdefghij\r\n"},
      {"numbers past their fields", "wdmChapterPage1=70000\r\nwdmChapterKind1=-1\r\nwdmChapterTray2=+12\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(SettingsFile(), "[Other]\r\nwdmChapterPage1=1\r\n[Sample Printer]\r\n" + c.lines);
    Set(kChapterMax, 10);
    Set(kChapterNum, 3);
    for (int n = 0; n < 3; ++n) GetChapterEntry(context_, n)->startPage = 99;
    EXPECT_EQ(LoadChapterEntries(context_, nullptr), 3);
    for (int n = 0; n < 3; ++n) {
      const ChapterEntry* entry = GetChapterEntry(context_, n);
      EXPECT_EQ(entry->startPage, static_cast<uint16_t>(ReadChapterValue(context_, n, 1, nullptr))) << n;
      EXPECT_EQ(entry->tray, static_cast<uint16_t>(ReadChapterValue(context_, n, 2, nullptr))) << n;
      EXPECT_EQ(entry->kind, static_cast<uint8_t>(ReadChapterValue(context_, n, 3, nullptr))) << n;
      EXPECT_EQ(entry->print, static_cast<uint8_t>(ReadChapterValue(context_, n, 4, nullptr))) << n;
      WCHAR range[kChapterRangeChars] = {};
      ReadChapterPageRange(context_, n, 5, nullptr, range);
      EXPECT_EQ(std::u16string(entry->pageRange), std::u16string(range)) << n;
    }
  }
}

TEST_F(ChaptersTest, HostileCountsAreHeldAndSavedInOneRewrite) {
  struct Case {
    const char* what;
    std::string chapterMax;  // the key of the printer's section
    ULONG_PTR maxItem;       // the item as a stored-item load leaves it
    ULONG_PTR numItem;       // wdmChapterNum as the file gives it
    int chapters;            // chapters the file lists
    ULONG_PTR max;           // wdmChapterMax held
    ULONG_PTR num;           // wdmChapterNum held
  } cases[] = {
      {"the model's 20, five chapters", "20", 20, 5, 5, 20, 5},
      {"65535 over 2000 chapters", "65535", 65535, 2000, 2000, 999, 999},
      {"the bound itself", "999", 999, 999, 999, 999, 999},
      {"past 16 bits", "70000", 70000 & 0xffff, 300, 300, 999, 300},
      {"negative", "-1", 65535, 30, 30, 999, 30},
      {"a count past the bound under 20", "20", 20, 65535, 20, 20, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = "[Sample Printer]\r\nChapterMax=" + c.chapterMax + "\r\n";
    for (int n = 1; n <= c.chapters; ++n) text += "wdmChapterPage" + std::to_string(n) + "=" + std::to_string(n) + "\r\n";
    WriteBytes(SettingsFile(), text);
    LoadChapterLimits(context_);
    EXPECT_EQ(Get(kChapterMax), c.max);
    EXPECT_EQ(GetChapterLimit(context_), static_cast<int>(c.max));

    Set(kChapterMax, c.maxItem);
    Set(kChapterNum, c.numItem);
    LoadChapterEntries(context_, nullptr);
    EXPECT_EQ(Get(kChapterMax), c.max);
    EXPECT_EQ(Get(kChapterNum), c.num);
    uint32_t capacity = 0;
    ASSERT_NE(GetChapterArray(context_, &capacity), nullptr);
    EXPECT_LE(capacity, static_cast<uint32_t>(kChapterEntriesMax) + 1);
    int loaded = static_cast<int>(std::min(c.max, c.num));
    EXPECT_EQ(GetChapterEntry(context_, loaded - 1)->startPage, loaded);

    standin::ClearProfileWriteJournal();
    SaveChapterEntries(context_, nullptr);
    EXPECT_EQ(Key(u"wdmChapterPage", loaded), Number(loaded));
    EXPECT_EQ(Key(u"wdmChapterKind", loaded), u"0");
    for (const standin::ProfileWrite& write : standin::ProfileWriteJournal()) {
      EXPECT_NE(write.key.rfind(u"wdmChapter", 0), 0u) << std::string(write.key.begin(), write.key.end());
    }
  }
}

TEST_F(ChaptersTest, SettingsLoadedOnce) {
  WriteKey(SettingsFile(), kSection, u"ChapterMax", u"6");
  uint64_t answer = 1;
  EXPECT_EQ(ChapterModuleNotify(context_, 12, &answer, nullptr), 1);
  EXPECT_EQ(Get(kChapterMax), 6u);
  EXPECT_EQ(context_->work->chapterLoaded, 1u);
  WriteKey(SettingsFile(), kSection, u"ChapterMax", u"8");
  answer = 0;
  EXPECT_EQ(ChapterModuleNotify(context_, 12, &answer, nullptr), 1);
  EXPECT_EQ(answer, 1u);
  EXPECT_EQ(Get(kChapterMax), 6u);
}

}  // namespace
