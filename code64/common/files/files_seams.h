// Operations that validation and the paper sizes call and whose own
// modules come later (the user paper table kept in the settings file). Each has its real declaration and the
// least behaviour its callers need until its module replaces it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// ---- The user paper table kept in the work area and mirrored in the
// settings file: for now it has no slots.

// Number of slots of the user paper table (the ten user sizes and the two
// custom sizes). For now 0: no slot.
int GetFreeSizeSlotCount(SettingsContext* context);
// The paper id of a slot among the first `slotCount` rows of the slot and
// paper table; 0 when none. For now 0.
uint32_t GetPaperIdOfSlot(int slot, int slotCount, SettingsContext* context);
// The slot of a paper id; 0 when the table does not hold it. For now 0.
int GetSlotOfPaperId(uint32_t paperId, SettingsContext* context);
// True for the user sizes 384 to 393.
int IsFreeSizePaper(uint32_t paperId);
// Stores the current custom size of paper 256 or 448 into its slot;
// returns the paper id. For now nothing is stored.
uint32_t StoreCustomPaperSlot(SettingsContext* context, uint32_t paperId, int slot);
// The width and length (1/1200 inch) of a slot's record in the user paper
// table: 1 when the slot has a record. For now no record: 0 and the outs
// untouched.
int ReadUserPaperSlotSize(SettingsContext* context, int slot, int32_t* width, int32_t* length);
