// Operations of ZTAEE140 whose own modules come later: the request cores
// behind the exports. Each has its real declaration and the least
// behaviour its callers need until its module replaces it.
#pragma once

#include <cstdint>

#include "tplx_api.h"
#include "win/files.h"
#include "win/types.h"

struct SettingItem;
struct SettingsContext;
struct ExcHandle;

// None at present.

