// The PDEV's settings: the direct-image rule decides by its first test that
// holds (a destination larger than the source, poster n-up, an enlarging
// scale, print methods 5 and 7), and the switches that combine two items
// (EUDC from either item, glyph download from item 167 only when item 166
// says so, else from item 375). Each fixture is also the printer's stored
// default, so the front-function word (kept from the printer's own
// settings when a DEVMODE is applied) reaches the context. Item 166 always
// takes the description's default when a DEVMODE is applied, so the rows
// of the quality item write it on the PDEV's context and read the settings
// again.
#include "gr64/pdev_settings.h"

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
  // settings read again.
  bool onContext = false;
};

class PdevSettingsTest : public rendering::RenderingTest {};

TEST_F(PdevSettingsTest, RulesOverTwoOrMoreItems) {
  const ItemValues a4 = {{kItemSrcPaperPrnLengthDot, 7014}, {kItemSrcPaperPrnWidthDot, 4960},
                         {kItemDstPaperPrnLengthDot, 7014}, {kItemDstPaperPrnWidthDot, 4960},
                         {kItemScaleH, 100}, {kItemScaleV, 100}};
  auto with = [&](ItemValues more) {
    ItemValues all = a4;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const SettingsCase cases[] = {
      {"page at its own size", with({}), 1, 0, 0},
      {"a longer destination", with({{kItemDstPaperPrnLengthDot, 7015}}), 0, 0, 0},
      {"a wider destination", with({{kItemDstPaperPrnWidthDot, 4961}}), 0, 0, 0},
      {"poster n-up", with({{kItemNupOn, 1}, {kItemNupPostKind, 9}}), 0, 0, 0},
      {"n-up of another kind", with({{kItemNupOn, 1}, {kItemNupPostKind, 2}}), 1, 0, 0},
      {"an enlarging scale", with({{kItemScaleV, 101}}), 0, 0, 0},
      {"print method 5", with({{kItemPrnMethod, 5}}), 0, 0, 0},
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
