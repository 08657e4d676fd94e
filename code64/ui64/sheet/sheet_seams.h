// Operations of the dialog engine whose own modules are still to come:
// each has its real declaration and the least behaviour the engine needs.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/user.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// ---- Hint window, cursors and context help.

// Hides the hint popup and stops its timer. Does nothing yet.
void HideHintWindow(SettingsContext* context);
// Shows the hint popup of the hinted control without activating it and
// paints it. Does nothing yet.
void ShowHintWindow(SettingsContext* context);
// The context help of WM_CONTEXTMENU and WM_HELP on the dialog. Does
// nothing yet.
void ShowContextHelp(SettingsContext* context, DialogRecord* dialog, HWND window, UINT message, WPARAM wParam,
                     LPARAM lParam);

// Context help of a control for WM_HELP or WM_CONTEXTMENU. Does nothing
// yet.
void ShowItemContextHelp(HWND dialog, HWND control, UINT message);
// HTML Help's command that opens a topic of the help file.
constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
// The topic path of a help context id in the help map; null until the
// help map exists.
const WCHAR* FindHelpTopic(uint16_t helpId);
// Calls HTML Help (window, help file, command, data): 0 until the HTML
// Help control is bound.
LRESULT CallHtmlHelp(HWND window, const WCHAR* helpFile, UINT command, ULONG_PTR data);

// ---- List and combo handlers.

// List boxes, combo boxes, owner-drawn lists and the icon list of custom
// settings. Do nothing yet and answer 0.
LRESULT FillComboItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void SelectComboItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void SelectOwnerComboItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleComboCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                           LPARAM lParam);
LRESULT DrawComboItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                      WPARAM wParam, LPARAM lParam);
LRESULT FillListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void SelectListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleListCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                          LPARAM lParam);
LRESULT FillOwnerListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT DrawOwnerListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam);
LRESULT DrawPlainListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam);
LRESULT FillIconListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleIconListCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                              LPARAM lParam);
LRESULT DrawIconListItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam);

// ---- Edit handlers.

// Edit boxes and numeric edits. Do nothing yet and answer 0.
LRESULT FillEditItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void UpdateEditItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleEditCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                          LPARAM lParam);
LRESULT FillNumberItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void UpdateNumberItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleNumberCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                            LPARAM lParam);
LRESULT HandleNumberMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam);

// ---- Scroll, slider, tab, tree handlers.

// Scroll bars, step bars, sliders, tab controls and the settings tree. Do
// nothing yet and answer 0.
LRESULT FillVerticalScrollItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void SelectVerticalScrollItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleVerticalScrollMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                                    UINT message, WPARAM wParam, LPARAM lParam);
LRESULT FillHorizontalScrollItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void SelectHorizontalScrollItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void SelectHorizontalScrollItemReversed(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleHorizontalScrollMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                                      UINT message, WPARAM wParam, LPARAM lParam);
LRESULT FillSliderItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void SelectSliderItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleSliderMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam);
LRESULT FillTabItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleTabMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam);
LRESULT FillTreeItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleTreeMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam);

// ---- Button, label, picture handlers.

// Check boxes, radio buttons, painted captions, labels and pictures. Do
// nothing yet and answer 0; the caption procedure passes every message
// to the control's saved procedure.
LRESULT ToggleCheckBoxItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                           WPARAM wParam, LPARAM lParam);
void SetCheckBoxItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleCheckBoxCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                              LPARAM lParam);
LRESULT SelectRadioItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                        WPARAM wParam, LPARAM lParam);
void CheckRadioItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleRadioCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                           LPARAM lParam);
LRESULT FillStatusCaptionItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT FillCaptionItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
LRESULT HandleCaptionCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                             LPARAM lParam);
LRESULT DrawCaptionItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                        WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK CaptionItemProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ShowItemText(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void ShowItemValueIcon(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
void InvalidateItemControl(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);

// ---- Item control procedure.

// The subclass procedure of every control type but the captions. Passes
// every message to the control's saved procedure (the record is the
// window's user data) until the item control procedure exists.
LRESULT CALLBACK ItemControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The control's extra block when its first u16 word is `kind`, else null.
const void* GetItemExtraBlock(const ControlRecord* control, uint16_t kind);

// ---- Pictures.

// Draws a picture (0: the sample bitmap; below 0x10000: a picture id;
// else a wide string naming a .bmp file or a named bitmap) into the
// control's window or, without one, into `rect` of the control's drawing
// DC. Draws nothing until the picture service exists.
void DrawPreview(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HWND window, const RECT* rect,
                 ULONG_PTR picture, uint32_t flags, int noTheme);
// Composes a picture into `rect` of the target DC at (x, y) by the drawing
// flags. Draws nothing until the picture service exists.
void ComposePreview(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HDC target,
                    const RECT* rect, int x, int y, ULONG_PTR picture, uint32_t flags, int noTheme);
