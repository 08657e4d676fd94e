// First run of a printer and the files the interface DLL keeps for it:
// the first-run state of ZT00C170.ini (display language, default paper
// and unit, user code), the default data-path keys of the model settings
// file, the user lists copied from the driver's install defaults and their
// repair, and the model database zandb.ini of the system folder.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// ---- First-run state: ZT00C170.ini of the working folder, section = the
// printer name. The section arguments of these operations are not read.

// "TplxInstDone": the installer's values wait to be taken (0) or were
// taken (1); a missing key reads as kFirstRunNoValues.
constexpr int kFirstRunValuesWaiting = 0;
constexpr int kFirstRunValuesTaken = 1;
constexpr int kFirstRunNoValues = 0x7FFF;

// Takes the installer's values into the work area's first-run values
// when "TplxInstDone" is 0 and "DispLang" is present, and marks them taken
// ("TplxInstDone" = 1): true then; false when the file is missing, the
// values are not waiting or the path cannot be built.
bool ReadFirstRunState(const WCHAR* section, SettingsContext* context);
// The display language of the user's locale (the help file's language
// when no language row matches it) and the locale's default paper, unit
// and country digit into the work area's first-run values: 1; 0 without a
// context.
int GetDefaultDisplayLanguage(const WCHAR* section, SettingsContext* context);
// Sets the language, unit, country and paper items (169-172, 8, 698, 708)
// from the installer's values (with the user-code items 10002, 10003 and
// 736) or else from the locale, which it records in the file; a help file
// of another language and a model of sub-model 0 correct them first.
void ApplyFirstRunDefaults(const WCHAR* section, SettingsContext* context);
// Stores the current language, paper, unit and user code as installer
// values ("TplxInstDone" = 0) and takes them back at once: 1; 0 when the
// file's path cannot be built or memory runs out.
int WriteFirstRunDefaults(const WCHAR* section, SettingsContext* context);
// The first-run step of a property sheet at its creation: when the
// first-run file exists, the low byte of its "TplxInstDone" (-1 when
// absent) decides: 1 sets the display language (item 169) to the low byte
// of "DispLang" (0 when absent), 0 runs ApplyFirstRunDefaults, any other
// value does nothing. 1 when it acted, else 0.
int RunSheetFirstRunStep(SettingsContext* context);
// The section of the first-run file: the printer name (the work area's
// buffer, never null).
const WCHAR* GetFirstRunSectionName(const void* unused, SettingsContext* context);
// "BatchInstallDone", the section and the key of the batch-install mark.
const WCHAR* GetBatchInstallDoneKey();

// ---- Default data paths of the model settings file.

// Where a default data-path key takes its value from.
constexpr uint32_t kDataPathFromDriverIni = 0;
constexpr uint32_t kDataPathDefaultKst = 1;
constexpr uint32_t kDataPathPresetRefresh = 2;

struct DataPathKey {
  const WCHAR* name;
  uint32_t kind;
};

// Rows of the default data-path key table, without its ending row.
constexpr int kDataPathKeyCount = 19;
// The table in its order, ended by a row with a null name.
const DataPathKey* GetDataPathKeys();

// Modes of InitDefaultDataPaths.
constexpr int kDataPathsCopy = 0;
constexpr int kDataPathsSetDefaultKst = 1;
constexpr int kDataPathsClearMissing = 2;

// Writes the default data-path keys into the printer's section of the
// model settings file. Mode 1 writes `path` under the default-settings-file
// key. Mode 0 copies every driver-ini key from the driver ini's language
// section (empty values too) and sets "PresetRefresh" by the printer data
// of that name; mode 2 writes only the driver-ini keys that read empty
// there, empty, and "PresetRefresh" = 1. Modes 0 and 2 then save the
// changed stored items. 1, also for any other mode (nothing done); 0 when
// the settings file, the printer name, the language code, the driver ini
// (modes 0 and 2) or the path (mode 1) is missing, or memory runs out.
int InitDefaultDataPaths(SettingsContext* context, int mode, const WCHAR* path);
// InitDefaultDataPaths with mode 2.
int ResetDefaultDataPaths(SettingsContext* context);
// Writes "DrvDefJobMergePath" and "DrvDefPreviewPath" (the per-user
// folder's "KMP" and "PREVIEW") into the printer's section of its per-user
// settings file: 1 when both were written, else 0.
int WriteDefaultDataPaths(HANDLE printer);

// ---- User lists copied from the install defaults into a settings file.
// Counts and entries live in the language section and the sections
// "FreeSize<n><lang>", "Stamp<n><lang>" and "ColorMatching<n><lang>".

// When the target is missing or its settings-file version is missing or
// of another major version: copies the user papers and stamps (counts and
// entries), lets the colour-matching module copy its header and copies the
// language section's version and bidi keys; otherwise only the module's
// header copy that keeps the target's count. 1; 0 when a name, the
// language code or memory is missing (nothing written).
int CopyFreeSizesAndStamps(const WCHAR* target, const WCHAR* source, SettingsContext* context);
// Appends the colour-matching entries of the default settings file
// ("DefaultKst") to the target's, at most 16 in all, their profile paths
// made paths of the driver folder. 1 (nothing to copy included); 0 when
// memory runs out.
int CopyColorMatchingEntries(const WCHAR* target, const void* unused, SettingsContext* context);
// The source's "KstVersion" into the target: true when it was there and
// was written.
bool CopyKstVersion(const WCHAR* target, const WCHAR* source, SettingsContext* context);
// The user papers below the source's count, as the default settings file
// has them, into the target; then marks "BatchInstallDone" = 1 in the
// source with its last-write time kept. 1 when done; 0 when the language
// code, the default settings file or memory is missing.
int CopyFreeSizesKeepTime(const WCHAR* target, const WCHAR* source, SettingsContext* context);
// Rebuilds the settings file's user papers from the driver ini when their
// count or an entry is incomplete, and its stamps (each over the driver's
// defaults) when their count or an entry is; the context's settings end
// as they began. True; false when a path or name is missing.
bool RepairUserDataLists(SettingsContext* context);

// ---- The model database zandb.ini of the system folder: a section per
// model with "LoadDll", "ResDll" and "Version", for the package's other
// programs. The driver ini lists this driver's model in section "Models"
// and the package's models in "Models1", "Models2", ..., each under the
// driver name. Nothing is read or written while the model record names no
// model-data DLL.

// Writes every model of "Models<n>": 1, 0 when "Models1" lists none.
int WriteModelDatabaseEntry(SettingsContext* context);
// WriteModelDatabaseEntry, or when it wrote nothing, the model of
// "Models": 1, 0 when neither lists a model.
int UpdateModelDatabase(SettingsContext* context);
// Rewrites the database when an entry of "Models<n>" differs (case
// ignored) from the installer's values: 1, 0 when "Models1" lists none.
int RefreshModelDatabase(SettingsContext* context);
// RefreshModelDatabase, or when "Models1" lists none, the same for the
// model of "Models": 1, 0 when neither lists a model.
int CheckModelDatabase(SettingsContext* context);
// The installer ini's "LoadDll32" and "Version32" of this driver's model:
// 1, 0 without a model name (buffers empty).
int ReadModelDatabaseEntry32(WCHAR* loadDll, uint32_t loadDllSize, WCHAR* version, uint32_t versionSize,
                             SettingsContext* context);
// The database's "LoadDll", "ResDll" and "Version" of this driver's model,
// from `database` (the system folder's zandb.ini when null or empty): 1, 0
// without a model name (buffers empty).
int ReadModelDatabaseEntry(WCHAR* loadDll, uint32_t loadDllSize, WCHAR* resDll, uint32_t resDllSize, WCHAR* version,
                           uint32_t versionSize, const WCHAR* database, SettingsContext* context);
// The first character of `text` that is not a blank (0x20); null for null.
const WCHAR* SkipLeadingBlanks(const WCHAR* text);
