// Stand-in Windows layer: strings functions.
#pragma once

#include "types.h"
