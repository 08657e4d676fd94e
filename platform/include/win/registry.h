// Stand-in Windows layer: registry functions.
#pragma once

#include "types.h"
