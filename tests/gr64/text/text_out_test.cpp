// Text output in the font-text method, decoded from the records a PDEV
// sends: the font table (one font record for the same font, EUDC names
// with the font id written every time, the eight font-kind rules by name,
// embedding bits, operating system, mirror and glyph index, outlines for
// the fonts that must not be named); the layout
// table (one baseline as one 0x52 with an advance a character ending in 0,
// a glyph off the baseline as 0x51 boxes, fixed pitch as one advance,
// rotation as boxes moved by the ascent, the opaque and extra rectangles);
// the geometry of a 2,048-unit font by hand; the argument checks; raster
// mode through the engine; and a character record that cannot be reserved
// failing the call; and through the page flow, every page writing its
// font record again.
#include "gr64/text/text_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gr64/draw/clip_cache.h"
#include "gr64/device/pdev.h"
#include "gr64/device/record_stream.h"
#include "gr64/text/text_records.h"
#include "items/byte_fields.h"
#include "standin/core.h"
#include "standin/engine.h"
#include "standin/world.h"
#include "support/document_fixture.h"
#include "support/record_capture.h"
#include "support/text_fixture.h"
#include "win/kernel.h"

namespace {

using records::StreamPdev;

// Drives DrvTextOut through the text fixture and checks the record stream it writes. Each test
// draws strings, then Flush empties the capture, flushes the stream and decodes the bytes. It
// pairs every record's raw bytes with its decoded fields, and TextOps and First pick out the
// opcodes and records a case cares about. Tests set PDEV fields such as fontRecordCurrent,
// osVersion, eudcSwitch and apiUse before drawing, since the font record and the font kind are
// decided at draw time. The last test runs a two-page job through the document fixture and reads
// the job's bytes back page by page.
constexpr MIX kCopyPen = 0x0D0D;
constexpr uint16_t kFlagByCode = 0x0008;
constexpr uint16_t kFlagGlyphIndex = 0x0010;
// Two bits. Tests mask with both and compare against both, so each bit must be set.
constexpr uint16_t kFlagGlyphs = 0x0200 | 0x2000;

// A record as sent: its bytes and its decoded fields.
struct Sent {
  std::vector<BYTE> bytes;
  tplxstream::Entry entry;
  // Gives 0 for an empty record, so callers can compare opcodes without checking the size first.
  uint8_t op() const { return bytes.empty() ? 0 : bytes[0]; }
  std::string Field(const char* key) const {
    // A missing field reads as an empty string, so an expectation fails instead of dereferencing
    // null.
    const std::string* v = tplxstream::FindField(entry, key);
    return v != nullptr ? *v : std::string();
  }
};

std::vector<Sent> Flush(StreamPdev& p) {
  // Clearing the capture first means only the records written since the previous Flush come back,
  // so earlier draws in a test do not leak into later checks.
  p.capture().bytes.clear();
  EXPECT_EQ(FlushRecordStream(p.stream()), 1);
  const std::vector<BYTE>& all = p.capture().bytes;
  tplxstream::DecodedStream decoded = records::Decode(all);
  EXPECT_EQ(records::RecordIssues(decoded), 0u);
  std::vector<Sent> out;
  for (const tplxstream::Entry* e : records::Records(decoded)) {
    // Copies each record's exact bytes by its decoded offset and length, so tests can read raw
    // fields at fixed offsets, such as the font flags at byte 4 through LoadU16.
    out.push_back({std::vector<BYTE>(all.begin() + static_cast<long>(e->offset),
                                     all.begin() + static_cast<long>(e->offset + e->length)),
                   *e});
  }
  return out;
}

// The opcodes of the text and rectangle records, in order.
std::string TextOps(const std::vector<Sent>& sent) {
  std::string ops;
  for (const Sent& s : sent) {
    // Keeps the fill-rectangle opcode 0x10 and the text opcodes 0x50 to 0x52, and drops everything
    // else, such as the 0x30 colour record.
    if (s.op() != 0x10 && (s.op() < 0x50 || s.op() > 0x52)) continue;
    char code[4];
    // Two hex digits and the terminator fit the four bytes.
    std::snprintf(code, sizeof code, "%02x", s.op());
    if (!ops.empty()) ops += ' ';
    ops += code;
  }
  return ops;
}

// The returned pointer points into sent and is valid only while that vector lives.
const Sent* First(const std::vector<Sent>& sent, uint8_t op) {
  for (const Sent& s : sent) {
    if (s.op() == op) return &s;
  }
  return nullptr;
}

class TextOut : public textfixture::TextDrawing {};

TEST_F(TextOut, OneFontRecordForTheSameFontAndEudcNamesEveryTime) {
  FONTOBJ* font = Font();
  ASSERT_TRUE(Draw(font, u"ab"));
  ASSERT_TRUE(Draw(font, u"cd"));
  // Two strings in the same font give one 0x50 font record followed by two 0x52 records, because
  // the font stays current between draws.
  EXPECT_EQ(TextOps(Flush(p_)), "50 52 52");
  p_.pdev()->fontRecordCurrent = 0;  // what every page start does
  ASSERT_TRUE(Draw(font, u"ef"));
  EXPECT_EQ(TextOps(Flush(p_)), "50 52");

  p_.pdev()->eudcSwitch = 1;
  char id[16];
  // The expected EUDC face is the family followed by an underscore and the font's iUniq in
  // lowercase hex.
  std::snprintf(id, sizeof id, "_%x", static_cast<unsigned>(font->iUniq));
  // Two passes show that the EUDC font record, with its id and outline flags, is written on every
  // string and not only the first.
  for (int i = 0; i < 2; ++i) {
    // U+E001 lies in the Unicode private-use area, which with eudcSwitch on brings in the EUDC
    // font record.
    Draw(font, u"a\uE001");
    std::vector<Sent> sent = Flush(p_);
    const Sent* record = First(sent, kRecordFont);
    ASSERT_NE(record, nullptr) << "string " << i;
    EXPECT_EQ(record->Field("face"), "\"Standin Sans" + std::string(id) + "\"");
    EXPECT_EQ(LoadU16(record->bytes.data(), 4) & kFlagGlyphs, kFlagGlyphs);
  }
  EXPECT_EQ(p_.pdev()->fontRecordCurrent, 0) << "an EUDC font is never the font in force";
}

struct KindCase {
  const char* name;
  std::u16string family;
  std::u16string face;
  USHORT fsType;
  DWORD major;
  uint32_t eudc;
  uint32_t apiUse;
  uint32_t printMethod;
  bool mirrored;
  bool glyphIndex;
  std::u16string text;
  uint16_t kindFlags;
  const char* face8;  // the face as sent, null: the face unchanged
};

TEST_F(TextOut, FontKindRules) {
  // Each row changes one input from "plain". Each newer/earlier pair, with major version 6 against
  // 5, shows the same name or embedding bits sent by code on one system and as outlines on the
  // other.
  const KindCase cases[] = {
      {"plain", u"Standin Sans", u"Standin Sans", 0, 10, 0, 0, 0, false, false, u"ab", kFlagByCode, nullptr},
      {"restricted embedding", u"Sans", u"Sans", 4, 10, 0, 0, 0, false, false, u"ab", kFlagGlyphs, nullptr},
      {"bitmap-only embedding, newer system", u"Sans", u"Sans", 8, 6, 0, 0, 0, false, false, u"ab", kFlagByCode,
       nullptr},
      {"bitmap-only embedding, earlier system", u"Sans", u"Sans", 8, 5, 0, 0, 0, false, false, u"ab", kFlagGlyphs,
       nullptr},
      {"underscores, newer system", u"___x", u"Sans", 0, 6, 0, 0, 0, false, false, u"ab", kFlagGlyphs, nullptr},
      {"underscores, earlier system", u"___x", u"Sans", 0, 5, 0, 0, 0, false, false, u"ab", kFlagByCode, nullptr},
      {"digits, newer system", u"12345", u"Sans", 0, 6, 0, 0, 0, false, false, u"ab", kFlagGlyphs, nullptr},
      {"digits, earlier system", u"12345", u"Sans", 0, 5, 0, 0, 0, false, false, u"ab", kFlagByCode, nullptr},
      {"temporary family, earlier system, API use", u"f.tmp", u"Sans", 0, 5, 0, 1, 0, false, false, u"ab",
       kFlagGlyphs, nullptr},
      {"temporary family, earlier system", u"f.tmp", u"Sans", 0, 5, 0, 0, 0, false, false, u"ab", kFlagByCode,
       nullptr},
      {"temporary face, print method 5", u"Sans", u"F.TMP", 0, 10, 0, 0, 5, false, false, u"ab", kFlagGlyphs,
       nullptr},
      {"EUDC family, switch off", u"EUDC", u"Sans", 4, 10, 0, 0, 0, false, false, u"ab", kFlagByCode, nullptr},
      {"EUDC word in the family, switch on", u"My\u5916\u5B57", u"Sans", 0, 10, 1, 0, 0, false, false, u"ab",
       kFlagGlyphs, nullptr},
      {"EUDC word, switch off", u"My\u5916\u5B57", u"Sans", 0, 10, 0, 0, 0, false, false, u"ab", kFlagByCode,
       nullptr},
      {"mirrored", u"Sans", u"Sans", 0, 10, 0, 0, 0, true, false, u"ab", kFlagGlyphs, nullptr},
      {"glyph index", u"Sans", u"Sans", 0, 10, 0, 0, 0, false, true, u"ab", kFlagGlyphs | kFlagGlyphIndex, nullptr},
      {"EUDC family, switch on", u"EUDC", u"EUDC", 0, 10, 1, 0, 0, false, false, u"ab", kFlagGlyphs, "EUDC_"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    standin::FontParams params;
    params.family = c.family;
    params.face = c.face;
    params.fsType = c.fsType;
    // Negating eM22 flips the glyphs vertically, which the driver treats as mirrored.
    if (c.mirrored) params.transform.eM22 = -params.transform.eM22;
    FONTOBJ* font = Font(params);
    TplxPdev* pdev = p_.pdev();
    pdev->osVersion.dwMajorVersion = c.major;
    pdev->eudcSwitch = c.eudc;
    pdev->apiUse = c.apiUse;
    pdev->printMethod = c.printMethod;
    standin::StringParams sp;
    sp.glyphIndex = c.glyphIndex;
    EXPECT_TRUE(Draw(font, String(font, c.text, sp)));
    std::vector<Sent> sent = Flush(p_);
    const Sent* record = First(sent, kRecordFont);
    ASSERT_NE(record, nullptr);
    // Only the three kind bits are compared, so other font flags cannot affect the row.
    EXPECT_EQ(LoadU16(record->bytes.data(), 4) & (kFlagByCode | kFlagGlyphs | kFlagGlyphIndex), c.kindFlags);
    // A font sent by code produces a character-codes record, and any other kind produces text-box
    // outline records.
    EXPECT_EQ(First(sent, c.kindFlags == kFlagByCode ? kRecordCharacterCodes : kRecordTextBox) != nullptr, true)
        << "codes by name, outlines otherwise";
    if (c.face8 != nullptr) {
      // rfind at position 0 is a prefix test: the sent face must start with a quote and face8,
      // with the font id following.
      EXPECT_EQ(record->Field("face").rfind(std::string("\"") + c.face8, 0), 0u);
    }
  }
}

TEST_F(TextOut, ShiftJisNamesOnAJapaneseSystem) {
  // TempWorld keeps the profile change to this test. Setting the code page to 932 makes face names
  // go out as Shift-JIS bytes.
  standin::TempWorld world;
  standin::SetProfileValue("acp", "932");
  struct Case {
    const char* name;
    std::u16string family;
    uint16_t kindFlags;
    const char* face;
  };
  // The expected faces are the escaped byte strings exactly as the stream decoder prints them.
  const Case cases[] = {
      {"fullwidth DFG family", u"\uFF24\uFF26\uFF27Gothic", kFlagGlyphs, "\"\\x82c\\x82e\\x82fGothic\""},
      {"resident face", u"\u660E\u671D", kFlagByCode, "\"\\x96\\xbe\\x92\\xa9\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::FontParams params;
    params.family = c.family;
    params.face = c.family;
    params.charset = 128;
    FONTOBJ* font = Font(params);
    Draw(font, String(font, u"a"));
    std::vector<Sent> sent = Flush(p_);
    const Sent* record = First(sent, kRecordFont);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(LoadU16(record->bytes.data(), 4) & (kFlagByCode | kFlagGlyphs), c.kindFlags);
    EXPECT_EQ(record->Field("face"), c.face);
  }
}

TEST_F(TextOut, FontsThatMustNotBeNamedGoAsOutlines) {
  struct Case {
    const char* name;
    std::u16string family;
    DWORD major;
    const char* ops;
  };
  // On the newer system these names go as outlines, with one 0x51 box per character. On the
  // earlier system they go by code, as one 0x52.
  const Case cases[] = {
      {"underscores, newer system", u"___x", 6, "50 51 51"},
      {"digits, newer system", u"12345", 6, "50 51 51"},
      {"underscores, earlier system", u"___x", 5, "50 52"},
      {"digits, earlier system", u"12345", 5, "50 52"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::FontParams params;
    params.family = c.family;
    FONTOBJ* font = Font(params);
    p_.pdev()->osVersion.dwMajorVersion = c.major;
    STROBJ* string = String(font, u"ab");
    ASSERT_TRUE(Draw(font, string));
    std::vector<Sent> sent = Flush(p_);
    EXPECT_EQ(TextOps(sent), c.ops);
    const Sent* outline = First(sent, kRecordTextBox);
    // Rows that go by code have no text box, so only the record opcodes are checked for them.
    if (outline == nullptr) continue;
    EXPECT_EQ(outline->Field("flags"), "0x01(outline)");
    EXPECT_EQ(outline->Field("code"), "0x0061");
    // The synthetic outline starts with the cell's frame: the bounds are the
    // cell, 12 x 24 pixels with its top one ascent (19) above the baseline.
    const POINTL at = string->pgp[0].ptl;
    // The box is left, top, right, bottom: x to x + 12 across, and one ascent above the baseline
    // down to 24 below that top.
    EXPECT_EQ(outline->Field("box"), std::to_string(at.x) + "," + std::to_string(at.y - 19) + "," +
                                         std::to_string(at.x + 12) + "," + std::to_string(at.y - 19 + 24));
    EXPECT_NE(outline->Field("subpaths"), "0");
  }
}

// One string on the font's baseline at (100, 200), changed by `adjust`.
struct LayoutCase {
  const char* name;
  standin::FontParams font;
  standin::StringParams string;
  std::u16string text;
  std::function<void(STROBJ*)> adjust;
  const char* ops;
  const char* advances;  // of the 0x52 record; null: none expected
  const char* flags;     // of the 0x52 record
};

// Builds the fixed-pitch font for the layout rows, with every other parameter left at its default.
standin::FontParams FixedPitch() {
  standin::FontParams f;
  f.fixedPitch = true;
  return f;
}

TEST_F(TextOut, LayoutOfTheCharacters) {
  // The synthetic font at 0.024: advances of 500 x (2 + code % 3) / 3
  // units ('a' 97: 12 pixels, 'b' 98: 16), fixed pitch 500 units, 12.
  const LayoutCase cases[] = {
      {"one baseline", {}, {}, u"abc", nullptr, "50 52", "12,16,0", "0x80(per-char)"},
      {"one glyph off the baseline", {}, {}, u"abc", [](STROBJ* s) { s->pgp[1].ptl.y += 1; }, "50 51 51 51",
       nullptr, nullptr},
      {"fixed pitch", FixedPitch(), {}, u"abc", nullptr, "50 52", "12", "0x00"},
      {"fixed pitch, one character", FixedPitch(), {}, u"a", nullptr, "50 52", "12", "0x80(per-char)"},
      {"fixed pitch reversed", FixedPitch(), {false, true}, u"ab", nullptr, "50 52", "-12", "0x00"},
      {"vertical", {}, {true}, u"ab", nullptr, "50 52", "12,0", "0x80(per-char)"},
      {"positions in batches", {}, {false, false, false, false, 2}, u"abc", nullptr, "50 52", "12,16,0",
       "0x80(per-char)"},
  };
  // Resetting fontRecordCurrent makes every case write its own font record, so every expected
  // opcode string starts with 50.
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    p_.pdev()->fontRecordCurrent = 0;
    FONTOBJ* font = Font(c.font);
    STROBJ* string = String(font, c.text, c.string);
    if (c.adjust) c.adjust(string);
    ASSERT_TRUE(Draw(font, string));
    std::vector<Sent> sent = Flush(p_);
    EXPECT_EQ(TextOps(sent), c.ops);
    const Sent* codes = First(sent, kRecordCharacterCodes);
    // A null advances field means the layout must produce no 0x52 record at all.
    if (c.advances == nullptr) {
      EXPECT_EQ(codes, nullptr);
      continue;
    }
    ASSERT_NE(codes, nullptr);
    EXPECT_EQ(codes->Field("advances"), c.advances);
    EXPECT_EQ(codes->Field("flags"), c.flags);
  }
}

TEST_F(TextOut, CellsSitOneAscentAboveTheBaseline) {
  // Ascent (0.024 x 800 x 10 + 5) / 10 = 19 pixels, em 24 x 24.
  FONTOBJ* font = Font();
  ASSERT_TRUE(Draw(font, u"ab"));
  std::vector<Sent> sent = Flush(p_);
  const Sent* codes = First(sent, kRecordCharacterCodes);
  ASSERT_NE(codes, nullptr);
  EXPECT_EQ(codes->Field("x"), "100");
  // The codes record carries the top of the first cell: baseline 200 minus the ascent of 19 gives
  // 181, at x 100.
  EXPECT_EQ(codes->Field("y"), "181");
  EXPECT_EQ(codes->Field("codes"), "0x0061,0x0062");

  standin::FontParams rotated;  // a quarter turn counterclockwise on a y-down page
  // A quarter turn of the 0.024 scale, where eM12 is negative and eM21 positive.
  rotated.transform = {0, -0.024f, 0.024f, 0, 0, 0};
  FONTOBJ* turned = Font(rotated);
  STROBJ* string = String(turned, u"a");
  ASSERT_TRUE(Draw(turned, string));
  sent = Flush(p_);
  const Sent* record = First(sent, kRecordFont);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Field("angle"), "90");
  const Sent* box = First(sent, kRecordTextBox);
  ASSERT_NE(box, nullptr);
  const POINTL at = string->pgp[0].ptl;
  // On the turned font the ascent moves the box along x instead of y.
  EXPECT_EQ(box->Field("x"), std::to_string(at.x - 19)) << "moved left by the ascent";
  EXPECT_EQ(box->Field("y"), std::to_string(at.y));
  // The em width rounds the negative eM12 toward zero: (-240 + 5) / 10 = -23.
  EXPECT_EQ(box->Field("box"), std::to_string(at.x - 19) + "," + std::to_string(at.y) + "," +
                                   std::to_string(at.x - 19 + 23) + "," + std::to_string(at.y + 24));
}

struct GeometryCase {
  const char* name;
  XFORML transform;
  int emWidth;
  int emHeight;
  int leading;
  int angle;
};

TEST_F(TextOut, GeometryOfA2048UnitFont) {
  // U 2048, A 1854, D 434; s(e, v) = (e x 10v + 5) / 10.
  const GeometryCase cases[] = {
      // 0.05: em (1024 + 5) / 10 = 102, ascent (927 + 5) / 10 = 93, descent
      // (217 + 5) / 10 = 22, leading 93 + 22 - 102 = 13.
      {"small", {0.05f, 0, 0, 0.05f, 0, 0}, 102, 102, 13, 0},
      // 0.1: em 205, ascent 185, descent 43, leading 23.
      {"large", {0.1f, 0, 0, 0.1f, 0, 0}, 205, 205, 23, 0},
      // A quarter turn: width from eM12 (-1024 + 5) / 10 = -101, height 102.
      {"rotated", {0, -0.05f, 0.05f, 0, 0, 0}, 101, 102, 13, 90},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.name);
    standin::FontParams params;
    params.unitsPerEm = 2048;
    params.ascender = 1854;
    params.descender = 434;
    params.aveWidth = 1024;
    params.maxWidth = 2048;
    params.transform = c.transform;
    FONTOBJ* font = Font(params);
    // Resetting fontRecordCurrent forces a new font record for each geometry case.
    p_.pdev()->fontRecordCurrent = 0;
    ASSERT_TRUE(Draw(font, u"a"));
    std::vector<Sent> sent = Flush(p_);
    const Sent* record = First(sent, kRecordFont);
    ASSERT_NE(record, nullptr);
    // For the rotated row the expected em width is 101, the magnitude of the -101 worked from
    // eM12.
    EXPECT_EQ(record->Field("em_width"), std::to_string(c.emWidth));
    EXPECT_EQ(record->Field("em_height"), std::to_string(c.emHeight));
    EXPECT_EQ(record->Field("leading"), std::to_string(c.leading));
    EXPECT_EQ(record->Field("angle"), std::to_string(c.angle));
  }
}

TEST_F(TextOut, OpaqueAndExtraRectangles) {
  FONTOBJ* font = Font();
  // The left and right edges are equal, so the rectangle has no width.
  RECTL empty{10, 10, 10, 50};
  ASSERT_TRUE(Draw(font, String(font, u"a"), &empty));
  EXPECT_EQ(TextOps(Flush(p_)), "50 52") << "no background for an empty rectangle";

  RECTL opaque{10, 10, 90, 50};
  // The extra list ends at the all-zero rectangle, so {1, 1, 2, 2} after it is never sent.
  RECTL extra[] = {{100, 205, 140, 206}, {100, 190, 140, 191}, {0, 0, 0, 0}, {1, 1, 2, 2}};
  ASSERT_TRUE(Draw(font, String(font, u"a"), &opaque, extra));
  std::vector<Sent> sent = Flush(p_);
  EXPECT_EQ(TextOps(sent), "10 52 10 10") << "background, the string, two lines up to the empty one";
  EXPECT_EQ(sent.front().op(), 0x30) << "the background's colour before its rectangle";
  for (const Sent& s : sent) {
    if (s.op() != 0x10) continue;
    // Each fill record is 40 bytes, and bytes 8 to 24 must match bytes 24 to 40.
    ASSERT_EQ(s.bytes.size(), 40u);
    EXPECT_TRUE(std::equal(s.bytes.begin() + 8, s.bytes.begin() + 24, s.bytes.begin() + 24))
        << "a fill rectangle carries its rectangle in both fields: " << s.Field("rect2");
  }
}

TEST_F(TextOut, CallsThatCannotDraw) {
  FONTOBJ* font = Font();
  STROBJ* string = String(font, u"a");
  // The foreground brush argument is null here.
  EXPECT_FALSE(DrvTextOut(&surface_, string, font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kCopyPen))
      << "no foreground brush";
  // Clearing the error first stops a stale ERROR_INVALID_PARAMETER from passing the next check.
  SetLastError(0);
  EXPECT_FALSE(DrvTextOut(&surface_, nullptr, font, nullptr, nullptr, nullptr, &black_, nullptr, nullptr, kCopyPen));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A zero-filled PDEV behind a second surface must make the call fail.
  TplxPdev broken{};
  SURFOBJ other{};
  other.dhpdev = reinterpret_cast<DHPDEV>(&broken);
  EXPECT_FALSE(DrvTextOut(&other, string, font, nullptr, nullptr, nullptr, &black_, nullptr, nullptr, kCopyPen));

  // glyphDownload would normally change the method, but apiUse set alongside it keeps the 50 52
  // font-text records.
  p_.pdev()->glyphDownload = 1;
  p_.pdev()->apiUse = 1;
  p_.pdev()->fontRecordCurrent = 0;
  EXPECT_TRUE(Draw(font, string));
  EXPECT_EQ(TextOps(Flush(p_)), "50 52") << "API use keeps the font-text method";
  p_.pdev()->glyphDownload = 0;
  p_.pdev()->apiUse = 0;

  // With skipDrawing set, the call reports success without drawing.
  p_.pdev()->skipDrawing = 1;
  EXPECT_TRUE(Draw(font, string));
  p_.pdev()->skipDrawing = 0;
  p_.pdev()->flags |= kPdevOutputFailed;
  // Once kPdevOutputFailed is set, every draw returns FALSE.
  EXPECT_FALSE(Draw(font, string));
  p_.pdev()->flags &= ~kPdevOutputFailed;
  // The empty flush proves that neither the skipped draw nor the failed draw wrote anything.
  p_.capture().bytes.clear();
  ASSERT_EQ(FlushRecordStream(p_.stream()), 1);
  EXPECT_TRUE(p_.capture().bytes.empty());
}

// Fills the current chunk so that the next record needs a new one.
void FillChunk(RecordStream* stream) {
  // Bytes left in the current chunk. Reserving all but four leaves too little room for the next
  // record.
  const auto left = static_cast<uint32_t>(stream->current->end - stream->current->write);
  BYTE* filler = ReserveRecord(stream, left - 4);
  // Inside this void helper, a failed ASSERT returns only from FillChunk. The calling test then
  // carries on.
  ASSERT_NE(filler, nullptr);
  std::memset(filler, 0, left - 4);
}

TEST_F(TextOut, ACharacterRecordThatCannotBeReservedFailsTheCall) {
  const std::function<void(STROBJ*)> adjusts[] = {
      nullptr,                                      // 0x52
      [](STROBJ* s) { s->pgp[1].ptl.y += 1; },  // 0x51
  };
  for (const auto& adjust : adjusts) {
    FONTOBJ* font = Font();
    // The first draw puts the font and attributes in force, so the second draw needs only its
    // character record, and that record is the one that meets the full chunk.
    ASSERT_TRUE(Draw(font, u"ab"));  // font and attributes in force
    STROBJ* string = String(font, u"ab");
    if (adjust) adjust(string);
    FillChunk(p_.stream());
    // With the chunk full, the character record needs new memory, and allocation fails from here.
    // Passing -1 afterwards lifts the failure.
    standin::FailAllocationAfter(0);
    EXPECT_FALSE(Draw(font, string));
    standin::FailAllocationAfter(-1);
    // Clearing the failure flag and resetting the stream lets the next adjustment start from a
    // clean stream.
    p_.pdev()->flags &= ~kPdevOutputFailed;
    ResetRecordStream(p_.stream());
  }
}

TEST_F(TextOut, RasterModeLetsTheEngineDraw) {
  SIZEL size{64, 32};
  HBITMAP bitmap = EngCreateBitmap(size, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
  ASSERT_NE(bitmap, nullptr);
  SURFOBJ* band = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  ASSERT_NE(band, nullptr);
  // The band's dhpdev points at the fixture's PDEV so that DrvTextOut finds it while drawing into
  // the bitmap.
  band->dhpdev = reinterpret_cast<DHPDEV>(p_.pdev());
  p_.pdev()->rasterMode = 1;
  FONTOBJ* font = Font();
  STROBJ* string = standin::CreateString(font, u"ab", POINTL{4, 24});
  ASSERT_NE(string, nullptr);
  strings_.push_back(string);
  standin::ClearEngineJournal();
  BRUSHOBJ one{1, nullptr, 0};
  EXPECT_TRUE(DrvTextOut(band, string, font, nullptr, nullptr, nullptr, &one, nullptr, nullptr, kCopyPen));
  EXPECT_EQ(standin::EngineCalls("EngTextOut").size(), 1u);
  const auto* bits = static_cast<const BYTE*>(band->pvBits);
  bool inked = false;
  // Any nonzero byte in the 1bpp band counts as ink.
  for (ULONG i = 0; i < band->cjBits && !inked; ++i) inked = bits[i] != 0;
  EXPECT_TRUE(inked) << "the glyphs are in the band";
  // In raster mode the engine draws the glyphs, and no record reaches the stream.
  EXPECT_EQ(p_.stream()->records, 0u);
  EngUnlockSurface(band);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
}

// The text and font records of each page of a job, as "50 52 | 52".
std::string TextOpsByPage(const std::vector<BYTE>& bytes) {
  tplxstream::DecodedStream decoded = tplxstream::DecodeStream(bytes.data(), bytes.size(), {});
  std::string pages;
  for (const tplxstream::Entry& e : decoded.entries) {
    // A separator goes in at each page start after the first, so pages read as "50 52 | 52".
    if (e.kind == tplxstream::EntryKind::kBlock && e.code == kBlockPageStart && !pages.empty()) pages += " |";
    // Keeps only records whose codes fall between kRecordFont and kRecordCharacterCodes.
    if (e.kind != tplxstream::EntryKind::kRecord || e.code < kRecordFont || e.code > kRecordCharacterCodes) continue;
    char code[4];
    std::snprintf(code, sizeof code, "%02x", e.code);
    if (!pages.empty()) pages += ' ';
    pages += code;
  }
  return pages;
}

class TextPages : public document::DocumentTest {};

TEST_F(TextPages, EveryPageWritesItsFontRecordAgain) {
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  // The job number 46 is read back by JobBytes below.
  ASSERT_TRUE(StartDoc(pdev, nullptr, 46));
  // glyphDownload 0 keeps the font-text method, so the job carries font and character records.
  pdev->glyphDownload = 0;
  FONTOBJ* font = standin::CreateFont({});
  STROBJ* string = standin::CreateString(font, u"ab", POINTL{100, 200});
  ASSERT_NE(string, nullptr);
  BRUSHOBJ black{0, nullptr, 0};
  // Page one draws the string twice and page two once. The second page still starts with 50,
  // because each page start clears the current font record.
  for (int strings : {2, 1}) {
    EXPECT_TRUE(DrvStartPage(Surface(pdev)));
    for (int i = 0; i < strings; ++i) {
      EXPECT_TRUE(DrvTextOut(Surface(pdev), string, font, nullptr, nullptr, nullptr, &black, nullptr, nullptr,
                             kCopyPen));
    }
    EXPECT_TRUE(DrvSendPage(Surface(pdev)));
  }
  EXPECT_TRUE(DrvEndDoc(Surface(pdev), 0));
  // The string and font are freed only after the job ends, since every page draws the same
  // objects.
  standin::DeleteString(string);
  standin::DeleteFont(font);
  std::vector<BYTE> bytes = JobBytes(46);
  EXPECT_EQ(TextOpsByPage(bytes), "50 52 52 | 50 52");
  EXPECT_EQ(tplxstream::DecodeStream(bytes.data(), bytes.size(), {}).errors, 0u);
}

}  // namespace
