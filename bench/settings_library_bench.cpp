// What every caller of the settings library waits on, each on the sample
// model's data file (/0) and on a generated large one (/1, seed 1, full
// scale): compiling and laying out the description, loading it from the
// .BCS cache into an empty description list, opening a context cold
// (description from the cache, default image, stored settings) and from
// the context cache, judging every option of every item as a dialog
// refresh does, and applying a DEVMODE with the rendering DLL's flags.
// Memory the loaded description and one context hold is reported beside
// the times (counters "held_bytes"). Last, writing the context's settings
// to a saved-settings file and reading them back.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_printer.h"
#include "context/context.h"
#include "library/context_open.h"
#include "context/context_cache.h"
#include "context/library_memory.h"
#include "description/description_compiler.h"
#include "description/description_layout.h"
#include "description/description_list.h"
#include "description/description_loader.h"
#include "description/description_query.h"
#include "description/description_writer.h"
#include "description_generator.h"
#include "devmode/settings_state.h"
#include "files/settings_files.h"
#include "items/settings_image.h"
#include "rules/condition_eval.h"
#include "standin/world.h"
#include "win/spool.h"

namespace {

// The rendering DLL's request flags in DrvEnablePDEV.
constexpr uint32_t kRenderingApplyFlags = 0x10008;
constexpr uint32_t kGeneratedSeed = 1;

struct Input {
  std::string text;
  HANDLE printer = nullptr;
};

// One world for the whole run with a printer on each input; the first
// load of each compiles and writes its .BCS cache.
struct Inputs {
  standin::TempWorld world;
  Input inputs[2];
  Inputs() {
    inputs[0].text = ReadSampleDataFile();
    inputs[1].text = GenerateDescription(kGeneratedSeed, 1.0, nullptr);
    inputs[0].printer = InstallBenchPrinter(inputs[0].text, u"SAMPLE.XPD", u"Bench Sample");
    inputs[1].printer = InstallBenchPrinter(inputs[1].text, u"LARGE.XPD", u"Bench Large");
    AttachSettingsLibrary();
    for (Input& input : inputs) {
      if (input.printer == nullptr) continue;
      BenchLoadContext load(input.printer);
      LoadDescription(&load.context);
    }
    FreeAllDescriptions();
  }
};

Input* GetInput(benchmark::State& state) {
  static Inputs* inputs = new Inputs();
  Input* input = &inputs->inputs[state.range(0)];
  if (input->printer == nullptr || input->text.empty()) {
    state.SkipWithError("the benchmark printer could not be installed");
    return nullptr;
  }
  return input;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_Compile(benchmark::State& state) {
  Input* input = GetInput(state);
  if (input == nullptr) return;
  size_t imageBytes = 0;
  for (auto _ : state) {
    DescriptionCompileState* compiled = ParseDescriptionText(reinterpret_cast<const uint8_t*>(input->text.data()),
                                                             static_cast<uint32_t>(input->text.size()), nullptr);
    if (compiled == nullptr || compiled->rejectedCount != 0) {
      FreeCompileState(compiled);
      state.SkipWithError("the data file did not compile cleanly");
      return;
    }
    imageBytes = MeasureDescription(compiled);
    auto* block = static_cast<uint8_t*>(AllocZero(imageBytes));
    if (block == nullptr || SerializeDescription(block, imageBytes, compiled) != 1) {
      FreeMem(block);
      state.SkipWithError("the description did not lay out");
      return;
    }
    FreeMem(block);
  }
  state.counters["file_bytes"] = static_cast<double>(input->text.size());
  state.counters["image_bytes"] = static_cast<double>(imageBytes);
}
BENCHMARK(BM_Compile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadFromCache(benchmark::State& state) {
  Input* input = GetInput(state);
  if (input == nullptr) return;
  BenchLoadContext load(input->printer);
  size_t held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FreeAllDescriptions();
    size_t before = HeapInUse();
    state.ResumeTiming();
    const DescriptionImage* image = LoadDescription(&load.context);
    if (GetDescriptionOrigin(image) != kDescriptionFromCache) {
      state.SkipWithError("the description did not come from the cache");
      return;
    }
    held = HeapInUse() - before;
  }
  FreeAllDescriptions();
  state.counters["held_bytes"] = static_cast<double>(held);
}
BENCHMARK(BM_LoadFromCache)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OpenContextCold(benchmark::State& state) {
  Input* input = GetInput(state);
  if (input == nullptr) return;
  for (auto _ : state) {
    state.PauseTiming();
    PurgeContextCache(1);
    FreeAllDescriptions();
    state.ResumeTiming();
    SettingsContext* context = CreateSettingsContext(input->printer, input->printer, nullptr, 0, 0, 0, nullptr);
    if (context == nullptr) {
      state.SkipWithError("the context did not open");
      return;
    }
    state.PauseTiming();
    ReleaseSettingsContext(context, kCloseFree);
    state.ResumeTiming();
  }
  FreeAllDescriptions();
}
BENCHMARK(BM_OpenContextCold)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OpenContextCached(benchmark::State& state) {
  Input* input = GetInput(state);
  if (input == nullptr) return;
  PurgeContextCache(1);
  size_t before = HeapInUse();
  SettingsContext* first = CreateSettingsContext(input->printer, input->printer, nullptr, 0, 0, 0, nullptr);
  if (first == nullptr) {
    state.SkipWithError("the context did not open");
    return;
  }
  // The description stays in the list: what one context adds is its own.
  PurgeContextCache(1);
  ReleaseSettingsContext(first, kCloseFree);
  before = HeapInUse();
  SettingsContext* context = CreateSettingsContext(input->printer, input->printer, nullptr, 0, 0, 0, nullptr);
  size_t held = HeapInUse() - before;
  ReleaseSettingsContext(context, kCloseToCache2);
  for (auto _ : state) {
    context = CreateSettingsContext(input->printer, input->printer, nullptr, 0, 0, 0, nullptr);
    if (context == nullptr) {
      state.SkipWithError("the context did not open");
      return;
    }
    ReleaseSettingsContext(context, kCloseToCache2);
  }
  PurgeContextCache(1);
  FreeAllDescriptions();
  state.counters["context_held_bytes"] = static_cast<double>(held);
}
BENCHMARK(BM_OpenContextCached)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// An open context on the input's printer for the benchmarks that work on
// one.
struct OpenContext {
  SettingsContext* context = nullptr;
  explicit OpenContext(Input* input) {
    PurgeContextCache(1);
    context = CreateSettingsContext(input->printer, input->printer, nullptr, 0, 0, 0, nullptr);
  }
  ~OpenContext() {
    if (context != nullptr) ReleaseSettingsContext(context, kCloseFree);
    FreeAllDescriptions();
  }
};

void BM_JudgeEveryOption(benchmark::State& state) {
  Input* input = GetInput(state);
  if (input == nullptr) return;
  OpenContext open(input);
  if (open.context == nullptr) {
    state.SkipWithError("the context did not open");
    return;
  }
  const uint8_t* header = GetDescriptionHeader(open.context);
  // The options of every item node that carries a list of them.
  std::vector<std::pair<const uint8_t*, uint16_t>> options;
  for (const uint8_t* node = LoadLink(header, kHdrItemList); node; node = LoadLink(node, kNodeNext)) {
    if ((GetNodeRawUiType(node) & (kUiPickOne | kUiPickMany)) == 0) continue;
    for (const uint8_t* o = GetNodeOptions(node); o; o = GetNextOption(o)) options.emplace_back(node, GetOptionCode(o));
  }
  uint32_t disabled = 0;
  for (auto _ : state) {
    disabled = 0;
    for (const auto& [node, code] : options) disabled += IsOptionDisabled(node, code, open.context) != 0 ? 1 : 0;
    benchmark::DoNotOptimize(disabled);
  }
  state.counters["options"] = static_cast<double>(options.size());
  state.counters["disabled"] = static_cast<double>(disabled);
}
BENCHMARK(BM_JudgeEveryOption)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ApplyDevmode(benchmark::State& state) {
  Input* input = GetInput(state);
  if (input == nullptr) return;
  OpenContext open(input);
  if (open.context == nullptr) {
    state.SkipWithError("the context did not open");
    return;
  }
  // The context's own settings as the DEVMODE an application hands back.
  size_t size = GetSettingsImageSize();
  std::vector<uint8_t> devmode(open.context->image, open.context->image + size);
  for (auto _ : state) {
    if (ApplySettingsState(open.context, reinterpret_cast<const DEVMODEW*>(devmode.data()), kRenderingApplyFlags) !=
        1) {
      state.SkipWithError("the DEVMODE was not applied");
      return;
    }
  }
}
BENCHMARK(BM_ApplyDevmode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SettingsFileRoundTrip(benchmark::State& state) {
  Input* input = GetInput(state);
  if (input == nullptr) return;
  OpenContext open(input);
  if (open.context == nullptr) {
    state.SkipWithError("the context did not open");
    return;
  }
  const WCHAR* path = u"C:\\BenchSettings.kst";
  for (auto _ : state) {
    if (SaveSettingsFile(input->printer, path, kTransferWrite, open.context) != 1 ||
        ReadSettingsFile(input->printer, path, kTransferRead, open.context) != 1) {
      state.SkipWithError("the settings file did not make the round trip");
      return;
    }
  }
}
BENCHMARK(BM_SettingsFileRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
