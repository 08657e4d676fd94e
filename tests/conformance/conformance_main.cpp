// The conformance program of ZTAEE140's exported interfaces. It loads the
// DLL from an installed printer's driver folder, as a client does, runs one
// scenario and prints one line a case and a summary; the exit status is 1
// when any case failed, 2 when the scenario could not be set up.
//
// The interface versions are process-wide, so each scenario runs in a
// process of its own:
//   exc      the Exc interface
//   v5       TPLXDrv with the client at version 5 (no last errors)
//   v9       TPLXDrv at version 9 (last errors from here on)
//   v19      TPLXDrv at version 19 (every id)
//   vchange  the declared and client versions changed under a live handle
#include <cstring>
#include <iostream>
#include <string>

#include "conformance/conformance_report.h"
#include "conformance/conformance_world.h"
#include "conformance/drv_conformance.h"
#include "conformance/exc_conformance.h"

int main(int argc, char** argv) {
  const std::string scenario = argc > 1 ? argv[1] : "";
  if (scenario != "exc" && scenario != "v5" && scenario != "v9" && scenario != "v19" && scenario != "vchange") {
    std::cerr << "usage: exclude_conformance exc|v5|v9|v19|vchange\n";
    return 2;
  }
  conformance::World world;
  std::string error;
  if (!conformance::OpenWorld(&world, &error)) {
    std::cerr << "cannot set up the world: " << error << "\n";
    return 2;
  }
  // Every line is out before the next call, so that a call that brings the
  // process down follows the last line shown.
  std::cout << std::unitbuf;
  conformance::Report report;
  std::cout << "Conformance of ZTAEE140's exports, scenario " << scenario << ", printer \"" << conformance::kPrinter
            << "\"\n"
            << "Each line is a call as a client writes it, then \"->\" and what the DLL answered, then \": PASS\",\n"
            << "or \": FAIL\" with what differed from the contract. buf[N] is a caller buffer of N bytes lying\n"
            << "between guard bytes; a case fails when a guard byte changes or more bytes are written than\n"
            << "answered.\n";
  if (scenario == "exc") {
    conformance::RunExcCases(&world, &report);
  } else if (scenario == "vchange") {
    conformance::RunVersionChangeCases(&world, &report);
  } else {
    conformance::RunDrvCases(&world, std::stoi(scenario.substr(1)), &report);
  }
  int status = report.Finish(scenario);
  conformance::CloseWorld(&world);
  return status;
}
