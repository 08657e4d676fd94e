// The shadow copy and the default section:
// - RefreshDefaultSettings leaves the working image byte-identical however
//   the printer-data and settings-file doubles change the items, and the
//   shadow copy it writes is the one rebuilt from "LockDefaultData" when
//   the default section is absent.
// - The order of the calls, and the name swap: the section transfer sees
//   "<printer>.DefaultSection" in the printer-name buffer, the range
//   transfers get that section with flags 10, and the printer name is
//   back afterwards.
// - A failing write of either mirror, a printer name too long for the
//   section, or no memory for the working copy give 0.
#include "devmode/default_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/items.h"
#include "items/settings_image.h"
#include "standin/core.h"
#include "support/devmode_fixture.h"

namespace {

using devmodefixture::DevmodeTest;
using devmodefixture::SeamLog;

constexpr BYTE kLockedPattern = 0x5A;
constexpr uint16_t kChangedItem = 89;

int gLockWrite = 1;
int gTransfer = 1;
int gRange = 1;
std::vector<BYTE> gWrittenShadow;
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

int ReadLocked(HANDLE, SettingsContext* context) {
  std::memset(context->work->shadowCopy, kLockedPattern, GetSettingsImageSize());
  return 1;
}
int WriteLocked(HANDLE, SettingsContext* context) {
  gWrittenShadow.assign(context->work->shadowCopy, context->work->shadowCopy + GetSettingsImageSize());
  SetItemValue(context, kChangedItem, 4242);
  return gLockWrite;
}
int Transfer(HANDLE, const WCHAR*, uint32_t flags, SettingsContext* context) {
  gSectionSeenByTransfer = context->work->printerName;
  gTransferFlags = flags;
  SetItemValue(context, kChangedItem, 4343);
  return gTransfer;
}
int Range(const WCHAR*, uint32_t flags, SettingsContext* context, const WCHAR* section, WCHAR*, uint16_t first,
          uint16_t last) {
  gRangeCalls.push_back({section, flags, first, last});
  SetItemValue(context, kChangedItem, 4444);
  return gRange;
}

class DefaultSectionTest : public DevmodeTest {
 protected:
  void SetUp() override {
    DevmodeTest::SetUp();
    gLockWrite = gTransfer = gRange = 1;
    gWrittenShadow.clear();
    gSectionSeenByTransfer.clear();
    gTransferFlags = 0;
    gRangeCalls.clear();
    doubles_.readLockDefaultData = ReadLocked;
    doubles_.writeLockDefaultData = WriteLocked;
    doubles_.transferSettingsItems = Transfer;
    doubles_.writeItemRange = Range;
    SetStateSeamDoubles(&doubles_);
  }
  std::vector<BYTE> Image() const {
    return std::vector<BYTE>(context_->image, context_->image + GetSettingsImageSize());
  }

  StateSeamDoubles doubles_ = {};
};

TEST_F(DefaultSectionTest, WorkingImageStaysAndTheLockedDefaultsAreMirrored) {
  std::vector<BYTE> before = Image();
  EXPECT_EQ(RefreshDefaultSettings(context_), 1);
  EXPECT_EQ(Image(), before);
  EXPECT_EQ(gWrittenShadow, std::vector<BYTE>(GetSettingsImageSize(), kLockedPattern));
  EXPECT_EQ(SeamLog(),
            (std::vector<std::string>{"ReadLockDefaultData", "WriteLockDefaultData", "TransferSettingsItems",
                                      "WriteItemRange", "WriteItemRange"}));
  EXPECT_EQ(gSectionSeenByTransfer, u"Sample Printer.DefaultSection");
  EXPECT_EQ(gTransferFlags, 2u);
  const std::u16string section = u"Sample Printer.DefaultSection";
  EXPECT_EQ(gRangeCalls, (std::vector<RangeCall>{{section, 10, 10001, 10442}, {section, 10, 1496, 1586}}));
  EXPECT_EQ(std::u16string(context_->work->printerName), u"Sample Printer");
}

TEST_F(DefaultSectionTest, AFailingWriteGivesZero) {
  struct Row {
    const char* name;
    int lockWrite, transfer, range;
    bool longName;
  };
  const Row rows[] = {
      {"LockDefaultData", 0, 1, 1, false},
      {"section items", 1, 0, 1, false},
      {"section ranges", 1, 1, 0, false},
      {"printer name too long for the section", 1, 1, 1, true},
  };
  for (const Row& row : rows) {
    gLockWrite = row.lockWrite;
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
  EXPECT_TRUE(SeamLog().empty());
}

}  // namespace
