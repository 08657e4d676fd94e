// Clip objects. Groups:
// - Complexity, bounds and enumeration: a three-rectangle region comes out
//   one rectangle a call through a 20-byte buffer (TRUE, TRUE, FALSE) and
//   all at once through a larger one; a limit below the count answers
//   0xFFFFFFFF; a buffer without room for a rectangle ends the enumeration.
// - Ids: identical rectangles on one page keep their iUniq, another list
//   or another page gets a new one, and 0 is given on request.
// - Path form: one closed four-line subpath per rectangle, so 1,251
//   rectangles make 5,004 curves; EngDeletePath frees it and a second
//   delete is reported.
#include <gtest/gtest.h>

#include <vector>

#include "standin/engine.h"
#include "win/ddi.h"

namespace {

const std::vector<RECTL> kThree = {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 10, 30}};

bool SameRect(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(EngineClip, ComplexityBoundsAndEnumeration) {
  CLIPOBJ* none = standin::CreateClip({});
  CLIPOBJ* one = standin::CreateClip({{30, 40, 10, 20}});  // put in order
  CLIPOBJ* three = standin::CreateClip(kThree);
  EXPECT_EQ(none->iDComplexity, DC_TRIVIAL);
  EXPECT_EQ(one->iDComplexity, DC_RECT);
  EXPECT_TRUE(SameRect(one->rclBounds, RECTL{10, 20, 30, 40}));
  EXPECT_EQ(three->iDComplexity, DC_COMPLEX);
  EXPECT_TRUE(SameRect(three->rclBounds, RECTL{0, 0, 30, 30}));

  ASSERT_EQ(CLIPOBJ_cEnumStart(three, TRUE, CT_RECTANGLES, CD_ANY, 0), 3u);
  ENUMRECTS small;
  for (size_t i = 0; i < 3; ++i) {
    BOOL more = CLIPOBJ_bEnum(three, sizeof(small), reinterpret_cast<ULONG*>(&small));
    EXPECT_EQ(more, i < 2 ? TRUE : FALSE) << i;
    ASSERT_EQ(small.c, 1u);
    EXPECT_TRUE(SameRect(small.arcl[0], kThree[i])) << i;
  }
  struct {
    ULONG c;
    RECTL r[8];
  } big;
  CLIPOBJ_cEnumStart(three, TRUE, CT_RECTANGLES, CD_ANY, 0);
  EXPECT_FALSE(CLIPOBJ_bEnum(three, sizeof(big), reinterpret_cast<ULONG*>(&big)));
  ASSERT_EQ(big.c, 3u);
  EXPECT_TRUE(SameRect(big.r[2], kThree[2]));

  // Sorted for a direction; a limit below the count.
  CLIPOBJ_cEnumStart(three, TRUE, CT_RECTANGLES, CD_LEFTDOWN, 0);
  CLIPOBJ_bEnum(three, sizeof(big), reinterpret_cast<ULONG*>(&big));
  EXPECT_TRUE(SameRect(big.r[0], kThree[1]));
  EXPECT_EQ(CLIPOBJ_cEnumStart(three, TRUE, CT_RECTANGLES, CD_ANY, 2), 0xFFFFFFFFu);
  ULONG tiny[2] = {7, 7};
  EXPECT_FALSE(CLIPOBJ_bEnum(three, sizeof(tiny), tiny));
  EXPECT_EQ(tiny[0], 0u);

  CLIPOBJ_cEnumStart(one, TRUE, CT_RECTANGLES, CD_ANY, 0);
  EXPECT_FALSE(CLIPOBJ_bEnum(one, sizeof(small), reinterpret_cast<ULONG*>(&small)));
  EXPECT_TRUE(SameRect(small.arcl[0], RECTL{10, 20, 30, 40}));
  standin::DeleteClip(none);
  standin::DeleteClip(one);
  standin::DeleteClip(three);
}

TEST(EngineClip, IdsPerPage) {
  standin::NewClipPage();
  CLIPOBJ* a = standin::CreateClip(kThree);
  CLIPOBJ* b = standin::CreateClip(kThree);
  CLIPOBJ* other = standin::CreateClip({{0, 0, 5, 5}, {6, 6, 9, 9}});
  CLIPOBJ* zero = standin::CreateClip(kThree, true);
  EXPECT_NE(a->iUniq, 0u);
  EXPECT_EQ(a->iUniq, b->iUniq);
  EXPECT_NE(other->iUniq, a->iUniq);
  EXPECT_EQ(zero->iUniq, 0u);
  standin::NewClipPage();
  CLIPOBJ* nextPage = standin::CreateClip(kThree);
  EXPECT_NE(nextPage->iUniq, a->iUniq);
  EXPECT_NE(nextPage->iUniq, 0u);
  for (CLIPOBJ* c : {a, b, other, zero, nextPage}) standin::DeleteClip(c);
}

TEST(EngineClip, PathOfTheRectangles) {
  std::vector<RECTL> rects;
  for (LONG i = 0; i < 1251; ++i) rects.push_back(RECTL{2 * i, i % 7, 2 * i + 1, i % 7 + 3});
  CLIPOBJ* clip = standin::CreateClip(rects);
  size_t paths = standin::LivePaths();
  PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->cCurves, 5004u);
  EXPECT_EQ(standin::LivePaths(), paths + 1);

  PATHOBJ_vEnumStart(path);
  PATHDATA pd;
  size_t subpaths = 0;
  BOOL more = TRUE;
  while (more) {
    more = PATHOBJ_bEnum(path, &pd);
    ASSERT_EQ(pd.flags, PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE) << subpaths;
    ASSERT_EQ(pd.count, 4u);
    if (subpaths == 1) {
      // Rectangle 1 is (2, 1) - (3, 4): corners clockwise from the top-left, in 28.4.
      const POINTFIX corners[4] = {{32, 16}, {48, 16}, {48, 64}, {32, 64}};
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(pd.pptfx[k].x, corners[k].x) << k;
        EXPECT_EQ(pd.pptfx[k].y, corners[k].y) << k;
      }
    }
    ++subpaths;
  }
  EXPECT_EQ(subpaths, 1251u);

  standin::ClearEngineMisuses();
  EngDeletePath(path);
  EXPECT_EQ(standin::LivePaths(), paths);
  EngDeletePath(path);
  ASSERT_EQ(standin::EngineMisuses().size(), 1u);
  EXPECT_EQ(standin::EngineMisuses()[0].what, "path already deleted");
  standin::ClearEngineMisuses();
  standin::DeleteClip(clip);
}

}  // namespace
