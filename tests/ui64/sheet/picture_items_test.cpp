// Picture items on hand-made controls, watched through the notifications
// they send to a test module (and the picture state it sees then):
// - notification 56 goes before every picture; an answer draws the next
//   picture through the colour variant (the flag is cleared by the
//   drawing, the adjustment put back after);
// - notification 7 goes once, for the first drawn picture of list A with
//   (50, 69) and of list B with (68, 50), with the picture's placement row;
//   a control of id 0 sends notification 29;
// - a PickOne node with a partner draws its first allowed option only,
//   without a partner only the item's option;
// - a kind-8 block makes the background white only without a given DC;
// - the icon item and the stamp lists;
// - the sample's page pictures (2039 of the basic page, 2931 and 2943 of
//   the copy-protection dialog) draw the upright page in portrait and the
//   turned one in landscape, each sending notification 7 with its sizes and
//   placement row; the colour-adjust sample 2249 draws its picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/context.h"
#include "description/description_layout.h"
#include "files/context_queries.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "standin/display.h"
#include "standin/loader.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/services/control_items.h"
#include "ui64/services/dialog_tables.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/picture_items.h"
#include "win/gdi.h"
#include "win/user.h"

namespace picture_items_test {

// Builds an item node by hand: the node's ui type is stored, each code goes into one pick option,
// the options are chained through kOptNext, and the node links to the first. There is room for
// four options; alignas(8) suits the 64-bit stores and links.
struct HandNode {
  alignas(8) uint8_t node[kItemNodeSize] = {};
  alignas(8) uint8_t options[4][kOptionSizePick] = {};

  HandNode(uint16_t uiType, const std::vector<uint16_t>& codes) {
    StoreU16(node, kNodeUiType, uiType);
    for (size_t i = 0; i < codes.size(); ++i) {
      StoreU64(options[i], kOptCode, codes[i]);
      if (i + 1 < codes.size()) StoreLink(options[i], kOptNext, options[i + 1]);
    }
    StoreLink(node, kNodeOptions, options[0]);
  }
};

// One notification as Watch saw it, with the picture state at that moment. For notification 56, a
// is the picture value; for 7, a, b, c and row are width, height, target DC and draw row.
struct Seen {
  uint32_t code;
  uint64_t a;
  uint64_t b;
  uint64_t c;
  uint64_t row;
  int32_t adjust0;
  int32_t variantFlag;
  COLORREF background;
};
std::vector<Seen> gSeen;
// The variant answered to notification 56 for the picture `gVariantFor`.
uint64_t gVariantFor = 0;
// kNoPictureVariant is the answer Watch gives for every picture except gVariantFor.
uint64_t gVariant = kNoPictureVariant;

// Installed as module 0's notify in SetUp. It answers notification 56 only for gVariantFor, checks
// that each notification-7 rectangle starts at (0, 0), and always returns 0.
int32_t Watch(SettingsContext* context, uint32_t code, void* parameter, void*) {
  const PictureUiState& pictures = context->work->pictures;
  if (code == kNotifyPictureVariant) {
    auto* notice = static_cast<PictureVariantNotice*>(parameter);
    if (notice->value == gVariantFor) notice->variant = gVariant;
    gSeen.push_back({code, notice->value, 0, 0, 0, pictures.adjust[0], pictures.colourVariant,
                     pictures.backgroundColor});
  } else if (code == kNotifyPaintStampSample) {
    auto* notice = static_cast<StampSampleNotice*>(parameter);
    const auto* rect = reinterpret_cast<const RECT*>(notice->rect);
    gSeen.push_back({code, notice->width, notice->height, notice->target, notice->drawRow, pictures.adjust[0],
                     pictures.colourVariant, pictures.backgroundColor});
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->top, 0);
  } else if (code == kNotifyPaintOverPicture) {
    gSeen.push_back({code, 0, 0, 0, 0, pictures.adjust[0], pictures.colourVariant, pictures.backgroundColor});
  }
  return 0;
}

// Gives the a field of every seen notification with this code, in the order they were sent.
std::vector<uint64_t> ValuesOf(uint32_t code) {
  std::vector<uint64_t> values;
  for (const Seen& s : gSeen) {
    if (s.code == code) values.push_back(s.a);
  }
  return values;
}

// Index of the picture in the control draw table, scanned up to the row whose pictureId is 0; an
// absent picture also gives 0.
uint64_t RowOf(uint16_t picture) {
  const ControlDrawRow* rows = GetControlDrawTable();
  for (uint64_t i = 0; rows[i].pictureId != 0; ++i) {
    if (rows[i].pictureId == picture) return i;
  }
  return 0;
}

class PictureItems : public dialogengine::DialogEngineTest {
 protected:
  static void SetUpTestSuite() {
    DialogEngineTest::SetUpTestSuite();
    // Copies the UI resource module into the driver folder once for the suite; the icon test reads
    // its icons.
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEC1XX.DLL",
                                       standin::DriverFolder() + u"ZTAEC1XX.DLL"));
  }
  // The globals are shared by all tests, so they are reset here. Every adjustment starts at 50, so
  // a variant answer of 10 is seen as 60 while drawing.
  void SetUp() override {
    DialogEngineTest::SetUp();
    gSeen.clear();
    gVariantFor = 0;
    gVariant = kNoPictureVariant;
    ModuleRow(0).notify = Watch;
    for (int32_t& v : context_->work->pictures.adjust) v = 50;
    dialog_.window = Frame();
    control_.controlId = 2039;
    control_.controlType = 2;
    control_.item = FindItem(context_, kItemCopies);
    // An 80x100 static child of the frame stands in for the control's window.
    control_.window = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 100, Frame(), nullptr,
                                      nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(control_.window);
    DialogEngineTest::TearDown();
  }

  DialogRecord dialog_ = {};
  ControlRecord control_;
};

TEST_F(PictureItems, StampNoticeOnceForTheFirstListedPicture) {
  HandNode node(kUiPickMany, {6001, 6004, 6002});
  control_.node = node.node;
  DrawPictureItem(context_, &dialog_, &control_, nullptr, nullptr);
  // A PickMany node offers every option for a variant, in list order.
  EXPECT_EQ(ValuesOf(kNotifyPictureVariant), (std::vector<uint64_t>{6001, 6004, 6002}));
  ASSERT_EQ(ValuesOf(kNotifyPaintStampSample).size(), 1u);
  for (const Seen& s : gSeen) {
    if (s.code != kNotifyPaintStampSample) continue;
    EXPECT_EQ(s.a, 50u);
    EXPECT_EQ(s.b, 69u);
    EXPECT_EQ(s.c, 0u) << "no DC given";
    // Only the first listed picture, 6001, gets the single notification 7, with 50 x 69 and 6001's
    // own draw row.
    EXPECT_EQ(s.row, RowOf(6001));
  }
  EXPECT_TRUE(ValuesOf(kNotifyPaintOverPicture).empty());

  gSeen.clear();
  // With 6002 listed first the notice carries 68 x 50 instead.
  HandNode landscape(kUiPickMany, {6002, 6001});
  control_.node = landscape.node;
  control_.controlId = 0;
  DrawPictureItem(context_, &dialog_, &control_, nullptr, nullptr);
  for (const Seen& s : gSeen) {
    if (s.code != kNotifyPaintStampSample) continue;
    EXPECT_EQ(s.a, 68u);
    EXPECT_EQ(s.b, 50u);
  }
  EXPECT_EQ(ValuesOf(kNotifyPaintStampSample).size(), 1u);
  EXPECT_EQ(ValuesOf(kNotifyPaintOverPicture).size(), 1u) << "control id 0 sends 29";
}

TEST_F(PictureItems, VariantAnswerDrawsTheNextPictureInItsColours) {
  HandNode node(kUiPickMany, {6001, 6004});
  control_.node = node.node;
  gVariantFor = 6001;
  gVariant = 10;
  // Watch answers 10 for 6001, so 6001's picture is drawn through that variant.
  DrawPictureItem(context_, &dialog_, &control_, nullptr, nullptr);
  ASSERT_FALSE(gSeen.empty());
  const Seen* stamp = nullptr;
  for (const Seen& s : gSeen) {
    if (s.code == kNotifyPaintStampSample) stamp = &s;
  }
  ASSERT_NE(stamp, nullptr);
  // Seen inside notification 7: adjustment 50 + 10 = 60, and the one-shot flag already taken by
  // the drawing.
  EXPECT_EQ(stamp->adjust0, 60) << "the variant's value + 50 while drawing";
  EXPECT_EQ(stamp->variantFlag, 0) << "the drawing took the one-shot flag";
  const PictureUiState& pictures = context_->work->pictures;
  // After the draw every adjustment is back at 50 and the flag stays cleared.
  for (int32_t v : pictures.adjust) EXPECT_EQ(v, 50);
  EXPECT_EQ(pictures.colourVariant, 0);
}

TEST_F(PictureItems, PickOneDrawsOnePicture) {
  HandNode node(kUiPickOne, {6001, 6004, 6005});
  control_.node = node.node;
  SetControlItemOption(context_, &control_, 6004);
  DrawPictureItem(context_, &dialog_, &control_, nullptr, nullptr);
  // Without a partner a PickOne node offers only the item's current option, 6004.
  EXPECT_EQ(ValuesOf(kNotifyPictureVariant), (std::vector<uint64_t>{6004})) << "the item's option alone";

  gSeen.clear();
  // With a partner the first allowed option, 6001, is drawn even though the item still holds 6004.
  control_.partnerId = 2001;
  DrawPictureItem(context_, &dialog_, &control_, nullptr, nullptr);
  EXPECT_EQ(ValuesOf(kNotifyPictureVariant), (std::vector<uint64_t>{6001}))
      << "with a partner: the first allowed option, whatever the value";
}

TEST_F(PictureItems, StampBlockWhitensOnlyWithoutAGivenDc) {
  HandNode node(kUiPickOne, {6001});
  control_.node = node.node;
  SetControlItemOption(context_, &control_, 6001);
  // A 15-word block whose first word marks the stamp sample; the rest stays zero.
  uint16_t block[15] = {kExtraBlockStampSample};
  control_.extra = block;
  PictureUiState& pictures = context_->work->pictures;
  const COLORREF green = 0x00C000;
  pictures.backgroundColor = green;
  DrawPictureItem(context_, &dialog_, &control_, nullptr, nullptr);
  // Two notifications, the variant query and then notification 7, so gSeen[1] is the stamp sample.
  ASSERT_EQ(gSeen.size(), 2u);
  // Without a DC the background reads white during drawing, although green was set before the
  // call.
  EXPECT_EQ(gSeen[1].background, 0xFFFFFFu);
  EXPECT_EQ(pictures.backgroundColor, green) << "put back";

  gSeen.clear();
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 100);
  ReleaseDC(nullptr, screen);
  // Selecting a 100x100 bitmap gives the memory DC a surface that covers the entry rectangle (10,
  // 20)-(60, 90).
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT entry = {10, 20, 60, 90};
  DrawPictureItem(context_, &dialog_, &control_, dc, &entry);
  ASSERT_EQ(gSeen.size(), 2u);
  EXPECT_EQ(gSeen[1].background, green) << "inside an icon-list entry";
  // Given a DC, notification 7 carries it as the target, and paintDc is left null afterwards.
  EXPECT_EQ(gSeen[1].c, reinterpret_cast<uint64_t>(dc));
  EXPECT_EQ(context_->work->ui.paintDc, nullptr);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(PictureItems, NothingWithoutANode) {
  // Both a control without a node and a null control must return without sending anything.
  control_.node = nullptr;
  DrawPictureItem(context_, &dialog_, &control_, nullptr, nullptr);
  DrawPictureItem(context_, &dialog_, nullptr, nullptr, nullptr);
  EXPECT_TRUE(gSeen.empty());
}

TEST_F(PictureItems, IconItemShowsItsOptionsIcon) {
  // Icons 1 and 2 of the UI resource module are squares of two colours.
  auto iconShown = [&]() { return standin::WindowClientPixels(control_.window).At(8, 8); };
  HandNode node(kUiPickOne, {1, 2});
  control_.node = node.node;
  control_.controlType = 3;
  SetControlItemOption(context_, &control_, 1);
  ShowItemValueIcon(context_, &dialog_, &control_);
  COLORREF first = iconShown();
  SetControlItemOption(context_, &control_, 2);
  ShowItemValueIcon(context_, &dialog_, &control_);
  COLORREF second = iconShown();
  EXPECT_NE(first, second);
  control_.partnerId = 2001;
  ShowItemValueIcon(context_, &dialog_, &control_);
  // The partner makes the node show icon 1 again although the item holds 2.
  EXPECT_EQ(iconShown(), first) << "with a partner a PickOne node draws its first icon";
}

TEST_F(PictureItems, SamplePagePicturesFollowTheOrientation) {
  constexpr uint16_t kItemOrientation = 7;
  constexpr uint16_t kUpright = 6001;
  constexpr uint16_t kTurned = 6002;
  struct Case {
    uint16_t dialog;
    uint16_t control;
  } pictures[] = {{1002, 2039}, {4017, 2931}, {4017, 2943}};
  // Item 3155 must have a node in the description, or the page pictures have no options.
  ASSERT_NE(GetItemNode(context_, 3155), nullptr) << "the description describes the page picture";
  // The dialogs' controls are bound as when a page opens.
  PrepareDialogItems(context_, Dialog(1002));
  for (const Case& c : pictures) {
    SCOPED_TRACE(c.control);
    ControlRecord* sample = Control(c.dialog, c.control);
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(sample->node, nullptr) << "the description gives the picture its options";
    // A copy is drawn so the sample's own record keeps its window; the copy uses the test's static
    // window.
    ControlRecord drawn = *sample;
    drawn.window = control_.window;
    // Each option is offered for a variant; the disabled upright page is
    // passed over in landscape.
    struct Orientation {
      ULONG_PTR value;
      uint16_t picture;
      uint64_t width, height;
      std::vector<uint64_t> offered;
    } orientations[] = {{1, kUpright, 50, 69, {kUpright}}, {2, kTurned, 68, 50, {kUpright, kTurned}}};
    for (const Orientation& o : orientations) {
      gSeen.clear();
      SetItemValue(context_, kItemOrientation, o.value);
      DrawPictureItem(context_, Dialog(c.dialog), &drawn, nullptr, nullptr);
      EXPECT_EQ(ValuesOf(kNotifyPictureVariant), o.offered);
      std::vector<Seen> stamp;
      for (const Seen& s : gSeen) {
        if (s.code == kNotifyPaintStampSample) stamp.push_back(s);
      }
      ASSERT_EQ(stamp.size(), 1u) << o.value;
      EXPECT_EQ(stamp[0].a, o.width);
      EXPECT_EQ(stamp[0].b, o.height);
      EXPECT_EQ(stamp[0].row, RowOf(o.picture));
    }
  }
  // Puts the orientation back to portrait for the colour-adjust sample below.
  SetItemValue(context_, kItemOrientation, 1);

  // The colour-adjust sample draws its one picture (no page: no
  // notification 7).
  ControlRecord* colour = Control(1038, 2249);
  ASSERT_NE(colour, nullptr);
  ASSERT_NE(colour->node, nullptr);
  ControlRecord drawn = *colour;
  drawn.window = control_.window;
  gSeen.clear();
  DrawPictureItem(context_, Dialog(1038), &drawn, nullptr, nullptr);
  // Only picture 6239 is offered, and no notification 7 follows.
  EXPECT_EQ(ValuesOf(kNotifyPictureVariant), std::vector<uint64_t>({6239}));
  EXPECT_TRUE(ValuesOf(kNotifyPaintStampSample).empty());
}

TEST(StampPictureLists, BothEndInZeroAndHoldTheirPages) {
  // Counts entries up to the terminating zero, so 22 and 26 leave out the terminator.
  auto count = [](const uint16_t* list) {
    int n = 0;
    while (list[n] != 0) ++n;
    return n;
  };
  EXPECT_EQ(count(GetUprightStampPictures()), 22);
  EXPECT_EQ(count(GetLandscapeStampPictures()), 26);
  // The last counted entry of each list, just before its zero.
  EXPECT_EQ(GetUprightStampPictures()[21], 7414);
  EXPECT_EQ(GetLandscapeStampPictures()[25], 7415);
}

}  // namespace picture_items_test
