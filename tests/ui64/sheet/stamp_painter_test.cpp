// The stamp and copy-protection samples, checked by the pixels they leave
// on a page picture held open as the composition and by the text calls
// they make (the stand-in font: cell height H, width (H + 1) / 2):
// - the stamp off, or another control than 2931 and 2943 for the pattern,
//   leaves the page as it was;
// - a transparent text in red at density 100 turns text pixels of a white
//   page red and nothing else; on a palette display an inexact colour is
//   still exact, opaque or transparent (table);
// - a 90-degree text's block is as wide as the upright one is high; a
//   circled stamp stays square at 30 degrees; tiles are one pixel apart;
// - scales that divide by zero draw nothing and copy the background back
//   (table);
// - the swatch is filled with its colour; reverse with repeat lays upright
//   rows from the left and reversed rows from the right, starting upright;
// - the rotation tables, colour and position codes;
// - through the picture item: notification 7 of a drawn page picture
//   reaches the edit module, whose answer paints the stamp (red pixels in
//   the window, none with the stamp off) and the copy-protection swatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "context/context.h"
#include "description/description_layout.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "standin/display.h"
#include "standin/world.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/features/edit_tab.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/picture_items.h"
#include "ui64/sheet/stamp_painter.h"
#include "win/gdi.h"
#include "win/printdc.h"

namespace stamp_painter_test {

constexpr COLORREF Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
constexpr COLORREF kWhite = Rgb(255, 255, 255);
constexpr COLORREF kRed = Rgb(255, 0, 0);
constexpr LONG kPageWidth = 80;
constexpr LONG kPageHeight = 100;

// The stamp items of the sample's page picture, in block order.
enum : uint16_t {
  kText = 950,
  kFont = 966,
  kStyle = 972,
  kEffect = 959,
  kColour = 968,
  kDensity = 958,
  kAngle = 965,
  kSize = 967,
  kPicture = 951,
  kPictureSize = 973,
  kPosition = 960,
  kTiling = 961,
  kOpaque = 956,
  kPage = 962,
};
constexpr uint16_t kTopLeft = 99;

class StampPainter : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    page_ = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(screen, kPageWidth, kPageHeight);
    ReleaseDC(nullptr, screen);
    previous_ = SelectObject(page_, bitmap_);
    Fill(kWhite);
    PictureUiState& pictures = context_->work->pictures;
    pictures.compositionOpen = 1;
    pictures.compositionDc = page_;
    control_.controlId = 2039;
    control_.extra = block_;
    // A text stamp "AB" of 72 points on letter paper at 600 dpi: a cell of
    // 50 / 8 = 6 pixels.
    Set(kItemFuncSelectWaterMark, 1);
    Set(kItemWmKind, 1);
    Set(kItemDstPaperLengthDot, 6600);
    Set(kItemDstPaperWidthDot, 5100);
    Set(kItemDstResolutionW, 600);
    Text(kText, u"AB");
    Text(kFont, u"Standin Sans");
    Set(kSize, 72);
    Set(kColour, 1);
    Set(kDensity, 100);
    Set(kPosition, kTopLeft);
    for (uint16_t id : {kStyle, kEffect, kAngle, kTiling, kOpaque}) Set(id, 0);
  }
  void TearDown() override {
    standin::SetProfileValue("palette_display", "0");
    PictureUiState& pictures = context_->work->pictures;
    pictures.compositionOpen = 0;
    pictures.compositionDc = nullptr;
    SelectObject(page_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(page_);
    DialogEngineTest::TearDown();
  }

  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  void Text(uint16_t id, const char16_t* text) { SetItemString(context_, FindItem(context_, id), text); }
  void Fill(COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all = {0, 0, kPageWidth, kPageHeight};
    FillRect(page_, &all, brush);
    DeleteObject(brush);
  }
  standin::Pixels Page() const { return standin::BitmapPixels(bitmap_); }
  int Stamp() { return DrawStampSample(context_, &control_, 50, 69, nullptr, &kArea); }
  int Pattern(uint16_t id) {
    control_.controlId = id;
    return DrawCopyProtectSample(context_, &control_, 50, 69, nullptr, &kArea);
  }
  // The bounding box of the pixels of a colour; empty when none.
  RECT BoxOf(COLORREF colour) const {
    standin::Pixels p = Page();
    RECT box = {kPageWidth, kPageHeight, 0, 0};
    for (LONG y = 0; y < p.height; ++y) {
      for (LONG x = 0; x < p.width; ++x) {
        if (p.At(x, y) != colour) continue;
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
      }
    }
    return box.right > box.left ? box : RECT{};
  }
  // The colours on the page other than white, once each.
  std::vector<COLORREF> ColoursBesidesWhite() const {
    std::vector<COLORREF> seen;
    for (COLORREF c : Page().colors) {
      if (c != kWhite && std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
    return seen;
  }

  const RECT kArea = {0, 0, kPageWidth, kPageHeight};
  uint16_t block_[15] = {kExtraBlockStampSample, kText, kFont, kStyle, kEffect, kColour, kDensity, kAngle,
                         kSize, kPicture, kPictureSize, kPosition, kTiling, kOpaque, kPage};
  ControlRecord control_;
  HDC page_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

TEST_F(StampPainter, StampOffLeavesThePage) {
  Fill(Rgb(10, 20, 30));
  std::vector<COLORREF> before = Page().colors;
  Set(kItemFuncSelectWaterMark, 0);
  EXPECT_EQ(Stamp(), 0);
  EXPECT_EQ(Page().colors, before);
  Set(kItemFuncSelectWaterMark, 1);
  control_.extra = nullptr;
  EXPECT_EQ(Stamp(), 0) << "no stamp block";
  EXPECT_EQ(Page().colors, before);
}

TEST_F(StampPainter, TransparentRedTextOnlyTurnsTextPixelsRed) {
  EXPECT_NE(Stamp(), 0);
  EXPECT_EQ(ColoursBesidesWhite(), std::vector<COLORREF>{kRed});
  RECT box = BoxOf(kRed);
  // The sample's top-left corner is (40 - 24 - 1, 50 - 33 - 2); the text
  // starts one pixel right and five down of its block.
  EXPECT_EQ(box.left, 15 + 1);
  EXPECT_EQ(box.top, 15 + 5);
}

TEST_F(StampPainter, ColourStaysExactOnAPaletteDisplay) {
  standin::SetProfileValue("palette_display", "1");
  // Density 50: grey level 128 (MulDiv rounds), which the palette has no
  // step for.
  Set(kDensity, 50);
  const COLORREF pink = Rgb(255, 128, 128);
  ASSERT_NE(GetNearestColor(page_, pink), pink);
  for (int opaque : {0, 1}) {
    Fill(kWhite);
    Set(kOpaque, static_cast<ULONG_PTR>(opaque));
    EXPECT_NE(Stamp(), 0);
    EXPECT_EQ(ColoursBesidesWhite(), std::vector<COLORREF>{pink}) << "opaque " << opaque;
  }
}

TEST_F(StampPainter, TurnedTextBlockSwapsItsSides) {
  Stamp();
  RECT upright = BoxOf(kRed);
  Fill(kWhite);
  Set(kAngle, 90);
  Stamp();
  RECT turned = BoxOf(kRed);
  ASSERT_NE(turned.right, 0);
  EXPECT_EQ(turned.right - turned.left, upright.bottom - upright.top);
  EXPECT_EQ(turned.bottom - turned.top, upright.right - upright.left);
}

TEST_F(StampPainter, CircleStaysSquareWhenTurned) {
  Set(kEffect, 2);
  Set(kAngle, 30);
  Set(kText, 0);
  Text(kText, u"ABCD");
  Stamp();
  RECT box = BoxOf(kRed);
  ASSERT_NE(box.right, 0);
  EXPECT_EQ(box.right - box.left, box.bottom - box.top);
}

TEST_F(StampPainter, TilesAreOnePixelApart) {
  Set(kTiling, 1);
  standin::ClearTextJournal();
  Stamp();
  std::vector<POINT> at;
  for (const standin::TextDrawn& t : standin::TextJournal()) {
    if (t.text == u"AB") at.push_back(t.position);
  }
  // "AB": 6 pixels wide and high, a block of 8 x 16; 48 x 67 pixels hold
  // 6 columns and 4 rows.
  ASSERT_EQ(at.size(), 24u);
  EXPECT_EQ(at[1].x - at[0].x, 8 + 1);
  EXPECT_EQ(at[1].y, at[0].y);
  EXPECT_EQ(at[6].y - at[0].y, 16 + 1);
  EXPECT_EQ(at[6].x, at[0].x);
}

TEST_F(StampPainter, PictureStampScaledFromItsFile) {
  standin::Pixels blue;
  blue.width = 100;
  blue.height = 50;
  blue.colors.assign(100 * 50, Rgb(0, 0, 255));
  ASSERT_TRUE(standin::SaveBmp(blue, standin::HostPathOf(u"C:\\stamp.bmp")));
  Set(kItemWmKind, 2);
  Text(kPicture, u"C:\\stamp.bmp");
  Set(kPictureSize, 100);
  EXPECT_NE(Stamp(), 0);
  // 100 x 50 pixels at 100 % and 600 dpi on a short side of 5100 dots:
  // (100 x 6 x 50) / 5100 = 5 by (50 x 6 x 50) / 5100 = 2, at the sample's
  // top-left corner (15, 15).
  RECT box = BoxOf(Rgb(0, 0, 255));
  EXPECT_EQ(box.left, 15);
  EXPECT_EQ(box.top, 15);
  EXPECT_EQ(box.right - box.left, 5);
  EXPECT_EQ(box.bottom - box.top, 2);

  Fill(kWhite);
  Text(kPicture, u"C:\\missing.bmp");
  EXPECT_NE(Stamp(), 0);
  EXPECT_EQ(ColoursBesidesWhite(), std::vector<COLORREF>{}) << "a file that cannot be loaded draws nothing";
}

TEST_F(StampPainter, UnscalablePaperDrawsNothingAndKeepsThePage) {
  struct Case {
    const char* name;
    ULONG_PTR length;
    ULONG_PTR width;
    ULONG_PTR resolution;
  };
  const Case cases[] = {
      {"paper of no size", 0, 0, 600},
      {"short side under an inch of dots", 600, 300, 600},
      {"resolution 0", 6600, 5100, 0},
  };
  // A picture stamp that would show, for kind 2.
  standin::Pixels blue;
  blue.width = 100;
  blue.height = 100;
  blue.colors.assign(100 * 100, Rgb(0, 0, 255));
  ASSERT_TRUE(standin::SaveBmp(blue, standin::HostPathOf(u"C:\\stamp.bmp")));
  Text(kPicture, u"C:\\stamp.bmp");
  Set(kPictureSize, 100);
  for (const Case& c : cases) {
    for (ULONG_PTR kind : {1, 2}) {
      Fill(Rgb(200, 200, 200));
      std::vector<COLORREF> before = Page().colors;
      Set(kItemWmKind, kind);
      Set(kItemDstPaperLengthDot, c.length);
      Set(kItemDstPaperWidthDot, c.width);
      Set(kItemDstResolutionW, c.resolution);
      EXPECT_NE(Stamp(), 0) << c.name;
      EXPECT_EQ(Page().colors, before) << c.name << ", kind " << kind;
    }
  }
}

TEST_F(StampPainter, CopyProtectSwatchAndOtherControls) {
  Set(kItemCopyProtect, 1);
  Set(kItemCopyProtectColor, 2);
  SetOptionById(context_, kItemCopyProtectDensity, 5);
  std::vector<COLORREF> before = Page().colors;
  EXPECT_EQ(Pattern(2039), 0);
  EXPECT_EQ(Page().colors, before) << "any other control returns at once";

  EXPECT_NE(Pattern(kControlCopyProtectSwatch), 0);
  RECT box = BoxOf(Rgb(0, 255, 0));
  EXPECT_EQ(box.right - box.left, 48);
  EXPECT_EQ(box.bottom - box.top, 67);

  Set(kItemCopyProtect, 0);
  Fill(kWhite);
  EXPECT_EQ(Pattern(kControlCopyProtectSwatch), 0);
  EXPECT_EQ(ColoursBesidesWhite(), std::vector<COLORREF>{});
}

TEST_F(StampPainter, ReversedRepeatAlternatesStartingUpright) {
  Set(kItemCopyProtect, 1);
  Set(kItemCopyProtectColor, 1);
  Text(kItemCopyProtectChar, u"AB");
  Text(kItemCopyProtectFontName, u"Standin Sans");
  Set(kItemCopyProtectFontPoint, 72);
  Set(kItemCopyProtectAngle, 0);
  Set(kItemCopyProtectRepeat, 1);
  Set(kItemCopyProtectReverse, 1);
  Set(kItemCopyProtectLinePitch, 0);
  standin::ClearTextJournal();
  EXPECT_NE(Pattern(kControlCopyProtectPattern), 0);
  std::vector<POINT> at;
  for (const standin::TextDrawn& t : standin::TextJournal()) {
    if (t.text == u"AB") at.push_back(t.position);
  }
  ASSERT_GE(at.size(), 4u);
  // Row 1 (y 0) from the left rightwards; row 2 from the right edge (48)
  // leftwards.
  EXPECT_EQ(at[0].x, 0);
  EXPECT_GT(at[1].x, at[0].x);
  auto secondRow = std::find_if(at.begin(), at.end(), [&](POINT p) { return p.y != at[0].y; });
  ASSERT_NE(secondRow, at.end());
  EXPECT_EQ(secondRow->x, 48);
  EXPECT_LT((secondRow + 1)->x, secondRow->x);
}

TEST_F(StampPainter, PictureItemsReachThePaintersThroughTheEditModule) {
  ASSERT_EQ(ModuleRow(1).notify, EditNotify) << "the edit module answers notification 7";
  // The page picture draws on a preview composition of its own.
  PictureUiState& pictures = context_->work->pictures;
  pictures.compositionOpen = 0;
  pictures.compositionDc = nullptr;
  // One upright page picture (list A) as the node's only option.
  alignas(8) uint8_t node[kItemNodeSize] = {};
  alignas(8) uint8_t option[kOptionSizePick] = {};
  StoreU16(node, kNodeUiType, kUiPickOne);
  StoreU64(option, kOptCode, GetUprightStampPictures()[0]);
  StoreLink(node, kNodeOptions, option);
  control_.node = node;
  control_.controlType = 2;
  control_.window = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, kPageWidth, kPageHeight,
                                    Frame(), nullptr, nullptr, nullptr);
  DialogRecord dialog = {};
  dialog.window = Frame();
  auto drawn = [&]() {
    DrawPictureItem(context_, &dialog, &control_, nullptr, nullptr);
    return standin::WindowClientPixels(control_.window).colors;
  };

  // The text stamp "AB" in red over the page picture, and the picture
  // alone with the stamp off.
  std::vector<COLORREF> stamped = drawn();
  Set(kItemFuncSelectWaterMark, 0);
  std::vector<COLORREF> plain = drawn();
  EXPECT_NE(stamped, plain) << "the edit module's answer painted the stamp";
  EXPECT_EQ(drawn(), plain);

  // The copy-protection swatch, through the same answer.
  control_.controlId = kControlCopyProtectSwatch;
  control_.extra = nullptr;
  plain = drawn();
  Set(kItemCopyProtect, 1);
  Set(kItemCopyProtectColor, 2);
  SetOptionById(context_, kItemCopyProtectDensity, 5);
  std::vector<COLORREF> swatch = drawn();
  EXPECT_NE(swatch, plain);
  EXPECT_NE(std::find(swatch.begin(), swatch.end(), Rgb(0, 255, 0)), swatch.end()) << "filled with its colour";
  DestroyWindow(control_.window);
}

TEST(StampGeometry, TablesCodesAndPositions) {
  EXPECT_EQ(TurnPoint({10, 0}, 90).x, 0);
  EXPECT_EQ(TurnPoint({10, 0}, 90).y, 10);
  EXPECT_EQ(TurnPoint({100, 0}, 30).x, 87) << "cosine 30 rounds to 87";
  EXPECT_EQ(TurnPoint({100, 0}, 30).y, 50);
  EXPECT_EQ(TurnPoint({100, 0}, 45).x, 71) << "rounded to nearest, not cut";
  EXPECT_EQ(TableAngleOf(900), 270);
  EXPECT_EQ(TableAngleOf(0), 0);
  EXPECT_EQ(TableAngleOf(3590), 1);

  struct ColourCase {
    uint32_t code;
    int level;
    COLORREF expected;
  };
  const ColourCase colours[] = {
      {1, 0, Rgb(255, 0, 0)},     {2, 0, Rgb(0, 255, 0)},       {3, 0, Rgb(0, 0, 255)},
      {4, 10, Rgb(10, 255, 255)}, {5, 10, Rgb(255, 10, 255)},   {6, 10, Rgb(255, 255, 10)},
      {7, 64, Rgb(64, 64, 64)},   {0, 128, Rgb(128, 128, 128)},
  };
  for (const ColourCase& c : colours) EXPECT_EQ(SampleColour(c.code, c.level), c.expected) << c.code;

  struct PositionCase {
    uint32_t code;
    POINT expected;
  };
  const PositionCase positions[] = {{0, {15, 20}}, {2, {15, 0}},   {4, {30, 0}},  {8, {0, 40}},
                                    {16, {15, 40}}, {32, {30, 40}}, {64, {0, 0}}};
  for (const PositionCase& c : positions) {
    POINT p = SamplePosition(c.code, 50, 70, 20, 30);
    EXPECT_EQ(p.x, c.expected.x) << c.code;
    EXPECT_EQ(p.y, c.expected.y) << c.code;
  }
}

}  // namespace stamp_painter_test
