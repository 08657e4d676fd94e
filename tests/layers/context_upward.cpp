// Checked as context/upward.cpp of the settings library: the bottom folder
// opening a context through the top folder.
#include <cstdint>

#include "context/context.h"
#include "library/context_open.h"
