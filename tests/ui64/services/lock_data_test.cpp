// The administrator's locks in printer data:
// - SaveLockData (table): each lock writes exactly its values, in the
//   printer-data names the clients read; no lock writes nothing and
//   answers 1; the colour value follows model function 19.
// - A refused write ends the save with 0: the value before it stays and no
//   later value is written; without memory for the text buffer nothing is
//   written.
// - The header/footer texts are REG_SZ of 260 bytes, empty or widened from
//   the ANSI item.
// - ReadLockInfoBits reads only for the first bit of each byte;
//   ReadAuthenticationMode reads the DWORD or answers 0 when it is missing.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "admin/admin_locks.h"
#include "context/context.h"
#include "context/model_functions.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "standin/core.h"
#include "standin/spooler.h"
#include "support/ui_services_fixture.h"
#include "ui64/services/lock_data.h"
#include "win/spool.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace lock_data_test {

// Inline: a template argument of a class this file derives from.
inline constexpr char kNoModule[] = "";

// Every locked value's name, in the order the save writes them.
const std::vector<std::u16string> kAllNames = {
    u"LockTrayData",           u"LockMediaData",           u"LockPrnMethodData",
    u"LockColorData",          u"LockNUPPOSTKindData",     u"LockNUPTypeData",
    u"LockDuplexTypeData",     u"LockHFChoiceDateData",    u"LockHFChoiceDatePosData",
    u"LockHFChoiceDateFormData", u"LockHFChoicePageData",  u"LockHFChoicePageFormData",
    u"LockHFChoiceStrData",    u"LockHFChoiceStrPosData",  u"LockHFChoiceStrFormData",
    u"LockHFChoiceStrStringData", u"LockHFChoiceFontData", u"LockHFChoiceFontDataName",
    u"LockHFChoiceSizeData"};

// One printer-data read: present is false and data empty when the read fails.
struct Value {
  bool present = false;
  DWORD type = 0;
  std::vector<BYTE> data;
};

// SetUp deletes every lock value, both info-bit values and AuthenticationMode, and clears every
// lock item from kItemLockDefault to kItemLockLast, so each test starts with no lock and no data.
class LockDataTest : public uiservices::UiServicesTest<kNoModule> {
 protected:
  void SetUp() override {
    UiServicesTest::SetUp();
    for (const std::u16string& name : kAllNames) DeletePrinterDataW(printer_, name.c_str());
    DeletePrinterDataW(printer_, u"xdmLock000InfoBit");
    DeletePrinterDataW(printer_, u"xdmLock001InfoBit");
    DeletePrinterDataW(printer_, u"AuthenticationMode");
    for (uint16_t id = kItemLockDefault; id <= kItemLockLast; ++id) SetItemValue(context_, id, 0);
  }
  // Turns off the injected write and allocation failures and the colour override, so a test that
  // stops early cannot leave them for the next one.
  void TearDown() override {
    standin::FailPrinterDataWrites(-1, 0);
    standin::FailAllocationAfter(-1);
    OverrideModelFunction(kModelFunctionXdmColor, -1);
    UiServicesTest::TearDown();
  }
  // Reads into 1024 bytes and cuts data to the size reported; a value larger than the buffer fails
  // the read and shows as absent.
  static Value Read(const std::u16string& name) {
    Value v;
    v.data.resize(1024);
    DWORD bytes = 0;
    v.present = GetPrinterDataW(printer_, name.c_str(), &v.type, v.data.data(), static_cast<DWORD>(v.data.size()),
                                &bytes) == ERROR_SUCCESS;
    v.data.resize(v.present ? bytes : 0);
    return v;
  }
  // A value counts only when it is exactly four bytes; a missing value or any other size gives 0.
  static uint32_t Number(const std::u16string& name) {
    Value v = Read(name);
    uint32_t n = 0;
    if (v.data.size() == sizeof n) std::memcpy(&n, v.data.data(), sizeof n);
    return n;
  }
  // Which of the lock names exist now; the cases compare this set against the names they expect.
  static std::set<std::u16string> Written() {
    std::set<std::u16string> names;
    for (const std::u16string& name : kAllNames) {
      if (Read(name).present) names.insert(name);
    }
    return names;
  }
};

TEST_F(LockDataTest, EachLockWritesExactlyItsValues) {
  struct Case {
    const char* name;
    std::vector<uint16_t> locks;
    std::set<std::u16string> written;
  };
  // Index 7 is LockHFChoiceDateData, so this holds the last 12 names, all written by the
  // header/footer lock.
  std::set<std::u16string> headerFooter(kAllNames.begin() + 7, kAllNames.end());
  const Case cases[] = {
      {"no lock", {}, {}},
      {"duplex only", {kItemLockDuplex}, {u"LockDuplexTypeData"}},
      {"tray and media", {kItemLockSourceTray, kItemLockMediaType}, {u"LockTrayData", u"LockMediaData"}},
      {"print method", {kItemLockPrintType}, {u"LockPrnMethodData"}},
      {"colour", {kItemLockColor}, {u"LockColorData"}},
      {"N-up", {kItemLockNup}, {u"LockNUPPOSTKindData", u"LockNUPTypeData"}},
      {"default, resolution and N-up-all have no values",
       {kItemLockDefault, kItemLockResolution, kItemLockNupAll},
       {}},
      {"header and footer", {kItemLockHeaderFooter}, headerFooter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from no data and no lock, so the set written is this case's alone.
    for (const std::u16string& name : kAllNames) DeletePrinterDataW(printer_, name.c_str());
    for (uint16_t id = kItemLockDefault; id <= kItemLockLast; ++id) SetItemValue(context_, id, 0);
    for (uint16_t id : c.locks) SetItemValue(context_, id, 1);
    // Every case answers 1, including the one with no lock.
    EXPECT_EQ(SaveLockData(printer_, context_), 1);
    EXPECT_EQ(Written(), c.written);
  }
}

TEST_F(LockDataTest, ValuesAreTheItemsStoredValues) {
  for (uint16_t id : {kItemLockSourceTray, kItemLockPrintType, kItemLockNup, kItemLockDuplex, kItemLockColor}) {
    SetItemValue(context_, id, 1);
  }
  // 261 does not fit in a byte, so reading it back shows the whole stored value is written.
  SetItemValue(context_, kItemSelectedTray, 261);
  SetItemValue(context_, kItemLockPrnMethod, 3);
  SetItemValue(context_, kItemNupPostKind, 2);
  SetItemValue(context_, kItemNupType, 4);
  SetItemValue(context_, kItemDuplexType, 1);
  SetItemValue(context_, kItemColor, 2);
  SetItemValue(context_, kItemXdmColor, 5);
  // With model function 19 off, LockColorData takes kItemColor's 2; with it on, kItemXdmColor's 5.
  OverrideModelFunction(kModelFunctionXdmColor, 0);
  ASSERT_EQ(SaveLockData(printer_, context_), 1);
  EXPECT_EQ(Read(u"LockTrayData").type, REG_BINARY);
  EXPECT_EQ(Number(u"LockTrayData"), 261u);
  EXPECT_EQ(Number(u"LockPrnMethodData"), 3u);
  EXPECT_EQ(Number(u"LockNUPPOSTKindData"), 2u);
  EXPECT_EQ(Number(u"LockNUPTypeData"), 4u);
  EXPECT_EQ(Number(u"LockDuplexTypeData"), 1u);
  EXPECT_EQ(Number(u"LockColorData"), 2u);

  OverrideModelFunction(kModelFunctionXdmColor, 1);
  ASSERT_EQ(SaveLockData(printer_, context_), 1);
  EXPECT_EQ(Number(u"LockColorData"), 5u);
}

TEST_F(LockDataTest, RefusedWriteStopsTheSave) {
  for (uint16_t id : {kItemLockSourceTray, kItemLockMediaType, kItemLockDuplex}) SetItemValue(context_, id, 1);
  // With tray, media and duplex locked, the tray value is written and kept, the media write is
  // refused, and the duplex value after it is never written.
  standin::FailPrinterDataWrites(1, 1);
  EXPECT_EQ(SaveLockData(printer_, context_), 0);
  standin::FailPrinterDataWrites(-1, 0);
  EXPECT_EQ(Written(), (std::set<std::u16string>{u"LockTrayData"}));
}

TEST_F(LockDataTest, NoTextBufferWritesNothing) {
  SetItemValue(context_, kItemLockSourceTray, 1);
  // No allocation succeeds, so the save answers 0 before it writes even the tray value.
  standin::FailAllocationAfter(0);
  EXPECT_EQ(SaveLockData(printer_, context_), 0);
  standin::FailAllocationAfter(-1);
  EXPECT_TRUE(Written().empty());
}

TEST_F(LockDataTest, HeaderFooterTextsAreWideStringsOf260Bytes) {
  SetItemValue(context_, kItemLockHeaderFooter, 1);
  SettingItem* text = FindItem(context_, kItemHFString);
  SettingItem* font = FindItem(context_, kItemHFFontName);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(font, nullptr);
  // An empty text must still give a full REG_SZ of zero bytes, not a shorter value.
  SetItemString(context_, text, u"");
  SetItemString(context_, font, u"Letter Gothic");
  ASSERT_EQ(SaveLockData(printer_, context_), 1);

  Value empty = Read(u"LockHFChoiceStrStringData");
  EXPECT_EQ(empty.type, REG_SZ);
  EXPECT_EQ(empty.data, std::vector<BYTE>(kLockedTextBytes, 0));

  Value name = Read(u"LockHFChoiceFontDataName");
  EXPECT_EQ(name.type, REG_SZ);
  ASSERT_EQ(name.data.size(), kLockedTextBytes);
  // The 13 characters take 26 bytes and the remaining bytes stay zero.
  std::u16string expected = u"Letter Gothic";
  std::vector<BYTE> wide(kLockedTextBytes, 0);
  std::memcpy(wide.data(), expected.data(), expected.size() * sizeof(char16_t));
  EXPECT_EQ(name.data, wide);
}

TEST_F(LockDataTest, LockBitsAndAuthenticationMode) {
  BYTE first = 0x25;
  BYTE second = 0x02;
  ASSERT_EQ(SetPrinterDataW(printer_, u"xdmLock000InfoBit", REG_BINARY, &first, 1), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(SetPrinterDataW(printer_, u"xdmLock001InfoBit", REG_BINARY, &second, 1),
            static_cast<DWORD>(ERROR_SUCCESS));
  BYTE bits = 0;
  // kItemLockDefault reads the byte of xdmLock000InfoBit and kItemLockColor that of
  // xdmLock001InfoBit, each copied as stored.
  EXPECT_EQ(ReadLockInfoBits(printer_, &bits, kItemLockDefault), 1);
  EXPECT_EQ(bits, 0x25);
  EXPECT_EQ(ReadLockInfoBits(printer_, &bits, kItemLockColor), 1);
  EXPECT_EQ(bits, 0x02);
  bits = 0x77;
  // kItemLockSourceTray and a null output both answer 0, and bits keeps 0x77, showing that nothing
  // is written through it.
  EXPECT_EQ(ReadLockInfoBits(printer_, &bits, kItemLockSourceTray), 0);
  EXPECT_EQ(ReadLockInfoBits(printer_, nullptr, kItemLockDefault), 0);
  EXPECT_EQ(bits, 0x77);
  DeletePrinterDataW(printer_, u"xdmLock001InfoBit");
  // Once its value is deleted, the colour lock's read answers 0.
  EXPECT_EQ(ReadLockInfoBits(printer_, &bits, kItemLockColor), 0);

  DWORD mode = 9;
  // AuthenticationMode is missing here, so the read answers 0 and mode keeps its 9.
  EXPECT_EQ(ReadAuthenticationMode(printer_, &mode), 0);
  EXPECT_EQ(mode, 9u);
  DWORD stored = 2;
  ASSERT_EQ(SetPrinterDataW(printer_, u"AuthenticationMode", REG_DWORD, reinterpret_cast<BYTE*>(&stored), 4),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(ReadAuthenticationMode(printer_, &mode), 1);
  EXPECT_EQ(mode, 2u);
  // A null output answers 0 even though the value is present.
  EXPECT_EQ(ReadAuthenticationMode(printer_, nullptr), 0);
}

}  // namespace lock_data_test
