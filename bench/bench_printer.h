// Printers of the benchmarks: a printer of the stand-in spooler whose
// driver names a given data file, and a context record made the way the
// loader tests make one, so that a load can be timed on its own.
#pragma once

#include <memory>
#include <string>

#include "context/context.h"
#include "context/model.h"
#include "win/types.h"

// Writes `text` as the data file `fileName` into the current world's driver
// folder beside the built UI resource DLLs, makes the work folder, adds a
// driver that names the file and a printer of that driver, and opens the
// printer; null when any step fails. The caller closes it.
HANDLE InstallBenchPrinter(const std::string& text, const std::u16string& fileName,
                           const std::u16string& printerName);

// The host path of a data file of the current world's driver folder.
std::string BenchDataFilePath(const std::u16string& fileName);

// A bare context of a printer, enough for LoadDescription: the printer as
// both handles, the library's model record, a work area of its own and no
// named mutex.
struct BenchLoadContext {
  ModelRecord model;
  std::unique_ptr<ContextWorkArea> work;
  SettingsContext context;
  explicit BenchLoadContext(HANDLE printer);
};
