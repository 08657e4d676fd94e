// The shadow copy and the default section:
// - RefreshDefaultSettings leaves the working image byte-identical however
//   the settings-file doubles change the items, and the shadow copy it
//   writes as "LockDefaultData" is the one rebuilt from that value when the
//   default section is absent, its secret items zeroed.
// - The order of the calls, and the name swap: the section transfer sees
//   "<printer>.DefaultSection" in the printer-name buffer, the range
//   transfers get that section with flags 10, and the printer name is
//   back afterwards.
// - A failing write of either mirror (printer data through a handle that
//   may not write it), a printer name too long for the section, or no
//   memory for the working copy give 0.
#include "admin/default_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/library_ops.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "standin/core.h"
#include "standin/security.h"
#include "standin/world.h"
#include "win/spool.h"
#include "support/devmode_fixture.h"

namespace {

using devmodefixture::DevmodeTest;
using devmodefixture::CallLog;

constexpr BYTE kLockedPattern = 0x5A;
constexpr uint16_t kChangedItem = 89;

int gTransfer = 1;
int gRange = 1;
std::u16string gSectionSeenByTransfer;
uint32_t gTransferFlags = 0;
struct RangeCall {
  std::u16string section;
  uint32_t flags;
  uint16_t first;
  uint16_t last;
  bool operator==(const RangeCall&) const = default;
};
std::vector<RangeCall> gRangeCalls;
std::u16string gLongName(250, u'p');

int Transfer(HANDLE, const WCHAR*, uint32_t flags, SettingsContext* context) {
  calllog::Log("TransferSettingsItems");
  gSectionSeenByTransfer = context->work->printerName;
  gTransferFlags = flags;
  SetItemValue(context, kChangedItem, 4343);
  return gTransfer;
}
int Range(const WCHAR*, uint32_t flags, SettingsContext* context, const WCHAR* section, WCHAR*, uint16_t first,
          uint16_t last) {
  calllog::Log("WriteItemRange");
  gRangeCalls.push_back({section, flags, first, last});
  SetItemValue(context, kChangedItem, 4444);
  return gRange;
}

class DefaultSectionTest : public DevmodeTest {
 protected:
  void SetUp() override {
    DevmodeTest::SetUp();
    gTransfer = gRange = 1;
    gSectionSeenByTransfer.clear();
    gTransferFlags = 0;
    gRangeCalls.clear();
    LibraryOps ops = {};
    ops.transferSettingsItems = Transfer;
    ops.writeItemRange = Range;
    SetLibraryOps(&ops);
    // A handle that may write printer data, holding the locked default
    // image of a byte pattern.
    standin::SetCurrentUser(standin::GetProfileValue("user", "tester"), true);
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Sample Printer"), &admin_, &defaults));
    readOnly_ = context_->printer;
    context_->printer = admin_;
    std::vector<BYTE> pattern(GetSettingsImageSize(), kLockedPattern);
    ASSERT_EQ(SetPrinterDataW(admin_, const_cast<LPWSTR>(u"LockDefaultData"), REG_BINARY, pattern.data(),
                              static_cast<DWORD>(pattern.size())),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    SetLibraryOps(nullptr);
    if (context_ != nullptr) context_->printer = readOnly_;
    if (admin_ != nullptr) ClosePrinter(admin_);
    DevmodeTest::TearDown();
  }
  // "LockDefaultData" as stored now.
  std::vector<BYTE> StoredLockData() const {
    std::vector<BYTE> data(GetSettingsImageSize() + 16);
    DWORD needed = 0;
    DWORD type = 0;
    if (GetPrinterDataW(admin_, const_cast<LPWSTR>(u"LockDefaultData"), &type, data.data(),
                        static_cast<DWORD>(data.size()), &needed) != ERROR_SUCCESS) {
      return {};
    }
    data.resize(needed);
    return data;
  }
  std::vector<BYTE> Image() const {
    return std::vector<BYTE>(context_->image, context_->image + GetSettingsImageSize());
  }

  HANDLE admin_ = nullptr;
  HANDLE readOnly_ = nullptr;
};

TEST_F(DefaultSectionTest, WorkingImageStaysAndTheLockedDefaultsAreMirrored) {
  std::vector<BYTE> before = Image();
  EXPECT_EQ(RefreshDefaultSettings(context_), 1);
  EXPECT_EQ(Image(), before);
  // The pattern came back from printer data; the password item is stored
  // as zeros.
  std::vector<BYTE> stored = StoredLockData();
  ASSERT_EQ(stored.size(), GetSettingsImageSize());
  SettingItem* password = FindItem(context_, kItemJobPassword);
  ASSERT_NE(password, nullptr);
  // Found where the working image keeps it: the pattern also covers the
  // block starts of the locked image.
  ASSERT_NE(GetItemAddress(context_, password), nullptr);
  size_t at = static_cast<size_t>(GetItemAddress(context_, password) - context_->image);
  EXPECT_EQ(stored[at], 0);
  EXPECT_EQ(context_->work->shadowCopy[at], kLockedPattern);
  EXPECT_EQ(stored[0], kLockedPattern);
  EXPECT_EQ(CallLog(), (std::vector<std::string>{"TransferSettingsItems", "WriteItemRange", "WriteItemRange"}));
  EXPECT_EQ(gSectionSeenByTransfer, u"Sample Printer.DefaultSection");
  EXPECT_EQ(gTransferFlags, 2u);
  const std::u16string section = u"Sample Printer.DefaultSection";
  EXPECT_EQ(gRangeCalls, (std::vector<RangeCall>{{section, 10, 10001, 10442}, {section, 10, 1496, 1586}}));
  EXPECT_EQ(std::u16string(context_->work->printerName), u"Sample Printer");
}

TEST_F(DefaultSectionTest, AFailingWriteGivesZero) {
  struct Row {
    const char* name;
    bool lockWrite;
    int transfer, range;
    bool longName;
  };
  const Row rows[] = {
      {"LockDefaultData", false, 1, 1, false},
      {"section items", true, 0, 1, false},
      {"section ranges", true, 1, 0, false},
      {"printer name too long for the section", true, 1, 1, true},
  };
  for (const Row& row : rows) {
    context_->printer = row.lockWrite ? admin_ : readOnly_;
    gTransfer = row.transfer;
    gRange = row.range;
    const std::u16string name = row.longName ? gLongName : u"Sample Printer";
    name.copy(context_->work->printerName, name.size());
    context_->work->printerName[name.size()] = 0;
    std::vector<BYTE> before = Image();
    EXPECT_EQ(RefreshDefaultSettings(context_), 0) << row.name;
    EXPECT_EQ(Image(), before) << row.name;
    EXPECT_EQ(std::u16string(context_->work->printerName), name) << row.name;
  }
}

TEST_F(DefaultSectionTest, NoMemoryForTheWorkingCopy) {
  std::vector<BYTE> before = Image();
  standin::FailAllocationAfter(0);
  EXPECT_EQ(RefreshDefaultSettings(context_), 0);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(Image(), before);
  EXPECT_TRUE(CallLog().empty());
}

}  // namespace
