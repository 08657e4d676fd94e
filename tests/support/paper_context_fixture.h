// A settings context of the sample printer in a world of its own, with
// short setters for the paper extents that the paper-value and
// paper-selection tests both work on.
#pragma once

#include <gtest/gtest.h>

#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "library/context_open.h"
#include "standin/world.h"
#include "support/sample_printer.h"

class PaperContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HANDLE printer = sampleprinter::SamplePrinter();
    context_ = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override { ReleaseSettingsContext(context_, kCloseFree); }
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  ULONG_PTR Get(uint16_t id) { return GetItemValue(context_, id); }
  void SetExtents(uint32_t srcLength, uint32_t srcWidth, uint32_t dstLength, uint32_t dstWidth) {
    Set(kItemSrcPaperLengthDot, srcLength);
    Set(kItemSrcPaperWidthDot, srcWidth);
    Set(kItemDstPaperLengthDot, dstLength);
    Set(kItemDstPaperWidthDot, dstWidth);
  }

  standin::TempWorld world_;
  SettingsContext* context_ = nullptr;
};
