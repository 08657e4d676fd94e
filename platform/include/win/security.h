// Stand-in Windows layer: security functions.
#pragma once

#include "types.h"
