// Printers of the benchmarks in the current stand-in world.
#include "bench_printer.h"

#include <filesystem>
#include <fstream>

#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "win/spool.h"

std::string BenchDataFilePath(const std::u16string& fileName) {
  return (std::filesystem::path(standin::HostPathOf(standin::DriverFolder())) /
          std::filesystem::path(std::string(fileName.begin(), fileName.end())))
      .string();
}

HANDLE InstallBenchPrinter(const std::string& text, const std::u16string& fileName,
                           const std::u16string& printerName) {
  std::filesystem::create_directories(standin::HostPathOf(standin::DriverFolder()));
  {
    std::ofstream file(BenchDataFilePath(fileName), std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) return nullptr;
  }
  // An installed driver brings its UI resource DLLs, and its work folder
  // exists: without them every text the library looks up probes for the
  // DLL again and every write to the work folder fails.
  for (const char16_t* dll : {u"ZTAEC1US.DLL", u"ZTAEC1JP.DLL"}) {
    std::u16string name = dll;
    if (!standin::InstallModule(std::string(TPLX_BIN_DIR) + "/" + std::string(name.begin(), name.end()),
                                standin::DriverFolder() + name))
      return nullptr;
  }
  std::filesystem::create_directories(standin::HostPathOf(u"C:\\_tplx"));
  standin::DriverSetup driver;
  driver.name = u"Bench " + printerName;
  driver.driverFile = u"ZTAEE100.DLL";
  driver.configFile = u"ZTAEE130.DLL";
  driver.dataFile = fileName;
  standin::PrinterSetup printer;
  printer.name = printerName;
  printer.driver = driver.name;
  std::u16string name = printerName;
  HANDLE handle = nullptr;
  if (!standin::AddDriver(driver) || !standin::AddPrinter(printer) || !OpenPrinterW(name.data(), &handle, nullptr))
    return nullptr;
  return handle;
}

BenchLoadContext::BenchLoadContext(HANDLE printer)
    : model(*GetModelRecord()), work(std::make_unique<ContextWorkArea>()), context{} {
  context.printer = printer;
  context.printer2 = printer;
  context.model = &model;
  context.work = work.get();
}
