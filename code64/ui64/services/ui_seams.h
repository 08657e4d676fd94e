// Operations of the interface DLL whose own modules are still to come:
// each has its real declaration and the least behaviour its callers need.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;
