// Stand-in Windows layer: loader functions.
#pragma once

#include "types.h"
