// Profile functions on a section of a few hundred keys: reading it key by
// key (the settings code reads every item of a section this way) and
// writing single keys into it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "standin/world.h"
#include "win/profile.h"

namespace {

constexpr int kKeys = 300;

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void FillSection() {
  std::u16string data;
  for (int i = 0; i < kKeys; ++i) {
    data += Wide("Key" + std::to_string(i) + "=Value" + std::to_string(i));
    data.push_back(0);
  }
  data.push_back(0);
  WritePrivateProfileSectionW(u"Big", data.c_str(), u"bench.ini");
}

void BM_ReadSectionKeyByKey(benchmark::State& state) {
  standin::TempWorld world;
  FillSection();
  std::vector<std::u16string> keys;
  for (int i = 0; i < kKeys; ++i) keys.push_back(Wide("Key" + std::to_string(i)));
  WCHAR buf[64];
  for (auto _ : state) {
    for (const std::u16string& k : keys) {
      benchmark::DoNotOptimize(GetPrivateProfileStringW(u"Big", k.c_str(), u"", buf, 64, u"bench.ini"));
    }
  }
}
BENCHMARK(BM_ReadSectionKeyByKey)->Unit(benchmark::kMillisecond);

void BM_WriteKey(benchmark::State& state) {
  standin::TempWorld world;
  FillSection();
  int n = 0;
  for (auto _ : state) {
    std::u16string value = Wide(std::to_string(n++));
    benchmark::DoNotOptimize(WritePrivateProfileStringW(u"Big", u"Key150", value.c_str(), u"bench.ini"));
  }
}
BENCHMARK(BM_WriteKey)->Unit(benchmark::kMicrosecond);

}  // namespace
