// The picture service, checked by the pixels it leaves:
// - a 4-bit picture keyed by its white first pixel, overlaid (flag 0x1) on
//   a red target without a window, is centred and leaves red where it is
//   white; the same picture in 8-bit run-length pixels, keyed by its
//   bottom-left pixel, too;
// - behind transparent parts: the themed page background only when every
//   condition holds (table), else the plain picture background colour;
// - a placement row of kind 3 sets the background colour for one drawing;
//   a row with a background picture and flag 0x1000 ANDs it in first;
// - the colour variant draws adjusted colours once;
// - a composition of two pictures reaches the window in one blit and
//   leaves no GDI object alive.
#include <gtest/gtest.h>

#include <string>

#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "standin/display.h"
#include "standin/loader.h"
#include "standin/world.h"
#include "support/ui_services_fixture.h"
#include "ui64/sheet/pictures.h"
#include "win/gdi.h"
#include "win/printdc.h"
#include "win/user.h"

namespace pictures_test {

inline constexpr char kPackageModule[] = "ZTAEC1US.DLL";

constexpr COLORREF Rgb(uint32_t rrggbb) {
  return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}
constexpr COLORREF kRed = Rgb(0xFF0000);
constexpr COLORREF kBlue = Rgb(0x0000FF);
constexpr COLORREF kGreen = Rgb(0x00C000);
constexpr COLORREF kWhite = Rgb(0xFFFFFF);

// Sample pictures of the shared module.
constexpr PictureName kWhiteKey4Bit = 6402;
constexpr PictureName kKeyColour8Bit = 6403;
constexpr PictureName kOnBackground = 6404;
constexpr PictureName kWhiteKeyRle8 = 6405;

class Pictures : public uiservices::UiServicesTest<kPackageModule> {
 protected:
  static void SetUpTestSuite() {
    UiServicesTest::SetUpTestSuite();
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEC1XX.DLL",
                                       standin::DriverFolder() + u"ZTAEC1XX.DLL"));
  }
  void SetUp() override {
    UiServicesTest::SetUp();
    for (int32_t& v : context_->work->pictures.adjust) v = 50;
    standin::SetProfileValue("theme_active", "0");
    standin::SetProfileValue("comctl32_version", "6.0");
    // The engine's reports are process-wide: each test sees only its own.
    standin::ClearGdiReports();
  }
  void TearDown() override {
    if (context_ != nullptr) context_->work->ui.paintDc = nullptr;
    if (target_ != nullptr) {
      SelectObject(target_, previous_);
      DeleteObject(bitmap_);
      DeleteDC(target_);
    }
    UiServicesTest::TearDown();
  }

  // A memory DC of 32 x 32 pixels of one colour, made the context's paint
  // DC so that the drawing DC of the pictures is this one.
  HDC Target(COLORREF colour) {
    target_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(GetDC(nullptr), 32, 32);
    previous_ = SelectObject(target_, bitmap_);
    RECT all = {0, 0, 32, 32};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(target_, &all, brush);
    DeleteObject(brush);
    context_->work->ui.paintDc = target_;
    return target_;
  }
  standin::Pixels Shown() const { return standin::BitmapPixels(bitmap_); }

  HDC target_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  const RECT kArea = {0, 0, 32, 32};
};

TEST_F(Pictures, WhiteKeyedPictureOverlaidAndCentredWithoutAWindow) {
  Target(kRed);
  DrawPreview(context_, nullptr, nullptr, nullptr, &kArea, kWhiteKey4Bit, kPictureOverlay, 0);
  standin::Pixels shown = Shown();
  // The 16 x 16 picture lands at (8, 8); its blue square at (12, 12) to
  // (19, 19); its white parts and everything around it stay red.
  EXPECT_EQ(shown.At(0, 0), kRed);
  EXPECT_EQ(shown.At(8, 8), kRed);
  EXPECT_EQ(shown.At(11, 11), kRed);
  EXPECT_EQ(shown.At(12, 12), kBlue);
  EXPECT_EQ(shown.At(19, 19), kBlue);
  EXPECT_EQ(shown.At(20, 20), kRed);
  EXPECT_EQ(shown.At(23, 23), kRed);
}

// The same picture in 8-bit run-length pixels: keyed by its bottom-left
// pixel, white, it is as transparent as the plain one.
TEST_F(Pictures, RunLengthPictureKeyedByItsBottomLeftPixel) {
  Target(kRed);
  DrawPreview(context_, nullptr, nullptr, nullptr, &kArea, kWhiteKeyRle8, kPictureOverlay, 0);
  standin::Pixels shown = Shown();
  EXPECT_EQ(shown.At(0, 0), kRed);
  EXPECT_EQ(shown.At(8, 8), kRed);
  EXPECT_EQ(shown.At(11, 11), kRed);
  EXPECT_EQ(shown.At(12, 12), kBlue);
  EXPECT_EQ(shown.At(19, 19), kBlue);
  EXPECT_EQ(shown.At(20, 20), kRed);
  EXPECT_EQ(shown.At(8, 23), kRed) << "the absolute run's white pixels";
}

TEST_F(Pictures, TransparentPartsShowTheThemedOrThePlainBackground) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // The control sits 8 pixels up and left of the page's client area, so
  // the themed page background leaves its first 8 rows and columns black.
  HWND page = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, u"Static", u"", WS_CHILD, -8, -8, 32, 32, page, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  DialogRecord dialog = {};
  dialog.window = page;
  ControlRecord control;
  control.window = child;
  struct Case {
    const char* name;
    const char* themeActive;
    const char* comctl;
    COLORREF background;
    int noTheme;
    uint32_t modal;
    bool themed;
  } cases[] = {
      {"every condition", "1", "6.0", face, 0, 0, true},
      {"themes off", "0", "6.0", face, 0, 0, false},
      {"another background colour", "1", "6.0", kGreen, 0, 0, false},
      {"no-theme flag", "1", "6.0", face, 1, 0, false},
      {"common controls 5.99", "1", "5.99", face, 0, 0, false},
      {"a modal dialog", "1", "6.0", face, 0, 1, false},
  };
  HDC target = Target(kRed);
  for (const Case& c : cases) {
    RECT all = {0, 0, 32, 32};
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(target, &all, red);
    DeleteObject(red);
    standin::SetProfileValue("theme_active", c.themeActive);
    standin::SetProfileValue("comctl32_version", c.comctl);
    context_->work->pictures.backgroundColor = c.background;
    dialog.state = c.modal;
    ComposePreview(context_, &dialog, &control, target, &kArea, 8, 8, kWhiteKey4Bit, 0, c.noTheme);
    standin::Pixels shown = Shown();
    EXPECT_EQ(shown.At(0, 0), c.themed ? 0u : c.background) << c.name;
    EXPECT_EQ(shown.At(9, 9), c.background) << c.name;
    EXPECT_EQ(shown.At(12, 12), kBlue) << c.name;
    EXPECT_EQ(standin::OpenThemes(), 0u) << c.name;
  }
  DestroyWindow(page);
}

TEST_F(Pictures, PlacementRowsSetTheBackgroundColourAndPicture) {
  // 6403's row sets the background colour (light yellow) for this drawing
  // only; its default key colour is transparent.
  Target(kRed);
  context_->work->pictures.backgroundColor = kGreen;
  DrawPreview(context_, nullptr, nullptr, nullptr, &kArea, kKeyColour8Bit, 0, 1);
  standin::Pixels shown = Shown();
  EXPECT_EQ(shown.At(0, 0), 0x00C0FFFFu);
  EXPECT_EQ(shown.At(16, 16), kGreen);  // the picture's green square
  EXPECT_EQ(context_->work->pictures.backgroundColor, kGreen);

  // 6404 is drawn over its background picture 6229 (32 x 32, 0x20A0A0 in
  // a black frame): the background ANDed into the white target, then the
  // white bar (rows 14 to 17 of the target) ORed over it.
  Target(kWhite);
  DrawPreview(context_, nullptr, nullptr, nullptr, &kArea, kOnBackground, 0, 1);
  shown = Shown();
  EXPECT_EQ(shown.At(0, 0), 0u);
  EXPECT_EQ(shown.At(10, 10), Rgb(0x20A0A0));
  EXPECT_EQ(shown.At(10, 15), kWhite);
  EXPECT_EQ(shown.At(10, 18), Rgb(0x20A0A0));
}

TEST_F(Pictures, TheColourVariantIsDrawnOnce) {
  SetItemValue(context_, kItemMachineTypeColor, 1);  // a colour machine: no grey
  Target(kRed);
  context_->work->pictures.adjust[1] = 100;  // contrast: 0xC0 -> 217, 0 -> 0
  context_->work->pictures.colourVariant = 1;
  DrawPreview(context_, nullptr, nullptr, nullptr, &kArea, kKeyColour8Bit, kPictureFill, 0);
  EXPECT_EQ(context_->work->pictures.colourVariant, 0);
  standin::Pixels shown = Shown();
  // Within its own size (16 x 16), centred on it without a window: the
  // picture from (8, 8), its green square from (12, 12); the key and the
  // rest stay red.
  EXPECT_EQ(shown.At(0, 0), kRed);
  EXPECT_EQ(shown.At(9, 9), kRed);
  EXPECT_EQ(shown.At(13, 13), Rgb(0x00D900));
  EXPECT_EQ(shown.At(20, 20), kRed);
}

TEST_F(Pictures, ACompositionReachesTheWindowInOneBlit) {
  // Only this drawing's reports count (an earlier test may leave its own).
  standin::ClearGdiReports();
  HWND window =
      CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  HDC dc = GetDC(window);
  RECT all = {0, 0, 32, 32};
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(window, dc);
  size_t live = standin::LiveGdiObjects();

  BeginPreviewBuffer(context_);
  DrawPreview(context_, nullptr, nullptr, window, nullptr, kWhiteKey4Bit, kPictureOverlay, 0);
  DrawPreview(context_, nullptr, nullptr, window, nullptr, kWhiteKey4Bit,
              kPictureOverlay | kPictureCentre | kPictureMiddle, 0);
  EXPECT_EQ(standin::WindowClientPixels(window).At(4, 4), kRed);  // nothing shown yet
  EndPreviewBuffer(context_, window, nullptr);

  standin::Pixels shown = standin::WindowClientPixels(window);
  EXPECT_EQ(shown.At(4, 4), kBlue);    // the first picture at the origin
  EXPECT_EQ(shown.At(12, 12), kBlue);  // the second centred: (8, 8) + (4, 4)
  EXPECT_EQ(shown.At(0, 0), kRed);
  EXPECT_EQ(shown.At(31, 31), kRed);
  EXPECT_EQ(context_->work->pictures.compositionDc, nullptr);
  EXPECT_EQ(standin::LiveGdiObjects(), live);
  std::vector<std::string> reports = standin::GdiReports();
  EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.front());
  DestroyWindow(window);
}

TEST_F(Pictures, AFillDrawnPictureSetsTheCompositionsSize) {
  SetItemValue(context_, kItemMachineTypeColor, 1);
  context_->work->pictures.adjust[1] = 100;  // contrast: 0xC0 -> 217, 0xCC -> 233, 0x33 -> 20
  HWND window =
      CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  BeginPreviewBuffer(context_);
  DrawPreview(context_, nullptr, nullptr, window, nullptr, kKeyColour8Bit, kPictureFill, 0);
  EXPECT_EQ(context_->work->pictures.ownSize, 1);
  EXPECT_EQ(context_->work->pictures.ownWidth, 16);
  EndPreviewBuffer(context_, window, nullptr);
  // The 16 x 16 picture, opaque and adjusted, stretched over the window.
  standin::Pixels shown = standin::WindowClientPixels(window);
  EXPECT_EQ(shown.At(0, 0), Rgb(0xE90014));
  EXPECT_EQ(shown.At(9, 9), Rgb(0x00D900));
  EXPECT_EQ(shown.At(23, 23), Rgb(0x00D900));
  EXPECT_EQ(shown.At(24, 24), Rgb(0xE90014));
  EXPECT_EQ(context_->work->pictures.ownSize, 0);
  DestroyWindow(window);
}

}  // namespace pictures_test
