// The rendering DLL's own settings functions, and its stored-settings
// load at open:
// - GetItemUiTypeLowByte: a PickSlot item answers 1 where GetItemUiType
//   answers 0x201; an item without a node 0.
// - FindCommandNode on a hand-made item list: the first node with the
//   name key and the second key, or with bit 0x1000 for any second key
//   unless an earlier node matches.
// - ReadLogFileNameData: printer data "LogFileName", 0 for a missing
//   value, a null buffer, size 0 or a buffer too small.
// - RefreshBidiDataValid: the source of the flag by item 735 and the
//   cache's "BidiFlag" key.
// - The stored settings at open: the rendering build reads the cached
//   answers and leaves the cache's section and flag in place.
// - BuildFilterChain: filters without an install path are skipped, no
//   list gives the output DLL alone, a failed allocation anywhere leaves
//   nothing behind.
#include "gr64/device/render_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bidi/bidi_cache.h"
#include "context/context.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "files/settings_files.h"
#include "gr64/device/render_library_ops.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "standin/core.h"
#include "support/bidi_fixture.h"
#include "support/sample_printer.h"
#include "win/profile.h"
#include "win/spool.h"

namespace {

using sampleprinter::SampleContextTest;

class RenderSettingsTest : public SampleContextTest {};

TEST_F(RenderSettingsTest, UiTypeLowByte) {
  uint16_t pickSlot = 0;
  uint16_t numeric = 0;
  for (uint16_t i = 0; i < context_->items->count; ++i) {
    uint16_t id = context_->items->rows[i].id;
    uint16_t raw = GetItemRawUiType(id, context_);
    if (pickSlot == 0 && raw == kUiPickSlot) pickSlot = id;
    if (numeric == 0 && raw == kUiNumeric) numeric = id;
  }
  ASSERT_NE(pickSlot, 0);
  ASSERT_NE(numeric, 0);
  EXPECT_EQ(GetItemUiTypeLowByte(pickSlot, context_), 1);
  EXPECT_EQ(GetItemUiType(pickSlot, context_), kUiPickSlot);
  EXPECT_EQ(GetItemUiTypeLowByte(numeric, context_), kUiNumeric);
  EXPECT_EQ(GetItemUiTypeLowByte(0, context_), 0);
}

// A node of a hand-made item list.
struct Node {
  uint8_t bytes[64] = {};
  void Set(uint16_t nameKey, uint16_t secondKey, uint16_t type) {
    std::memcpy(bytes + kNodeNameKey, &nameKey, 2);
    std::memcpy(bytes + kNodeLinkedKey, &secondKey, 2);
    std::memcpy(bytes + kNodeUiType, &type, 2);
  }
  void Link(const void* next) { std::memcpy(bytes + kNodeNext, &next, sizeof next); }
};

TEST_F(RenderSettingsTest, CommandNodeLookup) {
  Node nodes[4];
  nodes[0].Set(5, 1, kUiPickOne);
  nodes[1].Set(5, 0, kUiIdentity | kUiPickOne);
  nodes[2].Set(5, 3, kUiPickOne);
  nodes[3].Set(6, 9, kUiPickOne);
  for (int i = 0; i < 3; ++i) nodes[i].Link(nodes[i + 1].bytes);
  alignas(8) uint8_t header[256] = {};
  const void* first = nodes[0].bytes;
  std::memcpy(header + kHdrItemList, &first, sizeof first);
  const DescriptionImage* own = context_->description;
  context_->description = reinterpret_cast<const DescriptionImage*>(header);
  struct Row {
    uint16_t nameKey, secondKey;
    int node;  // -1: none
  } rows[] = {{5, 1, 0}, {5, 3, 1}, {5, 7, 1}, {6, 9, 3}, {6, 8, -1}, {7, 0, -1}};
  for (const Row& row : rows) {
    const uint8_t* found = FindCommandNode(row.nameKey, row.secondKey, context_);
    EXPECT_EQ(found, row.node < 0 ? nullptr : nodes[row.node].bytes) << row.nameKey << "/" << row.secondKey;
  }
  std::memset(header, 0, sizeof header);
  EXPECT_EQ(FindCommandNode(5, 1, context_), nullptr);
  context_->description = own;
}

TEST_F(RenderSettingsTest, LogFileName) {
  WCHAR buffer[64] = {};
  EXPECT_EQ(ReadLogFileNameData(buffer, sizeof buffer, context_), 0);
  standin::SetCurrentUser("admin", true);
  HANDLE admin = nullptr;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Sample Printer"), &admin, &defaults));
  const char16_t name[] = u"C:\\logs\\print.log";
  ASSERT_EQ(SetPrinterDataW(admin, u"LogFileName", REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t*>(name)),
                            sizeof name),
            0u);
  EXPECT_EQ(ReadLogFileNameData(buffer, sizeof buffer, context_), 1);
  EXPECT_EQ(std::u16string(buffer), name);
  EXPECT_EQ(ReadLogFileNameData(nullptr, sizeof buffer, context_), 0);
  EXPECT_EQ(ReadLogFileNameData(buffer, 0, context_), 0);
  EXPECT_EQ(ReadLogFileNameData(buffer, 8, context_), 0);
  DeletePrinterDataW(admin, u"LogFileName");
  ClosePrinter(admin);
}

PluginEntry* Entry(const char* path) {
  static std::vector<PluginEntry> store(8);
  static int next = 0;
  PluginEntry* entry = &store[next++ % 8];
  *entry = PluginEntry{};
  entry->installPath = const_cast<char*>(path);
  return entry;
}

std::vector<std::string> Names(const FilterChain* chain) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < chain->count; ++i) names.push_back(chain->names[i] != nullptr ? chain->names[i] : "<null>");
  return names;
}

TEST_F(RenderSettingsTest, FilterChains) {
  PluginEntry* entries[] = {Entry("C:\\f\\one.dll"), Entry(nullptr), Entry("C:\\f\\three.dll")};
  PluginList list = {3, entries};
  const char kOutput[] = "C:\\drv\\ZTAEC124.DLL";
  FilterChain* chain = BuildFilterChain(&list, kOutput);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->count, 4u);
  EXPECT_EQ(Names(chain), (std::vector<std::string>{"C:\\f\\one.dll", "C:\\f\\three.dll", kOutput, "<null>"}));
  FreePluginNameList(chain);
  chain = BuildFilterChain(nullptr, kOutput);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(Names(chain), (std::vector<std::string>{kOutput, "<null>"}));
  FreePluginNameList(chain);
  EXPECT_EQ(BuildFilterChain(&list, nullptr), nullptr);
  // A failure at each allocation in turn: record, array, two paths, the
  // output DLL.
  size_t live = standin::LiveAllocations();
  for (int n = 0; n < 5; ++n) {
    standin::FailAllocationAfter(n);
    EXPECT_EQ(BuildFilterChain(&list, kOutput), nullptr) << n;
    standin::FailAllocationAfter(-1);
    EXPECT_EQ(standin::LiveAllocations(), live) << n;
  }
}

class RenderBidiTest : public bidifixture::BidiTest {
 protected:
  void SetPrinterFlag(uint32_t value) {
    SettingsContext* admin = OpenContextForTest(true);
    ASSERT_NE(admin, nullptr);
    BYTE bytes[4] = {static_cast<BYTE>(value), 0, 0, 0};
    ASSERT_EQ(SetPrinterDataW(admin->printer, u"BidiFlag", REG_BINARY, bytes, 4), 0u);
  }
  void SetCacheFlag(const char16_t* value) {
    WritePrivateProfileStringW(bidifixture::kPrinter, u"BidiFlag", value, CachePath().c_str());
  }
};

TEST_F(RenderBidiTest, BidiDataValidFollowsTheStoredFlag) {
  struct Row {
    const char16_t* cacheFlag;  // null: no key
    uint32_t printerFlag;
    uint8_t serverClientMode;
    uint8_t expected;
  } rows[] = {
      {u"0", 1, 0, 0}, {nullptr, 1, 0, 1}, {nullptr, 2, 0, 0}, {u"1", 0, 0, 1}, {u"0", 1, 1, 1}, {u"1", 0, 1, 0},
  };
  for (const Row& row : rows) {
    // An administrator's open takes a set cache flag to printer data:
    // the cache is written after it.
    SetPrinterFlag(row.printerFlag);
    SetCacheFlag(row.cacheFlag);
    DmSetStatusByte(context_->image, kItemServerClientMode, row.serverClientMode);
    DmSetStatusByte(context_->image, kItemBiDirect, row.expected == 0 ? 1 : 0);
    RefreshBidiDataValid(context_);
    EXPECT_EQ(DmGetStatusByte(context_->image, kItemBiDirect), row.expected)
        << (row.cacheFlag != nullptr ? Narrow(row.cacheFlag) : "none") << " " << row.printerFlag << " "
        << int{row.serverClientMode};
  }
}

TEST_F(RenderBidiTest, StoredSettingsAtOpenLeaveTheCacheInPlace) {
  constexpr uint16_t kTray3Field = 10111;
  // With a printer-data flag to rewrite, the library's load moves the
  // cached answers there and removes the section.
  SetPrinterFlag(0);
  SettingsContext* admin = OpenContextForTest(true);
  ASSERT_NE(admin, nullptr);
  ASSERT_EQ(WriteSettingsFileHeader(CachePath().c_str(), nullptr, context_, bidifixture::kPrinter, 0, 0), 1);
  SetCacheFlag(u"1");
  WritePrivateProfileStringW(bidifixture::kPrinter, u"xdmTrayField0", u"1", CachePath().c_str());
  SetItemValue(admin, kTray3Field, 0);
  EXPECT_EQ(RenderLoadStoredSettingsOnOpen(admin), 1);
  EXPECT_EQ(GetItemValue(admin, kTray3Field), 1u);
  EXPECT_EQ(CacheValue(u"BidiFlag"), "1");
  EXPECT_EQ(CacheValue(u"xdmTrayField0"), "1");
  EXPECT_EQ(LoadStoredSettingsOnOpen(admin), 1);
  EXPECT_EQ(CacheValue(u"BidiFlag"), "<none>");
}

}  // namespace
