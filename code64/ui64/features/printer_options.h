// The printer-options page of the device sheet (feature module 5, page
// 1011): the installable options switched on and off with a click, where
// switching one on switches related ones off, and the list of paper trays
// with the paper size, media type, feed orientation and lock of each,
// edited through the controls below the list.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct InstallableOptionRow;
struct SettingsContext;

constexpr uint16_t kDialogPrinterOptions = 1011;

// What ApplyOptionGroups asks of the page.
constexpr uint32_t kOptionRefillTrays = 0x1;
constexpr uint32_t kOptionRepaintList = 0x2;

// The dialog slot of row 5: OptionsPageHandler's answer for page 1011, 0
// for every other page. A list view's WM_NOTIFY, which reaches the dialog
// events without a control, is passed on with the record of its sender.
LRESULT OptionsDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam, void* privateBlock);
// The page's control messages: 1 handled, 0 not. Only control messages are
// served; a WM_COMMAND or WM_NOTIFY counts only when its sender is the
// control of the record.
LRESULT OptionsPageHandler(SettingsContext* context, DialogRecord* page, ControlRecord* control, UINT message,
                           WPARAM wParam, LPARAM lParam);
// The row of the installable-options table whose string id is `key`; null
// when none. The model code is not used. The row is the table's.
const InstallableOptionRow* FindOptionRow(uint16_t key, uint32_t modelCode);
// Keeps one option of each exclusive group on after `toggled` changed:
// bit 0 asks for the tray list to be filled again, bit 1 for the option
// list to be repainted.
uint32_t ApplyOptionGroups(SettingsContext* context, const InstallableOptionRow* toggled);
