// Least behaviour of the graphics entry points whose own modules come
// later. None at present.
#include "gr64/device/ddi_seams.h"
