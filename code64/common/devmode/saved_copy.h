// The saved copy of the settings: a second settings image taken when the
// context is built and by the constraint DLL's status handling, with its
// own duplicates of the three font lists.
#pragma once

struct SettingsContext;

// Copies the current image over the saved copy and gives the saved copy
// its own duplicate of each font list (the previous duplicates are freed
// first). 0 when the context has no saved copy, else 1; a list that
// cannot be duplicated leaves count 0 and no list in the saved copy.
int SaveSettingsSnapshot(SettingsContext* context);
// Frees the saved copy's font-list duplicates and clears their items; 0
// when the context or its saved copy is missing, else 1.
int FreeSnapshotFontLists(SettingsContext* context);
