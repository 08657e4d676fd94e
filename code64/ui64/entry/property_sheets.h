// The two property-sheet callbacks the common property sheet UI calls: the
// document sheet (printing preferences, also the spooler's request without
// a user interface) and the device sheet (printer properties). Each keeps
// its settings context in the callback's UserData from INIT to DESTROY;
// INIT opens it, merges the caller's DEVMODE and adds one page per dialog
// of the sheet; DESTROY settles the job-control values, writes the
// settings back when the sheet closed with OK, reports the result through
// CPSFUNC_SET_RESULT and closes the context.
#pragma once

#include "win/compstui.h"
#include "win/types.h"

// The icon compstui shows for the driver's sheets.
constexpr ULONG_PTR kSheetIconId = 64082;

// DrvDocumentPropertySheets. lParamInit of the info (or, without an info,
// the LPARAM) is the DOCUMENTPROPERTYHEADER; without an info the call is
// the request without a user interface (ApplyDocumentDevmodeNoPrompt).
// Answers 1 for a reason handled, -1 for a missing header, a refused
// install check, a context that cannot be opened or prepared, a reason
// before INIT and GET_ICON.
LONG HandleDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
// DrvDevicePropertySheets. lParamInit of the info is the
// DEVICEPROPERTYHEADER; every reason once the context is known asks the
// spooler to update the printer's directory entry. Answers as the
// document sheet.
LONG HandleDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
