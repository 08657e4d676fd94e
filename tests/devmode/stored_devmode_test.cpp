// The printer's stored DEVMODE. Groups:
// - Table: this driver's DEVMODE is taken and recognised; a foreign
//   model's of the right sizes is taken but not recognised (the copy
//   stays for the caller to rebuild); one of another private size, one
//   shorter than its header claims, and none at all leave the image as it
//   was.
#include "devmode/stored_devmode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/byte_fields.h"
#include "items/settings_image.h"
#include "standin/spooler.h"
#include "support/sample_printer.h"

namespace {

class StoredDevmode : public sampleprinter::SampleContextTest {};

// A whole DEVMODE of this driver's sizes with a recognisable name.
std::vector<uint8_t> DriverDevmode(uint8_t modelCode) {
  std::vector<uint8_t> bytes(GetDevmodeSize(), 0);
  const char16_t name[] = u"Stored";
  std::memcpy(bytes.data(), name, sizeof name);
  StoreU16(bytes.data(), kDmSpecVersionOffset, 0x401);
  StoreU16(bytes.data(), kDmSizeOffset, static_cast<uint16_t>(GetPublicDevmodeSize()));
  StoreU16(bytes.data(), kDmDriverExtraOffset, static_cast<uint16_t>(GetPrivateDevmodeSize()));
  std::memcpy(bytes.data() + kPrivSignatureOffset, "priv", 4);
  StoreU32(bytes.data(), kPrivSizeOffset, GetPrivateDevmodeSize());
  StoreU8(bytes.data(), kMachineIdOffset, modelCode);
  StoreU8(bytes.data(), kDriverTypeOffset, 1);
  return bytes;
}

TEST_F(StoredDevmode, Table) {
  std::vector<uint8_t> foreignSize = DriverDevmode(117);
  StoreU16(foreignSize.data(), kDmDriverExtraOffset, 500);
  foreignSize.resize(GetPublicDevmodeSize() + 500);
  std::vector<uint8_t> truncated = DriverDevmode(117);
  truncated.resize(300);
  struct Case {
    const char* name;
    std::vector<uint8_t> stored;
    bool sameDriver;
    bool recognised;
  } cases[] = {
      {"this driver's", DriverDevmode(117), true, true},
      {"a foreign model's", DriverDevmode(99), true, false},
      {"another private size", foreignSize, false, false},
      {"shorter than its header claims", truncated, false, false},
      {"none", {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(standin::SetPrinterDevmode(u"Sample Printer", c.stored));
    std::vector<uint8_t> before(context_->image, context_->image + GetDevmodeSize());
    EXPECT_EQ(LoadPrinterDevmodeIfSameDriver(context_), c.sameDriver);
    std::vector<uint8_t> after(context_->image, context_->image + GetDevmodeSize());
    EXPECT_EQ(after, c.sameDriver ? c.stored : before);
    std::memcpy(context_->image, before.data(), before.size());
    EXPECT_EQ(LoadPrinterDevmode(context_), c.recognised);
    std::memcpy(context_->image, before.data(), before.size());
  }
}

}  // namespace
