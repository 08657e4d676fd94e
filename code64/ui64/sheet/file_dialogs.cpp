// File-dialog kinds of the dialog table, the open and save dialogs run for
// them, the checks of chosen files and the remembered folders.
#include "ui64/sheet/file_dialogs.h"

#include <cwctype>

#include "context/context.h"
#include "context/os_version.h"
#include "files/settings_files.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/paper_values.h"
#include "items/snapshots.h"
#include "outside/resource_strings.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/printer_data.h"
#include "system/printer_names.h"
#include "system/registry_values.h"
#include "ui64/services/control_items.h"
#include "ui64/services/driver_data.h"
#include "ui64/services/edit_state.h"
#include "ui64/services/messages.h"
#include "ui64/services/save_targets.h"
#include "ui64/sheet/profile_dialog.h"
#include "ui64/services/user_lists.h"
#include "ui64/sheet/item_dialogs.h"
#include "ui64/sheet/value_change.h"
#include "win/files.h"
#include "win/loader.h"
#include "win/registry.h"
#include "win/shell.h"
#include "win/strings.h"
#include "win/user.h"
#include "items/item_ids.h"

namespace {

// The overlay dialog checks its typed name against the overlay pattern.
constexpr uint16_t kDialogOverlay = 1037;
// Bytes of the 8-bit form of a path.
constexpr int kNarrowPathBytes = 1025;

// Launching controls: the last command of the driver's dialogs tells what
// a file dialog is for.
constexpr uint16_t kCommandPresetLoad = 2142;
constexpr uint16_t kCommandPresetSave = 2705;
constexpr uint16_t kCommandOthersSave = 3241;
constexpr uint16_t kCommandOthersRestore = 3242;
constexpr uint16_t kCommandPresetPrintType = 2033;
constexpr uint16_t kCommandBasicPrintType = 2042;

// Controls whose items hold the current stamp bitmap, overlay and profile.
constexpr uint16_t kControlStampImageFile = 2341;
constexpr uint16_t kControlOverlayFile = 2586;
constexpr uint16_t kControlProfileFile = 2825;

// Flags of the dialogs: the spool folder's classic template with its hook;
// the Explorer-style dialogs by launching control.
constexpr DWORD kFlagsSpoolFolder = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
constexpr DWORD kFlagsMultiOpen = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK |
                                  OFN_HIDEREADONLY;
constexpr DWORD kFlagsSave = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY |
                             OFN_OVERWRITEPROMPT;
constexpr DWORD kFlagsOpen = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY;

// Strings of the profile dialog's second filter entry and of the messages.
constexpr uint16_t kStringAllFiles = 920;
constexpr uint16_t kMessagePathTooLong = 10024;
constexpr uint16_t kMessageNotBitmap = 10043;
constexpr uint16_t kMessageNotProfile = 10077;
// More files were chosen at once than the file buffer holds.
constexpr uint16_t kMessageTooManyFiles = 10042;

// A save target or export file of this many characters or more is refused.
constexpr int kSettingsPathLimit = 259;
// Settings-file flags of the read of a chosen file: no locks, keep lists.
constexpr uint32_t kImportCheckFlags = 0x20004;

constexpr char16_t kSpoolDirectoryValue[] = u"SpoolDirectory";

// The kinds in the order in which a record's kind is found.
const FileDialogKind kFileDialogKinds[] = {
    {kFileKindOpenSettings, 4001, u"*.kst", 376, 5002, u"OpenFilePath"},
    {kFileKindSaveSettings, 4002, u"*.kst", 376, 5003, u"SaveFilePath"},
    {kFileKindProfile, 4003, u"*.ztm", 918, 917, u"RefFile2Path"},
    {kFileKindBitmap, 4003, u"*.bmp", 377, 5004, u"RefFilePath"},
    {kFileKindOverlaySave, 4007, u"*.kpo", 433, 5008, nullptr},
    {kFileKindOverlayRefer, 4008, u"*.kpo", 433, 5009, u"KporefPath"},
    {kFileKindExport, 4009, u"*.kst", 376, 5010, u"KstSavePath"},
    {kFileKindSpoolFolder, 4015, nullptr, 0, 0, nullptr},
};

// The title of the settings-file open dialog when it restores settings.
constexpr uint16_t kStringRestoreTitle = 5003;

uint16_t gImportNameOffset = 0;

bool HasWork(const SettingsContext* context) { return context != nullptr && context->work != nullptr; }

uint16_t LastCommand(const SettingsContext* context) { return context->work->ui.lastCommandId; }

int Length(const WCHAR* text) { return text != nullptr ? lstrlenW(text) : 0; }

void Copy(WCHAR* to, const WCHAR* from, int size) {
  if (from == nullptr) {
    to[0] = 0;
    return;
  }
  lstrcpynW(to, from, size);
}

void Warn(SettingsContext* context, HWND owner, uint16_t messageId) {
  ShowWarningMessage(context, owner, messageId);
}

// A save never writes over a custom setting's own file (its entry would
// carry other settings under its name) nor over one of the driver's own
// files (what they hold, the list of custom settings above all, would be
// lost for good). True, with the message that names the cause and the
// file, when the target is one of them.
bool RefuseOwnSaveTarget(HWND owner, SettingsContext* context, const WCHAR* path) {
  // Without a context no settings are written at all.
  if (!HasWork(context)) return false;
  uint16_t message = 0;
  if (FindPresetEntryByFile(context, path) != -1) {
    message = kMessageTargetIsPresetFile;
  } else if (IsDriverOwnFile(context, path)) {
    message = kMessageDriverOwnFile;
  }
  if (message == 0) return false;
  ShowMessageWithArgs(context, owner, message, path);
  return true;
}

// Sets the chosen-file count of a settings-file open dialog: the number
// of files the buffer names, 0 when it is empty. Returns that count.
int CountChosenSettingsFiles(SettingsContext* context, const WCHAR* file) {
  ClearOpenFileCount(context);
  if (file == nullptr || file[0] == 0) return 0;
  int count = CountChosenFileNames(file, kFileDialogChars);
  SetOpenFileCount(context, static_cast<uint32_t>(count));
  return count;
}

// "<name>\0<pattern>\0" and, for the profile, a second entry; the
// zero-filled buffer ends the list with its double NUL.
void FillFilter(SettingsContext* context, const FileDialogKind& kind, WCHAR* filter) {
  int at = LoadResString(context, kind.filterString, filter, kFileDialogChars - 1, 0);
  if (at < 0) at = 0;
  ++at;
  auto append = [&](const WCHAR* text) {
    int n = Length(text);
    if (at + n + 2 > kFileDialogChars) return;
    lstrcpynW(filter + at, text, n + 1);
    at += n + 1;
  };
  append(kind.pattern);
  if (kind.kind != kFileKindProfile) return;
  WCHAR all[kFileDialogChars] = {};
  LoadResString(context, kStringAllFiles, all, kFileDialogChars, 0);
  append(all);
  append(u"*.*");
}

// The user's Documents folder on Vista and later, the system folder before.
void DefaultStartFolder(WCHAR* folder) {
  folder[0] = 0;
  if (IsVistaOrLater()) {
    WCHAR documents[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents) == S_OK) {
      Copy(folder, documents, kFileDialogChars);
      return;
    }
  }
  GetSystemDirectoryW(folder, MAX_PATH);
}

// The folder of a current file: the path cut at its last backslash (a
// drive root keeps it); a path without one stays as it is.
void FolderOfPath(const WCHAR* path, WCHAR* folder) {
  Copy(folder, path, kFileDialogChars);
  int slash = -1;
  for (int i = 0; folder[i] != 0; ++i) {
    if (folder[i] == u'\\') slash = i;
  }
  if (slash < 0) return;
  folder[slash == 2 ? 3 : slash] = 0;
}

void StartInRememberedFolder(SettingsContext* context, const DialogRecord* dialog, WCHAR* folder) {
  WCHAR remembered[MAX_PATH] = {};
  if (GetRememberedFileDialogFolder(context, dialog, remembered) > 0) {
    Copy(folder, remembered, kFileDialogChars);
  } else {
    DefaultStartFolder(folder);
  }
}

// The spool folder's dialog: where it starts, from the machine's value or
// the printer's (each created empty when missing), and the all-printers
// switch that says which of the two holds it.
void PrepareSpoolFolder(SettingsContext* context, FileDialogBlock* block) {
  WCHAR* folder = block->folder;
  SetItemValue(context, kItemSpoolDirectoryAll, 0);
  folder[0] = 0;
  if (!ReadTPLXDrvRegistry(kSpoolDirectoryValue, folder, sizeof(block->folder))) {
    folder[0] = 0;
    WriteDrvRegistryString(kSpoolDirectoryValue, u"", sizeof(WCHAR));
  }
  folder[kFileDialogChars - 1] = 0;
  if (folder[0] != 0) {
    SetItemValue(context, kItemSpoolDirectoryAll, 1);
  } else if (!ReadPrinterData(context->printer, folder, sizeof(block->folder), kSpoolDirectoryValue)) {
    folder[0] = 0;
    WritePrinterDataTyped(context->printer, u"", sizeof(WCHAR), REG_SZ, kSpoolDirectoryValue);
  }
  folder[kFileDialogChars - 1] = 0;
  if (folder[0] == 0) {
    GetSystemWindowsDirectoryW(folder, MAX_PATH);
    lstrcatW(folder, u"\\temp");
  }
  if (GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES) GetSystemWindowsDirectoryW(folder, MAX_PATH);
  block->file[0] = 0;
  block->ofn.lpstrDefExt = nullptr;
  block->ofn.lpstrCustomFilter = nullptr;
  block->ofn.nFilterIndex = 0;
}

// comdlg32's dialogs, loaded for one dialog.
struct CommonDialogs {
  HMODULE module = LoadLibraryW(u"comdlg32.dll");
  PFNGETOPENFILENAMEW open = nullptr;
  PFNGETSAVEFILENAMEW save = nullptr;
  PFNCOMMDLGEXTENDEDERROR error = nullptr;
  CommonDialogs() {
    if (module == nullptr) return;
    open = reinterpret_cast<PFNGETOPENFILENAMEW>(GetProcAddress(module, "GetOpenFileNameW"));
    save = reinterpret_cast<PFNGETSAVEFILENAMEW>(GetProcAddress(module, "GetSaveFileNameW"));
    error = reinterpret_cast<PFNCOMMDLGEXTENDEDERROR>(GetProcAddress(module, "CommDlgExtendedError"));
  }
  ~CommonDialogs() {
    if (module != nullptr) FreeLibrary(module);
  }
  CommonDialogs(const CommonDialogs&) = delete;
  CommonDialogs& operator=(const CommonDialogs&) = delete;

  // The dialog's answer; `failure` gets the extended error of a dialog
  // that ended without a file (0 for a cancel), read at once.
  BOOL Run(bool saving, OPENFILENAMEW* ofn, DWORD* failure) const {
    *failure = 0;
    auto run = saving ? save : open;
    if (run == nullptr) return FALSE;
    BOOL chosen = run(ofn);
    if (!chosen && error != nullptr) *failure = error();
    return chosen;
  }
};

bool IsSaveKind(uint16_t kind) {
  return kind == kFileKindSaveSettings || kind == kFileKindOverlaySave || kind == kFileKindExport;
}

}  // namespace

const FileDialogKind* FindFileDialogKind(const DialogRecord* dialog) {
  if (dialog == nullptr) return nullptr;
  for (const FileDialogKind& kind : kFileDialogKinds) {
    if ((dialog->flags & kind.kind) != 0) return &kind;
  }
  return nullptr;
}

BOOL IsBrowseDialog(const DialogRecord* dialog) {
  return dialog != nullptr && (dialog->flags & kFileDialogKindMask) != 0 ? TRUE : FALSE;
}

BOOL IsNotBrowseDialog(const DialogRecord* dialog) { return IsBrowseDialog(dialog) ? FALSE : TRUE; }

BOOL CanReadFile(const WCHAR* path) {
  if (path == nullptr || path[0] == 0) return FALSE;
  char narrow[kNarrowPathBytes] = {};
  if (WideCharToMultiByte(CP_ACP, 0, path, -1, narrow, kNarrowPathBytes, nullptr, nullptr) == 0) return FALSE;
  narrow[kNarrowPathBytes - 1] = 0;
  HFILE file = _lopen(narrow, OF_READ);
  if (file == HFILE_ERROR) return FALSE;
  _lclose(file);
  return TRUE;
}

const WCHAR* GetFileDialogPattern(const DialogRecord* dialog) {
  uint16_t flags = dialog != nullptr ? dialog->flags : 0;
  if ((flags & kFileKindProfile) != 0) return u"*.ztm";
  if ((flags & kFileKindBitmap) != 0) return u"*.bmp";
  if ((flags & (kFileKindOverlaySave | kFileKindOverlayRefer)) != 0) return u"*.kpo";
  if (dialog != nullptr && dialog->dialogId == kDialogOverlay) return u"*.kpo";
  return u"*.kst";
}

BOOL HasFileDialogExtension(const DialogRecord* dialog, const WCHAR* text) {
  const WCHAR* pattern = GetFileDialogPattern(dialog);
  if (pattern[0] == u'*' && pattern[1] == u'.' && pattern[2] == u'*' && pattern[3] == 0) return TRUE;
  if (text == nullptr || text[0] != u'.') return FALSE;
  const WCHAR* extension = pattern + 2;
  for (int i = 0; i < 3; ++i) {
    WCHAR letter = extension[i];
    WCHAR typed = text[i + 1];
    if (typed != letter && typed != static_cast<WCHAR>(std::towupper(letter))) return FALSE;
  }
  return TRUE;
}

void PrepareFileDialog(SettingsContext* context, const DialogRecord* dialog, FileDialogBlock* block) {
  const FileDialogKind* kind = FindFileDialogKind(dialog);
  if (!HasWork(context) || kind == nullptr || block == nullptr) return;
  OPENFILENAMEW& ofn = block->ofn;
  uint16_t last = LastCommand(context);
  if (kind->kind == kFileKindSpoolFolder) {
    ofn.Flags = kFlagsSpoolFolder;
  } else if (last == kCommandPresetLoad) {
    ofn.Flags = kFlagsMultiOpen;
  } else if (last == kCommandOthersSave || last == kCommandPresetSave || last == kCommandPresetPrintType ||
             last == kCommandBasicPrintType) {
    ofn.Flags = kFlagsSave;
  } else {
    ofn.Flags = kFlagsOpen;
  }
  block->title[0] = 0;
  if (kind->kind == kFileKindSpoolFolder) {
    PrepareSpoolFolder(context, block);
    return;
  }

  // The first file name: the current file of the kind, else the pattern.
  bool settingsKind = kind->kind == kFileKindOpenSettings || kind->kind == kFileKindSaveSettings ||
                      kind->kind == kFileKindExport;
  block->file[0] = 0;
  if (kind->kind == kFileKindBitmap) {
    GetOptionItemString(context, kControlStampImageFile, block->file);
  } else if (kind->kind == kFileKindOverlayRefer) {
    GetOptionItemString(context, kControlOverlayFile, block->file);
  } else if (kind->kind == kFileKindProfile) {
    GetOptionItemString(context, kControlProfileFile, block->file);
  } else if (kind->kind == kFileKindOverlaySave) {
    SettingItem* row = FindItem(context, kItemOvlPath);
    if (row == nullptr || GetItemString(context, row, block->file) == nullptr) block->file[0] = 0;
  }
  block->file[kFileDialogChars - 1] = 0;
  bool current = !settingsKind && block->file[0] != 0;
  if (!current) Copy(block->file, kind->pattern, kFileDialogChars);

  FillFilter(context, *kind, block->filter);
  uint16_t title = kind->titleString;
  if (kind->kind == kFileKindOpenSettings && last == kCommandOthersRestore) title = kStringRestoreTitle;
  LoadResString(context, title, block->title, kFileDialogChars, 0);
  if (kind->kind == kFileKindProfile) ofn.lpfnHook = ProfileFileDialogProc;

  if (!current) {
    StartInRememberedFolder(context, dialog, block->folder);
  } else if (kind->kind == kFileKindOverlaySave || CanReadFile(block->file)) {
    FolderOfPath(block->file, block->folder);
  } else {
    DefaultStartFolder(block->folder);
  }
}

int RunFileDialogChecked(HWND owner, SettingsContext* context, const DialogRecord* dialog, FileDialogBlock* block,
                         WCHAR* file) {
  const FileDialogKind* kind = FindFileDialogKind(dialog);
  if (!HasWork(context) || kind == nullptr || block == nullptr || file == nullptr) return 0;
  DialogUiState& ui = context->work->ui;
  uint16_t last = LastCommand(context);
  if (last == kCommandOthersRestore) {
    ui.fileDialogResult = kFileActionLoad;
  } else if (last == kCommandOthersSave) {
    ui.fileDialogResult = kFileActionSave;
  }

  CommonDialogs dialogs;
  DWORD failure = 0;
  BOOL chosen = dialogs.Run(IsSaveKind(kind->kind), &block->ofn, &failure);
  if (kind->kind == kFileKindSpoolFolder) return chosen;
  // A multiple selection longer than the file buffer ends the dialog
  // without any file: the person hears why nothing was taken.
  if (!chosen && failure == FNERR_BUFFERTOOSMALL && (block->ofn.Flags & OFN_ALLOWMULTISELECT) != 0) {
    Warn(context, owner, kMessageTooManyFiles);
  }

  int result = 0;
  if (chosen) {
    switch (kind->kind) {
      case kFileKindOpenSettings:
        // The custom settings' Load... reads each file itself as it lists
        // it, and tells the person of each file it cannot take why
        // (missing, no settings this printer can read, another driver's):
        // a read here would refuse the whole choice with one message for
        // every cause. (The last command as the dialog opened.)
        result = last == kCommandPresetLoad ? (CountChosenSettingsFiles(context, file) > 0 ? 1 : 0)
                                            : ValidateChosenSettingsFiles(owner, context, dialog, file);
        break;
      case kFileKindSaveSettings:
        result = CheckKstSaveTarget(owner, context, file);
        break;
      case kFileKindProfile:
        result = CheckProfileFile(owner, context, file);
        if (result == 1) SetOptionItemString(context, kControlProfileFile, file);
        break;
      case kFileKindBitmap:
        result = CheckBitmapFile(owner, context, file);
        if (result == 1) SetOptionItemString(context, kControlStampImageFile, file);
        break;
      case kFileKindOverlaySave:
        result = IsChosenFileNamed(owner, context, file);
        if (result == 1) {
          SettingItem* row = FindItem(context, kItemOvlPath);
          if (row != nullptr) SetItemString(context, row, file);
        }
        break;
      case kFileKindExport:
        result = CheckExportFileName(owner, context, file);
        // The custom-settings dialog's Save... only chooses the file: it
        // writes the custom setting selected there itself. (The last
        // command as the dialog opened: a field left meanwhile sends one.)
        if (last == kCommandPresetSave) ui.fileDialogResult = 0;
        break;
      case kFileKindOverlayRefer:
        result = IsChosenFileNamed(owner, context, file);
        if (result == 1) SetOptionItemString(context, kControlOverlayFile, file);
        break;
      default:
        break;
    }
  }
  // A dialog that ended with a file but without the hook's confirmation
  // counts as cancelled.
  if (ui.sheetOk == 0) result = 0;
  if (result == 1) {
    RememberFileDialogFolder(context, dialog, block->ofn.nFileOffset, file);
    for (int i = 0; i < kFileDialogChars; ++i) ui.importPath[i] = file[i];
    SetImportNameOffset(block->ofn.nFileOffset);
  } else {
    ui.sheetOk = 0;
  }
  ResetPendingConflict(context, 0, 0, 0, 1);
  return result;
}

int ValidateChosenSettingsFiles(HWND /*owner*/, SettingsContext* context, const DialogRecord* /*dialog*/,
                                const WCHAR* file) {
  if (!HasWork(context)) return 0;
  int count = CountChosenSettingsFiles(context, file);
  if (count == 0) return 0;

  WCHAR path[kFileDialogChars];
  WCHAR name[kFileDialogChars];
  const WCHAR* next = nullptr;
  int folderLength = 0;
  if (count > 1) {
    int offset = GetChosenFileFolder(file, path);
    next = file + offset;
    folderLength = Length(path);
  } else {
    Copy(path, file, kFileDialogChars);
  }
  for (int i = 0; i < count; ++i) {
    if (count > 1) {
      int step = GetNextChosenFileName(next, name);
      if (step == 0) break;
      next += step;
      path[folderLength] = 0;
      if (folderLength + Length(name) >= kFileDialogChars) return 0;
      lstrcatW(path, name);
    }
    PushSettingsSnapshot(context);
    SetSettingFileStatus(context, 0);
    // The file is only read: a chosen file is the user's and stays as it
    // is (writing the settings just read back into it would also store the
    // current custom setting's name in a file that has none of its own).
    ReadSettingsFile(context->printer, path, kImportCheckFlags, context);
    PopSettingsSnapshot(context, 1);
    if (GetSettingFileStatus(context) != 0) return 0;
  }
  return 1;
}

int CountChosenFileNames(const WCHAR* buffer, int limit) {
  if (buffer == nullptr || buffer[0] == 0) return 0;
  int count = 0;
  for (int i = 0; i < limit - 1; ++i) {
    if (buffer[i] != 0) continue;
    if (buffer[i + 1] == 0) break;
    ++count;
  }
  return count == 0 ? 1 : count;
}

int GetChosenFileFolder(const WCHAR* buffer, WCHAR* folder) {
  if (buffer == nullptr || buffer[0] == 0 || folder == nullptr) return 0;
  int length = Length(buffer);
  Copy(folder, buffer, kFileDialogChars - 1);
  int copied = Length(folder);
  if (copied > 0 && folder[copied - 1] != u'\\') {
    folder[copied] = u'\\';
    folder[copied + 1] = 0;
  }
  return length + 1;
}

int GetNextChosenFileName(const WCHAR* position, WCHAR* name) {
  if (position == nullptr || position[0] == 0 || name == nullptr) return 0;
  Copy(name, position, kFileDialogChars);
  return Length(position) + 1;
}

int CheckKstSaveTarget(HWND owner, SettingsContext* context, const WCHAR* path) {
  if (path == nullptr || path[0] == 0) return 0;
  if (Length(path) >= kSettingsPathLimit) {
    Warn(context, owner, kMessagePathTooLong);
    return 0;
  }
  if (RefuseOwnSaveTarget(owner, context, path)) return 0;
  if (!CanReadFile(path)) return 1;
  if (IsPresetWritable(context, path) == 1) return 1;
  Warn(context, owner, kMessageReadOnlySettings);
  return 0;
}

int CheckBitmapFile(HWND owner, SettingsContext* context, const WCHAR* path) {
  if (path == nullptr || path[0] == 0) return 0;
  HFILE file = HFILE_ERROR;
  int isBitmap = OpenBitmapFile(path, &file);
  if (file != HFILE_ERROR) _lclose(file);
  if (isBitmap != 0) return 1;
  Warn(context, owner, kMessageNotBitmap);
  return 0;
}

int CheckProfileFile(HWND owner, SettingsContext* context, const WCHAR* path) {
  if (path == nullptr || path[0] == 0) return 0;
  if (InterfaceIsValidColorProfile(path) == 1) return 1;
  Warn(context, owner, kMessageNotProfile);
  return 0;
}

int IsChosenFileNamed(HWND /*owner*/, SettingsContext* /*context*/, const WCHAR* path) {
  return path != nullptr && path[0] != 0 ? 1 : 0;
}

int CheckExportFileName(HWND owner, SettingsContext* context, const WCHAR* path) {
  if (path == nullptr || path[0] == 0) return 0;
  if (Length(path) >= kSettingsPathLimit) {
    Warn(context, owner, kMessagePathTooLong);
    return 0;
  }
  if (RefuseOwnSaveTarget(owner, context, path)) return 0;
  if (HasWork(context)) context->work->ui.fileDialogResult = kFileActionSave;
  return 1;
}

void RememberFileDialogFolder(SettingsContext* context, const DialogRecord* dialog, uint16_t nameOffset,
                              const WCHAR* path) {
  const WCHAR* key = GetFileDialogFolderKey(dialog);
  if (!HasWork(context) || path == nullptr || path[0] == 0 || nameOffset == 0 || key == nullptr) return;
  int length = Length(path);
  int keep = nameOffset == 3 ? 3 : nameOffset - 1;
  if (keep > length) keep = length;
  if (keep >= kFileDialogChars) keep = kFileDialogChars - 1;
  WCHAR folder[kFileDialogChars];
  for (int i = 0; i < keep; ++i) folder[i] = path[i];
  folder[keep] = 0;
  WriteIniString(GetPrinterName(context), key, folder, GetSettingsFilePath(context));
}

int GetRememberedFileDialogFolder(SettingsContext* context, const DialogRecord* dialog, WCHAR* folder) {
  if (folder != nullptr) folder[0] = 0;
  const WCHAR* key = GetFileDialogFolderKey(dialog);
  if (!HasWork(context) || folder == nullptr || key == nullptr) return 0;
  return static_cast<int>(ReadIniString(GetPrinterName(context), key, u"", folder, MAX_PATH,
                                        GetSettingsFilePath(context)));
}

const WCHAR* GetFileDialogFolderKey(const DialogRecord* dialog) {
  const FileDialogKind* kind = FindFileDialogKind(dialog);
  return kind != nullptr ? kind->folderKey : nullptr;
}

SettingsContext* StartFileDialogHook(HWND window, LPARAM lParam) {
  const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
  auto* context = ofn != nullptr ? reinterpret_cast<SettingsContext*>(ofn->lCustData) : nullptr;
  SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
  if (IsVistaOrLater()) {
    auto exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    SetWindowLongW(window, GWL_EXSTYLE, static_cast<LONG>(exStyle & ~static_cast<DWORD>(WS_EX_CONTEXTHELP)));
  }
  return context;
}

WCHAR* GetImportPathBuffer(SettingsContext* context) {
  return HasWork(context) ? context->work->ui.importPath : nullptr;
}

void SetImportNameOffset(uint16_t offset) { gImportNameOffset = offset; }

uint16_t GetImportNameOffset() { return gImportNameOffset; }
