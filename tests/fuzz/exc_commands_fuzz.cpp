// Fuzz target of the Exc command lines: every input is split in two, the
// first part appended to a valid base and handed to ExcSetCommandBase, the
// second to ExcUpdateCommand, on one handle of the sample printer. Before
// the first input the hostile texts the conformance program pins are run,
// each handed over whole as base tail and as update line. Seeds:
// tests/fuzz/corpus/exc_commands_fuzz.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exclude/frame/exports.h"
#include "standin/world.h"
#include "support/exc_hostile_texts.h"
#include "support/sample_printer.h"

namespace {

constexpr char kBase[] =
    "@PJL SET APLPAGESIZE = A4 \r\n@PJL SET APLPAGELAYOUT = PORTRAIT \r\n@PJL SET PAPER = SAME \r\n"
    "@PJL SET TRAY = ALL \r\n";

// The handle all inputs run on, opened once in a world of its own.
struct FuzzState {
  std::unique_ptr<standin::TempWorld> world;
  ExcHandleRef handle = nullptr;
};

FuzzState& State() {
  static FuzzState* state = [] {
    auto* s = new FuzzState();
    s->world = std::make_unique<standin::TempWorld>();
    sampleprinter::SamplePrinter();
    s->handle = ExcGetExclusive("Sample Printer");
    std::atexit([] {
      ExcFreeExclusive(State().handle);
      State().world.reset();
    });
    return s;
  }();
  return *state;
}

void RunOne(const uint8_t* data, size_t size) {
  FuzzState& state = State();
  if (state.handle == nullptr) std::abort();
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.size() / 2;
  std::string base = std::string(kBase) + std::string(input.c_str(), std::min(cut, std::strlen(input.c_str())));
  std::string update = input.substr(cut);
  int length = 0;
  ExcSetCommandBase(state.handle, base.c_str(), &length);
  std::vector<char> buffer(static_cast<size_t>(length > 0 ? length : 1));
  int needed = 0;
  ExcGetCommandChange(state.handle, length, buffer.data(), &needed);
  ExcUpdateCommand(state.handle, update.c_str(), &length);
  ExcGetCommandBase(state.handle, 0, nullptr, &needed);
  std::vector<char> copy(static_cast<size_t>(needed > 0 ? needed : 1));
  ExcGetCommandBase(state.handle, needed, copy.data(), &needed);
}

// Each hostile text as both halves of one input.
void RunHostileTexts() {
  for (const ExcHostileText& row : ExcHostileTexts()) {
    std::string input = row.text + row.text;
    RunOne(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunOne(data, size);
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RunHostileTexts();
  return 0;
}
