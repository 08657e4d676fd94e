// The demo's description summary: opens a settings context on a printer as
// the driver's DLLs do, and prints where its compiled description came from
// (the .BCS cache beside the data file, or a compile) and what it holds.
#include <cstdio>
#include <string>

#include "context/context.h"
#include "library/context_open.h"
#include "description/description_cache.h"
#include "description/description_writer.h"
#include "description/description_layout.h"
#include "description/description_list.h"
#include "description/description_reader.h"
#include "host.h"
#include "context/library_memory.h"
#include "win/windows.h"

namespace tplxhost {
namespace {

// The pointer is to UTF-16 text itself; null shows as "(none)".
std::string WideAt(const uint8_t* text) { return text ? ToUtf8(reinterpret_cast<const WCHAR*>(text)) : "(none)"; }

// Unlike the compile summary's counter, the offset of the next link is a parameter, because item
// nodes and rule groups chain through different fields.
int CountChain(const uint8_t* record, size_t next) {
  int n = 0;
  for (; record; record = LoadLink(record, next)) ++n;
  return n;
}

void PrintSummary(const uint8_t* image) {
  int items = CountChain(LoadLink(image, kHdrItemList), kNodeNext);
  int groups = CountChain(LoadLink(image, kHdrRuleGroups), kCbNext);
  int commandGroups = 0;
  for (int slot = 0; slot < kGroupSlotCount; ++slot)
    commandGroups += LoadLink(image, kHdrCommandGroups + 8 * static_cast<size_t>(slot)) ? 1 : 0;
  std::printf("  version        %s\n", WideAt(image + kHdrVersion).c_str());
  std::printf("  size           %u bytes\n", LoadU32(image, kHdrTotalSize));
  std::printf("  items          %d\n", items);
  std::printf("  rule groups    %d\n", groups);
  std::printf("  command groups %d of %d\n", commandGroups, static_cast<int>(kGroupSlotCount));
  std::printf("  fonts          %u device, %u cartridge\n", LoadU32(image, kHdrDeviceFontCount),
              LoadU32(image, kHdrFontCartridgeCount));
  // The UI resource DLL name is reached through a link, while the version above is inline in the
  // header.
  std::printf("  UI resources   %s\n", WideAt(LoadLink(image, kHdrUiResDllName)).c_str());
}

}  // namespace

int ShowDescription(const std::string& printerName) {
  std::u16string name = ToUtf16(printerName);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return Fail("cannot open printer '" + printerName + "'");
  // The settings library is attached before a context is opened and detached only after the
  // context is released below.
  AttachSettingsLibrary();
  SettingsContext* context = OpenSettingsContext(printer, printer, nullptr, kModeExc);
  WCHAR* dataFile = GetDriverDataFile(printer);
  WCHAR cacheFile[MAX_PATH] = {};
  // The cache name is derived from the data file whatever the origin, so both messages can name
  // it.
  MakeBcsFileName(cacheFile, dataFile);
  int status = 0;
  if (context == nullptr || context->description == nullptr) {
    status = Fail("no description for printer '" + printerName + "'");
  } else {
    const DescriptionImage* image = context->description;
    std::printf("data file        %s\n", dataFile ? ToUtf8(dataFile).c_str() : "(none)");
    if (GetDescriptionOrigin(image) == kDescriptionFromCache) {
      std::printf("loaded from      the cache %s\n", ToUtf8(cacheFile).c_str());
    } else {
      // After a compile, an existing cache file shows that the compile wrote it; its absence means
      // no cache was written.
      bool written = GetFileAttributesW(cacheFile) != INVALID_FILE_ATTRIBUTES;
      std::printf("loaded from      a compile of the data file (%s %s)\n",
                  written ? "cache written to" : "no cache written for", ToUtf8(cacheFile).c_str());
    }
    PrintSummary(DescriptionBytes(image));
  }
  // Cleanup runs for both outcomes, in reverse order of acquisition: data file path, context,
  // library, then the printer handle.
  FreeMem(dataFile);
  ReleaseSettingsContext(context, kCloseFree);
  DetachSettingsLibrary();
  ClosePrinter(printer);
  return status;
}

}  // namespace tplxhost
