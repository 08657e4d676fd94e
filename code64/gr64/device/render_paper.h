// Paper sizes and orientation in the rendering build of the settings
// library: a user or custom paper size is turned to the page's
// orientation, in the DEVMODE's sizes and in the paper items alike, so a
// PDEV's DEVMODE carries the extents of the page as it lies.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// The DEVMODE merge with the rendering build's paper part.
void RenderMergeDevmodeIntoItems(BYTE* target, BYTE* source, SettingsContext* context);
// The two paper-to-items operations have no rotated variant here: `mode`
// is not read.
void RenderApplyPaperSizeToDevmode(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image,
                                   uint32_t mode);
void RenderApplyOutputPaperToItems(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image,
                                   uint32_t mode);
// The library's sizes, with a stored size (kind 0) exchanged when its slot
// in the user paper table has orientation 2.
int RenderGetSpecialPaperSize(SettingsContext* context, SIZE* size, uint32_t paperId, int kind);
// The library's size of the paper's slot, exchanged when the slot's
// wdmFreeSizeOrient is 2 (paper 448 stays 0 by 0).
int RenderGetUserSlotPaperSize(SettingsContext* context, SIZE* size, uint32_t paperId);
// The edit items into table slot n with the item's name, as ANSI of at
// most 63 bytes, in all three name fields; no resource string is loaded.
void RenderStoreFreeSizeFromEditItems(SettingsContext* context, int n);
void RenderStoreFreeSizeFromSourceEditItems(SettingsContext* context, int n);
