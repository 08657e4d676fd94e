// The capability handlers written by hand, on a handle of the sample
// printer. Groups:
// - Color: the monochrome model, the colour lock and wdmLock008Info with
//   and without model function 19.
// - Lists: the fold types by the folding unit and the load-share modes,
//   with the same count without a buffer and nothing written past it.
// - ColorMatching: 0 on systems before NT 5.0 whatever the description
//   holds.
// - Absent: items and dialogs the sample description does not carry
//   answer 0 and write nothing.
// - TerminalServer: the hard-disk actions answer through the frame, and
//   0 on a terminal-server context before their handler runs.
// - Frame: through the request frame at version 19, the constants, the
//   single output tray (list 0 alone), and what the composite lists leave
//   behind: 103, 105, 106 the DEVMODE part byte for byte, 61 adjustment
//   mode 1, 271 and 272 the whole image, 18 the companion-tool items as
//   the registry has them (none installed).
// - Gates: a gated id whose gating item the sample cannot offer answers 0
//   through the frame although its handler alone answers non-zero.
// - Facts: copies and scale bounds as the sample data file states them
//   (copies 1 to 999, both scales 20 to 400), pairs in the buffer and
//   packed in the answer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "exclude/api/api_items.h"
#include "exclude/api/api_settings.h"
#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_frame.h"
#include "exclude/caps/caps_handlers.h"
#include "exclude/caps/caps_table.h"
#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "context/model_functions.h"
#include "support/api_handle_fixture.h"
#include "exclude/support/tplx_api.h"

namespace {

using CapsHandlers = apihandle::ApiHandleTest;

constexpr uint16_t kItemFoldingUnit = 10290;
constexpr uint32_t kModelFunctionColorLock = 19;
constexpr uint32_t kGuard = 0xA5A5A5A5u;

// Calls the handler twice, without and with a buffer; the list written
// (the count of the first call must match, and nothing lies past it).
std::vector<uint32_t> ListOf(CapsHandler handler, SettingsContext* context, uint32_t capsId) {
  int32_t count = handler(context, capsId, nullptr);
  std::vector<uint32_t> buffer(16, kGuard);
  int32_t written = handler(context, capsId, buffer.data());
  EXPECT_EQ(written, count) << capsId;
  if (written < 0) return {};
  for (size_t i = static_cast<size_t>(written); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kGuard) << i;
  buffer.resize(static_cast<size_t>(written));
  return buffer;
}

TEST_F(CapsHandlers, ColorByMachineAndLock) {
  struct Case {
    const char* name;
    ULONG_PTR machine, locked, lockInfo;
    int function19;
    int32_t answer;
  };
  const Case cases[] = {
      {"monochrome", 0, 0, 0, 1, 0},
      {"colour, no lock", 1, 0, 1, 0, 1},
      {"locked, function 19, fixed", 1, 1, 1, 1, 0},
      {"locked, function 19, other", 1, 1, 0, 1, 1},
      {"locked, no function 19, allowed", 1, 1, 2, 0, 1},
      {"locked, no function 19, other", 1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SetItemValue(context_, kItemMachineTypeColor, c.machine);
    SetItemValue(context_, kItemLockColor, c.locked);
    SetItemValue(context_, kItemLock008Info, c.lockInfo);
    OverrideModelFunction(kModelFunctionColorLock, c.function19);
    EXPECT_EQ(GetColorCaps(context_, CAPS_COLOR, nullptr), c.answer) << c.name;
  }
  OverrideModelFunction(kModelFunctionColorLock, -1);
}

TEST_F(CapsHandlers, FoldTypesByFoldingUnit) {
  SetItemValue(context_, kItemFoldingUnit, 0);
  EXPECT_EQ(ListOf(GetFoldTypesCaps, context_, CAPS_FOLDTYPES), (std::vector<uint32_t>{0}));
  SetItemValue(context_, kItemFoldingUnit, 1);
  EXPECT_EQ(ListOf(GetFoldTypesCaps, context_, CAPS_FOLDTYPES), (std::vector<uint32_t>{0, 1, 2, 3}));
}

TEST_F(CapsHandlers, LoadShareModesOfMarkedRows) {
  // The marks are process-wide: what the handle's build marked is listed,
  // in table order, each row's API mode.
  std::vector<uint32_t> expected;
  for (int i = 0; i < kLoadShareRowCount; ++i) {
    if (IsLoadShareRowAvailable(i)) expected.push_back(GetLoadShareRow(i)->apiMode);
  }
  EXPECT_EQ(ListOf(GetLoadShareModesCaps, context_, CAPS_LOADSHAREMODES), expected);
  ResetLoadShareModes();
  EXPECT_EQ(GetLoadShareModesCaps(context_, CAPS_LOADSHAREMODES, nullptr), 0);
  MarkLoadShareModes(context_);
}

TEST_F(CapsHandlers, ColorMatchingNeedsNt5) {
  ULONG_PTR saved = GetItemValue(context_, kItemOSKind);
  // The sample description carries no xdmColorMatching node.
  for (ULONG_PTR osKind : {0u, 1u, 2u, 3u}) {
    SetItemValue(context_, kItemOSKind, osKind);
    EXPECT_EQ(GetColorMatchingCaps(context_, CAPS_COLORMATCHING, nullptr), 0) << osKind;
  }
  SetItemValue(context_, kItemOSKind, saved);
}

TEST_F(CapsHandlers, AbsentItemsAnswerZero) {
  // Authentication, the insert media types, toner save and the two-plane
  // watermark are not in the sample description.
  struct Case {
    uint32_t capsId;
    CapsHandler handler;
  };
  for (const Case& c : {Case{CAPS_AUTHENTICATION, GetAuthenticationCaps}, Case{CAPS_AUTHMODES, GetAuthModesCaps},
                        Case{CAPS_INSERTMEDIATYPE, GetInsertMediaTypeCaps}, Case{CAPS_TONERSAVE, GetTonerSaveCaps},
                        Case{CAPS_WATERMARK2PLANE, GetWatermark2PlaneCaps}}) {
    EXPECT_EQ(c.handler(context_, c.capsId, nullptr), 0) << c.capsId;
    uint32_t buffer = kGuard;
    EXPECT_EQ(c.handler(context_, c.capsId, &buffer), 0) << c.capsId;
    EXPECT_EQ(buffer, kGuard) << c.capsId;
  }
  EXPECT_EQ(GetOrientationCaps(context_, CAPS_ORIENTATION, nullptr), 1);
}

TEST_F(CapsHandlers, FactsOfTheSampleDescription) {
  EXPECT_EQ(GetMaxCopiesCaps(context_, CAPS_MAXCOPIES, nullptr), 999);
  // The stamp switch is in the description: text and image stamps are
  // offered (overlays only while the edit tab's overlay button is usable).
  uint32_t kinds[4] = {kGuard, kGuard, kGuard, kGuard};
  EXPECT_EQ(GetWatermarkKindsCaps(context_, CAPS_WATERMARKKINDS, nullptr), 2);
  EXPECT_EQ(GetWatermarkKindsCaps(context_, CAPS_WATERMARKKINDS, kinds), 2);
  EXPECT_EQ(kinds[0], 1u);
  EXPECT_EQ(kinds[1], 2u);
  EXPECT_EQ(kinds[2], kGuard);
  EXPECT_EQ(GetShiftCaps(context_, CAPS_SHIFT, nullptr), 0);
  struct Case {
    uint32_t capsId;
    int16_t horizontal, vertical;
  };
  for (const Case& c : {Case{CAPS_MAXSCALE, 400, 400}, Case{CAPS_MINSCALE, 20, 20}}) {
    int16_t pair[3] = {0, 0, 0x5A5A};
    EXPECT_EQ(GetScaleBoundCaps(context_, c.capsId, pair), c.vertical * 65536 + c.horizontal) << c.capsId;
    EXPECT_EQ(pair[0], c.horizontal) << c.capsId;
    EXPECT_EQ(pair[1], c.vertical) << c.capsId;
    EXPECT_EQ(pair[2], 0x5A5A) << c.capsId;
    EXPECT_EQ(GetScaleBoundCaps(context_, c.capsId, nullptr), c.vertical * 65536 + c.horizontal) << c.capsId;
  }
  for (ULONG_PTR color : {0u, 1u}) {
    SetItemValue(context_, kItemMachineTypeColor, color);
    EXPECT_EQ(GetMachineColorCaps(context_, CAPS_MACHINECOLOR, nullptr), static_cast<int32_t>(color));
  }
}

TEST_F(CapsHandlers, TerminalServerRefusesTheActions) {
  SetApiVersions(kApiVersionMax, kApiVersionMax);
  constexpr uint16_t kItemHardDisk = 10070;
  SetItemValue(context_, kItemHardDisk, 1);
  for (ULONG_PTR terminal : {0u, 1u}) {
    SetItemValue(context_, kItemTSE, terminal);
    for (uint32_t id : {CAPS_ACTIONPROOF, CAPS_ACTIONSECURITY})
      EXPECT_EQ(GetApiCaps(handle_, context_, id, nullptr), terminal == 0 ? 1 : 0) << id << " " << terminal;
  }
  SetItemValue(context_, kItemTSE, 0);
}

// Asks the frame for a list: its count, then the entries into a buffer of
// that many entries of `entryBytes`.
std::vector<uint8_t> FrameList(uint32_t handle, SettingsContext* context, uint32_t capsId, size_t entryBytes,
                               int32_t* answer) {
  int32_t count = GetApiCaps(handle, context, capsId, nullptr);
  std::vector<uint8_t> buffer(count > 0 ? static_cast<size_t>(count) * entryBytes : 0);
  *answer = count > 0 ? GetApiCaps(handle, context, capsId, buffer.data()) : count;
  EXPECT_EQ(*answer, count) << capsId;
  return buffer;
}

TEST_F(CapsHandlers, ThroughTheFrame) {
  SetApiVersions(kApiVersionMax, kApiVersionMax);
  EXPECT_EQ(GetApiCaps(handle_, context_, CAPS_SETTINGSFILE, nullptr), 1);
  EXPECT_EQ(GetApiCaps(handle_, context_, CAPS_NUP, nullptr), 1);
  int32_t answer = 0;
  std::vector<uint8_t> trays = FrameList(handle_, context_, CAPS_OUTPUTTRAYS, 4, &answer);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(trays, std::vector<uint8_t>(4, 0));

  const size_t devmodeBytes = 1236;
  const size_t imageBytes = GetSettingsImageSize();
  struct Case {
    uint32_t capsId;
    size_t entryBytes;
    size_t keptBytes;  // the leading bytes of the image left as they were
  };
  SetItemValue(context_, kItemAdjustMode, 1);
  for (const Case& c : {Case{CAPS_DUPLEXTYPES, 4, devmodeBytes}, Case{CAPS_NUPTYPES, 4, devmodeBytes},
                        Case{CAPS_NUPKINDTYPES, 4, devmodeBytes}, Case{CAPS_COLORMODES, 4, imageBytes},
                        Case{CAPS_USERPRINTMACROS, 4, imageBytes}, Case{CAPS_USERPRINTMACRONAMES, 64, imageBytes}}) {
    std::vector<uint8_t> before(context_->image, context_->image + imageBytes);
    FrameList(handle_, context_, c.capsId, c.entryBytes, &answer);
    EXPECT_EQ(std::memcmp(before.data(), context_->image, c.keptBytes), 0) << c.capsId;
  }
  EXPECT_EQ(GetItemValue(context_, kItemAdjustMode), 1u);
  SetItemValue(context_, kItemBMInstalled, 1);
  SetItemValue(context_, kItemBRInstalled, 1);
  FrameList(handle_, context_, CAPS_JOBTYPES, 4, &answer);
  EXPECT_EQ(GetItemValue(context_, kItemBMInstalled), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemBRInstalled), 0u);
}

TEST_F(CapsHandlers, GatesRunBeforeTheHandler) {
  SetApiVersions(kApiVersionMax, kApiVersionMax);
  // Fold types always list 0, but the sample describes no folding. (The
  // raw bounds of the colour adjustments, once used here too, have nodes
  // of their own now.)
  for (uint32_t id : {CAPS_FOLDTYPES}) {
    const CapsItem* row = GetCapsItem(id);
    ASSERT_NE(row, nullptr) << id;
    ASSERT_NE(row->handler, nullptr) << id;
    EXPECT_EQ(IsItemAvailable(context_, row->gatingItem), 0) << id;
    EXPECT_NE(row->handler(context_, id, nullptr), 0) << id;
    EXPECT_EQ(GetApiCaps(handle_, context_, id, nullptr), 0) << id;
  }
}

}  // namespace
