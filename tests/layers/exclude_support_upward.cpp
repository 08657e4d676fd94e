// Checked as support/upward.cpp of the constraint DLL: the shared routines
// reading the status table.
#include "exclude/support/api_versions.h"
#include "exclude/status/status_table.h"
