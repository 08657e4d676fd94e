// Settings-file text: reading every key of a section in file order with
// the moving hint (one pass over the text, so linear in the keys), the
// same in reverse order (a wrap for every key) for contrast, and building
// a section's text in a block that grows from a small start.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "system/ini_text.h"
#include "system/ini_text_writer.h"

namespace {

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string SectionText(int keys) {
  std::string text;
  for (int i = 0; i < keys; ++i) text += "Key" + std::to_string(i) + "=Value" + std::to_string(i) + "\r\n";
  return text;
}

std::vector<std::u16string> Keys(int keys) {
  std::vector<std::u16string> names;
  for (int i = 0; i < keys; ++i) names.push_back(Wide("Key" + std::to_string(i)));
  return names;
}

void ReadAll(benchmark::State& state, bool reverse) {
  int n = static_cast<int>(state.range(0));
  std::string text = SectionText(n);
  std::vector<std::u16string> keys = Keys(n);
  if (reverse) keys.assign(keys.rbegin(), keys.rend());
  WCHAR buffer[32];
  for (auto _ : state) {
    uint32_t hint = 0;
    for (const std::u16string& key : keys) {
      benchmark::DoNotOptimize(ReadIniTextString(key.c_str(), u"", buffer, 32, text.c_str(), &hint));
    }
  }
  state.SetComplexityN(n);
}

void BM_ReadSectionInFileOrder(benchmark::State& state) { ReadAll(state, false); }
BENCHMARK(BM_ReadSectionInFileOrder)->RangeMultiplier(2)->Range(256, 4096)->Complexity(benchmark::oN);

void BM_ReadSectionInReverseOrder(benchmark::State& state) { ReadAll(state, true); }
BENCHMARK(BM_ReadSectionInReverseOrder)->RangeMultiplier(2)->Range(256, 4096)->Complexity(benchmark::oNSquared);

void BM_BuildSectionText(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::vector<std::u16string> keys = Keys(n);
  for (auto _ : state) {
    IniSectionText text;
    InitIniSectionText(&text, 256);
    uint32_t offset = 0;
    AppendIniTextSection(&offset, u"Printer", &text);
    for (const std::u16string& key : keys) AppendIniTextLine(&offset, key.c_str(), u"Value", &text);
    benchmark::DoNotOptimize(offset);
    FreeIniSectionText(&text);
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_BuildSectionText)->RangeMultiplier(4)->Range(256, 16384)->Complexity(benchmark::oN);

}  // namespace
