// DevQueryPrintEx's handler: may a job with this DEVMODE print on the
// printer, with the paper-form check of the job's form against the
// spooler's forms and the model's papers.
#pragma once

#include <cstdint>

#include "win/driver_ui.h"
#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;

// The spooler's request: FALSE for a null request; TRUE without a DEVMODE
// or when the per-user install check does not answer 1 (no context
// opened); otherwise the job's DEVMODE is merged into a context of the
// printer (FALSE when none opens or the merge fails) and the paper-form
// check runs on it. The check's verdict does not refuse the job: TRUE.
BOOL HandleDevQueryPrintEx(DEVQUERYPRINT_INFO* info);

// The form of a job: a copy of the spooler's FORM_INFO_1 whose pName
// points at the record's own copy of the name.
struct ResolvedForm {
  FORM_INFO_1W form;
  WCHAR name[CCHFORMNAME];
};

// Answers of ResolveJobForm.
constexpr int kFormFound = 0;
constexpr int kFormCustomSize = 1;
constexpr int kFormNone = 2;

// The printer's forms (EnumFormsW level 1) in a new block the caller frees
// with FreeMem; `count` gets their number. Null when the spooler cannot
// answer or memory runs out.
FORM_INFO_1W* EnumPrinterForms(HANDLE printer, DWORD* count);
// The first form whose size differs from `width` x `length` (thousandths
// of a millimetre) by at most 1,000 in both directions; -1 when none.
int FindFormBySize(const FORM_INFO_1W* forms, DWORD count, int32_t width, int32_t length);
// The job's form among the printer's forms, by the first rule the DEVMODE
// allows: its paper width and length (0.1 mm, both fields and values
// positive; no form within 1 mm makes a custom form of that size:
// kFormCustomSize), its paper size as a form's 1-based index, its form
// name. A found form is copied into `resolved` and written back into the
// DEVMODE (paper width and length, paper size as its index, form name and
// DM_FORMNAME): kFormFound. kFormNone when the printer has no forms, no
// rule finds one, or the DEVMODE is too short to carry a form name.
int ResolveJobForm(HANDLE printer, DEVMODEW* devmode, ResolvedForm* resolved);
// Whether the model can print the form: a user or printer form passes; a
// built-in one fails when `strict` is set and it is a printer's form too,
// else passes when a paper of the model's paper list matches its size
// within 1 thousandth of a millimetre or holds it (the paper nearest in
// size among those at least as large). FALSE without a paper list.
BOOL IsFormSupported(const ResolvedForm* resolved, void* reserved, int strict, SettingsContext* context);
// The printer's own entry of a form by name. No such entries are kept:
// always null.
const void* FindFormEntry(const WCHAR* formName, SettingsContext* context);
// The check's verdict for a job whose form resolved with `answer`, against
// the merged settings' paper source: TRUE when the form would print.
BOOL CheckJobForm(SettingsContext* context, int answer, const ResolvedForm* resolved);
