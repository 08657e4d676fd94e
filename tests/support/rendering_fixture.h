// Tests of the rendering DLL's modules, linked into the test program: the
// DLL attached once per suite on a world of its own with the sample
// printer, DEVMODE fixtures built from item values (given to the PDEV and,
// where the settings must reach it whole, stored as the printer's own), and
// a PDEV enabled with the engine's records it fills.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "context/context.h"
#include "library/context_open.h"
#include "context/context_cache.h"
#include "gr64/entry/driver_entry.h"
#include "gr64/device/pdev.h"
#include "gr64/entry/pdev_enable.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/loader.h"

namespace rendering {

// The instance handle the tests give the DLL at attach.
inline HINSTANCE TestInstance() { return reinterpret_cast<HINSTANCE>(uintptr_t{0x7e57}); }

using ItemValues = std::vector<std::pair<uint16_t, ULONG_PTR>>;

// The items of a custom paper size of the given width and length in 0.1 mm,
// as an application gives it: dmPaperSize DMPAPER_USER with both sizes
// (MakeDevmode sets their dmFields bits). The merge derives the page
// geometry from them; the sample description gives the custom size no
// margins, so a 2100 x 2970 page at 600 dpi prints 4960 x 7015 dots.
inline ItemValues CustomPaper(ULONG_PTR widthTenthMm, ULONG_PTR lengthTenthMm) {
  return {{kItemPaperSize, DMPAPER_USER}, {kItemPaperWidth, widthTenthMm}, {kItemPaperLength, lengthTenthMm}};
}

// A DEVMODE of this driver (public and private part) whose items hold the
// values given over the library's defaults. A custom paper size carries
// both size bits in dmFields, as the merge takes it only then.
inline std::vector<BYTE> MakeDevmode(HANDLE printer, const ItemValues& items) {
  SettingsContext* context = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
  EXPECT_NE(context, nullptr);
  if (context == nullptr) return {};
  for (const auto& [id, value] : items) SetItemValue(context, id, value);
  std::vector<BYTE> devmode(context->image, context->image + GetDevmodeSize());
  ReleaseSettingsContext(context, kCloseFree);
  DEVMODEW header;
  std::memcpy(&header, devmode.data(), sizeof header);
  header.dmSize = static_cast<WORD>(GetPublicDevmodeSize());
  header.dmDriverExtra = static_cast<WORD>(GetPrivateDevmodeSize());
  if (header.dmPaperSize == DMPAPER_USER) header.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
  std::memcpy(devmode.data(), &header, sizeof header);
  return devmode;
}

// The sample printer's name, under which its default DEVMODE is stored.
inline constexpr char16_t kSamplePrinterName[] = u"Sample Printer";

// Stores the DEVMODE as the printer's default (null: none, the
// description's defaults again) and empties the context cache, so that the
// context the next PDEV opens starts from it. Applying the application's
// DEVMODE keeps the context's environment (the front-function word, the
// status bytes) and takes the public fields only through the public-field
// merge, so a fixture whose settings must all reach the PDEV gives them to
// the printer as well as to the PDEV. A test puts the printer back (null)
// before it makes its next fixture, which would otherwise start from it.
inline void SetPrinterDefault(const std::vector<BYTE>* devmode) {
  std::vector<uint8_t> stored;
  if (devmode != nullptr) stored.assign(devmode->begin(), devmode->end());
  EXPECT_TRUE(standin::SetPrinterDevmode(kSamplePrinterName, stored));
  PurgeContextCache(1);
}

// What DrvEnablePDEV gave: the PDEV (null on failure) and the records.
struct EnabledPdev {
  TplxPdev* pdev = nullptr;
  GDIINFO gdiInfo{};
  DEVINFO devInfo{};
};

inline EnabledPdev Enable(HANDLE printer, std::vector<BYTE>* devmode) {
  EnabledPdev result;
  DEVMODEW* dm = devmode != nullptr ? reinterpret_cast<DEVMODEW*>(devmode->data()) : nullptr;
  DHPDEV dhpdev = DrvEnablePDEV(dm, nullptr, 0, nullptr, sizeof result.gdiInfo,
                                reinterpret_cast<ULONG*>(&result.gdiInfo), sizeof result.devInfo, &result.devInfo,
                                nullptr, nullptr, printer);
  result.pdev = PdevOf(dhpdev);
  return result;
}

// A suite with the DLL attached on a world of its own. The library is
// detached first, as a fresh process would have it (the contexts cached
// and the locks made by earlier suites freed), and detach frees this
// suite's.
class RenderingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DetachSettingsLibrary();
    world_ = new standin::TempWorld();
    DllMain(TestInstance(), DLL_PROCESS_ATTACH, nullptr);
  }
  static void TearDownTestSuite() {
    DllMain(TestInstance(), DLL_PROCESS_DETACH, nullptr);
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    printer_ = sampleprinter::SamplePrinter();
    ASSERT_NE(printer_, nullptr);
  }

  inline static standin::TempWorld* world_ = nullptr;
  HANDLE printer_ = nullptr;
};

}  // namespace rendering
