// The refresh of the paper items after a paper selection: the source and
// output papers measured again with the fitting scale, or the user paper
// slot of the selected paper loaded; and the paper chosen by a physical
// size.
#pragma once

#include <cstdint>

struct SettingsContext;

// Kinds of ApplyPaperSelection.
constexpr uint16_t kPaperSelectionRefresh = 1;
constexpr uint16_t kPaperSelectionSourceUser = 3;
constexpr uint16_t kPaperSelectionOutputUser = 4;

// Refreshes the paper items after a selection: kind 1 applies the source
// and output papers and sets the scale items 89 and 90; kinds 3 and 4 load
// the user paper slot of item 8 or 46. Other kinds do nothing.
void ApplyPaperSelection(SettingsContext* context, uint16_t kind);

// The stored paper value of the first paper of the description's paper
// table whose size matches width by length either way (within 1.7 mm over
// with the tolerance flag) and that item 46 accepts, custom and user papers
// aside; 0 when none.
uint32_t FindPaperValueBySize(SettingsContext* context, int32_t width, int32_t length, int tolerance);
