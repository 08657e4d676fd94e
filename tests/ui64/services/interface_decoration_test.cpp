// The interface build's decoration of loaded strings:
// - kind 6 puts the whole custom media name into the buffer (40 double-
//   byte characters into 64), where the library's form keeps what 63
//   bytes hold, and leaves the text without the model function or flag;
// - kind 5 fills the range of the tray and orientation that the current
//   dialog names: dialog 1017 items 939 and 940, dialog 1041 items 342 and
//   343 or 346 and 347 by item 1049; any other dialog "0" and "0".
#include <gtest/gtest.h>

#include <string>

#include "context/context.h"
#include "context/model_functions.h"
#include "items/items.h"
#include "modules/custom_paper.h"
#include "outside/resource_strings.h"
#include "standin/world.h"
#include "support/ui_services_fixture.h"
#include "ui64/entry/interface_library_ops.h"

namespace interface_decoration_test {

inline constexpr char kPackageModule[] = "ZTAEC1US.DLL";

class InterfaceDecoration : public uiservices::UiServicesTest<kPackageModule> {
 protected:
  std::u16string Load(uint32_t id, int size) {
    WCHAR buffer[260] = {};
    LoadResString(context_, id, buffer, size, 1);
    return buffer;
  }
  void SetText(uint16_t id, const std::u16string& text) {
    SettingItem* row = FindItem(context_, id);
    ASSERT_NE(row, nullptr);
    SetItemString(context_, row, text.c_str());
  }
};

TEST_F(InterfaceDecoration, MediaNamesWhole) {
  standin::SetProfileValue("acp", "932");
  const std::u16string name(40, u'\u3042');
  SetText(1555, name);
  struct Case {
    const char* name;
    int function;
    uint32_t flag;
    std::u16string expected;
  } cases[] = {
      {"function 12 and flag 1", 1, 1, name},
      {"without function 12", 2, 1, u"Custom Media 1"},
      {"without flag 1", 1, 0, u"Custom Media 1"},
  };
  for (const Case& c : cases) {
    OverrideModelFunction(12, c.function);
    context_->work->modelFlags = (context_->work->modelFlags & ~1u) | c.flag;
    EXPECT_EQ(Load(13708, 64), c.expected) << c.name;
  }
  // The library's own form keeps 31 of them in the same buffer.
  OverrideModelFunction(12, 1);
  context_->work->modelFlags |= 1;
  WCHAR buffer[64] = u"Custom Media 1";
  DecorateMediaName(context_, 1555, buffer, 64);
  EXPECT_EQ(std::u16string(buffer), std::u16string(31, u'\u3042'));
  OverrideModelFunction(12, 2);
  standin::SetProfileValue("acp", "1252");
}

TEST_F(InterfaceDecoration, SizeRangesOfTheCurrentDialogsTray) {
  // Two trays whose width limits (short-edge feed) differ.
  int32_t lowMax = 0, lowMin = 0;
  int16_t first = -1;
  int16_t second = -1;
  for (int16_t tray = 0; tray < 64 && second < 0; ++tray) {
    int32_t maximum = 0, minimum = 0;
    if (!GetPaperSizeLimits(context_, tray, 1, &maximum, &minimum, 0)) continue;
    if (first < 0) {
      first = tray;
      lowMax = maximum;
      lowMin = minimum;
    } else if (maximum != lowMax || minimum != lowMin) {
      second = tray;
    }
  }
  ASSERT_GE(first, 0) << "the sample has no size limits";
  ASSERT_GE(second, 0) << "the sample's trays share their limits";
  const std::u16string firstText = Load(13275, 260);  // width of no dialog
  EXPECT_EQ(firstText, u"Width (0 to 0)");

  SetItemValue(context_, 939, first);
  SetItemValue(context_, 940, 1);
  SetItemValue(context_, 342, first);
  SetItemValue(context_, 343, 1);
  SetItemValue(context_, 346, second);
  SetItemValue(context_, 347, 1);
  context_->dialogId = 1017;
  const std::u16string freeSize = Load(13275, 260);
  SetItemValue(context_, 1049, 1);
  context_->dialogId = 1041;
  const std::u16string paper = Load(13275, 260);
  SetItemValue(context_, 1049, 0);
  const std::u16string print = Load(13275, 260);
  EXPECT_NE(freeSize, u"Width (0 to 0)");
  EXPECT_EQ(paper, freeSize);  // items 342 and 343: the first tray
  EXPECT_NE(print, freeSize);  // items 346 and 347: the second tray
  SetItemValue(context_, 939, second);
  context_->dialogId = 1017;
  EXPECT_EQ(Load(13275, 260), print);
  context_->dialogId = 0;
}

}  // namespace interface_decoration_test
