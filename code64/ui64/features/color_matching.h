// Feature module 2 of this DLL: colour matching and the colour quality of
// the user quality pages. The colour-matching list (dialog 4010) with the
// user's stored entries, the add and change dialogs (4011, 4012) whose
// profile file is chosen in an open dialog that accepts only printer
// profiles of the model's colour-management module, the object-kind table
// whose controls are rebound to the whole-page, text, line-art or image
// items, and the module's commands. The print-quality tab's user quality
// sets are features/user_quality.*.
#pragma once

#include <cstdint>

#include "ui64/sheet/profile_dialog.h"
#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// Message of the module: the list holds "CmmMax" entries already.
constexpr uint16_t kMessageCmmFull = 10079;

// The rebinding codes of the object-kind table (text, line art, image,
// whole page) and the refreshes that run them.
constexpr uint16_t kEventBindText = 101;
constexpr uint16_t kEventBindLine = 102;
constexpr uint16_t kEventBindImage = 103;
constexpr uint16_t kEventBindPage = 107;
constexpr uint16_t kEventAdjustObject = 109;

// Selects stored entry n in the colour-matching list's item: 200 + n when
// n is a stored entry, else the item data of the list's first line. This
// DLL's form of the library's operation.
void InterfaceSelectCmmEntry(SettingsContext* context, int n);

// The dialog slot of row 2: the colour-matching list (also filled so on
// page 1021), the add and change dialogs, pages 1021, 1033 and 4024, the measuring of list 2134 and page
// 1006 (UserQualityPageProc). 1 when handled, else 0.
LRESULT ColorMatchDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                             WPARAM wParam, LPARAM lParam, void* privateBlock);
// This DLL's event slot of row 2: codes 100-124, 308, 310, 311 and 325
// answer 1 (111-124 as the library's commands, 111 with its message),
// others 0.
int32_t InterfaceColorMatchModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock);
