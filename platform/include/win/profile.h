// Stand-in Windows layer: profile functions.
#pragma once

#include "types.h"
