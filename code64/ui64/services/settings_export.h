// Settings-set export: when the user saves a settings file, a complete,
// self-contained copy of the printer's user settings (the current
// settings with the custom sizes and stamps, every preset and every
// quality set as files of their own) in a new time-stamped folder
// {working folder}\tplx\{stamp}{name}, and a list file beside the user's
// file that names the set, in the form the install import reads.
// Deleting the user's file deletes the set.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Characters of the export paths and of the section copy buffer.
constexpr uint32_t kExportPathChars = MAX_PATH;
constexpr uint32_t kExportCopyBytes = 0xFFFE;
constexpr uint32_t kExportCopyChars = kExportCopyBytes / sizeof(WCHAR);
// Characters of a set code and of its buffer.
constexpr int kSetCodeChars = 6;

// Notifications offered to the feature modules while an administrator
// lock is in force, with the main file's path: after the presets and
// after the quality sets.
constexpr uint32_t kNotifyPresetsExported = 63;
constexpr uint32_t kNotifyQualitiesExported = 64;

// The lower six base-36 digits (0-9, A-Z, most significant first) of the
// value and a terminator into `out` (7 characters).
void FormatBase36Counter(uint32_t value, WCHAR* out);
// Steps the six characters up or down by one: '9' <-> 'A', and 'Z' -> '0'
// carries (or '0' -> 'Z' borrows) into the character on the left.
void NextFileNameCounter(WCHAR* code);
void PreviousFileNameCounter(WCHAR* code);
// The local time as seconds counted as if every month had 31 days, from
// 1970 (month and day counted from 1); wraps at 32 bits.
uint32_t PackTimeStampSeconds(const SYSTEMTIME& local);

// Creates the data folder, {working folder}\tplx and the export folder of
// the user file (its name cut so that every export path fits 260
// characters), and answers the main file's path {folder}\K{code}1.ksb in
// `mainPath` (kExportPathChars). Non-zero when the folders exist. A
// working folder too long for any export path answers 0 and makes
// nothing.
int CreateExportFolder(const WCHAR* userFile, WCHAR* mainPath, SettingsContext* context);
// Writes the set into the folder of `mainPath` (whose main file holds the
// current settings already) in order: the header section into the user's
// file, the main file's lists, sizes and stamps, the preset files, the
// quality files, then the list file. 1 on success; 0 at the first failure.
// `mainPath` ends as the main file's path.
int ExportSettingsSet(const WCHAR* userFile, WCHAR* mainPath, SettingsContext* context);
// The whole export of a settings file being saved: the folder, the current
// settings into the main file (language section), the set; any failure
// removes the folder again (the set is all or nothing). 1 or 0.
int SaveSettingsSet(const WCHAR* userFile, SettingsContext* context);

// Section "ScenarioInstallData" of the file: "DriverType", "KstFileOSVersion",
// "DriverVersion", "DrvInst". 1 when every key was written.
int WriteSettingFileHeader(const WCHAR* file, SettingsContext* context);
// The four writers; each sets the digit and extension of `mainPath` to its
// own files and leaves them so. 1 on success, 0 on failure.
int WriteScenarioFileLists(WCHAR* mainPath, WCHAR* copyBuffer, const WCHAR* userFile, SettingsContext* context);
int ExportPresetFiles(WCHAR* mainPath, WCHAR* copyBuffer, SettingsContext* context);
int ExportQualityFiles(WCHAR* mainPath, WCHAR* copyBuffer, SettingsContext* context);
int WriteSettingFileList(const WCHAR* mainPath, const WCHAR* userFile, SettingsContext* context);

// Deletes every file of the folder of `fileInFolder` (read-only ones
// included) and the folder: non-zero when the folder is gone.
int RemoveExportFolder(const WCHAR* fileInFolder);
// After the user's file was deleted: removes the set its list file names
// and the list file. The set's folder is removed only when "DefaultKst"
// names a file K{code}1.ksb in a folder directly under {working
// folder}\tplx; any other list removes only itself. 1; 0 when out of
// memory.
int DeleteSettingFileSet(const WCHAR* userFile, SettingsContext* context);
// "ZANTOINFO" of section "PrinterInformation" from the source ini into the
// target ini: 1.
int CopyPrinterInformationSection(void* ignored, const WCHAR* target, const WCHAR* source);
