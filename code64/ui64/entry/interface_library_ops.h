// The interface DLL's build of the settings library: its forms of the
// library's replaceable operations (context creation and release, the help
// language code copied at open, the action rules, the DEVMODE merge,
// defaults, value check, paper sizes, user macro, header names and silent
// device query; settings-file read, transfer, header and lock checks; the
// bidi state; preset loads; the font-table pairs' writer), put in force once, by the first open call of
// this DLL.
#pragma once

#include <cstdint>

#include "win/types.h"

struct LibraryOps;
struct SettingsContext;

// The interface build's table: its own forms in the slots where it
// differs, empty slots (the library's forms) elsewhere.
const LibraryOps* GetInterfaceLibraryOps();
// Puts the interface build's table in force; only the first call of the
// process does so, however many threads call at once.
void UseInterfaceLibraryOps();

// The help language code copied into the work area: for a context of kind
// 1 the code of the help file the property sheet uses, for every other
// kind the settings library's. Returns the work area's copy; null without
// a work area.
WCHAR* InterfaceCopyHelpLanguageCode(SettingsContext* context);

// Decoration of the custom media names: the whole name of the item in
// place of the loaded text (bounded only by the buffer), where the
// library's form keeps what size - 1 ANSI bytes hold.
void InterfaceDecorateMediaName(SettingsContext* context, uint16_t item, WCHAR* buffer, int size);
