// Availability and value lists of items for the TPLXDrv requests, on a
// context of the sample printer. Groups:
// - Lists: API values of a "PickOne" item with and without the condition
//   flag, a Boolean item and an item without API values (-1), the option
//   of an API value.
// - SwitchMessage: the trial flag puts the previous value back only when
//   the message is raised; another string id is not the message.
// - Nodes: the node of an item's main control is attached to its control
//   record; the terminal-server tests read the image's flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "exclude/api/api_items.h"
#include "description/description_query.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/name_tables.h"
#include "support/sample_printer.h"

namespace {

// Media option and API values of the sample: plain, transparency and
// envelope; string 236 is the message of envelope with duplex.
constexpr uint16_t kMediaPlain = 1;
constexpr uint16_t kMediaTransparency = 2;
constexpr uint16_t kMediaThick = 257;
constexpr uint16_t kMediaEnvelope = 276;
// The option code that xdmMediaType's option map gives the envelope.
constexpr uint16_t kMediaEnvelopeOption = 6744;
constexpr uint16_t kEnvelopeDuplexString = 236;
constexpr uint16_t kItemColorMatchingText = 982;

class ApiItems : public sampleprinter::SampleContextTest {
 protected:
  std::vector<uint16_t> Values(uint16_t item, uint32_t flags) {
    int32_t count = ListOptionApiValues(context_, nullptr, item, flags);
    if (count <= 0) return {};
    std::vector<uint16_t> values(static_cast<size_t>(count));
    EXPECT_EQ(ListOptionApiValues(context_, values.data(), item, flags), count);
    return values;
  }
  static bool Has(const std::vector<uint16_t>& values, uint16_t v) {
    return std::find(values.begin(), values.end(), v) != values.end();
  }
};

TEST_F(ApiItems, ListsOfApiValues) {
  SetItemValue(context_, kItemDuplexOn, 1);
  std::vector<uint16_t> all = Values(kItemMediaType, 0);
  std::vector<uint16_t> usable = Values(kItemMediaType, kTestFirstCondition);
  EXPECT_TRUE(Has(all, kMediaEnvelope));
  EXPECT_TRUE(Has(all, kMediaTransparency));
  // Envelope and transparency are disabled while duplex is on.
  EXPECT_FALSE(Has(usable, kMediaEnvelope));
  EXPECT_FALSE(Has(usable, kMediaTransparency));
  EXPECT_EQ(usable.size() + 2, all.size());
  EXPECT_EQ(ListAllOptionApiValues(context_, nullptr, kItemMediaType), static_cast<int32_t>(all.size()));
  EXPECT_EQ(ListAllOptionTexts(context_, nullptr, 64, kItemMediaType), static_cast<int32_t>(all.size()));
  std::vector<WCHAR> texts(all.size() * 64, u'?');
  EXPECT_EQ(ListAllOptionTexts(context_, texts.data(), 64, kItemMediaType), static_cast<int32_t>(all.size()));

  struct Case {
    uint16_t item;
    const char* why;
  };
  for (const Case& c : {Case{kItemDuplexOn, "Boolean item"}, Case{kItemColorMatchingText, "no API values"},
                        Case{9999, "no node"}}) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ListOptionApiValues(context_, nullptr, c.item, 0), -1);
    EXPECT_EQ(ListAllOptionTexts(context_, nullptr, 64, c.item), -1);
  }
  EXPECT_EQ(ListOptionTexts(context_, texts.data(), 0, kItemMediaType, 0), -1);
  EXPECT_EQ(ListOptionApiValues(nullptr, nullptr, kItemMediaType, 0), -1);

  EXPECT_EQ(FindOptionByApiValue(context_, kItemMediaType, kMediaEnvelope), kMediaEnvelopeOption);
  EXPECT_EQ(FindOptionByApiValue(context_, kItemMediaType, 9999), 0);
  EXPECT_EQ(FindOptionByApiValue(context_, kItemDuplexOn, 1), 0);
}

TEST_F(ApiItems, SwitchMessageTrial) {
  SetItemValue(context_, kItemDuplexOn, 1);
  struct Case {
    ULONG_PTR tried;
    uint16_t stringId;
    int raised;
    ULONG_PTR after;
  };
  const Case cases[] = {
      {kMediaEnvelope, kEnvelopeDuplexString, 1, kMediaPlain},  // refused: the previous value is back
      {kMediaThick, kEnvelopeDuplexString, 0, kMediaThick},     // passes: the tried value stays
      {kMediaEnvelope, 237, 0, kMediaEnvelope},                 // another message
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tried);
    SetItemValue(context_, kItemMediaType, kMediaPlain);
    EXPECT_EQ(IsSwitchMessageRaised(context_, kItemMediaType, c.stringId, c.tried, 1), c.raised);
    EXPECT_EQ(GetItemValue(context_, kItemMediaType), c.after);
  }
  // Without the trial flag the current value is tested and kept.
  SetItemValue(context_, kItemMediaType, kMediaEnvelope);
  EXPECT_EQ(IsSwitchMessageRaised(context_, kItemMediaType, kEnvelopeDuplexString, kMediaPlain, 0), 1);
  EXPECT_EQ(GetItemValue(context_, kItemMediaType), kMediaEnvelope);
  SetItemValue(context_, kItemDuplexOn, 0);
  EXPECT_EQ(IsSwitchMessageRaised(context_, kItemMediaType, kEnvelopeDuplexString, kMediaEnvelope, 1), 0);
}

TEST_F(ApiItems, NodesAndTerminalServerFlags) {
  EXPECT_NE(FindItemControlNode(kItemMediaType, context_), nullptr);
  EXPECT_EQ(FindItemControlNode(9999, context_), nullptr);
  EXPECT_EQ(IsOptionSelectable(context_, kItemMediaType, 0, 0), 1);
  EXPECT_EQ(IsOptionSelectable(context_, 9999, 0, 0), 0);

  // Item 37's main control is control 2001 of dialog 1001.
  NameTables tables = {nullptr, nullptr, nullptr, nullptr, context_->dialogs->count, context_->dialogs->rows};
  const ControlRecord* control = FindControlByCtrlId(&tables, FindDialog(&tables, 1001), 2001);
  ASSERT_NE(control, nullptr);
  AttachItemControlNode(kItemPresetNo, context_);
  EXPECT_EQ(control->node, FindNodeByNameKey(control->nameKey, context_));
  AttachItemControlNode(9999, context_);

  struct Case {
    int terminal, admin, isTerminal, restricted;
  };
  for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 1, 1, 0}, Case{1, 0, 1, 1}}) {
    SetItemValue(context_, kItemTSE, static_cast<ULONG_PTR>(c.terminal));
    SetItemValue(context_, kItemAdmin, static_cast<ULONG_PTR>(c.admin));
    EXPECT_EQ(IsTerminalServerContext(context_), c.isTerminal);
    EXPECT_EQ(IsRestrictedTerminalUser(context_), c.restricted);
  }
}

}  // namespace
