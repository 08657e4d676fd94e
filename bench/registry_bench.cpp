// Registry speed: reading every value of a key of a few hundred values
// (the settings library reads whole keys at context open), and one write
// (a read-modify-write of the whole hive).
#include <benchmark/benchmark.h>

#include <string>

#include "standin/security.h"
#include "standin/world.h"
#include "win/windows.h"

namespace {

const int kValues = 300;

std::u16string Name(int i) {
  std::string s = "Value" + std::to_string(i);
  return std::u16string(s.begin(), s.end());
}

HKEY FilledKey() {
  standin::SetCurrentUser("bench", true);
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zanto\\Bench", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr);
  for (int i = 0; i < kValues; ++i) {
    DWORD v = static_cast<DWORD>(i);
    RegSetValueExW(key, Name(i).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  }
  return key;
}

void BM_ReadWholeKey(benchmark::State& state) {
  standin::TempWorld world;
  HKEY key = FilledKey();
  for (auto _ : state) {
    for (int i = 0; i < kValues; ++i) {
      DWORD v = 0, size = sizeof v, type = 0;
      RegQueryValueExW(key, Name(i).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
      benchmark::DoNotOptimize(v);
    }
  }
  RegCloseKey(key);
}
BENCHMARK(BM_ReadWholeKey)->Unit(benchmark::kMillisecond);

void BM_SetOneValue(benchmark::State& state) {
  standin::TempWorld world;
  HKEY key = FilledKey();
  DWORD v = 0;
  for (auto _ : state) {
    ++v;
    RegSetValueExW(key, u"Counter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  }
  RegCloseKey(key);
}
BENCHMARK(BM_SetOneValue)->Unit(benchmark::kMillisecond);

}  // namespace
