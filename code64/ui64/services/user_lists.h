// A user's lists of named settings beside the printer, as the interface
// DLL keeps them: up to 16 presets (settings files with a name and a
// comment), quality sets, stamps and the ten custom paper sizes. The list
// keys live in the printer's and the language's sections of the model
// settings file; each entry is a settings file or a section of one.
#pragma once

#include <cstdint>
#include <optional>

#include "modules/preset_cache.h"
#include "win/types.h"

struct SettingsContext;

// Characters of a fresh per-user preset file name's buffer.
constexpr uint32_t kUserKstNameChars = 1025;
// Per-user preset file names "\user0000.kst" to "\user9999.kst".
constexpr int kUserKstNames = 10000;

// ---- Presets (n is 0 to 15; a key is "PresetList<n>").

// Holds the preset list's lock (ScopedPresetListLock) around the loads of
// a custom setting that must read the list and the entry's file at one
// moment; a load's message about a file that could not be read is shown
// once the outermost scope has given the lock back, so that no other
// program waits on the lock while the person reads it. Nests.
class PresetLoadScope {
 public:
  explicit PresetLoadScope(SettingsContext* context);
  ~PresetLoadScope();
  PresetLoadScope(const PresetLoadScope&) = delete;
  PresetLoadScope& operator=(const PresetLoadScope&) = delete;

 private:
  SettingsContext* context_;
  std::optional<ScopedPresetListLock> lock_;
};

// The bytes of the wdmPresetName and wdmPresetComment fields, their end
// included.
constexpr uint32_t kPresetNameBytes = 37;
constexpr uint32_t kPresetCommentBytes = 513;
// The wdmPresetName (37 bytes) and wdmPresetComment (513 bytes) fields of
// the current settings; null without them.
char* GetPresetNameBuffer(SettingsContext* context);
char* GetPresetCommentBuffer(SettingsContext* context);
// Loads the preset of the key: from its cache slot when packed; else its
// file (preset 0's when the key names none). A file that is refused is
// replaced by preset 0's, the key is emptied (ForgetRefusedPresetFile)
// and message 10023 is shown
// once with the path; a file that does not exist is replaced the same way,
// its key kept and message 10025 shown with the path (inside a
// PresetLoadScope, once the scope ends). The list entry, its file, name
// and comment are read under the list's lock in one step. Then name and
// comment, the stamp choice, the cache slot and notification 11. 1 once
// the preset's items are in place.
int InterfaceLoadPresetByKey(SettingsContext* context, const WCHAR* key);
// Under the list's lock: empties the key's path when it still names
// `path` (case ignored), as a refused load drops its entry's file; another
// program may have moved the list since the load read it, and another
// entry's file is never dropped. 1 when the path was emptied, else 0.
int ForgetRefusedPresetFile(SettingsContext* context, const WCHAR* key, const WCHAR* path);
// InterfaceLoadPresetByKey of n's key; outside 0-15 the name and comment
// fields are emptied and nothing is loaded (0).
int InterfaceLoadPresetByIndex(SettingsContext* context, int n);
// The working folder's default of preset n (the preset file's name with
// extension "ksd", read from its language section) into the cache, unless
// the cache already holds it. 1 when loaded; 0 otherwise.
int LoadPresetDefaultToCache(SettingsContext* context, int n);
// Writes the current settings to the preset's file (flags 4) and, for the
// first, its name and comment to the list; frees every preset cache. 1
// when the file was written. With the name and comment, the file and the
// list change as one, under the list's lock (see SavePresetAtEntry), and
// 1 means both were written; 0 leaves both as they were.
int SavePresetWithNameComment(SettingsContext* context, const WCHAR* key);
int SavePresetFile(SettingsContext* context, const WCHAR* key);
int SavePresetByIndex(SettingsContext* context, int n);
// 1 unless the file's printer section holds "Readonly" = 1.
int IsPresetWritable(SettingsContext* context, const WCHAR* file);
// IsPresetWritable of preset n's file; 0 for n outside 0-15 or out of
// memory. The settings services' list calls it IsPresetIndexWritable.
int CanWritePreset(SettingsContext* context, int n);
// StoreNewPreset's answers when the list is full, and when another entry
// has the name, once its lock is held; when the new entry's file could
// not be written (the file named by `madePath`), and when the list could
// not be written (the settings file, GetSettingsFilePath).
constexpr int kPresetStoreListFull = -2;
constexpr int kPresetStoreNameTaken = -3;
constexpr int kPresetStoreFileNotWritten = -4;
constexpr int kPresetStoreListNotWritten = -5;
// Stores the current settings as a new preset under a fresh per-user file
// (flags 4) named `name` with `comment`, all under the list's lock: the
// list's entries without a file are dropped, the name checked again (a
// name the dialog found free may have been stored by another program
// since), the file name chosen, the file written and then the entry
// added. Returns the new entry's index, the one this store made;
// kPresetStoreListFull when the list is full, kPresetStoreNameTaken when
// an entry with a file has the name (no file is written), -1 when no file
// name is free; kPresetStoreFileNotWritten when the file could not be
// written, kPresetStoreListNotWritten when the entry could not be added
// to the list (the file this store made is removed again). Whatever the
// failure, the list is as it was and no file of the store is left. With
// `madePath` (kUserKstNameChars characters), the new entry's file goes
// there; on kPresetStoreFileNotWritten the file that could not be
// written, else empty when nothing was stored.
int StoreNewPreset(SettingsContext* context, const WCHAR* name, const WCHAR* comment, WCHAR* madePath = nullptr);
// Saves the current settings with their name and comment into the preset
// whose entry a dialog showed with file `path` and name `name`, found
// under the list's lock wherever other programs moved it; with
// `userFile`, an entry with a shipped file (or none) gets a fresh
// per-user file (as EnsureUserPresetFile names one). All in one step
// under the lock, and as one change: the entry's new file is written
// beside it first (its name with ".~pset" after it), then the list's name
// and comment (and the fresh file's path) by one write of the settings
// file, then the new file takes the old one's place; a program stopped at any
// write leaves the list and the file both as before or both as after
// (after SettlePendingPresetFiles at the latest).
// Returns the entry's index; -1 when it is gone or was renamed (nothing
// is written); -2 when a file could not be written: the list and the
// entry's file stay as they were, and `unwritten` (kPathChars characters,
// may be null) gets the file that could not be written (the settings
// file when the list's write failed, else the entry's file). `keep`
// names the texts the entry keeps as the list holds them (its file takes
// them too) in place of the name and comment fields': a name another
// program's list holds longer than the field, or a field the person did
// not change.
constexpr uint32_t kKeepListName = 1;
constexpr uint32_t kKeepListComment = 2;
// With kRefuseReadOnlyEntry nothing is written to an entry whose settings
// file is marked read-only (kPresetEntryReadOnly); with kRefuseTakenName
// nothing is written when another entry of the list has the name the
// entry is to take (kPresetEntryNameTaken). Both are looked at under the
// lock of the write.
constexpr uint32_t kRefuseReadOnlyEntry = 4;
constexpr uint32_t kRefuseTakenName = 8;
constexpr int kPresetEntryReadOnly = -3;
constexpr int kPresetEntryNameTaken = -4;
int SavePresetAtEntry(SettingsContext* context, const WCHAR* path, const WCHAR* name, bool userFile,
                      WCHAR* unwritten = nullptr, uint32_t keep = 0);
// Under the list's lock: finishes or drops what a change of an entry's
// file left when its program was stopped: a pending new file of a listed
// entry's file takes that file's place when an entry of that file carries
// the pending file's name and comment (the list's write was made), and is
// removed otherwise. Readers of the list call it before they show it.
void SettlePendingPresetFiles(SettingsContext* context);
// The name and comment (wdmPresetName, wdmPresetComment) the settings
// file `file` stores for this printer, into `name` and `comment` of 1,025
// characters each; empty where the file stores none.
void ReadPresetFileTexts(SettingsContext* context, const WCHAR* file, WCHAR* name, WCHAR* comment);
// What SavePresetEntryToFile answers besides the entry's index.
constexpr int kPresetEntryGone = -1;          // deleted or renamed meanwhile: nothing written
constexpr int kPresetFileNotWritten = -2;     // the target could not be written
constexpr int kPresetTargetListed = -3;       // the target is a custom setting's own file
constexpr int kPresetEntryUnreadable = -4;    // the entry's own file holds no settings it can read
constexpr int kPresetTargetDriverFile = -5;   // the target is one of the driver's own files
constexpr int kPresetTargetReadOnly = -6;     // the target is a settings file marked "Readonly"
constexpr int kPresetEntryFileMissing = -7;   // the entry's own file does not exist
// Writes the custom setting whose entry a dialog showed with file `path`
// and name `name` (entry 0, or found wherever other programs moved it) as
// a settings file `target` that an import of this printer reads: the
// entry's own file read as a load reads it, written as a store writes,
// with the entry's name and comment as wdmPresetName and
// wdmPresetComment of the printer's section. All under the list's lock;
// the current settings stay as they were. A target that an entry of the
// list names, one of the driver's own files (IsDriverOwnFile) or one
// marked "Readonly" is refused, each with its answer, and nothing is
// written anywhere; a target this save made and could not finish is
// removed. Returns the entry's index, or one of the answers above.
int SavePresetEntryToFile(SettingsContext* context, const WCHAR* path, const WCHAR* name, const WCHAR* target);
// The first entry of the preset list that names the file `path`, in any
// spelling (IsSameFile); -1 when none does, -2 when memory runs out. The
// caller holds the list's lock when the answer must stay true.
int FindPresetEntryByFile(SettingsContext* context, const WCHAR* path);
// Whether `path` reads as a custom setting of this printer, as a load
// reads one (the current settings and the settings-file status stay as
// they were): 0 when it does; else the message that says why not, shown
// with the path: kMessageImportMissing when no such file exists,
// kMessageImportOtherDriver when the file's settings of this printer carry
// the header of another driver's model, kMessageImportUnreadable when it
// holds no settings of this printer that can be read (empty, no section
// of this printer, another version or language), or 0xFFFF when the read
// told the person why itself (a locked setting the file would change).
int CheckPresetFileToImport(SettingsContext* context, const WCHAR* path);
constexpr uint16_t kMessageImportMissing = 10028;
constexpr uint16_t kMessageImportUnreadable = 10030;
constexpr uint16_t kMessageImportOtherDriver = 10023;
// Save... (2705) refusals that name their cause, each shown with a path:
// the target is a custom setting's own file; the target could not be
// written.
constexpr uint16_t kMessageTargetIsPresetFile = 10036;
constexpr uint16_t kMessageTargetNotWritten = 10037;
constexpr int kImportAlreadyTold = 0xFFFF;
// Gives preset n a fresh per-user file name when its key is empty or
// names a file whose name ends in 'R' or 'r' (a shipped ".ksr" file).
void EnsureUserPresetFile(SettingsContext* context, int n);
// The first "\user%04d.kst" (in the working folder, or in the per-user
// folder for a terminal-server printer outside a spooler call) of which
// no file exists and no entry of the preset list names, into `buffer` of
// kUserKstNameChars; empty when every one is taken or the folder is
// unknown. Returns 1 when a name was found.
int GetUserKstFileName(SettingsContext* context, WCHAR* buffer);
// Writes every preset again after the first install (a working-folder
// default, when there is one, becomes the user's preset), keeping each
// preset's "Readonly"; the current settings end as they began. 1.
int SavePresetList(SettingsContext* context);

// ---- Quality sets (a key is "QualityList<n>").

// SaveQualityByKey, then the key followed by "Name" := wdmUserSetName: 1
// when the file was written.
int SaveQualityWithName(SettingsContext* context, const WCHAR* key);
int InterfaceSaveQualityByIndex(SettingsContext* context, int n);
// "qualityname" of the language section of the per-user ksq copy of the
// key's file into wdmUserSetName; the empty name when the key names no
// file or the copy holds no name. Nothing else of the set is read.
void LoadQualityName(SettingsContext* context, const WCHAR* key);
// LoadQualityName for the key "QualityList<n>".
void LoadQualityNameByIndex(SettingsContext* context, int n);
// Writes every quality set again; the settings end as they began.
void SaveQualityList(SettingsContext* context);

// ---- Stamps.

// "StampCount" of the section of the file; 0 when absent.
int ReadStampCount(const WCHAR* file, const WCHAR* section, SettingsContext* context);
// "StampCount" of the driver ini's language section.
int ReadDriverStampCount(SettingsContext* context);
// Removes stamp n: the later stamps move down one section, the old last
// section is left without lines (all in one rewrite of the settings file)
// and the count becomes the stamps left, so no section past the list
// holds a stamp a later number could load. Nothing for n outside the
// stamps the file holds (CountStoredStamps).
void DeleteStampEntry(SettingsContext* context, int n);
// Writes every stamp the settings file holds (CountStoredStamps) again;
// the settings end as they began.
void SaveStampList(SettingsContext* context);
// Empties the stamp items and reads those of a section of the file (flags
// 32), so a key the section lacks stays empty: the reader's answer.
int ReadListEntryStampItems(const WCHAR* file, void* ignored, const WCHAR* section, SettingsContext* context);
int ReadStampEntryItems(const WCHAR* file, void* ignored, int n, SettingsContext* context);

// ---- Custom paper sizes.

// The ten user paper slots from the UI resource DLL's names (strings
// 109-118) and the driver ini's "FreeSize<n><lang>" sections (defaults:
// A4 portrait, 9921 x 14031, tray 4, orientation 1).
void LoadFreeSizeTable(SettingsContext* context);
// Each slot into the edit items and saved, under a snapshot.
void SaveFreeSizeList(SettingsContext* context);
// Each size loaded and saved again, under a snapshot.
void SaveFreeSizeListAll(SettingsContext* context);
// 10 when the driver ini's "FreeSizeCount" is 10, else 0.
int ReadDriverFreeSizeCount(SettingsContext* context);
// "FreeSizeCount" := n in the settings file's language section.
void WriteFreeSizeCount(SettingsContext* context, int n);
// The driver ini's settings of `section` (flags 128), the user paper edit
// name, width and length cleared first.
void LoadUserInfoSettings(SettingsContext* context, const WCHAR* section);
// 1 when the display unit is millimetres and dmPaperSize is the custom
// size 256.
int IsMetricCustomPaper(SettingsContext* context);
