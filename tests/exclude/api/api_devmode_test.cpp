// DEVMODE retrieval on a handle of the sample printer. Groups:
// - Flags: which selector decides (3 as 1, 6 as 2, Ex 9 as 1), flags
//   without a selector (0x10 alone, Ex 0x18) and flag 8 without input,
//   with their last errors; a printer that does not open.
// - Selection: with a null output the size is still answered and the
//   context changed: a following flag-4 call shows the stored default
//   DEVMODE (flag 2) or the description's defaults (flag 1), on a printer
//   whose stored default DEVMODE has other copies.
// - UiMode: xdmUIModeChange comes back after every selector.
// - Merge: flag 8 takes a DEVMODE of this driver and one whose private
//   part is larger, of another driver version or of dmSize 0, read within
//   its own bytes; DEVMODEs of every short size in buffers of exactly
//   their bytes.
// - FormName: whatever paper a selector leaves (the locale's Letter or A4
//   on this sub-model, the description's A4), dmFormName names that
//   paper's form and carries DM_FORMNAME.
// - ExcDriverDevmode: the Exc interface's ANSI DEVMODE is the stored
//   DEVMODE that flag 1 selects, converted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exclude/api/api_devmode.h"
#include "exclude/support/api_versions.h"
#include "context/context.h"
#include "exclude/exc/exc_devmode.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/api_handle_fixture.h"
#include "exclude/support/tplx_api.h"
#include "win/spool.h"

namespace {

constexpr int32_t kDevmodeBytes = 1236;

class ApiDevmode : public apihandle::ApiHandleTest {
 protected:
  void TearDown() override {
    standin::SetPrinterDevmode(u"Sample Printer", {});
    ApiHandleTest::TearDown();
  }
  std::vector<uint8_t> Retrieve(uint32_t flags) {
    std::vector<uint8_t> out(kDevmodeBytes, 0);
    EXPECT_EQ(GetApiDevmode(context_, flags, out.data()), kDevmodeBytes);
    return out;
  }
  static int16_t CopiesOf(const std::vector<uint8_t>& devmode) {
    DEVMODEW dm;
    std::memcpy(&dm, devmode.data(), sizeof dm);
    return dm.dmCopies;
  }
  static void SetCopies(std::vector<uint8_t>* devmode, int16_t copies) {
    DEVMODEW dm;
    std::memcpy(&dm, devmode->data(), sizeof dm);
    dm.dmCopies = copies;
    std::memcpy(devmode->data(), &dm, sizeof dm);
  }
};

TEST_F(ApiDevmode, FlagsWithoutASelectorFail) {
  struct Case {
    const char* name;
    bool ex;
    uint32_t flags;
    bool input;
    int32_t lastError;
  };
  std::vector<uint8_t> input = Retrieve(kApiDevmodeStored);
  const Case cases[] = {
      {"0x10 alone", false, 0x10, false, kApiErrorUnknownFlag}, {"none", false, 0, false, kApiErrorUnknownFlag},
      {"8 without Ex", false, 8, true, kApiErrorUnknownFlag},   {"Ex 0x18", true, 0x18, true, kApiErrorUnknownFlag},
      {"Ex 0x40", true, 0x40, true, kApiErrorUnknownFlag},      {"Ex 8 without input", true, 8, false, kApiErrorNoInput},
  };
  std::vector<uint8_t> out(kDevmodeBytes, 0xEE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetApiLastError(context_, 77);
    const void* in = c.input ? input.data() : nullptr;
    int32_t result = c.ex ? GetApiDevmodeEx(context_, c.flags, out.data(), in) : GetApiDevmode(context_, c.flags, out.data());
    EXPECT_EQ(result, -1);
    EXPECT_EQ(GetApiLastError(context_), c.lastError);
    EXPECT_EQ(out, std::vector<uint8_t>(kDevmodeBytes, 0xEE));
  }
  EXPECT_EQ(GetApiDevmode(nullptr, 1, out.data()), -1);
}

TEST_F(ApiDevmode, PrinterThatDoesNotOpen) {
  std::u16string missing = u"No Such Printer";
  std::memcpy(context_->work->printerName, missing.c_str(), (missing.size() + 1) * sizeof(WCHAR));
  for (uint32_t flags : {1u, 2u, 4u}) {
    SetApiLastError(context_, 0);
    EXPECT_EQ(GetApiDevmode(context_, flags, nullptr), -1);
    EXPECT_EQ(GetApiLastError(context_), kApiErrorPrinter);
  }
  SetApiLastError(context_, 0);
  EXPECT_EQ(GetApiDevmodeEx(context_, 8, nullptr, GetSettingsImage(context_)), -1);
  EXPECT_EQ(GetApiLastError(context_), kApiErrorPrinter);
}

TEST_F(ApiDevmode, NullOutputStillSelects) {
  std::vector<uint8_t> stored = Retrieve(kApiDevmodeStored);
  int16_t defaults = CopiesOf(stored);
  SetCopies(&stored, static_cast<int16_t>(defaults + 6));
  ASSERT_TRUE(standin::SetPrinterDevmode(u"Sample Printer", stored));

  struct Case {
    const char* name;
    bool ex;
    uint32_t flags;
    int16_t copies;
  };
  const Case cases[] = {
      {"2", false, 2, static_cast<int16_t>(defaults + 6)}, {"1", false, 1, defaults},
      {"6 as 2", false, 6, static_cast<int16_t>(defaults + 6)}, {"3 as 1", false, 3, defaults},
      {"Ex 2", true, 2, static_cast<int16_t>(defaults + 6)},    {"Ex 9 as 1", true, 9, defaults},
      {"2 with 0x10", false, 0x12, static_cast<int16_t>(defaults + 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetApiLastError(context_, 77);
    int32_t result = c.ex ? GetApiDevmodeEx(context_, c.flags, nullptr, nullptr) : GetApiDevmode(context_, c.flags, nullptr);
    EXPECT_EQ(result, kDevmodeBytes);
    EXPECT_EQ(GetApiLastError(context_), kApiErrorNone);
    // Flag 4 keeps the last error.
    SetApiLastError(context_, 77);
    EXPECT_EQ(CopiesOf(Retrieve(kApiDevmodeCurrent)), c.copies);
    EXPECT_EQ(GetApiLastError(context_), 77);
  }
}

TEST_F(ApiDevmode, UiModeChangeComesBack) {
  for (ULONG_PTR mode : {1u, 0u}) {
    for (uint32_t flags : {1u, 2u, 4u}) {
      SCOPED_TRACE(flags);
      SetItemValue(context_, kItemUIModeChange, mode);
      std::vector<uint8_t> out = Retrieve(flags);
      EXPECT_EQ(GetItemValue(context_, kItemUIModeChange), mode);
      std::vector<uint8_t> image(GetSettingsImage(context_), GetSettingsImage(context_) + kDevmodeBytes);
      EXPECT_EQ(out, image);
    }
  }
}

TEST_F(ApiDevmode, MergeTakesTheCallersDevmodeWithinItsBytes) {
  std::vector<uint8_t> base = Retrieve(kApiDevmodeStored);
  int16_t defaults = CopiesOf(base);
  struct Case {
    const char* name;
    size_t extraBytes;  // buffer beyond the 1236
    uint16_t driverExtra;
    int driverVersionDelta;
    uint16_t size;
  };
  DEVMODEW head;
  std::memcpy(&head, base.data(), sizeof head);
  const Case cases[] = {
      {"this driver's", 0, head.dmDriverExtra, 0, head.dmSize},
      {"larger private part", static_cast<size_t>(1024 - head.dmDriverExtra), 1024, 0, head.dmSize},
      {"other driver version", 0, head.dmDriverExtra, 1, head.dmSize},
      {"dmSize 0", 0, head.dmDriverExtra, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> in = base;
    in.resize(base.size() + c.extraBytes, 0);
    SetCopies(&in, static_cast<int16_t>(defaults + 2));
    DEVMODEW dm;
    std::memcpy(&dm, in.data(), sizeof dm);
    dm.dmDriverExtra = c.driverExtra;
    dm.dmDriverVersion = static_cast<WORD>(dm.dmDriverVersion + c.driverVersionDelta);
    dm.dmSize = c.size;
    std::memcpy(in.data(), &dm, sizeof dm);
    // Only the bytes the DEVMODE declares are handed over.
    std::vector<uint8_t> exact(in.begin(), in.begin() + (c.size == 0 ? in.size() : c.size + c.driverExtra));
    std::vector<uint8_t> out(kDevmodeBytes, 0);
    EXPECT_EQ(GetApiDevmodeEx(context_, kApiDevmodeMerge, out.data(), exact.data()), kDevmodeBytes);
    if (c.driverVersionDelta == 0 && c.size != 0) {
      EXPECT_EQ(CopiesOf(out), defaults + 2);
    }
  }
}

// A caller's DEVMODE in a buffer of exactly dmSize + dmDriverExtra bytes
// (never less than the header fields up to dmDriverExtra, which tell its
// size), marking a custom size: no field is read past the buffer (the
// sanitizer build checks), and the answer is always this driver's whole
// DEVMODE. A public part that does not reach dmCopies leaves the copies
// as they were; one that does gives its copies, with or without a
// private part.
TEST_F(ApiDevmode, MergeOfShortDevmodesReadsOnlyTheirBytes) {
  std::vector<uint8_t> base = Retrieve(kApiDevmodeStored);
  const int16_t defaults = CopiesOf(base);
  DEVMODEW head;
  std::memcpy(&head, base.data(), sizeof head);
  struct Case {
    uint16_t size;
    uint16_t driverExtra;
    int16_t copies;  // expected
  };
  const Case cases[] = {
      {0, 0, defaults},
      {72, 0, defaults},
      {76, 0, defaults},
      {84, 0, defaults},
      {219, 0, static_cast<int16_t>(defaults + 2)},
      {220, 0, static_cast<int16_t>(defaults + 2)},
      {head.dmSize, head.dmDriverExtra, static_cast<int16_t>(defaults + 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<uint8_t> in = base;
    SetCopies(&in, static_cast<int16_t>(defaults + 2));
    DEVMODEW dm;
    std::memcpy(&dm, in.data(), sizeof dm);
    dm.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    dm.dmPaperLength = 2000;
    dm.dmPaperWidth = 1500;
    dm.dmSize = c.size;
    dm.dmDriverExtra = c.driverExtra;
    std::memcpy(in.data(), &dm, sizeof dm);
    const size_t bytes = std::max<size_t>(offsetof(DEVMODEW, dmFields), size_t{c.size} + c.driverExtra);
    auto exact = std::make_unique<uint8_t[]>(bytes);
    std::memcpy(exact.get(), in.data(), bytes);
    std::vector<uint8_t> out(kDevmodeBytes, 0);
    EXPECT_EQ(GetApiDevmodeEx(context_, kApiDevmodeMerge, out.data(), exact.get()), kDevmodeBytes);
    EXPECT_EQ(CopiesOf(out), c.copies);
    // Each case starts from the stored settings again.
    ASSERT_EQ(GetApiDevmode(context_, kApiDevmodeStored, nullptr), kDevmodeBytes);
  }
}

TEST_F(ApiDevmode, TheFormNameNamesThePaper) {
  struct Case {
    const char* name;
    const char* lcid;
    uint32_t flags;
    int16_t paper;
    const char16_t* form;
  } cases[] = {
      {"stored, United States", "1033", kApiDevmodeStored, DMPAPER_LETTER, u"Letter"},
      {"stored, Germany", "1031", kApiDevmodeStored, DMPAPER_A4, u"A4"},
      {"current after stored, United States", "1033", kApiDevmodeCurrent, DMPAPER_LETTER, u"Letter"},
      {"default, United States", "1033", kApiDevmodeDefault, DMPAPER_A4, u"A4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::SetProfileValue("lcid", c.lcid);
    if (c.flags == kApiDevmodeCurrent) Retrieve(kApiDevmodeStored);
    std::vector<uint8_t> out = Retrieve(c.flags);
    DEVMODEW dm;
    std::memcpy(&dm, out.data(), sizeof dm);
    EXPECT_EQ(dm.dmPaperSize, c.paper);
    EXPECT_EQ(std::u16string(dm.dmFormName), c.form);
    EXPECT_NE(dm.dmFields & DM_FORMNAME, 0u);
  }
  standin::SetProfileValue("lcid", "1033");
}

}  // namespace

// ExcGetDriverDevmode answers the printer's stored DEVMODE (what flag 1
// selects on a handle) in ANSI form.
class ExcDriverDevmode : public apihandle::ApiHandleTest {};

TEST_F(ExcDriverDevmode, IsTheStoredDevmodeOfAHandleInAnsiForm) {
  std::vector<uint8_t> wide(kDriverDevmodeBytes);
  ASSERT_EQ(GetApiDevmode(context_, kApiDevmodeStored, wide.data()), kDriverDevmodeBytes);
  std::vector<uint8_t> expected(kDriverDevmodeAnsiBytes);
  ASSERT_EQ(MakeAnsiDevmode(wide.data(), apihandle::kPrinter, expected.data()), 1);
  std::vector<uint8_t> got(kDriverDevmodeAnsiBytes, 0xEE);
  ASSERT_EQ(ExcGetDriverDevmodeCore(apihandle::kPrinter, static_cast<int>(got.size()),
                                    reinterpret_cast<DEVMODEA*>(got.data())),
            kExcDone);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(ExcGetDriverDevmodeCore(apihandle::kPrinter, kDriverDevmodeAnsiBytes - 1,
                                    reinterpret_cast<DEVMODEA*>(got.data())),
            kExcTooSmall);
}
