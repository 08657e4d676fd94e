// Page support of the dialog engine: the binding facts applied in code once
// per context before the first dialog shows (notification masks, control
// flags, the preset option map, shared name keys and storage, the two
// picture blocks), the built-in page handler that runs before the feature
// modules, the re-attachment of control groups after their settings
// changed, and the painter of the tray status lines.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct OptionMapEntry;
struct SettingsContext;

// A {dialog id, control id} pair of a control list; a zero row ends a list.
struct DialogControlPair {
  uint16_t dialogId;
  uint16_t controlId;
};

// A row of the tray status table: a tray line's control id and the tray
// index n that selects items 10143 + n (feed orientation), 10175 + n
// (paper) and 10207 + n (media).
struct TrayStatusRow {
  uint16_t controlId;
  uint16_t trayIndex;
};

// The built-in page handler, offered every dialog event before the
// feature modules. At a page's WM_INITDIALOG (no control) it sets the
// texts that depend on the model and the settings on pages 1001 to 1004
// and 1011. Always answers 0, so the modules see the event too.
LRESULT InitPageExtras(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                       WPARAM wParam, LPARAM lParam);

// Attaches again (AttachItemControl) every listed control whose dialog is
// open, so that it refills from its item. `list` ends with a zero row.
void ReattachItemControls(SettingsContext* context, const DialogControlPair* list);
// ReattachItemControls with the paper-source, paper-size, output and stamp
// position lists of the preset pages and the edit page.
void RefreshPresetTrayLists(SettingsContext* context);
void RefreshPresetPaperLists(SettingsContext* context);
void RefreshPresetOutputLists(SettingsContext* context);
void RefreshStampPositionLists(SettingsContext* context);
// Re-attaches the preset lists, combo boxes and name edits of every open
// page, once the current custom setting is found where it stands now
// (SettleCurrentPreset); the maintenance list and the preset icon list
// first go back to the first preset when they show one past the stored
// presets.
void RefreshPresetCombos(SettingsContext* context);
// Empties and re-attaches the stamp-type list of the edit page when a stamp
// is selected.
void RefreshStampList(SettingsContext* context);

// Applies the binding facts to the context's own item and dialog tables:
// notification masks, control flags, the preset option map, shared name
// keys, the two picture blocks, the summary lists and shared storage. Run once per context
// before its controls are bound.
void InitItemFlags(SettingsContext* context);

// The preset list's option map: {-1, 118}, {0, 119} ... {15, 134} and a
// zero row (18 rows).
const OptionMapEntry* GetPresetOptionMap();
// The tray status table; `count` gets its rows before the zero row.
const TrayStatusRow* GetTrayStatusTable(int* count);
// The process-wide picture blocks that InitItemFlags builds: the
// colour-adjust sample's (kind 1, 18 bytes) and the page preview's (kind
// 8, 30 bytes); null until a context with those controls has built them.
const uint8_t* GetColorAdjustPictureBlock();
const uint8_t* GetPagePreviewPictureBlock();

// Tray status painting modes: the paper name and its media, the paper name
// alone, the line's first text alone.
constexpr int kTrayPaintFull = 0;
constexpr int kTrayPaintNoMedia = 1;
constexpr int kTrayPaintTextOnly = 2;

// The feed icon of tray n: 6194 when the tray's orientation (item
// 10143 + n) is non-zero exactly when the machine feeds the long edge
// (item 235 is 1), else 6193; 0 for trays 29 to 31, which have none.
ULONG_PTR GetTrayFeedPicture(SettingsContext* context, int trayIndex);

// Paints a tray status line for WM_PAINT: its text, the tray's paper name,
// its feed icon and (mode 0) its media name. WM_ERASEBKGND posts WM_PAINT to
// the control instead. 1 when it painted or posted, else 0.
LRESULT PaintTrayStatus(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                        int trayIndex, int mode);
LRESULT PaintTrayStatusFull(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                            int trayIndex);
LRESULT PaintTrayStatusNoMedia(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                               int trayIndex);
LRESULT PaintTrayStatusTextOnly(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                                int trayIndex);
// Paints the tray line the control is, by the tray status table (mode 0).
// Without a control, WM_ERASEBKGND paints the first shown tray line of the
// dialog. 0 when nothing was painted.
LRESULT PaintTrayStatusControls(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message);
