// Languages and charsets. Groups:
// - Table: lookups by code (any case) and by id fall back to 1 and "us";
//   the Windows language id carries the sublanguage of the Chinese rows;
//   id 19 is not a language.
// - FileNames: the two letters before the extension's dot, in the last
//   path component only; names without them fall back.
// - Charset: the ANSI code page's charset gives the driver code; an
//   unknown code page gives 0; the authentication items receive it.
// - Context: the help file name comes from printer data; the language
//   items and the driver id item.
#include <gtest/gtest.h>

#include <string>

#include "context/context.h"
#include "library/context_open.h"
#include "items/items.h"
#include "system/languages.h"
#include "support/sample_printer.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "win/files.h"
#include "win/profile.h"
#include "win/spool.h"
#include "items/item_ids.h"

namespace {

std::u16string Text(const WCHAR* text) { return text != nullptr ? std::u16string(text) : u"<null>"; }

TEST(Table, LookupsAndFallbacks) {
  int count = 0;
  const LanguageRow* rows = GetLanguageTable(&count);
  ASSERT_EQ(count, 21);
  EXPECT_EQ(rows[count].driverId, 0xffff);
  EXPECT_EQ(rows[count].code, nullptr);

  EXPECT_EQ(FindLanguageIdByCode(u"DT"), 9);
  EXPECT_EQ(FindLanguageIdByCode(u"ru"), 15);
  EXPECT_EQ(FindLanguageIdByCode(u"xx"), 1);
  EXPECT_EQ(FindLanguageIdByCode(nullptr), 1);
  EXPECT_EQ(Text(GetLanguageCodeOfId(17)), u"ct");
  EXPECT_EQ(Text(GetLanguageCodeOfId(19)), u"us");
  EXPECT_EQ(Text(NormalizeLanguageCode(u"Ca")), u"ca");
  EXPECT_EQ(Text(NormalizeLanguageCode(u"lp")), u"us");
  EXPECT_EQ(Text(NormalizeLanguageCode(nullptr)), u"us");
  EXPECT_EQ(IsKnownLanguageId(21), 1);
  EXPECT_EQ(IsKnownLanguageId(19), 0);
  EXPECT_EQ(IsKnownLanguageId(0xffff), 0);
}

TEST(Table, WindowsLanguageIds) {
  struct Case {
    uint8_t id;
    uint8_t primary;
    uint16_t sub;
  } cases[] = {{17, 0x04, 1}, {16, 0x04, 2}, {0, 0x11, 0}, {21, 0x03, 0}, {19, 0, 0}, {255, 0, 0}};
  for (const Case& c : cases) {
    uint16_t sub = 0xbeef;
    EXPECT_EQ(GetWindowsLanguageId(c.id, &sub), c.primary) << int(c.id);
    EXPECT_EQ(sub, c.sub) << int(c.id);
  }
  EXPECT_EQ(GetWindowsLanguageId(4, nullptr), 0x07);
}

TEST(FileNames, TwoLettersBeforeTheExtension) {
  struct Case {
    const char16_t* name;
    uint16_t id;
    const char16_t* code;
  } cases[] = {
      {u"ZTAEE1DT.chm", 9, u"dt"},
      {u"C:\\help\\zt_gm.CHM", 4, u"gm"},
      {u"ZTAEE1lp.chm", 1, u"us"},
      {u"ZTAEEjp", 1, u"us"},           // no extension
      {u"C:\\a.jp\\help", 1, u"us"},    // the dot is in a folder
      {u"p.chm", 1, u"us"},             // one letter before the dot
      {u"kr.chm", 18, u"kr"},
      {u"help.jp.fr.chm", 6, u"fr"},    // the last dot counts
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetLanguageIdFromFileName(c.name), c.id) << &c - cases;
    EXPECT_EQ(Text(GetLanguageCodeFromFileName(c.name)), c.code) << &c - cases;
  }
  EXPECT_EQ(GetLanguageIdFromFileName(nullptr), 1);
  EXPECT_EQ(Text(GetLanguageCodeFromFileName(nullptr)), u"us");
}

TEST(Charset, AnsiCodePage) {
  standin::TempWorld world;
  struct Case {
    const char* acp;
    uint32_t code;
  } cases[] = {{"1252", 2}, {"932", 1}, {"1250", 3}, {"949", 13}, {"1258", 0}, {"437", 0}};
  for (const Case& c : cases) {
    standin::SetProfileValue("acp", c.acp);
    EXPECT_EQ(GetAnsiCharsetCode(), c.code) << c.acp;
  }
}

class LanguagesOnContext : public ::testing::Test {
 protected:
  void SetUp() override {
    HANDLE printer = sampleprinter::SamplePrinter();
    context_ = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override { ReleaseSettingsContext(context_, kCloseFree); }

  standin::TempWorld world_;
  SettingsContext* context_ = nullptr;
};

TEST_F(LanguagesOnContext, AuthenticationCharsetItems) {
  standin::SetProfileValue("acp", "932");
  SetItemValue(context_, kItemAuthUserNameCharSet, 0);  // set by the default image
  SetAuthCharsetItems(context_, 0x2);
  EXPECT_EQ(GetItemValue(context_, kItemAuthUserNameCharSet), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemAuthPasswordCharSet), 1u);
  SetAuthCharsetItems(context_, 0x3);
  EXPECT_EQ(GetItemValue(context_, kItemAuthUserNameCharSet), 1u);
}

TEST_F(LanguagesOnContext, LanguageItems) {
  SetItemValue(context_, kItemLanguageId, 9);
  EXPECT_EQ(Text(GetItemLanguageCode(context_)), u"dt");
  EXPECT_EQ(IsEuropeanLanguage(context_), 1);
  for (ULONG_PTR id : {0u, 1u, 16u, 20u}) {
    SetItemValue(context_, kItemLanguageId, id);
    EXPECT_EQ(IsEuropeanLanguage(context_), 0) << id;
  }
  SetItemValue(context_, kItemLanguageId, 21);
  EXPECT_EQ(IsEuropeanLanguage(context_), 1);
}

TEST_F(LanguagesOnContext, WithoutHelpFileTheLanguageIsEnglish) {
  EXPECT_EQ(GetHelpLanguageId(context_), 1);
  EXPECT_EQ(Text(GetHelpLanguageCode(context_)), u"us");
  EXPECT_EQ(Text(CopyHelpLanguageCode(context_)), u"us");
  EXPECT_EQ(Text(context_->work->languageCode), u"us");
}

TEST_F(LanguagesOnContext, DriverIdWithoutDriverIniIsZero) {
  SetItemValue(context_, kItemDriverId, 7);
  ReadDriverIdItem(context_);
  EXPECT_EQ(GetItemValue(context_, kItemDriverId), 0u);
}

TEST_F(LanguagesOnContext, DriverIdFromTheDriverIni) {
  std::u16string ini = standin::DriverFolder() + u"ZTAEE172.ini";
  ASSERT_TRUE(WritePrivateProfileStringW(u"ZANTO Aurel C3140 TPLX", u"DriverID", u"5", ini.c_str()));
  ReadDriverIdItem(context_);
  EXPECT_EQ(GetItemValue(context_, kItemDriverId), 5u);
  DeleteFileW(ini.c_str());
}

}  // namespace

namespace {

TEST(HelpFile, LanguageOfThePrintersHelpFile) {
  standin::TempWorld world;
  standin::SetProfileValue("is_admin", "1");
  standin::DriverSetup driver;
  driver.name = u"TPLX Test Model";
  driver.driverFile = u"ZTAEE100.DLL";
  driver.configFile = u"ZTAEE130.DLL";
  driver.dataFile = u"ZTAEE1.XPD";
  ASSERT_TRUE(standin::AddDriver(driver));
  standin::PrinterSetup info;
  info.name = u"Office";
  info.driver = driver.name;
  ASSERT_TRUE(standin::AddPrinter(info));
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &printer, &defaults));
  const char16_t help[] = u"C:\\help\\ZTAEE1GM.CHM";
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"HelpFileName"), REG_SZ,
                            reinterpret_cast<LPBYTE>(const_cast<char16_t*>(help)), sizeof(help)),
            static_cast<DWORD>(ERROR_SUCCESS));
  sampleprinter::SamplePrinter();  // puts the sample data file the driver names in place
  SettingsContext* context = CreateSettingsContext(printer, printer, nullptr, 0, 0x100000, 0, nullptr);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(Text(context->work->languageCode), u"gm");
  EXPECT_EQ(GetHelpLanguageId(context), 4);
  EXPECT_EQ(Text(GetHelpLanguageCode(context)), u"gm");
  ReleaseSettingsContext(context, kCloseFree);
  ClosePrinter(printer);
}

}  // namespace
