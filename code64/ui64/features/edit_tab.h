// The edit tab and its dialogs (feature module 1): the stamp list with its
// new, change and delete buttons and the three stamp dialogs, the font
// combos of the text stamp, header/footer and copy-protection dialogs, the
// margin and header/footer dialog (also the perfect-binding page), and the
// stamp and copy-protection samples painted over the page pictures.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

constexpr uint16_t kDialogEdit = 1003;           // XPD_IDD_EDIT
constexpr uint16_t kDialogStampText = 1022;      // XPD_IDD_DIALOG_STAMP_CHAR
constexpr uint16_t kDialogStampImage = 1023;     // XPD_IDD_DIALOG_STAMP_IMAGE
constexpr uint16_t kDialogMargin = 1024;         // XPD_IDD_DIALOG_MARGIN
constexpr uint16_t kDialogOverlay = 1037;        // XPD_IDD_DIALOG_OVERLAY
constexpr uint16_t kDialogCopyProtect = 4017;    // XPD_IDD_DIALOG_ILLEGALCOPY_PROTECT

// The most stamp entries, and the built-in ones (0 to kBuiltInStamps - 1)
// that are never deleted.
constexpr int kMaxStampEntries = 32;
constexpr int kBuiltInStamps = 5;

// The dialog slot of row 1: the margin handler for page 1024 (the general
// module hands it the controls of page 4035), the stamp handler for pages 1003, 1022, 1023 and 1037, the
// copy-protection handler for the controls of page 4017; 0 elsewhere.
LRESULT EditDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                       WPARAM wParam, LPARAM lParam, void* privateBlock);
// The notify slot of row 1: event 3 greys Delete on a built-in entry and
// the New buttons at kMaxStampEntries entries; event 7 paints the stamp
// and copy-protection samples. 1 for those, else 0.
int32_t EditNotify(SettingsContext* context, uint32_t event, void* data, void* privateBlock);
// The margin and header/footer dialog and the perfect-binding page: 1
// handled, 0 not. Without model function 6 the page's WM_INITDIALOG folds
// away the settings that model lacks.
LRESULT MarginDialogProc(SettingsContext* context, DialogRecord* page, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam);

// Fills `combo` with the installed TrueType families and selects the face
// of text item `itemId`; a face no longer installed gives way to the
// default face, else to the first entry, and the item is rewritten.
void FillFontCombo(SettingsContext* context, DialogRecord* page, ControlRecord* combo, uint16_t itemId);
// Takes the combo's selection into its item (the index) and `itemId` (the
// face).
void SelectFontFromCombo(SettingsContext* context, DialogRecord* page, ControlRecord* combo, uint16_t itemId);
// After a Default button: selects the face the locks keep, else the
// default face, in combo `comboId` of the page. Nothing when the combo is
// not on the page.
void ResetFontCombo(SettingsContext* context, DialogRecord* page, ControlRecord* control, uint16_t itemId,
                    uint16_t comboId);
// Converts both corners of a screen rectangle to `window`'s client
// coordinates.
void ScreenRectToClient(HWND window, RECT* rect);
