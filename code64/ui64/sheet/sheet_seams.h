// Operations of the dialog engine whose own modules are still to come:
// each has its real declaration and the least behaviour the engine needs.
// Every operation of the engine has its module now; the file stays for the
// seams still to come.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/gdi.h"
#include "win/user.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;
