// The steps the property sheets and the document-properties request share
// when they open a context: the stored-settings check, the call-source and
// system-kind flags, the status items a caller's DEVMODE must not change,
// COM for the HTML Help of older systems, and one property page per dialog
// of a sheet.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Dialog flags that put a dialog on a sheet.
constexpr uint16_t kDialogOnDocumentSheet = 0x1;
constexpr uint16_t kDialogOnDeviceSheet = 0x2;

// The stored-settings check of a newly opened context: an image whose
// dmSize + dmDriverExtra is not the full DEVMODE, or of another model, or
// of this model but not convertible, is replaced by the defaults with the
// stored items loaded again; one of this model and an older minor version
// is upgraded. An image of this model and version stays. Nothing without
// an image.
void CheckStoredSettings(SettingsContext* context);

// Call source (xdmCallSrc) and system kind (xdmOSKind) of a document
// request: on Windows 2000 before service pack 4 the call counts as the
// driver's own; elsewhere only with DM_USER_DEFAULT, and not on service
// pack 4 outside the shell.
void SetCallSourceAndSystemKind(SettingsContext* context, uint32_t fMode);
// The system kind alone: NT 5 on Windows 2000 or later, else NT 4.
void SetSystemKind(SettingsContext* context);

// The status items a caller's DEVMODE never changes: whether the
// companion tools are installed (738, 726) and whether a user code was
// got (737, with 740 beside it).
struct KeptStatusItems {
  bool batchMergerInstalled;
  bool previewInstalled;
  bool userCodeGot;
};
// Sets items 738 and 726 by the companion tools installed and records
// them with item 737 as it stands.
KeptStatusItems SetCompanionToolFlags(SettingsContext* context);
// After a merge: 738 and 726 as recorded; 737 and 740 both set when a
// user code was got, else both cleared.
void RestoreKeptStatusItems(SettingsContext* context, const KeptStatusItems& kept);

// Whether a sheet of this context initialises COM for its help: a model
// whose help is HTML Help on a system older than Windows Vista.
bool SheetNeedsCom(const SettingsContext* context);
// CoInitialize for the context once, remembered on success (1); 0 when it
// failed or there is no context. A context that holds one answers 1.
int InitComForContext(SettingsContext* context);
// CoUninitialize when the context holds an initialisation, which it then
// no longer does.
void UninitComForContext(SettingsContext* context);

// Adds a page to the open sheet (the work area's compstui callback and
// handle) for every dialog of the context's table whose flags carry
// `sheetBit` and whose name key the description does not report
// constrained, in table order: the dialog's template in the UI resource
// DLL, ItemPageProc with the context, PSP_HASHELP. Clears the sheet's OK
// flag and first page id first. The number of pages the sheet took; 0
// without a context, work area, callback or sheet handle. A page the sheet
// refuses is destroyed again.
int AddPropertyPages(SettingsContext* context, uint16_t sheetBit);
