// Stand-in Windows layer: spool functions.
#pragma once

#include "types.h"
