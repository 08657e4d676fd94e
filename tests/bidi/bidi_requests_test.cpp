// The requests of a conversation and the items their answers fill, asked
// through the stand-in zt4man64.dll. Groups:
// - BidiTrays: the edge cases of the tray answers: no answer to request 1,
//   details wanted without an answer to 21, cover, mark and back-cover
//   candidates by priority, papers through maps 7 and 8 with 2048 and 2049,
//   locks and chapter-separation masks, the xdmBidiFunc bits.
// - BidiAnswers: memory, two-colour support, custom media read within
//   short and unterminated answers, a failing group that leaves data block
//   2 byte-identical, and the status step.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bidi/bidi_requests.h"
#include "bidi/bidi_session.h"
#include "items/item_ids.h"
#include "items/value_lists.h"
#include "standin/core.h"
#include "support/bidi_fixture.h"

namespace {

using bidifixture::Answers;
using bidifixture::BidiTest;

class BidiTrays : public BidiTest {};
class BidiAnswers : public BidiTest {};

// Tray codes 3 and 4 and their items in the model's maps.
constexpr uint16_t kTray3Field = 10111, kTray4Field = 10112;
constexpr uint16_t kTray3Orient = 10143, kTray4Orient = 10144;
constexpr uint16_t kTray3Paper = 10175, kTray4Paper = 10176;
constexpr uint16_t kTray3Media = 10207;
constexpr uint16_t kTray3Lock = 10239, kTray4Lock = 10240;
// Default-tray values for tray codes 3, 4 and 5 in the cases below; code 4 maps to 3 and code 5 to
// 2.
constexpr uint32_t kBin3 = 1, kBin4 = 3, kBin5 = 2;

TEST_F(BidiTrays, NoAnswerToRequest1ClearsThePresenceItems) {
  SetItemValue(context_, kTray3Field, 1);
  SetItemValue(context_, kTray4Orient, 1);
  // With request 1 unanswered the session still returns 1, yet every item in the tray-field list
  // must read 0, including the tray 3 field set to 1 above.
  Script("");
  EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
  const NamedValueList* trays = GetValueListByIndex(kListTrayFieldItems);
  for (uint32_t i = 0; i < trays->count; ++i) EXPECT_EQ(Item(static_cast<uint16_t>(trays->values[i])), 0u);
}

TEST_F(BidiTrays, DetailsWantedWithoutAnAnswerTo21SetsNoTray) {
  // Codes 3 and 4 are announced and requests 20 and 23 are answered, but not 21; while the fixture
  // wants details, neither tray is marked present.
  Script("request 1 2 words 3 4\nrequest 20 1 words 23 23\nrequest 23 1 words 0 0");
  EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
  EXPECT_EQ(Item(kTray3Field), 0u);
  EXPECT_EQ(Item(kTray4Field), 0u);

  // The same script runs again; without details wanted, the answer to request 1 alone marks both
  // codes present.
  Answers().detailsWanted = false;
  EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
  EXPECT_EQ(Item(kTray3Field), 1u);
  EXPECT_EQ(Item(kTray4Field), 1u);
}

struct PriorityCase {
  const char* name;
  const char* flags;  // words of request 23 for trays 3, 4 and 5
  uint32_t cover, mark, backCover;
  uint8_t funcBits;
};

TEST_F(BidiTrays, DefaultTraysComeFromThePriorityList) {
  const PriorityCase cases[] = {
      {"no candidates: code 3's tray", "0 0 0", kBin3, kBin3, kBin3, 0},
      {"mark on codes 4 and 3: code 3 wins", "8 8 0", kBin3, kBin3, kBin3, kBidiFuncMark},
      {"cover on 4 and 5: 4 stands first", "0 4 4", kBin4, kBin3, kBin3, kBidiFuncCover},
      {"back cover on 5 only", "0 0 0x200", kBin3, kBin3, kBin5, kBidiFuncBackCover},
      {"one tray of each kind", "4 8 0x200", kBin3, kBin4, kBin5,
       kBidiFuncCover | kBidiFuncMark | kBidiFuncBackCover},
  };
  for (const PriorityCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only request 23 varies: flag 4 marks a cover candidate, 8 a mark one and 0x200 a back-cover
    // one. In "0 4 4" codes 4 and 5 are cover candidates, so cover becomes kBin4 and only
    // kBidiFuncCover is set, while mark and back cover stay at code 3's kBin3.
    Script(std::string("request 1 3 words 3 4 5\nrequest 20 1 words 0 0 0\nrequest 21 1 words 1 1 1\n") +
           "request 23 1 words " + c.flags);
    EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
    EXPECT_EQ(Item(kItemCoverDefTray), c.cover);
    EXPECT_EQ(Item(kItemMPDefTray), c.mark);
    EXPECT_EQ(Item(kItemReverseCoverDefTray), c.backCover);
    EXPECT_EQ(GetBidiFuncFlags(context_), c.funcBits);
    EXPECT_EQ(Item(kTray3Field), 1u);
  }
}

TEST_F(BidiTrays, PickPriorityTrayTakesTheEarliestListedCode) {
  const int32_t twice[] = {102, 0, 103};
  const int32_t unlisted[] = {0, 999, 0};
  const int32_t mixed[] = {4, 999, 3};
  // The priority list's order decides, not the array's: {4, 999, 3} yields 3 ahead of 4, 102 beats
  // 103, and codes in no list, or a null array, yield 0.
  EXPECT_EQ(PickPriorityTray(twice, 3), 102);
  EXPECT_EQ(PickPriorityTray(unlisted, 3), 0);
  EXPECT_EQ(PickPriorityTray(mixed, 3), 3);
  EXPECT_EQ(PickPriorityTray(nullptr, 3), 0);
}

struct PaperCase {
  const char* name;
  uint32_t code;
  uint32_t paper;
  uint32_t orientation;
};

TEST_F(BidiTrays, PapersComeThroughMaps7And8) {
  // Code 23 is paper 1 in map 7; 22 is paper 1 in map 8 only; 0 and 1
  // give 2048 and 2049 in map 7; 77777 is in neither; 21 is paper 5, which
  // the tray's paper item does not offer. The tray's paper item offers
  // paper 1 only.
  static const OptionMapEntry offered[] = {{1, 1, 0}, {0, kOptionListEnd, 0}};
  SettingItem* row = FindItem(context_, kTray3Paper);
  ASSERT_NE(row, nullptr);
  const OptionMapEntry* own = row->extra->optionMap;
  // The tray now offers paper 1 only, so code 21, whose paper is 5, ends at 0; the item's own map
  // is put back at the end of the test.
  row->extra->optionMap = offered;
  const PaperCase cases[] = {
      {"map 7", 23, 1, 0},
      {"map 8 only: orientation 1", 22, 1, 1},
      {"not offered by the tray", 21, 0, 0},
      {"2048: no paper", 0, 0, 0},
      {"2049: no paper", 1, 0, 0},
      {"in neither map", 77777, 0, 1},
  };
  for (const PaperCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeding 99 shows that each expected 0 is written by the session and not left over from an
    // earlier row.
    SetItemValue(context_, kTray3Paper, 99);
    Script("request 1 1 words 3\nrequest 20 1 words " + std::to_string(c.code) +
           "\nrequest 21 1 words 1\nrequest 23 1 words 0");
    EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
    EXPECT_EQ(Item(kTray3Paper), c.paper);
    // Orientation is written on every row: 1 for a code found only in map 8 or in neither map, 0
    // otherwise.
    EXPECT_EQ(Item(kTray3Orient), c.orientation);
  }
  row->extra->optionMap = own;
}

TEST_F(BidiTrays, MediaOfAnUnknownCodeBecomesOneUnlessTheModelKeepsIt) {
  Script("request 1 1 words 3\nrequest 20 1 words 23\nrequest 21 1 words 77777\nrequest 23 1 words 0");
  EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
  EXPECT_EQ(Item(kTray3Media), 1u);
  // With this model function on, the same unknown media code 77777 leaves the media item at 0
  // instead of 1.
  OverrideModelFunction(kModelFunctionMediaAsAnswered, 1);
  EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
  EXPECT_EQ(Item(kTray3Media), 0u);
}

TEST_F(BidiTrays, LocksChapterMasksAndModuleBits) {
  // Selector 1 claims trays whose flag word has 0x10, selector 3 those
  // with 0x20; selector 0 claims 0x40 and a module adds 0x80 to the byte.
  Answers().attributeBit[1] = 0x10;
  Answers().attributeBit[3] = 0x20;
  Answers().attributeBit[0] = 0x40;
  Answers().valueBits = 0x80;
  // Word 0x51 carries 0x40 and 0x10, and word 0x30 carries 0x20 and 0x10. So 0x10 puts both trays
  // in chapter mask 1 (0x3, one bit per tray position), 0x20 puts only tray 4 in mask 3 (0x2), and
  // tray 3, the one with 0x40, ends locked; the func flags gain the bits of the two non-empty
  // masks and the module's 0x80.
  Script("request 1 2 words 3 4\nrequest 20 1 words 23 23\nrequest 21 1 words 1 1\nrequest 23 1 words 0x51 0x30");
  EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
  EXPECT_EQ(Item(kTray3Lock), 1u);
  EXPECT_EQ(Item(kTray4Lock), 0u);
  EXPECT_EQ(Item(kItemTrayChapterSep1), 0x3u);
  EXPECT_EQ(Item(kItemTrayChapterSep2), 0u);
  EXPECT_EQ(Item(kItemTrayChapterSep3), 0x2u);
  EXPECT_EQ(GetBidiFuncFlags(context_), kBidiFuncChapterSep1 | kBidiFuncChapterSep3 | 0x80);
}

TEST_F(BidiTrays, ShortAnswersReadAsZeroBeyondTheirLength) {
  static const OptionMapEntry offered[] = {{1, 1, 0}, {0, kOptionListEnd, 0}};
  SettingItem* row = FindItem(context_, kTray3Paper);
  ASSERT_NE(row, nullptr);
  const OptionMapEntry* own = row->extra->optionMap;
  row->extra->optionMap = offered;
  // Five trays claimed, three codes given; papers for one tray only.
  Script("request 1 5 words 3 4 5\nrequest 20 1 words 23\nrequest 21 1 words 1\nrequest 23 1 words 4");
  // Tray 4 gets no paper word and reads 0, and missing flag words read 0, so only tray 3's word 4
  // gives a cover candidate; item 10113, after the fields of codes 3 and 4, still reads 1.
  EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
  EXPECT_EQ(Item(kTray3Paper), 1u);
  EXPECT_EQ(Item(kTray4Paper), 0u);
  EXPECT_EQ(Item(10113), 1u);
  EXPECT_EQ(Item(kItemCoverDefTray), kBin3);
  row->extra->optionMap = own;
}

struct MemoryCase {
  const char* name;
  const char* script;
  uint32_t memory;
};

TEST_F(BidiAnswers, MemoryTwoColourAndVersions) {
  const MemoryCase cases[] = {
      {"three bytes: left", "request 11 1 bytes 00 00 20", 77},
      {"full answer / 1024", "request 11 1 words 2097152", 2048},
      {"result -1: left", "request 11 -1 words 2097152", 77},
  };
  // Each row seeds 77: three bytes are short of a word and result -1 is refused, so both leave 77,
  // while the word 2097152 divided by 1024 gives 2048.
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetItemValue(context_, kItemPrinterMemory, 77);
    Script(c.script);
    EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
    EXPECT_EQ(Item(kItemPrinterMemory), c.memory);
  }

  // With this function on, byte 1 in request 90's answer sets the two-colour item to 1 and byte 2
  // sets it to 0; result 255 leaves the seeded value.
  OverrideModelFunction(kModelFunctionTwoColor, 1);
  const struct {
    const char* script;
    uint32_t before, after;
  } twoColor[] = {{"request 90 255 bytes 00", 1, 1}, {"request 90 1 bytes 01", 0, 1}, {"request 90 1 bytes 02", 1, 0}};
  for (const auto& c : twoColor) {
    SCOPED_TRACE(c.script);
    SetItemValue(context_, kItemBidiTwoColorPrint, c.before);
    Script(c.script);
    EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
    EXPECT_EQ(Item(kItemBidiTwoColorPrint), c.after);
  }

  Script("request 8 1 text V1.2345678901234567890");
  EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
  // The version is cut to its first 15 characters.
  EXPECT_EQ(Text(kItemSystemVersion), "V1.234567890123");
}

TEST_F(BidiAnswers, CustomMediaAreReadWithinShortAndUnterminatedAnswers) {
  for (uint32_t f : {kModelFunctionCustomMedia, kModelFunctionCustomMediaQuery}) OverrideModelFunction(f, 1);
  context_->work->modelFlags |= kModelFlagCustomMedia;
  const CustomMediaItemRow* rows = GetCustomMediaItemTable();
  for (int i = 0; i < 16; ++i) {
    // Every character set is seeded with 9, so the rows past the two answered must be rewritten to
    // 0.
    SetItemValue(context_, rows[i].charSetItem, 9);
  }
  // K = 20; three media types, two character sets, three names of which
  // the last has no terminator.
  Script("request 80 20 words 0\nrequest 81 1 words 1 2 77777\n"
         "request 82 1 bytes 41 00 42 42 00 43 43 43\nrequest 83 1 words 5 6");
  // The unterminated last name still reads whole as "CCC", and later rows get empty names; media
  // type 77777 and a row with no answer both give base type 1.
  EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
  EXPECT_EQ(Text(rows[0].nameItem), "A");
  EXPECT_EQ(Text(rows[1].nameItem), "BB");
  EXPECT_EQ(Text(rows[2].nameItem), "CCC");
  EXPECT_EQ(Text(rows[3].nameItem), "");
  EXPECT_EQ(Text(rows[15].nameItem), "");
  EXPECT_EQ(Item(rows[0].charSetItem), 5u);
  EXPECT_EQ(Item(rows[1].charSetItem), 6u);
  EXPECT_EQ(Item(rows[2].charSetItem), 0u);
  EXPECT_EQ(Item(rows[15].charSetItem), 0u);
  EXPECT_EQ(Item(rows[2].baseTypeItem), 1u);
  EXPECT_EQ(Item(rows[15].baseTypeItem), 1u);
  // Request 82 must go out with a 5140-byte buffer, larger than the eight bytes answered.
  EXPECT_NE(CountLog("SendRequest 0xb1d20000 82 buffer 5140"), 0);
}

TEST_F(BidiAnswers, AFailingGroupLeavesBlock2ByteIdentical) {
  Script("request 1 2 words 3 4\nrequest 20 1 words 23 23\nrequest 21 1 words 1 1\nrequest 23 1 words 4 8\n"
         "request 2 1 words 16\nrequest 11 1 words 2097152\nrequest 8 1 text V1");
  // A full run first counts its allocations; each later round fails exactly one of them, the k-th.
  uint64_t before = standin::AllocationCount();
  ASSERT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
  uint64_t allocations = standin::AllocationCount() - before;
  std::vector<BYTE> fresh(GetDataBlock2(context_), GetDataBlock2(context_) + GetDataBlock2Size());
  int failures = 0;
  for (uint64_t k = 0; k < allocations; ++k) {
    // These items are reset each round so that block 2 holds values a completed session would
    // change, which tells a written block from an untouched one.
    SetItemValue(context_, kTray3Field, 0);
    SetItemValue(context_, kItemPrinterMemory, 5);
    std::vector<BYTE> block(GetDataBlock2(context_), GetDataBlock2(context_) + GetDataBlock2Size());
    standin::FailAllocations(static_cast<int>(k), 1);
    int result = RunBidiSession(context_, kBidiForSettingsState);
    // Failing is switched off right after the run so that the next round's setup allocates
    // normally.
    standin::FailAllocations(-1, 0);
    // Rounds returning 1 are not compared; a round returning 0 must leave block 2 byte-for-byte as
    // it was.
    if (result == 0) {
      ++failures;
      EXPECT_EQ(std::memcmp(block.data(), GetDataBlock2(context_), block.size()), 0) << "allocation " << k;
    }
  }
  // Some allocation must make the session fail, and every port opened across the rounds must be
  // closed.
  EXPECT_GT(failures, 0);
  EXPECT_EQ(CountLog("OpenPort"), CountLog("ClosePort"));
}

TEST_F(BidiAnswers, StatusKind258WithNeededSize0EndsTheStatusStep) {
  // A kind 258 answer with needed size 0 ends the step: the memory type seeded with 0 reads 1, and
  // no kind 2 status request is sent.
  SetItemValue(context_, kItemMemoryType, 0);
  Script("status 258 1 needed=0\nstatus 2 1 text EMU");
  EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
  EXPECT_EQ(Item(kItemMemoryType), 1u);
  EXPECT_EQ(CountLog("SendStatusRequest 0xb1d30000 15 2 "), 0);

  // Kind 258 answered with word 2 lets the step go on: the memory type reads 0, and kinds 2 and
  // 259 fill the emulation version and the other text.
  Script("status 258 1 words 2\nstatus 2 1 text EMU 2\nstatus 259 1 text OTHER");
  EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
  EXPECT_EQ(Item(kItemMemoryType), 0u);
  EXPECT_EQ(Text(kItemEmulationVersion), "EMU 2");
  EXPECT_EQ(Text(kItemOther), "OTHER");

  // A probe refused with last error 5 still reports its size.
  Script("status 258 1 words 1\nstatus 2 1 probe=0 probeerror=5 text EMU 3\nstatus 259 1 probe=0 text X");
  // Kind 2 is read even though its probe was refused with error 5, while kind 259's refused probe
  // leaves the other text from the previous run.
  EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 1);
  EXPECT_EQ(Text(kItemEmulationVersion), "EMU 3");
  EXPECT_EQ(Text(kItemOther), "OTHER");
}

}  // namespace
