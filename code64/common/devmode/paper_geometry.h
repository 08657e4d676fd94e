// The paper geometry of the settings: the source and output paper turned
// into page extents and margins in device dots, the custom size of a
// DEVMODE, and the sizes of bound and cut output in 0.1 mm.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// A user paper side longer than this many 1/1200 inch is over-size.
constexpr int32_t kOverSizeLimit = 154771;

// Modes of ApplyPaperSizeToDevmode and ApplyOutputPaperToItems: 1 swaps a
// user size's width and length in landscape.
constexpr uint32_t kPaperModePlain = 0;
constexpr uint32_t kPaperModeRotated = 1;

// Record of notification 45: a module that keeps the DEVMODE sizes itself
// sets `claimed` non-zero.
struct PaperSizeNotice {
  BYTE* image;
  ULONG_PTR claimed;
};

// 1/1200 inch to dots at `dpi`, quotient and remainder apart so that the
// product never overflows; negative values give 0.
int32_t InternalToDots(int32_t value, uint32_t dpi);

// A printable extent: the paper minus twice the margin, never below 0
// (the items are unsigned and a small custom size would wrap).
int32_t PrintableExtent(int32_t paper, int32_t margin);

// Items 40-45 from dmPaperLength and dmPaperWidth at the resolution of
// dmPrintQuality, with the margins of the paper that custom size 256 maps
// to. Printable extents never go below 0.
void ApplyCustomPaperFromDevmode(BYTE* image, SettingsContext* context);
// Items 40-45, 85 and the DEVMODE size fields from paper `paper` of item
// `item` (a user paper from its slot, a standard one from the paper table).
void ApplyPaperSizeToDevmode(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image, uint32_t mode);
// When a user paper size is turned to landscape (width and length
// exchanged): never; for the items 40-45 only, the DEVMODE sizes keeping
// the slot's order; or for the items and the DEVMODE sizes.
enum class UserSizeTurn { kNever, kItemsInLandscape, kAllInLandscape };
// ApplyPaperSizeToDevmode with the user-size turn `turn` in place of the
// mode.
void ApplyPaperSizeTurned(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image, UserSizeTurn turn);
// ApplyPaperSizeToDevmode without (or with) the landscape swap, then the
// binding size items.
void ApplySourcePaper(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image);
void ApplySourcePaperRotated(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image);
// Items 47-52, 596 and 597 from output paper `paper` of item `item`.
void ApplyOutputPaperToItems(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image, uint32_t mode);
// The steps of ApplyOutputPaperToItems. Items 596 and 597 from the output
// paper's size.
void SetOutputPaperSizeItems(SettingsContext* context);
// Items 47-52 := items 40-45.
void CopySourcePaperToOutputItems(SettingsContext* context);
// When a user output size is turned (width and length exchanged): never,
// when the DEVMODE's orientation is landscape, or when its slot's
// orientation value is 2.
enum class OutputSizeTurn { kNever, kByOrientation, kBySlotOrientation };
// Items 47-52 from output paper `paper` of item `item` (looked up in its
// option map, else in item 8's): a user paper from its slot, turned as
// `turn` says, a standard one from the paper table.
void ApplyOutputPaperGeometry(uint32_t paper, uint16_t item, SettingsContext* context, OutputSizeTurn turn);
// ApplyOutputPaperToItems without (or with) the landscape swap, then the
// binding size items.
void ApplyOutputPaper(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image);
void ApplyOutputPaperRotated(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image);
// Items 1250-1260: the body-print and perfect-binding finished sizes and
// the adjust and cut positions in 0.1 mm.
void UpdateBindingSizeItems(SettingsContext* context);
