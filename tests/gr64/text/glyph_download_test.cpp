// Text in the glyph-download method, decoded from the records a PDEV sends.
// Groups:
// - Run: through the page flow, the first straight string writes 0x56, one
//   0x54 a distinct glyph and one 0x55; the same string again only 0x55;
//   after the cache is emptied mid-page its glyphs go again; a new page
//   opens the font and downloads again, in the next generation.
// - Per glyph: rotated and vertical text in a cacheable font as 0x53 (a
//   glyph the printer holds without bitmap, only that record flagged), the
//   EUDC font, a mirrored font and a font without id as 0x57; a resident
//   face as font record 0x50 of kind 2 and character codes.
// - Placement: glyphs without bits, glyph-index text, fixed pitch from the
//   first glyph of the batch, glyphs too far apart for a run's 16-bit
//   distances placed one by one.
// - Failures: a glyph buffer the pool cannot give empties the cache and the
//   string goes uncached; a 0x57 record that cannot be reserved and a run
//   whose entries cannot be had fail the call.
// Every bitmap decoded is compared with the synthetic font's bits.
#include "gr64/text/glyph_download.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gr64/draw/clip_cache.h"
#include "gr64/text/glyph_cache.h"
#include "gr64/text/glyph_records.h"
#include "gr64/device/pdev.h"
#include "gr64/device/record_stream.h"
#include "gr64/text/text_out.h"
#include "gr64/text/text_records.h"
#include "standin/core.h"
#include "standin/engine.h"
#include "standin/world.h"
#include "support/document_fixture.h"
#include "support/record_capture.h"
#include "support/text_fixture.h"
#include "win/kernel.h"

namespace {

using records::StreamPdev;
using Bytes = std::vector<BYTE>;

constexpr MIX kCopyPen = 0x0D0D;

// A decoded record.
struct Sent {
  uint8_t op;
  tplxstream::Entry entry;
  std::string Field(const char* key) const {
    const std::string* v = tplxstream::FindField(entry, key);
    return v != nullptr ? *v : std::string();
  }
};

std::string Hex2(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x", v);
  return text;
}

// The text records of a list, as "56 54 55"; a cache hit as "53h".
std::string Ops(const std::vector<Sent>& sent) {
  std::string ops;
  for (const Sent& s : sent) {
    if (s.op < kRecordFont || s.op > kRecordGlyphBitmap) continue;
    if (!ops.empty()) ops += ' ';
    ops += Hex2(s.op);
    if (s.op == kRecordGlyphCached && s.Field("bitmap") == "none") ops += 'h';
  }
  return ops;
}

const Sent* First(const std::vector<Sent>& sent, uint8_t op) {
  for (const Sent& s : sent) {
    if (s.op == op) return &s;
  }
  return nullptr;
}

// Every decoded glyph bitmap equals the font's bits for its code.
void ExpectFontBitmaps(const std::vector<Sent>& sent, FONTOBJ* font) {
  for (const Sent& s : sent) {
    if (s.entry.data_kind != tplxstream::DataKind::kGlyphBitmap) continue;
    HGLYPH code = std::strtoul(s.Field("code").c_str(), nullptr, 16);
    GLYPHDATA* data = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &code, reinterpret_cast<PVOID*>(&data)), 1u);
    const GLYPHBITS* bits = data->gdf.pgb;
    const size_t size = size_t((bits->sizlBitmap.cx + 7) / 8) * size_t(bits->sizlBitmap.cy);
    EXPECT_EQ(s.entry.data, Bytes(bits->aj, bits->aj + size)) << "glyph " << s.Field("code");
    EXPECT_EQ(s.Field("bitmap_size"), std::to_string(bits->sizlBitmap.cx) + "x" + std::to_string(bits->sizlBitmap.cy));
  }
}

// The text and glyph records of a list.
std::vector<Sent> TextRecords(const std::vector<Sent>& sent) {
  std::vector<Sent> text;
  for (const Sent& s : sent) {
    if (s.op >= kRecordFont && s.op <= kRecordGlyphBitmap) text.push_back(s);
  }
  return text;
}

std::vector<Sent> RecordsOf(const tplxstream::DecodedStream& decoded) {
  std::vector<Sent> out;
  for (const tplxstream::Entry& e : decoded.entries) {
    if (e.kind == tplxstream::EntryKind::kRecord) out.push_back({static_cast<uint8_t>(e.code), e});
  }
  return out;
}

// The records of each page of a job.
std::vector<std::vector<Sent>> Pages(const Bytes& job) {
  tplxstream::DecodedStream decoded = tplxstream::DecodeStream(job.data(), job.size(), {});
  EXPECT_EQ(decoded.errors, 0u);
  std::vector<std::vector<Sent>> pages;
  for (const Sent& s : RecordsOf(decoded)) {
    if (s.op == 0x60) pages.emplace_back();
    if (!pages.empty()) pages.back().push_back(s);
  }
  return pages;
}

class GlyphText : public textfixture::TextDrawing {
 protected:
  GlyphText() { p_.pdev()->glyphDownload = 1; }
  std::vector<Sent> Flush() {
    p_.capture().bytes.clear();
    EXPECT_EQ(FlushRecordStream(p_.stream()), 1);
    tplxstream::DecodedStream decoded = records::Decode(p_.capture().bytes);
    EXPECT_EQ(records::RecordIssues(decoded), 0u);
    return RecordsOf(decoded);
  }
};

struct PerGlyphCase {
  const char* name;
  standin::FontParams font;
  standin::StringParams string;
  const char* first;   // the ops of the first "aba"
  const char* second;  // of the same string again
  int ascent;          // as DrvTextOut computes it from the transform
};

standin::FontParams Rotated() {
  standin::FontParams f;
  f.transform = {0, -0.024f, 0.024f, 0, 0, 0};
  return f;
}
standin::FontParams Mirrored() {
  standin::FontParams f;
  f.transform.eM22 = -f.transform.eM22;
  return f;
}
standin::FontParams Eudc() {
  standin::FontParams f;
  f.family = u"EUDC";
  return f;
}
standin::FontParams WithoutId() {
  standin::FontParams f;
  f.uniqueZero = true;
  return f;
}

TEST_F(GlyphText, PerGlyphRecords) {
  const PerGlyphCase cases[] = {
      {"rotated", Rotated(), {}, "56 53 53 53h", "53h 53h 53h", 19},
      {"vertical", {}, {true}, "56 53 53 53h", "53h 53h 53h", 19},
      {"EUDC font", Eudc(), {}, "56 57 57 57", "57 57 57", 19},
      // (-0.024 x 8000 + 5) / 10 rounds toward zero: 18.
      {"mirrored", Mirrored(), {}, "56 57 57 57", "57 57 57", 18},
      {"font without id: never cached, opened every time", WithoutId(), {}, "56 57 57 57", "56 57 57 57", 19},
  };
  for (const PerGlyphCase& c : cases) {
    SCOPED_TRACE(c.name);
    FONTOBJ* font = Font(c.font);
    STROBJ* string = String(font, u"aba", c.string);
    ASSERT_TRUE(Draw(font, string));
    std::vector<Sent> sent = Flush();
    EXPECT_EQ(Ops(sent), c.first);
    ExpectFontBitmaps(sent, font);
    for (const Sent& s : sent) {
      if (s.op != kRecordGlyphCached && s.op != kRecordGlyphBitmap) continue;
      EXPECT_EQ(s.Field("flags"), s.Field("bitmap") == "none" ? "0x48(char-text|cache-hit)" : "0x08(char-text)");
    }
    // The glyph's bitmap at its position plus the engine's origin (0, -19),
    // its cell one ascent up along the angle.
    const Sent* glyph = First(sent, c.first[4] == '3' ? kRecordGlyphCached : kRecordGlyphBitmap);
    ASSERT_NE(glyph, nullptr);
    const POINTL at = string->pgp[0].ptl;
    EXPECT_EQ(glyph->Field("bitmap_at"), std::to_string(at.x) + "," + std::to_string(at.y - 19));
    const bool turned = c.font.transform.eM11 == 0;
    EXPECT_EQ(glyph->Field("cell"), turned ? std::to_string(at.x - c.ascent) + "," + std::to_string(at.y)
                                           : std::to_string(at.x) + "," + std::to_string(at.y - c.ascent));
    ASSERT_TRUE(Draw(font, String(font, u"aba", c.string)));
    EXPECT_EQ(Ops(Flush()), c.second);
  }
}

TEST_F(GlyphText, AResidentFaceGoesByCode) {
  standin::TempWorld world;
  standin::SetProfileValue("acp", "932");
  standin::FontParams params;
  params.family = standin::kResidentFaceNames[0];
  params.face = standin::kResidentFaceNames[0];
  params.charset = 128;
  FONTOBJ* font = Font(params);
  ASSERT_TRUE(Draw(font, u"ab"));
  std::vector<Sent> sent = TextRecords(Flush());
  EXPECT_EQ(Ops(sent), "50 52");
  EXPECT_EQ(sent[0].Field("face"), "\"\\x96\\xbe\\x92\\xa9\"");
  EXPECT_EQ(sent[0].Field("flags"), "0x0008(kind2)");
}

TEST_F(GlyphText, GlyphsWithoutBits) {
  standin::FontParams params;
  params.withoutBits = {u'b'};
  FONTOBJ* font = Font(params);
  STROBJ* string = String(font, u"ab");
  ASSERT_TRUE(Draw(font, string));
  std::vector<Sent> sent = Flush();
  EXPECT_EQ(Ops(sent), "56 54 55");
  EXPECT_EQ(sent.back().Field("entries"), "0,0,0x0061;0,0,0x0062");

  // First without bits: the background's corner stands in.
  string = String(font, u"ba");
  ASSERT_TRUE(Draw(font, string));
  sent = Flush();
  EXPECT_EQ(Ops(sent), "55");
  const RECTL& bk = string->rclBkGround;
  EXPECT_EQ(sent.back().Field("x"), std::to_string(bk.left));
  EXPECT_EQ(sent.back().Field("y"), std::to_string(bk.top));
  const POINTL a = string->pgp[1].ptl;
  EXPECT_EQ(sent.back().Field("entries"),
            "0,0,0x0062;" + std::to_string(a.x - bk.left) + "," + std::to_string(a.y - 19 - bk.top) + ",0x0061");

  standin::StringParams vertical;
  vertical.vertical = true;
  ASSERT_TRUE(Draw(font, u"ab", vertical));
  EXPECT_EQ(Ops(Flush()), "53h") << "per glyph, a glyph without bits is passed over";
}

TEST_F(GlyphText, GlyphIndexTextIsCachedApart) {
  FONTOBJ* font = Font();
  ASSERT_TRUE(Draw(font, u"a"));
  standin::StringParams index;
  index.glyphIndex = true;
  ASSERT_TRUE(Draw(font, u"a", index));
  std::vector<Sent> sent = TextRecords(Flush());
  EXPECT_EQ(Ops(sent), "56 54 55 56 54 55");
  EXPECT_EQ(sent[0].Field("flags"), "0x2000(not-kind2)");
  EXPECT_EQ(sent[3].Field("flags"), "0x2010(glyph-index|not-kind2)");
  EXPECT_EQ(sent[4].Field("flags"), "0x04(glyph-index)");
  EXPECT_EQ(sent[5].Field("flags"), "0x04(glyph-index)");
}

TEST_F(GlyphText, FixedPitchPlacesGlyphsFromTheFirstOfTheBatch) {
  standin::FontParams fixed;
  fixed.fixedPitch = true;
  FONTOBJ* font = Font(fixed);
  STROBJ* string = String(font, u"abc");
  string->pgp[1].ptl.y += 5;  // ignored: the increment places the glyph
  string->pgp[2].ptl.x += 3;
  ASSERT_TRUE(Draw(font, string));
  std::vector<Sent> sent = Flush();
  EXPECT_EQ(Ops(sent), "56 54 54 54 55");
  EXPECT_EQ(sent.back().Field("entries"), "0,0,0x0061;12,0,0x0062;12,0,0x0063");
}

TEST_F(GlyphText, GlyphsTooFarApartForARunGoOneByOne) {
  FONTOBJ* font = Font();
  STROBJ* string = String(font, u"ab");
  string->pgp[1].ptl.x += 40000;
  ASSERT_TRUE(Draw(font, string));
  std::vector<Sent> sent = Flush();
  EXPECT_EQ(Ops(sent), "56 54 54 53h 53h") << "downloaded, then placed from the cache";
  const Sent* last = &sent.back();
  EXPECT_EQ(last->Field("bitmap_at"), std::to_string(string->pgp[1].ptl.x) + "," + std::to_string(200 - 19));
}

TEST_F(GlyphText, AGlyphBufferThePoolCannotGiveEmptiesTheCache) {
  FONTOBJ* font = Font();
  ASSERT_TRUE(Draw(font, u"ab"));
  ASSERT_EQ(Ops(Flush()), "56 54 54 55");
  const uint16_t generation = p_.pdev()->glyphGeneration;
  STROBJ* string = String(font, u"cb");
  standin::FailAllocationAfter(0);  // the buffer of 'c'
  EXPECT_TRUE(Draw(font, string));
  standin::FailAllocationAfter(-1);
  std::vector<Sent> sent = Flush();
  EXPECT_EQ(Ops(sent), "57 57") << "the string goes on uncached";
  ExpectFontBitmaps(sent, font);
  EXPECT_EQ(p_.pdev()->glyphGeneration, generation + 1);
  ASSERT_TRUE(Draw(font, u"b"));
  EXPECT_EQ(Ops(Flush()), "54 55") << "the glyph is sent again in the new generation";
}

// Fills the current chunk so that the next record needs a new one.
void FillChunk(RecordStream* stream) {
  const auto left = static_cast<uint32_t>(stream->current->end - stream->current->write);
  BYTE* filler = ReserveRecord(stream, left - 4);
  ASSERT_NE(filler, nullptr);
  std::memset(filler, 0, left - 4);
}

TEST_F(GlyphText, AGlyphThatCannotBePlacedFailsTheCall) {
  FONTOBJ* font = Font(Eudc());
  ASSERT_TRUE(Draw(font, u"a"));  // font and attributes in force
  Flush();
  FillChunk(p_.stream());
  standin::FailAllocationAfter(1);  // the glyph's buffer, then the record's chunk
  EXPECT_FALSE(Draw(font, u"a"));
  standin::FailAllocationAfter(-1);
  p_.pdev()->flags &= ~kPdevOutputFailed;
  ResetRecordStream(p_.stream());

  FONTOBJ* cached = Font();
  ASSERT_TRUE(Draw(cached, u"a"));
  STROBJ* again = String(cached, u"a");
  standin::FailAllocationAfter(0);  // the run's entries
  SetLastError(0);
  EXPECT_FALSE(Draw(cached, again));
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

std::string TextOpsByPage(const std::vector<std::vector<Sent>>& pages) {
  std::string all;
  for (const auto& page : pages) {
    if (!all.empty()) all += " | ";
    all += Ops(page);
  }
  return all;
}

class GlyphPages : public document::DocumentTest {};

TEST_F(GlyphPages, TheCacheLivesForAPageAndAGeneration) {
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(StartDoc(pdev, nullptr, 47));
  pdev->glyphDownload = 1;
  FONTOBJ* font = standin::CreateFont({});
  STROBJ* string = standin::CreateString(font, u"aba", POINTL{100, 200});
  ASSERT_NE(string, nullptr);
  BRUSHOBJ black{0, nullptr, 0};
  auto draw = [&] {
    EXPECT_TRUE(DrvTextOut(Surface(pdev), string, font, nullptr, nullptr, nullptr, &black, nullptr, nullptr, kCopyPen));
  };
  EXPECT_TRUE(DrvStartPage(Surface(pdev)));
  draw();
  draw();
  ClearGlyphCache(pdev);  // as when the pool runs short
  draw();
  EXPECT_TRUE(DrvSendPage(Surface(pdev)));
  EXPECT_TRUE(DrvStartPage(Surface(pdev)));
  draw();
  EXPECT_TRUE(DrvSendPage(Surface(pdev)));
  EXPECT_TRUE(DrvEndDoc(Surface(pdev), 0));
  std::vector<std::vector<Sent>> pages = Pages(JobBytes(47));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(TextOpsByPage(pages), "56 54 54 55 55 54 54 55 | 56 54 54 55");
  for (const auto& page : pages) ExpectFontBitmaps(page, font);
  const Sent* open1 = First(pages[0], kRecordDownloadFont);
  const Sent* open2 = First(pages[1], kRecordDownloadFont);
  ASSERT_NE(open1, nullptr);
  ASSERT_NE(open2, nullptr);
  char id[16];
  std::snprintf(id, sizeof id, "0x%08X", static_cast<unsigned>(font->iUniq));
  EXPECT_EQ(open1->Field("font_id"), id);
  EXPECT_EQ(open1->Field("generation"), "0");
  EXPECT_EQ(open2->Field("generation"), "2") << "emptied mid-page and at the page end";
  const Sent* run = First(pages[0], kRecordGlyphRun);
  ASSERT_NE(run, nullptr);
  // 'a' is 12 pixels wide, 'b' 16; the bitmaps sit one ascent (19) up.
  EXPECT_EQ(run->Field("x"), "100");
  EXPECT_EQ(run->Field("y"), "181");
  EXPECT_EQ(run->Field("entries"), "0,0,0x0061;12,0,0x0062;16,0,0x0061");
  standin::DeleteString(string);
  standin::DeleteFont(font);
}

}  // namespace

