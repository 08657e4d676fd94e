// The working-folder cache ZT00C171.ini, the stored settings at open and
// the printer's function data. The settings-file reader and writer are
// doubles that take and write every extension item (as a reader or writer
// without the cache's narrowed item set would), so that these tests show
// what the cache itself lets through. Groups:
// - BidiCacheItems: the items a cache section may carry.
// - BidiCacheFlow: a user who cannot write printer data gets a cache
//   section with the device answers and the Bidi keys; an administrator's
//   next open moves them to printer data and removes the section;
//   server-client mode ignores the cache; "BidiFuncData" bit 0; a server
//   copy without "BidiFlag"; malformed "BidiFunc" values.
// - BidiCacheGuard: a planted section with "BidiFlag" 1 and lock, logging,
//   user-code and locked-resolution keys changes none of them, in the
//   context or in what an administrator's open passes on to printer data,
//   while its tray paper is taken.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bidi/bidi_cache.h"
#include "bidi/bidi_session.h"
#include "items/item_ids.h"
#include "outside/outside_seams.h"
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

// Item value types 7, 8, 10 and 11 count as text: the write double skips them, and the read double
// sets them as strings instead of numeric values.
bool IsTextItem(const SettingItem* row) {
  uint32_t type = ItemValueType(row->typeWord);
  return type == 7 || type == 8 || type == 10 || type == 11;
}

// What the doubles saw.
struct Seen {
  // Number of ReadEveryItem calls; the flow tests check it to tell whether an open or refresh read
  // the cache at all.
  int reads = 0;
  // The section name the read double read from, checked to show that a server copy is read under
  // its own section name.
  std::u16string readSection;
  int saves = 0;
  // Flags of the last settings-file save, compared with kTransferBidiCache.
  uint32_t saveFlags = 0;
  // One (block, flags) pair per RecordSave call, in call order.
  std::vector<std::pair<int, uint32_t>> savedBlocks;
  // Guarded item values at the last RecordSave, in kGuarded order; each call clears it, so only
  // the last save remains.
  std::vector<uint32_t> valuesAtSave;
};
// A function-local static, so that all the doubles and tests share one record.
// BidiCacheFlow::SetUp resets it for each test, and tests reset it again where counts must start
// after their own setup opens.
Seen& Doubles() {
  static Seen seen;
  return seen;
}

// These are the ranges the read double copies: the extension ids 10001–10442, plus 1538–1586,
// which the items test expects to count as cache items only with custom media.
bool IsTransferred(uint32_t id) { return (id >= 10001 && id <= 10442) || (id >= 1538 && id <= 1586); }

// Writes each non-text extension item that has a row and a key under the context's printer-name
// section as decimal text. It then adds "xdmDllLogCode" and "1", which the flow test expects never
// to reach the cache.
int WriteEveryItem(HANDLE, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  ++Doubles().saves;
  Doubles().saveFlags = flags;
  const WCHAR* section = GetPrinterName(context);
  for (uint32_t id = 10001; id <= 10442; ++id) {
    SettingItem* row = FindItem(context, static_cast<uint16_t>(id));
    const WCHAR* key = GetItemKeyName(context, static_cast<uint16_t>(id));
    if (row == nullptr || key == nullptr || IsTextItem(row)) continue;
    std::string value = std::to_string(static_cast<uint32_t>(ReadItemValue(context, row)));
    WritePrivateProfileStringW(section, key, std::u16string(value.begin(), value.end()).c_str(), path);
  }
  WritePrivateProfileStringW(section, u"xdmDllLogCode", u"TAKEN", path);
  WritePrivateProfileStringW(section, u"1", u"1", path);
  return 1;
}

int ReadEveryItem(HANDLE, const WCHAR* path, uint32_t, SettingsContext* context) {
  ++Doubles().reads;
  const WCHAR* section = GetPrinterName(context);
  Doubles().readSection = section;
  for (SettingItem* row = context->items->rows; row < context->items->rows + context->items->count; ++row) {
    const WCHAR* key = GetItemKeyName(context, row->id);
    if (!IsTransferred(row->id) || key == nullptr) continue;
    // GetPrivateProfileStringW cuts values longer than 299 characters to fit these 300 WCHARs.
    WCHAR value[300] = {};
    GetPrivateProfileStringW(section, key, u"<none>", value, 300, path);
    if (std::u16string(value) == u"<none>") continue;
    if (IsTextItem(row)) {
      SetItemString(context, row, value);
    } else {
      // Parsed as base-10 unsigned; text that is not a number gives 0.
      WriteItemValue(context, row, std::strtoul(BidiTest::Narrow(value).c_str(), nullptr, 10));
    }
  }
  return 1;
}

// Snapshots the guarded items at the moment of the save, so the guard test can compare what an
// administrator's open hands on to printer data with the values before the plant.
int RecordSave(HANDLE, SettingsContext* context, int block, uint32_t flags) {
  Doubles().savedBlocks.emplace_back(block, flags);
  Doubles().valuesAtSave.clear();
  for (uint16_t id : kGuarded) Doubles().valuesAtSave.push_back(static_cast<uint32_t>(GetItemValue(context, id)));
  return 1;
}

class BidiCacheItems : public BidiTest {};

class BidiCacheFlow : public BidiTest {
 protected:
  void SetUp() override {
    BidiTest::SetUp();
    // Reset before the doubles are installed, so counts from an earlier test do not carry over.
    Doubles() = Seen();
    BidiSeamDoubles doubles = {};
    doubles.saveSettingsFile = WriteEveryItem;
    doubles.readSettingsFile = ReadEveryItem;
    doubles.saveChangedItems = RecordSave;
    SetBidiSeamDoubles(&doubles);
  }
  // Printer data written through an administrator's handle.
  void SetPrinterValue(const char16_t* name, uint32_t value) {
    // A separate administrator context, since printer data is written through an administrator's
    // handle.
    SettingsContext* admin = OpenContextForTest(true);
    ASSERT_NE(admin, nullptr);
    // Only the low two bytes of `value` are stored, little-endian, and the upper two are zero; for
    // example, 0xff01 becomes 01 ff 00 00.
    BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), 0, 0};
    ASSERT_EQ(SetPrinterDataW(admin->printer, name, REG_BINARY, bytes, 4), 0u);
  }
  uint32_t PrinterValue(const char16_t* name) {
    BYTE bytes[4] = {};
    DWORD type = 0, needed = 0;
    // 0xdead marks a failed read, so a missing value is not mistaken for 0.
    if (GetPrinterDataW(context_->printer, name, &type, bytes, 4, &needed) != 0) return 0xdead;
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  }
  void Plant(const std::vector<std::pair<const char16_t*, const char16_t*>>& keys,
             const char16_t* section = bidifixture::kPrinter, std::u16string path = u"") {
    // An empty path selects the fixture's cache file; the section defaults to the fixture printer.
    if (path.empty()) path = CachePath();
    for (const auto& [key, value] : keys) WritePrivateProfileStringW(section, key, value, path.c_str());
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
  // Each case sets the custom-media model function and the model flag together. For example, 1538
  // is not a cache item without custom media but is one with it, while 1537 and 1587, just outside
  // the range, never are.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    OverrideModelFunction(kModelFunctionCustomMedia, c.customMedia ? 1 : 0);
    context_->work->modelFlags = c.customMedia ? kModelFlagCustomMedia : 0;
    EXPECT_EQ(IsBidiCacheItem(context_, c.id), c.expected);
  }
  // The expected results show key names are matched regardless of case ("bidiflag",
  // "XDMTRAYFIELD0").
  EXPECT_TRUE(IsBidiCacheKey(context_, u"bidiflag"));
  EXPECT_TRUE(IsBidiCacheKey(context_, u"XDMTRAYFIELD0"));
  EXPECT_FALSE(IsBidiCacheKey(context_, u"xdmLogging"));
  EXPECT_FALSE(IsBidiCacheKey(context_, u"1"));
}

TEST_F(BidiCacheFlow, UserCacheMovesToPrinterDataAtAnAdministratorsOpen) {
  // Printer data starts at BidiFlag 0, so a later 1 can only come from the administrator's own
  // conversation.
  SetPrinterValue(u"BidiFlag", 0);
  bidifixture::Answers().detailsWanted = false;
  // The scripted answer 2097152 is expected to appear as xdmPrinterMemory 2048.
  Script("request 1 1 words 3\nrequest 11 1 words 2097152");
  EXPECT_EQ(QueryDeviceConfig(context_, nullptr, kBidiForSettingsState), 1);
  EXPECT_EQ(Doubles().saveFlags, kTransferBidiCache);
  EXPECT_EQ(CacheValue(u"BidiFlag"), "1");
  EXPECT_EQ(CacheValue(u"BidiExFlag"), "1");
  EXPECT_EQ(CacheValue(u"BidiFunc"), std::to_string(GetBidiFuncFlags(context_)));
  EXPECT_EQ(CacheValue(u"xdmTrayField0"), "1");
  EXPECT_EQ(CacheValue(u"xdmPrinterMemory"), "2048");
  // Lock, logging and user-code keys, and the two extra keys the write double adds, must be
  // filtered out of the cache section.
  for (const char16_t* key : {u"xdmLogging", u"xdmDllLogCode", u"xdmLock000InfoBitResolution",
                              u"xdmLockDstResolutionBoth", u"xdmLogCodeUse", u"1"})
    EXPECT_EQ(CacheValue(key), "<none>") << BidiTest::Narrow(key);
  // The user's conversation left printer data as it was.
  EXPECT_EQ(PrinterValue(u"BidiFlag"), 0u);

  // Cleared so that only the administrator open's saves are counted.
  Doubles().savedBlocks.clear();
  SettingsContext* admin = OpenContextForTest(true);
  ASSERT_NE(admin, nullptr);
  // The administrator's open reads the cache section exactly once and applies its values to the
  // new context.
  EXPECT_EQ(Doubles().reads, 1);
  EXPECT_EQ(Item(kTray3Field, admin), 1u);
  EXPECT_EQ(Item(kItemPrinterMemory, admin), 2048u);
  ASSERT_EQ(Doubles().savedBlocks.size(), 1u);
  EXPECT_EQ(Doubles().savedBlocks[0], std::make_pair(2, 0x80000001u));
  // After the transfer, the cache section is gone.
  EXPECT_EQ(CacheValue(u"BidiFlag"), "<none>");
  EXPECT_EQ(CacheValue(u"xdmTrayField0"), "<none>");

  // An administrator's own conversation writes printer data, no cache.
  EXPECT_EQ(QueryDeviceConfig(admin, nullptr, kBidiForSettingsState), 1);
  EXPECT_EQ(PrinterValue(u"BidiFlag"), 1u);
  EXPECT_EQ(CacheValue(u"BidiFlag"), "<none>");
}

TEST_F(BidiCacheFlow, ServerClientModeIgnoresTheCache) {
  Plant({{u"BidiFlag", u"1"}, {u"xdmTrayField0", u"1"}});
  // Tray field set to 0, so a 1 would show that the planted section was read.
  DmSetStatusByte(context_->image, kItemServerClientMode, 1);
  SetItemValue(context_, kTray3Field, 0);
  EXPECT_EQ(LoadStoredSettingsOnOpen(context_), 1);
  EXPECT_EQ(Doubles().reads, 0);
  EXPECT_EQ(Item(kTray3Field), 0u);

  // A null key deletes the whole section, so any BidiFlag found afterwards was written by the
  // conversation.
  WritePrivateProfileStringW(bidifixture::kPrinter, nullptr, nullptr, CachePath().c_str());
  Script("request 1 1 words 3");
  EXPECT_EQ(QueryDeviceConfig(context_, nullptr, kBidiForSettingsState), 1);
  EXPECT_EQ(Doubles().saves, 0);
  EXPECT_EQ(CacheValue(u"BidiFlag"), "<none>");

  // The two-colour flag goes to printer data even with a cached flag.
  Plant({{u"xdmBidiFuncDataTwoColorPrint", u"1"}});
  SettingsContext* admin = OpenContextForTest(true);
  ASSERT_NE(admin, nullptr);
  DmSetStatusByte(admin->image, kItemServerClientMode, 1);
  // Stored 0x6; setting bit 0 gives 0x7 in printer data, while the cache key stays "1".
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
  // Any item other than the two-colour one is refused with 0.
  EXPECT_EQ(UpdateBidiFuncData(admin->printer, admin, kItemPrinterMemory, 1), 0);

  // With a cached non-zero flag the value goes to the cache instead.
  Plant({{u"xdmBidiFuncDataTwoColorPrint", u"1"}});
  SetPrinterValue(u"BidiFuncData", 0x6);
  // With the cached flag non-zero, the new value 0 lands in the cache and printer data keeps 0x6.
  EXPECT_EQ(StoreBidiFuncData(admin, kItemBidiTwoColorPrint, 0), 1);
  EXPECT_EQ(CacheValue(u"xdmBidiFuncDataTwoColorPrint"), "0");
  EXPECT_EQ(PrinterValue(u"BidiFuncData"), 0x6u);
}

TEST_F(BidiCacheFlow, ServerCopyWithoutBidiFlagDeletesTheLocalSection) {
  // The server copy is a separate file beside the local cache, with its own section name.
  std::u16string server = CachePath() + u".server";
  Plant({{u"BidiFlag", u"1"}, {u"xdmTrayField0", u"1"}});
  Plant({{u"xdmTrayField0", u"1"}}, u"Server Printer", server);
  SettingsContext* admin = OpenContextForTest(true);
  ASSERT_NE(admin, nullptr);
  // Reset so that `reads` counts only the refresh.
  Doubles() = Seen();
  EXPECT_EQ(RefreshCachedPrinterSettings(server.c_str(), u"Server Printer", admin), 1);
  // A server section without BidiFlag is not read, and the local section is deleted.
  EXPECT_EQ(Doubles().reads, 0);
  EXPECT_EQ(CacheValue(u"BidiFlag"), "<none>");

  // This time the section has BidiFlag, so it is read under the server's section name. The
  // administrator context keeps its own printer name, and the values are written to the local
  // cache.
  Plant({{u"BidiFlag", u"1"}, {u"BidiFunc", u"3"}, {u"xdmTray1Paper", u"9"}}, u"Server Printer", server);
  EXPECT_EQ(RefreshCachedPrinterSettings(server.c_str(), u"Server Printer", admin), 1);
  EXPECT_EQ(Doubles().readSection, u"Server Printer");
  EXPECT_EQ(BidiTest::Narrow(GetPrinterName(admin)), BidiTest::Narrow(bidifixture::kPrinter));
  EXPECT_EQ(Item(kTray3Paper, admin), 9u);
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
    // Each case starts from 0x55, so an unchanged value shows that a failed read changed nothing.
    // Only "12" is accepted here; "abc", "300", "-1", "1x" and "0255" all return 0.
    SetBidiFuncFlags(context_, 0x55);
    Plant({{u"BidiFunc", c.text}});
    EXPECT_EQ(ReadBidiIniFuncFromFile(context_), c.result);
    EXPECT_EQ(GetBidiFuncFlags(context_), c.func);
  }
}

TEST_F(BidiCacheGuard, PlantedSectionChangesOnlyDeviceAnswers) {
  // BidiFlag 1 in printer data.
  SetPrinterValue(u"BidiFlag", 1);
  SettingsContext* plain = OpenContextForTest(true);
  ASSERT_NE(plain, nullptr);
  std::vector<uint32_t> before;
  // Baseline values from an administrator open taken before any section is planted.
  for (uint16_t id : kGuarded) before.push_back(Item(id, plain));
  std::string userCode = Text(kItemDllLogCode, plain);
  // Reset so that savedBlocks holds only the saves of the opens below.
  Doubles() = Seen();

  // Each lock key is planted as the opposite of the item's current value, and the lock word as
  // 255, so any take-over would show as a changed value. The tray paper 7 is the one key that
  // should be taken.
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
  // A user's open saves nothing to printer data.
  EXPECT_TRUE(Doubles().savedBlocks.empty());
  EXPECT_EQ(CacheValue(u"BidiFlag"), "1");

  // An administrator's open passes the same on to printer data.
  SettingsContext* admin = OpenContextForTest(true);
  ASSERT_NE(admin, nullptr);
  EXPECT_EQ(Item(kTray3Paper, admin), 7u);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Item(kGuarded[i], admin), before[i]) << kGuarded[i];
  EXPECT_EQ(Text(kItemDllLogCode, admin), userCode);
  ASSERT_EQ(Doubles().savedBlocks.size(), 1u);
  // The values handed to printer data equal the baseline, not the planted ones.
  EXPECT_EQ(Doubles().valuesAtSave, before);
  EXPECT_EQ(CacheValue(u"BidiFlag"), "<none>");
}

}  // namespace
