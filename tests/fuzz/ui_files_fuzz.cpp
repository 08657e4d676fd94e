// Fuzz target of the interface DLL's readers of files a user or an
// installer hands it, on a context of the sample printer opened through
// the interface build: the input's first byte chooses the reader (modulo
// four), the rest is the file.
//   0  a settings file, read with the flags of a plain read, of a preset
//      and of a quality file;
//   1  a batch or default settings file of an install: its settings with
//      the printer configuration, its user paper sizes and its stamps;
//   2  the install ini (TPLX.ini): the printer's section, its user and
//      authentication defaults;
//   3  a .bmp file, as a stamp or a preview picture is loaded.
// Seeds: tests/fuzz/corpus/ui_files_fuzz (the package's batch file, one
// whose stamp count passes its sections, a settings file, an install ini
// section and the sample picture, each behind its reader's byte).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "context/context.h"
#include "context/context_cache.h"
#include "description/description_list.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "standin/security.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "ui64/services/default_settings_install.h"
#include "ui64/services/install_ini.h"
#include "ui64/entry/interface_context.h"
#include "ui64/entry/interface_library_ops.h"
#include "ui64/services/resource_pictures.h"
#include "win/gdi.h"
#include "win/spool.h"

namespace {

constexpr char16_t kFolder[] = u"C:\\kst";
constexpr char16_t kFile[] = u"C:\\kst\\fuzz.kst";
constexpr char16_t kPicture[] = u"C:\\kst\\fuzz.bmp";
constexpr uint16_t kOpenFlags = 0x300;  // no global mutex, no administrator test

struct FuzzState {
  std::unique_ptr<standin::TempWorld> world;
  HANDLE printer = nullptr;
  SettingsContext* context = nullptr;
};

FuzzState& State() {
  static FuzzState* state = [] {
    auto* s = new FuzzState();
    s->world = std::make_unique<standin::TempWorld>();
    standin::SetCurrentUser("admin", true);
    UseInterfaceLibraryOps();
    s->printer = sampleprinter::InstallSamplePrinter();
    if (s->printer == nullptr) std::abort();
    std::filesystem::create_directories(standin::HostPathOf(kFolder));
    s->context = OpenPrinterContextEx(s->printer, s->printer, nullptr, kOpenFlags, kModeSheets);
    if (s->context == nullptr) std::abort();
    std::atexit([] {
      CloseSettingsContextEx(State().context, kCloseFree);
      PurgeContextCache(1);
      FreeAllDescriptions();
      ClosePrinter(State().printer);
      State().world.reset();
    });
    return s;
  }();
  return *state;
}

void Write(const char16_t* path, const uint8_t* data, size_t size) {
  std::ofstream(standin::HostPathOf(path), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzState& state = State();
  if (size == 0) return 0;
  const uint8_t reader = data[0] % 4;
  ++data;
  --size;
  SettingsContext* context = state.context;
  const WCHAR* lang = GetStampSectionName(context);
  switch (reader) {
    case 0:
      Write(kFile, data, size);
      for (uint32_t flags : {uint32_t{0}, kTransferPreset, kTransferQuality}) {
        ReadSettingsFile(state.printer, kFile, flags, context);
      }
      break;
    case 1:
      Write(kFile, data, size);
      ApplyInstallSettingsFile(kFile, lang, context);
      ReplaceFreeSizeList(kFile, lang, context);
      ReplaceStampList(kFile, lang, context);
      break;
    case 2: {
      const WCHAR* ini = GetSystemIniPath(context);
      if (ini == nullptr) break;
      Write(ini, data, size);
      HasPrinterInstallSection(context);
      const WCHAR* section = u"Sample Printer";
      IsInstallSectionEmpty(ini, section);
      IsDrvInstSet(ini, section);
      ApplyInstallUserDefaults(ini, section, context);
      std::filesystem::remove(standin::HostPathOf(ini));
      break;
    }
    default: {
      Write(kPicture, data, size);
      int32_t width = 0;
      int32_t height = 0;
      HBITMAP bitmap = LoadBmpFile(kPicture, &width, &height);
      if (bitmap != nullptr) DeleteObject(bitmap);
      break;
    }
  }
  return 0;
}
