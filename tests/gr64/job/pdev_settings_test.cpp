// The PDEV's settings: the direct-image rule decides by its first test that
// holds (a destination larger than the source, with the page geometry the
// DEVMODE merge derives from the paper sizes, poster n-up, an enlarging
// scale, print methods 5 and 7), and the switches that combine two items
// (EUDC from either item, glyph download from item 167 only when item 166
// says so, else from item 375). Each fixture is also the printer's stored
// default, so the front-function word (kept from the printer's own
// settings when a DEVMODE is applied) reaches the context. Item 166 always
// takes the description's default when a DEVMODE is applied, so the rows
// of the quality item write it on the PDEV's context and read the settings
// again.
#include "gr64/job/pdev_settings.h"

#include <gtest/gtest.h>

#include "items/item_ids.h"
#include "items/items.h"
#include "support/rendering_fixture.h"

namespace {

using rendering::ItemValues;

struct SettingsCase {
  const char* name;
  ItemValues items;
  uint32_t directImage;
  uint32_t eudc;
  uint32_t glyphDownload;
  // The items are written on the PDEV's context after enabling and the
  // settings read again: for item 166 (see above), and for the print
  // method (a job item) and poster n-up, which do not come back from the
  // PDEV's context when a DEVMODE gives them.
  bool onContext = false;
};

class PdevSettingsTest : public rendering::RenderingTest {};

TEST_F(PdevSettingsTest, RulesOverTwoOrMoreItems) {
  // The page geometry is the merge's: an A4-sized custom page (no margins)
  // printed on paper of the same size (output paper 1024) gives equal
  // source and destination extents; an A4 output paper (with its margins)
  // under a shorter or narrower custom page gives a destination longer
  // (6816 dots against 6614) or only wider (4761 against 4724).
  const ItemValues own = rendering::CustomPaper(2100, 2970);
  auto page = [](ItemValues paper, ULONG_PTR outPaper, ItemValues more) {
    ItemValues all = {{kItemPrintQuality, 600}, {kItemScaleH, 100}, {kItemScaleV, 100},
                      {kItemOutPaperSize, outPaper}};
    all.insert(all.end(), paper.begin(), paper.end());
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  constexpr ULONG_PTR kSameAsSource = 1024;
  constexpr ULONG_PTR kA4 = 9;
  auto with = [&](ItemValues more) { return page(own, kSameAsSource, more); };
  const SettingsCase cases[] = {
      {"page at its own size", with({}), 1, 0, 0},
      {"a longer destination", page(rendering::CustomPaper(2100, 2800), kA4, {}), 0, 0, 0},
      {"a wider destination", page(rendering::CustomPaper(2000, 2970), kA4, {}), 0, 0, 0},
      {"poster n-up", with({{kItemNupOn, 1}, {kItemNupPostKind, 9}}), 0, 0, 0, true},
      {"n-up of another kind", with({{kItemNupOn, 1}, {kItemNupPostKind, 2}}), 1, 0, 0},
      {"an enlarging scale", with({{kItemScaleV, 101}}), 0, 0, 0},
      {"print method 5", with({{kItemPrnMethod, 5}}), 0, 0, 0, true},
      {"EUDC from the front function bit", with({{kItemFrontFunc, 0x80}}), 1, 1, 0},
      {"EUDC from its hidden switch", with({{kItemHiddenFunc15, 1}}), 1, 1, 0},
      {"glyph download from its quality item",
       with({{kItemQualityFuncTextBitmapSupport, 1}, {kItemQualityFuncTextBitmap, 1}}), 1, 0, 1, true},
      {"the quality item rules over the hidden switch",
       with({{kItemQualityFuncTextBitmapSupport, 1}, {kItemHiddenFunc26, 1}}), 1, 0, 0, true},
      {"a DEVMODE cannot switch the quality item on",
       with({{kItemQualityFuncTextBitmapSupport, 1}, {kItemQualityFuncTextBitmap, 1}}), 1, 0, 0},
      {"glyph download from the hidden switch", with({{kItemHiddenFunc26, 1}}), 1, 0, 1},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> devmode = rendering::MakeDevmode(printer_, c.items);
    rendering::SetPrinterDefault(&devmode);
    rendering::EnabledPdev e = rendering::Enable(printer_, &devmode);
    ASSERT_NE(e.pdev, nullptr);
    if (c.onContext) {
      for (const auto& [id, value] : c.items) SetItemValue(e.pdev->context, id, value);
      ASSERT_EQ(LoadPdevSettings(e.pdev), 1);
    }
    EXPECT_EQ(e.pdev->directImage, c.directImage);
    EXPECT_EQ(e.pdev->eudcSwitch, c.eudc);
    EXPECT_EQ(e.pdev->glyphDownload, c.glyphDownload);
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
    rendering::SetPrinterDefault(nullptr);
  }
}

}  // namespace
