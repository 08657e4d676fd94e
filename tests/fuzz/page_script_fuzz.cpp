// Fuzz target of the printing host: the input is a page script, parsed and
// printed through the rendering DLL on the sample printer (the built
// ZTAEE100.DLL and the package's output module ZTAEC124.DLL in the driver
// folder), its escapes and setting items included. A script the parser
// refuses, or one whose printing the driver refuses, is an answer; a
// crash, leak or read outside a buffer is a finding. Inputs above 64 KB
// are skipped. Seeds: tests/fuzz/corpus/page_script_fuzz (the golden
// documents' scripts, one of items and escapes, and one of a bitmap's
// fills).
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "print_script.h"
#include "script_player.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/windows.h"

namespace {

constexpr char16_t kPrinter[] = u"Fuzz Printer";

struct FuzzState {
  std::unique_ptr<standin::TempWorld> world;
};

FuzzState& State() {
  static FuzzState* state = [] {
    auto* s = new FuzzState();
    s->world = std::make_unique<standin::TempWorld>();
    HANDLE printer = sampleprinter::InstallSamplePrinter(kPrinter);
    if (printer == nullptr) std::abort();
    ClosePrinter(printer);
    std::u16string folder = standin::DriverFolder();
    std::string bin = TPLX_BIN_DIR;
    if (!standin::InstallModule(bin + "/ZTAEE100.DLL", folder + u"ZTAEE100.DLL") ||
        !standin::InstallModule(bin + "/ZTAEC124.DLL", folder + u"ZTAEC124.DLL")) {
      std::abort();
    }
    // Both DLLs stay mapped from here on, however often the driver loads and
    // frees them: libFuzzer keeps a module's coverage counters registered
    // after it is unloaded and would write to unmapped memory at the next
    // input. The loader's own dlopen of the same file shares this mapping.
    for (const char16_t* dll : {u"ZTAEE100.DLL", u"ZTAEC124.DLL"}) {
      std::string host = standin::HostPathOf(folder + dll);
      if (dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) == nullptr) std::abort();
    }
    std::atexit([] { State().world.reset(); });
    return s;
  }();
  return *state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  FuzzState& state = State();
  tplxprint::Script script;
  std::string error;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!tplxprint::ParseScript(text, "fuzz.script", state.world->root(), &script, &error)) return 0;
  tplxprint::PlayOptions options;
  options.printer = kPrinter;
  tplxprint::PlayResult result;
  tplxprint::PlayScript(script, options, &result, &error);
  return 0;
}
