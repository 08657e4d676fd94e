// The engine's row-wise fast paths on a raster band of a 600 dpi A4 page:
// 4,960 x 512 pixels of 24 bits, filled white (as each band starts), filled
// with a solid brush, and copied to a second band of the same format.
#include <benchmark/benchmark.h>

#include "win/ddi.h"

namespace {

constexpr LONG kWidth = 4960;
constexpr LONG kHeight = 512;

struct Band {
  Band() {
    handle = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{kWidth, kHeight}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
    so = EngLockSurface(handle);
  }
  ~Band() {
    EngUnlockSurface(so);
    EngDeleteSurface(handle);
  }
  HSURF handle;
  SURFOBJ* so;
};

void BM_BandErase(benchmark::State& state) {
  Band band;
  RECTL all{0, 0, kWidth, kHeight};
  for (auto _ : state) benchmark::DoNotOptimize(EngEraseSurface(band.so, &all, 0xFFFFFFFF));
}
BENCHMARK(BM_BandErase)->Unit(benchmark::kMillisecond);

void BM_BandSolidFill(benchmark::State& state) {
  Band band;
  RECTL all{0, 0, kWidth, kHeight};
  BRUSHOBJ brush = {0x336699, nullptr, 0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        EngBitBlt(band.so, nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, &brush, nullptr, 0xF0F0));
  }
}
BENCHMARK(BM_BandSolidFill)->Unit(benchmark::kMillisecond);

void BM_BandCopy(benchmark::State& state) {
  Band from, to;
  RECTL all{0, 0, kWidth, kHeight};
  POINTL origin{0, 0};
  for (auto _ : state) benchmark::DoNotOptimize(EngCopyBits(to.so, from.so, nullptr, nullptr, &all, &origin));
}
BENCHMARK(BM_BandCopy)->Unit(benchmark::kMillisecond);

// A ROP that reads all three operands takes the per-pixel path.
void BM_BandXorWithSource(benchmark::State& state) {
  Band from, to;
  RECTL all{0, 0, kWidth, kHeight};
  POINTL origin{0, 0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        EngBitBlt(to.so, from.so, nullptr, nullptr, nullptr, &all, &origin, nullptr, nullptr, nullptr, 0x6666));
  }
}
BENCHMARK(BM_BandXorWithSource)->Unit(benchmark::kMillisecond);

}  // namespace
