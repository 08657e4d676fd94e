// Limitations and locks: the limitation dialog, the limitation status page
// and this DLL's build of the lock module's events and notifications.
#include "ui64/features/limitations.h"

#include <string_view>

#include "admin/admin_locks.h"
#include "admin/lock_module.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "context/library_ops.h"
#include "description/description_query.h"
#include "devmode/settings_state.h"
#include "devmode/stored_devmode.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "files/stored_items.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/settings_image.h"
#include "items/snapshots.h"
#include "modules/preset_cache.h"
#include "outside/resource_strings.h"
#include "rules/condition_eval.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/ini_text_writer.h"
#include "system/lock_bits.h"
#include "ui64/sheet/settings_summary.h"
#include "ui64/services/context_accessors.h"
#include "ui64/services/control_items.h"
#include "ui64/services/data_folders.h"
#include "ui64/services/messages.h"
#include "ui64/services/settings_export.h"
#include "ui64/services/value_checks.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/engine_commands.h"
#include "ui64/sheet/item_dispatch.h"
#include "win/profile.h"
#include "win/user.h"

namespace {

constexpr uint16_t kDialogLimitation = 4031;        // XPD_IDD_DIALOG_LIMITATION
constexpr uint16_t kDialogLimitationStatus = 4032;  // XPD_IDD_DIALOG_LIMITATION_STATUS
constexpr uint16_t kControlLimitationList = 3164;   // XPD_IDC_LIMITATION_STATUS_EDIT_LIST

// Controls of the limitation dialog.
constexpr uint16_t kControlTrayText = 3142;
constexpr uint16_t kControlPrintTypeText = 3144;
constexpr uint16_t kControlMediaText = 3146;
constexpr uint16_t kControlResolutionBox = 3147;
constexpr uint16_t kControlNupText = 3150;
constexpr uint16_t kControlNupAllBox = 3151;
constexpr uint16_t kControlColorText = 3154;
constexpr uint16_t kControlDefaultButton = 3158;

// The N-up kind list of the edit page, whose options the N-up text lists.
constexpr uint16_t kDialogEdit = 1003;
constexpr uint16_t kControlNupKindList = 2083;

// Custom setting n is option 119 + n; sixteen are stored.
constexpr ULONG_PTR kFirstPresetOption = 119;
constexpr int kPresetSlots = 16;

// Print methods whose choice is never remembered as the locked one.
constexpr ULONG_PTR kUnlockedPrintMethods[] = {2, 5, 7};

// ApplySettingsState's flags of the reset to the printer's defaults.
constexpr uint32_t kResetStateFlags = 0x408000C;

constexpr char16_t kLockSuffix[] = u"Lock";

// The lock groups of the preset files' markers: the lock's switch and the
// items whose markers it owns.
struct MarkerGroup {
  int (*isLocked)(const SettingsContext* context);
  uint16_t items[13];
  int count;
};

// Copies `text` into `out` of `capacity` characters, cut to fit.
void CopyCut(WCHAR* out, int capacity, std::u16string_view text) {
  if (capacity <= 0) return;
  size_t n = text.size() < static_cast<size_t>(capacity - 1) ? text.size() : static_cast<size_t>(capacity - 1);
  text.copy(out, n);
  out[n] = 0;
}

// Appends as much of `text` as fits after the text in `out`.
void AppendCut(WCHAR* out, int capacity, std::u16string_view text) {
  size_t length = std::u16string_view(out).size();
  if (length + 1 >= static_cast<size_t>(capacity)) return;
  CopyCut(out + length, capacity - static_cast<int>(length), text);
}

// The string of the option that the item's option map gives for `value`,
// into `text` (kTextBufferChars).
void LoadMappedOptionText(SettingsContext* context, uint16_t mapItem, ULONG_PTR value, WCHAR* text) {
  text[0] = 0;
  SettingItem* row = FindItem(context, mapItem);
  if (row == nullptr) return;
  ULONG_PTR option = MapValueToOption(context, row, value);
  if (option != 0) LoadResString(context, static_cast<uint32_t>(option), text, kTextBufferChars, 0);
}

void SetDialogText(const DialogRecord* dialog, uint16_t controlId, const WCHAR* text) {
  if (dialog == nullptr || dialog->window == nullptr) return;
  SetDlgItemTextW(dialog->window, controlId, text);
}

// The node of the N-up kind list: the edit page's control when the context
// has it, else the N-up kind item's own node, else (a description without
// that item) the N-up type's, which then lists the kinds.
const uint8_t* NupKindNode(SettingsContext* context) {
  DialogRecord* edit = FindDialog(context, kDialogEdit);
  ControlRecord* list = edit != nullptr ? FindControlByCtrlId(context, edit, kControlNupKindList) : nullptr;
  if (list != nullptr && list->node != nullptr) return list->node;
  const uint8_t* node = FindActiveItemNode(kItemNupPostKind, context);
  return node != nullptr ? node : FindActiveItemNode(kItemNupType, context);
}

// The section name of stamp n's locked copy into `out` (kPrinterNameChars);
// false when it does not fit.
bool FormatStampLockSection(SettingsContext* context, int n, WCHAR* out) {
  WCHAR section[kListNameChars] = {};
  FormatStampSectionName(section, n, context);
  std::u16string_view name(section);
  std::u16string_view suffix(kLockSuffix);
  if (name.size() + suffix.size() + 1 > static_cast<size_t>(kPrinterNameChars)) return false;
  name.copy(out, name.size());
  suffix.copy(out + name.size(), suffix.size());
  out[name.size() + suffix.size()] = 0;
  return true;
}

// Runs one transfer of the settings ini with the printer-name buffer
// holding stamp n's lock section; the printer name is put back on every
// path. 0 when the name did not fit or memory ran out.
int TransferStampLockSection(SettingsContext* context, int n, bool write) {
  ContextWorkArea* work = context->work;
  ScopedMem block(AllocZero(2 * kPrinterNameChars * sizeof(WCHAR)));
  auto* saved = static_cast<WCHAR*>(block.get());
  if (saved == nullptr) return 0;
  WCHAR* section = saved + kPrinterNameChars;
  if (!FormatStampLockSection(context, n, section)) return 0;
  CopyCut(saved, kPrinterNameChars, work->printerName);
  CopyCut(work->printerName, kPrinterNameChars, section);
  const WCHAR* path = GetSettingsFilePath(context);
  int done = write ? SaveSettingsFile(context->printer, path, kTransferStamp, context)
                   : GetLibraryOps()->readSettingsFile(context->printer, path, kTransferStamp, context);
  CopyCut(work->printerName, kPrinterNameChars, saved);
  return done;
}

// The marker key of an item (its key name and "Lock") removed from the
// section of the file.
void DeleteLockMarkerKey(SettingsContext* context, const WCHAR* section, uint16_t item, const WCHAR* file) {
  const WCHAR* key = GetItemKeyName(context, item);
  if (key == nullptr || key[0] == 0) return;
  WCHAR marker[kListNameChars * 2] = {};
  std::u16string_view name(key);
  if (name.size() + 5 > std::size(marker)) return;
  CopyCut(marker, static_cast<int>(std::size(marker)), name);
  AppendCut(marker, static_cast<int>(std::size(marker)), kLockSuffix);
  WriteIniString(section, marker, nullptr, file);
}

// The character of set file i: '0' to '9', then 'A' to 'Z'.
WCHAR SetFileDigit(int i) { return static_cast<WCHAR>(i < 10 ? u'0' + i : u'A' + (i - 10)); }
constexpr int kSetFileDigits = 36;

// Puts file i's character and extension into the copy of the main file's
// name (of `length` characters, at least 5).
void NameSetFile(WCHAR* name, size_t length, int i, const char16_t* extension) {
  name[length - 5] = SetFileDigit(i);
  for (size_t k = 0; k < 3; ++k) name[length - 3 + k] = extension[k];
}

bool IsBoxTicked(const ControlRecord* control) {
  return control != nullptr && control->window != nullptr &&
         SendMessageW(control->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

}  // namespace

// ---- The limitation dialog.

void ShowNupLockText(SettingsContext* context, DialogRecord* dialog) {
  if (context == nullptr) return;
  ScopedMem block(AllocZero(2 * kTextBufferChars * sizeof(WCHAR)));
  auto* text = static_cast<WCHAR*>(block.get());
  if (text == nullptr) return;
  WCHAR* piece = text + kTextBufferChars;
  if (GetItemValue(context, kItemLockNupAll) != 0) {
    const uint8_t* node = NupKindNode(context);
    uint16_t values[64] = {};
    int count = ListNodeValues(context, node, values, static_cast<int>(std::size(values)));
    if (count > static_cast<int>(std::size(values))) count = static_cast<int>(std::size(values));
    bool first = true;
    for (int i = 0; i < count; ++i) {
      if (IsOptionDisabled(node, values[i], context) != 0) continue;
      piece[0] = 0;
      LoadResString(context, values[i], piece, kTextBufferChars, 0);
      if (!first) AppendCut(text, kTextBufferChars, u"\r\n");
      AppendCut(text, kTextBufferChars, piece);
      first = false;
    }
  } else {
    LoadMappedOptionText(context, kItemNupPostKind, GetItemValue(context, kItemLock003Info), text);
  }
  SetDialogText(dialog, kControlNupText, text);
}

void ShowLockedValueTexts(SettingsContext* context, DialogRecord* dialog) {
  if (context == nullptr) return;
  struct LockedText {
    uint16_t controlId;
    uint16_t valueItem;
    uint16_t mapItem;
  };
  const LockedText texts[] = {
      {kControlTrayText, kItemLock001Info, kItemSelectedTray},
      {kControlMediaText, kItemLock002Info, kItemMediaType},
      {kControlPrintTypeText, kItemLock006Info, kItemPrnMethod},
      {kControlColorText, kItemLock008Info, kItemColor},
  };
  WCHAR text[kTextBufferChars];
  for (const LockedText& row : texts) {
    LoadMappedOptionText(context, row.mapItem, GetItemValue(context, row.valueItem), text);
    SetDialogText(dialog, row.controlId, text);
  }
  ShowNupLockText(context, dialog);
}

void LoadPresetTextsForLimitation(SettingsContext* context) {
  if (context == nullptr) return;
  SettingItem* nameRow = FindItem(context, kItemPresetName);
  SettingItem* commentRow = FindItem(context, kItemPresetComment);
  ULONG_PTR option = GetOptionById(context, kItemPresetNo);
  if (option < kFirstPresetOption || option >= kFirstPresetOption + kPresetSlots) {
    SetItemString(context, nameRow, u"");
    SetItemString(context, commentRow, u"");
    return;
  }
  int n = static_cast<int>(option - kFirstPresetOption);
  WCHAR key[kListNameChars];
  WCHAR value[kTextBufferChars];
  const WCHAR* section = GetPresetSectionName(context);
  const WCHAR* file = GetSettingsFilePath(context);
  ReadIniString(section, FormatPresetKey(key, n, 1), u"", value, kTextBufferChars, file);
  SetItemString(context, nameRow, value);
  ReadIniString(section, FormatPresetKey(key, n, 2), u"", value, kTextBufferChars, file);
  SetItemString(context, commentRow, value);
}

LRESULT LimitationPageHandler(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                              WPARAM wParam, LPARAM lParam) {
  if (context == nullptr || context->work == nullptr || dialog == nullptr) return 0;
  if (message == WM_INITDIALOG) {
    // The page's own WM_INITDIALOG, not that of each control attached.
    if (control != nullptr) return 0;
    ShowLockedValueTexts(context, dialog);
    LoadPresetTextsForLimitation(context);
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  if (control == nullptr) {
    if (LOWORD(wParam) != IDOK) return 0;
    if (ShowWarningQuestion(context, dialog->window, kMessageConfirmLocks) != IDOK) return 1;
    SetItemValue(context, kItemLock007Info, GetItemValue(context, kItemLockDstResolutionBoth));
    context->work->ui.lockDataChanged = 1;
    return 0;
  }
  // Every control of the page is offered each command: a control acts only
  // on its own.
  if (LOWORD(wParam) != control->controlId) return 0;
  switch (control->controlId) {
    case kControlResolutionBox:
      DispatchItemCommand(context, dialog, control, wParam, lParam);
      SetItemValue(context, kItemLockResolution, IsBoxTicked(control) ? 1 : 0);
      return 1;
    case kControlNupAllBox: {
      bool ticked = IsBoxTicked(control);
      ULONG_PTR index = GetControlItemOption(context, control);
      if (ticked != (index == 0)) return 0;
      DispatchItemCommand(context, dialog, control, wParam, lParam);
      // A box of its own item holds the opposite of the all-kinds lock; a
      // box bound to the lock itself has just stored it, and negating it
      // would undo the user's tick.
      SettingItem* row = GetControlItemRow(context, control);
      if (row == nullptr || row->id != kItemLockNupAll) {
        SetItemValue(context, kItemLockNupAll, GetControlItemOption(context, control) == 0 ? 1 : 0);
      }
      ShowNupLockText(context, dialog);
      RefreshDialogItems(context, dialog, 0);
      return 1;
    }
    case kControlDefaultButton:
      DispatchItemCommand(context, dialog, control, wParam, lParam);
      ShowNupLockText(context, dialog);
      RefreshDialogItems(context, dialog, 0);
      return 1;
    default:
      return 0;
  }
}

LRESULT LimitDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                        WPARAM wParam, LPARAM lParam, void* /*privateBlock*/) {
  if (dialog == nullptr) return 0;
  if (dialog->dialogId == kDialogLimitation) {
    return LimitationPageHandler(context, dialog, control, message, wParam, lParam);
  }
  if (dialog->dialogId == kDialogLimitationStatus && control != nullptr &&
      control->controlId == kControlLimitationList && message == WM_PAINT) {
    BuildSettingsSummary(context, dialog, control);
  }
  return 0;
}

// ---- Events.

void LoadStampLockSection(SettingsContext* context, int n) {
  if (context == nullptr || context->work == nullptr) return;
  // The stamp is its lock section alone, not what the stamp before left.
  ClearStampItems(context);
  TransferStampLockSection(context, n, false);
  HoldStampItemsToRanges(context);
  SetOptionById(context, kItemWmId, static_cast<ULONG_PTR>(n));
}

void ResetToPrinterDefaults(SettingsContext* context) {
  if (context == nullptr) return;
  uint8_t bidi = GetBiDirectFlag(context);
  uint8_t bidiFunctions = GetBidiFuncFlags(context);
  LoadPrinterDevmode(context);
  PutBiDirectFlag(context, bidi);
  SetBidiFuncFlags(context, bidiFunctions);
  LoadStoredItemsByKind(context->printer, 1, context);
  SetPropertyTypeFlag(context);
  ApplySettingsState(context, nullptr, kResetStateFlags);
}

void CapturePrintMethodLock(SettingsContext* context) {
  if (context == nullptr) return;
  ULONG_PTR method = GetItemValue(context, kItemPrnMethod);
  for (ULONG_PTR unlocked : kUnlockedPrintMethods) {
    if (method == unlocked) return;
  }
  SetItemValue(context, kItemLockPrnMethod, method);
}

// ---- Notifications.

void WriteStampLockSections(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return;
  PushSettingsSnapshot(context);
  // The stamps the file holds: no lock section for a stamp it lacks.
  int count = CountStoredStamps(context);
  {
    // Each stamp is read before its lock section is written; the lock
    // sections go into the settings file in one rewrite.
    IniTextBatch batch(context, GetSettingsFilePath(context));
    for (int n = 0; n < count; ++n) {
      LoadStampEntry(context, n);
      SetOptionById(context, kItemWmId, static_cast<ULONG_PTR>(n));
      TransferStampLockSection(context, n, true);
    }
  }
  PopSettingsSnapshot(context, 1);
}

void DeleteStampLockSections(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return;
  int count = ReadStampCount(context);
  const WCHAR* file = GetSettingsFilePath(context);
  WCHAR section[kPrinterNameChars];
  // Under the file's lock, as every writer of the settings file, so that a
  // rewrite that read the file before these deletions cannot replace it
  // after them; each section goes under its normalised name, the name its
  // lock section was saved under.
  ScopedIniFileLock lock(file);
  for (int n = 0; n < count; ++n) {
    if (FormatStampLockSection(context, n, section)) WriteIniString(section, nullptr, nullptr, file);
  }
}

void ClearPresetLockMarkers(SettingsContext* context, const WCHAR* file) {
  if (context == nullptr || file == nullptr) return;
  std::u16string_view source(file);
  if (source.size() < 5 || source.size() >= kExportPathChars) return;
  WCHAR name[kExportPathChars];
  CopyCut(name, kExportPathChars, source);
  const MarkerGroup groups[] = {
      {IsTrayLocked, {kItemSelectedTray}, 1},
      {IsMediaLocked, {kItemMediaType}, 1},
      {IsNupLocked, {kItemNupOn, kItemNupPostKind, kItemNupType}, 3},
      {IsDuplexLocked, {kItemDuplexOn, kItemDuplexType}, 2},
      {IsPrintMethodLocked, {kItemPrnMethod}, 1},
      {IsColorLocked, {GetLockedColorItem()}, 1},
      {IsHeaderFooterLocked,
       {kItemFuncSelectMargin, kItemHFFuncSelectDate, kItemHFDatePosi, kItemHFDateForm, kItemHFFuncSelectPage,
        kItemHFPageForm, kItemHFFuncSelectString, kItemHFStrPosi, kItemHFStrForm, kItemHFString, kItemHFFont,
        kItemHFFontName, kItemHFFontPoint},
       13},
  };
  const WCHAR* section = GetLanguageSectionName(context);
  int count = ReadPresetCount(context);
  for (int i = 0; i < count && i < kSetFileDigits; ++i) {
    NameSetFile(name, source.size(), i, u"ksd");
    for (const MarkerGroup& group : groups) {
      if (group.isLocked(context) == 0) continue;
      for (int k = 0; k < group.count; ++k) DeleteLockMarkerKey(context, section, group.items[k], name);
    }
  }
}

void ClearQualityLockMarkers(SettingsContext* context, const WCHAR* file) {
  if (context == nullptr || file == nullptr) return;
  std::u16string_view source(file);
  if (source.size() < 11 || source.size() >= kExportPathChars) return;
  WCHAR name[kExportPathChars];
  CopyCut(name, kExportPathChars, source);
  NextFileNameCounter(name + source.size() - 11);
  const WCHAR* section = GetLanguageSectionName(context);
  bool locked = IsResolutionLocked(context) != 0;
  int count = ReadQualityCount(context);
  for (int i = 0; i < count && i < kSetFileDigits; ++i) {
    NameSetFile(name, source.size(), i, u"ksq");
    if (!locked) continue;
    for (uint16_t item : {kItemDstResolutionBoth, kItemDstResolutionW, kItemDstResolutionH}) {
      DeleteLockMarkerKey(context, section, item, name);
    }
  }
}

int32_t InterfaceLockModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock) {
  if (context == nullptr) return 0;
  if (code >= kEventLoadStampLockFirst && code <= kEventLoadStampLockLast) {
    if (IsDefaultLocked(context) == 0) return 0;
    LoadStampLockSection(context, code - kEventLoadStampLockFirst);
    return 1;
  }
  if (code == kEventResetToPrinterDefaults) {
    ResetToPrinterDefaults(context);
    return 1;
  }
  if (code == kEventDocumentApply) {
    CapturePrintMethodLock(context);
    return 1;
  }
  return LockModuleEvent(context, code, privateBlock);
}

int32_t InterfaceLockModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock) {
  switch (code) {
    case kNotifyLockDefaultSaved:
      WriteStampLockSections(context);
      return 1;
    case kNotifyLockDefaultOff:
      DeleteStampLockSections(context);
      return 1;
    case kNotifyPresetsExported:
      ClearPresetLockMarkers(context, static_cast<const WCHAR*>(parameter));
      return 1;
    case kNotifyQualitiesExported:
      ClearQualityLockMarkers(context, static_cast<const WCHAR*>(parameter));
      return 1;
    default:
      return LockModuleNotify(context, code, parameter, privateBlock);
  }
}
