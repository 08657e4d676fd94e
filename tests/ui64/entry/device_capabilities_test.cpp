// The device capabilities of the sample printer:
// - FixedFacts (table): indexes served from the model record answer
//   whatever the printer (a null handle), the unserved ones -1, and
//   neither asks the spooler (its last error stays as it was).
// - Duplex: the printer data "Duplex" absent, non-zero, zero, zero with
//   the duplex lock bit.
// - Personality: a null output answers 1 and writes nothing.
// - MediaReady: two fitted trays holding one paper count it once; a tray
//   not fitted is passed over; the names are written 64 characters apart.
// - TrueTypeIsAskedWithoutTheCallersDevmode: DC_TRUETYPE answers the
//   stored settings while a caller's DEVMODE says otherwise; DC_COLLATE
//   answers after the merge.
// - ListContextIsReused: a second list query within 500 ms takes the
//   cached context (far fewer allocations); after 600 ms a new one is
//   built.
// - StoredDevmodeFacts (table): colour, DEVMODE version and driver version read from
//   the printer's default DEVMODE (the machine's colour bit, the colour
//   lock with a monochrome dmColor), the model record's versions and -1
//   for colour when there is none.
// - TheSamplesDefaultIsAColourDevice: the sample printer's own default
//   DEVMODE, built from its description, answers colour; monochrome
//   chosen under the colour lock answers not.
// - PrintRate: DC_PRINTRATE and DC_PRINTRATEPPM read the pages per minute
//   of the driver's section in its data file, 0 without the key.
// - Nup (table): unlocked, locked with the stored N-up kind 0 and 2; the
//   answer is the number of values written.
#include "ui64/entry/device_capabilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "context/context_cache.h"
#include "devmode/settings_state.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "standin/core.h"
#include "standin/spooler.h"
#include "support/ui_services_fixture.h"
#include "ui64/services/driver_paths.h"
#include "win/driver_ui.h"
#include "win/kernel.h"
#include "win/profile.h"

namespace device_capabilities_test {

constexpr char kNoModule[] = "";
constexpr size_t kNupKindOffset = 446;
// The machine-type byte of the DEVMODE; bit 0: a colour machine.
constexpr size_t kMachineTypeOffset = 810;

class DeviceCapabilitiesTest : public uiservices::UiServicesTest<kNoModule> {
 protected:
  void TearDown() override {
    DeletePrinterDataW(printer_, u"Duplex");
    DeletePrinterDataW(printer_, u"xdmLock000InfoBit");
    DeletePrinterDataW(printer_, u"xdmLock001InfoBit");
    standin::UseRealClock();
    UiServicesTest::TearDown();
  }
  DWORD Ask(WORD index, void* output = nullptr, const DEVMODEW* devmode = nullptr) {
    return HandleDeviceCapabilities(printer_, uiservices::kPrinterName, index, output, devmode);
  }
  void SetLockByte(BYTE value) {
    ASSERT_EQ(SetPrinterDataW(printer_, u"xdmLock000InfoBit", REG_BINARY, &value, 1), ERROR_SUCCESS);
  }
  // The stored DEVMODE of the printer: the context's, with the N-up kind.
  void StoreDevmodeWithNupKind(uint8_t kind) {
    std::vector<uint8_t> bytes(context_->image, context_->image + GetDevmodeSize());
    bytes[kNupKindOffset] = kind;
    ASSERT_TRUE(standin::SetPrinterDevmode(uiservices::kPrinterName, bytes));
  }
};

TEST_F(DeviceCapabilitiesTest, FixedFacts) {
  struct Case {
    WORD index;
    DWORD answer;
  } cases[] = {
      {0, kCapabilityUnserved},       {DC_MEDIATYPENAMES, kCapabilityUnserved},
      {DC_MEDIATYPES, kCapabilityUnserved}, {0xFFFF, kCapabilityUnserved},
      {DC_MANUFACTURER, kCapabilityUnserved}, {DC_MODEL, kCapabilityUnserved},
      {DC_PRINTERMEM, kCapabilityUnserved},   {DC_SIZE, 220},
      {DC_EXTRA, 1016},                       {DC_VERSION, 0x401},
      {DC_DRIVER, 0x400},                     {DC_ORIENTATION, 90},
      {DC_COPIES, 999},                       {DC_PRINTRATEUNIT, PRINTRATEUNIT_PPM},
      {DC_FILEDEPENDENCIES, 0},
  };
  for (const Case& c : cases) {
    SetLastError(12345);
    EXPECT_EQ(HandleDeviceCapabilities(nullptr, nullptr, c.index, nullptr, nullptr), c.answer) << c.index;
    EXPECT_EQ(GetLastError(), 12345u) << c.index;
  }
}

TEST_F(DeviceCapabilitiesTest, Duplex) {
  EXPECT_EQ(Ask(DC_DUPLEX), kCapabilityUnserved) << "no Duplex value";
  DWORD value = 1;
  ASSERT_EQ(SetPrinterDataW(printer_, u"Duplex", REG_DWORD, reinterpret_cast<LPBYTE>(&value), 4), ERROR_SUCCESS);
  EXPECT_EQ(Ask(DC_DUPLEX), 1u);
  value = 0;
  ASSERT_EQ(SetPrinterDataW(printer_, u"Duplex", REG_DWORD, reinterpret_cast<LPBYTE>(&value), 4), ERROR_SUCCESS);
  EXPECT_EQ(Ask(DC_DUPLEX), 0u);
  SetLockByte(kLockDuplexBit);
  EXPECT_EQ(Ask(DC_DUPLEX), 1u) << "the duplex lock";
}

TEST_F(DeviceCapabilitiesTest, Personality) {
  EXPECT_EQ(Ask(DC_PERSONALITY), 1u);
  WCHAR name[kPersonalityChars];
  for (WCHAR& c : name) c = u'#';
  EXPECT_EQ(Ask(DC_PERSONALITY, name), 1u);
  EXPECT_EQ(std::u16string(name), u"TPLX");
  EXPECT_EQ(name[kPersonalityChars - 1], 0);
}

TEST_F(DeviceCapabilitiesTest, MediaReady) {
  constexpr uint16_t kFitted = 10111;
  constexpr uint16_t kPaper = 10175;
  for (uint16_t n = 0; n < kMediaReadyTrays; ++n) SetItemValue(context_, static_cast<uint16_t>(kFitted + n), 0);
  // Trays 1 and 2 hold the same paper, tray 3 another, tray 4 one that is
  // not fitted.
  const uint32_t first = 9;
  SetItemValue(context_, kPaper, first);
  SetItemValue(context_, kFitted, 1);
  SetItemValue(context_, kFitted + 1, 1);
  SetItemValue(context_, kPaper + 1, first);
  SetItemValue(context_, kFitted + 2, 1);
  const uint32_t other = 11;
  SetItemValue(context_, kPaper + 2, other);
  SetItemValue(context_, kPaper + 3, 8);
  EXPECT_EQ(QueryMediaReady(context_, nullptr), 2);
  std::vector<WCHAR> names(2 * kPaperNameChars + 1, u'#');
  EXPECT_EQ(QueryMediaReady(context_, names.data()), 2);
  EXPECT_EQ(names[kPaperNameChars - 1], 0);
  EXPECT_EQ(names[2 * kPaperNameChars - 1], 0);
  EXPECT_EQ(names[2 * kPaperNameChars], u'#') << "nothing past the second name";
}

TEST_F(DeviceCapabilitiesTest, TrueTypeIsAskedWithoutTheCallersDevmode) {
  std::vector<BYTE> devmode(context_->image, context_->image + GetDevmodeSize());
  DmSetFrontFunc(devmode.data(), DmGetFrontFunc(devmode.data()) ^ 1);
  DWORD stored = Ask(DC_TRUETYPE);
  ASSERT_NE(stored, kCapabilityUnserved);
  EXPECT_EQ(Ask(DC_TRUETYPE, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data())), stored);

  SettingsContext* merged = OpenPrinterContextEx(printer_, printer_, nullptr, uiservices::kOpenFlags, kModeSheets);
  ASSERT_NE(merged, nullptr);
  ASSERT_EQ(ApplySettingsState(merged, reinterpret_cast<const DEVMODEW*>(devmode.data()), 0x1000008), 1);
  EXPECT_EQ(Ask(DC_COLLATE, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data())),
            static_cast<DWORD>(QueryCollateCapability(merged)));
  CloseSettingsContextEx(merged, kCloseFree);
}

TEST_F(DeviceCapabilitiesTest, ListContextIsReused) {
  PurgeContextCache(1);
  standin::SetTick(100000);
  auto allocations = [&] {
    uint64_t before = standin::AllocationCount();
    EXPECT_NE(Ask(DC_PAPERS), kCapabilityUnserved);
    return standin::AllocationCount() - before;
  };
  uint64_t built = allocations();
  standin::AdvanceTick(400);
  uint64_t reused = allocations();
  standin::AdvanceTick(600);
  uint64_t rebuilt = allocations();
  EXPECT_LT(reused, built);
  EXPECT_GT(rebuilt, reused);
  EXPECT_EQ(PurgeContextCache(1), 1) << "one context waits in the cache";
}

TEST_F(DeviceCapabilitiesTest, StoredDevmodeFacts) {
  struct Case {
    const char* name;
    bool stored;
    uint8_t machineType;
    BYTE colorLock;     // xdmLock001InfoBit
    int16_t dmColor;
    int32_t color;      // DC_COLORDEVICE
  } cases[] = {
      {"no stored DEVMODE", false, 1, 0, DMCOLOR_COLOR, -1},
      {"colour machine", true, 1, 0, DMCOLOR_COLOR, 1},
      {"monochrome machine", true, 0, 0, DMCOLOR_COLOR, 0},
      {"monochrome chosen, not locked", true, 1, 0, DMCOLOR_MONOCHROME, 1},
      {"monochrome chosen and locked", true, 1, 1, DMCOLOR_MONOCHROME, 0},
      {"colour lock, colour chosen", true, 1, 1, DMCOLOR_COLOR, 1},
  };
  const WORD devmodeVersion = 0x0402;
  const WORD driverVersion = 0x0777;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes;
    if (c.stored) {
      bytes.assign(context_->image, context_->image + GetDevmodeSize());
      DEVMODEW head;
      std::memcpy(&head, bytes.data(), sizeof head);
      head.dmSpecVersion = devmodeVersion;
      head.dmDriverVersion = driverVersion;
      head.dmColor = c.dmColor;
      std::memcpy(bytes.data(), &head, sizeof head);
      bytes[kMachineTypeOffset] = c.machineType;
    }
    ASSERT_TRUE(standin::SetPrinterDevmode(uiservices::kPrinterName, bytes));
    ASSERT_EQ(SetPrinterDataW(printer_, u"xdmLock001InfoBit", REG_BINARY, const_cast<BYTE*>(&c.colorLock), 1),
              ERROR_SUCCESS);
    EXPECT_EQ(static_cast<int32_t>(Ask(DC_COLORDEVICE)), c.color);
    EXPECT_EQ(QueryStoredDevmodeCapability(printer_, nullptr, DC_VERSION), c.stored ? devmodeVersion : 0x401);
    EXPECT_EQ(QueryStoredDevmodeCapability(printer_, nullptr, DC_DRIVER), c.stored ? driverVersion : 0x400);
  }
  EXPECT_EQ(QueryStoredDevmodeCapability(printer_, nullptr, DC_COPIES), -1);
  ASSERT_TRUE(standin::SetPrinterDevmode(uiservices::kPrinterName,
                                         std::vector<uint8_t>(context_->image, context_->image + GetDevmodeSize())));
}

TEST_F(DeviceCapabilitiesTest, TheSamplesDefaultIsAColourDevice) {
  struct Case {
    const char* name;
    BYTE colorLock;  // xdmLock001InfoBit
    int16_t dmColor;
    int32_t color;   // DC_COLORDEVICE
  } cases[] = {
      {"the default as built", 0, 0, 1},
      {"monochrome chosen", 0, DMCOLOR_MONOCHROME, 1},
      {"monochrome chosen under the colour lock", 1, DMCOLOR_MONOCHROME, 0},
  };
  const std::vector<uint8_t> built(context_->image, context_->image + GetDevmodeSize());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = built;
    if (c.dmColor != 0) {
      DEVMODEW head;
      std::memcpy(&head, bytes.data(), sizeof head);
      head.dmColor = c.dmColor;
      std::memcpy(bytes.data(), &head, sizeof head);
    }
    ASSERT_TRUE(standin::SetPrinterDevmode(uiservices::kPrinterName, bytes));
    ASSERT_EQ(SetPrinterDataW(printer_, u"xdmLock001InfoBit", REG_BINARY, const_cast<BYTE*>(&c.colorLock), 1),
              ERROR_SUCCESS);
    EXPECT_EQ(static_cast<int32_t>(Ask(DC_COLORDEVICE)), c.color);
  }
  ASSERT_TRUE(standin::SetPrinterDevmode(uiservices::kPrinterName, built));
}

TEST_F(DeviceCapabilitiesTest, PrintRate) {
  WCHAR driver[300] = {};
  WCHAR path[MAX_PATH] = {};
  ASSERT_NE(GetDriverNameForPrinter(printer_, driver, 300), nullptr);
  ASSERT_NE(GetDriverDataPath(printer_, path, MAX_PATH), nullptr);
  ASSERT_NE(driver[0], 0);
  ASSERT_NE(path[0], 0);
  WritePrivateProfileStringW(driver, u"PPM", nullptr, path);
  EXPECT_EQ(Ask(DC_PRINTRATE), 0u);
  WritePrivateProfileStringW(driver, u"PPM", u"45", path);
  EXPECT_EQ(Ask(DC_PRINTRATE), 45u);
  EXPECT_EQ(Ask(DC_PRINTRATEPPM), 45u);
  EXPECT_EQ(Ask(DC_PRINTRATEUNIT), static_cast<DWORD>(PRINTRATEUNIT_PPM));
  WritePrivateProfileStringW(driver, u"PPM", nullptr, path);
}

TEST_F(DeviceCapabilitiesTest, Nup) {
  struct Case {
    const char* name;
    BYTE lock;
    uint8_t kind;
    DWORD answer;
    std::vector<DWORD> written;
  } cases[] = {
      {"unlocked", 0, 2, 5, {1, 2, 4, 9, 16}},
      {"locked, every kind allowed", kLockNupBit | kLockNupAllBit, 2, 5, {1, 2, 4, 9, 16}},
      {"locked to kind 0", kLockNupBit, 0, 1, {1}},
      {"locked to kind 2", kLockNupBit, 2, 2, {1, 4}},
  };
  for (const Case& c : cases) {
    SetLockByte(c.lock);
    StoreDevmodeWithNupKind(c.kind);
    EXPECT_EQ(Ask(DC_NUP), c.answer) << c.name;
    std::vector<DWORD> out(6, 0xEEEE);
    EXPECT_EQ(Ask(DC_NUP, out.data()), c.answer) << c.name;
    std::vector<DWORD> expected = c.written;
    expected.resize(6, 0xEEEE);
    EXPECT_EQ(out, expected) << c.name;
  }
  // A locked printer without a stored DEVMODE answers 0.
  SetLockByte(kLockNupBit);
  ASSERT_TRUE(standin::SetPrinterDevmode(uiservices::kPrinterName, {}));
  EXPECT_EQ(Ask(DC_NUP), 0u);
  std::vector<uint8_t> own(context_->image, context_->image + GetDevmodeSize());
  ASSERT_TRUE(standin::SetPrinterDevmode(uiservices::kPrinterName, own));
}

}  // namespace device_capabilities_test
