// Texts of the UI resource DLL, their decoration and number formatting.
//  - The resource DLL: empty texts without it, loaded once per context,
//    tried again after a failed load, freed at release.
//  - The module of the context's language: with the English and the
//    Japanese module both installed, a new context of a printer with no
//    help file name loads the English one (the language items hold the
//    help file's language before the first text is loaded); a Japanese
//    help file in a code-page-932 world gives the Japanese texts and the
//    Japanese default font, which its ANSI font item keeps whole.
//  - Decoration by kind: tray name, user paper slot with its size and unit
//    (and commas in a European language), unit names, the custom media
//    name cut between whole double-byte characters; a long result never
//    passes the buffer.
//  - FormatScaledNumber and LocalizeDecimalSeparator tables; the bitmap
//    test on info headers of 40 and 12 bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/units.h"
#include "context/model_functions.h"
#include "outside/resource_strings.h"
#include "system/file_paths.h"
#include "standin/loader.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/files.h"

namespace {

class ResourceStrings : public sampleprinter::SampleContextTest {
 protected:
  static bool InstallUsDll() {
    return standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEC1US.DLL",
                                  standin::DriverFolder() + u"ZTAEC1US.DLL");
  }
  std::u16string Load(uint32_t id, int size = 260, int decorate = 1) {
    WCHAR buffer[1025] = {};
    int n = LoadResString(context_, id, buffer, size, decorate);
    EXPECT_EQ(static_cast<size_t>(n), std::u16string(buffer).size());
    return buffer;
  }
  void SetText(uint16_t id, const std::u16string& text) {
    SettingItem* row = FindItem(context_, id);
    ASSERT_NE(row, nullptr);
    SetItemString(context_, row, text.c_str());
  }
};

TEST_F(ResourceStrings, DllLoadedOncePerContextAndRetriedAfterFailure) {
  std::filesystem::remove(standin::HostPathOf(standin::DriverFolder() + u"ZTAEC1US.DLL"));
  EXPECT_EQ(Load(30), u"");
  EXPECT_EQ(context_->resourceModule, nullptr);
  ASSERT_TRUE(InstallUsDll());
  EXPECT_EQ(Load(30, 260, 0), u"Tray 2");
  HMODULE first = context_->resourceModule;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(LoadResourceDll(context_), first);
  FreeResourceDlls(context_);
  EXPECT_EQ(context_->resourceModule, nullptr);
  EXPECT_EQ(context_->secondModule, nullptr);
  EXPECT_EQ(Load(99999), u"");  // a string the DLL does not hold
}

TEST_F(ResourceStrings, TheModuleOfTheContextsLanguageIsLoaded) {
  ASSERT_TRUE(InstallUsDll());
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEC1JP.DLL",
                                     standin::DriverFolder() + u"ZTAEC1JP.DLL"));
  // The help file name is printer data, which an administrator writes.
  standin::SetCurrentUser(standin::GetProfileValue("user", "tester"), true);
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Sample Printer"), &printer, &defaults));
  const std::u16string value = u"HelpFileName";
  struct Case {
    const char* name;
    const char16_t* helpFile;  // null: no printer data
    const char16_t* module;
    const char16_t* b4;        // paper name 12
    const char16_t* font;      // default font name (item 115, ANSI)
    const char* acp;
  } cases[] = {
      {"no help file", nullptr, u"ZTAEC1US.DLL", u"B4 (JIS)", u"Arial", "1252"},
      {"English help file", u"ZTAEE1US.CHM", u"ZTAEC1US.DLL", u"B4 (JIS)", u"Arial", "1252"},
      {"no help file, Japanese code page", nullptr, u"ZTAEC1US.DLL", u"B4 (JIS)", u"Arial", "932"},
      {"Japanese help file", u"ZTAEE1JP.CHM", u"ZTAEC1JP.DLL", u"B4\uFF08JIS\uFF09",
       u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", "932"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::SetProfileValue("acp", c.acp);
    DeletePrinterDataW(printer, const_cast<LPWSTR>(value.c_str()));
    if (c.helpFile != nullptr) {
      std::u16string name = c.helpFile;
      ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(value.c_str()), REG_SZ,
                                reinterpret_cast<LPBYTE>(name.data()),
                                static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR))),
                static_cast<DWORD>(ERROR_SUCCESS));
    }
    SettingsContext* context = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(context, nullptr);
    // The language code goes into the name as the language table writes it.
    std::u16string path = GetResourceDllPath(context);
    std::u16string module = c.module;
    for (char16_t& ch : path) ch = ch >= u'a' && ch <= u'z' ? static_cast<char16_t>(ch - 32) : ch;
    EXPECT_TRUE(path.size() >= module.size() && path.compare(path.size() - module.size(), module.size(), module) == 0)
        << std::string(path.begin(), path.end());
    WCHAR buffer[260] = {};
    LoadResString(context, 12, buffer, 260, 0);
    EXPECT_EQ(std::u16string(buffer), c.b4);
    WCHAR font[33] = {};
    GetItemString(context, FindItem(context, kItemHFFontName), font);
    EXPECT_EQ(std::u16string(font), c.font);
    ReleaseSettingsContext(context, kCloseFree);
  }
  standin::SetProfileValue("acp", "1252");
  DeletePrinterDataW(printer, const_cast<LPWSTR>(value.c_str()));
  ClosePrinter(printer);
}

TEST_F(ResourceStrings, DecorationByKind) {
  ASSERT_TRUE(InstallUsDll());
  SetText(1497, u"T2");  // wdmPrintPostTray2Name
  FreeSizeSlot& slot = context_->work->freeSizes[3];
  std::strcpy(slot.userName, "Poster");
  slot.width = SetItemFromUserUnits(context_, 0, 2000);
  slot.length = SetItemFromUserUnits(context_, 0, 3000);
  EXPECT_EQ(Load(30), u"Tray 2:T2");
  EXPECT_EQ(Load(30, 260, 0), u"Tray 2");
  EXPECT_EQ(Load(112), u"Poster(200.0 x 300.0mm)");
  EXPECT_EQ(Load(153), u"mm");
  EXPECT_EQ(Load(154), u"mm");  // kind 3 names the current unit
  EXPECT_EQ(Load(13273), u"Length (0 to 0)");  // no size dialog outside the interface DLL
  SetItemValue(context_, kItemDspUnit, 1);
  EXPECT_EQ(Load(153), u"inch");
  EXPECT_EQ(Load(13275), u"Width (0.00 to 0.00)");
  SetItemValue(context_, kItemDspUnit, 0);
  SetItemValue(context_, kItemLanguageId, 2);  // a European language; the DLL stays loaded
  EXPECT_EQ(Load(112), u"Poster(200,0 x 300,0mm)");
}

TEST_F(ResourceStrings, LongTextsStayInsideTheBuffer) {
  ASSERT_TRUE(InstallUsDll());
  FreeSizeSlot& slot = context_->work->freeSizes[3];
  std::memset(slot.userName, 'N', sizeof slot.userName - 1);
  slot.width = 120000;
  slot.length = 120000;
  for (int size : {1, 2, 8, 33, 64}) {
    WCHAR buffer[80];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    int n = LoadResString(context_, 112, buffer, size, 1);
    EXPECT_LT(n, size);
    EXPECT_EQ(buffer[n], 0);
    EXPECT_EQ(buffer[size], u'#') << size;
  }
}

TEST_F(ResourceStrings, MediaNameIsCutBetweenDoubleByteCharacters) {
  ASSERT_TRUE(InstallUsDll());
  standin::SetProfileValue("acp", "932");
  OverrideModelFunction(12, 1);
  context_->work->modelFlags |= 1;
  SetText(1555, std::u16string(40, u'\u3042'));  // 40 double-byte characters
  WCHAR buffer[33] = {};
  LoadResString(context_, 13708, buffer, 33, 1);
  EXPECT_EQ(std::u16string(buffer), std::u16string(16, u'\u3042'));  // 32 bytes
  SetText(1555, u"Gloss");
  LoadResString(context_, 13708, buffer, 33, 1);
  EXPECT_EQ(std::u16string(buffer), u"Gloss");
  OverrideModelFunction(12, 2);
  standin::SetProfileValue("acp", "1252");
}

TEST_F(ResourceStrings, ScaledNumbers) {
  struct Case {
    uint32_t scale;
    int32_t value;
    uint16_t pending;
    const char16_t* text;
  } cases[] = {
      {10, 2159, 0, u"215.9"},        {100, 850, 0, u"8.50"},  {10000, 12345, 0, u"1.2345"},
      {1, 42, 0, u"42"},              {10, -25, 702, u"-2.5"}, {10, -25, 0, u"-2.5"},
      {1000, 5, 0, u"0.005"},         {0, 7, 0, u"7"},
  };
  for (const Case& c : cases) {
    context_->work->pendingItem = c.pending;
    WCHAR buffer[kScaledNumberChars] = {};
    EXPECT_EQ(std::u16string(FormatScaledNumber(buffer, c.scale, c.value, context_)), c.text) << c.value;
  }
  SetItemValue(context_, kItemLanguageId, 2);
  WCHAR buffer[kScaledNumberChars] = {};
  EXPECT_EQ(std::u16string(FormatScaledNumber(buffer, 10, 2159, context_)), u"215,9");
}

TEST(DecimalSeparator, OnlyAfterTheLastBracket) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {{u"A.1(2.5 x 3.0", u"A.1(2,5 x 3,0"}, {u"1.5", u"1,5"}, {u"", u""}, {u"(.", u"(,"}};
  for (const Case& c : cases) {
    std::u16string text = c.in;
    LocalizeDecimalSeparator(text.data());
    EXPECT_EQ(text, c.out);
  }
}

TEST(BitmapFile, OnlyAnInfoHeaderOfFortyBytes) {
  standin::TempWorld world;
  struct Case {
    const char16_t* path;
    uint32_t headerSize;
    int result;
  } cases[] = {{u"C:\\info40.bmp", 40, 1}, {u"C:\\os2.bmp", 12, 0}};
  for (const Case& c : cases) {
    std::ofstream file(standin::HostPathOf(c.path), std::ios::binary);
    char bytes[64] = {'B', 'M'};
    std::memcpy(bytes + 14, &c.headerSize, 4);
    file.write(bytes, sizeof bytes);
    file.close();
    HFILE handle = HFILE_ERROR;
    EXPECT_EQ(OpenBitmapFile(c.path, &handle), c.result);
    if (c.result == 1) {
      EXPECT_NE(handle, HFILE_ERROR);
      EXPECT_EQ(_lclose(handle), 0);
    }
  }
  HFILE handle = 0;
  EXPECT_EQ(OpenBitmapFile(u"C:\\missing.bmp", &handle), 0);
  EXPECT_EQ(handle, HFILE_ERROR);
}

}  // namespace
