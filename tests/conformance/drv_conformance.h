// The TPLXDrv interface as a client sees it at one interface version:
// versions and handles, DEVMODE retrieval and quality data, the support
// bitmap, every capability and the all-capabilities record; the status
// cases follow (status_conformance.h). And the scenario that changes the
// declared and client versions under a live handle.
#pragma once

#include "conformance/conformance_report.h"
#include "conformance/conformance_world.h"

namespace conformance {

// Runs every TPLXDrv case with the driver declaring version 19 and the
// client at `version`.
void RunDrvCases(World* world, int version, Report* report);
// Runs the version-change cases.
void RunVersionChangeCases(World* world, Report* report);

}  // namespace conformance
