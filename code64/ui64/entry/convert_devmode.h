// DrvConvertDevMode's handler: the spooler's conversions of a DEVMODE and
// its request for the printer's default DEVMODE, with the installation
// work a printer's first default and a converted older DEVMODE start.
#pragma once

#include "win/spool.h"
#include "win/types.h"

// The install check's text in a printer name that marks a client's copy
// of a served printer: its first install stamp goes to the working
// folder.
constexpr char16_t kClientNameMark[] = u"\\Client";
// The server-synchronisation answer after which a first install stamp goes
// to the working folder.
constexpr uint8_t kServerSyncStampInWorkFolder = 17;

// The conversion request (CDM_CONVERT, CDM_CONVERT351, CDM_DRIVER_DEFAULT)
// of `printerName`. `size` holds the bytes of `out` and receives the bytes
// written or needed. ConvertDevmodeCore checks and converts first (its
// last errors stand); then CDM_DRIVER_DEFAULT builds the printer's default
// DEVMODE (a first installation for a new local printer) and CDM_CONVERT
// brings the printer's data to this driver when its settings file exists.
// TRUE only when that work succeeded; FALSE without a last error of its
// own when it failed, and for any other mode (size untouched). Never
// writes more than `size` bytes into `out`; the spooler-call switch is off
// again on every return.
BOOL HandleConvertDevMode(LPWSTR printerName, const DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode);
