// The ANSI form of the driver DEVMODE. Groups:
// - Form: dmSize 64 bytes less, the fields up to dmCollate and everything
//   after dmFormName (the private part among it) byte-identical, the form
//   name converted, the device name the caller's cut at 31 bytes on a
//   character boundary; a DEVMODE whose sizes do not add up is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exclude/exc/exc_devmode.h"
#include "items/byte_fields.h"
#include "standin/core.h"
#include "standin/world.h"

namespace {

std::vector<uint8_t> WideDevmode() {
  std::vector<uint8_t> wide(kDriverDevmodeBytes);
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<uint8_t>(i * 7 + 3);
  StoreU16(wide.data(), 68, 220);
  StoreU16(wide.data(), 70, 1016);
  const char16_t form[] = u"A4 Paper";
  std::memset(wide.data() + 102, 0, 64);
  std::memcpy(wide.data() + 102, form, sizeof form);
  return wide;
}

TEST(ExcDevmode, AnsiForm) {
  std::vector<uint8_t> wide = WideDevmode();
  std::vector<uint8_t> ansi(kDriverDevmodeAnsiBytes, 0xEE);
  std::string longName(40, 'P');
  ASSERT_EQ(MakeAnsiDevmode(wide.data(), longName.c_str(), ansi.data()), 1);
  auto* dm = reinterpret_cast<const DEVMODEA*>(ansi.data());
  EXPECT_EQ(std::string(dm->dmDeviceName, 32), std::string(31, 'P') + std::string(1, '\0'));
  EXPECT_EQ(dm->dmSize, 156);
  EXPECT_EQ(dm->dmDriverExtra, 1016);
  EXPECT_EQ(std::memcmp(ansi.data() + 32, wide.data() + 64, 4), 0);   // versions
  EXPECT_EQ(std::memcmp(ansi.data() + 38, wide.data() + 70, 32), 0);  // dmDriverExtra to dmCollate
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ansi.data() + 70)), "A4 Paper");
  EXPECT_EQ(std::memcmp(ansi.data() + 102, wide.data() + 166, kDriverDevmodeBytes - 166), 0);

  // A double-byte character that would straddle byte 31 is left out whole.
  standin::TempWorld world;
  standin::SetProfileValue("acp", "932");
  std::string name = std::string(30, 'Q') + "\x82\xa0" + "R";
  ASSERT_EQ(MakeAnsiDevmode(wide.data(), name.c_str(), ansi.data()), 1);
  EXPECT_EQ(std::string(dm->dmDeviceName), std::string(30, 'Q'));

  StoreU16(wide.data(), 70, 1000);
  EXPECT_EQ(MakeAnsiDevmode(wide.data(), "P", ansi.data()), 0);
  EXPECT_EQ(MakeAnsiDevmode(nullptr, "P", ansi.data()), 0);
}

}  // namespace
