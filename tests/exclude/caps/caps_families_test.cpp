// The capability handler families and their list routines on a handle of
// the sample printer. Groups:
// - Output trays: one tray answers 1 with only the 0, two answer 3 with
//   the 0 first; a null buffer counts the same; exactly the counted
//   entries are written; a failed allocation anywhere answers -1.
// - Command names: names follow the command values entry for entry, an
//   unknown value gets resource string 204, mismatched value and name
//   lists and a name too wide answer -1 (earlier entries kept).
// - Widened values and converted names: callbacks' counts and failures;
//   the library's own list builders name the sample's command values.
// - Option names: an entry nothing names is written empty and terminated.
// - Families: presence, selectable flags, bounds in 0.1 mm rounded up,
//   raw 16-bit bounds, text lengths, the option-string table.
#include "exclude/caps/caps_families.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exclude/api/api_printer.h"
#include "exclude/support/api_versions.h"
#include "exclude/api/api_items.h"
#include "items/items.h"
#include "outside/capability_lists.h"
#include "outside/resource_strings.h"
#include "standin/core.h"
#include "support/api_handle_fixture.h"
#include "support/fixture_description.h"

namespace {

constexpr uint16_t kOutputTray = 53;      // xdmOutputTrayID
constexpr uint16_t kUpperBin = 10056;     // xdmOutputOptionTypeUpperBin
constexpr uint16_t kFin3NoPunch = 10097;  // xdmOutputOption2TypeFIN3NoPunch
constexpr uint16_t kShiftTray = 10065;    // xdmOutputOptionTypeShiftTray
constexpr uint16_t kStapleOn = 63;        // xdmFuncSelectStaple
constexpr uint16_t kColorMode = 134;      // xdmColorMode, "TypeUnknown"
constexpr uint16_t kMarginOdd = 98;       // Numeric 0 to 2362
constexpr uint16_t kJobPassword = 207;    // String of 8
constexpr uint16_t kPlaneCyan = 144;      // xdmPlaneUseCMYKCyan: not described
constexpr uint8_t kFill = 0xAA;

class CapsFamilies : public apihandle::ApiHandleTest {
 protected:
  void SetUp() override {
    ApiHandleTest::SetUp();
    // As inside a request: the printer is open.
    ASSERT_EQ(OpenApiPrinter(context_, &printer_, nullptr), 1);
    for (uint16_t id : {kUpperBin, kFin3NoPunch, kShiftTray}) Set(id, 0);
  }
  void TearDown() override {
    CloseApiPrinter(context_, &printer_);
    ApiHandleTest::TearDown();
  }
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  // The entries of the output-tray list, checked to be all that was
  // written into a filled buffer.
  std::vector<uint32_t> Trays() {
    int32_t count = CapsCommandValueList(context_, 6, nullptr, kOutputTray);
    std::vector<uint32_t> buffer(8, 0xAAAAAAAAu);
    int32_t written = CapsCommandValueList(context_, 6, buffer.data(), kOutputTray);
    EXPECT_EQ(written, count);
    if (written < 0) return {};
    for (size_t i = static_cast<size_t>(written); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xAAAAAAAAu) << i;
    buffer.resize(static_cast<size_t>(written));
    return buffer;
  }

  ApiPrinter printer_{};
};

TEST_F(CapsFamilies, OutputTraysLeadWithZeroAndNeedTwoTrays) {
  struct Case {
    const char* name;
    uint16_t option;
    std::vector<uint32_t> trays;
  };
  const Case cases[] = {
      {"one tray: the finisher", kFin3NoPunch, {0}},
      {"two trays: upper and inner", kUpperBin, {0, 2, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint16_t id : {kUpperBin, kFin3NoPunch}) Set(id, id == c.option ? 1 : 0);
    EXPECT_EQ(Trays(), c.trays);
  }
}

TEST_F(CapsFamilies, OutputTraysFailWholeWhenMemoryRunsOut) {
  Set(kUpperBin, 1);
  std::vector<uint32_t> buffer(8);
  uint64_t before = standin::AllocationCount();
  ASSERT_EQ(CapsCommandValueList(context_, 6, buffer.data(), kOutputTray), 3);
  auto requests = static_cast<int>(standin::AllocationCount() - before);
  ASSERT_GT(requests, 0);
  // Each request failing in turn, the scratch array the last of them.
  for (int n = 0; n < requests; ++n) {
    SCOPED_TRACE(n);
    standin::FailAllocationAfter(n);
    int32_t answer = CapsCommandValueList(context_, 6, buffer.data(), kOutputTray);
    standin::FailAllocationAfter(-1);
    EXPECT_EQ(answer, -1);
  }
}

// Value and name callbacks of a described list: the values {2, 13}, or
// three names where the test wants a mismatch.
int32_t TwoValues(SettingsContext*, uint16_t* buffer, uint16_t) {
  if (buffer != nullptr) {
    buffer[0] = 2;
    buffer[1] = 13;
  }
  return 2;
}
int32_t FailingValues(SettingsContext*, uint16_t*, uint16_t) { return -1; }
const char16_t* gNames[3] = {u"Upper", u"Inner", u"Extra"};
int32_t gNameCount = 2;
int32_t Names(SettingsContext*, WCHAR* buffer, int width, uint16_t) {
  for (int32_t i = 0; buffer != nullptr && i < gNameCount; ++i) {
    std::u16string name(gNames[i]);
    name.resize(static_cast<size_t>(width), 0);
    std::memcpy(buffer + static_cast<size_t>(i) * static_cast<size_t>(width), name.data(),
                static_cast<size_t>(width) * sizeof(WCHAR));
  }
  return gNameCount;
}

TEST_F(CapsFamilies, CommandNamesFollowTheCommandValues) {
  Set(kUpperBin, 1);
  gNameCount = 2;
  gNames[0] = u"Upper";
  EXPECT_EQ(ConvertCommandNameList(context_, 7, nullptr, kOutputTray, kCapsNameShort, TwoValues, Names), 3);
  std::vector<char> names(4 * kCapsNameShort, static_cast<char>(kFill));
  ASSERT_EQ(ConvertCommandNameList(context_, 7, names.data(), kOutputTray, kCapsNameShort, TwoValues, Names), 3);
  // The 0 is unknown to the description: string 204.
  WCHAR unknown[kCapsNameShort] = {};
  LoadResString(context_, kCapsUnknownValueString, unknown, kCapsNameShort, 1);
  std::vector<char> expected(kCapsNameShort, static_cast<char>(kFill));
  ASSERT_TRUE(WriteCapsNameEntry(expected.data(), kCapsNameShort, unknown, kCapsNameShort));
  EXPECT_EQ(std::memcmp(names.data(), expected.data(), kCapsNameShort), 0);
  EXPECT_STREQ(names.data() + kCapsNameShort, "Upper");
  EXPECT_STREQ(names.data() + 2 * kCapsNameShort, "Inner");
  EXPECT_EQ(static_cast<uint8_t>(names[3 * kCapsNameShort]), kFill);

  // Three names for two values, although each value would find its name.
  gNameCount = 3;
  EXPECT_EQ(ConvertCommandNameList(context_, 7, names.data(), kOutputTray, kCapsNameShort, TwoValues, Names), -1);
  gNameCount = 2;
  EXPECT_EQ(ConvertCommandNameList(context_, 7, names.data(), kOutputTray, kCapsNameShort, FailingValues, Names),
            -1);
  // No command values at all.
  ASSERT_EQ(CapsCommandValueList(context_, 7, nullptr, kPlaneCyan), 0);
  EXPECT_EQ(ConvertCommandNameList(context_, 7, nullptr, kPlaneCyan, kCapsNameShort, TwoValues, Names), -1);

  // A name that does not fit its entry fails the list.
  gNames[0] = u"An upper tray with a long name";
  std::fill(names.begin(), names.end(), static_cast<char>(kFill));
  EXPECT_EQ(ConvertCommandNameList(context_, 7, names.data(), kOutputTray, kCapsNameShort, TwoValues, Names), -1);
  gNames[0] = u"Upper";
}

TEST_F(CapsFamilies, LibraryCallbacksNameTheSampleLists) {
  struct Case {
    const char* name;
    uint16_t item;
    int width;
    CapsValueCallback values;
    CapsNameCallback names;
  };
  const Case cases[] = {
      {"paper sources", 13, kCapsNameShort, ListBinNumbers, ListBinNames},
      {"media types", 54, kCapsNameMedium, ListAllOptionApiValues, ListAllOptionTexts},
      {"output papers", 46, kCapsNameMedium, ListPaperNumbers, ListPaperNames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t commands = CapsCommandValueList(context_, 0, nullptr, c.item);
    ASSERT_GT(commands, 0);
    int32_t described = WidenValueList(context_, 0, nullptr, c.item, c.values);
    ASSERT_GT(described, 0);
    EXPECT_EQ(ConvertNameList(context_, 0, nullptr, c.width, c.item, c.names), described);
    EXPECT_EQ(ConvertCommandNameList(context_, 0, nullptr, c.item, c.width, c.values, c.names), commands);
    auto width = static_cast<size_t>(c.width);
    std::vector<char> names((static_cast<size_t>(commands) + 1) * width, static_cast<char>(kFill));
    ASSERT_EQ(ConvertCommandNameList(context_, 0, names.data(), c.item, c.width, c.values, c.names), commands);
    for (size_t i = 0; i < static_cast<size_t>(commands); ++i) EXPECT_EQ(names[i * width + width - 1], 0) << i;
    EXPECT_EQ(static_cast<uint8_t>(names[static_cast<size_t>(commands) * width]), kFill);
  }
}

TEST_F(CapsFamilies, WidenedValuesAndConvertedNames) {
  std::vector<uint32_t> values(3, 0xAAAAAAAAu);
  EXPECT_EQ(WidenValueList(context_, 10, nullptr, 0, TwoValues), 2);
  EXPECT_EQ(WidenValueList(context_, 10, values.data(), 0, TwoValues), 2);
  EXPECT_EQ(values, (std::vector<uint32_t>{2, 13, 0xAAAAAAAAu}));
  EXPECT_EQ(WidenValueList(context_, 10, values.data(), 0, FailingValues), -1);

  gNameCount = 2;
  std::vector<char> names(3 * kCapsNameMedium, static_cast<char>(kFill));
  EXPECT_EQ(ConvertNameList(context_, 11, nullptr, kCapsNameMedium, 0, Names), 2);
  EXPECT_EQ(ConvertNameList(context_, 11, names.data(), kCapsNameMedium, 0, Names), 2);
  EXPECT_STREQ(names.data(), "Upper");
  EXPECT_STREQ(names.data() + kCapsNameMedium, "Inner");
  EXPECT_EQ(static_cast<uint8_t>(names[2 * kCapsNameMedium]), kFill);
  // The second name does not fit 6 bytes with its terminator: the first
  // entry stays, the failed one is empty.
  gNames[1] = u"Inner tray";
  std::fill(names.begin(), names.end(), static_cast<char>(kFill));
  EXPECT_EQ(ConvertNameList(context_, 11, names.data(), 6, 0, Names), -1);
  gNames[1] = u"Inner";
  EXPECT_EQ(std::string(names.data(), 12), std::string("Upper\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(static_cast<uint8_t>(names[12]), kFill);
}

TEST_F(CapsFamilies, NamelessOptionEntriesAreEmptyAndTerminated) {
  // The colour-matching modes of the sample have no row in the option
  // string table, so mode 0 names none of them.
  constexpr uint16_t kCmmMode = 133;
  int32_t count = GetCapsValueList(context_, nullptr, kCmmMode);
  ASSERT_GT(count, 0);
  EXPECT_EQ(ConvertOptionNameList(context_, 267, nullptr, kCmmMode, kCapsNameMedium, 0), count);
  std::vector<char> names(static_cast<size_t>(count + 1) * kCapsNameMedium, static_cast<char>(kFill));
  ASSERT_EQ(ConvertOptionNameList(context_, 267, names.data(), kCmmMode, kCapsNameMedium, 0), count);
  for (int32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(names.data() + static_cast<size_t>(i) * kCapsNameMedium, kCapsNameMedium),
              std::string(kCapsNameMedium, '\0'));
  }
  EXPECT_EQ(static_cast<uint8_t>(names[static_cast<size_t>(count) * kCapsNameMedium]), kFill);
  EXPECT_EQ(ConvertOptionNameList(context_, 267, names.data(), kMarginOdd, kCapsNameMedium, 1), -1);
}

TEST_F(CapsFamilies, FamiliesAnswerFromTheSampleItems) {
  EXPECT_EQ(CapsPresence(context_, kColorMode), 0);
  EXPECT_EQ(CapsPresence(context_, kJobPassword), 1);
  EXPECT_EQ(CapsPresence(context_, kPlaneCyan), 0);
  EXPECT_EQ((PresenceCapsHandler<kJobPassword>(context_, 46, nullptr)), 1);

  // 2362/1200 inch is 499.96 tenths of a millimetre.
  EXPECT_EQ(CapsLengthBound(context_, kMarginOdd, 1), 500);
  EXPECT_EQ((LengthBoundCapsHandler<kMarginOdd, 0>(context_, 27, nullptr)), 0);
  EXPECT_EQ(CapsPlainBound(context_, kMarginOdd, 1), 2362);
  EXPECT_EQ(CapsLengthBound(context_, kPlaneCyan, 1), -1);
  EXPECT_EQ(CapsPlainBound(context_, kJobPassword, 0), -1);
  EXPECT_EQ(CapsRawBound(context_, kPlaneCyan, 1), 65535);
  EXPECT_EQ((RawBoundCapsHandler<kMarginOdd, 1>(context_, 258, nullptr)), 2362);

  EXPECT_EQ(CapsTextLength(context_, kJobPassword), 8);
  EXPECT_EQ((TextLengthCapsHandler<kMarginOdd>(context_, 83, nullptr)), 0);
  EXPECT_EQ(CapsTextLength(context_, kPlaneCyan), 0);

  EXPECT_EQ((ConstantCapsHandler<1>(context_, 24, nullptr)), 1);
  EXPECT_EQ(CapsVersionAtLeast(GetApiVersion()), 1);
  EXPECT_EQ(CapsVersionAtLeast(GetApiVersion() + 1), 0);
  // The driver ini of the fixture sets bit 1024 only.
  EXPECT_EQ((ApiSwitchCapsHandler<1024>(context_, 0x40000, nullptr)), 1);
  EXPECT_EQ(CapsApiSwitch(context_, 512), 0);
}

TEST_F(CapsFamilies, SelectableFlagsTestEachCondition) {
  struct Case {
    const char* name;
    uint16_t item;
    uint16_t option;  // set to 1 for the case, 0 otherwise
    int32_t flag1;
    int32_t flag2;
    int32_t flags3;
  };
  // Staple has a first condition (no finisher), the output tray a second
  // one (no shift tray).
  const Case cases[] = {
      {"staple without finisher", kStapleOn, 0, 0, 1, 0},
      {"staple with finisher", kStapleOn, kFin3NoPunch, 1, 1, 1},
      {"output tray without shift tray", kOutputTray, 0, 1, 0, 0},
      {"output tray with shift tray", kOutputTray, kShiftTray, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint16_t id : {kFin3NoPunch, kShiftTray}) Set(id, id == c.option ? 1 : 0);
    EXPECT_EQ(CapsSelectable(context_, c.item, 1), c.flag1);
    EXPECT_EQ(CapsSelectable(context_, c.item, 2), c.flag2);
    EXPECT_EQ(CapsSelectable(context_, c.item, 3), c.flags3);
  }
  EXPECT_EQ((SelectableCapsHandler<kStapleOn, 2>(context_, 43, nullptr)), 1);
}

TEST(CapsOptionStrings, TableRowsAndLookUp) {
  int count = 0;
  const OptionStringEntry* rows = GetOptionStringTable(&count);
  ASSERT_EQ(count, 57);
  EXPECT_EQ(rows[count].optionCode, 0);
  EXPECT_EQ(FindOptionStringId(2284), 261);
  EXPECT_EQ(FindOptionStringId(2672), 92);
  EXPECT_EQ(FindOptionStringId(3228), 13652);
  EXPECT_EQ(FindOptionStringId(2565), 60405);
  EXPECT_EQ(FindOptionStringId(2132), 60405);
  EXPECT_EQ(FindOptionStringId(4000), 0);
  EXPECT_EQ(FindOptionStringId(0), 0);
}

// A hand-written description whose binding margin reaches below zero.
class CapsFamiliesFixture : public fixturedesc::DescriptionContextTest {};

TEST_F(CapsFamiliesFixture, NegativeBoundsReadAsSixteenBits) {
  ASSERT_TRUE(UseDescription("*FileVersion: 7.89\n*OpenUI *XPD_MarginOdd: Numeric\n"
                             "*NumericValue: 0 \"1 0 -50 2362 0 0 1 1\"\n*CloseUI\n"));
  EXPECT_EQ(CapsRawBound(context_, kMarginOdd, 0), 65486);
  EXPECT_EQ(CapsRawBound(context_, kMarginOdd, 1), 2362);
  // -50/1200 inch is -10.58 tenths: the sign is kept, the size rounded up.
  EXPECT_EQ(CapsLengthBound(context_, kMarginOdd, 0), -11);
  EXPECT_EQ(CapsRawBound(context_, 99, 0), 65535);
}

}  // namespace
