// A TPLXDrv handle of the sample printer whose context reads the small
// paper and layout description (tests/exclude/fixtures/LAYOUT.XPD), with
// the vocabulary of the items the paper, layout and finishing status
// tests steer, and the model's custom paper limits settable for a test.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "context/model.h"
#include "items/items.h"
#include "support/status_fixture.h"

namespace layoutfixture {

// Item vocabulary of the layout description; in every entry the key equals the item id, and the
// gate item 1590 is listed so that SetUp can open it by id.
inline constexpr ItemNameEntry kItems[] = {
    {8, 8, 0, "XPD_PaperSize"},          {46, 46, 0, "XPD_OutPaperSize"},     {55, 55, 0, "XPD_ScaleOn"},
    {56, 56, 0, "XPD_NupOn"},            {58, 58, 0, "XPD_DuplexOn"},         {63, 63, 0, "XPD_StapleOn"},
    {67, 67, 0, "XPD_MarginOn"},         {87, 87, 0, "XPD_ScaleType"},        {89, 89, 0, "XPD_ScaleH"},
    {90, 90, 0, "XPD_ScaleV"},           {91, 91, 0, "XPD_NupPostKind"},      {92, 92, 0, "XPD_NupType"},
    {94, 94, 0, "XPD_DuplexType"},       {98, 98, 0, "XPD_MarginOdd"},        {99, 99, 0, "XPD_MarginEven"},
    {121, 121, 0, "XPD_StapleType"},     {124, 124, 0, "XPD_CoverType"},      {125, 125, 0, "XPD_CoverTray"},
    {126, 126, 0, "XPD_BackType"},       {127, 127, 0, "XPD_BackTray"},       {194, 194, 0, "XPD_Rotation"},
    {343, 343, 0, "XPD_FreeOrient"},     {344, 344, 0, "XPD_PrintFreeW"},     {345, 345, 0, "XPD_PrintFreeL"},
    {179, 179, 0, "XPD_UserMacro"},    {691, 691, 0, "XPD_CreepIn"},        {692, 692, 0, "XPD_CreepOut"},       {1590, 1590, 0, "XPD_Gate"},
};
// {item, key, option code, flag, 0, symbol, stored value}; items with an
// option map use its codes.
inline constexpr ValueNameEntry kValues[] = {
    {8, 8, 9, 1, 0, "P_A4", 9},          {8, 8, 8, 1, 0, "P_A3", 8},          {8, 8, 256, 1, 0, "P_CUSTOM", 256},
    {343, 343, 0, 1, 0, "FO_0", 0},      {343, 343, 1, 1, 0, "FO_1", 1},      {46, 46, 1, 1, 0, "OP_SAME", 1},
    {46, 46, 9, 1, 0, "OP_A4", 9},       {46, 46, 448, 1, 0, "OP_PRINTFREE", 448},
    {87, 87, 62, 1, 0, "SC_ZOOM", 1},    {87, 87, 61, 1, 0, "SC_PAPER", 2},   {87, 87, 63, 1, 0, "SC_BOTH", 3},
    {91, 91, 1, 1, 0, "PK_1", 1},        {91, 91, 11, 1, 0, "PK_11", 11},
    {92, 92, 6201, 1, 0, "NUP_1", 1},    {92, 92, 6203, 1, 0, "NUP_3", 3},    {92, 92, 6219, 1, 0, "NUP_129", 129},
    {94, 94, 6329, 1, 0, "DT_1", 1},     {94, 94, 6330, 1, 0, "DT_2", 2},     {94, 94, 6332, 1, 0, "DT_17", 17},
    {94, 94, 6333, 1, 0, "DT_18", 18},   {121, 121, 6501, 1, 0, "ST_LEFTTOP", 0x21},
    {121, 121, 6502, 1, 0, "ST_RIGHTTOP", 0x22},
    {124, 124, 1, 1, 0, "CT_1", 1},      {124, 124, 3, 1, 0, "CT_3", 3},      {125, 125, 1, 1, 0, "TR_1", 1},
    {125, 125, 2, 1, 0, "TR_2", 2},      {126, 126, 2, 1, 0, "BT_2", 2},      {126, 126, 3, 1, 0, "BT_3", 3},
    {127, 127, 1, 1, 0, "BTR_1", 1},     {127, 127, 2, 1, 0, "BTR_2", 2},     {179, 179, 135, 1, 0, "UM_32", 32},
};
// The counts come from the array sizes, so adding an entry to kItems or kValues needs no other
// change.
inline constexpr ItemNameTable kItemTable = {sizeof kItems / sizeof kItems[0], kItems};
inline constexpr ValueNameTable kValueTable = {sizeof kValues / sizeof kValues[0], kValues};
inline const NameTables kTables = {&kItemTable, &kValueTable, &fixturedesc::kNoResources, &fixturedesc::kNoMessages,
                                   0, nullptr};

// Custom paper limits of the model in 1/1200 inch: {min width, max width,
// min length, max length}.
struct PaperLimits {
  // Ordered as kLimitFields, so values[i] belongs to model field kLimitFields[i].
  uint32_t values[4];
};

// Keeps the model's custom paper limits as SetUp found them and restores them in TearDown, so a
// test may change them freely with SetPaperLimits.
class LayoutDescriptionTest : public statusfixture::StatusDescriptionTest {
 protected:
  void SetUp() override {
    statusfixture::StatusDescriptionTest::SetUp();
    // A fatal failure in the base SetUp may leave no usable context, so nothing below is tried.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(UseDescription("exclude/fixtures/LAYOUT.XPD", kTables));
    // Writing 0 to the gate item opens it; each test starts from an open gate.
    SetItemValue(context_, statusfixture::kItemGate, 0);
    // The limits are read before any test can change them; they are what TearDown writes back.
    for (int i = 0; i < 4; ++i) ownLimits_.values[i] = context_->model->fields[kLimitFields[i]].number;
  }
  void TearDown() override {
    // context_ may be null when SetUp failed early, and then there is no model to restore.
    if (context_ != nullptr) SetPaperLimits(ownLimits_);
    statusfixture::StatusDescriptionTest::TearDown();
  }
  // Writes straight into the model's fields with no range check; for example {2000, 9000, 3000,
  // 12000} sets min width 2000, max width 9000, min length 3000 and max length 12000, in 1/1200
  // inch.
  void SetPaperLimits(const PaperLimits& limits) {
    for (int i = 0; i < 4; ++i) context_->model->fields[kLimitFields[i]].number = limits.values[i];
  }

  static constexpr int kLimitFields[4] = {kModelMinCustomWidth, kModelMaxCustomWidth, kModelMinCustomLength,
                                          kModelMaxCustomLength};
  // Zero until SetUp copies the model's values into it.
  PaperLimits ownLimits_ = {};
};

}  // namespace layoutfixture
