// Printer data reads: the settings library reads a few hundred values of
// one printer each time it loads stored items, so a read must cost
// microseconds, not a parse of the whole store.
#include <benchmark/benchmark.h>

#include <string>

#include "standin/spooler.h"
#include "standin/world.h"
#include "win/kernel.h"
#include "win/spool.h"

namespace {

constexpr int kValues = 300;

std::u16string ValueName(int i) {
  std::string s = "xdmItem" + std::to_string(i);
  return std::u16string(s.begin(), s.end());
}

void BM_ReadPrinterData(benchmark::State& state) {
  standin::TempWorld world;
  standin::SetProfileValue("is_admin", "1");
  standin::DriverSetup d;
  d.name = u"Bench Driver";
  d.driverFile = u"ZTAEE100.DLL";
  d.configFile = u"ZTAEE130.DLL";
  d.dataFile = u"ZTAEE1.XPD";
  standin::AddDriver(d);
  standin::PrinterSetup p;
  p.name = u"Bench";
  p.driver = d.name;
  standin::AddPrinter(p);
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  OpenPrinterW(const_cast<LPWSTR>(u"Bench"), &h, &defaults);
  BYTE value[64] = {};
  for (int i = 0; i < kValues; ++i) {
    SetPrinterDataW(h, ValueName(i).c_str(), REG_BINARY, value, sizeof value);
  }
  for (auto _ : state) {
    for (int i = 0; i < kValues; ++i) {
      DWORD type = 0, needed = 0;
      benchmark::DoNotOptimize(GetPrinterDataW(h, ValueName(i).c_str(), &type, value, sizeof value, &needed));
    }
  }
  ClosePrinter(h);
}
BENCHMARK(BM_ReadPrinterData)->Unit(benchmark::kMillisecond);

}  // namespace
