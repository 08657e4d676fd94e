// The cover, back cover, reverse cover, mark-sheet and chapter dialogs
// (feature module 4 of this DLL): their tray combos with the printer's
// default trays marked, the tray pictures, the chapter list drawn line by
// line, and the row's dialog, command and notification handlers, which
// add this DLL's commands and notifications to the library's chapter
// module.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/user.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// Pages of the family.
constexpr uint16_t kDialogCover = 1030;
constexpr uint16_t kDialogBackCover = 1031;
constexpr uint16_t kDialogMark = 1043;
constexpr uint16_t kDialogReverseCover = 4014;
constexpr uint16_t kDialogCoverMark = 1042;
constexpr uint16_t kDialogChapter = 1044;

// Module commands of the chapter dialog's buttons.
constexpr uint16_t kEventChapterAdd = 300;
constexpr uint16_t kEventChapterDelete = 301;
constexpr uint16_t kEventChapterDeleteAll = 302;

// Marker strings shown after a tray: the cover's default tray, the mark
// sheets', the reverse cover's, default chapter trays 1-3, and the one
// used instead of those while the print-notification module is loaded.
constexpr uint16_t kMarkerCoverTray = 916;
constexpr uint16_t kMarkerMarkTray = 911;
constexpr uint16_t kMarkerReverseCoverTray = 919;
constexpr uint16_t kMarkerChapterTray1 = 912;
constexpr uint16_t kMarkerChapterTray2 = 913;
constexpr uint16_t kMarkerChapterTray3 = 914;
constexpr uint16_t kMarkerNotifiedTray = 921;

// The row's dialog handler: the cover pages (1030, 1031, 1043, 4014) to
// CoverDialogProc, the cover/mark tab and the chapter dialog (1042, 1044)
// to ChapterPageProc, others 0.
LRESULT ChapterDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam, void* privateBlock);
// Tray combos filled with their markers; tray pictures painted. Non-zero
// when handled.
LRESULT CoverDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                        WPARAM wParam, LPARAM lParam);
// The chapter list controls, the page text, the chapter tray combo, the
// tray pictures and the chapters switch. Non-zero when handled.
LRESULT ChapterPageProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                        WPARAM wParam, LPARAM lParam);

// Fills a tray combo from the allowed options of its item, each text
// followed by three blanks and the marker the control's rule gives for
// the option (cover, back cover, mark and reverse cover combos: their
// dialog's default tray when the printer reported it; the chapter tray
// combo: the default chapter trays and the tray kinds marked like them),
// the option code as item data; then selects the item's option.
void FillChapterTrayCombo(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// The marker string id for an option of a tray combo; 0 for none.
uint16_t TrayComboMarker(SettingsContext* context, uint16_t controlId, uint16_t optionCode, ULONG_PTR storedValue);

// Draws one line of the chapter list (an owner-drawn draw or select
// action): line number, page or range, kind, tray and print mode in
// columns at W x 24, 50, 142 and 246 / 320 (W the left plus the right of
// the line's rectangle). 1 when drawn.
LRESULT DrawChapterLine(SettingsContext* context, DialogRecord* dialog, const DRAWITEMSTRUCT* item);
// The column starts of a line whose rectangle is `rect`.
void ChapterLineColumns(const RECT& rect, LONG columns[4]);

// This DLL's command and notification handlers of row 4: the chapter
// dialog's add and delete commands (300-302) and notifications 1-3 and
// 25-27 here; everything else to the library's chapter module.
int32_t InterfaceChapterModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock);
int32_t InterfaceChapterModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);
