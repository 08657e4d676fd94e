// The sizes of user and custom papers from the user paper table: the
// library's forms of the special and user-slot paper-size rows of the
// table of replaceable operations.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// The size (0.1 mm) of a user or custom paper. Stored kind
// (kSpecialSizeStored of description/description_papers.h): from its slot
// (448 after storing the current custom size into it), without rotation.
// Kind from the DEVMODE: from the slot when dmPaperSize is set and not
// 256, from the slot record under the over-size switch (item 85), both
// turned in landscape, else dmPaperWidth and dmPaperLength as they are.
// Loading a slot leaves its size in items 937 and 938. 1; 0 for a null
// context or out.
int GetSpecialPaperSize(SettingsContext* context, SIZE* size, uint32_t paperId, int kind);
// The loaded size of a user paper's slot; {0, 0} for 448. 1; 0 for a null
// context or out.
int GetUserSlotPaperSize(SettingsContext* context, SIZE* size, uint32_t paperId);
