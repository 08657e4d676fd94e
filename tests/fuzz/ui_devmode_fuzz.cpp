// Fuzz target of the interface DLL's roads that take a caller's DEVMODE:
// the conversion (DrvConvertDevMode, both versions), the document
// properties without a prompt (DrvDocumentProperties with DM_IN_BUFFER and
// each output request), the device capabilities that merge the caller's
// DEVMODE and the print query (DevQueryPrintEx), through the DLL as built
// on the sample printer. The input is laid over the printer's own DEVMODE
// (byte by byte, exclusive or) and cut to the input's length, as
// devmode_merge_fuzz does: the caller's buffer holds exactly the DEVMODE's
// bytes, its dmSize and dmDriverExtra cut to what the length leaves, a
// buffer shorter than the header fields (which tell the size) padded to
// them. Seeds: tests/fuzz/corpus/ui_devmode_fuzz (zeros of 0, 72, 76, 84,
// 219, 220 bytes and the whole DEVMODE).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_devmode_input.h"
#include "items/byte_fields.h"
#include "items/settings_image.h"
#include "standin/loader.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/driver_ui.h"
#include "win/loader.h"
#include "win/spool.h"

namespace {


struct FuzzState {
  std::unique_ptr<standin::TempWorld> world;
  HANDLE printer = nullptr;
  HMODULE module = nullptr;
  PFN_DrvDocumentProperties properties = nullptr;
  PFN_DrvConvertDevMode convert = nullptr;
  PFN_DrvDeviceCapabilities capabilities = nullptr;
  PFN_DevQueryPrintEx query = nullptr;
  std::u16string name = u"Sample Printer";
  std::vector<uint8_t> own;  // the printer's DEVMODE
};

FuzzState& State() {
  static FuzzState* state = [] {
    auto* s = new FuzzState();
    s->world = std::make_unique<standin::TempWorld>();
    standin::SetCurrentUser("admin", true);
    std::u16string path = standin::DriverFolder() + u"ZTAEE130.DLL";
    if (!standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEE130.DLL", path)) std::abort();
    s->printer = sampleprinter::InstallSamplePrinter();
    s->module = LoadLibraryW(path.c_str());
    if (s->printer == nullptr || s->module == nullptr) std::abort();
    s->properties = reinterpret_cast<PFN_DrvDocumentProperties>(GetProcAddress(s->module, "DrvDocumentProperties"));
    s->convert = reinterpret_cast<PFN_DrvConvertDevMode>(GetProcAddress(s->module, "DrvConvertDevMode"));
    s->capabilities =
        reinterpret_cast<PFN_DrvDeviceCapabilities>(GetProcAddress(s->module, "DrvDeviceCapabilities"));
    s->query = reinterpret_cast<PFN_DevQueryPrintEx>(GetProcAddress(s->module, "DevQueryPrintEx"));
    if (s->properties == nullptr || s->convert == nullptr || s->capabilities == nullptr || s->query == nullptr) {
      std::abort();
    }
    s->own.assign(GetDevmodeSize(), 0);
    if (s->properties(nullptr, s->printer, s->name.data(), reinterpret_cast<DEVMODEW*>(s->own.data()), nullptr,
                      DM_OUT_BUFFER) != 1) {
      std::abort();
    }
    std::atexit([] {
      FreeLibrary(State().module);
      ClosePrinter(State().printer);
      State().world.reset();
    });
    return s;
  }();
  return *state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzState& state = State();
  const std::vector<uint8_t>& own = state.own;
  if (size > 2 * own.size()) return 0;
  std::unique_ptr<uint8_t[]> in = fuzzdevmode::CallerDevmode(own, data, size);
  auto* devmode = reinterpret_cast<DEVMODEW*>(in.get());

  std::vector<uint8_t> out(own.size());
  auto* output = reinterpret_cast<DEVMODEW*>(out.data());
  for (DWORD mode : {DM_IN_BUFFER | DM_OUT_BUFFER, DM_IN_BUFFER | DM_OUT_BUFFER | DM_UPDATE, DM_IN_BUFFER | DM_COPY}) {
    std::memcpy(out.data(), own.data(), own.size());
    state.properties(nullptr, state.printer, state.name.data(), output, devmode, mode);
  }
  for (DWORD mode : {CDM_CONVERT, CDM_CONVERT351}) {
    std::memcpy(out.data(), own.data(), own.size());
    LONG room = static_cast<LONG>(out.size());
    state.convert(state.name.data(), devmode, output, &room, mode);
  }
  for (WORD capability : {DC_PAPERS, DC_BINS, DC_COLLATE, DC_MEDIATYPES}) {
    state.capabilities(state.printer, state.name.data(), capability, nullptr, devmode);
  }
  DEVQUERYPRINT_INFO info = {};
  info.cbSize = sizeof info;
  info.Level = 1;
  info.hPrinter = state.printer;
  info.pDevMode = devmode;
  if (!state.query(&info)) std::abort();
  return 0;
}
