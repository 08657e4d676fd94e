// Fuzz target of the settings-file reader: the input is a settings file
// ("C:\kst\fuzz.kst"), read into a context of the sample printer with the
// flags of a plain read, of a preset and of a quality file in turn, on one
// context for the whole run (what one input set, the next reads over).
// Seeds: tests/fuzz/corpus/settings_file_fuzz (a file the library saved
// from the sample printer's defaults, made again with
// TPLX_FUZZ_WRITE_SEEDS, and hand-made damaged headers).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "context/context.h"
#include "files/settings_files.h"
#include "fuzz/fuzz_seeds.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/spool.h"

namespace {

constexpr char16_t kFile[] = u"C:\\kst\\fuzz.kst";

struct FuzzState {
  std::unique_ptr<standin::TempWorld> world;
  HANDLE printer = nullptr;
  SettingsContext* context = nullptr;
};

FuzzState& State() {
  static FuzzState* state = [] {
    auto* s = new FuzzState();
    s->world = std::make_unique<standin::TempWorld>();
    s->printer = sampleprinter::SamplePrinter();
    if (s->printer == nullptr) std::abort();
    std::filesystem::create_directories(standin::HostPathOf(u"C:\\kst"));
    s->context = CreateSettingsContext(s->printer, s->printer, nullptr, 0, 0, 0, nullptr);
    if (s->context == nullptr) std::abort();
    std::atexit([] {
      ReleaseSettingsContext(State().context, kCloseFree);
      State().world.reset();
    });
    return s;
  }();
  return *state;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!fuzzseeds::Writing()) return 0;
  FuzzState& state = State();
  SettingsContext* context = CreateSettingsContext(state.printer, state.printer, nullptr, 0, 0, 0, nullptr);
  if (context != nullptr && SaveSettingsFile(state.printer, kFile, 0, context) == 1) {
    std::ifstream in(standin::HostPathOf(kFile), std::ios::binary);
    fuzzseeds::Write("saved_defaults.kst",
                     std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  if (context != nullptr) ReleaseSettingsContext(context, kCloseFree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzState& state = State();
  std::ofstream(standin::HostPathOf(kFile), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  for (uint32_t flags : {uint32_t{0}, kTransferPreset, kTransferQuality}) {
    ReadSettingsFile(state.printer, kFile, flags, state.context);
  }
  return 0;
}
