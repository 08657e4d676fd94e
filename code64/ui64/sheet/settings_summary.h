// The settings summary: the read-only text that lists the current settings
// on the summary, limitation-status, version and custom-settings pages,
// built from the summary list attached to the page's control and filtered
// by the builder's tables; and feature module 7, whose dialog slot paints
// the summary page.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// One line of a summary: the caption's string id, and up to two items.
// With A not 0, A's option code decides: 1 shows B (when B is not 0),
// anything else shows A. With A = 0, B is shown. A = B = 0 is a heading.
struct SummaryRow {
  uint16_t label;
  uint16_t itemA;
  uint16_t itemB;
};

// One summary list of the sample's pages and the control that shows it.
struct SummaryListEntry {
  uint16_t dialogId;
  uint16_t controlId;
  uint16_t rowCount;
  const SummaryRow* rows;
};
// The four summary lists (status page 1020, version page 4027, maintenance
// page 1007, limitation status page 4032); `count` gets their number. The
// table is constant and owned by the DLL.
const SummaryListEntry* GetSummaryLists(int* count);

// The summary block a control carries as its extra block (kind 4, the
// kind of the list and edit controls' block): the row count and the rows.
struct SummaryListBlock {
  uint16_t kind;
  uint16_t rowCount;
  uint32_t refusalFlag;  // always 0: a summary refuses nothing
  const SummaryRow* rows;
};
static_assert(sizeof(SummaryListBlock) == 16);

// The process-wide summary block of the list shown by that control of that
// dialog; null when no list belongs there. A control's extra block points
// at it; nobody writes it.
SummaryListBlock* GetSummaryListBlock(uint16_t dialogId, uint16_t controlId);
// Points the extra block of each summary control of the context's dialogs
// at its list's process-wide block. Run once per context with the other
// binding facts, before the controls are bound.
void AttachSummaryLists(SettingsContext* context);
// The summary rows the control carries: their count, with `rows` set; 0
// (rows null) when the control's extra block is not one of the summary
// blocks.
int GetControlSummaryRows(const ControlRecord* control, const SummaryRow** rows);

// Characters of the text buffers: with a summary list, and without one.
constexpr int kSummaryTextChars = 10240;
constexpr int kPlainTextChars = 1025;
// A separator that leaves fewer free characters than this ends the list
// with the etc mark.
constexpr int kSummaryReserveChars = 256;
// The mark that ends a list cut short.
inline constexpr char16_t kSummaryEtcMark[] = u"\u30fb\u30fb\u30fb\u30fb\u30fbetc";

// The filtered lines of `count` summary rows into `text` of `capacity`
// characters (at least kSummaryReserveChars + 1), terminated: the text a
// summary control shows, before any backslash-n is expanded. Answers its
// length; -1 for a bad argument or when memory runs out (`text` is then
// empty when it could be written).
int BuildSummaryText(SettingsContext* context, const SummaryRow* rows, int count, WCHAR* text, int capacity);

// Builds the control's text and sets it into the control's window when it
// differs from the window's text: the summary list's lines, filtered; a
// control without a list shows its data-block item as text (else keeps its
// own text). With ES_MULTILINE each backslash-n becomes a line break.
// Nothing without a control or window, or when memory runs out (the
// control keeps its text).
void BuildSettingsSummary(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);

// WM_PAINT of the summary page's list control (2248) builds its text.
// Always 0, so that the control paints as usual.
LRESULT PaintStatusSummary(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                           WPARAM wParam);
// The dialog slot of feature module 7: the summary page's messages go to
// PaintStatusSummary. Always 0: the module never consumes a message.
LRESULT StatusDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam, void* privateBlock);
