// The dialog engine's seams: the least behaviour of each, until its own
// module replaces it. None is left at present.
#include "ui64/sheet/sheet_seams.h"
