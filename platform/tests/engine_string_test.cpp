// String objects. Groups:
// - Positions: a proportional string steps by each glyph's advance, a
//   fixed-pitch one by ulCharInc with SO_FLAG_DEFAULT_PLACEMENT, a reversed
//   one backwards, a vertical one along y; the background rectangle holds
//   every glyph's cell; flAccel and pwszOrg as given.
// - Enumeration: without positions in the record, batches of 2 yield every
//   glyph once, in order, TRUE until the last batch; a restart begins
//   again; with positions the whole string comes in one batch.
#include <gtest/gtest.h>

#include <vector>

#include "standin/engine.h"
#include "win/ddi.h"

namespace {

std::vector<LONG> Xs(const STROBJ* s) {
  std::vector<LONG> xs;
  for (ULONG i = 0; i < s->cGlyphs; ++i) xs.push_back(s->pgp[i].ptl.x);
  return xs;
}

TEST(EngineString, PositionsFromAdvances) {
  // At 0.024 pixels a unit: 'A' 666 units -> 16 pixels, 'B' 333 -> 8,
  // ' ' 666 -> 16, 'C' 500 -> 12; ascent 19, height 24.
  standin::FontParams proportional;
  FONTOBJ* font = standin::CreateFont(proportional);
  STROBJ* s = standin::CreateString(font, u"AB C", POINTL{100, 50});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->cGlyphs, 4u);
  EXPECT_EQ(Xs(s), (std::vector<LONG>{100, 116, 124, 140}));
  EXPECT_EQ(s->pgp[2].ptl.y, 50);
  EXPECT_EQ(s->pgp[1].hg, static_cast<HGLYPH>(u'B'));
  EXPECT_EQ(s->flAccel, SO_HORIZONTAL);
  EXPECT_EQ(s->ulCharInc, 0u);
  EXPECT_EQ(s->rclBkGround.left, 100);
  EXPECT_EQ(s->rclBkGround.right, 152);
  EXPECT_EQ(s->rclBkGround.top, 31);
  EXPECT_EQ(s->rclBkGround.bottom, 55);
  EXPECT_EQ(std::u16string(s->pwszOrg, s->cGlyphs), u"AB C");
  standin::DeleteString(s);

  standin::StringParams reversed;
  reversed.reversed = true;
  s = standin::CreateString(font, u"AB C", POINTL{100, 50}, reversed);
  EXPECT_EQ(Xs(s), (std::vector<LONG>{100, 84, 76, 60}));
  EXPECT_EQ(s->flAccel, SO_HORIZONTAL | SO_REVERSED);
  EXPECT_EQ(s->rclBkGround.left, 60);
  standin::DeleteString(s);

  standin::StringParams vertical;
  vertical.vertical = true;
  vertical.glyphIndex = true;
  s = standin::CreateString(font, u"AB", POINTL{10, 10}, vertical);
  EXPECT_EQ(s->pgp[1].ptl.x, 10);
  EXPECT_EQ(s->pgp[1].ptl.y, 26);
  EXPECT_EQ(s->flAccel, SO_VERTICAL | SO_GLYPHINDEX_TEXTOUT);
  standin::DeleteString(s);
  standin::DeleteFont(font);

  standin::FontParams fixed;
  fixed.fixedPitch = true;
  font = standin::CreateFont(fixed);
  s = standin::CreateString(font, u"AB C", POINTL{100, 50});
  EXPECT_EQ(s->ulCharInc, 12u);
  EXPECT_EQ(s->flAccel, SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT);
  EXPECT_EQ(Xs(s), (std::vector<LONG>{100, 112, 124, 136}));
  standin::DeleteString(s);
  standin::DeleteFont(font);
}

TEST(EngineString, EnumerationInBatches) {
  FONTOBJ* font = standin::CreateFont(standin::FontParams{});
  standin::StringParams params;
  params.givePositions = false;
  params.batchSize = 2;
  STROBJ* s = standin::CreateString(font, u"Hello", POINTL{0, 20}, params);
  EXPECT_EQ(s->pgp, nullptr);
  for (int round = 0; round < 2; ++round) {
    STROBJ_vEnumStart(s);
    std::u16string seen;
    std::vector<BOOL> answers;
    std::vector<ULONG> sizes;
    BOOL more = TRUE;
    while (more) {
      ULONG count = 0;
      GLYPHPOS* pos = nullptr;
      more = STROBJ_bEnum(s, &count, &pos);
      answers.push_back(more);
      sizes.push_back(count);
      for (ULONG i = 0; i < count; ++i) seen += static_cast<char16_t>(pos[i].hg);
    }
    EXPECT_EQ(seen, u"Hello") << round;
    EXPECT_EQ(sizes, (std::vector<ULONG>{2, 2, 1})) << round;
    EXPECT_EQ(answers, (std::vector<BOOL>{TRUE, TRUE, FALSE})) << round;
  }
  standin::DeleteString(s);

  STROBJ* whole = standin::CreateString(font, u"Hello", POINTL{0, 20});
  ULONG count = 0;
  GLYPHPOS* pos = nullptr;
  EXPECT_FALSE(STROBJ_bEnum(whole, &count, &pos));
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(pos, whole->pgp);
  standin::DeleteString(whole);
  standin::DeleteFont(font);
}

}  // namespace
