// Printer names, driver paths and the common resource module of the
// interface DLL: names taken from the spooler, the driver ini, installer
// ini, help file and settings ini paths, the language-neutral resource
// module kept with the context, the driver's static switches and the entry
// into server synchronisation. Every builder is bounded by its buffer; the
// context's builders keep their result in the work area's driver-folder
// buffer until the next driver-folder operation of that context.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;

// The printer name of the printer's PRINTER_INFO_2 copied into `buffer`
// of `size` characters only when it is shorter than `size`; the buffer is
// left as it was otherwise or when the spooler cannot answer. Returns the
// buffer; null for a null buffer.
WCHAR* GetSpoolerPrinterName(HANDLE printer, WCHAR* buffer, uint32_t size);
// The same from a PRINTER_INFO_2 the caller holds.
WCHAR* GetPrinterNameFromInfo(void* ignored, WCHAR* buffer, uint32_t size, const PRINTER_INFO_2W* info);
// The printer's driver name copied the same way; when the buffer is still
// empty afterwards, the model's fallback driver name ("US") when it fits.
// Returns the buffer; null for a null buffer.
WCHAR* GetDriverNameForPrinter(HANDLE printer, WCHAR* buffer, uint32_t size);
// The per-user folder (mode 1) or the printer's working folder, a
// backslash and the settings ini name, into `buffer` of 260 characters:
// 1, or 0 with the buffer empty when no folder is found.
int BuildInstallIniPath(WCHAR* buffer, void* ignored, int mode, HANDLE printer, const PRINTER_INFO_2W* info);
// The driver ini path into `buffer` of `size` characters:
// BuildDriverFileOrPath of the model's driver ini name.
WCHAR* GetDriverDataPath(HANDLE printer, WCHAR* buffer, uint32_t size);
// A file name as it is when it carries a drive letter (its second
// character is ':'), else the printer's driver folder and the name, into
// `buffer` of `size` characters. Returns the buffer, empty when the folder
// is unknown or the path does not fit; null for a null buffer.
WCHAR* BuildDriverFileOrPath(HANDLE printer, const WCHAR* name, WCHAR* buffer, uint32_t size);
// The driver folder and the installer ini name, in the work area.
const WCHAR* GetDriverFolderFile(SettingsContext* context);
// The help file: the driver folder and the printer data "HelpFileName",
// else the UI resource DLL's path with its last three characters replaced
// by "chm" (HTML Help models) or "hlp". In the work area; the empty text
// when neither can be built.
const WCHAR* BuildHelpFilePath(SettingsContext* context);
// The file part (after the last backslash) of the help file of the
// printer's driver (level-3 driver information) into `buffer` of
// `capacity` characters: 1 when copied; 0 without driver information, a
// help file or a backslash in its path, or when it does not fit.
// `driverName` is not read: the context's printer names its driver.
int GetDriverFileTitle(const WCHAR* driverName, WCHAR* buffer, uint32_t capacity, SettingsContext* context);
// The language-neutral twin of the UI resource DLL: the driver folder and
// the description's resource DLL name with the eighth character from the
// end made 'C' and the sixth and fifth 'X' ("ZTAEC124.DLL" becomes
// "ZTAEC1XX.DLL"); a path under eight characters is left as it is. In the
// work area; the empty text when the folder or name is unknown.
const WCHAR* BuildCommonResourceDllPath(SettingsContext* context);
// The common resource module of the context, loaded on first use and kept
// in its second module handle (freed with the context); null when it
// cannot be loaded, and the next call tries again.
HMODULE LoadResourceModule(SettingsContext* context);
// The printer's driver folder and `name` into `buffer` of 260 characters;
// the empty text when it cannot be built. Returns the buffer; nothing is
// written through a null buffer.
WCHAR* GetDriverFolderPath(HANDLE printer, WCHAR* buffer, const WCHAR* name);
// The driver's static switches 1 to 8: 1 for switch 1, else 0 (also for
// any other number).
int IsDriverSwitchOn(uint32_t number);
// This DLL's section-name normaliser: every '[' and ']' of the text
// becomes ',' in place (a printer name may hold brackets, which an ini
// section name cannot). Returns the text; null for null.
WCHAR* ReplaceBracketsWithCommas(WCHAR* text);
