// Sub-dialogs of the dialog engine: a dialog record opened from an engine
// dialog as a file dialog, a property sheet of sub-pages or a modal dialog,
// always inside a settings snapshot (Cancel gives every setting back, OK
// keeps them and refreshes the owner page), with the save or load of a
// chosen settings file; the hook of the file dialogs; the in-use check of
// a settings file.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Kinds of OpenItemDialog: one dialog, or the sheet of the dialogs whose
// flags share a bit with the kind (0x10 to 0x80).
constexpr int kItemDialogSingle = 4;
constexpr int kItemDialogSubPages = 16;

// Module notifications sent when a sub-dialog ends, with the record of the
// dialog that was active last: its settings given back, or kept.
constexpr uint32_t kNotifySubDialogDropped = 34;
constexpr uint32_t kNotifySubDialogKept = 35;

// Opens dialog `dialogId` of the context from the engine dialog `owner`
// (null: none) and answers its result: a file dialog's (for a settings-file
// save the answer of the file's write), PropertySheetW's for a sheet, the
// EndDialog code of a modal dialog (IDOK, IDCANCEL, ...); 0 when the
// context has no such record (settings and current dialog put back); -1
// when the UI resource DLL does not load (nothing shown).
int OpenItemDialog(SettingsContext* context, int kind, uint16_t dialogId, HWND owner);

// Hook of the file dialogs: confirms the Explorer-style dialogs at
// CDN_FILEOK and serves the classic spool-folder dialog (reset button,
// all-printers switch, the folder stored when OK comes with an empty name).
UINT_PTR CALLBACK SettingsFileDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// 1 when `file` is the settings file of a custom setting or of a quality
// set of the printer, else 0. Marks each listed file "USED" = "1" in
// section "TPLX" while it asks, and every mark reads "0" afterwards.
int IsSettingsFileInUse(SettingsContext* context, const WCHAR* file);
