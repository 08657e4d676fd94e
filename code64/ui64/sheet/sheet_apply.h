// What a property sheet of this DLL does when it is applied: the values of
// the job-control DLL (user code, authentication and job values) are sent,
// the settings reach the DEVMODE (the caller's output DEVMODE or the
// printer's own) and the printer data, and the sheet's host is told the
// result. The sheet's kind, the request's fMode, the caller's DEVMODEs and
// the host's callback are the work area's. Every function answers 1: the
// failures of the steps it calls (spooler, job-control DLL, printer data)
// are not passed on, and for a user who may not write the printer data the
// DEVMODE is the result.
#pragma once

#include <cstdint>

#include "win/spool.h"

struct SettingsContext;

// Kinds of sheet.
constexpr uint16_t kSheetKindDocument = 1;
constexpr uint16_t kSheetKindDevice = 2;
// The device sheet's network-key field.
constexpr uint16_t kDeviceAuthDialogId = 4019;
constexpr uint16_t kNetworkKeyControlId = 2988;

// Whether the sheet is a device sheet opened without the right to change
// the printer: it is shown read-only (every control greyed) and its OK
// writes nothing. False without a context or work area.
bool IsReadOnlySheet(const SettingsContext* context);
// The dialog engine's step when a sheet applies: ApplyDeviceSettings, the
// settings snapshot renewed, the job-control values received back, the
// present-UI mode kept; then the host told (a device sheet also updates
// the printer's directory entry; a document sheet tells its host only
// for DM_UPDATE or DM_COPY). ApplyDeviceSettings's answer.
int CommitDeviceSettings(SettingsContext* context);
// Device sheet: the network key sent in secure mode (else the key and its
// field emptied and the empty key sent), secure mode off with
// authentication off, the preset refresh after a package install, the
// DEVMODE and font tables saved. Document sheet: the custom setting handed
// back settled (SettleHandedBackPreset), the user values sent and the user
// code read back, the DEVMODE updated and saved.
int ApplyDeviceSettings(SettingsContext* context);
// The custom setting the document sheet's OK hands back: the current one
// found again by its file and name (SettleCurrentPreset), so that
// xdmPresetNo names its place now however other programs changed the
// list while the sheet was open; one found gone since it was chosen is
// said so (message 10026) and none stays current. Nothing without a
// context.
void SettleHandedBackPreset(SettingsContext* context);
// The device sheet's network key settled with the job-control DLL: sent
// when secure mode holds one, else emptied (item, text buffer and the
// sheet's field) and sent empty; secure mode off while authentication is
// off. Nothing without a context.
void SettleDeviceNetworkKey(SettingsContext* context);
// SaveDevmodeAndFonts with mode 3, its printer-data writes and the
// printer options' set (SavePrinterOptionSet) in one hold of the library's
// cross-process mutex: 1.
int SaveDeviceSettings(SettingsContext* context);
// The items into the DEVMODE fields of the image in `mode`, then the font
// tables into printer data: 1.
int SaveDevmodeAndFonts(SettingsContext* context, uint32_t mode);
// UpdateDevmodeAndSave with mode 3, for the document sheet's DM_UPDATE or
// DM_COPY: 1.
int RefreshDevmodeFromItems(SettingsContext* context);
// The items into the DEVMODE fields in `mode`, then
// SaveStoredItemsAfterOutput: 1.
int UpdateDevmodeAndSave(SettingsContext* context, uint32_t mode);
// CompleteDevmodeOutput, then the changed stored items into printer data:
// 1.
int SaveStoredItemsAfterOutput(SettingsContext* context);
// For DM_COPY (or a DEVMODE request with the caller's flags) the image is
// copied into the caller's output DEVMODE, whose collate field follows
// the sort switch unless the caller chose collation itself; for DM_UPDATE
// the image's own collate field follows it. Without either mode nothing.
// DM_COPY also builds the capability block. 1. The settings services'
// list calls it BuildCompactSettings.
int CompleteDevmodeOutput(SettingsContext* context);
// The collate field of the output DEVMODE of a DM_COPY request, by
// whether collation can be chosen: a caller that set DM_COLLATE in its
// input keeps what was copied (on Windows 2000 before service pack 4
// always, elsewhere unless xdmCallSrc is 1); otherwise DM_COLLATE is set
// and dmCollate follows the sort switch (xdmFuncSelectSort). Without
// choices DM_COLLATE is cleared and dmCollate is 0. A missing input chose
// nothing.
void SetOutputCollate(SettingsContext* context, DEVMODEW* output, const DEVMODEW* input, bool sortChoices);

// Kinds of RefreshPresetsAfterPackInstall: the document sheet opens, the
// device sheet is applied, the device sheet opens.
constexpr int kPresetRefreshDocumentSheet = 0;
constexpr int kPresetRefreshDeviceApply = 1;
constexpr int kPresetRefreshDeviceSheet = 2;

// Message id of the UI resource DLL.
constexpr uint16_t kMessagePresetsRefreshed = 7004;
// The sub-dialog the document sheet offers before the preset refresh.
constexpr uint16_t kPresetRefreshDialogId = 1011;

// The one-time rebuild of the preset list after a package install (kinds
// above): nothing once PresetRefresh is set; the document sheet first
// offers the user its sub-dialog, the device sheet tells the user
// (message 7004); on a terminal server only the applied device sheet
// refreshes, silently. PresetRefresh is recorded. 1.
int RefreshPresetsAfterPackInstall(SettingsContext* context, int kind);
