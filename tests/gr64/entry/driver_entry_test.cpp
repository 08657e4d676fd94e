// The built ZTAEE100.DLL as the graphics engine loads it: it exports its
// four names and its resource table and nothing else (so two DLLs in one
// process never share the settings library); DrvEnableDriver and DrvQueryDriverInfo answer their
// tables of engine versions, sizes and modes; and a PDEV enabled and
// disabled through the function table leaves nothing once the DLL is
// unloaded, whose detach frees the contexts and descriptions it cached.
#include "gr64/entry/driver_entry.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "gr64/device/pdev.h"
#include "gr64/entry/pdev_enable.h"
#include "standin/core.h"
#include "standin/engine.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/loader.h"

namespace {

const std::string kBuiltDll = std::string(TPLX_BIN_DIR) + "/ZTAEE100.DLL";

// The names of the symbols a shared object defines in its dynamic symbol
// table (those another module can bind to).
std::set<std::string> DefinedDynamicSymbols(const std::string& file) {
  // The whole file is read into memory; a missing or unreadable file gives no bytes, so the set
  // below comes back empty and the export comparison fails instead of the read crashing.
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::set<std::string> names;
  if (bytes.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof header);
  // Every section header at e_shoff is visited, but only dynamic symbol tables are read, so
  // symbols kept only in the static table are never counted.
  for (int i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    std::memcpy(&section, bytes.data() + header.e_shoff + i * sizeof section, sizeof section);
    if (section.sh_type != SHT_DYNSYM) continue;
    Elf64_Shdr strings;
    // The sh_link of a dynamic symbol section is the index of its string table, and each symbol's
    // st_name is a byte offset into that table.
    std::memcpy(&strings, bytes.data() + header.e_shoff + section.sh_link * sizeof strings, sizeof strings);
    // The loop steps one whole Elf64_Sym at a time and stops before a partial entry at the
    // section's end.
    for (size_t off = 0; off + sizeof(Elf64_Sym) <= section.sh_size; off += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, bytes.data() + section.sh_offset + off, sizeof symbol);
      int binding = ELF64_ST_BIND(symbol.st_info);
      // Undefined entries, the null symbol at index 0 among them, are imports. Local bindings
      // cannot be reached from other modules. Only defined global or weak symbols count as
      // exports.
      if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
      names.insert(bytes.data() + strings.sh_offset + symbol.st_name);
    }
  }
  return names;
}

// The resource table stands for the resources a Windows DLL carries in its
// image: the loader reads it, no caller binds to it.
TEST(RenderingDllExports, AreExactlyTheFourEntriesAndTheResourceTable) {
  // The sets are compared as a whole, so order does not matter and any missing or extra export
  // fails the test.
  std::set<std::string> expected = {"DllMain", "DrvEnableDriver", "DrvDisableDriver", "DrvQueryDriverInfo",
                                    "StandinResources"};
  EXPECT_EQ(DefinedDynamicSymbols(kBuiltDll), expected);
}

// The DLL installed in a world's driver folder and loaded from there.
class LoadedDllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::u16string path = standin::DriverFolder() + u"ZTAEE100.DLL";
    ASSERT_TRUE(standin::InstallModule(kBuiltDll, path));
    printer_ = sampleprinter::SamplePrinter();
    ASSERT_NE(printer_, nullptr);
    // The baseline is taken after the printer is opened and before the DLL is loaded. Later counts
    // therefore measure only what loading and using the DLL allocates.
    baseline_ = standin::LiveAllocations();
    module_ = LoadLibraryW(path.c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
    enableDriver_ = reinterpret_cast<decltype(&DrvEnableDriver)>(GetProcAddress(module_, "DrvEnableDriver"));
    queryInfo_ = reinterpret_cast<decltype(&DrvQueryDriverInfo)>(GetProcAddress(module_, "DrvQueryDriverInfo"));
    ASSERT_NE(enableDriver_, nullptr);
    ASSERT_NE(queryInfo_, nullptr);
    ASSERT_NE(GetProcAddress(module_, "DrvDisableDriver"), nullptr);
  }
  void TearDown() override {
    // The unloading test frees the module itself and sets module_ to null, so the module is
    // released only once.
    if (module_ != nullptr) FreeLibrary(module_);
  }

  standin::TempWorld world_;
  HANDLE printer_ = nullptr;
  size_t baseline_ = 0;
  HMODULE module_ = nullptr;
  decltype(&DrvEnableDriver) enableDriver_ = nullptr;
  decltype(&DrvQueryDriverInfo) queryInfo_ = nullptr;
};

TEST_F(LoadedDllTest, EnableDriverAnswersByEngineVersionAndSize) {
  struct Case {
    ULONG version;
    ULONG size;
    BOOL result;
    DWORD error;
  };
  // The first case has a valid 16-byte size but too old a version. The second has the right
  // version but a 15-byte size. Each case must fail with its own error code.
  const Case cases[] = {
      {0x2FFFF, 16, FALSE, ERROR_BAD_DRIVER_LEVEL},
      {0x30000, 15, FALSE, ERROR_INVALID_PARAMETER},
      {0x30000, 16, TRUE, 0},
  };
  for (const Case& c : cases) {
    DRVENABLEDATA data = {};
    // The error is cleared before each call, so the successful case must leave it at 0 and cannot
    // pass on a value left by an earlier case.
    SetLastError(0);
    EXPECT_EQ(enableDriver_(c.version, c.size, &data), c.result) << std::hex << c.version << " " << c.size;
    EXPECT_EQ(GetLastError(), c.error);
    if (c.result == FALSE) {
      EXPECT_EQ(data.pdrvfn, nullptr);
    }
  }
  DRVENABLEDATA data = {};
  ASSERT_TRUE(enableDriver_(0x30000, 16, &data));
  EXPECT_EQ(data.iDriverVersion, 0x30101u);
  ASSERT_EQ(data.c, 30u);
  // These are function indexes in table order, not sorted; the failure message counts rows from
  // one.
  const ULONG order[] = {0, 2, 1, 7, 3, 4, 33, 32, 35, 34, 57, 58, 18, 20, 14,
                         15, 16, 12, 24, 37, 13, 19, 26, 28, 27, 64, 65, 69, 53, 23};
  std::set<PFN> entries;
  for (ULONG i = 0; i < data.c; ++i) {
    EXPECT_EQ(data.pdrvfn[i].iFunc, order[i]) << "row " << i + 1;
    EXPECT_NE(data.pdrvfn[i].pfn, nullptr);
    entries.insert(data.pdrvfn[i].pfn);
  }
  // A row reusing another row's entry point would shrink the set below 30.
  EXPECT_EQ(entries.size(), 30u) << "every row has an entry point of its own";
}

TEST_F(LoadedDllTest, QueryDriverInfoReportsAUserModeDriver) {
  struct Case {
    DWORD mode;
    DWORD size;
    BOOL result;
    DWORD error;
    DWORD value;
  };
  const Case cases[] = {
      {DRVQUERY_USERMODE, 4, TRUE, 0, 1},
      {DRVQUERY_USERMODE, 3, FALSE, ERROR_INSUFFICIENT_BUFFER, 0},
      {2, 4, FALSE, ERROR_INVALID_PARAMETER, 0},
  };
  for (const Case& c : cases) {
    DWORD value = 0;
    DWORD needed = 0;
    SetLastError(0);
    EXPECT_EQ(queryInfo_(c.mode, &value, c.size, &needed), c.result) << c.mode << " " << c.size;
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(value, c.value);
    if (c.mode == DRVQUERY_USERMODE) {
      EXPECT_EQ(needed, 4u);
    }
  }
}

TEST_F(LoadedDllTest, UnloadingAfterAPdevLeavesNothing) {
  std::u16string savedPath(32768, u'\0');
  // GetEnvironmentVariableW returns the length without the terminator, so the resize trims the
  // buffer to exactly the saved PATH, which is written back at the end.
  savedPath.resize(GetEnvironmentVariableW(u"PATH", savedPath.data(), static_cast<DWORD>(savedPath.size())));
  DRVENABLEDATA data = {};
  ASSERT_TRUE(enableDriver_(0x30000, sizeof data, &data));
  HDEV hdev = standin::CreateEngineDevice(data);
  // The PDEV functions are taken from the engine device by index, as the engine calls them, not
  // from the DLL's exports.
  auto enable = reinterpret_cast<decltype(&DrvEnablePDEV)>(standin::EngineDeviceFunction(hdev, INDEX_DrvEnablePDEV));
  auto complete =
      reinterpret_cast<decltype(&DrvCompletePDEV)>(standin::EngineDeviceFunction(hdev, INDEX_DrvCompletePDEV));
  auto disable = reinterpret_cast<decltype(&DrvDisablePDEV)>(standin::EngineDeviceFunction(hdev, INDEX_DrvDisablePDEV));
  ASSERT_TRUE(enable && complete && disable);
  GDIINFO gdiInfo = {};
  DEVINFO devInfo = {};
  // No DEVMODE and no device name are given; only the printer handle and the two info buffers with
  // their sizes are passed.
  DHPDEV pdev = enable(nullptr, nullptr, 0, nullptr, sizeof gdiInfo, reinterpret_cast<ULONG*>(&gdiInfo), sizeof devInfo,
                       &devInfo, hdev, nullptr, printer_);
  ASSERT_NE(pdev, nullptr);
  complete(pdev, hdev);
  // With no DEVMODE supplied, the logical resolution comes out at 600 dots per inch.
  EXPECT_EQ(gdiInfo.ulLogPixelsX, 600u);
  EXPECT_EQ(standin::LivePalettes(), 1u);
  disable(pdev);
  standin::DeleteEngineDevice(hdev);
  // Even after the PDEV is disabled and the device deleted, allocations stay above the baseline.
  // They fall back to it only when the DLL is unloaded and its detach frees what it cached.
  EXPECT_GT(standin::LiveAllocations(), baseline_) << "the DLL caches its context and description";
  ASSERT_TRUE(FreeLibrary(module_));
  module_ = nullptr;
  EXPECT_EQ(standin::LiveAllocations(), baseline_);
  EXPECT_EQ(standin::LivePalettes(), 0u);
  SetEnvironmentVariableW(u"PATH", savedPath.c_str());
}

}  // namespace
