// What the loader tells the other parts of the stand-in about the modules
// of the process (resources and their search).
#pragma once

#include "win/loader.h"

namespace standin {

// Resource table of a loaded module; null module means the host program.
// Returns false with ERROR_INVALID_HANDLE when the handle is not a loaded
// module; *table is null when the module carries no resources.
bool ModuleResourceTable(HMODULE module, const STANDIN_RESOURCE_TABLE** table);

}  // namespace standin
