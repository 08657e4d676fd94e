// The entry points' environment questions and the language lookups:
// - Locales: English (United States) finds no row, Chinese (Simplified)
//   the Chinese row with sub-language 2 and Chinese (Traditional) the one
//   with 1; a locale of sub-language 0 takes the first row of its primary
//   language; the primary language of a driver language number and of an
//   unknown one.
// - TestByteBit reads the low byte only, the bit number taken mod 32.
// - IsStoredDevmodeColor: no colour machine, the colour lock with a
//   monochrome dmColor, the lock with colour, colour without lock.
// - IsRemotePrinterInfo with and without a server name.
// - HasCommandValueList: the staple type's command offers no value but its
//   fallback "OFF" until a finisher is installed and stapling is on; an
//   item without a command and a number beyond the item ids offer none.
#include "ui64/services/environment_checks.h"

#include <gtest/gtest.h>

#include <vector>

#include "items/settings_image.h"
#include "support/interface_build_fixture.h"
#include "system/languages.h"
#include "win/spool.h"

namespace {

constexpr LCID Locale(uint16_t primary, uint16_t sub) { return static_cast<LCID>((sub << 10) | primary); }
constexpr uint16_t kLangChinese = 0x04;
constexpr uint16_t kLangEnglish = 0x09;
// The machine-type byte of the private part; bit 0 marks a colour model.
constexpr size_t kMachineTypeByte = 810;

// The driver language number of the first table row with the primary
// language and sub-language, 0xFFFF when none.
uint32_t RowOf(uint16_t primary, uint16_t sub) {
  int count = 0;
  const LanguageRow* rows = GetLanguageTable(&count);
  for (int i = 0; i < count; ++i) {
    if (rows[i].primary == primary && rows[i].sub == sub) return rows[i].driverId;
  }
  return kNoLanguageRow;
}

TEST(LanguageLookups, LocalesFindTheirRows) {
  ASSERT_NE(RowOf(kLangChinese, 2), kNoLanguageRow);
  ASSERT_NE(RowOf(kLangChinese, 1), kNoLanguageRow);
  ASSERT_NE(RowOf(kLangEnglish, 0), kNoLanguageRow);
  struct Case {
    LCID locale;
    uint32_t number;
  } cases[] = {
      {Locale(kLangEnglish, 1), kNoLanguageRow},
      {Locale(kLangChinese, 2), RowOf(kLangChinese, 2)},
      {Locale(kLangChinese, 1), RowOf(kLangChinese, 1)},
      {Locale(kLangEnglish, 0), RowOf(kLangEnglish, 0)},
      {Locale(0x3FF, 0), kNoLanguageRow},
  };
  for (const Case& c : cases) EXPECT_EQ(GetLanguageNumberOfLcid(c.locale), c.number) << std::hex << c.locale;
  EXPECT_EQ(GetWindowsPrimaryLanguage(RowOf(kLangChinese, 1)), kLangChinese);
  EXPECT_EQ(GetWindowsPrimaryLanguage(0xFFFF), 0);
}

TEST(EnvironmentChecks, ByteBitsAndPrinterInformation) {
  struct Case {
    uint32_t value;
    uint32_t bit;
    int set;
  } cases[] = {{0x1FF, 8, 0}, {0x1FF, 7, 1}, {0x01, 32, 1}, {0x80, 39, 1}, {0xFFFFFF00, 3, 0}};
  for (const Case& c : cases) EXPECT_EQ(TestByteBit(c.value, c.bit), c.set) << c.value << " " << c.bit;
  PRINTER_INFO_2W info = {};
  EXPECT_EQ(IsRemotePrinterInfo(nullptr), 0);
  EXPECT_EQ(IsRemotePrinterInfo(&info), 0);
  WCHAR server[] = u"\\\\server";
  info.pServerName = server;
  EXPECT_EQ(IsRemotePrinterInfo(&info), 1);
}

class StoredDevmodeColor : public interfacebuild::InterfaceTest {};

TEST_F(StoredDevmodeColor, ColourMachineLockAndMonochrome) {
  struct Case {
    const char* name;
    bool colourMachine;
    uint32_t lockWord;
    int16_t dmColor;
    int answer;
  } cases[] = {
      {"no colour machine", false, 0, DMCOLOR_COLOR, 0},
      {"locked monochrome", true, 0x1, DMCOLOR_MONOCHROME, 0},
      {"locked colour", true, 0x1, DMCOLOR_COLOR, 1},
      {"monochrome, no lock", true, 0x2, DMCOLOR_MONOCHROME, 1},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> devmode = OwnDevmode();
    BYTE& machine = devmode[kMachineTypeByte];
    machine = static_cast<BYTE>(c.colourMachine ? (machine | 0x01) : (machine & ~0x01));
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmColor = c.dmColor;
    EXPECT_EQ(IsStoredDevmodeColor(c.lockWord, devmode.data()), c.answer) << c.name;
  }
  EXPECT_EQ(IsStoredDevmodeColor(0, nullptr), 0);
}

using CommandValueList = interfacebuild::InterfaceTest;

TEST_F(CommandValueList, OnlyCommandsWithValues) {
  EXPECT_EQ(HasCommandValueList(context_, 121), 0);  // xdmStapleType: only the fallback
  Set(10099, 1);                                      // a finisher (xdmOutputOption2TypeFIN4EU)
  Set(63, 1);                                         // xdmFuncSelectStaple
  EXPECT_EQ(HasCommandValueList(context_, 121), 1);
  EXPECT_EQ(HasCommandValueList(context_, 96), 0);       // xdmShiftMarginX: no command
  EXPECT_EQ(HasCommandValueList(context_, 0x10079), 0);  // 121 in the low bits only
  EXPECT_EQ(HasCommandValueList(nullptr, 121), 0);
}

}  // namespace
