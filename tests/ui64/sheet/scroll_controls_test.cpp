// Scroll bars, step bars and sliders on hand-made controls of the sample
// context (real bar windows and setting items, no description node unless
// a case needs a range):
// - Vertical bars: -100..100 without a record; the up arrow raises the
//   item and the shown position by one.
// - Horizontal bars: each scroll code's step, Home and End moving by one,
//   positions clamped into the range.
// - Step bars: a mirrored bar shows maximum less the value and its right
//   arrow lowers the value; the thumb is drawn pressed exactly while the
//   bar has the focus (pixels against the frame drawn alone); a press on
//   an arrow shows the pressed popup with its minus or plus sign, a press
//   on the track none; the bar's visual style is switched off through
//   UxTheme.DLL, and a missing UxTheme.DLL changes nothing.
// - Sliders: the range goes in 16-bit halves; a scroll stores the position
//   even while greyed.
#include "ui64/sheet/scroll_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "description/description_layout.h"
#include "items/item_table.h"
#include "items/items.h"
#include "modules/feature_modules.h"
#include "standin/loader.h"
#include "standin/user.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/item_control.h"
#include "ui64/sheet/pictures.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/windows.h"

namespace scroll_controls_test {

constexpr uint16_t kNumberItem = 98;  // xdmMarginOdd, a signed 16-bit number
constexpr uint32_t kGreyedState = 0x4;
constexpr LONG kBarWidth = 200;
constexpr LONG kBarHeight = 20;

int64_t gMirrored = 0;

int32_t AnswerMirrored(SettingsContext* context, uint32_t code, void* parameter, void* block) {
  if (code == kNotifyBarMirrored && parameter != nullptr) {
    static_cast<ControlNotifyRecord*>(parameter)->value = gMirrored;
    return 1;
  }
  return DefaultModuleNotify(context, code, parameter, block);
}

struct HandNode {
  alignas(8) uint8_t node[kItemNodeSize] = {};
  alignas(8) uint8_t record[kNumericRecordSize] = {};
};

void MakeRangeNode(HandNode* hand, int32_t minimum, int32_t maximum) {
  StoreU16(hand->node, kNodeUiType, kUiNumeric);
  StoreU32(hand->record, kNumMinimum, static_cast<uint32_t>(minimum));
  StoreU32(hand->record, kNumMaximum, static_cast<uint32_t>(maximum));
  StoreLink(hand->node, kNodeOptions, hand->record);
}

class ScrollControls : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    ModuleRow(0).notify = AnswerMirrored;
    gMirrored = 0;
    dialog_.dialogId = 1005;
    dialog_.window = Frame();
    dialog_.controls = &control_;
    dialog_.controlCount = 1;
  }

  // A control of `type` on a window of `className` and `style`, bound to
  // the number item.
  ControlRecord* Make(uint16_t type, const char16_t* className, uint32_t style, const uint8_t* node = nullptr) {
    control_ = ControlRecord{};
    control_.controlId = 100;
    control_.controlType = type;
    control_.item = FindItem(context_, kNumberItem);
    control_.node = node;
    control_.window = CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, 10, 10, kBarWidth, kBarHeight,
                                      Frame(), reinterpret_cast<HMENU>(100), nullptr, nullptr);
    EXPECT_NE(control_.window, nullptr);
    return &control_;
  }
  ControlRecord* MakeBar(uint16_t type, const uint8_t* node = nullptr) {
    return Make(type, u"ScrollBar", type == 81 || type == 23 ? SBS_VERT : SBS_HORZ, node);
  }

  int32_t Item() { return static_cast<int16_t>(GetItemValue(context_, kNumberItem)); }
  void SetItem(int32_t value) { SetItemValue(context_, kNumberItem, static_cast<ULONG_PTR>(value)); }
  LRESULT Position() { return SendMessageW(control_.window, SBM_GETPOS, 0, 0); }
  std::pair<int, int> Range() {
    int minimum = 0;
    int maximum = 0;
    SendMessageW(control_.window, SBM_GETRANGE, reinterpret_cast<WPARAM>(&minimum), reinterpret_cast<LPARAM>(&maximum));
    return {minimum, maximum};
  }
  LRESULT Scroll(UINT message, WORD code, int16_t thumb = 0) {
    const ControlType* type = FindControlType(control_.controlType);
    return type->message(context_, &dialog_, &control_, message, MAKEWPARAM(code, static_cast<WORD>(thumb)),
                         reinterpret_cast<LPARAM>(control_.window));
  }

  DialogRecord dialog_ = {};
  ControlRecord control_;
};

TEST_F(ScrollControls, VerticalBarWithoutRecordAndItsUpArrow) {
  MakeBar(81);
  SetItem(5);
  EXPECT_EQ(FillVerticalScrollItem(context_, &dialog_, &control_), 0);
  EXPECT_EQ(Range(), std::make_pair(-100, 100));
  EXPECT_EQ(Position(), 5);
  EXPECT_EQ(Scroll(WM_VSCROLL, SB_LINEUP), 1);
  EXPECT_EQ(Item(), 6);
  SelectVerticalScrollItem(context_, &dialog_, &control_);
  EXPECT_EQ(Position(), 6);
  // Down lowers; a thumb drag takes its signed position; the range holds.
  Scroll(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(Item(), 5);
  Scroll(WM_VSCROLL, SB_THUMBTRACK, -40);
  EXPECT_EQ(Item(), -40);
  Scroll(WM_VSCROLL, SB_THUMBTRACK, -400);
  EXPECT_EQ(Item(), -100);
  // Another window's scroll is not the bar's.
  EXPECT_EQ(HandleVerticalScrollMessage(context_, &dialog_, &control_, WM_VSCROLL, SB_LINEUP, 0), 0);
}

TEST_F(ScrollControls, HorizontalBarSteps) {
  struct Case {
    const char* name;
    WORD code;
    int16_t thumb;
    int32_t expected;
  };
  const Case cases[] = {
      {"line left", SB_LINELEFT, 0, 49},    {"line right", SB_LINERIGHT, 0, 51},
      {"page left", SB_PAGELEFT, 0, 40},    {"page right", SB_PAGERIGHT, 0, 60},
      {"Home moves by one", SB_LEFT, 0, 49}, {"End moves by one", SB_RIGHT, 0, 51},
      {"thumb", SB_THUMBPOSITION, 120, 120}, {"thumb past the end", SB_THUMBTRACK, 900, 200},
      {"end of scroll", SB_ENDSCROLL, 0, 50},
  };
  MakeBar(82);
  FillHorizontalScrollItem(context_, &dialog_, &control_);
  EXPECT_EQ(Range(), std::make_pair(0, 200));
  for (const Case& c : cases) {
    SetItem(50);
    SelectHorizontalScrollItem(context_, &dialog_, &control_);
    EXPECT_EQ(Scroll(WM_HSCROLL, c.code, c.thumb), 1) << c.name;
    EXPECT_EQ(Item(), c.expected) << c.name;
  }
  // A greyed bar takes no scroll and is disabled by its update.
  control_.state |= kGreyedState;
  EXPECT_EQ(Scroll(WM_HSCROLL, SB_LINERIGHT), 0);
  SelectHorizontalScrollItem(context_, &dialog_, &control_);
  EXPECT_FALSE(IsWindowEnabled(control_.window));
}

TEST_F(ScrollControls, MirroredStepBarShowsMaximumLessTheValue) {
  gMirrored = 1;
  MakeBar(84);
  FillHorizontalScrollItem(context_, &dialog_, &control_);
  SetItem(30);
  SelectHorizontalScrollItemReversed(context_, &dialog_, &control_);
  EXPECT_EQ(Position(), 170);
  EXPECT_EQ(Scroll(WM_HSCROLL, SB_LINERIGHT), 1);
  EXPECT_EQ(Item(), 29);
  gMirrored = 0;
  SelectHorizontalScrollItemReversed(context_, &dialog_, &control_);
  EXPECT_EQ(Position(), 29);
}

class StepBarPixels : public ScrollControls {
 protected:
  void SetUp() override {
    ScrollControls::SetUp();
    MakeBar(84);
    FillHorizontalScrollItem(context_, &dialog_, &control_);
    SetItem(100);
    SendMessageW(control_.window, SBM_SETPOS, 100, FALSE);
  }
  // The bar painted into a fresh memory DC standing for the paint DC.
  std::vector<COLORREF> Paint(bool focused) {
    SetFocus(focused ? control_.window : nullptr);
    EXPECT_EQ(GetFocus() == control_.window, focused);
    return Draw([&](HDC) { PaintStepScrollBar(context_, &dialog_, &control_, 0); });
  }
  template <typename Drawing>
  std::vector<COLORREF> Draw(Drawing drawing) {
    HDC dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kBarWidth, kBarHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, kBarWidth, kBarHeight};
    FillItemRect(dc, &all, RGB(10, 200, 10));
    context_->work->ui.paintDc = dc;
    drawing(dc);
    context_->work->ui.paintDc = nullptr;
    std::vector<COLORREF> pixels;
    for (LONG y = 0; y < kBarHeight; ++y) {
      for (LONG x = 0; x < kBarWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
  }
  static std::vector<COLORREF> Cut(const std::vector<COLORREF>& pixels, const RECT& rect) {
    std::vector<COLORREF> part;
    for (LONG y = rect.top; y < rect.bottom; ++y) {
      for (LONG x = rect.left; x < rect.right; ++x) part.push_back(pixels[static_cast<size_t>(y * kBarWidth + x)]);
    }
    return part;
  }
  RECT Thumb() {
    LONG w = GetScrollArrowWidth();
    LONG left = w + (kBarWidth - 3 * w) * 100 / 200;
    return {left, 0, left + w, kBarHeight};
  }
};

TEST_F(StepBarPixels, ThumbDrawnPressedWhileTheBarHasTheFocus) {
  RECT thumb = Thumb();
  std::vector<COLORREF> pressed = Draw([&](HDC dc) {
    DrawItemFrame(context_, &dialog_, &control_, nullptr, dc, &thumb, 2, 1, 1);
  });
  std::vector<COLORREF> raised = Draw([&](HDC dc) {
    DrawItemFrame(context_, &dialog_, &control_, nullptr, dc, &thumb, 2, 0, 0);
  });
  ASSERT_NE(Cut(pressed, thumb), Cut(raised, thumb));
  EXPECT_EQ(Cut(Paint(true), thumb), Cut(pressed, thumb));
  EXPECT_EQ(Cut(Paint(false), thumb), Cut(raised, thumb));
}

TEST_F(StepBarPixels, ButtonsCarryMinusAndPlusSwappedWhenMirrored) {
  LONG w = GetScrollArrowWidth();
  RECT left = {0, 0, w, kBarHeight};
  RECT right = {kBarWidth - w, 0, kBarWidth, kBarHeight};
  COLORREF sign = GetSysColor(COLOR_MENUTEXT);
  // The middle of the plus sign's stem, above the minus bar.
  auto stemPixel = [&](const std::vector<COLORREF>& pixels, const RECT& button) {
    LONG x = button.left + (button.right - button.left) / 2;
    return pixels[static_cast<size_t>(5 * kBarWidth + x)];
  };
  std::vector<COLORREF> forward = Draw([&](HDC) { PaintStepScrollBar(context_, &dialog_, &control_, 0); });
  EXPECT_NE(stemPixel(forward, left), sign);
  EXPECT_EQ(stemPixel(forward, right), sign);
  std::vector<COLORREF> mirrored = Draw([&](HDC) { PaintStepScrollBar(context_, &dialog_, &control_, 1); });
  EXPECT_EQ(stemPixel(mirrored, left), sign);
  EXPECT_NE(stemPixel(mirrored, right), sign);
}

TEST_F(StepBarPixels, EmptyRangeIsNotPainted) {
  SendMessageW(control_.window, SBM_SETRANGE, 50, 50);
  std::vector<COLORREF> pixels = Draw([&](HDC) { PaintStepScrollBar(context_, &dialog_, &control_, 0); });
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](COLORREF c) { return c == RGB(10, 200, 10); }));
}

// A step bar with a track picture (the sample's picture 7955, smaller than
// the track): the picture is stretched over the whole track, and a
// picture drawn afterwards outside any composition still draws whole
// (the track's own size does not crop it).
TEST_F(StepBarPixels, TrackPictureFillsTheTrackAndLeavesLaterPicturesWhole) {
  constexpr uint16_t kTrackPicture = 7955;
  HBITMAP probe = LoadBitmapW(Module(), MAKEINTRESOURCEW(kTrackPicture));
  ASSERT_NE(probe, nullptr);
  BITMAP size = {};
  GetObjectW(probe, sizeof size, &size);
  DeleteObject(probe);
  LONG w = GetScrollArrowWidth();
  ASSERT_LT(size.bmWidth, kBarWidth - 2 * w) << "the picture must be smaller than the track";
  alignas(8) uint8_t extra[8] = {};
  StoreU16(extra, 0, kExtraBlockScrollSteps);
  StoreU16(extra, 6, kTrackPicture);
  control_.extra = extra;
  const COLORREF background = RGB(10, 200, 10);
  auto isBackground = [&](COLORREF c) { return c == background; };

  std::vector<COLORREF> bar = Draw([&](HDC) { PaintStepScrollBar(context_, &dialog_, &control_, 0); });
  RECT thumb = Thumb();
  for (RECT part : {RECT{w, 0, thumb.left, kBarHeight}, RECT{thumb.right, 0, kBarWidth - w, kBarHeight}}) {
    std::vector<COLORREF> track = Cut(bar, part);
    EXPECT_TRUE(std::none_of(track.begin(), track.end(), isBackground)) << part.left << ".." << part.right;
  }

  // The same picture drawn next, at the far end of the DC, outside the
  // track picture's own size.
  LONG x = kBarWidth - size.bmWidth;
  ASSERT_GT(x, size.bmWidth);
  std::vector<COLORREF> later = Draw([&](HDC dc) {
    PaintStepScrollBar(context_, &dialog_, &control_, 0);
    RECT all = {0, 0, kBarWidth, kBarHeight};
    FillItemRect(dc, &all, background);
    ComposePreview(context_, &dialog_, &control_, dc, &all, x, 0, kTrackPicture, kPictureOpaque, 1);
  });
  std::vector<COLORREF> drawn = Cut(later, {x, 0, kBarWidth, std::min<LONG>(size.bmHeight, kBarHeight)});
  EXPECT_TRUE(std::none_of(drawn.begin(), drawn.end(), isBackground));
  control_.extra = nullptr;
}

TEST_F(ScrollControls, PressOnAStepBarArrowShowsThePressedPopup) {
  MakeBar(84);
  FillHorizontalScrollItem(context_, &dialog_, &control_);
  int w = GetScrollArrowWidth();
  RECT bar = {};
  GetWindowRect(control_.window, &bar);
  struct Case {
    const char* name;
    int x;
    int64_t mirrored;
    bool popup;
    bool plus;
  };
  const Case cases[] = {
      {"left arrow: minus", 2, 0, true, false},
      {"right arrow: plus", kBarWidth - 2, 0, true, true},
      {"left arrow of a mirrored bar: plus", 2, 1, true, true},
      {"the track: no popup", kBarWidth / 2, 0, false, false},
  };
  for (const Case& c : cases) {
    gMirrored = c.mirrored;
    DialogRecord holder = dialog_;
    holder.window = reinterpret_cast<HWND>(1);
    EXPECT_EQ(HandleHorizontalScrollMessage(context_, &holder, &control_, WM_LBUTTONDOWN, MK_LBUTTON,
                                            MAKELPARAM(c.x, 5)),
              0)
        << c.name;
    if (!c.popup) {
      EXPECT_EQ(holder.window, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(holder.window, nullptr) << c.name;
    WCHAR name[16] = {};
    GetClassNameW(holder.window, name, 16);
    EXPECT_EQ(lstrcmpiW(name, u"STATIC"), 0) << c.name;
    RECT popup = {};
    GetWindowRect(holder.window, &popup);
    LONG left = c.x < w ? bar.left : bar.right - w;
    EXPECT_EQ(popup.left, left) << c.name;
    EXPECT_EQ(popup.right - popup.left, w) << c.name;
    EXPECT_EQ(popup.bottom - popup.top, bar.bottom - bar.top) << c.name;
    HDC dc = GetDC(holder.window);
    LONG height = bar.bottom - bar.top;
    EXPECT_EQ(GetPixel(dc, w / 2, height / 2), RGB(0, 0, 0)) << c.name;
    EXPECT_EQ(GetPixel(dc, w / 2, 5) == RGB(0, 0, 0), c.plus) << c.name;
    ReleaseDC(holder.window, dc);
    DestroyWindow(holder.window);
  }
}

TEST_F(ScrollControls, StepBarLosesItsVisualStyleAndAMissingUxThemeChangesNothing) {
  size_t before = standin::WindowThemeJournal().size();
  MakeBar(84);
  EXPECT_EQ(FillHorizontalScrollItem(context_, &dialog_, &control_), 1);
  std::vector<standin::WindowThemeRecord> journal = standin::WindowThemeJournal();
  ASSERT_EQ(journal.size(), before + 1);
  EXPECT_EQ(journal.back().window, control_.window);
  EXPECT_TRUE(journal.back().hasAppName && journal.back().hasIdList);
  EXPECT_EQ(journal.back().appName, u" ");
  EXPECT_EQ(journal.back().idList, u" ");

  standin::SetModuleMissing("UxTheme", true);
  EXPECT_EQ(FillHorizontalScrollItem(context_, &dialog_, &control_), 1);
  standin::SetModuleMissing("UxTheme", false);
  EXPECT_EQ(standin::WindowThemeJournal().size(), before + 1);
  EXPECT_EQ(Range(), std::make_pair(0, 200));
  // A plain horizontal bar keeps its style.
  MakeBar(82);
  FillHorizontalScrollItem(context_, &dialog_, &control_);
  EXPECT_EQ(standin::WindowThemeJournal().size(), before + 1);
}

TEST_F(ScrollControls, SliderRangeInSixteenBitHalvesAndItsScroll) {
  HandNode wide;
  MakeRangeNode(&wide, 0, 40000);
  Make(85, TRACKBAR_CLASSW, 0, wide.node);
  EXPECT_EQ(FillSliderItem(context_, &dialog_, &control_), 1);
  EXPECT_EQ(SendMessageW(control_.window, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageW(control_.window, TBM_GETRANGEMAX, 0, 0), static_cast<int16_t>(40000));
  DestroyWindow(control_.window);

  Make(85, TRACKBAR_CLASSW, 0);
  SetItem(12);
  FillSliderItem(context_, &dialog_, &control_);
  EXPECT_EQ(SendMessageW(control_.window, TBM_GETRANGEMAX, 0, 0), 200);
  EXPECT_EQ(SendMessageW(control_.window, TBM_GETPOS, 0, 0), 12);
  SendMessageW(control_.window, TBM_SETPOS, TRUE, 77);
  control_.state |= kGreyedState;  // the slider stores greyed or not
  EXPECT_EQ(Scroll(WM_HSCROLL, TB_THUMBTRACK), 1);
  EXPECT_EQ(Item(), 77);
  SetItem(33);
  SelectSliderItem(context_, &dialog_, &control_);
  EXPECT_EQ(SendMessageW(control_.window, TBM_GETPOS, 0, 0), 33);
}

}  // namespace scroll_controls_test
