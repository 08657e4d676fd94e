// The PDEV: a table of DEVMODE fixtures (each also the printer's stored
// default, so that every setting reaches the context) pins what the
// engine's GDIINFO and DEVINFO receive from the settings (default
// resolution, monochrome raster with its palette, the journal bit decided
// by metafile spooling and a ForceRAW filter, batch merge forcing vector
// pages before the colour-process rule, the page size units, the default
// font and its charset by code page); the records are never written past
// the caller's sizes; a failure at each allocation of the enabling (and of
// the palette) leaves nothing but what the context cache holds; an invalid
// PDEV changes nothing.
#include "gr64/device/pdev.h"
#include "gr64/entry/pdev_enable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "context/context_cache.h"
#include "devmode/settings_state.h"
#include "gr64/job/pdev_settings.h"
#include "items/item_ids.h"
#include "outside/plugin_list.h"
#include "standin/core.h"
#include "standin/engine.h"
#include "standin/security.h"
#include "standin/world.h"
#include "support/rendering_fixture.h"
#include "library/context_open.h"

namespace {

using rendering::Enable;
using rendering::EnabledPdev;
using rendering::ItemValues;
using rendering::MakeDevmode;

// The values a row checks, by name.
int64_t Field(const EnabledPdev& e, const std::string& key) {
  const GDIINFO& g = e.gdiInfo;
  const DEVINFO& d = e.devInfo;
  if (key == "ulLogPixelsX") return g.ulLogPixelsX;
  if (key == "ulAspectXY") return g.ulAspectXY;
  if (key == "denStyleStep") return g.denStyleStep;
  if (key == "ulHTPatternSize") return g.ulHTPatternSize;
  if (key == "ulHTOutputFormat") return g.ulHTOutputFormat;
  if (key == "cBitsPixel") return g.cBitsPixel;
  if (key == "ulNumColors") return g.ulNumColors;
  if (key == "ulHorzSize") return g.ulHorzSize;
  if (key == "ulHorzRes") return g.ulHorzRes;
  if (key == "flGraphicsCaps") return d.flGraphicsCaps;
  if (key == "iDitherFormat") return d.iDitherFormat;
  if (key == "cxDither") return d.cxDither;
  if (key == "lfHeight") return d.lfDefaultFont.lfHeight;
  if (key == "lfWidth") return d.lfDefaultFont.lfWidth;
  if (key == "lfCharSet") return d.lfDefaultFont.lfCharSet;
  if (key == "ansiCharSet") return d.lfAnsiVarFont.lfCharSet + d.lfAnsiFixFont.lfCharSet;
  if (key == "mincho") return std::u16string(d.lfDefaultFont.lfFaceName) == u"明朝";
  if (key == "ansiFace") return std::u16string(d.lfAnsiFixFont.lfFaceName) == u"明朝";
  if (key == "devmodeCopy") return e.pdev->devmodeCopy != nullptr;
  if (key == "filterMode") return e.pdev->filterMode;
  if (key == "paletteMode" || key == "palette0" || key == "palette1") {
    ULONG mode = 0;
    std::vector<ULONG> colors;
    if (!standin::QueryPalette(d.hpalDefault, &mode, &colors)) return -1;
    if (key == "paletteMode") return mode;
    size_t i = key == "palette0" ? 0 : 1;
    return i < colors.size() ? colors[i] : -1;
  }
  ADD_FAILURE() << "no field " << key;
  return -1;
}

struct PdevCase {
  const char* name;
  bool withDevmode;
  ItemValues items;
  const char* acp;
  std::vector<std::pair<std::string, int64_t>> expected;
  // A filter plug-in with ForceRAW set is registered for the row.
  bool forceRawFilter = false;
};

// An A4-sized custom page at 600 dpi: the merge derives a printable width
// of 4960 dots from it (the custom size has no margins).
const ItemValues kA4At600 = [] {
  ItemValues items = rendering::CustomPaper(2100, 2970);
  items.push_back({kItemPrintQuality, 600});
  return items;
}();

ItemValues With(ItemValues base, const ItemValues& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

const PdevCase kCases[] = {
    {"no DEVMODE: no copy", false, {}, "1252", {{"devmodeCopy", 0}, {"ulLogPixelsX", 600}}},
    {"resolution item 0 means 600 dpi",
     true,
     {{kItemPrintQuality, 0}},
     "1252",
     {{"devmodeCopy", 1}, {"ulLogPixelsX", 600}, {"ulAspectXY", 848}, {"denStyleStep", 24}, {"ulHTPatternSize", 7}}},
    // Applying a DEVMODE always leaves metafile spooling on, so the journal
    // bit is cleared unless a filter asks for raw data.
    {"monochrome raster",
     true,
     With(kA4At600, {{kItemImagePrint, 1}, {kItemColorProcess, 1}, {kItemColor, 1}}),
     "1252",
     {{"cBitsPixel", 1},
      {"ulNumColors", 2},
      {"ulHTOutputFormat", 0},
      {"iDitherFormat", BMF_1BPP},
      {"cxDither", 8},
      {"flGraphicsCaps", 0x430 | 0x800000},
      {"filterMode", 0},
      {"paletteMode", PAL_INDEXED},
      {"palette0", 0x000000},
      {"palette1", 0xFFFFFF}}},
    {"monochrome raster with a filter that wants raw data",
     true,
     With(kA4At600, {{kItemImagePrint, 1}, {kItemColorProcess, 1}, {kItemColor, 1}}),
     "1252",
     {{"flGraphicsCaps", 0x430 | 0x800000 | GCAPS_DONTJOURNAL}, {"filterMode", 1}},
     true},
    {"batch merge sends vector pages before the colour-process rule",
     true,
     With(kA4At600, {{kItemBatchMerger, 1}, {kItemImagePrint, 1}, {kItemHidden2Func9, 1}, {kItemColor, 2}}),
     "1252",
     {{"flGraphicsCaps", 0x1F},
      {"cBitsPixel", 24},
      {"iDitherFormat", BMF_24BPP},
      {"paletteMode", PAL_BGR}}},
    {"page width in millimetres",
     true,
     With(kA4At600, {{kItemExtPrintArea, 2}}),
     "1252",
     {{"ulHorzRes", 4960}, {"ulHorzSize", 209}}},
    {"page width in micrometres",
     true,
     With(kA4At600, {{kItemExtPrintArea, 0}}),
     "1252",
     {{"ulHorzSize", static_cast<ULONG>(-209900)}}},
    {"default font under Shift-JIS",
     true,
     With(kA4At600, {{kItemLanguageId, 0}, {kItemHiddenFunc4, 1}}),
     "932",
     {{"lfHeight", 87}, {"lfWidth", 43}, {"mincho", 1}, {"ansiFace", 1}, {"lfCharSet", 128}, {"ansiCharSet", 0}}},
    {"default font under an unknown code page",
     true,
     With(kA4At600, {{kItemLanguageId, 0}, {kItemHiddenFunc4, 1}}),
     "437",
     {{"lfHeight", 87}, {"lfCharSet", 0}}},
    {"no default font in another language",
     true,
     With(kA4At600, {{kItemLanguageId, 1}, {kItemHiddenFunc4, 1}}),
     "932",
     {{"lfHeight", 0}, {"mincho", 0}, {"lfCharSet", 128}}},
};

// The registry key of a filter plug-in that asks for raw data.
const std::string kRawFilterKey = std::string(kPluginRegistryRoot) + "\\iTPLXFilter\\com.test.rawfilter";

// Registers (or removes) the filter as the package's installer does, as
// an administrator, and puts the world's user back.
class AsAdministrator {
 public:
  AsAdministrator()
      : user_(standin::GetProfileValue("user", "tester")), admin_(IsTrue(standin::GetProfileValue("is_admin"))) {
    standin::SetCurrentUser(user_, true);
  }
  ~AsAdministrator() { standin::SetCurrentUser(user_, admin_); }

 private:
  static bool IsTrue(const std::string& value) {
    return value == "1" || value == "true" || value == "yes" || value == "on";
  }
  std::string user_;
  bool admin_;
};

void RegisterRawFilter() {
  AsAdministrator admin;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRawFilterKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  DWORD forceRaw = 1;
  RegSetValueExA(key, "ForceRAW", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&forceRaw), sizeof forceRaw);
  RegCloseKey(key);
}

class PdevTest : public rendering::RenderingTest {};

TEST_F(PdevTest, FillsTheEngineRecordsFromTheSettings) {
  for (const PdevCase& c : kCases) {
    SCOPED_TRACE(c.name);
    standin::SetProfileValue("acp", c.acp);
    if (c.forceRawFilter) RegisterRawFilter();
    std::vector<BYTE> devmode = MakeDevmode(printer_, c.items);
    rendering::SetPrinterDefault(c.withDevmode ? &devmode : nullptr);
    EnabledPdev e = Enable(printer_, c.withDevmode ? &devmode : nullptr);
    if (c.forceRawFilter) {
      AsAdministrator admin;
      EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRawFilterKey.c_str()), ERROR_SUCCESS);
    }
    ASSERT_NE(e.pdev, nullptr);
    for (const auto& [key, value] : c.expected) EXPECT_EQ(Field(e, key), value) << key;
    if (c.withDevmode) {
      ASSERT_NE(e.pdev->devmodeCopy, nullptr);
      EXPECT_EQ(std::memcmp(e.pdev->devmodeCopy, devmode.data(), devmode.size()), 0);
    }
    EXPECT_EQ(e.devInfo.hpalDefault, e.pdev->defaultPalette);
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
    EXPECT_EQ(standin::LivePalettes(), 0u);
    rendering::SetPrinterDefault(nullptr);
  }
  standin::SetProfileValue("acp", "1252");
}

TEST_F(PdevTest, RecordsAreNeverWrittenPastTheCallersSizes) {
  for (ULONG size : {0u, 100u, 400u}) {
    std::vector<BYTE> gdi(512, 0xAB);
    std::vector<BYTE> dev(512, 0xAB);
    HSURF patterns[3] = {reinterpret_cast<HSURF>(1), reinterpret_cast<HSURF>(2), reinterpret_cast<HSURF>(3)};
    DHPDEV dhpdev = DrvEnablePDEV(nullptr, nullptr, 3, patterns, size, reinterpret_cast<ULONG*>(gdi.data()), size,
                                  reinterpret_cast<DEVINFO*>(dev.data()), nullptr, nullptr, printer_);
    ASSERT_NE(dhpdev, nullptr) << size;
    size_t gdiWritten = std::min<size_t>(size, sizeof(GDIINFO));
    size_t devWritten = std::min<size_t>(size, sizeof(DEVINFO));
    EXPECT_EQ(std::count(gdi.begin() + gdiWritten, gdi.end(), 0xAB), static_cast<long>(gdi.size() - gdiWritten));
    EXPECT_EQ(std::count(dev.begin() + devWritten, dev.end(), 0xAB), static_cast<long>(dev.size() - devWritten));
    for (HSURF pattern : patterns) EXPECT_EQ(pattern, nullptr);
    DrvDisablePDEV(dhpdev);
  }
}

TEST_F(PdevTest, EnablingHoldsItsSettingsAndCompletionStoresTheDevice) {
  std::vector<BYTE> devmode = MakeDevmode(printer_, {{kItemCopies, 3}, {kItemPrnMethod, 7}});
  rendering::SetPrinterDefault(&devmode);
  EnabledPdev e = Enable(printer_, &devmode);
  rendering::SetPrinterDefault(nullptr);
  ASSERT_NE(e.pdev, nullptr);
  // The print method (a job item) given in the DEVMODE does not come back
  // from the PDEV's context after enabling, so it is written on the
  // context and the settings read again.
  SetItemValue(e.pdev->context, kItemPrnMethod, 7);
  ASSERT_EQ(LoadPdevSettings(e.pdev), 1);
  EXPECT_EQ(e.pdev->copies, 3);
  EXPECT_EQ(e.pdev->printMethod7, 1u);
  EXPECT_EQ(e.pdev->directImage, 0u);
  EXPECT_EQ(e.pdev->module, rendering::TestInstance());
  EXPECT_EQ(e.pdev->stream.pdev, e.pdev);
  EXPECT_EQ(std::u16string(e.pdev->outputModuleName), u"ZTAEC124.DLL");
  EXPECT_EQ(e.pdev->filterMode, 0u);
  EXPECT_NE(e.pdev->clipCache, nullptr);
  EXPECT_EQ(e.pdev->osVersion.dwOSVersionInfoSize, sizeof(OSVERSIONINFOW));
  HDEV hdev = reinterpret_cast<HDEV>(uintptr_t{0x4de});
  DrvCompletePDEV(reinterpret_cast<DHPDEV>(e.pdev), hdev);
  EXPECT_EQ(e.pdev->hdev, hdev);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
}

TEST_F(PdevTest, AnInvalidPdevChangesNothing) {
  EnabledPdev e = Enable(printer_, nullptr);
  ASSERT_NE(e.pdev, nullptr);
  size_t live = standin::LiveAllocations();
  e.pdev->closingSignature = 0;
  auto dhpdev = reinterpret_cast<DHPDEV>(e.pdev);
  for (DHPDEV bad : {DHPDEV{}, dhpdev}) {
    SetLastError(0);
    DrvCompletePDEV(bad, reinterpret_cast<HDEV>(uintptr_t{9}));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    DrvDisablePDEV(bad);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(e.pdev->hdev, nullptr);
  EXPECT_EQ(standin::LiveAllocations(), live);
  EXPECT_EQ(standin::LivePalettes(), 1u);
  e.pdev->closingSignature = kPdevSignature;
  DrvDisablePDEV(dhpdev);
  EXPECT_EQ(standin::LivePalettes(), 0u);
}

// Enables and disables once more with a monochrome raster DEVMODE (whose
// palette has a colour array of its own); the allocation requests made.
uint64_t CountEnableAllocations(HANDLE printer, std::vector<BYTE>* devmode) {
  uint64_t before = standin::AllocationCount();
  EnabledPdev e = Enable(printer, devmode);
  uint64_t requests = standin::AllocationCount() - before;
  EXPECT_NE(e.pdev, nullptr);
  if (e.pdev != nullptr) DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
  PurgeContextCache(1);
  return requests;
}

// The allocation requests of a fresh open of the PDEV's settings context
// and of applying the DEVMODE to it, as enabling does.
uint64_t CountOpenAndApplyAllocations(HANDLE printer, std::vector<BYTE>* devmode) {
  constexpr uint32_t kEnableApplyFlags = 0x10008;
  uint64_t before = standin::AllocationCount();
  SettingsContext* context = OpenSettingsContext(printer, printer, nullptr, kModeRendering);
  EXPECT_NE(context, nullptr);
  if (context == nullptr) return 0;
  EXPECT_EQ(ApplySettingsState(context, reinterpret_cast<DEVMODEW*>(devmode->data()), kEnableApplyFlags), 1);
  uint64_t requests = standin::AllocationCount() - before;
  ReleaseSettingsContext(context, kCloseFree);
  PurgeContextCache(1);
  return requests;
}

TEST_F(PdevTest, EveryFailedAllocationLeavesNothingBehind) {
  std::vector<BYTE> devmode =
      MakeDevmode(printer_, {{kItemImagePrint, 1}, {kItemColorProcess, 1}, {kItemColor, 1}});
  CountEnableAllocations(printer_, &devmode);  // once for what a process keeps
  uint64_t requests = CountEnableAllocations(printer_, &devmode);
  // The pool head and the PDEV come before the context's open; the open
  // and the DEVMODE's merge are the settings library's, which carries on
  // without what it can do without (the printer information, the
  // feature-module list, the sort-type choices the collate merge asks
  // for; the merge has no failure result), so a failure there may still
  // give a PDEV. Every failure after them (the DEVMODE copy, the filter
  // list, the palette, the clip cache) gives none.
  constexpr uint64_t kRequestsBeforeOpen = 2;
  uint64_t openEnd = kRequestsBeforeOpen + CountOpenAndApplyAllocations(printer_, &devmode);
  ASSERT_GT(requests, openEnd);
  size_t baseline = standin::LiveAllocations();
  for (uint64_t k = 0; k < requests; ++k) {
    standin::FailAllocationAfter(static_cast<int>(k));
    EnabledPdev e = Enable(printer_, &devmode);
    standin::FailAllocationAfter(-1);
    bool inOpen = k >= kRequestsBeforeOpen && k < openEnd;
    if (!inOpen) {
      EXPECT_EQ(e.pdev, nullptr) << "failing request " << k;
    }
    if (e.pdev != nullptr) DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
    PurgeContextCache(1);
    EXPECT_EQ(standin::LiveAllocations(), baseline) << "failing request " << k;
    EXPECT_EQ(standin::LivePalettes(), 0u) << "failing request " << k;
  }
  standin::FailEngineCall(standin::EngineFault::CreatePalette, 1);
  EnabledPdev e = Enable(printer_, &devmode);
  standin::ClearEngineFaults();
  EXPECT_EQ(e.pdev, nullptr);
  PurgeContextCache(1);
  EXPECT_EQ(standin::LiveAllocations(), baseline);
}

TEST_F(PdevTest, DisablingLeavesOnlyTheCachedContext) {
  PurgeContextCache(1);
  size_t baseline = standin::LiveAllocations();
  EnabledPdev e = Enable(printer_, nullptr);
  ASSERT_NE(e.pdev, nullptr);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
  EXPECT_GT(standin::LiveAllocations(), baseline) << "the context waits in the cache";
  EXPECT_EQ(PurgeContextCache(1), 1);
  EXPECT_EQ(standin::LiveAllocations(), baseline);
  EXPECT_EQ(standin::LivePalettes(), 0u);
}

}  // namespace
