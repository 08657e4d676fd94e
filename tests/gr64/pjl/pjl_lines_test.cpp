// The expansion's own lines. Groups:
// - Device fonts: ids 3 and 0xFFFF give one DEVFONTID entry; a list whose
//   rows are all skipped gives no line.
// - Font substitution: a FontTbl option with pairs writes its literal and
//   the SUBFONTTABLE line of the substitution table; one without pairs
//   only its literal.
// - Chapters: two printed chapters on one tray give one CHAPTERPRINTTRAY1
//   and the second's print flag decides the duplex line; a range "5" gives
//   start and end 5; a chapter on a tray beyond the first m gets no
//   CHAPTERPAGETRAY line; chapters off write only the switch.
#include "gr64/pjl/pjl_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/library_memory.h"
#include "modules/chapters.h"
#include "gr64/pjl/pjl_expand.h"
#include "items/font_list_handles.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "support/pjl_fixture.h"

namespace {

using pjlfixture::ExpandGroup;

constexpr uint16_t kItemTTFontItem = 180;  // xdmTTFont

// A font-list block of the context from rows of `rowBytes` bytes; its
// handle goes to the handle item and the row count to the count item.
void SetFontList(SettingsContext* context, uint16_t countItem, uint16_t handleItem, const std::vector<BYTE>& rows,
                 uint32_t rowBytes) {
  void* block = AllocZero(rows.size());
  ASSERT_NE(block, nullptr);
  std::memcpy(block, rows.data(), rows.size());
  uint32_t handle = AddFontListBlock(context, block);
  ASSERT_NE(handle, 0u);
  SetItemValue(context, handleItem, handle);
  SetItemValue(context, countItem, static_cast<ULONG_PTR>(rows.size() / rowBytes));
}

void PutWide(std::vector<BYTE>& rows, size_t at, const std::u16string& text) {
  std::memcpy(rows.data() + at, text.data(), text.size() * sizeof(char16_t));
}

std::vector<BYTE> DeviceFontRows(std::initializer_list<std::pair<uint32_t, std::u16string>> fonts) {
  std::vector<BYTE> rows(fonts.size() * 68);
  size_t at = 0;
  for (const auto& [id, name] : fonts) {
    std::memcpy(rows.data() + at, &id, 4);
    PutWide(rows, at + 4, name);
    at += 68;
  }
  return rows;
}

class PjlLines : public pjlfixture::PjlContextTest {
 protected:
  std::string Expand(const std::string& nodes) {
    EXPECT_TRUE(UseFixture("PJLVALUES.XPD", "*CommandGroup: PageStart { " + nodes + " }\n"));
    pjlfixture::Expansion e = ExpandGroup(context_, ExpandPageStartCommands);
    EXPECT_EQ(e.filled, 0);
    EXPECT_EQ(e.count, e.written);
    return e.text;
  }
  // Chapters of the work area: {start page, tray, kind, print flag, range}.
  void SetChapters(const std::vector<ChapterEntry>& chapters, uint32_t trayMax) {
    FreeMem(context_->work->chapterEntries);
    auto* entries = static_cast<ChapterEntry*>(AllocZero((chapters.size() + 1) * sizeof(ChapterEntry)));
    ASSERT_NE(entries, nullptr);
    std::memcpy(entries, chapters.data(), chapters.size() * sizeof(ChapterEntry));
    context_->work->chapterEntries = entries;
    context_->work->chapterCount = static_cast<uint32_t>(chapters.size() + 1);
    SetItemValue(context_, kItemChapterNum, chapters.size());
    SetItemValue(context_, kItemChapterTrayMax, trayMax);
    SetItemValue(context_, kItemChapterOn, 1);
  }
};

ChapterEntry Chapter(uint16_t page, uint16_t tray, uint8_t kind, uint8_t print, const std::u16string& range = u"") {
  ChapterEntry entry = {};
  entry.startPage = page;
  entry.tray = tray;
  entry.kind = kind;
  entry.print = print;
  std::memcpy(entry.pageRange, range.data(), range.size() * sizeof(char16_t));
  return entry;
}

TEST_F(PjlLines, DeviceFonts) {
  SetFontList(context_, kItemDeviceFontNum, kItemDeviceFontList, DeviceFontRows({{3, u"Courier"}, {0xffff, u"Gone"}}),
              68);
  EXPECT_EQ(Expand("Type: FontType"), "@PJL SET DEVFONTID = \"3+Courier\" \r\n");
  SetFontList(context_, kItemDeviceFontNum, kItemDeviceFontList,
              DeviceFontRows({{0x1ffff, u"Gone"}, {0xffff, u"Too"}}), 68);
  EXPECT_EQ(Expand("Type: FontType"), "") << "every row skipped";
  // A name that fills its 32 characters is cut to 31 bytes.
  SetFontList(context_, kItemDeviceFontNum, kItemDeviceFontList,
              DeviceFontRows({{5, std::u16string(32, u'n')}, {52, u"Univers\"x"}}), 68);
  EXPECT_EQ(Expand("Type: FontType"), "@PJL SET DEVFONTID = \"5+" + std::string(31, 'n') + "/52+Univers'x\" \r\n");
}

TEST_F(PjlLines, FontSubstitution) {
  std::vector<BYTE> pairs(2 * 128);
  PutWide(pairs, 0, u"Arial");
  PutWide(pairs, 64, u"Univers");
  PutWide(pairs, 128, u"Times New Roman");
  PutWide(pairs, 192, u"CG Times");
  SetFontList(context_, kItemFontTableNum, kItemFontTable, pairs, 128);
  SetItemValue(context_, kItemTTFontItem, 78);
  EXPECT_EQ(Expand("Type: GroupType XPD_TTFont"),
            "@PJL SET TTFONT = SUBSTITUTE \r\n@PJL SET SUBFONTTABLE = \"Arial+Univers/Times New Roman+CG Times\" \r\n");
  SetItemValue(context_, kItemTTFontItem, 77);
  EXPECT_EQ(Expand("Type: GroupType XPD_TTFont"), "@PJL SET TTFONT = DOWNLOAD \r\n");
}

TEST_F(PjlLines, Chapters) {
  SetItemValue(context_, kItemDuplexOn, 1);
  SetChapters({Chapter(1, 2, 0, 0), Chapter(4, 2, 0, 1), Chapter(7, 3, 3, 0, u"5"), Chapter(9, 1, 2, 0)}, 2);
  EXPECT_EQ(Expand("Type: GroupType XPD_Chapter"),
            "@PJL SET CHAPTER = ON \r\n"
            "@PJL SET CHAPTERPRINTTRAY1 = TRAY2 \r\n"
            "@PJL SET CHAPTERPRINTDUPLEX1 = ON \r\n"
            "@PJL SET CHAPTERPRINTTRAY2 = TRAY3 \r\n"
            "@PJL SET CHAPTERPRINTDUPLEX2 = OFF \r\n"
            "@PJL SET CHAPTERPAGENUMBER1 = 1 \r\n"
            "@PJL SET CHAPTERPAGE1 = BLANK \r\n"
            "@PJL SET CHAPTERPAGETRAY1 = CHAPTERPRINTTRAY1 \r\n"
            "@PJL SET CHAPTERPAGENUMBER2 = 4 \r\n"
            "@PJL SET CHAPTERPAGE2 = COPY \r\n"
            "@PJL SET CHAPTERPAGETRAY2 = CHAPTERPRINTTRAY1 \r\n"
            "@PJL SET CHAPTERPAGESTART3 = 5 \r\n"
            "@PJL SET CHAPTERPAGEEND3 = 5 \r\n"
            "@PJL SET CHAPTERPAGETRAY3 = CHAPTERPRINTTRAY2 \r\n"
            "@PJL SET CHAPTERPAGENUMBER4 = 9 \r\n"
            "@PJL SET CHAPTERPAGE4 = BREAK \r\n");
}

TEST_F(PjlLines, ChaptersBeyondTheTrayLimitAndChaptersOff) {
  SetChapters({Chapter(1, 1, 0, 2), Chapter(3, 2, 3, 0, u"3-8")}, 1);
  EXPECT_EQ(Expand("Type: GroupType XPD_Chapter"),
            "@PJL SET CHAPTER = ON \r\n"
            "@PJL SET CHAPTERPRINTTRAY1 = TRAY1 \r\n"
            "@PJL SET CHAPTERPRINTDUPLEX1 = OFF \r\n"
            "@PJL SET CHAPTERPAGENUMBER1 = 1 \r\n"
            "@PJL SET CHAPTERPAGE1 = COPY \r\n"
            "@PJL SET CHAPTERPAGETRAY1 = CHAPTERPRINTTRAY1 \r\n"
            "@PJL SET CHAPTERPAGESTART2 = 3 \r\n"
            "@PJL SET CHAPTERPAGEEND2 = 8 \r\n");
  SetItemValue(context_, kItemChapterOn, 0);
  EXPECT_EQ(Expand("Type: GroupType XPD_Chapter"), "@PJL SET CHAPTER = OFF \r\n");
}

}  // namespace
