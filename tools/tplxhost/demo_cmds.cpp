// demo: the README's main command. Creates the world (or keeps the one
// there), installs the sample package, adds the sample printer, and shows
// what the spooler answers about it and the description a context gets.
#include <cstdio>

#include "host.h"
#include "standin/world.h"
#include "win/kernel.h"
#include "win/spool.h"

namespace tplxhost {
namespace {

const char kDemoUsage[] =
    "usage: tplxhost demo\n"
    "Creates the world named by STANDIN_ROOT (or --root DIR) when missing,\n"
    "installs the sample driver package, adds the printer \"TPLX Sample\",\n"
    "lists and shows it and summarises its compiled description.\n";

const char kSamplePrinter[] = "TPLX Sample";

bool PrinterExists(const std::string& name) {
  std::u16string wide = ToUtf16(name);
  HANDLE h = nullptr;
  if (!OpenPrinterW(wide.data(), &h, nullptr)) return false;
  ClosePrinter(h);
  return true;
}

}  // namespace

int RunDemo(Args args) {
  if (TakeFlag(args, "--help")) return Usage(kDemoUsage, true);
  if (!args.empty()) return Usage(kDemoUsage, false);
  std::string root = standin::CurrentWorldRoot();
  if (!standin::UseWorld(root)) return Fail("cannot create the world at " + root + WorldFolderReason(root));
  std::printf("== world at %s\n", root.c_str());
  std::printf("== install\n");
  std::string package = DefaultPackagePath();
  if (int rc = InstallPackage(package, ProgramFolder()); rc != 0) return rc;
  std::printf("== printer add\n");
  if (PrinterExists(kSamplePrinter)) {
    std::printf("printer '%s' is already there\n", kSamplePrinter);
  } else if (int rc = AddPrinter(kSamplePrinter, PackageDriverName(package), "", false, "LPT1:", true); rc != 0) {
    return rc;
  }
  std::printf("== printer list\n");
  if (int rc = ListPrinters(); rc != 0) return rc;
  std::printf("== printer show\n");
  if (int rc = ShowPrinter(kSamplePrinter); rc != 0) return rc;
  std::printf("== description\n");
  return ShowDescription(kSamplePrinter);
}

}  // namespace tplxhost
