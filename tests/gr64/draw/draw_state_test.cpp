// The drawing state: what a solid fill's selection writes and what it
// leaves out on the same page; pattern brushes sent every time and the
// solid form after them; the ROP compared before PATCOPY becomes SRCCOPY;
// a table of colour changes that do and do not need a new record 0x30,
// including the host colour-management flag; a record that cannot be
// reserved leaves nothing remembered; the brush and colour forms; and the
// page memory through the host, where every page's first drawing sends all
// four attributes again.
#include "gr64/draw/draw_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gr64/device/pdev.h"
#include "gr64/device/record_set.h"
#include "gr64/device/record_stream.h"
#include "gr64/draw/rop_tables.h"
#include "standin/core.h"
#include "support/document_fixture.h"
#include "support/record_capture.h"

namespace {

using Bytes = std::vector<BYTE>;
using records::StreamPdev;

constexpr MIX kCopyPen = 0x0D0D;       // R2_COPYPEN, opaque
constexpr MIX kCopyPenOverNop = 0x0B0D;  // R2_COPYPEN, transparent

// The records written since the last flush, each as its bytes; the stream
// must decode without findings.
std::vector<Bytes> SentRecords(StreamPdev& p) {
  // Clearing the capture first means only the bytes of this flush are decoded, so each call sees
  // just the records written since the previous call.
  p.capture().bytes.clear();
  // The flush reports success as 1. Any other value means the captured bytes may be incomplete,
  // and the expectations below would fail on them.
  EXPECT_EQ(FlushRecordStream(p.stream()), 1);
  const Bytes& all = p.capture().bytes;
  tplxstream::DecodedStream decoded = records::Decode(all);
  EXPECT_EQ(records::RecordIssues(decoded), 0u);
  std::vector<Bytes> out;
  // Entry offsets count from the start of the captured bytes, so each slice copies one whole
  // record with its opcode as byte 0.
  for (const tplxstream::Entry* e : records::Records(decoded)) {
    out.emplace_back(all.begin() + static_cast<long>(e->offset),
                     all.begin() + static_cast<long>(e->offset + e->length));
  }
  return out;
}

// Each record's first byte becomes two lowercase hex digits, joined by single spaces; for example,
// "40 30 32 31". An empty record shows as "00". The 4-byte buffer holds the two digits and the
// terminator.
std::string Opcodes(const std::vector<Bytes>& records) {
  std::string codes;
  for (const Bytes& r : records) {
    char code[4];
    std::snprintf(code, sizeof code, "%02x", r.empty() ? 0 : r[0]);
    if (!codes.empty()) codes += ' ';
    codes += code;
  }
  return codes;
}

// The selection of a solid fill as the drawing calls make it: brush, then
// colour, background mode and ROP of the mix.
int SelectFill(TplxPdev* pdev, BRUSHOBJ* brushObject, MIX mix) {
  // Each of the other GetRealizedBrush arguments is null here. A null result makes the whole
  // selection fail with 0 before anything is written.
  RealizedBrush* brush = GetRealizedBrush(pdev, nullptr, brushObject, nullptr);
  if (brush == nullptr) return 0;
  ColorState state{};
  // The mix sets the mode fields. Then the brush's colour and host colour-management flag replace
  // the colour fields.
  MakeSolidColorState(pdev, mix, &state, 0);
  state.foregroundColor = brush->color1;
  state.hostIcm = brush->hostIcm;
  // Red and blue trade places, so 0x00112233 becomes 0x00332211. Its little-endian bytes 11 22 33
  // are the "red first" order that record 0x30 carries.
  SwapStateColors(&state);
  // The calls run in the order the first fill's records appear (40 30 32 31). The chain stops at
  // the first call that returns 0.
  if (SelectBrush(pdev, brush) == 0 || SelectColor(pdev, &state) == 0) return 0;
  if (SelectBackgroundMode(pdev, static_cast<uint8_t>(state.backgroundMode)) == 0) return 0;
  // Foreground mix 13 becomes ROP 0xCC, the value record 0x31 carries below.
  return SelectRop(pdev, MixToRop3(static_cast<uint8_t>(state.foregroundMix)));
}

// Each Select call remembers what it last wrote, so the second identical fill adds no record.
TEST(DrawState, TwoSolidFillsOfOneColourSendEachAttributeOnce) {
  StreamPdev p;
  BRUSHOBJ brush{0x00112233, nullptr, 0};  // blue 0x33, red 0x11
  ASSERT_EQ(SelectFill(p.pdev(), &brush, kCopyPen), 1);
  ASSERT_EQ(SelectFill(p.pdev(), &brush, kCopyPen), 1);
  std::vector<Bytes> records = SentRecords(p);
  ASSERT_EQ(Opcodes(records), "40 30 32 31");
  EXPECT_EQ(records[0], (Bytes{0x40, 0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(records[1], (Bytes{0x30, 12, 0x09, 0, 0x11, 0x22, 0x33, 0, 0, 0, 0, 0})) << "red first, opaque";
  EXPECT_EQ(records[2], (Bytes{0x32, 2, 0, 0}));
  EXPECT_EQ(records[3], (Bytes{0x31, 0xCC, 0, 0}));

  SCOPED_TRACE("another colour under the same mix changes only record 0x30");
  BRUSHOBJ other{0x000000FF, nullptr, 0};
  ASSERT_EQ(SelectFill(p.pdev(), &other, kCopyPen), 1);
  // Record 0x40 of a solid brush holds no colour, so the brush record is unchanged and is not sent
  // again.
  EXPECT_EQ(Opcodes(SentRecords(p)), "30");
  ASSERT_EQ(SelectFill(p.pdev(), &other, kCopyPenOverNop), 1);
  // High byte 0x0B turns background mode 2 into 1. That changes both record 0x30 and record 0x32,
  // while the ROP stays 0xCC because the foreground mix is still 13.
  EXPECT_EQ(Opcodes(SentRecords(p)), "30 32") << "transparent drops the background colour";
}

TEST(DrawState, APatternBrushIsSentEveryTimeAndTheSolidFormAfterIt) {
  StreamPdev p;
  auto pattern = std::make_unique<RealizedBrush>();
  pattern->kind = kBrushMonoPattern;
  pattern->bitsPerPixel = 1;
  pattern->patternSize = 32;
  BRUSHOBJ solid{0x000000FF, nullptr, 0};
  RealizedBrush* solidBrush = GetRealizedBrush(p.pdev(), nullptr, &solid, nullptr);
  ASSERT_NE(solidBrush, nullptr);

  // Both pattern selections write a record, and so does the first solid one after them. The second
  // solid selection matches what was remembered and writes nothing.
  EXPECT_EQ(SelectBrush(p.pdev(), pattern.get()), 1);
  EXPECT_EQ(SelectBrush(p.pdev(), pattern.get()), 1);
  EXPECT_EQ(SelectBrush(p.pdev(), solidBrush), 1);
  EXPECT_EQ(SelectBrush(p.pdev(), solidBrush), 1);
  std::vector<Bytes> records = SentRecords(p);
  ASSERT_EQ(Opcodes(records), "40 40 40");
  // Byte 1 is 0x80 for the mono pattern and 0 in the solid form.
  EXPECT_EQ(records[0][1], 0x80);
  EXPECT_EQ(records[2], (Bytes{0x40, 0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(SelectBrush(p.pdev(), nullptr), 0) << "a brush that could not be realised fails the call";
}

// The raw ROP is compared before conversion. 0xF0 is new and is written as 0xCC. The next 0xCC
// differs from the remembered 0xF0 and is written again. Only the third call matches and writes
// nothing.
TEST(DrawState, TheRopIsComparedBeforePatCopyBecomesSrcCopy) {
  StreamPdev p;
  EXPECT_EQ(SelectRop(p.pdev(), 0xF0), 1);
  EXPECT_EQ(SelectRop(p.pdev(), 0xCC), 1);
  EXPECT_EQ(SelectRop(p.pdev(), 0xCC), 1);
  EXPECT_EQ(SentRecords(p), (std::vector<Bytes>{{0x31, 0xCC, 0, 0}, {0x31, 0xCC, 0, 0}}));
}

TEST(DrawState, ColourChangesThatNeedARecord) {
  // The third-colour flag is set in this base, so the third colour takes part in the comparison.
  const ColorState base{13, 2, 0x000010, 0x000020, 0x000030, 1, 3, 0};
  struct Case {
    const char* name;
    void (*change)(ColorState*);
    bool written;
  };
  const Case cases[] = {
      {"nothing changed", [](ColorState*) {}, false},
      {"the drawing kind", [](ColorState* s) { s->kind = 0; }, true},
      {"the background mode", [](ColorState* s) { s->backgroundMode = 1; }, true},
      {"the third-colour flag", [](ColorState* s) { s->thirdColorFlag = 0; }, true},
      {"the foreground colour", [](ColorState* s) { s->foregroundColor = 0x21; }, true},
      {"the background colour", [](ColorState* s) { s->backgroundColor = 0x11; }, true},
      {"the third colour", [](ColorState* s) { s->thirdColor = 0x31; }, true},
      {"the host colour-management flag", [](ColorState* s) { s->hostIcm = 1; }, true},
      {"the mix alone travels in record 0x31", [](ColorState* s) { s->foregroundMix = 7; }, false},
  };
  // Each case gets a fresh stream, and the first flush discards the base's record. Only the
  // changed state's record, or its absence, is counted.
  for (const Case& c : cases) {
    StreamPdev p;
    ASSERT_EQ(SelectColor(p.pdev(), &base), 1) << c.name;
    SentRecords(p);
    ColorState next = base;
    c.change(&next);
    ASSERT_EQ(SelectColor(p.pdev(), &next), 1) << c.name;
    EXPECT_EQ(SentRecords(p).size(), c.written ? 1u : 0u) << c.name;
  }

  // With the flag cleared, a different third colour leaves the state equal to what was remembered.
  SCOPED_TRACE("a third colour that is not sent is not compared");
  StreamPdev p;
  ColorState noThird = base;
  noThird.thirdColorFlag = 0;
  ASSERT_EQ(SelectColor(p.pdev(), &noThird), 1);
  SentRecords(p);
  noThird.thirdColor = 0x99;
  ASSERT_EQ(SelectColor(p.pdev(), &noThird), 1);
  EXPECT_TRUE(SentRecords(p).empty());
}

// The same colour with BR_HOST_ICM changes byte 2 of record 0x30 from 0x09 to 0x89. Brush, mode
// and ROP are not sent again.
TEST(DrawState, AColourCorrectedByTheHostIsSentAgainWithItsFlag) {
  StreamPdev p;
  BRUSHOBJ plain{0x00112233, nullptr, 0};
  BRUSHOBJ hostCorrected{0x00112233, nullptr, BR_HOST_ICM};
  ASSERT_EQ(SelectFill(p.pdev(), &plain, kCopyPen), 1);
  ASSERT_EQ(SelectFill(p.pdev(), &hostCorrected, kCopyPen), 1);
  std::vector<Bytes> records = SentRecords(p);
  ASSERT_EQ(Opcodes(records), "40 30 32 31 30");
  EXPECT_EQ(records[1][2], 0x09);
  EXPECT_EQ(records[4][2], 0x89);
}

// The filler record uses the first chunk almost to its end, so both selections below need a new
// chunk.
TEST(DrawState, ARecordThatCannotBeReservedLeavesNothingRemembered) {
  StreamPdev p;
  RecordMark mark = MarkRecordStream(p.stream());
  // Fill the first chunk, so that the next record needs a new one.
  ASSERT_NE(ReserveRecord(p.stream(), kChunkUnit - 4), nullptr);
  const ColorState state{13, 2, 0, 0x20, 0, 0, 0, 0};
  // While allocations fail, both calls return 0. They must not remember their values, or the later
  // calls would find them equal and write nothing.
  standin::FailAllocations(0, 2);
  EXPECT_EQ(SelectRop(p.pdev(), 0xCC), 0);
  EXPECT_EQ(SelectColor(p.pdev(), &state), 0);
  standin::FailAllocations(-1, 0);
  // Rolling back to the mark removes the filler record, so only the two retried records are
  // flushed.
  ASSERT_EQ(RollBackRecordStream(p.stream(), mark), 1);
  EXPECT_EQ(SelectRop(p.pdev(), 0xCC), 1);
  EXPECT_EQ(SelectColor(p.pdev(), &state), 1);
  EXPECT_EQ(Opcodes(SentRecords(p)), "31 30");
}

TEST(DrawState, BrushAndColourForms) {
  StreamPdev p;
  // A null BRUSHOBJ realises no brush.
  EXPECT_EQ(GetRealizedBrush(p.pdev(), nullptr, nullptr, nullptr), nullptr);

  BRUSHOBJ solid{0x00ABCDEF, nullptr, BR_HOST_ICM | BR_CMYKCOLOR};
  POINTL origin{0x1234, 0x56};
  RealizedBrush* brush = GetRealizedBrush(p.pdev(), nullptr, &solid, &origin);
  // The origin passed in is ignored for the solid form.
  ASSERT_EQ(brush, &p.pdev()->solidBrush) << "every solid brush shares the PDEV's slot";
  EXPECT_EQ(brush->kind, kBrushSolid);
  EXPECT_EQ(brush->originX, 0) << "a solid brush has no origin";
  EXPECT_EQ(brush->color1, 0x00ABCDEFu);
  EXPECT_EQ(brush->color2, 0xFFFFFFu);
  // Only BR_HOST_ICM is checked here. The colour fields keep the given value despite BR_CMYKCOLOR.
  EXPECT_EQ(brush->hostIcm, 1u);

  struct MixCase {
    MIX mix;
    int third;
    uint16_t foregroundMix;
    uint16_t backgroundMode;
    uint16_t thirdFlag;
  };
  // The low byte of the mix gives the foreground mix. A high byte of 0x0B gives background mode 1,
  // and 0x0D gives mode 2. The third-colour flag follows the last argument in these cases.
  const MixCase mixes[] = {{0x0D0D, 0, 13, 2, 0}, {0x0B0D, 1, 13, 1, 1}, {0x0B06, 0, 6, 1, 0}, {0x0D00, 0, 0, 2, 0}};
  for (const MixCase& c : mixes) {
    ColorState state{};
    EXPECT_EQ(MakeSolidColorState(p.pdev(), c.mix, &state, c.third), 1);
    EXPECT_EQ(state.foregroundMix, c.foregroundMix) << c.mix;
    EXPECT_EQ(state.backgroundMode, c.backgroundMode) << c.mix;
    EXPECT_EQ(state.thirdColorFlag, c.thirdFlag) << c.mix;
  }

  // Besides the swap, the top byte is dropped: 0xAA112233 becomes 0x00332211.
  EXPECT_EQ(SwapRedBlue(0xAA112233), 0x00332211u);
  ColorState colours{13, 2, 0x000001, 0x030000, 0, 0, 0, 0};
  SwapStateColors(&colours);
  EXPECT_EQ(colours.backgroundColor, 0x010000u);
  EXPECT_EQ(colours.foregroundColor, 0x000003u);
  // Zero stays zero. The next swap shows that the top byte 0xFF of the third colour is cleared
  // too.
  EXPECT_EQ(colours.thirdColor, 0u);
  colours.thirdColor = 0xFF000005;
  SwapStateColors(&colours);
  EXPECT_EQ(colours.thirdColor, 0x050000u);
}

class DrawStatePages : public document::DocumentTest {};

// On both pages the first fill sends 40 30 32 31 between page records 60 and 61, and the second
// fill sends nothing.
TEST_F(DrawStatePages, EveryPageSendsItsFirstAttributesAgain) {
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  // The job is started with id 31, the same id JobBytes reads back.
  ASSERT_TRUE(StartDoc(pdev, nullptr, 31));
  BRUSHOBJ brush{0x00112233, nullptr, 0};
  for (int page = 0; page < 2; ++page) {
    ASSERT_TRUE(DrvStartPage(Surface(pdev)));
    EXPECT_EQ(SelectFill(pdev, &brush, kCopyPen), 1);
    EXPECT_EQ(SelectFill(pdev, &brush, kCopyPen), 1);
    ASSERT_TRUE(DrvSendPage(Surface(pdev)));
  }
  ASSERT_TRUE(DrvEndDoc(Surface(pdev), 0));
  EXPECT_EQ(document::Shape(JobBytes(31)), "F3 F4 F0 F5 60 40 30 32 31 61 F1 F4 F0 F5 60 40 30 32 31 61 F1");
}

}  // namespace
