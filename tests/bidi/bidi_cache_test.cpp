// The working-folder cache ZT00C171.ini, the stored settings at open and
// the printer's function data, through the real settings-file reader and
// writer and the real stored items. Planted sections carry a valid header,
// so that only the cache's item set decides what is taken. Groups:
// - BidiCacheItems: the items a cache section may carry.
// - BidiCacheFlow: a user who cannot write printer data gets a cache
//   section with the header, the device answers and the Bidi keys; an
//   administrator's next open moves them to printer data and removes the
//   section; server-client mode ignores the cache; "BidiFuncData" bit 0; a
//   server copy without "BidiFlag"; malformed "BidiFunc" values.
// - BidiCacheGuard: a planted section with "BidiFlag" 1 and lock, logging,
//   user-code and locked-resolution keys changes none of them, in the
//   context or in the printer data an administrator's open writes, while
//   its tray paper is taken; keys that are no cache keys are pruned.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bidi/bidi_cache.h"
#include "bidi/bidi_session.h"
#include "files/settings_file_items.h"
#include "files/settings_files.h"
#include "items/item_ids.h"
#include "system/printer_names.h"
#include "support/bidi_fixture.h"

namespace {

using bidifixture::BidiTest;

constexpr uint16_t kItemDllLogCode = 10273;
constexpr uint16_t kItemLogging = 10275;
constexpr uint16_t kItemLockWordFirst = 10386;
constexpr uint16_t kTray3Field = 10111;
constexpr uint16_t kTray3Paper = 10175;
constexpr uint16_t kGuarded[] = {kItemLogging, kItemLockWordFirst, kItemLockResolution,
                                 kItemLockDstResolutionBoth, kItemLockDefault};

class BidiCacheItems : public BidiTest {};

class BidiCacheFlow : public BidiTest {
 protected:
  void SetUp() override {
    BidiTest::SetUp();
  }
  // Printer data written through an administrator's handle.
  void SetPrinterValue(const char16_t* name, uint32_t value) {
    SettingsContext* admin = OpenContextForTest(true);
    ASSERT_NE(admin, nullptr);
    BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), 0, 0};
    ASSERT_EQ(SetPrinterDataW(admin->printer, name, REG_BINARY, bytes, 4), 0u);
  }
  uint32_t PrinterValue(const char16_t* name) {
    BYTE bytes[4] = {};
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(context_->printer, name, &type, bytes, 4, &needed) != 0) return 0xdead;
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  }
  void Plant(const std::vector<std::pair<const char16_t*, const char16_t*>>& keys,
             const char16_t* section = bidifixture::kPrinter, std::u16string path = u"") {
    if (path.empty()) path = CachePath();
    for (const auto& [key, value] : keys) WritePrivateProfileStringW(section, key, value, path.c_str());
  }
  // The header keys this printer's settings-file reader accepts.
  void PlantHeader(const char16_t* section = bidifixture::kPrinter, std::u16string path = u"") {
    if (path.empty()) path = CachePath();
    ASSERT_EQ(WriteSettingsFileHeader(path.c_str(), nullptr, context_, section, 0, 0), 1);
  }
};

class BidiCacheGuard : public BidiCacheFlow {};

TEST_F(BidiCacheItems, OnlyDeviceAnswersBelongInTheCache) {
  const struct {
    uint16_t id;
    bool customMedia;
    bool expected;
  } cases[] = {
      {10001, false, false}, {10011, false, false}, {10012, false, true},  {10109, false, true},
      {10110, false, false}, {10111, false, true},  {10272, false, true},  {10273, false, false},
      {10274, false, true},  {10275, false, false}, {10280, false, true},  {10281, false, false},
      {10288, false, true},  {10289, false, false}, {10353, false, true},  {10354, false, false},
      {10386, false, false}, {10418, false, false}, {10425, false, false}, {10433, false, false},
      {10434, false, true},  {10435, false, false}, {10442, false, false}, {1538, false, false},
      {1538, true, true},    {1586, true, true},    {1537, true, false},   {1587, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    OverrideModelFunction(kModelFunctionCustomMedia, c.customMedia ? 1 : 0);
    context_->work->modelFlags = c.customMedia ? kModelFlagCustomMedia : 0;
    EXPECT_EQ(IsCacheFileItemId(context_, c.id), c.expected);
    SettingItem* row = FindItem(context_, c.id);
    if (row != nullptr) {
      EXPECT_EQ(IsCacheFileItem(context_, row), c.expected);
    }
  }
  EXPECT_FALSE(IsCacheFileItem(context_, nullptr));
  EXPECT_TRUE(IsBidiCacheKey(context_, u"bidiflag"));
  EXPECT_TRUE(IsBidiCacheKey(context_, u"XDMTRAYFIELD0"));
  EXPECT_FALSE(IsBidiCacheKey(context_, u"xdmLogging"));
  EXPECT_FALSE(IsBidiCacheKey(context_, u"1"));
}

TEST_F(BidiCacheFlow, UserCacheMovesToPrinterDataAtAnAdministratorsOpen) {
  SetPrinterValue(u"BidiFlag", 0);
  ASSERT_NE(Item(kTray3Field), 1u);
  ASSERT_NE(Item(kItemPrinterMemory), 2048u);
  // Keys a writer of the whole section must not keep.
  Plant({{u"xdmLogging", u"5"}, {u"1", u"1"}});
  bidifixture::Answers().detailsWanted = false;
  Script("request 1 1 words 3\nrequest 11 1 words 2097152");
  EXPECT_EQ(QueryDeviceConfig(context_, nullptr, kBidiForSettingsState), 1);
  EXPECT_NE(CacheValue(u"KstVersion"), "<none>");
  EXPECT_NE(CacheValue(u"KstMachine"), "<none>");
  EXPECT_EQ(CacheValue(u"BidiFlag"), "1");
  EXPECT_EQ(CacheValue(u"BidiExFlag"), "1");
  EXPECT_EQ(CacheValue(u"BidiFunc"), std::to_string(GetBidiFuncFlags(context_)));
  EXPECT_EQ(CacheValue(u"xdmTrayField0"), "1");
  EXPECT_EQ(CacheValue(u"xdmPrinterMemory"), "2048");
  for (const char16_t* key : {u"xdmLogging", u"xdmDllLogCode", u"xdmLock000InfoBitResolution",
                              u"xdmLockDstResolutionBoth", u"xdmLogCodeUse", u"1"})
    EXPECT_EQ(CacheValue(key), "<none>") << BidiTest::Narrow(key);
  EXPECT_EQ(PrinterValue(u"BidiFlag"), 0u);

  SettingsContext* admin = OpenContextForTest(true);
  ASSERT_NE(admin, nullptr);
  EXPECT_EQ(Item(kTray3Field, admin), 1u);
  EXPECT_EQ(Item(kItemPrinterMemory, admin), 2048u);
  EXPECT_EQ(CacheValue(u"BidiFlag"), "<none>");
  EXPECT_EQ(CacheValue(u"xdmTrayField0"), "<none>");
  // The answers are now in printer data: a user's open without a cache
  // section finds them there.
  SettingsContext* later = OpenContextForTest(false);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(Item(kTray3Field, later), 1u);
  EXPECT_EQ(Item(kItemPrinterMemory, later), 2048u);

  // An administrator's own conversation writes printer data, no cache.
  EXPECT_EQ(QueryDeviceConfig(admin, nullptr, kBidiForSettingsState), 1);
  EXPECT_EQ(PrinterValue(u"BidiFlag"), 1u);
  EXPECT_EQ(CacheValue(u"BidiFlag"), "<none>");
}

TEST_F(BidiCacheFlow, ServerClientModeIgnoresTheCache) {
  PlantHeader();
  Plant({{u"BidiFlag", u"1"}, {u"xdmTrayField0", u"1"}});
  DmSetStatusByte(context_->image, kItemServerClientMode, 1);
  SetItemValue(context_, kTray3Field, 0);
  EXPECT_EQ(LoadStoredSettingsOnOpen(context_), 1);
  EXPECT_EQ(Item(kTray3Field), 0u);
  // The same section is taken outside server-client mode.
  DmSetStatusByte(context_->image, kItemServerClientMode, 0);
  EXPECT_EQ(LoadStoredSettingsOnOpen(context_), 1);
  EXPECT_EQ(Item(kTray3Field), 1u);
  DmSetStatusByte(context_->image, kItemServerClientMode, 1);

  WritePrivateProfileStringW(bidifixture::kPrinter, nullptr, nullptr, CachePath().c_str());
  Script("request 1 1 words 3");
  EXPECT_EQ(QueryDeviceConfig(context_, nullptr, kBidiForSettingsState), 1);
  EXPECT_EQ(CacheValue(u"KstVersion"), "<none>");
  EXPECT_EQ(CacheValue(u"BidiFlag"), "<none>");

  // The two-colour flag goes to printer data even with a cached flag.
  Plant({{u"xdmBidiFuncDataTwoColorPrint", u"1"}});
  SettingsContext* admin = OpenContextForTest(true);
  ASSERT_NE(admin, nullptr);
  DmSetStatusByte(admin->image, kItemServerClientMode, 1);
  SetPrinterValue(u"BidiFuncData", 0x6);
  EXPECT_EQ(StoreBidiFuncData(admin, kItemBidiTwoColorPrint, 1), 1);
  EXPECT_EQ(PrinterValue(u"BidiFuncData"), 0x7u);
  EXPECT_EQ(CacheValue(u"xdmBidiFuncDataTwoColorPrint"), "1");
}

TEST_F(BidiCacheFlow, TwoColourBitOfBidiFuncData) {
  SettingsContext* admin = OpenContextForTest(true);
  ASSERT_NE(admin, nullptr);
  const struct {
    uint32_t stored;
    uint32_t value;
    uint32_t expected;
  } cases[] = {{0x6, 1, 0x7}, {0x6, 0, 0x6}, {0x7, 0, 0x6}, {0xff01, 1, 0xff01}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    SetPrinterValue(u"BidiFuncData", c.stored);
    EXPECT_EQ(StoreBidiFuncData(admin, kItemBidiTwoColorPrint, c.value), 1);
    EXPECT_EQ(PrinterValue(u"BidiFuncData"), c.expected);
  }
  EXPECT_EQ(UpdateBidiFuncData(admin->printer, admin, kItemPrinterMemory, 1), 0);

  // With a cached non-zero flag the value goes to the cache instead.
  Plant({{u"xdmBidiFuncDataTwoColorPrint", u"1"}});
  SetPrinterValue(u"BidiFuncData", 0x6);
  EXPECT_EQ(StoreBidiFuncData(admin, kItemBidiTwoColorPrint, 0), 1);
  EXPECT_EQ(CacheValue(u"xdmBidiFuncDataTwoColorPrint"), "0");
  EXPECT_EQ(PrinterValue(u"BidiFuncData"), 0x6u);
}

TEST_F(BidiCacheFlow, ServerCopyWithoutBidiFlagDeletesTheLocalSection) {
  std::u16string server = CachePath() + u".server";
  Plant({{u"BidiFlag", u"1"}, {u"xdmTrayField0", u"1"}});
  PlantHeader(u"Server Printer", server);
  Plant({{u"xdmTrayField0", u"1"}, {u"xdmTray1Paper", u"8"}}, u"Server Printer", server);
  SettingsContext* admin = OpenContextForTest(true);
  ASSERT_NE(admin, nullptr);
  SetItemValue(admin, kTray3Field, 0);
  SetItemValue(admin, kTray3Paper, 0);
  EXPECT_EQ(RefreshCachedPrinterSettings(server.c_str(), u"Server Printer", admin), 1);
  EXPECT_EQ(Item(kTray3Field, admin), 0u);
  EXPECT_EQ(CacheValue(u"BidiFlag"), "<none>");

  Plant({{u"BidiFlag", u"1"}, {u"BidiFunc", u"3"}, {u"xdmTray1Paper", u"9"}}, u"Server Printer", server);
  EXPECT_EQ(RefreshCachedPrinterSettings(server.c_str(), u"Server Printer", admin), 1);
  EXPECT_EQ(BidiTest::Narrow(GetPrinterName(admin)), BidiTest::Narrow(bidifixture::kPrinter));
  EXPECT_EQ(Item(kTray3Paper, admin), 9u);
  EXPECT_EQ(Item(kTray3Field, admin), 1u);
  EXPECT_EQ(GetBidiFuncFlags(admin), 3);
  EXPECT_EQ(CacheValue(u"BidiFlag"), "1");
  EXPECT_EQ(CacheValue(u"xdmTray1Paper"), "9");
  EXPECT_EQ(PrinterValue(u"PresetRefresh"), 1u);
}

TEST_F(BidiCacheFlow, MalformedBidiFuncFailsAndChangesNothing) {
  const struct {
    const char16_t* text;
    int result;
    uint8_t func;
  } cases[] = {{u"12", 1, 12}, {u"abc", 0, 0x55}, {u"300", 0, 0x55}, {u"-1", 0, 0x55}, {u"1x", 0, 0x55},
               {u"0255", 0, 0x55}};
  for (const auto& c : cases) {
    SCOPED_TRACE(BidiTest::Narrow(c.text));
    SetBidiFuncFlags(context_, 0x55);
    Plant({{u"BidiFunc", c.text}});
    EXPECT_EQ(ReadBidiIniFuncFromFile(context_), c.result);
    EXPECT_EQ(GetBidiFuncFlags(context_), c.func);
  }
}

TEST_F(BidiCacheGuard, PlantedSectionChangesOnlyDeviceAnswers) {
  SetPrinterValue(u"BidiFlag", 1);
  SettingsContext* plain = OpenContextForTest(true);
  ASSERT_NE(plain, nullptr);
  std::vector<uint32_t> before;
  for (uint16_t id : kGuarded) before.push_back(Item(id, plain));
  std::string userCode = Text(kItemDllLogCode, plain);
  ASSERT_NE(Item(kTray3Paper, plain), 7u);

  PlantHeader();
  Plant({{u"BidiFlag", u"1"},
         {u"xdmLock000InfoBitResolution", Item(kItemLockResolution, plain) ? u"0" : u"1"},
         {u"xdmLockDstResolutionBoth", Item(kItemLockDstResolutionBoth, plain) ? u"0" : u"1"},
         {u"xdmLock000InfoBitDefault", Item(kItemLockDefault, plain) ? u"0" : u"1"},
         {GetItemKeyName(plain, kItemLockWordFirst), u"255"},
         {u"xdmLogging", u"5"},
         {u"xdmDllLogCode", u"EVIL"},
         {u"xdmTray1Paper", u"7"}});
  // A user's open takes the tray paper and nothing else; the section stays.
  SettingsContext* user = OpenContextForTest(false);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(Item(kTray3Paper, user), 7u);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Item(kGuarded[i], user), before[i]) << kGuarded[i];
  EXPECT_EQ(Text(kItemDllLogCode, user), userCode);
  EXPECT_EQ(CacheValue(u"BidiFlag"), "1");

  // An administrator's open passes the same on to printer data.
  SettingsContext* admin = OpenContextForTest(true);
  ASSERT_NE(admin, nullptr);
  EXPECT_EQ(Item(kTray3Paper, admin), 7u);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Item(kGuarded[i], admin), before[i]) << kGuarded[i];
  EXPECT_EQ(Text(kItemDllLogCode, admin), userCode);
  EXPECT_EQ(CacheValue(u"BidiFlag"), "<none>");
  // What an open now finds in printer data: the tray paper, no planted key.
  SettingsContext* later = OpenContextForTest(false);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(Item(kTray3Paper, later), 7u);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Item(kGuarded[i], later), before[i]) << kGuarded[i];
  EXPECT_EQ(Text(kItemDllLogCode, later), userCode);
}

TEST_F(BidiCacheGuard, PruneKeepsOnlyCacheKeys) {
  SetItemValue(context_, kTray3Field, 1);
  EXPECT_EQ(WriteBidiCacheFile(context_), 1);
  Plant({{u"xdmLogging", u"5"}, {u"xdmDllLogCode", u"EVIL"}, {u"1", u"1"}});
  EXPECT_EQ(PruneBidiCacheSection(CachePath().c_str(), bidifixture::kPrinter, context_), 1);
  for (const char16_t* key : {u"xdmLogging", u"xdmDllLogCode", u"1"})
    EXPECT_EQ(CacheValue(key), "<none>") << BidiTest::Narrow(key);
  EXPECT_EQ(CacheValue(u"xdmTrayField0"), "1");
  EXPECT_NE(CacheValue(u"KstVersion"), "<none>");
  EXPECT_EQ(CacheValue(u"BidiFlag"), "1");
  EXPECT_EQ(CacheValue(u"BidiFunc"), std::to_string(GetBidiFuncFlags(context_)));
}

}  // namespace
