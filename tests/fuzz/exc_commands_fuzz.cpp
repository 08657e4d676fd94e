// Fuzz target of the Exc command lines: every input is split in two, the
// first part appended to a valid base and handed to ExcSetCommandBase, the
// second to ExcUpdateCommand, on one handle of the sample printer. Built
// for libFuzzer where the compiler has it; otherwise main runs a bounded
// number of seeded mutations of the parse table's lines, so that the
// sanitizer build catches any overrun in a normal test run. Both forms
// start from the hostile texts the conformance program pins, each handed
// over whole as base tail and as update line.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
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

const char* const kSeeds[] = {
    "@PJL SET COPIES = 2 \r\n",          "@PJL SET COPIES =2\r\n",          "@PJL SET COPIES= 2\r\n",
    "@PJLSET TRAY = TRAY1\r\n",          "@pjl SET TRAY = ALL \r\n",        "\r\n",
    "@PJL SET TRAY = ALL",               "@PJL SET TRAY = ALL \n",          "@PJL SET PUNCH = LEFT \r\n",
    "@PJL SET PUNCHHOLE = US3 \r\n",     "@PJL SET BOOKLET = BOOKLETF \r\n", "@PJL SET BINDING = TOP \r\n",
    "@PJL SET FORCEFEED = LEF \r\n",     "@PJL SET STAPLE = TOP2 \r\n",     "@PJL SET COLLATE = OFF \r\n",
    "@PJL SET MARGINODD = 600 \r\n",     "@PJL SET DUPLEX = ON \r\n",       "@PJL SET MEDIATYPE = ENVELOPE \r\n",
};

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

#ifdef TPLX_LIBFUZZER
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RunHostileTexts();
  return 0;
}
#else
// Seeded mutations: byte flips, cuts, splices of two seeds (the lines
// above and the hostile texts) and long tokens.
int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  RunHostileTexts();
  std::vector<std::string> seeds(std::begin(kSeeds), std::end(kSeeds));
  for (const ExcHostileText& row : ExcHostileTexts()) seeds.push_back(row.text);
  std::mt19937 random(26);
  for (int round = 0; round < rounds; ++round) {
    std::string text = seeds[random() % seeds.size()];
    text += seeds[random() % seeds.size()];
    switch (random() % 4) {
      case 0:
        for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips) {
          text[random() % text.size()] = static_cast<char>(random() % 256);
        }
        break;
      case 1: text.resize(random() % (text.size() + 1)); break;
      case 2: text.insert(random() % (text.size() + 1), std::string(250 + random() % 40, 'A')); break;
      default: text.insert(random() % (text.size() + 1), "\r\n\t =@PJL SET "); break;
    }
    RunOne(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  return 0;
}
#endif
