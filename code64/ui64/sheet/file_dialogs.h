// The file dialogs of the dialog table: the kinds of file dialog a record's
// flags name (settings files, the stamp bitmap, overlay files, colour
// profiles, the spool folder), the contents of the system's open and save
// dialogs for each kind, the dialog run with the kind's check of the chosen
// file, the folders remembered per printer and kind, and the import buffer
// that keeps the last choice for the feature modules.
#pragma once

#include <cstdint>

#include "win/commdlg.h"
#include "win/types.h"

struct DialogRecord;
struct SettingsContext;

// The kinds, bits of a dialog record's flags word. The profile kind is set
// at run time on the bitmap record together with its own bit; wherever the
// kind decides, it is tested first.
constexpr uint16_t kFileKindOpenSettings = 0x0100;
constexpr uint16_t kFileKindSaveSettings = 0x0200;
constexpr uint16_t kFileKindBitmap = 0x0400;
constexpr uint16_t kFileKindOverlaySave = 0x0800;
constexpr uint16_t kFileKindOverlayRefer = 0x1000;
constexpr uint16_t kFileKindExport = 0x2000;
constexpr uint16_t kFileKindProfile = 0x4000;
constexpr uint16_t kFileKindSpoolFolder = 0x8000;
// Every kind a record of the table carries.
constexpr uint16_t kFileDialogKindMask = 0x0100 | 0x0200 | 0x0400 | 0x0800 | 0x1000 | 0x2000 | 0x8000;

// The save target is a settings file marked read-only.
constexpr uint16_t kMessageReadOnlySettings = 374;

// Actions a settings-file dialog leaves for its launcher.
constexpr int32_t kFileActionSave = 5001;
constexpr int32_t kFileActionLoad = 5002;

// Characters of each buffer of a file dialog.
constexpr int kFileDialogChars = 1025;

// One file dialog: the structure and its four buffers in one zero-filled
// block (the launcher allocates it, fills the fixed fields and frees it).
struct FileDialogBlock {
  OPENFILENAMEW ofn;
  WCHAR file[kFileDialogChars];
  WCHAR folder[kFileDialogChars];
  WCHAR title[kFileDialogChars];
  WCHAR filter[kFileDialogChars];
};
static_assert(sizeof(FileDialogBlock) == 8352);

// A row of the kinds table: the kind's bit, its record, the pattern of its
// files, the string ids of its filter name and title (0: none) and the key
// of its remembered folder (null: none).
struct FileDialogKind {
  uint16_t kind;
  uint16_t dialogId;
  const WCHAR* pattern;
  uint16_t filterString;
  uint16_t titleString;
  const WCHAR* folderKey;
};
// The row of the record's first kind (the profile kind before the bitmap
// kind); null for a record that is no file dialog.
const FileDialogKind* FindFileDialogKind(const DialogRecord* dialog);

// TRUE when the record's flags name a file dialog (any kind but the profile
// kind, which rides on the bitmap kind's bit).
BOOL IsBrowseDialog(const DialogRecord* dialog);
BOOL IsNotBrowseDialog(const DialogRecord* dialog);

// TRUE when the file opens for reading (it is closed again).
BOOL CanReadFile(const WCHAR* path);
// The pattern of the record's kind: "*.ztm" for a profile file; "*.bmp" for
// the stamp bitmap; "*.kpo" for overlay files (also the overlay dialog);
// "*.kst" for every other record.
const WCHAR* GetFileDialogPattern(const DialogRecord* dialog);
// Whether `text`, the last four characters of a file name, is the
// extension of the record's pattern: '.' and the three letters, each as in
// the pattern or in upper case. TRUE for the pattern "*.*".
BOOL HasFileDialogExtension(const DialogRecord* dialog, const WCHAR* text);

// Fills what depends on the kind into a block whose fixed fields the
// launcher has set: flags (by the last command of the driver's dialogs),
// filter, title, the first file name and the starting folder; for the spool
// folder its stored values (created empty when missing) and item 1136.
void PrepareFileDialog(SettingsContext* context, const DialogRecord* dialog, FileDialogBlock* block);
// Runs the prepared dialog and checks the chosen file by its kind (messages
// owned by `owner`): 1 when a file was chosen, confirmed and accepted, else
// 0 (the OK flag then 0); the spool folder's dialog answers the system's
// result as it stands. An accepted file's folder is remembered and the
// whole file buffer copied into the import buffer. A multiple selection
// that the file buffer cannot hold (the dialog's FNERR_BUFFERTOOSMALL)
// is refused with its warning.
int RunFileDialogChecked(HWND owner, SettingsContext* context, const DialogRecord* dialog, FileDialogBlock* block,
                         WCHAR* file);
// Reads each chosen settings file in turn, leaving the file unchanged, and
// puts the settings back as they were: 1 when every file was read; 0 at the
// first refusal, the files after it not read. Sets the chosen-file count.
// The custom settings' Load... (2142) does not run it: the import reads
// and refuses each file with its own message.
int ValidateChosenSettingsFiles(HWND owner, SettingsContext* context, const DialogRecord* dialog, const WCHAR* file);

// Walking a file buffer: the number of files it names (0 when empty, 1 for
// a single path) among its first `limit` characters; the folder of a
// multiple selection with its closing backslash, answering the offset of
// the first name (0 when empty); the name at `position`, answering the step
// to the next one (0 at the end). `folder` and `name` hold kFileDialogChars
// characters; longer texts are cut.
int CountChosenFileNames(const WCHAR* buffer, int limit);
int GetChosenFileFolder(const WCHAR* buffer, WCHAR* folder);
int GetNextChosenFileName(const WCHAR* position, WCHAR* name);

// The checks of a chosen file: 1 accepted, 0 refused (with the kind's
// warning owned by `owner`, but for an empty path). The two save checks
// refuse a custom setting's own file (kMessageTargetIsPresetFile) and one
// of the driver's own files (IsDriverOwnFile, kMessageDriverOwnFile), each
// message naming the path.
int CheckKstSaveTarget(HWND owner, SettingsContext* context, const WCHAR* path);
int CheckBitmapFile(HWND owner, SettingsContext* context, const WCHAR* path);
int CheckProfileFile(HWND owner, SettingsContext* context, const WCHAR* path);
int IsChosenFileNamed(HWND owner, SettingsContext* context, const WCHAR* path);
// Also makes the dialog's action a save (but for the custom-settings
// dialog's Save..., 2705, whose caller writes the chosen file itself).
int CheckExportFileName(HWND owner, SettingsContext* context, const WCHAR* path);

// The folder of a chosen file (the path up to its first name, a drive root
// with its backslash) remembered in the model settings ini under the
// printer's section and the kind's key; nothing for a kind without key.
void RememberFileDialogFolder(SettingsContext* context, const DialogRecord* dialog, uint16_t nameOffset,
                              const WCHAR* path);
// The kind's remembered folder into `folder` (MAX_PATH characters): its
// length, 0 when none.
int GetRememberedFileDialogFolder(SettingsContext* context, const DialogRecord* dialog, WCHAR* folder);
// The key of the record's remembered folder; null for the overlay save, the
// spool folder and records of no kind.
const WCHAR* GetFileDialogFolderKey(const DialogRecord* dialog);

// The first step of a file dialog's hook at WM_INITDIALOG: keeps the
// settings context the launcher passed in the OPENFILENAMEW (lParam) as the
// window's DWLP_USER value and, from Vista on, drops the caption's help
// button. The context, or null when there is none.
SettingsContext* StartFileDialogHook(HWND window, LPARAM lParam);

// The context's import buffer (kFileDialogChars characters): the file
// buffer of the last file dialog that ended with a file.
WCHAR* GetImportPathBuffer(SettingsContext* context);
// The offset of the first file name in the import buffer, one value for
// the process (read on the dialog's thread straight after it).
void SetImportNameOffset(uint16_t offset);
uint16_t GetImportNameOffset();
