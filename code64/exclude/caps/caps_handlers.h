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
// 57: bit 4 of the driver-ini switch TPLXAPIFunc1.
int32_t GetApiFunction4Caps(SettingsContext* context, uint32_t capsId, void* buffer);
// 77: the stamp kinds whose two-plane print control is present and
// selectable: 1 for character stamps, 2 for image stamps.
int32_t GetWatermark2PlaneCaps(SettingsContext* context, uint32_t capsId, void* buffer);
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

// ---- Composites over the handler families.

// 18: sets xdmBMInstalled and xdmBRInstalled by the companion tools found
// (left so), then the values of xdmPrnMethod.
int32_t GetJobTypesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 19: 1 when the scale types offer 1, 2 or 3, 0 when not, -1 when the list
// fails.
int32_t GetScaleCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 22: 1 when covers can be selected and the sort type offers a choice.
int32_t GetCoverCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 23: 1 when marks can be selected and more than one paper source other
// than the automatic one (7) is offered.
int32_t GetMarkCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 45: the emulations; -1 with last error 3 on sub-model 1.
int32_t GetEmulationsCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 56: 0 unless capability 23 answers 1; the mark paper types and a
// closing 0, or 1 and 0 when the item offers none.
int32_t GetMarkPaperTypesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 61: the colour modes listed with adjustment mode 0 (put back on every
// path), and 255 with the driver-ini switch bit 2; 0 when the list fails.
int32_t GetColorModesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 66 and 67: the staple or punch types when capability 40 or 41 answers
// non-zero; 0 otherwise or when the list fails.
int32_t GetFinishingOptionsCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 103: 0 unless capability 25 answers 1; a leading 0
// unless duplex is locked, then the duplex types allowed with duplex on
// (the DEVMODE part given back afterwards).
int32_t GetDuplexTypesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 104: as 103 with the description's duplex types; a failed list leaves
// the leading entry alone.
int32_t GetDuplexOptionsCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 105: the N-up types allowed now, then, when kind 9 is valid, the N-up
// types of kind 9 (the DEVMODE part given back afterwards).
int32_t GetNupTypesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 106: a leading 0 unless the N-up kind is locked, then for each N-up
// kind the N-up types of that kind (the DEVMODE part given back).
int32_t GetNupKindTypesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 107: the colour values allowed when capability 8 answers non-zero.
int32_t GetColorValuesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 109: the corner positions when capability 108 answers 1; 0 otherwise or
// when the list fails.
int32_t GetCornerPositionsCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 110: 0 unless capability 108 answers 1; else whether margin overlap can
// be selected.
int32_t GetMarginOverlapCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 118: 0 below version 15, else the driver-ini switch 512.
int32_t GetPageSeparationCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 275: 0 when capability 274 answers 0; the toner-save values of the
// dialog it found, or the current value alone when the item is not in it.
int32_t GetTonerSaveValuesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 277, 278 and 279: the ICM types, intents and intent names when
// capability 276 answers neither 0 nor -1; 0 otherwise or when the list
// fails.
int32_t GetIcmListCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 32 and 33: the stored stamps and their names when capability 31
// answers 1, else 0.
int32_t GetWatermarksCaps(SettingsContext* context, uint32_t capsId, void* buffer);
int32_t GetWatermarkNamesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 85 and 86: the custom-settings presets and their names.
int32_t GetPresetsCaps(SettingsContext* context, uint32_t capsId, void* buffer);
int32_t GetPresetNamesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 271 and 272: the user print macros of the stored quality entries and
// their names.
int32_t GetUserPrintMacrosCaps(SettingsContext* context, uint32_t capsId, void* buffer);
int32_t GetUserPrintMacroNamesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
// 281 and 282: the colour-matching modes with the stored colour-matching
// entries, and their names.
int32_t GetColorMatchingModesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
int32_t GetColorMatchingModeNamesCaps(SettingsContext* context, uint32_t capsId, void* buffer);
