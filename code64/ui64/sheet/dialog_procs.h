// The dialog procedure of every data-described dialog of the interface DLL
// and the procedure of every property page, with the engine's private
// messages and command ids, page fitting, hit-testing of controls and the
// list-cell sizes.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct ListCellSizeRow;
struct SettingsContext;

// Private messages and command ids of the dialog engine.
constexpr UINT UM_SHOWCONFLICT = 32769;     // posted: wParam MakeConflictPost's, lParam rule
constexpr UINT UM_REPEATCLICK = 32770;      // posted to a repeat button
constexpr uint16_t IDC_PRESSOK = 32771;     // command: press the sheet's OK button
constexpr UINT UM_PRESETSELECTED = 32772;   // posted: wParam the custom setting's index
constexpr UINT UM_FITPAGE = 32774;          // posted: fit the page and finish its start
constexpr UINT UM_CONFLICTREFUSED = 32775;  // dialog event: wParam message id
constexpr uint16_t IDC_SAVEANDOK = 11111;   // command: store the custom setting, then OK
constexpr uint16_t IDC_SAVENAMEDANDOK = 22222;
constexpr uint16_t IDM_WHATSTHIS = 20004;  // menu command: context help

// Control flags read by the engine.
constexpr uint32_t kControlActsAsStore = 0x2000000;
constexpr uint32_t kControlHiddenFunctions = 0x20000000;
// Module notification of the hidden-functions gesture, with {dialog,
// control}.
constexpr uint32_t kNotifyHiddenFunctions = 14;

// Dialog procedure of every engine dialog; WM_INITDIALOG's lParam is the
// settings context, whose current dialog id names the dialog record.
INT_PTR CALLBACK ItemDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Property-page procedure; WM_INITDIALOG's lParam is the PROPSHEETPAGEW
// whose lParam is the context and whose template id is the dialog id.
INT_PTR CALLBACK ItemPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Fits the page's children into its client area less 3 pixels (scaled
// down when they reach past it), shows its children that are no control
// of the dialog, enables the page, ends its initialisation, clears the
// change states and refreshes the dialog fully.
void FitPageChildren(SettingsContext* context, HWND page);
// The control of the dialog whose window holds the screen point (left and
// top edges in, right and bottom out) and that is shown; the later record
// wins. Null when none.
ControlRecord* FindItemAtPoint(DialogRecord* dialog, int x, int y);
// The list-cell table's first row for the control id; null when none.
const ListCellSizeRow* FindListCellSize(uint16_t controlId);
