// The capability handlers written by hand: answers composed of several
// settings, tables or switches, and lists with leading or trailing
// entries. Each is a CapsHandler (context, capability id, caller buffer);
// a null buffer only counts, else exactly the counted entries are written.
#pragma once

#include <cstdint>

struct SettingsContext;

// 8: 0 on a monochrome model; 1 when colour is not locked; under the lock,
// by wdmLock008Info (models with model function 19: 1 unless it is 1;
// others: 1 only when it is 2).
int32_t GetColorCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 9: 1 when the model rotates landscape pages, else 0.
int32_t GetOrientationCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 30: the watermark kinds 1, 2, 3 and 128, leaving out the overlay kind (3)
// without an enabled overlay button and the kind 128 without the driver-ini
// switch; 0 when watermarks cannot be selected. The count also without a
// buffer.
int32_t GetWatermarkKindsCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 75: the fold types: 0 alone without a folding unit, else 0 to 3.
int32_t GetFoldTypesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 82: 0 when authentication cannot be selected; 2 when the secure mode of
// the advanced dialog is offered; else 1.
int32_t GetAuthenticationCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 92: the authentication modes 0 and 1, and 2 when capability 82 answers
// 2; 0 when authentication cannot be selected.
int32_t GetAuthModesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 93: the API mode of every load-share row marked available, in table
// order.
int32_t GetLoadShareModesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 98: 1 when a media type of the covers, the multi-purpose tray insert or
// the chapters can be selected, else 0.
int32_t GetInsertMediaTypeCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 274: 1 when toner save is offered in the print-quality dialog, 2 when in
// the user dialog of other settings, else 0.
int32_t GetTonerSaveCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 276: whether colour matching exists in the description; 0 on systems
// before NT 5.0 (xdmOSKind 0 or 1).
int32_t GetColorMatchingCaps(SettingsContext* context, uint32_t capsId, void* buffer);

// ---- Flags, scalars and pairs answered from the description's facts.

// 12: the sizes of the papers of capability 10, {i32 width, i32 length}
// in 0.1 mm each.
int32_t GetPaperSizesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 13 and 14: the largest and smallest paper extent as {u16 width, u16
// length} in 0.1 mm into the buffer when given; the answer carries the
// length in its high and the width in its low 16 bits.
int32_t GetPaperExtentCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 17: the maximum number of copies.
int32_t GetMaxCopiesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 20 and 21: the largest and smallest scale as {i16 horizontal, i16
// vertical} into the buffer when given; the answer carries the vertical in
// its high and the horizontal in its low 16 bits; -1 when either scale
// item has no range.
int32_t GetScaleBoundCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 25: 1 when duplex is locked or the duplex unit is installed, else 0.
int32_t GetDuplexCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 34: 1 when the vertical shift margin has a range, else 0.
int32_t GetShiftCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 49: 1 when the batch-merger tool is installed.
int32_t GetActionMergeCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 50 and 51: 1 when a hard disk is installed.
int32_t GetHardDiskActionCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 54: the resolution-table ids of the enabled resolutions.
int32_t GetResolutionsCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 76: the largest separation-sheet cycle when separation sheets can be
// selected (-1 without a range), else 0.
int32_t GetSeparationCycleCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 89: the authentication mode when it can be selected, else 0.
int32_t GetAuthenticationModeCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 100: the largest chapter count when chapters can be selected, else 0.
int32_t GetChapterMaxCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 124 and 125: the largest and smallest paper extent as {i32 width, i32
// length} in 0.1 mm into the buffer when given; 1.
int32_t GetPaperExtentLongCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 126: 1 when folding can be selected and a folding unit (punch, fan or
// folder) is installed, else 0.
int32_t GetFoldingCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 0x30000: the value of xdmMachineTypeColor.
int32_t GetMachineColorCaps(SettingsContext* context, uint32_t capsId, void* buffer);
