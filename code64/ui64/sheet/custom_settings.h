// The custom settings (presets) of the printer: the look-ups by name that
// the dialog engine and the custom-settings dialogs share, the list
// entries' texts, their exchange and removal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

struct ControlRecord;
struct SettingsContext;

// The custom-settings list of the maintenance dialog (its item is the
// dialog's selection, option 119 + n).
constexpr uint16_t kControlMaintenanceList = 2139;

// The index of the stored custom setting whose name equals `name` (exact,
// case-sensitive; entries without a file are passed over): `preferred` when it matches, else the first match; -1
// when none matches or the name is null.
int FindPresetByName(SettingsContext* context, const WCHAR* name, int preferred);
// Looks for two custom settings of one name (each against every later one,
// in list order, entries without a file passed over): the later one's
// index; else -1.
int FindDuplicatePresetName(SettingsContext* context);
// FindDuplicatePresetName; when found, posts UM_PRESETSELECTED with the
// later one's index to `window`. Returns that index; else -1.
int PostPresetSelection(SettingsContext* context, HWND window);

// One custom setting as a dialog showed it: its file and the name and
// comment of its entry.
struct ShownPreset {
  std::u16string path;
  std::u16string name;
  std::u16string comment;
};
// The custom setting whose name, comment and settings the maintenance
// dialog's name and comment fields hold: its entry (file, name and comment)
// as the list held it when the fields were loaded or last written, its
// place in the list as the dialog last read it (-1: not found there), and
// the fields' texts then, which a field left unchanged still holds. The
// place it had when last found stays known after a read that no longer
// finds it: the entry at that place is the one shown next.
struct FieldsEntry {
  bool kept = false;
  ShownPreset entry;
  int place = -1;
  int lastPlace = -1;
  std::u16string name;
  std::u16string comment;
};
// The list as the maintenance dialog last read it, and the entry a store's
// name check chose (an empty path: none).
struct ShownPresetList {
  bool listRead = false;
  std::vector<ShownPreset> entries;
  FieldsEntry fields;
  ShownPreset storeTarget;
  // The current custom setting as it was when it became current (the
  // sheet opened on it, a combo, a list or a store made it current) and
  // its place as last found; -1: none recorded.
  int currentPlace = -1;
  ShownPreset current;
  // Every place the recorded custom setting had while it was current (bit
  // n for place n): a Cancel that puts the settings back as they were
  // puts back one of them.
  uint32_t currentPlaces = 0;
  // The recorded custom setting was found gone (deleted or renamed by
  // another program).
  bool currentGone = false;
  // ... and the person has not been told yet.
  bool goneUntold = false;
  // The preset tab's icon list as it was last filled (null: none), and
  // the entries it showed, in its order.
  const ControlRecord* tabList = nullptr;
  std::vector<ShownPreset> tabEntries;
};

// Reads the list under its lock as the maintenance dialog shows it from
// now on (its entries' places are the list control's); the fields' entry
// gets its place in it. False when memory runs out (nothing is remembered
// then).
bool RememberShownPresets(SettingsContext* context);
// Entry n of the list, read under the list's lock, becomes the entry the
// maintenance dialog's fields hold, with the fields' texts as the name and
// comment items hold them now; the caller holds the lock across the load
// of n's settings, so that the entry recorded is the one loaded. An n
// outside the list forgets the fields' entry. False when memory runs out
// (forgotten then).
bool RememberFieldsEntry(SettingsContext* context, int n);
// Under one hold of the list's lock: the list read as the maintenance
// dialog shows it from now on, the entry `wanted` found there by its file
// and name (null, or one without a file: the entry at `place`), its
// settings loaded and recorded as the fields' entry. When `wanted` is
// gone or was renamed, the entry at `place` (the last one of a shorter
// list) is loaded instead and *gone is set. Returns the place loaded.
int LoadFieldsEntry(SettingsContext* context, const ShownPreset* wanted, int place, bool* gone);
// Whether the fields hold an entry that the dialog's last read of the list
// no longer found (another program deleted or renamed it).
bool IsFieldsEntryLost(SettingsContext* context);
// The fields' texts taken again from the name and comment items, as the
// fields show them now.
void TakeFieldsTexts(SettingsContext* context);
// Whether the name and comment items differ from the fields' texts, into
// *name and *comment. False (both false) when no entry is recorded or
// memory runs out.
bool CompareFieldsTexts(SettingsContext* context, bool* name, bool* comment);
// The entry the maintenance dialog's fields hold; null when none is
// recorded.
const FieldsEntry* FindFieldsEntry(SettingsContext* context);
// The place of the fields' entry in the list as the dialog last read it;
// -1 when none is recorded or it was not found there.
int GetFieldsPlace(SettingsContext* context);
// Forgets the fields' entry: field exits write nothing until one is
// recorded again.
void ForgetFieldsEntry(SettingsContext* context);
// Forgets what the dialogs showed; the list and the store's target.
void ForgetShownPresets(SettingsContext* context);
// Whether the maintenance dialog read the list (and has not forgotten it).
bool HasShownPresets(SettingsContext* context);
// The number of entries of the list as the maintenance dialog last read
// it; -1 when it keeps no such read.
int CountShownPresets(SettingsContext* context);
// Entry `index` as the maintenance dialog last read it; null when it
// showed no such entry or never read the list.
const ShownPreset* FindShownPreset(SettingsContext* context, int index);
// Reads the list under its lock as the preset tab's icon list `control`
// shows it from now on (as the list is filled). False when memory runs
// out (nothing is remembered then).
bool RememberTabPresets(SettingsContext* context, const ControlRecord* control);
// What LoadTabPreset answers when the entry is gone, and when the list
// showed no entry to find there.
constexpr int kTabPresetGone = -1;
constexpr int kTabPresetNotShown = -2;
// For a choice of entry `index` in icon list `control`: the custom setting
// the list showed there, found by its file and name wherever other
// programs moved it, loaded, stored as the control's item (option 119 +
// its place) and recorded as current, in one step under the list's lock.
// Returns its place now; kTabPresetGone when it was deleted or renamed
// meanwhile (nothing is loaded); kTabPresetNotShown, loading nothing,
// for the default (which never moves), an entry shown without a file and
// a list of which no record was kept: the list's own key then names it.
int LoadTabPreset(SettingsContext* context, ControlRecord* control, int index);
// Remembers entry n as the one the store is to write (read under the
// list's lock); an n outside the list forgets the target. False when memory
// runs out.
bool RememberStoreTarget(SettingsContext* context, int n);
// The entry the last name check chose, or the one the last store wrote;
// null when none.
const ShownPreset* FindStoreTarget(SettingsContext* context);
// Remembers the entry of file `path` and name `name` as the one the last
// store wrote. False when memory runs out.
bool RememberStoredEntry(SettingsContext* context, const WCHAR* path, const WCHAR* name);
// Remembers entry n (read under the list's lock) as the current custom
// setting the sheet shows; an n outside the list, or below 1, forgets it.
// A custom setting found gone before is forgotten with its notice. False
// when memory runs out.
bool RememberCurrentPreset(SettingsContext* context, int n);
// The record of the current custom setting as a sub-dialog found it when
// it opened, so that its Cancel, which puts back the settings of that
// moment (item 37's place among them), puts back the record of the custom
// setting that place named then: the place is found again by that
// record, never taken as it stands in a list another program changed.
struct CurrentPresetRecord {
  bool kept = false;
  int place = -1;
  ShownPreset current;
  uint32_t places = 0;
  bool gone = false;
  bool untold = false;
};
// Copies the context's record into `record` (kept false when there is
// none or memory runs out).
void KeepCurrentPresetRecord(SettingsContext* context, CurrentPresetRecord* record);
// Puts a kept record back as the context's record; nothing for one not
// kept.
void PutBackCurrentPresetRecord(SettingsContext* context, const CurrentPresetRecord& record);
// Renames the record of the current custom setting when the entry of file
// `path` and name `was` is the one recorded: its new name `now` was
// stored by this sheet.
void FollowCurrentPresetName(SettingsContext* context, const WCHAR* path, const WCHAR* was, const WCHAR* now);
// The current custom setting (item 37) found again, under the list's lock,
// by the file and name recorded when it became current, however other
// programs changed the list since: item 37 gets its place now. Gone or
// renamed meanwhile, no custom setting stays current (item 37 none, the
// name and comment fields emptied, the settings kept as they are) and the
// record keeps that the person is yet to be told (TakeCurrentPresetGone).
// Item 37 at a place the recorded custom setting had (put back by a
// Cancel) names it again. A custom setting made current at another place
// without a record is recorded as the list stands now. Returns its place
// now (0, the default, never moves); -1 when none is current;
// kCurrentPresetGone when it is gone.
int SettleCurrentPreset(SettingsContext* context);
constexpr int kCurrentPresetGone = -2;
// Whether a current custom setting was found gone since the person was
// last told: true once, then false until another one is found gone.
bool TakeCurrentPresetGone(SettingsContext* context);
// Under the list's lock: where the current custom setting the sheet showed
// at place `n` stands now, found by its file and name; n itself when none
// was recorded at that place (nothing shown to find again); -1 when it
// is gone or was renamed.
int FindCurrentPreset(SettingsContext* context, int n);

// Kinds of ReadPresetText.
constexpr int kPresetTextName = 1;
constexpr int kPresetTextComment = 2;
// The "Name" (kind 1) or "Comment" (kind 2) of the custom setting whose
// key is the list control's text at `index`, into `buffer` (1,025
// characters); the buffer stays empty without such an entry or value.
void ReadPresetText(SettingsContext* context, const ControlRecord* control, int index, int kind, WCHAR* buffer);
// Exchanges the entries the maintenance dialog showed at the list
// control's places a and b when it read the list, wherever they stand
// now, in one write of the settings file, and drops the preset value
// caches. Nothing when either place has no key or no entry recorded
// (without a record the places alone may name other entries by now).
// Returns the index entry a has afterwards; -1 when nothing was exchanged
// (an entry shown is gone or changed, or none was recorded);
// kPresetListNotWritten when the write failed.
int SwapPresetEntries(SettingsContext* context, const ControlRecord* control, int a, int b);
// Empties the path, "Name" and "Comment" values of the key of the list
// control's entry `index` (the last custom setting) and lowers "Count" by
// one; the preset's settings file stays on disk. Drops the preset value
// caches.
void RemoveLastPresetEntry(SettingsContext* context, const ControlRecord* control, int index);
// The custom setting to delete was deleted already by another program.
constexpr uint16_t kMessagePresetGone = 10026;
// The list holds as many custom settings as it may.
constexpr uint16_t kMessagePresetListFull = 10049;
// The name is used by another custom setting (or two share one).
constexpr uint16_t kMessagePresetNameTaken = 10052;

