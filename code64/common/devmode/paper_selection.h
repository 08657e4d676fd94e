// The refresh of the paper items after a paper selection: the source and
// output papers measured again with the fitting scale, or the user paper
// slot of the selected paper loaded.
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
