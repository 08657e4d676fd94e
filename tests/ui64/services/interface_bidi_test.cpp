// Bidirectional communication in the interface DLL, with the stand-in
// zt4man64.dll of tools/bidimodule in the driver folder:
// - Version query: a model without bidi support answers 1 with the items
//   unchanged; a printer without the bidi attribute answers 0 with both
//   versions emptied; with the DLL, request 8 and status kind 2 fill the
//   versions behind the wait window (opened and destroyed), and every load
//   is freed. The library's device query for a settings state shows the
//   same window in this build.
// - Option query: without bidi support 1, nothing asked and no window; a
//   printer's memory, versions and state stored behind one wait window
//   and the printer marked as talking; a printer that does not answer
//   gives 0 with the versions emptied.
// - Extended flag (table): a cache key of 7 counts as absent and printer
//   data decides; a set flag makes ApplyBidiExInfo change and write
//   nothing; otherwise cover and back cover take the cover default, insert
//   and reverse cover their own, and the chapter tray reaches the settings
//   file as "%d"; a user who may not write printer data reads 1; the flag
//   is set where it lives.
// - Cache file: a missing one is created holding CR LF with the Everyone
//   descriptor; an existing one gets the DACL; a hard link or a symbolic
//   link in its place is left alone with its target's descriptor.
// - Notifications 17 and 65 give back what a module answered; the warning
//   box shows message 7002.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bidi/bidi_session.h"
#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "modules/feature_modules.h"
#include "modules/module_list.h"
#include "standin/files.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/user.h"
#include "support/ui_services_fixture.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/languages.h"
#include "system/printer_names.h"
#include "system/system_queries.h"
#include "ui64/services/interface_bidi.h"
#include "ui64/entry/interface_context.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/profile.h"
#include "win/user.h"

namespace interface_bidi_test {

inline constexpr char kPackageModule[] = "ZTAEC1US.DLL";
constexpr char16_t kBidiDll[] = u"zt4man64.dll";
constexpr char16_t kCache[] = u"C:\\_tplx\\ZT00C171.ini";
using uiservices::kPrinterName;

std::string Narrow(const WCHAR* text) {
  std::string out;
  for (size_t i = 0; text != nullptr && text[i] != 0; ++i) out += static_cast<char>(text[i]);
  return out;
}

std::string HostText(const std::u16string& path) {
  std::ifstream in(standin::HostPathOf(path), std::ios::binary);
  if (!in) return "<missing>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The DACL of a stored descriptor is the one Everyone full-access entry.
bool HasEveryoneDacl(const std::u16string& path) {
  std::vector<uint8_t> raw = standin::StoredFileSecurity(path);
  if (raw.size() < 20) return false;
  uint32_t daclAt = 0;
  std::memcpy(&daclAt, raw.data() + 16, 4);
  if (daclAt == 0 || daclAt + 28 > raw.size()) return false;
  const uint8_t* acl = raw.data() + daclAt;
  uint32_t mask = 0;
  std::memcpy(&mask, acl + 12, 4);
  const uint8_t everyone[] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  return acl[4] == 1 && mask == 0x1F01FF && std::memcmp(acl + 16, everyone, sizeof everyone) == 0;
}

// What the test module row answers to notifications 17 and 65.
uint32_t gHookAnswer = 0;
uint32_t gRefreshAnswer = 0;
void* gHookData = nullptr;
int32_t HookModuleNotify(SettingsContext* /*context*/, uint32_t code, void* parameter, void* /*block*/) {
  auto* words = static_cast<uint64_t*>(parameter);
  if (code == kNotifyBidiHookState) {
    gHookData = reinterpret_cast<void*>(words[0]);
    std::memcpy(&words[1], &gHookAnswer, 4);
  }
  if (code == kNotifyBidiRefreshWanted) words[0] = gRefreshAnswer;
  return 0;
}

class InterfaceBidiTest : public uiservices::UiServicesTest<kPackageModule> {
 protected:
  static void SetUpTestSuite() {
    UiServicesTest::SetUpTestSuite();
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/zt4man64.dll",
                                       standin::DriverFolder() + kBidiDll));
  }
  void SetUp() override {
    scriptPath_ = world_->root() + "/zt4man.script";
    setenv("ZT4MAN_SCRIPT", scriptPath_.c_str(), 1);
    Script("");
    standin::SetPrinterAttributes(kPrinterName, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI);
    ResetSystemQueryAnswers();
    UiServicesTest::SetUp();
    std::u16string ini(GetDriverIniFilePath(context_));
    WritePrivateProfileStringW(u"Models", GetDriverName(context_), u"TPLX Device", ini.c_str());
    std::filesystem::create_directories(standin::HostPathOf(u"C:\\_tplx"));
    std::filesystem::remove(standin::HostPathOf(kCache));
    standin::ResetModuleCounts();
  }
  void TearDown() override {
    for (SettingsContext* context : extra_) CloseSettingsContextEx(context, kCloseFree);
    for (HANDLE printer : handles_) ClosePrinter(printer);
    SetSupportKey(nullptr);
    standin::ClearMessageJournal();
    unsetenv("ZT4MAN_SCRIPT");
    UiServicesTest::TearDown();
  }

  void Script(const std::string& text) { std::ofstream(scriptPath_, std::ios::trunc) << text << "\n"; }
  void SetSupportKey(const char16_t* value) {
    std::u16string path(GetSettingsFilePath(context_));
    WritePrivateProfileStringW(GetItemLanguageCode(context_), u"bIsBIDISupportForTPLX", value, path.c_str());
  }
  // A context on a handle of its own, with or without the right to write
  // the printer's data.
  SettingsContext* Open(bool admin) {
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, admin ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE};
    std::u16string name = kPrinterName;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, &defaults)) return nullptr;
    handles_.push_back(printer);
    SettingsContext* context = OpenPrinterContextEx(printer, printer, nullptr, uiservices::kOpenFlags, kModeSheets);
    if (context != nullptr) extra_.push_back(context);
    return context;
  }
  std::string Text(uint16_t id, SettingsContext* context) {
    SettingItem* row = FindItem(context, id);
    if (row == nullptr) return "<no item>";
    WCHAR buffer[600] = {};
    GetItemString(context, row, buffer);
    return Narrow(buffer);
  }
  void SetText(uint16_t id, const char16_t* text, SettingsContext* context) {
    SetItemString(context, FindItem(context, id), text);
  }
  void WritePrinterWord(const char16_t* name, uint32_t value) {
    BYTE bytes[4] = {static_cast<BYTE>(value), 0, 0, 0};
    ASSERT_EQ(SetPrinterDataW(printer_, name, REG_BINARY, bytes, 4), 0u);
  }
  void DeletePrinterValue(const char16_t* name) { DeletePrinterDataW(printer_, name); }
  std::string CacheKey(const char16_t* key) {
    WCHAR buffer[32] = {};
    GetPrivateProfileStringW(kPrinterName, key, u"<none>", buffer, 32, kCache);
    return Narrow(buffer);
  }
  void SetCacheKey(const char16_t* key, const char16_t* value) {
    WritePrivateProfileStringW(kPrinterName, key, value, kCache);
  }
  // Dialogs made (WM_INITDIALOG) since journalling began, and how many of
  // them were destroyed again.
  std::pair<int, int> DialogsMadeAndDestroyed() {
    std::vector<HWND> made;
    int destroyed = 0;
    for (const standin::JournalEntry& entry : standin::MessageJournal()) {
      if (entry.message == WM_INITDIALOG) made.push_back(entry.hwnd);
      if (entry.message == WM_DESTROY && std::find(made.begin(), made.end(), entry.hwnd) != made.end()) ++destroyed;
    }
    return {static_cast<int>(made.size()), destroyed};
  }

  std::string scriptPath_;
  std::vector<SettingsContext*> extra_;
  std::vector<HANDLE> handles_;
};

TEST_F(InterfaceBidiTest, VersionQuery) {
  // A model without bidi support: 1, the versions as they were, no load.
  SetSupportKey(u"0");
  SetText(kItemSystemVersion, u"OLD", context_);
  EXPECT_EQ(QueryPrinterVersionInfo(context_, nullptr), 1);
  EXPECT_EQ(Text(kItemSystemVersion, context_), "OLD");
  EXPECT_EQ(standin::LoadCount(kBidiDll), 0);
  SetSupportKey(nullptr);

  // The printer answers both requests behind the wait window.
  Script("request 8 1 text V1.23\nstatus 2 1 text EMU7");
  size_t windows = standin::LiveWindows();
  standin::JournalMessages(nullptr);
  EXPECT_EQ(QueryPrinterVersionInfo(context_, nullptr), 1);
  EXPECT_EQ(Text(kItemSystemVersion, context_), "V1.23");
  EXPECT_EQ(Text(kItemEmulationVersion, context_), "EMU7");
  EXPECT_EQ(DialogsMadeAndDestroyed(), (std::pair<int, int>{1, 1}));
  EXPECT_EQ(standin::LiveWindows(), windows);
  EXPECT_EQ(Narrow(context_->work->textBuffer), "Communicating with the printer. Please wait...");
  EXPECT_GT(standin::LoadCount(kBidiDll), 0);
  EXPECT_EQ(standin::LoadCount(kBidiDll), standin::FreeCount(kBidiDll));

  // The library's device query for a settings state waits behind the same
  // window in this build.
  standin::ClearMessageJournal();
  standin::JournalMessages(nullptr);
  QueryDeviceConfig(context_, nullptr, kBidiForSettingsState);
  EXPECT_EQ(DialogsMadeAndDestroyed(), (std::pair<int, int>{1, 1}));
  standin::ClearMessageJournal();

  // A printer without the bidi attribute: 0 and both versions empty.
  standin::SetPrinterAttributes(kPrinterName, PRINTER_ATTRIBUTE_LOCAL);
  SettingsContext* plain = Open(true);
  ASSERT_NE(plain, nullptr);
  SetText(kItemSystemVersion, u"OLD", plain);
  SetText(kItemEmulationVersion, u"OLD", plain);
  standin::ResetModuleCounts();
  EXPECT_EQ(QueryPrinterVersionInfo(plain, nullptr), 0);
  EXPECT_EQ(Text(kItemSystemVersion, plain), "");
  EXPECT_EQ(Text(kItemEmulationVersion, plain), "");
  EXPECT_EQ(standin::LoadCount(kBidiDll), 0);
}

TEST_F(InterfaceBidiTest, OptionQuery) {
  // A model without bidi support: 1, the items as they were, no load and
  // no wait window.
  SetSupportKey(u"0");
  SetText(kItemSystemVersion, u"OLD", context_);
  standin::JournalMessages(nullptr);
  EXPECT_EQ(QueryPrinterBidiOptions(context_, nullptr), 1);
  EXPECT_EQ(Text(kItemSystemVersion, context_), "OLD");
  EXPECT_EQ(standin::LoadCount(kBidiDll), 0);
  EXPECT_EQ(DialogsMadeAndDestroyed(), (std::pair<int, int>{0, 0}));
  standin::ClearMessageJournal();
  SetSupportKey(nullptr);

  // The printer reports its memory, versions and state: stored in the
  // items behind one wait window, the printer marked as talking.
  DeletePrinterValue(u"BidiFlag");
  Script("request 11 1 words 67108864\nrequest 8 1 text V2.00\nstatus 2 1 text EMU9");
  HWND owner = CreateWindowExW(0, u"Static", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  size_t windows = standin::LiveWindows();
  standin::JournalMessages(nullptr);
  EXPECT_EQ(QueryPrinterBidiOptions(context_, owner), 1);
  EXPECT_EQ(GetItemValue(context_, kItemPrinterMemory), 65536u);
  EXPECT_EQ(Text(kItemSystemVersion, context_), "V2.00");
  EXPECT_EQ(Text(kItemEmulationVersion, context_), "EMU9");
  EXPECT_EQ(DialogsMadeAndDestroyed(), (std::pair<int, int>{1, 1}));
  EXPECT_EQ(standin::LiveWindows(), windows);
  EXPECT_EQ(ReadBidiFlagOfPrinter(printer_, context_), 1);
  EXPECT_GT(standin::LoadCount(kBidiDll), 0);
  EXPECT_EQ(standin::LoadCount(kBidiDll), standin::FreeCount(kBidiDll));
  standin::ClearMessageJournal();

  // A printer that does not answer: 0, the versions emptied, the window
  // gone again.
  Script("open 0");
  standin::JournalMessages(nullptr);
  EXPECT_EQ(QueryPrinterBidiOptions(context_, owner), 0);
  EXPECT_EQ(Text(kItemSystemVersion, context_), "");
  EXPECT_EQ(DialogsMadeAndDestroyed(), (std::pair<int, int>{1, 1}));
  standin::ClearMessageJournal();
  DestroyWindow(owner);
}

TEST_F(InterfaceBidiTest, ExtendedFlagAndTrayTakeover) {
  const std::u16string settings(GetSettingsFilePath(context_));
  struct Case {
    const char* name;
    const char16_t* cacheKey;  // BidiExFlag of the cache section; null: none
    int printerData;           // BidiExFlag of printer data; -1: none
    bool admin;
    int flag;  // ReadBidiExFlag
  } cases[] = {
      {"no flag anywhere", nullptr, -1, true, 0},
      {"printer data set", nullptr, 1, true, 1},
      {"cache 7 is absent: printer data set decides", u"7", 1, true, 1},
      {"cache 7 is absent: printer data clear decides", u"7", 0, true, 0},
      {"cache set, printer data clear", u"1", 0, true, 1},
      {"cache clear, printer data set", u"0", 1, true, 0},
      {"user who may not write printer data", nullptr, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(standin::HostPathOf(kCache));
    if (c.cacheKey != nullptr) SetCacheKey(u"BidiExFlag", c.cacheKey);
    if (c.printerData < 0) {
      DeletePrinterValue(u"BidiExFlag");
    } else {
      WritePrinterWord(u"BidiExFlag", static_cast<uint32_t>(c.printerData));
    }
    WritePrinterWord(u"BidiFlag", 1);
    SettingsContext* context = c.admin ? context_ : Open(false);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(ReadBidiExFlag(context), c.flag);

    // The trays: taken over only when the flag reads 0.
    const uint16_t trays[] = {kItemCoverTray, kItemBackCoverTray, kItemInsertTray, kItemReverseCoverTray};
    for (uint16_t id : trays) SetItemValue(context, id, 99);
    SetItemValue(context, kItemChapterTray, 98);
    SetItemValue(context, kItemCoverDefTray, 3);
    SetItemValue(context, kItemMPDefTray, 4);
    SetItemValue(context, kItemReverseCoverDefTray, 5);
    SetItemValue(context, kItemChapterDefTray1, 6);
    WritePrivateProfileStringW(kPrinterName, u"wdmChapterTray", nullptr, settings.c_str());
    EXPECT_EQ(ApplyBidiExInfo(context), 1);
    WCHAR written[16] = {};
    GetPrivateProfileStringW(kPrinterName, u"wdmChapterTray", u"<none>", written, 16, settings.c_str());
    if (c.flag == 1) {
      for (uint16_t id : trays) EXPECT_EQ(GetItemValue(context, id), 99u) << id;
      EXPECT_EQ(GetItemValue(context, kItemChapterTray), 98u);
      EXPECT_EQ(Narrow(written), "<none>");
    } else {
      EXPECT_EQ(GetItemValue(context, kItemCoverTray), 3u);
      EXPECT_EQ(GetItemValue(context, kItemBackCoverTray), 3u);
      EXPECT_EQ(GetItemValue(context, kItemInsertTray), 4u);
      EXPECT_EQ(GetItemValue(context, kItemReverseCoverTray), 5u);
      EXPECT_EQ(GetItemValue(context, kItemChapterTray), 6u);
      EXPECT_EQ(Narrow(written), "6");
    }
  }
  WritePrivateProfileStringW(kPrinterName, u"wdmChapterTray", nullptr, settings.c_str());
}

TEST_F(InterfaceBidiTest, ExtendedFlagIsSetWhereItLives) {
  // In the cache when its section holds the key.
  SetCacheKey(u"BidiExFlag", u"0");
  WritePrinterWord(u"BidiExFlag", 0);
  EXPECT_EQ(SetBidiExFlag(context_), 1);
  EXPECT_EQ(CacheKey(u"BidiExFlag"), "1");
  EXPECT_EQ(IsBidiExFlagValueSet(printer_, context_), 0);
  EXPECT_EQ(SetItemUnlessBidiEx(kItemCoverTray, 7, context_), 1u);

  // Else in printer data; the cache is not made.
  std::filesystem::remove(standin::HostPathOf(kCache));
  EXPECT_EQ(SetBidiExFlag(context_), 1);
  EXPECT_EQ(CacheKey(u"BidiExFlag"), "<none>");
  EXPECT_EQ(IsBidiExFlagValueSet(printer_, context_), 1);

  // The one-byte function value reads back.
  BYTE func = 0x5A;
  ASSERT_EQ(SetPrinterDataW(printer_, u"BidiFunc", REG_BINARY, &func, 1), 0u);
  BYTE read = 0;
  EXPECT_EQ(ReadBidiFunc(printer_, &read, context_), 1);
  EXPECT_EQ(read, 0x5A);
  DeletePrinterValue(u"BidiExFlag");
}

TEST_F(InterfaceBidiTest, CacheFileOpenToEveryone) {
  // Missing: created with a line break and the descriptor.
  EXPECT_EQ(CreateClientIniFile(context_), 1);
  EXPECT_EQ(HostText(kCache), "\r\n");
  EXPECT_TRUE(HasEveryoneDacl(kCache));

  // Existing: its content kept, the DACL set.
  DeleteFileW(kCache);
  std::ofstream(standin::HostPathOf(kCache)) << "[x]\r\n";
  ASSERT_FALSE(HasEveryoneDacl(kCache));
  EXPECT_EQ(CreateClientIniFile(context_), 1);
  EXPECT_EQ(HostText(kCache), "[x]\r\n");
  EXPECT_TRUE(HasEveryoneDacl(kCache));

  // A link in its place: neither it nor its target is touched.
  struct Case {
    const char* name;
    bool hard;
  } cases[] = {{"hard link", true}, {"symbolic link", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileW(kCache);
    const std::u16string target = u"C:\\secret.ini";
    std::ofstream(standin::HostPathOf(target)) << "secret";
    std::vector<uint8_t> before = standin::StoredFileSecurity(target);
    ASSERT_TRUE(c.hard ? CreateHardLinkW(kCache, target.c_str(), nullptr)
                       : CreateSymbolicLinkW(kCache, target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
    EXPECT_EQ(CreateClientIniFile(context_), 0);
    EXPECT_EQ(standin::StoredFileSecurity(target), before);
    EXPECT_EQ(HostText(target), "secret");
    DeleteFileW(kCache);
    DeleteFileW(target.c_str());
  }
}

TEST_F(InterfaceBidiTest, NotificationsAndWarning) {
  FeatureModule row = {0, nullptr, nullptr, nullptr, HookModuleNotify};
  ASSERT_EQ(LoadFeatureModuleRows(context_, &row, 1), 1);
  int data = 0;
  gHookAnswer = 5;
  gRefreshAnswer = 3;
  EXPECT_EQ(QueryBidiHookState(context_, &data), 5u);
  EXPECT_EQ(gHookData, &data);
  EXPECT_EQ(QueryBidiRefreshWanted(context_), 3u);
  gHookAnswer = 0;
  gRefreshAnswer = 0;
  EXPECT_EQ(QueryBidiHookState(context_, nullptr), 0u);
  EXPECT_EQ(QueryBidiRefreshWanted(context_), 0u);

  ShowBidiWarning(context_, nullptr);
  std::vector<standin::MessageBoxRecord> boxes = standin::MessageBoxJournal();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(u"The printer could not be reached."), std::u16string::npos);
  EXPECT_EQ(boxes[0].style & MB_ICONWARNING, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_EQ(boxes[0].caption, kPrinterName);
}

}  // namespace interface_bidi_test
