// Sub-dialogs in settings snapshots, the settings-file dialogs' follow-ups
// and hook, and the in-use check of settings files.
#include "ui64/sheet/item_dialogs.h"

#include "context/context.h"
#include "context/library_memory.h"
#include "context/module_broadcast.h"
#include "context/os_version.h"
#include "files/context_queries.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/paper_values.h"
#include "items/snapshots.h"
#include "modules/preset_cache.h"
#include "outside/resource_strings.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/printer_data.h"
#include "system/printer_names.h"
#include "ui64/sheet/chapter_list.h"
#include "ui64/sheet/file_dialogs.h"
#include "ui64/services/control_items.h"
#include "ui64/services/dialog_tables.h"
#include "ui64/services/driver_data.h"
#include "ui64/services/interface_settings_files.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/services/messages.h"
#include "ui64/services/settings_export.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/sheet/custom_settings.h"
#include "ui64/sheet/dialog_procs.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/page_support.h"
#include "ui64/sheet/value_change.h"
#include "win/commctrl.h"
#include "win/files.h"
#include "win/loader.h"
#include "win/registry.h"
#include "win/strings.h"
#include "win/user.h"

namespace {

// Dialog flags: the sheets of sub-pages, and the record whose sheet is
// captioned with its own string and leaves out a constrained record.
constexpr uint16_t kSubSheetKinds = 0x00F0;
// The bit lies inside kSubSheetKinds (0x0020 & 0x00F0 is nonzero), so a kind carrying it also
// takes the sub-sheet path; as a mask it gathers only the records flagged with it.
constexpr uint16_t kDialogOwnSheet = 0x0020;
// Loaded only when RunSubSheet's mask is exactly kDialogOwnSheet; every other sheet is captioned
// with the printer name.
constexpr uint16_t kCaptionOwnSheet = 5001;
// The modal-open flag of a dialog record.
constexpr uint32_t kDialogModalOpen = 1;

// The settings-file export whose failed save is reported.
constexpr uint16_t kDialogExport = 4009;
// Where a loaded settings file's billing code is shown.
constexpr uint16_t kDialogBasic = 1002;
// Looked up on dialog 1002 after each load; its text is set only when that control has a window.
constexpr uint16_t kControlBillingCode = 3238;

// The classic spool-folder dialog and its controls.
constexpr uint16_t kDialogSpoolFolder = 4015;
// Ids looked up on the hook's own window: 1121 is read as a list box of folder entries, 1152 as
// the name field, the others arrive as WM_COMMAND ids.
constexpr int kControlFolderList = 1121;
constexpr int kControlFileType = 1136;
constexpr int kControlFileName = 1152;
constexpr int kControlResetFolder = 2887;
constexpr int kControlAllPrinters = 2897;
// The value name for both stores, the machine-wide driver key and the printer's data.
constexpr char16_t kSpoolDirectoryValue[] = u"SpoolDirectory";


// The in-use mark of settings files.
constexpr char16_t kMarkSection[] = u"TPLX";
// Set to "1" in each listed file before the check and to "0" after it.
constexpr char16_t kMarkKey[] = u"USED";
// Length in WCHARs of the path, caption and billing buffers; JoinFolderList stops before a join
// would reach it.
constexpr int kListPathChars = 1025;

// Every entry point below reaches context->work->ui, so each checks this first.
bool HasWork(const SettingsContext* context) { return context != nullptr && context->work != nullptr; }

SettingsContext* HookContext(HWND window) {
  // Every message but WM_INITDIALOG takes the context from DWLP_USER; each use goes through
  // HasWork, so a null value ends the handling.
  return reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(window, DWLP_USER));
}

// What the launcher does with the chosen settings file: the save with its
// exported set (all or nothing) and the transfer, or the load with the
// pages' lists made anew.
int SaveChosenSettingsFile(SettingsContext* context, uint16_t dialogId, HWND owner, const WCHAR* file) {
  // The exported set is written before the file is saved; a result of 1 counts as success.
  SaveSettingsSet(file, context);
  int result = SaveSettingsFile(context->printer, file, 0, context);
  // Change states are cleared after the save and again after the transfer, because both touch the
  // settings.
  ResetChangeStates(context);
  if (result == 1) {
    TransferSettingFile(context->printer, file, 0, context);
    ResetChangeStates(context);
  } else if (dialogId == kDialogExport) {
    ShowSystemErrorMessage(context, GetSettingFileStatus(context), owner);
  }
  return result;
}

void LoadChosenSettingsFile(SettingsContext* context, const WCHAR* file) {
  // The file is read first; the lists that follow are built from the settings it brings.
  ReadSettingsFile(context->printer, file, 0, context);
  RefreshStampList(context);
  RefreshStampPositionLists(context);
  RefreshPresetTrayLists(context);
  RefreshPresetCombos(context);
  RefreshPresetOutputLists(context);
  RefreshPresetPaperLists(context);
  GetChapterMode(context);
  ControlRecord* billing = FindControlByCtrlId(context, FindDialog(context, kDialogBasic), kControlBillingCode);
  if (billing == nullptr || billing->window == nullptr) return;
  WCHAR code[kListPathChars] = {};
  SettingItem* row = FindItem(context, kItemBillingCode);
  // A missing item or a failed fetch shows an empty billing code instead of stale text.
  if (row == nullptr || GetItemString(context, row, code) == nullptr) code[0] = 0;
  SetWindowTextW(billing->window, code);
}

int RunFileDialog(SettingsContext* context, const DialogRecord* dialog, HMODULE module, HWND owner) {
  // One zeroed block holds the OPENFILENAMEW and the buffers it points into; it is freed when this
  // returns, after the dialog has closed.
  ScopedMem memory(AllocZero(sizeof(FileDialogBlock)));
  auto* block = static_cast<FileDialogBlock*>(memory.get());
  if (block == nullptr) return 0;
  const WCHAR* pattern = GetFileDialogPattern(dialog);
  OPENFILENAMEW& ofn = block->ofn;
  ofn.lStructSize = sizeof(OPENFILENAMEW);
  ofn.hwndOwner = owner;
  ofn.hInstance = module;
  ofn.lpstrFile = block->file;
  ofn.nMaxFile = kFileDialogChars;
  ofn.lpstrInitialDir = block->folder;
  ofn.lpstrTitle = block->title;
  ofn.lpstrFilter = block->filter;
  ofn.nFilterIndex = 1;
  // Skips the pattern's first two characters, so a pattern such as "*.ini" gives the default
  // extension "ini".
  ofn.lpstrDefExt = pattern + 2;
  // The hook finds the context here, since its WM_INITDIALOG receives this OPENFILENAMEW as
  // lParam.
  ofn.lCustData = reinterpret_cast<LPARAM>(context);
  ofn.lpfnHook = SettingsFileDialogProc;
  ofn.lpTemplateName = MAKEINTRESOURCEW(dialog->dialogId);
  // The buffers are filled only after the fields point at them.
  PrepareFileDialog(context, dialog, block);
  DialogUiState& ui = context->work->ui;
  // Both are cleared so that only the hook, during this run, can set them; sheetOk becomes 1 on
  // CDN_FILEOK.
  ui.fileDialogResult = 0;
  ui.sheetOk = 0;
  int result = RunFileDialogChecked(owner, context, dialog, block, block->file);
  // A zero result ends the run without looking at the chosen action.
  if (result == 0) return 0;
  if (ui.fileDialogResult == kFileActionSave) {
    return SaveChosenSettingsFile(context, dialog->dialogId, owner, block->file);
  }
  if (ui.fileDialogResult == kFileActionLoad) LoadChosenSettingsFile(context, block->file);
  return result;
}

// The sheet of the records that share a flag with `mask`, opened at the
// requested record's page.
INT_PTR RunSubSheet(SettingsContext* context, const DialogRecord* requested, uint16_t mask, HMODULE module,
                    HWND owner) {
  // comctl32 is loaded here and PropertySheetW fetched by name; the library is freed on every
  // path, and a failure gives -1.
  HMODULE comctl = LoadLibraryW(u"comctl32.dll");
  if (comctl == nullptr) return -1;
  auto propertySheet = reinterpret_cast<PFNPROPERTYSHEETW>(GetProcAddress(comctl, "PropertySheetW"));
  DialogTable* table = context->dialogs;
  int count = table != nullptr ? table->count : 0;
  // At least one page is allocated, so an empty or absent table still gets a block.
  ScopedMem memory(AllocZero(sizeof(PROPSHEETPAGEW) * static_cast<size_t>(count > 0 ? count : 1)));
  auto* pages = static_cast<PROPSHEETPAGEW*>(memory.get());
  if (propertySheet == nullptr || pages == nullptr) {
    FreeLibrary(comctl);
    return -1;
  }
  UINT used = 0;
  UINT start = 0;
  for (int i = 0; i < count; ++i) {
    DialogRecord& record = table->rows[i];
    // A record joins when it shares any bit with the mask; an own-sheet record is left out while
    // its name key is constrained.
    if ((record.flags & mask) == 0) continue;
    if ((record.flags & kDialogOwnSheet) != 0 && IsItemIdConstrained(context, record.nameKey) != 0) continue;
    // Cleared so the page's window is known only once the sheet creates it.
    record.window = nullptr;
    // The start page counts only included records: with records 0 to 3, record 1 left out and
    // record 2 requested, start is 1. When the requested record is left out, start stays 0.
    if (record.dialogId == requested->dialogId) start = used;
    PROPSHEETPAGEW& page = pages[used++];
    page.dwSize = sizeof(PROPSHEETPAGEW);
    page.dwFlags = PSP_HASHELP;
    page.hInstance = module;
    page.pszTemplate = MAKEINTRESOURCEW(record.dialogId);
    page.pfnDlgProc = ItemPageProc;
    page.lParam = reinterpret_cast<LPARAM>(context);
  }
  WCHAR caption[kListPathChars] = {};
  if (mask == kDialogOwnSheet) {
    LoadResString(context, kCaptionOwnSheet, caption, kListPathChars, 0);
  } else {
    lstrcpynW(caption, GetPrinterName(context), kListPathChars);
  }
  PROPSHEETHEADERW header = {};
  header.dwSize = sizeof(PROPSHEETHEADERW);
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_HASHELP;
  // Removes the caption's help button on Vista and later; pages still carry PSP_HASHELP.
  if (IsVistaOrLater()) header.dwFlags |= PSH_NOCONTEXTHELP;
  header.hwndParent = owner;
  header.hInstance = module;
  header.pszCaption = caption;
  header.nPages = used;
  header.nStartPage = start;
  header.ppsp = pages;
  INT_PTR result = propertySheet(&header);
  FreeLibrary(comctl);
  return result;
}

INT_PTR RunModalDialog(SettingsContext* context, DialogRecord* dialog, HMODULE module, HWND owner) {
  // The flag marks the record while DialogBoxParamW runs and is cleared when it returns.
  dialog->state |= kDialogModalOpen;
  INT_PTR result = DialogBoxParamW(module, MAKEINTRESOURCEW(dialog->dialogId), owner, ItemDialogProc,
                                   reinterpret_cast<LPARAM>(context));
  dialog->state &= ~kDialogModalOpen;
  // A first-page id naming this dialog is dropped once the dialog is over.
  if (context->work->ui.firstPageId == dialog->dialogId) context->work->ui.firstPageId = 0;
  return result;
}

// ---- The spool folder's dialog.

void WindowsTempFolder(WCHAR* folder) {
  // Callers pass at least MAX_PATH + 8 WCHARs so "\temp" fits after the folder.
  GetSystemWindowsDirectoryW(folder, MAX_PATH);
  lstrcatW(folder, u"\\temp");
}

// The folder list's entries from the first to the selected one joined into
// a path, without its closing backslash.
void JoinFolderList(HWND window, WCHAR* folder) {
  // Entries "C:\", "Users", "me" with "me" selected give "C:\" (no second backslash), then
  // "C:\Users\", then "C:\Users\me\", trimmed to "C:\Users\me". No selection (LB_ERR) leaves the
  // loop unrun and the folder empty.
  folder[0] = 0;
  HWND list = GetDlgItem(window, kControlFolderList);
  if (list == nullptr) return;
  auto selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  int length = 0;
  WCHAR entry[kListPathChars];
  for (int i = 0; i <= selected; ++i) {
    auto entryLength = static_cast<int>(SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
    // The 2 keeps room for an added backslash and the terminator; a join that would not fit ends
    // the walk.
    if (entryLength < 0 || length + entryLength + 2 >= kListPathChars) break;
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
    lstrcatW(folder, entry);
    length = lstrlenW(folder);
    if (length > 0 && folder[length - 1] != u'\\') {
      folder[length++] = u'\\';
      folder[length] = 0;
    }
  }
  if (length > 0 && folder[length - 1] == u'\\') folder[length - 1] = 0;
}

// The folder shown stored as the spool folder: machine-wide when the
// all-printers switch is on, else in the printer's data; the Windows temp
// folder is stored as an empty value (the default).
void StoreSpoolFolder(SettingsContext* context, HWND window) {
  WCHAR folder[kListPathChars];
  JoinFolderList(window, folder);
  WCHAR temp[MAX_PATH + 8] = {};
  WindowsTempFolder(temp);
  // Compared without case, so "C:\WINDOWS\TEMP" also becomes the empty default.
  if (lstrcmpiW(folder, temp) == 0) folder[0] = 0;
  // The size counts the terminator: "D:\spool" has 8 characters and gives 18 bytes.
  auto bytes = static_cast<uint32_t>((lstrlenW(folder) + 1) * sizeof(WCHAR));
  if (GetItemValue(context, kItemSpoolDirectoryAll) == 1) {
    WriteDrvRegistryString(kSpoolDirectoryValue, folder, bytes);
  } else {
    WritePrinterDataTyped(context->printer, folder, bytes, REG_SZ, kSpoolDirectoryValue);
  }
}

// IDOK in the spool folder's dialog: a typed name moves the dialog; an
// empty one stores the folder shown and ends the dialog.
UINT_PTR OnSpoolFolderOk(SettingsContext* context, HWND window) {
  // The shared UI text buffer takes the name field's text.
  WCHAR* name = context->work->ui.textBuffer;
  name[0] = 0;
  GetDlgItemTextW(window, kControlFileName, name, kTextBufferChars);
  if (lstrcmpW(name, u"*.*") == 0) name[0] = 0;
  // FALSE lets the common dialog handle IDOK itself, moving to the typed name.
  if (name[0] != 0) return FALSE;
  StoreSpoolFolder(context, window);
  // This IDCANCEL also passes through OnHookCommand, which clears sheetOk, so OpenItemDialog drops
  // the snapshot; the folder itself is already stored.
  SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

// FALSE leaves the command to the common dialog, TRUE ends it here.
UINT_PTR OnHookCommand(SettingsContext* context, HWND window, WPARAM wParam) {
  DialogUiState& ui = context->work->ui;
  uint16_t command = LOWORD(wParam);
  switch (command) {
    case IDCANCEL:
      ResetPendingConflict(context, WM_COMMAND, wParam, 0, 1);
      ui.sheetOk = 0;
      return FALSE;
    case kControlFileType:
      if (HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
      // The name field gets the current dialog's pattern and IDOK is resent; in the spool folder
      // dialog that IDOK passes through OnSpoolFolderOk.
      SetDlgItemTextW(window, kControlFileName,
                      GetFileDialogPattern(FindDialog(context, static_cast<uint16_t>(context->dialogId))));
      SendMessageW(window, WM_COMMAND, IDOK, 0);
      return TRUE;
    case kControlResetFolder: {
      WCHAR folder[MAX_PATH + 8] = {};
      WindowsTempFolder(folder);
      // When the temp folder does not exist, the Windows folder is used instead.
      if (GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES) GetSystemWindowsDirectoryW(folder, MAX_PATH);
      SetDlgItemTextW(window, kControlFileName, folder);
      ui.sheetOk = 0;
      // The non-empty name makes OnSpoolFolderOk return FALSE, so the dialog moves to that folder
      // rather than closing.
      SendMessageW(window, WM_COMMAND, IDOK, 0);
      return TRUE;
    }
    case kControlAllPrinters:
      // The switch is stored at once, so StoreSpoolFolder reads its current state.
      SetItemValue(context, kItemSpoolDirectoryAll, IsDlgButtonChecked(window, kControlAllPrinters) == BST_CHECKED ? 1 : 0);
      return FALSE;
    case IDOK:
      ResetPendingConflict(context, WM_COMMAND, wParam, 0, 1);
      // Other file dialogs leave OK to the common dialog.
      if (context->dialogId != kDialogSpoolFolder) return FALSE;
      return OnSpoolFolderOk(context, window);
    default:
      return FALSE;
  }
}

// The settings files of the printer's custom settings and quality sets,
// each given to `act` with its path.
template <typename Act>
void ForEachListedFile(SettingsContext* context, WCHAR* path, Act act) {
  // `path` is rewritten for each key before `act` sees it; empty entries are skipped.
  const WCHAR* section = GetPresetSectionName(context);
  const WCHAR* ini = GetSettingsFilePath(context);
  WCHAR key[kListNameChars];
  int presets = ReadPresetCount(context);
  for (int n = 0; n < presets; ++n) {
    ReadIniString(section, FormatPresetKey(key, n, 0), u"", path, kListPathChars, ini);
    if (path[0] != 0) act(path);
  }
  int qualities = ReadQualityCount(context);
  for (int n = 0; n < qualities; ++n) {
    ReadIniString(section, FormatQualityKey(key, n), u"", path, kListPathChars, ini);
    if (path[0] != 0) act(path);
  }
}

}  // namespace

int OpenItemDialog(SettingsContext* context, int kind, uint16_t dialogId, HWND owner) {
  // -1 without a work area or a resource module; 0 when the dialog is not found, with the snapshot
  // put back.
  if (!HasWork(context)) return -1;
  HMODULE module = LoadResourceDll(context);
  if (module == nullptr) return -1;
  uint64_t ownerDialogId = context->dialogId;
  // The context's dialog id names the opened dialog for the whole run and is given back to the
  // owner's id afterwards.
  context->dialogId = dialogId;
  // A Cancel puts back the settings of this moment and, with item 37's
  // place, the record of the custom setting that place names now.
  CurrentPresetRecord record;
  KeepCurrentPresetRecord(context, &record);
  PushSettingsSnapshot(context);
  DialogRecord* dialog = FindDialog(context, dialogId);
  if (dialog == nullptr) {
    PopSettingsSnapshot(context, 1);
    context->dialogId = ownerDialogId;
    return 0;
  }

  INT_PTR result = 0;
  if ((kind & kSubSheetKinds) != 0 || (dialog->flags & kDialogOwnSheet) != 0) {
    // An own-sheet record gathers the own-sheet records; otherwise the kind itself is the mask, so
    // kind 0x0040 gathers the records with bit 0x0040.
    uint16_t mask = (dialog->flags & kDialogOwnSheet) != 0 ? kDialogOwnSheet : static_cast<uint16_t>(kind);
    result = RunSubSheet(context, dialog, mask, module, owner);
  } else if (IsBrowseDialog(dialog)) {
    result = RunFileDialog(context, dialog, module, owner);
  } else {
    result = RunModalDialog(context, dialog, module, owner);
  }

  // Read before the owner's id is put back, so it names whatever dialog id the context holds when
  // the run ends.
  DialogRecord* last = FindDialog(context, static_cast<uint16_t>(context->dialogId));
  context->dialogId = ownerDialogId;
  // sheetOk decides the outcome: 0 keeps the new settings and 1 restores the snapshot.
  if (context->work->ui.sheetOk != 0) {
    PopSettingsSnapshot(context, 0);
    BroadcastModuleNotify(context, kNotifySubDialogKept, last);
    if (owner != nullptr) {
      if (IsNotPage1020Or1025(dialogId) != 0) {
        // The owner's sheet is told that the page changed, except where IsNotPage1020Or1025
        // answers 0.
        SendMessageW(GetParent(owner), PSM_CHANGED, reinterpret_cast<WPARAM>(owner), 0);
      }
      DialogRecord* ownerPage = FindPageByWindow(context, owner);
      if (ownerPage != nullptr) RefreshDialogItems(context, ownerPage, 1);
    }
  } else {
    PopSettingsSnapshot(context, 1);
    // On a drop the preset record kept before the run is put back as well.
    PutBackCurrentPresetRecord(context, record);
    BroadcastModuleNotify(context, kNotifySubDialogDropped, last);
  }
  return static_cast<int>(result);
}

UINT_PTR CALLBACK SettingsFileDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // WM_INITDIALOG always answers TRUE, with or without a context.
    SettingsContext* context = StartFileDialogHook(window, lParam);
    if (!HasWork(context)) return TRUE;
    RestoreCorelDrawWindowProcs(context, window);
    // The all-printers box starts from the stored item value.
    if (context->dialogId == kDialogSpoolFolder) {
      CheckDlgButton(window, kControlAllPrinters,
                     GetItemValue(context, kItemSpoolDirectoryAll) == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    return TRUE;
  }
  SettingsContext* context = HookContext(window);
  switch (message) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // CDN_FILEOK is the only mark of a confirmed choice that OpenItemDialog later reads.
      if (HasWork(context) && header != nullptr && header->code == CDN_FILEOK) context->work->ui.sheetOk = 1;
      return TRUE;
    }
    case WM_HELP:
    // Swallowed, so the file dialogs show no help.
    case WM_CONTEXTMENU:
      return TRUE;
    case WM_COMMAND:
      return HasWork(context) ? OnHookCommand(context, window, wParam) : FALSE;
    default:
      return FALSE;
  }
}

// 0 for an empty name or no work area.
int IsSettingsFileInUse(SettingsContext* context, const WCHAR* file) {
  if (!HasWork(context) || file == nullptr || file[0] == 0) return 0;
  ScopedMem memory(AllocZero(kListPathChars * sizeof(WCHAR)));
  auto* path = static_cast<WCHAR*>(memory.get());
  if (path != nullptr) {
    // Each listed file is marked, so reading the mark from `file` tells whether it is one of them,
    // even when it is spelled differently.
    ForEachListedFile(context, path, [](const WCHAR* p) { WriteIniString(kMarkSection, kMarkKey, u"1", p); });
  }
  // A file listed as, say, the third preset reads 1 and counts as in use.
  int inUse = ReadIniInt(kMarkSection, kMarkKey, 0, file) == 1 ? 1 : 0;
  if (path != nullptr) {
    // Marks are reset to "0" afterwards, so listed files keep the key with a value of 0.
    ForEachListedFile(context, path, [](const WCHAR* p) { WriteIniString(kMarkSection, kMarkKey, u"0", p); });
  }
  return inUse;
}
