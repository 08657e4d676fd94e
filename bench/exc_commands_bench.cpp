// The Exc command texts: a command base of N known "@PJL SET" lines set on
// a handle of the sample printer, and one update line on top of such a
// base. Both read every line of the base and rewrite it, so they grow
// linearly with N; the complexity fit over 10,000 to 100,000 lines shows
// it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_printer.h"
#include "description_generator.h"
#include "exclude/frame/exports.h"
#include "standin/world.h"
#include "win/spool.h"

namespace {

// Settings the sample's variable table knows, written in turn.
const char* const kLines[] = {
    "@PJL SET COPIES = 2 \r\n",       "@PJL SET DUPLEX = ON \r\n",        "@PJL SET COLLATE = OFF \r\n",
    "@PJL SET MEDIATYPE = ENVELOPE \r\n", "@PJL SET STAPLE = TOP2 \r\n",  "@PJL SET BINDING = TOP \r\n",
    "@PJL SET MARGINODD = 600 \r\n",  "@PJL SET PUNCH = LEFT \r\n",
};

// The four lines every base needs, then n - 4 known lines.
std::string Base(int n) {
  std::string text =
      "@PJL SET APLPAGESIZE = A4 \r\n@PJL SET APLPAGELAYOUT = PORTRAIT \r\n@PJL SET PAPER = SAME \r\n"
      "@PJL SET TRAY = ALL \r\n";
  for (int i = 4; i < n; ++i) text += kLines[i % (sizeof kLines / sizeof kLines[0])];
  return text;
}

// A world with the sample printer and an open Exc handle, for the life of
// one benchmark.
struct ExcBench {
  standin::TempWorld world;
  HANDLE printer = nullptr;
  ExcHandleRef handle = nullptr;
  ExcBench() {
    printer = InstallBenchPrinter(ReadSampleDataFile(), u"ZTAEE1.XPD", u"Bench Printer");
    if (printer != nullptr) handle = ExcGetExclusive("Bench Printer");
  }
  ~ExcBench() {
    if (handle != nullptr) ExcFreeExclusive(handle);
    if (printer != nullptr) ClosePrinter(printer);
  }
};

void BM_ExcSetCommandBase(benchmark::State& state) {
  ExcBench bench;
  if (bench.handle == nullptr) {
    state.SkipWithError("no Exc handle on the sample printer");
    return;
  }
  std::string base = Base(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int length = 0;
    benchmark::DoNotOptimize(ExcSetCommandBase(bench.handle, base.c_str(), &length));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExcSetCommandBase)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_ExcUpdateCommand(benchmark::State& state) {
  ExcBench bench;
  if (bench.handle == nullptr) {
    state.SkipWithError("no Exc handle on the sample printer");
    return;
  }
  std::string base = Base(static_cast<int>(state.range(0)));
  int length = 0;
  if (ExcSetCommandBase(bench.handle, base.c_str(), &length) < 0) {
    state.SkipWithError("the base was refused");
    return;
  }
  int round = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ExcUpdateCommand(bench.handle, ++round % 2 == 0 ? "@PJL SET COPIES = 3 \r\n" : "@PJL SET COPIES = 4 \r\n",
                         &length));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExcUpdateCommand)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
