// The common subclass procedure of the engine's controls and what goes
// with it: clickable pictures and printer-picture areas with the hand
// cursor, repeat buttons, arrow-key stepping and the key and paste filters
// of edits, the hint popup, the lock icon's procedure, context help of
// controls, and the small hit-test and drawing routines of the control
// types.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ConditionalAreaRow;
struct ControlRecord;
struct DialogRecord;
struct PictureAreaRow;
struct SettingsContext;

// Timer ids on the dialog (the hint) and on a repeat button (its loop).
constexpr UINT_PTR kHintTimerId = 1;
constexpr UINT_PTR kRepeatTimerId = 2;
constexpr UINT kHintDelayMs = 1000;
constexpr UINT kRepeatTickMs = 100;
// Ticks a held repeat button waits before it repeats.
constexpr int kRepeatDelayTicks = 3;
// The hint's background (light yellow) and its distance from the work
// area's right and bottom edges.
constexpr COLORREF kHintBackground = 0xD8FFFF;
constexpr int kHintRightMargin = 16;
constexpr int kHintBottomMargin = 12;
// The printer picture (front and rear view) and the tray and output combos
// whose choices its areas make.
constexpr uint16_t kControlPrinterPicture = 2067;
constexpr uint16_t kControlPrinterPictureRight = 3203;
constexpr uint16_t kControlTrayCombo = 2007;
constexpr uint16_t kControlOutputCombo = 2066;
// The lock icon's picture.
constexpr uint16_t kLockIconPicture = 7006;
// Module notification of a number edit stepped by an arrow key
// ({control, new value}).
constexpr uint32_t kNotifyArrowStep = 55;

// The subclass procedure of every control whose type names one: the
// control record is the window's user data, the context the dialog's
// DWLP_USER. Whatever it does not end goes to the control's saved window
// procedure.
LRESULT CALLBACK ItemControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// 1 when the number edit of `control` takes the character: digits,
// backspace, the language's decimal separator when the field shows
// decimals (a whole-number field takes none), and "-" while an adjustment
// item is edited. A paste into a number edit passes only when each of its
// characters would.
int IsNumberKeyAllowed(SettingsContext* context, const ControlRecord* control, WCHAR character);
// The procedure of the lock icons (a STATIC subclassed by
// AttachLockIconProc): it paints the lock picture, shows the hand cursor
// and explains the lock in a message box when clicked.
LRESULT CALLBACK PictureItemProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Subclasses a lock icon's STATIC window with PictureItemProc (the STATIC
// procedure is saved once for the process); the control record becomes the
// window's user data. Nothing for a null window.
void AttachLockIconProc(HWND window, ControlRecord* control);

// Makes the hint of the control at (x, y) in `window`'s client coordinates
// (`entry`: a list entry, -1 for the current selection), created hidden
// with timer 1 on `window`; no control hides a hint whose timer has fired.
// Nothing when the same control and key are hinted already.
void ShowItemHint(SettingsContext* context, ControlRecord* control, HWND window, int x, int y, int entry);
// ShowItemHint with entry -1.
void UpdateItemHint(SettingsContext* context, ControlRecord* control, HWND window, int x, int y);
// Removes the hint at once: its timer killed, its popup destroyed; the
// hinted window is repainted when the popup was showing.
void HideHintWindow(SettingsContext* context);
// Shows the hint popup without activating it and paints it (the hint
// timer's end when the pointer stayed).
void ShowHintWindow(SettingsContext* context);
// Paints the visible hint popup: light yellow, the text 2 pixels inside
// its border.
void PaintItemHint(SettingsContext* context);

// Context help of a control for WM_HELP or WM_CONTEXTMENU: WinHelp with the
// (control id, help id) pair, or the HTML Help topic of the help id.
void ShowItemContextHelp(HWND dialog, HWND control, UINT message);
// The dialog's WM_HELP and WM_CONTEXTMENU: WM_HELP and a WinHelp model's
// context menu go to ShowItemContextHelp; an HTML Help model's context menu
// offers What's This? for a shown control with a help id.
void ShowContextHelp(SettingsContext* context, DialogRecord* dialog, HWND window, UINT message, WPARAM wParam,
                     LPARAM lParam);

// The first row of a picture-area table whose gates hold and whose area
// (with its shifts) holds the point; its area in `area`. Null when none.
const PictureAreaRow* HitTestPictureArea(SettingsContext* context, RECT* area, POINT point,
                                         const PictureAreaRow* table);
// The same on the table whose rows also carry a condition list.
const ConditionalAreaRow* HitTestPictureAreaEx(SettingsContext* context, RECT* area, POINT point,
                                               const ConditionalAreaRow* table);
// Selects the first entry of combo `controlId` whose item data is `value`
// and runs the type's command handler as CBN_SELCHANGE: its answer; the
// entry count when no entry has the value; 0 without the control.
LRESULT SelectComboEntryByData(SettingsContext* context, DialogRecord* dialog, uint16_t controlId, uint32_t value);

// The DC to draw a control with: the paint DC while the control paints
// itself, else the window's DC clipped to its client area, which
// ReleaseItemDC gives back (the paint DC it leaves alone).
HDC GetItemDC(SettingsContext* context, HWND window);
void ReleaseItemDC(SettingsContext* context, HWND window, HDC dc);
// The text's extent; without text the font's average width and height.
void MeasureItemText(HDC dc, const WCHAR* text, SIZE* size);
// Fills the rectangle in the colour (brush and pen of it, deleted after).
void FillItemRect(HDC dc, const RECT* rect, COLORREF color);
// Draws a button-like frame (style low nibble 2: 3-D edge, raised or
// pressed; 4: arrow pictures), the frame text of the UI state when a
// window is given, and the focus rectangle; the text's width.
int DrawItemFrame(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HWND window, HDC dc,
                  const RECT* rect, uint32_t style, int pressed, int focused);

// HIWORD(wParam).
uint16_t GetNotifyCode(WPARAM wParam);
// 1 when a and b are the same window.
int IsSameWindow(void* ignored, HWND a, HWND b);
// The control's extra block when its first u16 word is `kind`; null else.
const void* GetItemExtraBlock(const ControlRecord* control, uint16_t kind);
// The font height as given (no scaling on this display).
int ScaleFontHeight(HDC dc, int height);
