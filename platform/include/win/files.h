// Stand-in Windows layer: files functions.
#pragma once

#include "types.h"
