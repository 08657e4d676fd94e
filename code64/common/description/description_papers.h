// Paper sizes and printable areas from the description's paper table (the
// options of item 8's node), the sizes of user and custom papers through
// the table of replaceable operations and the binding adjust positions in
// 0.1 mm.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingItem;
struct SettingsContext;

// Kinds of GetSpecialPaperSize.
constexpr int kSpecialSizeStored = 0;
constexpr int kSpecialSizeFromDevmode = 1;

// The printable area (x, y, x + width, y + height) and the paper size of
// the paper option code for the current resolution (item 38), orientation
// (item 7) and condition item; an entry of the resolution alone in the
// other orientation is used rotated. 1, or 0 (outs untouched) when the
// paper has no such entry.
int GetPaperMargins(SettingsContext* context, RECT* area, SIZE* size, uint16_t paperCode);
// The same on a paper record of the table.
int LookupPaperMargins(SettingsContext* context, const uint8_t* paper, RECT* area, SIZE* size);
// The size (0.1 mm) of the paper option that the item (0: the paper item)
// holds, {length, width} in landscape: 1, or 0 without description, paper
// node or record.
int GetPaperSize(SettingsContext* context, SIZE* size, uint16_t id);
// The current paper's size in 0.1 mm: user and custom papers from their
// sizes, others from the paper table. 1 when measured.
int GetCurrentPaperSize(SettingsContext* context, SIZE* size);
// The output paper's size (item 46): the source paper's for 1024, the
// stored user or custom size, else the paper table's, measured by setting
// item 8 to it for the call. 1 when measured.
int GetOutputPaperSize(SettingsContext* context, SIZE* size);
// The user or custom paper size of item 698 (708): 1 and the size when
// the item holds one, else 0.
int GetBodyPrintPaperSize(SettingsContext* context, SIZE* size);
int GetPerfectBindPaperSize(SettingsContext* context, SIZE* size);
// The size (0.1 mm) of a user or custom paper, stored or as the DEVMODE
// says, through the table of replaceable operations (the library's form is
// GetSpecialPaperSize, files/user_paper_sizes.h).
int GetCurrentSpecialPaperSize(SettingsContext* context, SIZE* size, uint32_t paperId);
int GetStoredSpecialPaperSize(SettingsContext* context, SIZE* size, uint32_t paperId);
// Puts {width, length} into `size`, or {length, width} when turned.
void PutPaperSize(SIZE* size, LONG width, LONG length, bool turned);
// The paper table: item 8's node when it is "PickPage", else null.
const uint8_t* GetPaperTableNode(SettingsContext* context);
// The paper item: the item of the paper node's name key, else item 8.
SettingItem* GetPaperTableItem(SettingsContext* context, const uint8_t* node);
// The adjust or cut position of kind 1 to 7 (items 702-707, 709) in
// 0.1 mm, rounded away from zero so that it converts back to at least the
// stored value; 0 for another kind.
int32_t GetBindingAdjustTenthMm(SettingsContext* context, int kind);
