// The dialog engine's control-type rows as a test puts them in force: the
// interface test program is linked with the engine's FindControlType
// wrapped (the linker's --wrap, set in tests/CMakeLists.txt), so the
// lookup of the driver's own table carries no switch for tests. The rows
// are kept, not copied; null (or a count of 0) puts the driver's table
// back, as the dialog engine's fixture does after every test.
#pragma once

#include "ui64/sheet/control_types.h"

namespace controltyperows {

void UseControlTypeRows(const ControlType* rows, int count);

}  // namespace controltyperows
