// The public DEVMODE fields checked against the model, or reset to the
// model's defaults, when settings are built.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Kinds of SyncPublicDevmode: 1 checks every field, 2 first rebuilds the
// item and document defaults and then checks, any other resets.
constexpr uint32_t kSyncCheck = 1;
constexpr uint32_t kSyncRebuildAndCheck = 2;

// Checks (kind 1 or 2) or resets the public fields of the context's image
// `image`.
void SyncPublicDevmode(BYTE* image, uint32_t kind, SettingsContext* context);
// One check per DEVMODEW field in field order; a field that fails its check
// gets its model default.
void ValidateDevmodeFields(uint32_t kind, SettingsContext* context);
// Every public field to the model's default, in field order; the device
// name and the ICC fields are left as they are.
void ResetDevmodeFields(BYTE* image, SettingsContext* context);
// Makes dmFormName name the form of dmPaperSize: the printer's form list
// numbers its built-in forms so that form n is paper size n. A paper with
// a built-in form gets that form's name and DM_FORMNAME; any other paper
// keeps the name and loses DM_FORMNAME. Returns 1 when a form named the
// paper, 0 otherwise (no printer, no form list, no memory: nothing changed).
int MatchFormNameToPaper(SettingsContext* context);
