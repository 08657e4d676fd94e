// The status items of the TPLXDrv interface as a client sees them: every
// enabled id read at every structure version from 0 to one above its
// newest, set-then-get round trips, and refused sets that leave the
// settings byte for byte as they were.
#pragma once

#include "conformance/conformance_report.h"
#include "conformance/drv_contract.h"

namespace conformance {

// The status get cases on a live handle.
void RunStatusGetCases(const Drv& drv, Report* report);
// The status set cases on a live handle.
void RunStatusSetCases(const Drv& drv, Report* report);

}  // namespace conformance
