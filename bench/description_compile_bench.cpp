// Compile and layout of a data file at two sizes, in the sample model's
// names: each unit adds a named Judge, an Action and a Transact that refer
// to names, a variant item block with its default and command texts, a
// paper area appended to one long list and a line the compiler rejects.
// The time per unit stays the same at both sizes when no list or lookup
// grows with the file (the complexity line reports N).
#include <benchmark/benchmark.h>

#include <string>

#include "context/library_memory.h"
#include "description/description_compiler.h"
#include "description/description_writer.h"
#include "standin/world.h"

namespace {

std::string DataFileOfUnits(int units) {
  std::string text =
      "*FileVersion: 7.89\n"
      "*Judge 1=J_Envelope: XPD_xdmMediaType == XDMMEDIA_ENVELOPE\n"
      "*OpenUI *XPD_xdmMediaType: PickOne\n"
      "*XPD_xdmMediaType XDMMEDIA_PLAIN: \"PLAIN\"\n"
      "*XPD_xdmMediaType XDMMEDIA_ENVELOPE: \"ENVELOPE\"\n"
      "*DefaultXPD_xdmMediaType: XDMMEDIA_PLAIN\n"
      "*CloseUI\n"
      "*OpenUI *XPD_PaperSize: PickPage\n"
      "*XPD_PaperSize XDMPAPER_A4: \"A4\"\n"
      "*CloseUI\n";
  for (int i = 2; i < units + 2; ++i) {
    std::string n = std::to_string(i);
    text += "*Judge " + n + "=J" + n + ": XPD_xdmFuncSelectDuplex == 1 && J_Envelope\n";
    text += "*Action " + n + "=A" + n + ": { XPD_xdmFuncSelectDuplex 0 }\n";
    text += "*Transact " + n + "=T" + n + ": { { J" + n + " A" + n + " } }\n";
    text += "*OpenUI *XPD_xdmMediaType " + n + ": PickOne\n";
    text += "*DefaultXPD_xdmMediaType: XDMMEDIA_ENVELOPE\n";
    text += "*OptionCommand: {\"@PJL SET MEDIA" + n + " = \" \" <0D0A>\"}\n";
    text += "*CloseUI\n";
    text += "*OpenUI *XPD_PaperSize: PickPage\n";
    text += "*PageValue XPD_PaperSize XDMPAPER_A4: XDMRESO_600 IDC_PRESET_RADIO_PORTRAIT \"1 1 " + n + " 2 3 4\"\n";
    text += "*CloseUI\n";
    text += "*NoSuchKeyword" + n + ": rejected\n";
  }
  return text;
}

void BM_CompileAndLayOut(benchmark::State& state) {
  standin::TempWorld world;
  const int units = static_cast<int>(state.range(0));
  const std::string text = DataFileOfUnits(units);
  for (auto _ : state) {
    DescriptionCompileState* compiled = ParseDescriptionText(reinterpret_cast<const uint8_t*>(text.data()),
                                                             static_cast<uint32_t>(text.size()), nullptr);
    if (compiled == nullptr) {
      state.SkipWithError("the data file did not compile");
      break;
    }
    size_t size = MeasureDescription(compiled);
    auto* block = static_cast<uint8_t*>(AllocZero(size));
    if (block == nullptr || SerializeDescription(block, size, compiled) != 1) {
      FreeMem(block);
      state.SkipWithError("the description did not lay out");
      break;
    }
    FreeMem(block);
  }
  state.SetComplexityN(units);
  state.counters["lines"] = static_cast<double>(11 * units + 10);
}
BENCHMARK(BM_CompileAndLayOut)->Arg(2000)->Arg(8000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace
