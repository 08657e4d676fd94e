// The Exc interface as a client sees it: handles, the calling order of
// base, updates and change lists, the buffer protocol of every function
// that fills a buffer, the value queries, the ini path and the ANSI
// DEVMODE, and hostile command texts.
#pragma once

#include "conformance/conformance_report.h"
#include "conformance/conformance_world.h"

namespace conformance {

// Runs every Exc case on the world's printer.
void RunExcCases(World* world, Report* report);

}  // namespace conformance
