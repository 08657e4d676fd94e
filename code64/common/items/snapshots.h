// Undo for tried changes: the three-deep stack of snapshots of the
// settings image in the work area, and copies of the whole item table.
#pragma once

struct SettingItemTable;
struct SettingsContext;

// Shifts snapshots 0 and 1 down to 1 and 2 (images and change words),
// puts the current image and change word in snapshot 0 and sends
// notification 26 to the feature modules.
void PushSettingsSnapshot(SettingsContext* context);
// With `restore` non-zero: the current image and change word become
// snapshot 0's, the modified flag and every row's write state 0, and
// notification 27 goes to the feature modules (a pending font table that
// snapshot 0 refers to replaces the current one, whose block is freed).
// With `restore` 0: a pending font table is freed. Either way snapshots 1
// and 2 move up to 0 and 1; snapshot 2 keeps its content.
void PopSettingsSnapshot(SettingsContext* context, int restore);

// A copy of the context's item table (header and rows; the rows'
// SettingItemExtra records stay shared with the live table). Null when
// the header cannot be allocated; the copy has null rows when they cannot.
// The caller gives it to RestoreItemTable.
SettingItemTable* SaveItemTable(SettingsContext* context);
// Puts the copy's rows back (their write states and notification masks
// with them) and frees the copy; a null copy is ignored, a copy without
// rows or of another row count is only freed.
void RestoreItemTable(SettingsContext* context, SettingItemTable* copy);
