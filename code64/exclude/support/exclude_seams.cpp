// The least behaviour of the operations declared in exclude_seams.h.
#include "exclude_seams.h"

