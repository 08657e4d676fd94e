// The driver events of the interface DLL: the worker that brings a
// printer's data into shape when it is created, initialised, connected to
// or reinstalled for a user, the install check that every entry point
// runs first, the version upgrade of a printer's settings ini, and each
// terminal-server user's own copy of the printer data.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

// Event modes of ProcessDriverEvent.
constexpr uint32_t kEventNewPrinter = 0;
constexpr uint32_t kEventInitialize = 1;
constexpr uint32_t kEventConnection = 2;
constexpr uint32_t kEventNewPrinterStored = 5;    // a new printer with its stored settings loaded
constexpr uint32_t kEventUserInitialize = 6;      // initialisation repeated for a user
constexpr uint32_t kEventUserConnection = 7;      // connection repeated for a user

// CheckInstallState flag: also check a connection's first use.
constexpr uint32_t kCheckConnectionFirstUse = 1;

// The driver-event worker: opens its own context (no global mutex: the
// callers that need it hold it) and runs every install step of the mode;
// the DEVMODE of a new printer (1236 bytes) goes to `output` when given.
// 1 done, 0 when no context could be opened.
int ProcessDriverEvent(HANDLE printer, DEVMODEW* output, uint32_t mode);

// The check at the start of the user-facing entry points:
// CheckInstallState (printer, kCheckConnectionFirstUse, none).
int CheckUserFirstUse(HANDLE printer);
// The install check: a connection's first use by this user (flag bit 0),
// then a terminal-server user's copy brought up to date, or an older
// client folder upgraded. `info` is the printer's PRINTER_INFO_2 or null
// (then fetched and freed here). 1 when the printer's data is in shape
// for this user, else 0.
int CheckInstallState(HANDLE printer, uint32_t flags, const PRINTER_INFO_2W* info);
// A connection's client folder upgraded when its printer names one. 1 or
// 0.
int CheckClientFolderUpgrade(HANDLE printer, const PRINTER_INFO_2W* info);

// The version upgrade of the printer's settings ini (null path: the
// working folder's; null section: the spooler's printer name) after its
// KstVersion and DrvInstVersion. 1 done or nothing to do, 0 on failure.
int UpgradeUserData(HANDLE printer, const WCHAR* iniPath, const WCHAR* section);

// A terminal-server user's own copy of the shared settings ini, presets
// and quality sets. Non-zero on success.
int InstallTerminalServerUserData(HANDLE printer);
// A terminal-server user's copy brought up to date for its install type
// (2, 3 or 4). Non-zero on success.
int ApplyTerminalServerInstallType(HANDLE printer, uint16_t type);
