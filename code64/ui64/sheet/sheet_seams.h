// Operations of the dialog engine whose own modules are still to come:
// each has its real declaration and the least behaviour the engine needs.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/gdi.h"

struct ControlRecord;
struct ControlType;
struct DialogRecord;
struct SettingsContext;

// ---- The control-type table.

// The control-type table and its row count. Empty until the control types
// exist; the rows given by SetControlTypeRows take its place.
const ControlType* GetControlTypeTable(int* count);
// Makes the table `count` rows of `rows` (kept, not copied); null puts the
// empty table back.
void SetControlTypeRows(const ControlType* rows, int count);

// ---- Refresh.

// Shows the dialog's controls from the item store; `full` also refreshes
// the controls that only change with the change word. Shows every control
// of the dialog that has a window (fetching a missing one with
// GetDlgItem); nothing while a refresh runs or a page is initialising.
void RefreshDialogItems(SettingsContext* context, DialogRecord* dialog, int full);
// Refreshes the controls that depend on a node after a value change of
// the given group kind. Does nothing yet.
void RefreshDependentItems(SettingsContext* context, DialogRecord* dialog, const uint8_t* node, int16_t groupKind);

// ---- Conflicts.

// Forgets the conflict whose message is open when a message ends it. Does
// nothing yet.
void ResetPendingConflict(SettingsContext* context, UINT message, WPARAM wParam, LPARAM lParam);
// Shows the rule's conflict message on the dialog and carries out the
// user's answer; the answer. Answers 0 and shows nothing yet.
int ShowConflictMessage(SettingsContext* context, const uint8_t* rule, HWND dialog);

// ---- Hint window, cursors and context help.

// Hides the hint popup and stops its timer. Does nothing yet.
void HideHintWindow(SettingsContext* context);
// Shows the hint popup of the hinted control without activating it and
// paints it. Does nothing yet.
void ShowHintWindow(SettingsContext* context);
// The context help of WM_CONTEXTMENU and WM_HELP on the dialog. Does
// nothing yet.
void ShowContextHelp(SettingsContext* context, DialogRecord* dialog, HWND window, UINT message, WPARAM wParam,
                     LPARAM lParam);

// ---- Engine commands and the sheet apply.

// The engine's own commands (What's This?, press OK, store and OK, store
// named and OK, OK, Cancel, Yes, No, Close, Help): the dialog procedure's
// answer. Do nothing yet and answer 0.
INT_PTR RunEngineCommand(SettingsContext* context, DialogRecord* dialog, HWND window, uint16_t command,
                         WPARAM wParam, LPARAM lParam);
// Adds the store button to the sheet that holds the page. Does nothing
// yet.
void SetupSheetExtraButton(SettingsContext* context, HWND sheet);
// PSN_APPLY on a page: the PSNRET_ answer for the sheet. Sets the OK flag
// and answers PSNRET_NOERROR.
LRESULT ApplySheetPage(SettingsContext* context, DialogRecord* dialog, HWND page);

// ---- Binding.

// Sets the engine's flags of every item at the first binding. Does
// nothing yet.
void InitItemFlags(SettingsContext* context);

// ---- Partners of the list and combo controls.

// Stores the value into the control's item and evaluates the item's rules;
// 1 when refused. Stores and answers 0 yet.
int ChangeItemValue(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, ULONG_PTR value);
// Evaluates the rules of the control's node, storing the value first when
// `store` is 1; 1 when refused. Stores when asked and answers 0 yet.
int ApplyItemValue(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, ULONG_PTR value,
                   int store);
// Shows the hint of the control's entry at (x, y) in the window's client
// coordinates. Only records the call yet.
void ShowItemHint(SettingsContext* context, ControlRecord* control, HWND window, int x, int y, int entry);
// Draws a picture into the window or, without one, into the rectangle of
// the paint DC; composes it into the DC at (x, y). Both draw nothing yet
// and only record the call.
int DrawPreview(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HWND window,
                const RECT* rect, uint16_t picture, uint32_t flags, int noTheme);
int ComposePreview(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HDC dc,
                   const RECT* rect, int x, int y, uint16_t picture, uint32_t flags, int noTheme);
// Draws the picture item's picture into the rectangle of the DC (or its
// own window). Draws nothing yet and only records the call.
int DrawPictureItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HDC dc,
                    const RECT* rect);
// The "Name" (kind 1) or "Comment" (kind 2) of the custom setting whose
// key is the list's text at `index`, into `buffer` of 1025 characters.
// Empty yet; answers 0.
int ReadPresetText(SettingsContext* context, ControlRecord* control, int index, int kind, WCHAR* buffer);

// The calls those seams took since the last ClearListSeamCalls, so that
// the callers' tests see what would have been shown.
struct ListSeamCalls {
  int hints;
  uint16_t hintControl;
  HWND hintWindow;
  int hintX, hintY, hintEntry;
  int pictures;  // DrawPreview and ComposePreview
  uint16_t lastPicture;
  uint32_t lastPictureFlags;
  RECT lastPictureRect;
  HDC lastPictureDc;  // the DC composed into, or the paint DC of DrawPreview
  int pictureItems;
  uint16_t lastPictureItem;
};
const ListSeamCalls& GetListSeamCalls();
void ClearListSeamCalls();
