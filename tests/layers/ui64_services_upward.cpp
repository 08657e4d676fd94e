// Checked as services/upward.cpp of the interface DLL: a service calling
// into the dialog engine.
#include "ui64/services/messages.h"

#include "ui64/sheet/value_change.h"
