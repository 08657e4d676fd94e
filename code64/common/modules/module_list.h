// Each context's own list of feature modules: a copy of the static table
// with a private block per row, built at open and freed at release. The
// list record and its broadcasters are context/module_broadcast.h.
#pragma once

#include <cstdint>

#include "context/module_broadcast.h"

struct SettingsContext;

// Builds the context's list from the table of the DLL in force (the
// library's static table unless a DLL gives its own): clears the chapter
// entries, frees the preset caches, copies the rows with zero-filled
// private blocks and sends notification 1. 1 on success; 0 when memory
// runs out, and then the list is empty (or missing) and every broadcast
// does nothing.
int LoadFeatureModules(SettingsContext* context);
// The same from the given rows (for tests and for builds with rows of their
// own); a list the context already has is freed first. The rows are copied.
int LoadFeatureModuleRows(SettingsContext* context, const FeatureModule* rows, int count);
// Frees the chapter entries and the preset caches; with a list, sends
// notification 2, then frees the private blocks, the rows and the list.
void FreeFeatureModules(SettingsContext* context);
