// The text controls of the data-described dialogs: the edit boxes (types
// 61 and 62), which edit a string item, and the numeric edit (63), which
// edits a number item and shows it with its decimals and unit text, in
// millimetres or inches where the item holds a length.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// The largest whole numbers of millimetres and of inches a length field
// takes: their length in 1/1200 inch stays below 2^31.
constexpr int32_t kMaxLengthMillimetres = 45455070;
constexpr int32_t kMaxLengthInches = 1789569;
// The text limit of an edit box whose control asks for a path-sized one.
constexpr int kPathTextLimit = 260;
// The digits a numeric edit without a Numeric record takes.
constexpr int kDefaultDigitLimit = 6;

// ---- Edit boxes (61, 62). Each reads and writes its item only when the
// item lives in the settings image; a multi-line box stores a line break
// as backslash-n and shows CR LF.

// Text limit (the String record's maximum length, 260 at most with the
// path-limit flag; else what the item's bytes hold) and, for a password
// display, the password character '*'. Nothing without a live item.
// Answers 0.
LRESULT FillEditItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// Shows the string item in the box, unless the box shows it already or
// the control has a refusal block.
void UpdateEditItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// EN_CHANGE and EN_UPDATE keep a change of the box's text in the item
// (1): of what was typed or pasted at the caret as much as the item's
// bytes hold (in the ANSI code page, a wide item's characters), in order,
// a character the code page cannot hold as the code page stores it ("?");
// the box then shows what the item holds with the caret right after what
// was kept, or, when nothing of it was kept, stays as it was.
// EN_KILLFOCUS trims blanks at both ends unless the control keeps them
// (0). The item's rules are not evaluated here. 0 for anything else.
LRESULT HandleEditCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                          LPARAM lParam);

// ---- The numeric edit (63). While a handler runs, the pending size item
// is set for items 702, 703 and 709, which alone take negative numbers.

// Text limit: the record's digit limit (6 without a record) plus the
// length of its unit text. Answers 0.
LRESULT FillNumberItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// Writes the item's number into the box in the item's format (length
// items in the user's unit, clamped to the shown range) when the box is
// empty or the item changed while the box has no focus, or when the text
// no longer shows the item's value.
void UpdateNumberItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// EN_CHANGE stores a typed number that differs from the item without
// evaluating the rules (1; 0 when nothing was stored); a length that does
// not fit its item has its last character taken back by a posted
// backspace. EN_UPDATE sets the text limit. 0 at once for a hidden
// control.
LRESULT HandleNumberCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                            LPARAM lParam);
// WM_KILLFOCUS: the typed number stored, the item's rules evaluated, on
// the free-size dialogs a length outside the shown range replaced by the
// nearer bound; the item is marked changed so the next refresh rewrites
// the text. Answers 0.
LRESULT HandleNumberMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam);

// The sheet's OK while a numeric edit of `dialog` still has the focus
// (no WM_KILLFOCUS came): a number typed outside the range becomes the
// nearer bound, which the field shows; the rules are not evaluated again.
void HoldFocusedNumberInRange(SettingsContext* context, DialogRecord* dialog);

// The decimals a numeric edit shows and takes: those of its scale (a
// length field's tenths of a millimetre or hundredths of an inch, else
// its Numeric record's scale); 0 for a whole-number field or one without
// a record.
int NumberFieldDecimals(SettingsContext* context, const ControlRecord* control);

// The number in `text` times `scale`: as many decimals as the scale has
// powers of ten are taken after the language's separator ("," in the
// European languages, else "."), missing ones count as 0, further ones
// are ignored; a "-" anywhere before the digits makes it negative; other
// characters are skipped. 0 for a text without digits or whose value
// does not fit in 32 bits.
int32_t ParseNumberText(const WCHAR* text, int32_t scale, SettingsContext* context);
