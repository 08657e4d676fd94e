// Checked as items/dll_header.cpp of the settings library: a library
// folder reaching into a DLL.
#include "items/items.h"
#include "ui64/services/messages.h"
