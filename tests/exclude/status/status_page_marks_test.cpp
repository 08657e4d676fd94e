// The header-and-footer and copy-protection status handlers through
// TPLXDrvSetStatus (each set runs its verify). Groups:
// - HeaderFooter: unknown flag bits are cleared in the caller's
//   structure; the font must be installed (8); a control byte in the
//   string refuses with 11; the string of form 2 is stored.
// - CopyProtect: modes 0 to 3 with outline 0, 3 and 255 and the repeated
//   or a listed position; a control byte in the text (11); a face that is
//   not installed (8).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "items/item_ids.h"
#include "items/items.h"
#include "exclude/status/status_fields.h"
#include "support/job_status_fixture.h"
#include "exclude/support/tplx_api.h"

namespace {

using jobstatus::Record;

constexpr uint16_t kItemHFPagePosi = 110;
constexpr uint16_t kItemCpCopyGuard = 515;
constexpr uint16_t kItemCpOutline = 517;
constexpr uint16_t kItemCpWhite = 518;
constexpr uint16_t kItemCpRepeat = 519;
constexpr uint16_t kItemCpPosi = 523;
constexpr uint16_t kItemCpChar = 524;

// Builds a 108-byte version 2 record: flags at 4, the font name copied with its terminator at 8,
// point, positions and forms from 40 to 64, and the text at 68 capped at 33 bytes, so a 33-byte
// text stays unterminated.
Record HeaderFooter(uint32_t flags, const std::string& text = "", const std::string& font = "Standin Sans") {
  Record record(2, 108);
  record.Put(4, flags);
  std::memcpy(record.bytes.data() + 8, font.c_str(), font.size() + 1);
  record.Put(40, 10);  // point
  record.Put(44, 1);   // date position
  record.Put(48, 1);   // date form
  record.Put(52, 2);   // page position
  record.Put(56, 1);   // page form
  record.Put(60, 3);   // string position
  record.Put(64, 2);   // string form: the text
  std::memcpy(record.bytes.data() + 68, text.data(), text.size() < 33 ? text.size() : 33);
  return record;
}

// Builds a 172-byte version 1 record: mode at 4, the text at 24 capped at 65 bytes, the font name
// with its terminator at 89, position at 136 and outline at 148.
Record CopyProtect(uint32_t mode, uint32_t position, uint32_t outline, const std::string& text = "COPY",
                   const std::string& font = "Standin Sans") {
  Record record(1, 172);
  record.Put(4, mode);
  record.Put(8, 1);    // colour
  record.Put(12, 50);  // density
  record.Put(16, 2);   // tile mask
  record.Put(20, 1);   // switch pattern
  std::memcpy(record.bytes.data() + 24, text.data(), text.size() < 65 ? text.size() : 65);
  std::memcpy(record.bytes.data() + 89, font.c_str(), font.size() + 1);
  record.Put(124, 24);  // point
  record.Put(128, 1);   // style
  record.Put(132, 45);  // angle
  record.Put(136, position);
  record.Put(140, 10);  // line pitch
  record.Put(144, 1);   // reverse
  record.Put(148, outline);
  return record;
}

using StatusPageMarks = jobstatus::JobStatusTest;

TEST_F(StatusPageMarks, HeaderFooterKeepsTheKnownFlags) {
  SetItemValue(context_, kItemFuncSelectMargin, 0);
  // Flags 0x9 carry the unknown bit 0x8: the set clears it in the caller's record, leaving 0x1, so
  // only the date function turns on, and the margin function is switched on with it.
  Record record = HeaderFooter(0x9);
  ASSERT_EQ(Set(STATUS_HEADERFOOTER, record), 0);
  EXPECT_EQ(record.U32(4), 0x1u);
  EXPECT_EQ(GetItemValue(context_, kItemHFFuncSelectDate), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemHFFuncSelectPage), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemFuncSelectMargin), 1u);
  EXPECT_EQ(Text(kItemHFFontName), "Standin Sans");

  // With 0x7 the text is kept, and the page position comes from the value 2 at offset 52.
  Record all = HeaderFooter(0x7, "Page");
  ASSERT_EQ(Set(STATUS_HEADERFOOTER, all), 0);
  EXPECT_EQ(Text(kItemHFString), "Page");
  EXPECT_EQ(GetItemValue(context_, kItemHFPagePosi), 2u);

  struct Case {
    const char* name;
    Record record;
    int32_t error;
  };
  // After each refusal the string "Page" from the set above must still be held, so a refused set
  // changes nothing stored.
  const Case cases[] = {
      {"face not installed", HeaderFooter(0x1, "", "No Such Face"), kApiErrorFontMissing},
      {"line break and PJL line", HeaderFooter(0x4, "A\r\n@PJL SET X = Y"), kApiErrorBadChar},
      {"tab", HeaderFooter(0x4, "A\tB"), kApiErrorBadChar},
      {"DEL", HeaderFooter(0x4, "A\x7F" "B"), kApiErrorBadChar},
      {"string form 2 without a string", HeaderFooter(0x4, ""), kApiErrorSetFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy is needed because the case table is const and Set can rewrite the record it gets, as
    // the flag test shows.
    Record record2 = c.record;
    EXPECT_EQ(Set(STATUS_HEADERFOOTER, record2), -1);
    EXPECT_EQ(LastError(), c.error);
    EXPECT_EQ(Text(kItemHFString), "Page");
  }
}

TEST_F(StatusPageMarks, CopyProtectModesEachVerified) {
  struct Case {
    uint32_t mode, position, outline;
    int32_t result;
  };
  // Position 64 means repeated; position 5, outline 7 and mode 4 are refused. For example, {2, 64,
  // 3} gives protection 1, copy guard 0, text "COPY", repeat 1 and outline item 1.
  const Case cases[] = {
      {0, 1, 0, 0},   {1, 1, 0, 0},    {2, 1, 0, 0},  {2, 64, 3, 0}, {2, 1, 255, 0}, {3, 64, 0, 0},
      {3, 1, 3, 0},   {3, 64, 255, 0}, {2, 5, 0, -1}, {2, 1, 7, -1}, {4, 1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.position << " " << c.outline);
    Record record = CopyProtect(c.mode, c.position, c.outline);
    EXPECT_EQ(Set(STATUS_COPYPROTECT, record), c.result);
    if (c.result != 0) continue;
    // Mode 0 only turns protection off, so the remaining items are not checked for it.
    EXPECT_EQ(GetItemValue(context_, kItemCopyProtect), c.mode != 0 ? 1u : 0u);
    if (c.mode == 0) continue;
    // Modes 1 and 3 set the copy guard; mode 2 clears it.
    EXPECT_EQ(GetItemValue(context_, kItemCpCopyGuard), c.mode != 2 ? 1u : 0u);
    // Mode 1 stores no text.
    if (c.mode == 1) {
      EXPECT_EQ(Text(kItemCpChar), "");
      continue;
    }
    EXPECT_EQ(Text(kItemCpChar), "COPY");
    EXPECT_EQ(GetItemValue(context_, kItemCpRepeat), c.position == 64 ? 1u : 0u);
    if (c.position != 64) {
      EXPECT_EQ(GetItemValue(context_, kItemCpPosi), c.position);
    }
    if (c.outline == 3) {
      EXPECT_EQ(GetItemValue(context_, kItemCpOutline), 1u);
    }
    // The white item is checked only for outline 255 in mode 2.
    if (c.outline == 255 && c.mode == 2) {
      EXPECT_EQ(GetItemValue(context_, kItemCpWhite), 1u);
    }
  }
  // Line breaks, tabs and DEL in the text are refused with the bad-character error.
  for (const std::string& text : {std::string("A\r\n@PJL SET X = Y"), std::string("A\tB"), std::string("A\x7F" "B")}) {
    Record record = CopyProtect(2, 1, 0, text);
    EXPECT_EQ(Set(STATUS_COPYPROTECT, record), -1);
    EXPECT_EQ(LastError(), kApiErrorBadChar);
  }
  // A face that is not installed is refused with the missing-font error.
  Record face = CopyProtect(2, 1, 0, "COPY", "No Such Face");
  EXPECT_EQ(Set(STATUS_COPYPROTECT, face), -1);
  EXPECT_EQ(LastError(), kApiErrorFontMissing);
}

}  // namespace
