// The composite capability handlers on a small hand-written description
// whose dialogs the test lays out itself. XPD_Gate (item 1590) picks the
// one condition that holds: 1 watermarks, 2 the overlay control, 3
// authentication, 4 the secure mode, 5 the advanced dialog's rule, 6 toner
// save, 7 the cover media type, 8 both insert media types. Groups:
// - WatermarkKinds: 0 without watermarks; 1, 2, 3 with the overlay
//   control enabled; 1, 2 (answer 2) without it and without the API
//   switch; the same count without a buffer.
// - Authentication: 82 answers 0, 1 or 2 by the items, the advanced
//   dialog and its rule; 92 lists 0, 1 and 2 exactly when 82 answers 2.
// - InsertMediaType: any selectable insert media type answers 1.
// - TonerSave: 1 in the print-quality dialog, 2 in the user dialog only,
//   0 when neither binds it or its condition holds; 275 then lists the
//   current toner-save value alone, or nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exclude/caps/caps_handlers.h"
#include "exclude/caps/caps_table.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "description/description_compiler.h"
#include "description/description_relocate.h"
#include "description/description_writer.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "support/fixture_description.h"
#include "exclude/support/tplx_api.h"

namespace {

constexpr uint16_t kItemGate = 1590;
constexpr uint16_t kKeyWatermark = 60;
constexpr uint16_t kKeyTonerSave = 68;
constexpr uint16_t kKeyOverlay = 7;   // the overlay button's rule group
constexpr uint16_t kKeyAdvanced = 15;  // the advanced dialog's rule group
constexpr uint16_t kItemTonerSaveValue = 200;  // xdmTonerSave
constexpr uint32_t kGuard = 0xA5A5A5A5u;

constexpr ItemNameEntry kItems[] = {
    {7, kKeyOverlay, 0, "XPD_Overlay"},       {15, kKeyAdvanced, 0, "XPD_Advanced"},
    {60, kKeyWatermark, 0, "XPD_WaterMark"},  {68, kKeyTonerSave, 0, "XPD_TonerSave"},
    {404, 404, 0, "XPD_CoverMedia"},          {409, 409, 0, "XPD_ReverseMedia"},
    {10354, 1954, 0, "XPD_AuthMode"},         {10355, 1955, 0, "XPD_AuthSecure"},
    {1590, 1590, 0, "XPD_Gate"},
};
constexpr ItemNameTable kItemTable = {sizeof kItems / sizeof kItems[0], kItems};
constexpr ValueNameTable kNoValues = {0, nullptr};
const NameTables kTables = {&kItemTable, &kNoValues, &fixturedesc::kNoResources, &fixturedesc::kNoMessages, 0,
                            nullptr};

std::string BooleanItem(const char* name) {
  std::string n(name);
  return "*OpenUI *" + n + ": Boolean\n*" + n + " True: \"ON\"\n*" + n + " False: \"OFF\"\n*CloseUI\n";
}

std::string Description() {
  std::string text =
      "*FileVersion: 7.89\n"
      "*Judge 1=J_1: XPD_Gate == 1\n*Judge 2=J_2: XPD_Gate == 2\n*Judge 3=J_3: XPD_Gate == 3\n"
      "*Judge 4=J_4: XPD_Gate == 4\n*Judge 5=J_5: XPD_Gate == 5\n*Judge 6=J_6: XPD_Gate == 6\n"
      "*Judge 7=J_7: XPD_Gate == 7\n*Judge 8=J_8: XPD_Gate == 8\n"
      "*Judge 9=J_Covers: J_7 || J_8\n"
      "*Exclusive: {\n"
      "  { XPD_WaterMark J_1 NULL NULL NULL NULL NULL NULL }\n"
      "  { XPD_Overlay J_2 NULL NULL NULL NULL NULL NULL }\n"
      "  { XPD_AuthMode J_3 NULL NULL NULL NULL NULL NULL }\n"
      "  { XPD_AuthSecure J_4 NULL NULL NULL NULL NULL NULL }\n"
      "  { XPD_Advanced J_5 NULL NULL NULL NULL NULL NULL }\n"
      "  { XPD_TonerSave J_6 NULL NULL NULL NULL NULL NULL }\n"
      "  { XPD_CoverMedia J_Covers NULL NULL NULL NULL NULL NULL }\n"
      "  { XPD_ReverseMedia J_8 NULL NULL NULL NULL NULL NULL }\n"
      "}\n";
  for (const char* name : {"XPD_Overlay", "XPD_Advanced", "XPD_WaterMark", "XPD_TonerSave", "XPD_CoverMedia",
                           "XPD_ReverseMedia", "XPD_AuthMode", "XPD_AuthSecure"})
    text += BooleanItem(name);
  return text;
}

class CapsComposite : public fixturedesc::DescriptionContextTest {
 protected:
  void SetUp() override {
    DescriptionContextTest::SetUp();
    if (HasFatalFailure()) return;
    ownDialogs_ = context_->dialogs;
    std::string text = Description();
    DescriptionCompileState* state = ParseDescriptionText(reinterpret_cast<const uint8_t*>(text.data()),
                                                          static_cast<uint32_t>(text.size()), &kTables);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->rejectedCount, 0u);
    size_t size = MeasureDescription(state);
    auto* block = static_cast<uint8_t*>(AllocZero(size));
    ASSERT_NE(block, nullptr);
    images_.push_back(block);
    ASSERT_EQ(SerializeDescription(block, size, state), 1);
    ASSERT_EQ(RelocateDescription(block, size), 1);
    context_->description = reinterpret_cast<const DescriptionImage*>(block);
    context_->valueNames = kTables.values;
    context_->resourceSymbols = kTables.resources;
    SetItemValue(context_, kItemGate, 0);
  }
  void TearDown() override {
    if (context_ != nullptr) context_->dialogs = ownDialogs_;
    DescriptionContextTest::TearDown();
  }
  // Lays out the dialogs with the given ids; each dialog holds one control
  // (id, name key) of `controls` whose dialog id matches.
  struct Control {
    uint16_t dialogId, controlId, nameKey;
  };
  void UseDialogs(const std::vector<std::pair<uint16_t, uint16_t>>& dialogs, const std::vector<Control>& controls) {
    controls_.assign(controls.size(), ControlRecord{});
    dialogs_.assign(dialogs.size(), DialogRecord{});
    for (size_t d = 0; d < dialogs.size(); ++d) {
      dialogs_[d].dialogId = dialogs[d].first;
      dialogs_[d].nameKey = dialogs[d].second;
      for (size_t c = 0; c < controls.size(); ++c) {
        if (controls[c].dialogId != dialogs[d].first) continue;
        controls_[c].controlId = controls[c].controlId;
        controls_[c].nameKey = controls[c].nameKey;
        dialogs_[d].controls = &controls_[c];
        dialogs_[d].controlCount = 1;
      }
    }
    table_ = {static_cast<uint16_t>(dialogs_.size()), dialogs_.data()};
    context_->dialogs = &table_;
  }
  // The answer without a buffer must equal the one with; the list written
  // and nothing past it.
  std::vector<uint32_t> ListOf(CapsHandler handler, uint32_t capsId) {
    int32_t count = handler(context_, capsId, nullptr);
    std::vector<uint32_t> buffer(8, kGuard);
    int32_t written = handler(context_, capsId, buffer.data());
    EXPECT_EQ(written, count) << capsId;
    if (written < 0) return {};
    for (size_t i = static_cast<size_t>(written); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kGuard) << i;
    buffer.resize(static_cast<size_t>(written));
    return buffer;
  }

  DialogTable* ownDialogs_ = nullptr;
  std::vector<ControlRecord> controls_;
  std::vector<DialogRecord> dialogs_;
  DialogTable table_{};
};

TEST_F(CapsComposite, WatermarkKinds) {
  struct Case {
    const char* name;
    bool overlayControl;
    ULONG_PTR gate;
    std::vector<uint32_t> kinds;
  };
  const Case cases[] = {
      {"overlay enabled", true, 0, {1, 2, 3}},
      {"overlay disabled by its rule", true, 2, {1, 2}},
      {"no overlay control", false, 0, {1, 2}},
      {"watermarks not selectable", true, 1, {}},
  };
  for (const Case& c : cases) {
    if (c.overlayControl)
      UseDialogs({{1003, 0}}, {{1003, 2407, kKeyOverlay}});
    else
      UseDialogs({{1003, 0}}, {});
    SetItemValue(context_, kItemGate, c.gate);
    EXPECT_EQ(ListOf(GetWatermarkKindsCaps, CAPS_WATERMARKKINDS), c.kinds) << c.name;
  }
}

TEST_F(CapsComposite, AuthenticationKindAndModes) {
  struct Case {
    const char* name;
    bool advancedDialog;
    ULONG_PTR gate;
    int32_t kind;
    std::vector<uint32_t> modes;
  };
  const Case cases[] = {
      {"secure mode offered", true, 0, 2, {0, 1, 2}},
      {"no advanced dialog", false, 0, 1, {0, 1}},
      {"the advanced dialog's rule holds", true, 5, 1, {0, 1}},
      {"secure mode not selectable", true, 4, 1, {0, 1}},
      {"authentication not selectable", true, 3, 0, {}},
  };
  for (const Case& c : cases) {
    if (c.advancedDialog)
      UseDialogs({{4019, kKeyAdvanced}}, {});
    else
      UseDialogs({}, {});
    SetItemValue(context_, kItemGate, c.gate);
    EXPECT_EQ(GetAuthenticationCaps(context_, CAPS_AUTHENTICATION, nullptr), c.kind) << c.name;
    EXPECT_EQ(ListOf(GetAuthModesCaps, CAPS_AUTHMODES), c.modes) << c.name;
  }
}

TEST_F(CapsComposite, InsertMediaType) {
  for (auto [gate, answer] : {std::pair<ULONG_PTR, int32_t>{0, 1}, {7, 1}, {8, 0}}) {
    SetItemValue(context_, kItemGate, gate);
    EXPECT_EQ(GetInsertMediaTypeCaps(context_, CAPS_INSERTMEDIATYPE, nullptr), answer) << gate;
  }
}

TEST_F(CapsComposite, TonerSaveByDialog) {
  struct Case {
    const char* name;
    bool quality, userOthers;
    ULONG_PTR gate;
    int32_t answer;
  };
  const Case cases[] = {
      {"both dialogs", true, true, 0, 1},
      {"print quality only", true, false, 0, 1},
      {"user dialog only", false, true, 0, 2},
      {"neither dialog", false, false, 0, 0},
      {"condition holds", true, true, 6, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<uint16_t, uint16_t>> dialogs;
    std::vector<Control> controls;
    if (c.quality) {
      dialogs.push_back({1006, 0});
      controls.push_back({1006, 3000, kKeyTonerSave});
    }
    if (c.userOthers) {
      dialogs.push_back({1029, 0});
      controls.push_back({1029, 3001, kKeyTonerSave});
    }
    // A dialog that binds another key does not count.
    dialogs.push_back({1030, 0});
    controls.push_back({1030, 3002, kKeyWatermark});
    UseDialogs(dialogs, controls);
    SetItemValue(context_, kItemGate, c.gate);
    EXPECT_EQ(GetTonerSaveCaps(context_, CAPS_TONERSAVE, nullptr), c.answer) << c.name;
    // xdmTonerSave has no node: its current value alone, once offered.
    SetItemValue(context_, kItemTonerSaveValue, 2);
    EXPECT_EQ(ListOf(GetTonerSaveValuesCaps, CAPS_TONERSAVEVALUES),
              c.answer == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{2})
        << c.name;
  }
}

}  // namespace
