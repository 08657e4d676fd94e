// The services around the driver's help file: the module named like the
// help file (extension "dll") and its strings, the help file's language,
// and the HTML Help control through which the dialogs show help topics.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// HTML Help's command that opens a topic of the help file.
constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
// The HTML Help control's entry by ordinal (HtmlHelpW).
constexpr uint16_t kHtmlHelpOrdinal = 15;

// Loads, once into `*module`, the module of the printer's "HelpFileName"
// in the driver folder with its extension replaced by "dll"; the module
// (null when it cannot be loaded). The caller frees it with
// FreeModuleIfLoaded.
HMODULE LoadPrinterHelpModule(HANDLE printer, HMODULE* module);
// String `id` of that module into `buffer` (emptied first): the
// characters loaded; 0 without the module or the string.
int LoadPrinterHelpResString(HANDLE printer, HMODULE* module, UINT id, WCHAR* buffer, int capacity);
// FreeLibrary of a module that is loaded.
void FreeModuleIfLoaded(HMODULE module);

// The driver language number and two-letter code of the driver's help file
// (the two letters before its extension); 1 and "us" without a help file
// or without a folder in its path. The code lives in a static table.
uint16_t GetHelpFileLanguageId(SettingsContext* context);
const WCHAR* GetHelpFileLanguageCode(SettingsContext* context);

// Calls HTML Help (window, help file, command, data) through the control
// named by the registry (else hhctrl.ocx), loaded once for the process;
// the call's result, 0 when the control cannot be loaded or has no entry
// (remembered: no later call tries again).
LRESULT CallHtmlHelp(HWND window, const WCHAR* helpFile, UINT command, ULONG_PTR data);
