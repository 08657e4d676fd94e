// Settings work of the TPLXDrv requests: snapshots of the DEVMODE part and
// of data block 3, the model's margin, paper and adjustment routines, the
// load-share modes, and bringing the settings into a valid state.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;

// ---- Snapshots.

// A new block with a copy of the DEVMODE part of the settings image; null
// when memory runs out or the context has no image.
BYTE* SnapshotDevmode(SettingsContext* context);
// Copies the block back when `restore` is non-zero and frees it; nothing
// for a null block.
void RestoreDevmodeSnapshot(SettingsContext* context, BYTE* block, int restore);
// The same for data block 3.
BYTE* SnapshotBlock3(SettingsContext* context);
void RestoreBlock3Snapshot(SettingsContext* context, BYTE* block, int restore);

// ---- Model routines.

// 1 for status id 14 or 15 while the margin function (item 67) is on.
int IsMarginStatusActive(SettingsContext* context, uint32_t statusId);
// Without a numeric range of xdmShiftMarginY, xdmShiftDir and
// xdmShiftMarginX take their description defaults.
void ResetShiftMarginsIfUnsupported(SettingsContext* context);
// xdmShiftDir to its default, the other margin and crop functions to 0.
void ResetMarginFunctions(SettingsContext* context);
// ResetMarginFunctions while the margin function (item 67) is off.
void ResetMarginsIfNoMarginFunction(SettingsContext* context);
// Paper size, custom width and length from a status record (u32 words 1
// to 3); dmFields marks the custom size.
void SetSourcePaperFromRecord(SettingsContext* context, const void* record);
// 1 when the user macro is on and names macro 160.
int IsUserMacro160(SettingsContext* context);
// Runs the description actions of xdmDstResolutionBoth with the work
// prompt item 1040 set for the time.
void ApplyResolutionBothActions(SettingsContext* context);
// 1 when the settings file holds a working stamp entry (entry 256 with a
// stamp kind).
int HasWorkingStampEntry(SettingsContext* context);
// Code 1 applies the source paper selection; other codes go to the
// feature modules.
void RunPaperSelectionEvent(SettingsContext* context, uint16_t code);
// The resolution from the quality, the source paper (custom or standard)
// and the output paper.
void ApplyPaperItems(SettingsContext* context);
// ApplyPaperItems, then the value of judge item 884 as 0 or 1.
int RefreshPaperAndCheck884(SettingsContext* context);

// ---- Load-share modes (process-wide, for the life of the loaded DLL).

struct LoadShareRow {
  uint32_t apiMode;
  uint32_t storedValue;  // of xdmLoadShare (item 227)
  uint16_t optionCode;
};
constexpr int kLoadShareRowCount = 6;
// The row at `index` (0 to 5), or null.
const LoadShareRow* GetLoadShareRow(int index);
// Whether the row at `index` has been marked available.
int IsLoadShareRowAvailable(int index);
// Marks available every row whose option of item 227 is not excluded by
// the item's condition; a row once marked stays so.
void MarkLoadShareModes(SettingsContext* context);
// Clears every mark (tests; the DLL's load state).
void ResetLoadShareModes();

// ---- Valid settings.

// Applies the input DEVMODE (or the context's own) as the settings state,
// keeping a custom paper size, then runs the media type's actions.
void ApplyDevmodeState(SettingsContext* context, const DEVMODEW* input);
// ApplyDevmodeState with adjustment mode off for the time, keeping the
// finishing types whose function stays forced, and dmCollate from the
// sort function.
void ValidateApiDevmode(SettingsContext* context, const DEVMODEW* input);
