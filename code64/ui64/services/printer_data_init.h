// A printer's initial data: the sections of the default preset and
// quality files distributed from their master file, and the per-printer
// data a new printer starts with (font tables, default data paths and the
// four user lists).
#pragma once

#include "win/types.h"

struct SettingsContext;

// Copies, for every preset file that the default settings file lists, the
// master file's sections "condition<N>", "disable<N>" and "<lang><N>" (N:
// the listed file's name) into the preset file as "condition", "disable"
// and "<lang>", and for every quality file the language section; an empty
// or missing master section leaves the file's own. A listed file that is
// missing or not a full path with a short extension is skipped. True (also
// without a default settings file); false when memory runs out.
bool WriteDefaultFileLists(SettingsContext* context);
// The initial per-printer data: the font tables of a local printer, the
// default data paths (ResetDefaultDataPaths), then the preset, quality,
// stamp and user-paper lists written into the settings file. 1.
int InitPrinterDataFiles(HANDLE printer, SettingsContext* context);
