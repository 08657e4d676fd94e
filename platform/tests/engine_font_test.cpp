// The synthetic font. Groups:
// - Glyphs: the bits and the outline of 'A' at two sizes match checked-in
//   checksums (they are fixed functions of code and size), the outline
//   holds a Bezier, and its bounds enclose the bits placed at ptlOrigin.
// - Metrics: IFIMETRICS carries the names through offsets (including
//   "EUDC", "___x", "12345", "外字" and the resident faces) and every
//   settable field; iUniq is new per font and 0 on request; the simulation
//   flags and the transform come through.
// - Missing bits: the switch leaves a glyph without bits (0 and null),
//   while its outline is still given.
// - Real face: a font named DejaVu Sans carries the face's metrics, and
//   its glyphs are the face's one-bit rendering (what the display and the
//   renderer tests compare with FreeType itself), with outlines around
//   them; a blank glyph still has bits and an outline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "standin/engine.h"
#include "standin/faces.h"
#include "win/ddi.h"

namespace {

uint64_t Fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
  const BYTE* p = static_cast<const BYTE*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

const GLYPHDATA* Glyph(FONTOBJ* font, ULONG mode, HGLYPH code) {
  PVOID data = nullptr;
  if (FONTOBJ_cGetGlyphs(font, mode, 1, &code, &data) != 1) return nullptr;
  return static_cast<const GLYPHDATA*>(data);
}

uint64_t BitsChecksum(const GLYPHBITS* gb) {
  uint64_t h = Fnv(&gb->ptlOrigin, sizeof(POINTL));
  h = Fnv(&gb->sizlBitmap, sizeof(SIZEL), h);
  return Fnv(gb->aj, static_cast<size_t>((gb->sizlBitmap.cx + 7) / 8 * gb->sizlBitmap.cy), h);
}

uint64_t OutlineChecksum(PATHOBJ* path, bool* sawBezier) {
  uint64_t h = 1469598103934665603ull;
  PATHOBJ_vEnumStart(path);
  PATHDATA pd;
  BOOL more = TRUE;
  while (more) {
    more = PATHOBJ_bEnum(path, &pd);
    if (pd.flags & PD_BEZIERS) *sawBezier = true;
    h = Fnv(&pd.flags, sizeof(pd.flags), h);
    h = Fnv(pd.pptfx, pd.count * sizeof(POINTFIX), h);
  }
  return h;
}

TEST(EngineFont, GlyphOfAAtTwoSizes) {
  struct Row {
    float scale;
    LONG width, height;
    uint64_t bits;
    uint64_t outline;
  } rows[] = {
      {0.024f, 16, 24, 0x967097e17014ab7bull, 0x52861c9b2de5fcd7ull},
      {0.05f, 33, 50, 0x805bb323d646aa33ull, 0x2f8377d1dd215cc7ull},
  };
  for (const Row& r : rows) {
    standin::FontParams params;
    params.transform = XFORML{r.scale, 0, 0, r.scale, 0, 0};
    FONTOBJ* font = standin::CreateFont(params);
    const GLYPHDATA* bits = Glyph(font, FO_GLYPHBITS, u'A');
    ASSERT_NE(bits, nullptr);
    const GLYPHBITS* gb = bits->gdf.pgb;
    ASSERT_NE(gb, nullptr);
    EXPECT_EQ(gb->sizlBitmap.cx, r.width);
    EXPECT_EQ(gb->sizlBitmap.cy, r.height);
    EXPECT_EQ(bits->fxD, r.width * 16);
    const GLYPHDATA* outline = Glyph(font, FO_PATHOBJ, u'A');
    ASSERT_NE(outline, nullptr);
    bool sawBezier = false;
    uint64_t outlineSum = OutlineChecksum(outline->gdf.ppo, &sawBezier);
    EXPECT_TRUE(sawBezier);
    EXPECT_EQ(BitsChecksum(gb), r.bits);
    EXPECT_EQ(outlineSum, r.outline);
    // The outline's bounds (28.4, relative to the glyph's position) enclose
    // the bits placed at ptlOrigin.
    RECTFX b;
    PATHOBJ_vGetBounds(outline->gdf.ppo, &b);
    EXPECT_LE(b.xLeft >> 4, gb->ptlOrigin.x);
    EXPECT_LE(b.yTop >> 4, gb->ptlOrigin.y);
    EXPECT_GE(b.xRight >> 4, gb->ptlOrigin.x + gb->sizlBitmap.cx);
    EXPECT_GE(b.yBottom >> 4, gb->ptlOrigin.y + gb->sizlBitmap.cy);
    // The same glyph again is the same record.
    EXPECT_EQ(Glyph(font, FO_GLYPHBITS, u'A'), bits);
    standin::DeleteFont(font);
  }
}

TEST(EngineFont, MetricsAndNames) {
  std::vector<std::u16string> names = {u"EUDC", u"___x", u"12345", u"外字"};
  for (int i = 0; i < 4; ++i) names.push_back(standin::kResidentFaceNames[i]);
  ULONG lastUniq = 0;
  for (const std::u16string& name : names) {
    standin::FontParams params;
    params.family = name;
    params.face = name + u" Face";
    params.unitsPerEm = 2048;
    params.ascender = 1800;
    params.descender = 248;
    params.aveWidth = 1000;
    params.maxWidth = 2000;
    params.weight = 700;
    params.charset = 128;
    params.pitchAndFamily = 0x11;
    params.defaultChar = 0x30FB;
    params.fsType = 0x4;
    params.fontType = FO_TYPE_TRUETYPE | FO_SIM_BOLD | FO_SIM_ITALIC;
    FONTOBJ* font = standin::CreateFont(params);
    ASSERT_NE(font, nullptr);
    EXPECT_NE(font->iUniq, 0u);
    EXPECT_NE(font->iUniq, lastUniq);
    lastUniq = font->iUniq;
    EXPECT_EQ(font->flFontType & (FO_SIM_BOLD | FO_SIM_ITALIC), FO_SIM_BOLD | FO_SIM_ITALIC);
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    ASSERT_NE(ifi, nullptr);
    const BYTE* base = reinterpret_cast<const BYTE*>(ifi);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(base + ifi->dpwszFamilyName)), name);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(base + ifi->dpwszFaceName)), name + u" Face");
    EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
    EXPECT_EQ(ifi->fwdWinAscender, 1800);
    EXPECT_EQ(ifi->fwdWinDescender, 248);
    EXPECT_EQ(ifi->fwdAveCharWidth, 1000);
    EXPECT_EQ(ifi->fwdMaxCharInc, 2000);
    EXPECT_EQ(ifi->usWinWeight, 700);
    EXPECT_EQ(ifi->jWinCharSet, 128);
    EXPECT_EQ(ifi->jWinPitchAndFamily, 0x11);
    EXPECT_EQ(ifi->wcDefaultChar, 0x30FB);
    EXPECT_EQ(ifi->fsType, 0x4);
    EXPECT_GE(ifi->cjThis, sizeof(IFIMETRICS));
    XFORML m;
    EXPECT_EQ(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font), &m), GX_SCALE);
    EXPECT_FLOAT_EQ(m.eM22, 0.024f);
    standin::DeleteFont(font);
  }
  standin::FontParams params;
  params.uniqueZero = true;
  FONTOBJ* uncached = standin::CreateFont(params);
  EXPECT_EQ(uncached->iUniq, 0u);
  standin::DeleteFont(uncached);
}

// The id counter starts again only when no font is live, so that no two
// live fonts share an id.
TEST(EngineFont, FontIdsRestartOnlyWithNoFontLive) {
  FONTOBJ* font = standin::CreateFont({});
  ASSERT_NE(font, nullptr);
  EXPECT_FALSE(standin::RestartFontIds());
  ULONG next = font->iUniq + 1;
  standin::DeleteFont(font);
  FONTOBJ* second = standin::CreateFont({});
  EXPECT_EQ(second->iUniq, next) << "the counter went on";
  standin::DeleteFont(second);
  EXPECT_TRUE(standin::RestartFontIds());
  FONTOBJ* third = standin::CreateFont({});
  EXPECT_EQ(third->iUniq, 1u);
  standin::DeleteFont(third);
}

TEST(EngineFont, GlyphWithoutBits) {
  standin::FontParams params;
  params.withoutBits = {u'B'};
  FONTOBJ* font = standin::CreateFont(params);
  HGLYPH b = u'B';
  PVOID data = &params;
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &b, &data), 0u);
  EXPECT_EQ(data, nullptr);
  EXPECT_NE(Glyph(font, FO_PATHOBJ, u'B'), nullptr);
  EXPECT_NE(Glyph(font, FO_GLYPHBITS, u'C'), nullptr);
  size_t paths = standin::LivePaths();
  standin::DeleteFont(font);
  EXPECT_EQ(standin::LivePaths(), paths - 1);  // the outline went with its font
}

TEST(EngineFont, RealFaceGivesItsMetricsGlyphsAndOutlines) {
  standin::FontParams params;
  params.face = params.family = u"DejaVu Sans";
  params.transform = XFORML{0.048f, 0, 0, 0.048f, 0, 0};  // an em of 48 pixels
  FONTOBJ* font = standin::CreateFont(params);
  ASSERT_NE(font, nullptr);
  standin::RealFaceMetrics face;
  ASSERT_TRUE(standin::RealFaceMetricsIn(params.unitsPerEm, &face));
  const IFIMETRICS* ifi = FONTOBJ_pifi(font);
  ASSERT_NE(ifi, nullptr);
  EXPECT_EQ(ifi->fwdWinAscender, face.ascender);
  EXPECT_EQ(ifi->fwdWinDescender, face.descender);
  EXPECT_EQ(ifi->fwdAveCharWidth, face.aveWidth);
  struct Row {
    const char* name;
    char16_t code;
  } rows[] = {{"a capital", u'H'}, {"a round letter", u'o'}, {"a blank", u' '}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const GLYPHDATA* bits = Glyph(font, FO_GLYPHBITS, r.code);
    ASSERT_NE(bits, nullptr);
    const LONG advance = std::lround(standin::RealFaceAdvance(r.code, params.unitsPerEm) * 0.048);
    EXPECT_EQ(bits->fxD, advance * 16);
    const GLYPHBITS* gb = bits->gdf.pgb;
    ASSERT_NE(gb, nullptr);
    standin::RealGlyph want;
    ASSERT_TRUE(standin::RenderRealGlyph(r.code, 48, 48, 0, true, &want));
    if (want.width == 0) {
      EXPECT_EQ(gb->sizlBitmap.cx, 1);
      EXPECT_EQ(gb->aj[0], 0);
    } else {
      EXPECT_EQ(gb->sizlBitmap.cx, want.width);
      EXPECT_EQ(gb->sizlBitmap.cy, want.height);
      EXPECT_EQ(gb->ptlOrigin.x, want.left);
      EXPECT_EQ(gb->ptlOrigin.y, -want.top);
      int differ = 0;
      for (LONG y = 0; y < want.height; ++y) {
        for (LONG x = 0; x < want.width; ++x) {
          bool on = (gb->aj[y * ((want.width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
          differ += on != (want.coverage[static_cast<size_t>(y) * want.width + x] != 0);
        }
      }
      EXPECT_EQ(differ, 0);
    }
    const GLYPHDATA* outline = Glyph(font, FO_PATHOBJ, r.code);
    ASSERT_NE(outline, nullptr);
    ASSERT_NE(outline->gdf.ppo, nullptr);
    if (want.width > 0) {
      // The outline's bounds (28.4, from the pen on the baseline) hold the
      // bits, give or take a pixel of rasterisation.
      RECTFX b;
      PATHOBJ_vGetBounds(outline->gdf.ppo, &b);
      EXPECT_LE(b.xLeft >> 4, gb->ptlOrigin.x + 1);
      EXPECT_LE(b.yTop >> 4, gb->ptlOrigin.y + 1);
      EXPECT_GE((b.xRight >> 4) + 1, gb->ptlOrigin.x + gb->sizlBitmap.cx - 1);
      EXPECT_GE((b.yBottom >> 4) + 1, gb->ptlOrigin.y + gb->sizlBitmap.cy - 1);
    }
  }
  standin::DeleteFont(font);
}

}  // namespace
