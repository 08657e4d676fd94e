// The print path: the standard test page printed as a whole document (DC
// made, one page, DC deleted) in vector mode with each text method and in
// raster mode in colour and monochrome, and a document of 100 standard
// pages whose texts differ from page to page. Each reports pages a second
// (wall time), output bytes a page, the heap's high-water mark above what
// was live before the print (the PDEV's pool, the settings context and the
// description), the peak resident set of the run and what printing added
// to it over the parsed script, and the most record bytes the device held
// at once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "print_path.h"
#include "standin/world.h"

namespace {

using printbench::PrintMode;

// One world with the benchmark printer for the whole run.
bool WorldReady() {
  static std::unique_ptr<standin::TempWorld> world;
  static bool ready = false;
  if (world == nullptr) {
    world = std::make_unique<standin::TempWorld>();
    ready = printbench::InstallPrintBenchPrinter();
  }
  return ready;
}

void PrintPages(benchmark::State& state, PrintMode mode, int pages) {
  if (!WorldReady()) {
    state.SkipWithError("the benchmark printer could not be installed");
    return;
  }
  tplxprint::Script script;
  std::string error;
  if (!tplxprint::ParseScript(printbench::StandardDocumentScript(mode, pages), "standard.script", ".", &script,
                              &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  printbench::ResetPeakResident();
  size_t residentBefore = printbench::ResidentKilobytes();
  printbench::PrintFigures last;
  size_t heapPeak = 0;
  uint32_t heldPeak = 0;
  int printed = 0;
  for (auto _ : state) {
    last = printbench::PrintDocument(script);
    if (!last.ok) {
      state.SkipWithError(last.error.c_str());
      return;
    }
    printed += last.pages;
    if (last.heapPeakBytes > heapPeak) heapPeak = last.heapPeakBytes;
    if (last.recordsHeldPeak > heldPeak) heldPeak = last.recordsHeldPeak;
  }
  state.counters["pages_per_second"] = benchmark::Counter(printed, benchmark::Counter::kIsRate);
  state.counters["bytes_per_page"] = static_cast<double>(last.streamBytes) / last.pages;
  state.counters["heap_peak_kb"] = static_cast<double>(heapPeak) / 1024;
  state.counters["records_held_peak_kb"] = static_cast<double>(heldPeak) / 1024;
  // What printing added to the resident set over the parsed script.
  state.counters["rss_peak_kb"] = static_cast<double>(printbench::PeakResidentKilobytes());
  state.counters["rss_added_kb"] =
      static_cast<double>(printbench::PeakResidentKilobytes()) - static_cast<double>(residentBefore);
  state.SetLabel(printbench::PrintModeName(mode));
}

void BM_StandardPage(benchmark::State& state) { PrintPages(state, static_cast<PrintMode>(state.range(0)), 1); }
BENCHMARK(BM_StandardPage)
    ->Arg(static_cast<int>(PrintMode::kVectorFontText))
    ->Arg(static_cast<int>(PrintMode::kVectorGlyphs))
    ->Arg(static_cast<int>(PrintMode::kRasterColour))
    ->Arg(static_cast<int>(PrintMode::kRasterMono))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_HundredPages(benchmark::State& state) { PrintPages(state, static_cast<PrintMode>(state.range(0)), 100); }
BENCHMARK(BM_HundredPages)
    ->Arg(static_cast<int>(PrintMode::kVectorFontText))
    ->Arg(static_cast<int>(PrintMode::kVectorGlyphs))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
