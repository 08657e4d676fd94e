// Checked as device/upward.cpp of the rendering DLL: the PDEV asking the
// exports' table for the DLL's instance.
#include "gr64/device/pdev.h"

#include "gr64/entry/driver_entry.h"
