// Rules for the public DEVMODE fields: each validity function asks the
// description first and falls back to a fixed rule when the description
// cannot answer; the fixed rules themselves; and the small paper, stamp
// and macro questions of the DEVMODE code.
#pragma once

#include <cstdint>

#include "files/settings_lists.h"
#include "items/paper_values.h"
#include "win/types.h"

struct SettingsContext;

// The output paper that follows the source paper.
constexpr uint32_t kPaperSameAsSource = 1024;

// ---- Validity of the public fields: 1 valid, 0 not. The values of items
// 7, 8, 13, 14, 15, 16 and 18 are taken as signed 16-bit numbers.
int IsDefaultSourceValid(ULONG_PTR value, SettingsContext* context);
// Asks through ValidateSelectableValue, which may repair item 7.
int IsOrientationValid(ULONG_PTR value, SettingsContext* context);
// Only the description's answer 1 is valid; there is no fixed rule.
int IsPaperSizeValid(ULONG_PTR value, SettingsContext* context);
int IsPrintQualityValid(ULONG_PTR value, SettingsContext* context);
int IsDmDuplexValid(ULONG_PTR value, SettingsContext* context);
int IsColorValid(ULONG_PTR value, SettingsContext* context);
int IsTTOptionValid(ULONG_PTR value, SettingsContext* context);
int IsIcmMethodValid(ULONG_PTR value, SettingsContext* context);
int IsIcmIntentValid(ULONG_PTR value, SettingsContext* context);
int IsMediaTypeValid(ULONG_PTR value, SettingsContext* context);
int IsDitherTypeValid(ULONG_PTR value, SettingsContext* context);

// ---- The fixed rules: 1 valid, 0 not; the context is not read.
// 1-15 or item 13's static list.
int IsDefaultSourceBuiltIn(ULONG_PTR value, SettingsContext* context);
// 1 or 2.
int IsOrientationBuiltIn(ULONG_PTR value, SettingsContext* context);
// 1-118 or item 8's static list (used by the output-paper fix-up only).
int IsPaperSizeBuiltIn(ULONG_PTR value, SettingsContext* context);
// Item 14's static list.
int IsPrintQualityBuiltIn(ULONG_PTR value, SettingsContext* context);
// 1-3.
int IsDuplexBuiltIn(ULONG_PTR value, SettingsContext* context);
// 1-4.
int IsTTOptionBuiltIn(ULONG_PTR value, SettingsContext* context);
// 1-4 or item 27's static list; 1-2 or item 28's; 1-3 or item 29's;
// 1-4, 10 or item 30's.
int IsIcmMethodBuiltIn(ULONG_PTR value, SettingsContext* context);
int IsIcmIntentBuiltIn(ULONG_PTR value, SettingsContext* context);
int IsMediaTypeBuiltIn(ULONG_PTR value, SettingsContext* context);
int IsDitherTypeBuiltIn(ULONG_PTR value, SettingsContext* context);
// Every value.
int IsAnyValueValid(ULONG_PTR value, SettingsContext* context);
// The DMRES codes -4 to -1.
int IsDmresValue(ULONG_PTR value);

// ---- Papers, stamps and macros.
// The paper predicates (IsSameAsSourcePaper, IsUserOrSpecialPaper) are in
// items/paper_values.h; the user paper slot, stamp and macro questions of
// the current items in files/settings_lists.h.
