// The TrueType substitution pages (feature module 6, pages 1009 and 4004):
// one row per installed TrueType family with the printer font that
// replaces it, the list of the printer's fonts, and the substitution table
// stored in the settings whenever a row changes. The family enumeration's
// callback also fills the font combos of the edit tab's dialogs.
#pragma once

#include <cstdint>

#include "win/gdi.h"
#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

constexpr uint16_t kDialogTrueType = 1009;
constexpr uint16_t kDialogUserTrueType = 4004;
constexpr uint16_t kControlTrueTypeRows = 2385;    // XPD_IDC_TTF_CHOICE_TTF
constexpr uint16_t kControlDeviceFonts = 2384;     // XPD_IDC_TTF_CHOICE_DEVICEFONT
constexpr uint16_t kControlTrueTypeFace = 2383;    // XPD_IDC_TTF_SELECT_TTF
constexpr uint16_t kControlUserTrueTypeFace = 2291;  // XPD_IDC_USER_TTF_SELECT_TTF
constexpr uint16_t kControlTrueTypeDefault = 2386; // XPD_IDC_TTF_BUTTON_DEFAULT

// A row of list 2385: the face padded to kRowFaceChars, " > ", then the
// printer font from kRowDeviceOffset. Only the first kRowFaceKeyChars
// characters count as the face.
constexpr int kRowFaceChars = 31;
constexpr int kRowDeviceOffset = 34;
constexpr int kRowFaceKeyChars = 32;
constexpr int kRowChars = 128;

// What the family enumeration fills: list 2385 gets substitution rows,
// any other control (a combo box) the bare faces.
struct FontFaceTarget {
  SettingsContext* context;
  const ControlRecord* control;
  WCHAR* row;  // kRowChars characters of work space
};

// The dialog slot of row 6: TrueTypePageHandler's answer for pages 1009
// and 4004, 0 for every other page.
LRESULT TrueTypeFontDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                               WPARAM wParam, LPARAM lParam, void* privateBlock);
// The pages' control messages: 1 handled, 0 not. A WM_COMMAND counts only
// when its sender is the control of the record.
LRESULT TrueTypePageHandler(SettingsContext* context, DialogRecord* page, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam);
// EnumFontFamiliesW's callback with a FontFaceTarget in lParam: adds each
// TrueType family whose name does not begin with "@"; always 1.
int CALLBACK AddFontFace(const LOGFONTW* font, const TEXTMETRICW* metric, DWORD fontType, LPARAM lParam);
// Builds the row text of `face` with `device` into `row` (kRowChars).
void BuildSubstitutionRow(const WCHAR* face, const WCHAR* device, WCHAR* row);
// Stores the rows of list `list` that name a printer font other than font
// 0 as the settings' substitution table. With no such row an empty table
// is stored, never the printer's. SetFontSubstitutionTable's answer; 0
// when memory runs out (the table in force is kept).
int SaveFontSubstitutions(SettingsContext* context, HWND list);
