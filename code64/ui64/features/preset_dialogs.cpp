// The custom-settings dialogs. Every page and control message reaches
// PresetDialogProc before the engine's own handling; a message it handles
// answers 1. Custom settings live in the printer's list of the model
// settings file (custom_settings.*); the current one is item 37, the
// maintenance list's selection its own item, both with option 119 + n.
#include "ui64/features/preset_dialogs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "admin/default_presets.h"
#include "admin/preset_list.h"
#include "bidi/bidi_session.h"
#include "context/context.h"
#include "context/model_functions.h"
#include "files/settings_file_items.h"
#include "files/settings_lists.h"
#include "items/constant_tables.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/snapshots.h"
#include "items/text_convert.h"
#include "modules/preset_cache.h"
#include "outside/print_notification.h"
#include "outside/resource_strings.h"
#include "rules/rule_actions.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "ui64/sheet/custom_settings.h"
#include "ui64/sheet/file_dialogs.h"
#include "ui64/sheet/settings_summary.h"
#include "ui64/services/control_items.h"
#include "ui64/services/driver_paths.h"
#include "ui64/services/edit_state.h"
#include "ui64/services/free_names.h"
#include "ui64/services/list_paths.h"
#include "ui64/services/messages.h"
#include "ui64/services/save_targets.h"
#include "ui64/services/user_lists.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/dialog_procs.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/engine_commands.h"
#include "ui64/sheet/item_control.h"
#include "ui64/sheet/item_dialogs.h"
#include "ui64/sheet/item_dispatch.h"
#include "ui64/sheet/page_support.h"
#include "ui64/sheet/value_change.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace {

// Dialogs.
constexpr uint16_t kDialogPresetTab = 1001;
constexpr uint16_t kDialogMaintenance = 1007;

// The preset tab.
constexpr uint16_t kControlIconList = 2001;
constexpr uint16_t kControlMaintain = 2002;
constexpr uint16_t kControlChange = 2003;
constexpr uint16_t kControlDefault = 2034;
constexpr uint16_t kControlUtility = 3010;

// The maintenance dialog.
constexpr uint16_t kControlDelete = 2140;
constexpr uint16_t kControlRefresh = 2141;
constexpr uint16_t kControlLoad = 2142;
constexpr uint16_t kControlMoveBack = 2143;
constexpr uint16_t kControlMoveNext = 2144;
constexpr uint16_t kControlNameEdit = 2145;
constexpr uint16_t kControlCommentEdit = 2146;
constexpr uint16_t kControlStatus = 2148;
constexpr uint16_t kControlSave = 2705;

// The save dialog's name field.
constexpr uint16_t kControlSaveName = 2452;

// Load... found no room in the list for these files (their names, "%s").
constexpr uint16_t kMessageImportNoRoom = 10040;
// Load... found no name for the file ("%s"): neither the name it stores
// nor its file's name is left once put in the form the list reads back.
constexpr uint16_t kMessageImportNoName = 10045;

// The preset combo, the name edit and the maintenance button of every tab.
constexpr uint16_t kPresetCombos[] = {2036, 2078, 2095, 2921, 3112, 2109, 2713};
constexpr uint16_t kPresetNameEdits[] = {2388, 2389, 2390, 2924, 3113, 2391, 2733};
constexpr uint16_t kMaintainButtons[] = {kControlMaintain, 2037, 2079, 2096, 2922, 3114, 2114, 2714};

// Where the focus goes when a dialog's entry was refused.
constexpr DialogControlPair kRefusedFocus[] = {{kDialogSavePreset, kControlSaveName},
                                               {1002, 2388},
                                               {1003, 2389},
                                               {1004, 2390},
                                               {1005, 2391},
                                               {1042, 2733},
                                               {4016, 2924},
                                               {4030, 3113}};

// Items.
// The maintenance list's selection: option 119 + n.
constexpr uint16_t kItemMaintenanceSelection = 1588;

// The detailed settings sheet (the dialogs flagged 0x10) opens at page
// 1003.
constexpr uint16_t kDetailFirstPage = 1003;

// Model functions: the newer file dialog (its multiple selection is a
// folder and NUL-separated names), and a silent empty-name check.
constexpr uint32_t kModelFunctionNewFileDialog = 17;
constexpr uint32_t kModelFunctionSilentNameCheck = 20;

// The notification of an edit that lost or changed its text.
constexpr WORD kEditKillFocus = 0x200;
constexpr WORD kEditChange = 0x300;

// Characters of the texts handled here.
constexpr int kTextChars = kTextBufferChars;
// Characters of a custom setting's key read from the UI resource DLL.
constexpr int kPresetKeyTextChars = 33;

bool IsGreyed(const ControlRecord* control) {
  return control != nullptr && ((control->state & kControlDisabledMask) >> kControlDisabledShift) == 1;
}

// A command of the control itself (not one of its neighbours).
bool IsOwnCommand(const ControlRecord* control, UINT message, WPARAM wParam) {
  return message == WM_COMMAND && LOWORD(wParam) == control->controlId;
}

LRESULT SendTo(const ControlRecord* control, UINT message, WPARAM wParam, LPARAM lParam) {
  if (control == nullptr || control->window == nullptr) return -1;
  return SendMessageW(control->window, message, wParam, lParam);
}

void FocusAndSelectAll(const ControlRecord* control) {
  if (control == nullptr || control->window == nullptr) return;
  SetFocus(control->window);
  SendMessageW(control->window, EM_SETSEL, 0, static_cast<LPARAM>(-1));
}

ULONG_PTR PresetOption(int n) { return static_cast<ULONG_PTR>(static_cast<int>(kFirstPresetOption) + n); }

// Who made a custom setting current: the person, by choosing it, or the
// sheet itself, loading the current one again (around the maintenance
// dialog) or making a stored one current. Only a person's choice asks the
// rules' questions (such as the resolution lock's): the sheet's own loads
// chose nothing.
enum class PresetChooser { kPerson, kSheet };

// Applies the preset tab's icon list item: the rules of the current custom
// setting run, as when it was chosen there; for the sheet's own loads
// their actions run without their questions. 1 when the person refused
// the choice in a rule's question, else 0.
int ApplyIconList(SettingsContext* context, PresetChooser chooser) {
  DialogRecord* tab = FindDialog(context, kDialogPresetTab);
  ControlRecord* list = tab != nullptr ? FindControlByCtrlId(context, tab, kControlIconList) : nullptr;
  if (list == nullptr) return 0;
  if (chooser == PresetChooser::kSheet) {
    RefreshDependentItems(context, tab, list->node, list->groupKind);
    return 0;
  }
  bool asks = EvalNodeSwitch(list->node, context) != 0;
  if (ApplyItemValue(context, tab, list, 0, 0) == 1) return 1;
  if (asks) {
    // Taken in answer to a question, the custom setting's settings were
    // changed by the answer's actions: as after a choice in the icon
    // list, it is no longer shown as chosen.
    SetOptionById(context, kItemPresetNo, kNoPresetOption);
    RememberCurrentPreset(context, -1);
    LoadPresetByIndex(context, -1);
  }
  return 0;
}

// A person's choice of a custom setting, from before its load to after its
// rules: a choice the person refuses in a rule's question puts back the
// settings and the current custom setting of before, as a refused choice
// in the icon list does.
class PersonChoice {
 public:
  PersonChoice(SettingsContext* context, PresetChooser chooser)
      : context_(context), asks_(chooser == PresetChooser::kPerson) {
    if (!asks_) return;
    PushSettingsSnapshot(context_);
    KeepCurrentPresetRecord(context_, &before_);
  }
  ~PersonChoice() {
    if (asks_) PopSettingsSnapshot(context_, 0);
  }
  PersonChoice(const PersonChoice&) = delete;
  PersonChoice& operator=(const PersonChoice&) = delete;
  void Settle(int refused) {
    if (!asks_) return;
    asks_ = false;
    PopSettingsSnapshot(context_, refused);
    if (refused != 0) PutBackCurrentPresetRecord(context_, before_);
  }

 private:
  SettingsContext* context_;
  bool asks_;
  CurrentPresetRecord before_;
};

// Makes custom setting n current: loaded, item 37 set, the icon list's
// rules applied.
void MakePresetCurrent(SettingsContext* context, int n, PresetChooser chooser) {
  PersonChoice choice(context, chooser);
  {
    // The settings loaded and the entry recorded are read as the list
    // stands at one moment: they are one entry's.
    PresetLoadScope lock(context);
    LoadPresetByIndex(context, n);
    SetOptionById(context, kItemPresetNo, n >= 0 ? PresetOption(n) : kNoPresetOption);
    RememberCurrentPreset(context, n);
  }
  choice.Settle(ApplyIconList(context, chooser));
}

// Makes the custom setting of file `path` and name `name` current where it
// stands now, found, loaded and recorded under the list's lock. Its place,
// or -1 when it is gone (nothing is loaded then).
int MakeEntryCurrent(SettingsContext* context, const std::u16string& path, const std::u16string& name,
                     PresetChooser chooser) {
  int n = -1;
  PersonChoice choice(context, chooser);
  {
    PresetLoadScope lock(context);
    n = FindPresetListEntry(context, path.c_str(), name.c_str());
    if (n < 1 || n >= kPresetCacheSlots) return -1;
    LoadPresetByIndex(context, n);
    SetOptionById(context, kItemPresetNo, PresetOption(n));
    RememberCurrentPreset(context, n);
  }
  choice.Settle(ApplyIconList(context, chooser));
  return n;
}

// ---- Tabs.

// Fills a tab's preset combo with the names of the stored custom settings,
// each with its option code, and selects the current one.
LRESULT FillPresetCombo(SettingsContext* context, ControlRecord* control) {
  if (control->item == nullptr) return 0;
  SendTo(control, CB_RESETCONTENT, 0, 0);
  int count = ReadPresetCount(context);
  int optionCount = ListNodeValues(context, control->node, nullptr, 0);
  std::unique_ptr<uint16_t[]> options(optionCount > 0 ? new (std::nothrow) uint16_t[optionCount] : nullptr);
  std::unique_ptr<WCHAR[]> name(new (std::nothrow) WCHAR[kTextChars]);
  if (options != nullptr && name != nullptr) {
    optionCount = ListNodeValues(context, control->node, options.get(), optionCount);
    const WCHAR* section = GetPresetSectionName(context);
    const WCHAR* file = GetSettingsFilePath(context);
    for (int i = 0; i < optionCount; ++i) {
      if (SendTo(control, CB_GETCOUNT, 0, 0) >= count) break;
      WCHAR key[kPresetKeyTextChars + 8] = {};
      if (LoadResString(context, options[i], key, kPresetKeyTextChars, 0) <= 0) key[0] = 0;
      std::u16string nameKey = std::u16string(key) + u"Name";
      name[0] = 0;
      ReadIniString(section, nameKey.c_str(), u"", name.get(), kTextChars, file);
      LRESULT index = SendTo(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.get()));
      if (index >= 0) SendTo(control, CB_SETITEMDATA, static_cast<WPARAM>(index), options[i]);
    }
  }
  int current = GetCurrentPresetIndex(context);
  if (current >= 0) SendTo(control, CB_SETCURSEL, static_cast<WPARAM>(current), 0);
  return 1;
}

// A custom setting chosen in a tab's preset combo is loaded and becomes
// current on every tab; the sheet is told that the page changed. A
// person's own choice (the combo's selection change) loads the entry the
// combo showed under that name, where it stands now: another program may
// have changed the list since the combo was filled. Gone or renamed
// meanwhile, nothing is loaded and the combos are filled again. The
// sheet's own refreshes select by place, as the combos were just filled.
// The combo's other notifications (its list closing up, the selection
// ended) choose nothing: the person's choice is the selection change,
// whose rules may ask.
LRESULT ChoosePresetInCombo(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                            LPARAM lParam) {
  bool fromCombo = control->window != nullptr && lParam == reinterpret_cast<LPARAM>(control->window);
  if (fromCombo && HIWORD(wParam) != CBN_SELCHANGE) return 0;
  LRESULT selection = SendTo(control, CB_GETCURSEL, 0, 0);
  if (selection < 0 || selection >= kPresetCacheSlots || control->item == nullptr) return 1;
  ULONG_PTR data = static_cast<ULONG_PTR>(SendTo(control, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0));
  bool person = fromCombo;
  PresetChooser chooser = person ? PresetChooser::kPerson : PresetChooser::kSheet;
  PersonChoice choice(context, chooser);
  if (!person || selection == 0) {
    if (data == GetItemOption(context, control->item)) return 1;
    ManagePresetCache(context, nullptr, kPresetCacheFree);
    LoadPresetByIndex(context, static_cast<int>(selection));
  } else {
    // The current custom setting where it stands now: the comparison below
    // is between places of the list as it stands.
    SettleCurrentPreset(context);
    std::unique_ptr<WCHAR[]> shown(new (std::nothrow) WCHAR[kTextChars]);
    LRESULT length = SendTo(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(selection), 0);
    if (shown == nullptr || length < 0 || length >= static_cast<LRESULT>(kTextChars) ||
        SendTo(control, CB_GETLBTEXT, static_cast<WPARAM>(selection), reinterpret_cast<LPARAM>(shown.get())) < 0) {
      RefreshPresetCombos(context);
      return 1;
    }
    int n = -1;
    {
      // The look-up and the load read the list in one step.
      PresetLoadScope lock(context);
      n = FindPresetByName(context, shown.get(), static_cast<int>(selection));
      if (n > 0 && n < kPresetCacheSlots) {
        data = data - static_cast<ULONG_PTR>(selection) + static_cast<ULONG_PTR>(n);
        if (data != GetItemOption(context, control->item)) {
          ManagePresetCache(context, nullptr, kPresetCacheFree);
          LoadPresetByIndex(context, n);
          RememberCurrentPreset(context, n);
        }
      }
    }
    if (n <= 0 || n >= kPresetCacheSlots) {
      ShowWarningMessage(context, dialog->window, kMessagePresetGone);
      RefreshPresetCombos(context);
      return 1;
    }
    if (data == GetItemOption(context, control->item)) {
      // The same custom setting, moved meanwhile: the combos show its place.
      RefreshPresetCombos(context);
      return 1;
    }
  }
  SetItemOption(context, control->item, data);
  if (!person || selection == 0) RememberCurrentPreset(context, GetCurrentPresetIndex(context));
  choice.Settle(ApplyIconList(context, chooser));
  RefreshPresetCombos(context);
  RefreshDialogItems(context, dialog, 0);
  if (dialog->window != nullptr) {
    SendMessageW(GetParent(dialog->window), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog->window), 0);
  }
  return 1;
}

// The restore list's words for the rows of `kept`: a number item keeps
// its option code; a text or block item keeps its bytes, since its value
// is the address of the text, which a later write would no longer find.
// Null when the allocation fails. The caller owns the list (delete[]).
uint32_t* BuildRestoreList(SettingsContext* context, const std::vector<uint16_t>& kept) {
  size_t words = 1;
  for (uint16_t i : kept) {
    const SettingItem* row = &context->items->rows[i];
    words += IsNumberItem(row) ? 2 : 2 + (ItemSize(row->typeWord) + 3) / 4;
  }
  std::unique_ptr<uint32_t[]> list(new (std::nothrow) uint32_t[words]());
  if (list == nullptr) return nullptr;
  size_t at = 1;
  uint32_t count = 0;
  for (uint16_t i : kept) {
    SettingItem* row = &context->items->rows[i];
    if (IsNumberItem(row)) {
      list[at++] = i;
      list[at++] = static_cast<uint32_t>(GetItemOption(context, row));
      ++count;
      continue;
    }
    const BYTE* address = GetItemAddress(context, row);
    if (address == nullptr) continue;
    uint32_t size = ItemSize(row->typeWord);
    list[at++] = i;
    list[at++] = size;
    std::memcpy(&list[at], address, size);
    at += (size + 3) / 4;
    ++count;
  }
  list[0] = count;
  return list.release();
}

// Puts back the settings that the maintenance dialog's refresh replaced,
// and frees the list.
void RestoreRefreshedItems(SettingsContext* context) {
  uint32_t* list = context->work->ui.presetRestoreList;
  if (list == nullptr) return;
  context->work->ui.presetRestoreList = nullptr;
  size_t at = 1;
  for (uint32_t n = 0; n < list[0]; ++n) {
    uint32_t index = list[at];
    uint32_t value = list[at + 1];
    at += 2;
    if (index >= context->items->count) break;
    SettingItem* row = &context->items->rows[index];
    if (IsNumberItem(row)) {
      SetItemOption(context, row, value);
    } else {
      // A text or block item: its bytes are written back whole.
      if (value != ItemSize(row->typeWord)) break;
      WriteItemValue(context, row, reinterpret_cast<ULONG_PTR>(&list[at]));
      at += (value + 3) / 4;
    }
  }
  delete[] list;
  RefreshPresetTrayLists(context);
  RefreshPresetOutputLists(context);
  RefreshPresetPaperLists(context);
}

// A tab's maintenance button: the maintenance dialog opens on the current
// custom setting; afterwards the one selected there becomes current.
LRESULT OpenMaintenance(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                        LPARAM lParam) {
  SettingItem* listItem = FindItem(context, kItemMaintenanceSelection);
  ULONG_PTR current = kNoPresetOption;
  {
    // The current custom setting found where it stands and loaded from its
    // own file in one step.
    PresetLoadScope lock(context);
    SettleCurrentPreset(context);
    current = GetOptionById(context, kItemPresetNo);
    if (listItem != nullptr) SetItemOption(context, listItem, current);
    LoadPresetByIndex(context, static_cast<int>(current) - static_cast<int>(kFirstPresetOption));
    // The maintenance dialog's fields open on it.
    RememberFieldsEntry(context, static_cast<int>(current) - static_cast<int>(kFirstPresetOption));
  }
  ApplyIconList(context, PresetChooser::kSheet);
  int wasIndex = static_cast<int>(current) - static_cast<int>(kFirstPresetOption);
  CurrentPresetRecord was;
  KeepCurrentPresetRecord(context, &was);

  DispatchItemCommand(context, dialog, control, wParam, lParam);
  int n = listItem != nullptr ? static_cast<int>(GetItemOption(context, listItem)) - static_cast<int>(kFirstPresetOption)
                              : -1;
  // The entry the dialog showed selected becomes current wherever it
  // stands now: the person may have read the dialog for a while after the
  // list was last read. Closed with OK, that is the entry its fields
  // showed. It is found by its file and name, loaded from its own file
  // and recorded in one step under the list's lock. Gone or renamed
  // meanwhile, the current custom setting stays the one it was.
  const FieldsEntry* fields = context->work->ui.sheetOk != 0 ? FindFieldsEntry(context) : nullptr;
  if (fields != nullptr && fields->place == 0) n = 0;
  const ShownPreset* shown = fields != nullptr && fields->place != 0 ? &fields->entry
                             : n > 0                                 ? FindShownPreset(context, n)
                                                                     : nullptr;
  ShownPreset chosen;
  bool byEntry = false;
  if (shown != nullptr && !shown->path.empty()) {
    try {
      chosen = *shown;
      byEntry = true;
    } catch (const std::bad_alloc&) {
      byEntry = false;
    }
  }
  ForgetShownPresets(context);
  RestoreRefreshedItems(context);
  // The person chose a custom setting in the dialog when the one selected
  // there is another than the one current when it opened; the same one
  // (the dialog cancelled, or closed without another choice) is loaded
  // again as the sheet's own load.
  bool sameEntry = byEntry ? was.kept && was.current.path == chosen.path && was.current.name == chosen.name
                           : n == wasIndex;
  PresetChooser chooser = sameEntry ? PresetChooser::kSheet : PresetChooser::kPerson;
  bool gone = false;
  if (byEntry) {
    // The items the refresh kept are put back before the load, which
    // would otherwise take them from the entry chosen.
    gone = MakeEntryCurrent(context, chosen.path, chosen.name, chooser) < 0;
    if (gone) {
      // The current one found again (the dialog's refreshes may have found
      // it moved or gone already).
      n = SettleCurrentPreset(context);
      ShowWarningMessage(context, dialog->window, kMessagePresetGone);
    }
  }
  if (!byEntry || gone) {
    // (No custom setting was current: none stays current. The current one
    // was itself deleted meanwhile: the default takes its place.)
    bool wasNone = static_cast<int>(current) - static_cast<int>(kFirstPresetOption) < 0;
    if (n >= ReadPresetCount(context) || (gone && n < 0 && !wasNone)) n = 0;
    // A custom setting that took the place of one found gone was not chosen.
    MakePresetCurrent(context, n, gone || n == wasIndex ? PresetChooser::kSheet : chooser);
  }
  RefreshPresetCombos(context);
  RefreshDialogItems(context, dialog, 0);
  return 1;
}

// ---- The preset tab.

// The change button: the detailed settings sheet opens with the store
// commands the current custom setting allows (the default one, never
// stored over, and a read-only one only the store under a new name); a
// custom setting stored there becomes current.
LRESULT ChangeSettings(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  // The current custom setting where it stands now; a store over it writes
  // the entry recorded, wherever it stands when the person has finished in
  // the sheet.
  SettleCurrentPreset(context);
  int countBefore = ReadPresetCount(context);
  int current = GetCurrentPresetIndex(context);
  if (current > 0 && current < countBefore && CanWritePreset(context, current) != 0) {
    // Entries without a file (a killed program's) take no place: the next
    // store drops them.
    AddChangeBits(context, CountPresetsWithFile(context) >= kPresetListMax ? kChangeOfferStoreNamed
                                                           : kChangeOfferStore | kChangeOfferStoreNamed);
  } else {
    AddChangeBits(context, kChangeOfferStore);
  }
  ControlRecord* list = FindControlByCtrlId(context, dialog, kControlIconList);
  if (GetOptionById(context, kItemPresetNo) == kNoPresetOption && list != nullptr) {
    RefreshDependentItems(context, dialog, list->node, list->groupKind);
  }

  context->work->ui.sheetOk = 0;
  context->work->ui.storedPreset = -1;
  OpenItemDialog(context, kItemDialogSubPages, kDetailFirstPage, dialog->window);

  if (context->work->ui.sheetOk == 0) {
    // Cancelled: the stamp the settings name is loaded again when it still
    // exists; otherwise the stamp is switched off.
    auto stamp = static_cast<int>(GetItemValue(context, kItemWmId));
    if (GetItemValue(context, kItemFuncSelectWaterMark) != 0 && stamp >= 0 && stamp < CountStoredStamps(context)) {
      ULONG_PTR kind = GetItemValue(context, kItemWmKind);
      if (kind >= 1 && kind <= 3) {
        LoadStampEntry(context, stamp);
        SetItemValue(context, kItemWmId, static_cast<ULONG_PTR>(stamp));
      }
    } else {
      SetItemValue(context, kItemFuncSelectWaterMark, 0);
      SetItemValue(context, kItemWmId, 0);
    }
  }
  // The custom setting the sheet's store added becomes current: found
  // again by the file and name the store gave it, as other programs may
  // add, delete and move entries meanwhile.
  // Found, loaded and recorded in one step under the list's lock: a place
  // found first and loaded after another program's deletion would load
  // the entry that moved there, or past the list the default's settings
  // under no name.
  int stored = context->work->ui.storedPreset;
  const ShownPreset* made = FindStoreTarget(context);
  ShownPreset entry;
  bool byEntry = false;
  if (stored > 0 && made != nullptr) {
    try {
      entry = *made;
      byEntry = true;
    } catch (const std::bad_alloc&) {
      byEntry = false;
    }
  }
  RememberStoreTarget(context, -1);
  if (byEntry) {
    MakeEntryCurrent(context, entry.path, entry.name, PresetChooser::kSheet);
  } else if (stored > 0 && made == nullptr && stored < ReadPresetCount(context)) {
    MakePresetCurrent(context, stored, PresetChooser::kSheet);
  }
  if (control->window != nullptr) InvalidateRect(control->window, nullptr, TRUE);
  return 1;
}

// The icon list's popup menu at the click point: it selects the entry
// under the pointer first; a command whose button is greyed is greyed.
void TrackPresetMenu(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                     LPARAM lParam) {
  if (control->window == nullptr || dialog->window == nullptr) return;
  SendMessageW(control->window, WM_LBUTTONDOWN, wParam, lParam);
  SendMessageW(control->window, WM_LBUTTONUP, wParam, lParam);
  HMENU menu = LoadMenuW(LoadResourceDll(context), MAKEINTRESOURCEW(kMenuPresetList));
  if (menu == nullptr) return;
  HMENU popup = GetSubMenu(menu, 0);
  if (popup != nullptr) {
    if (IsGreyed(FindControlByCtrlId(context, dialog, kControlMaintain))) {
      EnableMenuItem(popup, 0, MF_BYPOSITION | MF_GRAYED);
    }
    if (IsGreyed(FindControlByCtrlId(context, dialog, kControlChange))) {
      EnableMenuItem(popup, 1, MF_BYPOSITION | MF_GRAYED);
    }
    POINT point = {static_cast<LONG>(static_cast<int16_t>(LOWORD(lParam))),
                   static_cast<LONG>(static_cast<int16_t>(HIWORD(lParam)))};
    ClientToScreen(control->window, &point);
    // TPM_LEFTALIGN is 0, as the left-button tracking flag is.
    TrackPopupMenu(popup, TPM_LEFTALIGN, point.x, point.y, 0, dialog->window, nullptr);
  }
  DestroyMenu(menu);
}

LRESULT PresetTabControl(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam) {
  switch (control->controlId) {
    case kControlIconList:
      // What the list shows from now on: a click chooses the entry shown.
      if (message == WM_INITDIALOG) RememberTabPresets(context, control);
      if (message == WM_COMMAND && LOWORD(wParam) == kCommandPresetChange) {
        PostMessageW(dialog->window, WM_COMMAND, kControlChange, 0);
        return 1;
      }
      if (message == WM_COMMAND && LOWORD(wParam) == kCommandPresetMaintain) {
        PostMessageW(dialog->window, WM_COMMAND, kControlMaintain, 0);
        return 1;
      }
      if (message == WM_LBUTTONDBLCLK && !IsGreyed(FindControlByCtrlId(context, dialog, kControlChange))) {
        PostMessageW(dialog->window, WM_COMMAND, kControlChange, 0);
      }
      if (message == WM_RBUTTONDOWN && !IsGreyed(control)) TrackPresetMenu(context, dialog, control, wParam, lParam);
      // The engine still handles the clicks.
      return 0;
    case kControlDefault:
      if (!IsOwnCommand(control, message, wParam)) return 0;
      // The default chosen again while it is current chooses nothing new.
      MakePresetCurrent(context, 0,
                        GetCurrentPresetIndex(context) == 0 ? PresetChooser::kSheet : PresetChooser::kPerson);
      RefreshPresetCombos(context);
      RefreshDialogItems(context, dialog, 0);
      return 1;
    case kControlUtility:
      if (!IsOwnCommand(control, message, wParam)) return 0;
      LoadPrintNotificationItems(context, 1);
      DispatchItemCommand(context, dialog, control, wParam, lParam);
      return 1;
    case kControlChange:
      if (!IsOwnCommand(control, message, wParam)) return 0;
      return ChangeSettings(context, dialog, control);
    default:
      return 0;
  }
}

// ---- The maintenance dialog.

// The name and comment of the entry the fields hold into the name and
// comment edits' items (as the list held them when it was loaded or last
// written), then the dialog refreshed; the fields' texts are taken as they
// show them now.
void ShowEntryTexts(SettingsContext* context, DialogRecord* dialog, int full) {
  const FieldsEntry* fields = FindFieldsEntry(context);
  if (fields != nullptr) {
    const uint16_t edits[] = {kControlNameEdit, kControlCommentEdit};
    for (int i = 0; i < 2; ++i) {
      ControlRecord* edit = FindControlByCtrlId(context, dialog, edits[i]);
      SettingItem* row = edit != nullptr ? GetControlItemRow(context, edit) : nullptr;
      const std::u16string& text = i == 0 ? fields->entry.name : fields->entry.comment;
      if (row != nullptr) SetItemString(context, row, text.c_str());
    }
    TakeFieldsTexts(context);
  }
  RefreshDialogItems(context, dialog, full);
}

// Makes entry n the maintenance list's selection (the control and its
// item) without loading it: the fields hold it already.
void SelectListPlace(SettingsContext* context, ControlRecord* list, int n) {
  // A selection already there is left alone: setting it again would
  // scroll it into view, away from where the person looks.
  if (SendTo(list, LB_GETCURSEL, 0, 0) != n) SendTo(list, LB_SETCURSEL, static_cast<WPARAM>(n), 0);
  SettingItem* row = FindItem(context, kItemMaintenanceSelection);
  if (row != nullptr) SetItemOption(context, row, PresetOption(n));
}

// The entry just loaded into the fields (LoadFieldsEntry) shown: the
// lists of custom settings filled again (which reads the list once more),
// the maintenance list selecting it, its rules applied, the name and
// comment fields and the summary showing it. False, showing nothing, when
// that read found it gone; `last` shows it all the same.
bool ShowLoadedEntry(SettingsContext* context, DialogRecord* dialog, ControlRecord* list, int n, bool last) {
  RefreshPresetCombos(context);
  if (IsFieldsEntryLost(context) && !last) return false;
  int place = GetFieldsPlace(context);
  SelectListPlace(context, list, place >= 0 ? place : n);
  ApplyItemValue(context, dialog, list, 0, 0);
  ShowEntryTexts(context, dialog, 1);
  return true;
}

// Rounds of ShowMaintenanceEntry against another program that keeps
// deleting the entry it shows.
constexpr int kShowRounds = 4;

// The one way an entry comes into the maintenance dialog: `wanted`, found
// by its file and name wherever another program moved it (null: the entry
// at `place`), is loaded and becomes the fields' entry, and the list's
// selection, the fields and the summary show it together. When it is gone
// (or `gone` says an entry the person acted on was), the entry at its
// place is shown and then the person is told, once. `wanted` is copied
// first: it may be the fields' own record, which the load replaces.
void ShowMaintenanceEntry(SettingsContext* context, DialogRecord* dialog, ControlRecord* list,
                          const ShownPreset* wanted, int place, bool gone) {
  ShownPreset entry;
  bool byEntry = false;
  if (wanted != nullptr) {
    try {
      entry = *wanted;
      byEntry = true;
    } catch (const std::bad_alloc&) {
      // Without its file and name the entry at its place is shown, and the
      // person hears why.
      ShowSystemErrorMessage(context, ERROR_NOT_ENOUGH_MEMORY, dialog->window);
    }
  }
  for (int round = 0; round < kShowRounds; ++round) {
    bool lost = false;
    int n = LoadFieldsEntry(context, byEntry ? &entry : nullptr, place, &lost);
    gone = gone || lost;
    if (ShowLoadedEntry(context, dialog, list, n, round == kShowRounds - 1)) break;
    // Deleted or renamed by another program between the load and the
    // list's next read: the entry at its place is shown.
    gone = true;
    byEntry = false;
    place = n;
  }
  if (gone) ShowWarningMessage(context, dialog->window, kMessagePresetGone);
}

// After any read of the list: when it no longer found the fields' entry
// (another program deleted or renamed it), the entry at its place is
// shown, and the person is told.
void FollowFieldsEntry(SettingsContext* context, DialogRecord* dialog, ControlRecord* list) {
  const FieldsEntry* fields = FindFieldsEntry(context);
  if (fields == nullptr || fields->place >= 0) return;
  ShowMaintenanceEntry(context, dialog, list, nullptr, std::max(fields->lastPlace, 0), true);
}

// The entry the person acts on: the one the fields hold (copied, as the
// actions load others); without a record of it (memory ran out), the one
// the list showed at its selection. False when there is neither, and when
// the dialog's last read found the fields' entry gone: the dialog then
// says so and shows the entry at its place, and nothing is done.
bool TakeActedEntry(SettingsContext* context, DialogRecord* dialog, ControlRecord* list, ShownPreset* entry,
                    int* place) {
  const FieldsEntry* fields = FindFieldsEntry(context);
  if (fields != nullptr && fields->place < 0) {
    FollowFieldsEntry(context, dialog, list);
    return false;
  }
  try {
    if (fields != nullptr) {
      *entry = fields->entry;
      *place = fields->place;
      return true;
    }
    *place = static_cast<int>(SendTo(list, LB_GETCURSEL, 0, 0));
    if (!HasShownPresets(context)) RememberShownPresets(context);
    const ShownPreset* shown = FindShownPreset(context, *place);
    if (shown == nullptr) return false;
    *entry = *shown;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

LRESULT MoveEntry(SettingsContext* context, DialogRecord* dialog, ControlRecord* list, bool back) {
  ShownPreset entry;
  int current = -1;
  if (!TakeActedEntry(context, dialog, list, &entry, &current)) return 1;
  auto count = static_cast<int>(SendTo(list, LB_GETCOUNT, 0, 0));
  int target = current;
  if (back && current > 0) target = current - 1;
  if (!back && current < count - 1) target = current + 1;
  // The default custom setting keeps its place.
  if (target == current || current < 1 || target < 1) return 1;
  // The entry the fields hold and its neighbour as the dialog showed them
  // change places wherever they stand now; when one is gone or renamed
  // nothing moves.
  bool shown = HasShownPresets(context);
  int moved = SwapPresetEntries(context, list, current, target);
  ShowMaintenanceEntry(context, dialog, list, &entry, moved >= 0 ? moved : current,
                       moved < 0 && moved != kPresetListNotWritten && shown);
  if (moved == kPresetListNotWritten) {
    ShowMessageWithArgs(context, dialog->window, kMessageTargetNotWritten, GetSettingsFilePath(context));
  }
  return 1;
}

// A click on an entry (or a key that moves the selection): the entry the
// list showed there is selected and loaded where it stands now, found by
// its file and name (another program may have changed the list since the
// dialog read it); when it is gone the dialog says so. Without a record
// of the list the engine's own handling runs (0).
LRESULT ChooseEntry(SettingsContext* context, DialogRecord* dialog, ControlRecord* list, WPARAM wParam) {
  if (HIWORD(wParam) != LBN_SELCHANGE) return 0;
  auto selected = static_cast<int>(SendTo(list, LB_GETCURSEL, 0, 0));
  const ShownPreset* shown = FindShownPreset(context, selected);
  if (selected < 0 || shown == nullptr) {
    // The engine loads the entry by its place: the fields' record no
    // longer names what they hold, and their exits write nothing.
    ForgetFieldsEntry(context);
    return 0;
  }
  // The default custom setting never moves.
  ShowMaintenanceEntry(context, dialog, list, selected == 0 ? nullptr : shown, selected, false);
  return 1;
}

LRESULT DeleteEntry(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, ControlRecord* list) {
  ShownPreset entry;
  int selected = -1;
  if (!TakeActedEntry(context, dialog, list, &entry, &selected)) return 1;
  // The default custom setting is never deleted: the engine's own handling
  // runs for it.
  if (selected < 1) return 0;
  if (ResolveConflictByDialog(context, dialog, control->node) != IDOK) return 1;
  // The entry the fields showed when Delete was clicked is removed by its
  // file and name in one step under the list's lock; another program may
  // have moved or deleted it meanwhile. The entry that takes its place is
  // shown.
  int removed = RemovePresetListEntry(context, entry.path.c_str(), entry.name.c_str());
  if (removed == kPresetListNotWritten) {
    ShowMaintenanceEntry(context, dialog, list, &entry, selected, false);
    ShowMessageWithArgs(context, dialog->window, kMessageTargetNotWritten, GetSettingsFilePath(context));
    return 1;
  }
  ShowMaintenanceEntry(context, dialog, list, nullptr, removed > 0 ? removed : selected, removed < 0);
  return 1;
}

LRESULT RefreshEntries(SettingsContext* context, DialogRecord* dialog, ControlRecord* list) {
  QueryDeviceConfigIntoSettings(context, dialog->window);
  HideHintWindow(context);
  DialogUiState& ui = context->work->ui;
  delete[] ui.presetRestoreList;
  ui.presetRestoreList = nullptr;
  // The settings the device's answers may change are remembered, so that
  // the tab gets its own back when the dialog returns.
  std::vector<uint16_t> kept;
  for (uint16_t i = 0; i < context->items->count; ++i) {
    const SettingItem* row = &context->items->rows[i];
    if (IsSavedExtensionItem(row) || IsOptionalMediaItem(context, row)) kept.push_back(i);
  }
  if (!kept.empty()) ui.presetRestoreList = BuildRestoreList(context, kept);
  RefreshPresetList(context, 1);
  int selected = std::max(PostPresetSelection(context, dialog->window), 0);
  SendTo(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  FocusAndSelectAll(FindControlByCtrlId(context, dialog, kControlNameEdit));
  ShowMaintenanceEntry(context, dialog, list, nullptr, selected, false);
  return 1;
}

// The files of the import buffer, as full paths.
std::vector<std::u16string> ChosenImportFiles(SettingsContext* context) {
  std::vector<std::u16string> files;
  const WCHAR* source = GetImportPathBuffer(context);
  if (source == nullptr || source[0] == 0) return files;
  // A copy with two more NULs: the walk ends inside it even when the last
  // name filled the buffer.
  std::unique_ptr<WCHAR[]> buffer(new (std::nothrow) WCHAR[kFileDialogChars + 2]);
  if (buffer == nullptr) return files;
  std::copy(source, source + kFileDialogChars, buffer.get());
  buffer[kFileDialogChars] = 0;
  buffer[kFileDialogChars + 1] = 0;
  std::u16string text = buffer.get();
  if (HasModelFunction(kModelFunctionNewFileDialog) != 0) {
    int chosen = static_cast<int>(GetOpenFileCount(context));
    if (chosen < 2) {
      files.push_back(text);
      return files;
    }
    WCHAR folder[kFileDialogChars + 2];
    WCHAR name[kFileDialogChars + 2];
    int at = GetChosenFileFolder(buffer.get(), folder);
    for (int i = 0; i < chosen && at > 0 && at <= kFileDialogChars; ++i) {
      int step = GetNextChosenFileName(buffer.get() + at, name);
      if (step <= 0) break;
      files.push_back(std::u16string(folder) + name);
      at += step;
    }
    ClearOpenFileCount(context);
    return files;
  }
  size_t offset = GetImportNameOffset();
  if (offset == 0 || offset >= text.size() || text.find(u' ', offset) == std::u16string::npos) {
    files.push_back(text);
    return files;
  }
  // The older dialog's names are separated by blanks after the folder.
  std::u16string folder = text.substr(0, offset);
  if (folder.back() != u'\\') folder += u'\\';
  std::u16string names = text.substr(offset);
  size_t at = 0;
  while (at < names.size()) {
    size_t end = names.find(u' ', at);
    if (end == std::u16string::npos) end = names.size();
    if (end > at) files.push_back(folder + names.substr(at, end - at));
    at = end + 1;
  }
  return files;
}

// The file name of a path without its folder and its last extension.
std::u16string BareFileName(const std::u16string& path) {
  size_t slash = path.find_last_of(u"\\/");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos) name.resize(dot);
  return name;
}

// The name an imported file stores (`stored`) and its file's name, each
// in the form the list reads back, cut to what a custom setting's name
// holds (PutInReadBackForm); the stored one empty too when the list cannot
// keep its characters. Throws std::bad_alloc.
void ImportNames(const std::u16string& stored, const std::u16string& path, std::u16string* own,
                 std::u16string* file) {
  static_assert(kPresetNameRoom == static_cast<int>(kPresetNameBytes) - 1);
  *own = stored;
  PutInReadBackForm(own, kPresetNameRoom);
  if (!StoresExactly(*own)) own->clear();
  *file = BareFileName(path);
  PutInReadBackForm(file, kPresetNameRoom);
}

// Whether an imported file has a name to be listed under (ImportNames):
// the one it stores or its file's. False when memory runs out.
bool HasImportName(const std::u16string& stored, const std::u16string& path) {
  try {
    std::u16string own;
    std::u16string file;
    ImportNames(stored, path, &own, &file);
    return !own.empty() || !file.empty();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The name an imported file is listed under, put in the form the list
// reads back (PutInReadBackForm: cut to what a custom setting's name
// holds, no blanks or quotes at its ends, no line breaks) before it is
// checked as free, so that the name listed is the one its loads and
// stores carry and the one the list's readers compare: the name it
// stores for this printer; while another custom setting has that name (a
// file saved from this list and loaded back), or the file stores none,
// or one with characters the list cannot keep, the file's name; while
// that is taken too, the first free "name (2)", "name (3)", ... of the
// stored name (else of the file's), as a new stamp is named. No two
// entries share a name, so that Manage closes. Empty when neither name is
// left in that form, no name is free or memory runs out. The caller holds
// the list's lock.
std::u16string ChooseImportName(SettingsContext* context, const std::u16string& stored, const std::u16string& path) {
  try {
    auto taken = [&](const std::u16string& name) { return FindPresetByName(context, name.c_str(), -1) >= 0; };
    std::u16string own;
    std::u16string file;
    ImportNames(stored, path, &own, &file);
    if (!own.empty() && !taken(own)) return own;
    if (!file.empty() && !taken(file)) return file;
    if (own.empty() && file.empty()) return std::u16string();
    return FreeNumberedName(own.empty() ? file : own, kPresetNameRoom, kPresetListMax + 1, taken);
  } catch (const std::bad_alloc&) {
    return std::u16string();
  }
}

// What ImportPresetFile did with a file: listed it (added, or found listed
// already and chosen); left it out for a cause of its own, told to the
// person where there is one; left it out as the list had no room; left it
// out as the settings file refused the list's write (told already).
constexpr int kImportListed = 1;
constexpr int kImportRefused = 0;
constexpr int kImportNoRoom = -1;
constexpr int kImportListNotWritten = -2;

// Adds a settings file to the custom settings under the name and comment
// it stores for this printer (ChooseImportName). A file the list names
// already (in any spelling) is that entry: it is chosen and nothing is
// added, so that no two entries share one file. A file whose path the
// list cannot keep (CheckListPath) is refused with the message that says
// why: listed, it would name no file when read back. A list the settings
// file does not take is said with the message that names that file, and
// nothing is listed. Answers one of the four above.
int ImportPresetFile(SettingsContext* context, DialogRecord* dialog, ControlRecord* list,
                     const std::u16string& path) {
  uint16_t unfit = CheckListPath(path.c_str());
  if (unfit != 0) {
    ShowMessageWithArgs(context, dialog->window, unfit, path.c_str());
    return kImportRefused;
  }
  std::unique_ptr<WCHAR[]> name(new (std::nothrow) WCHAR[kTextChars]);
  std::unique_ptr<WCHAR[]> comment(new (std::nothrow) WCHAR[kTextChars]);
  if (name == nullptr || comment == nullptr) return kImportRefused;
  ReadPresetFileTexts(context, path.c_str(), name.get(), comment.get());
  int listed = -1;
  {
    ScopedPresetListLock lock(context);
    listed = FindPresetEntryByFile(context, path.c_str());
  }
  if (listed == -2) return kImportRefused;
  // A file that a load could not read is not listed: the list, the count
  // and the current custom setting stay as they were, and the person
  // hears why.
  if (listed < 0) {
    int refused = CheckPresetFileToImport(context, path.c_str());
    if (refused != 0) {
      if (refused != kImportAlreadyTold) {
        ShowMessageWithArgs(context, dialog->window, static_cast<uint16_t>(refused), path.c_str());
      }
      return kImportRefused;
    }
    // A file with no name to be listed under is named, not dropped unsaid.
    if (!HasImportName(name.get(), path)) {
      ShowMessageWithArgs(context, dialog->window, kMessageImportNoName, path.c_str());
      return kImportRefused;
    }
  }
  // The entry this import added (or found) is the one selected and loaded,
  // whatever other programs add or delete meanwhile: the look-up, the add,
  // the list shown and the load happen under one hold of the list's lock.
  int chosen = -1;
  {
    PresetLoadScope lock(context);
    chosen = FindPresetEntryByFile(context, path.c_str());
    if (chosen == -2) return kImportRefused;
    if (chosen < 0) {
      std::u16string shown = ChooseImportName(context, name.get(), path);
      if (shown.empty()) return kImportRefused;
      chosen = AddUserPresetEntry(context, path.c_str(), shown.c_str(), comment.get());
      if (chosen == kPresetListNotWritten) {
        ShowMessageWithArgs(context, dialog->window, kMessageTargetNotWritten, GetSettingsFilePath(context));
        return kImportListNotWritten;
      }
      // The list is full (another program may have filled it meanwhile).
      if (chosen < 0) return kImportNoRoom;
    }
    RememberShownPresets(context);
    LoadPresetByIndex(context, chosen);
    RememberFieldsEntry(context, chosen);
  }
  // The list selects it, the fields and the summary show it; deleted by
  // another program before the list's next read, the entry at its place
  // is shown, and the person is told.
  if (!ShowLoadedEntry(context, dialog, list, chosen, false)) {
    ShowMaintenanceEntry(context, dialog, list, nullptr, chosen, true);
  }
  return kImportListed;
}

// Load...: every chosen file is listed, refused with its own message, or,
// when the list has no room left for it, named in one message after the
// last file: no file of a selection is dropped unsaid. The files are
// named without their folder (every file of one selection lies in the
// folder the person chose from, and a full path each would bury the
// names). A list the settings file does not take ends the load at the
// file that met it, with its one message: every later file would meet
// the same refusal.
LRESULT ImportEntries(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, ControlRecord* list,
                      WPARAM wParam, LPARAM lParam) {
  if (SendTo(list, LB_GETCOUNT, 0, 0) >= kPresetListMax) return 1;
  context->work->ui.sheetOk = 0;
  DispatchItemCommand(context, dialog, control, wParam, lParam);
  if (context->work->ui.sheetOk != 0) {
    try {
      std::u16string notAdded;
      for (const std::u16string& path : ChosenImportFiles(context)) {
        int imported = ImportPresetFile(context, dialog, list, path);
        if (imported == kImportListNotWritten) break;
        if (imported != kImportNoRoom) continue;
        if (!notAdded.empty()) notAdded += u", ";
        size_t slash = path.find_last_of(u"\\/");
        notAdded += slash == std::u16string::npos ? path : path.substr(slash + 1);
      }
      if (!notAdded.empty()) ShowMessageWithArgs(context, dialog->window, kMessageImportNoRoom, notAdded.c_str());
    } catch (const std::bad_alloc&) {
      ShowSystemErrorMessage(context, ERROR_NOT_ENOUGH_MEMORY, dialog->window);
    }
  }
  RefreshDialogItems(context, dialog, 0);
  return 1;
}

// Save...: the custom setting the fields hold, as the dialog showed it,
// is written as a settings file of the person's choice that Load...
// reads on this printer (its settings, name and comment). Gone or renamed
// meanwhile, nothing is written and the dialog says so.
LRESULT SaveEntryToFile(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, ControlRecord* list,
                        WPARAM wParam, LPARAM lParam) {
  ShownPreset entry;
  int selected = -1;
  if (!TakeActedEntry(context, dialog, list, &entry, &selected) || selected < 0) return 1;
  context->work->ui.sheetOk = 0;
  DispatchItemCommand(context, dialog, control, wParam, lParam);
  const WCHAR* chosen = GetImportPathBuffer(context);
  if (context->work->ui.sheetOk == 0 || chosen == nullptr || chosen[0] == 0) return 1;
  std::unique_ptr<WCHAR[]> target(new (std::nothrow) WCHAR[kFileDialogChars]);
  if (target == nullptr) return 1;
  std::copy(chosen, chosen + kFileDialogChars, target.get());
  target[kFileDialogChars - 1] = 0;
  int saved = SavePresetEntryToFile(context, entry.path.c_str(), entry.name.c_str(), target.get());
  // Each refusal names its cause; none wrote anything.
  switch (saved) {
    case kPresetEntryGone:
      ShowWarningMessage(context, dialog->window, kMessagePresetGone);
      break;
    case kPresetTargetListed:
      ShowMessageWithArgs(context, dialog->window, kMessageTargetIsPresetFile, target.get());
      break;
    case kPresetTargetDriverFile:
      ShowMessageWithArgs(context, dialog->window, kMessageDriverOwnFile, target.get());
      break;
    case kPresetTargetReadOnly:
      ShowWarningMessage(context, dialog->window, kMessageReadOnlySettings);
      break;
    case kPresetFileNotWritten:
      ShowMessageWithArgs(context, dialog->window, kMessageTargetNotWritten, target.get());
      break;
    case kPresetEntryFileMissing:
      ShowMessageWithArgs(context, dialog->window, kMessageImportMissing, entry.path.c_str());
      break;
    case kPresetEntryUnreadable:
      ShowMessageWithArgs(context, dialog->window, kMessageImportUnreadable, entry.path.c_str());
      break;
    default:
      break;
  }
  return 1;
}

// Whether entry n may be stored under the name in the name edit (in the
// form the list reads back): an empty name fails (silently, with model
// function 20, when the last command came from another control).
bool PassesNameCheck(SettingsContext* context, DialogRecord* dialog, ControlRecord* list, int n) {
  ControlRecord* edit = FindControlByCtrlId(context, dialog, kControlNameEdit);
  SettingItem* row = edit != nullptr ? GetControlItemRow(context, edit) : FindItem(context, kItemPresetName);
  WCHAR name[kTextChars];
  if (row == nullptr || GetItemString(context, row, name) == nullptr) name[0] = 0;
  if (name[0] != 0) return true;
  if (HasModelFunction(kModelFunctionSilentNameCheck) != 0 && context->work->ui.lastCommandId != kControlNameEdit) {
    return false;
  }
  ShowWarningMessage(context, dialog->window, kMessageNameEmpty);
  if (edit != nullptr && edit->window != nullptr) SetFocus(edit->window);
  SendTo(list, LB_SETCURSEL, static_cast<WPARAM>(n), 0);
  return false;
}

// Marks a field exit of the maintenance dialog under way: a message it
// shows takes the focus, and the field it left may report leaving again
// before the exit is done; that report is the same exit, not another.
class FieldExitScope {
 public:
  explicit FieldExitScope(SettingsContext* context) : ui_(context->work->ui) { ui_.presetFieldExit = 1; }
  ~FieldExitScope() { ui_.presetFieldExit = 0; }
  FieldExitScope(const FieldExitScope&) = delete;
  FieldExitScope& operator=(const FieldExitScope&) = delete;

 private:
  DialogUiState& ui_;
};

// A name or comment field left: when its text differs from what the field
// showed, the entry the fields hold (found by its file and name wherever
// other programs moved it) takes the settings, the name and the comment;
// a field the person did not change keeps the list's text as the list
// holds it. A changed text is put in the form the list reads back first.
// Nothing is written for a field left unchanged, for the default, for an
// entry whose file is marked read-only, for a new name another entry has,
// or when the entry is gone or renamed meanwhile or a write fails: the
// fields then show what the list holds, one message says why, and the
// field left has the focus again.
LRESULT EditEntryText(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, ControlRecord* list,
                      WPARAM wParam, LPARAM lParam) {
  WORD notification = HIWORD(wParam);
  if (notification == kEditChange) {
    DispatchItemCommand(context, dialog, control, wParam, lParam);
    return 1;
  }
  if (notification != kEditKillFocus) return 0;
  if (context->work->ui.presetFieldExit != 0) return 1;
  FieldExitScope exit(context);
  // What the person typed is in the items already (each change is kept as
  // typed); the exit's own command may still tidy the text (blanks at its
  // ends), which is no change of the person's.
  const FieldsEntry* fields = FindFieldsEntry(context);
  bool nameChanged = false;
  bool commentChanged = false;
  bool compared = CompareFieldsTexts(context, &nameChanged, &commentChanged);
  DispatchItemCommand(context, dialog, control, wParam, lParam);
  // The entry the fields hold, wherever the list's selection stands (a
  // click on another entry may have moved it already).
  int selected = fields == nullptr          ? static_cast<int>(SendTo(list, LB_GETCURSEL, 0, 0))
                 : fields->place >= 0 ? fields->place
                                      : fields->lastPlace;
  if (selected <= 0) return 1;
  if (fields == nullptr || !compared) {
    // No record of the entry the fields hold, or of what they showed
    // (memory ran out): the place alone may name another entry by now.
    ShowSystemErrorMessage(context, ERROR_NOT_ENOUGH_MEMORY, dialog->window);
    return 1;
  }
  if (!nameChanged && !commentChanged) {
    // The fields as they show the entry now.
    TakeFieldsTexts(context);
    return 1;
  }
  if (nameChanged) PutItemInReadBackForm(context, FindItem(context, kItemPresetName), kPresetNameRoom);
  if (commentChanged) PutItemInReadBackForm(context, FindItem(context, kItemPresetComment), kPresetCommentRoom);
  if (!CompareFieldsTexts(context, &nameChanged, &commentChanged)) {
    ShowSystemErrorMessage(context, ERROR_NOT_ENOUGH_MEMORY, dialog->window);
    return 1;
  }
  if (!nameChanged && !commentChanged) {
    RefreshDialogItems(context, dialog, 0);
    return 1;
  }
  if (!PassesNameCheck(context, dialog, list, selected)) return 1;
  ShownPreset was;
  try {
    was = fields->entry;
  } catch (const std::bad_alloc&) {
    ShowSystemErrorMessage(context, ERROR_NOT_ENOUGH_MEMORY, dialog->window);
    return 1;
  }
  std::unique_ptr<WCHAR[]> unwritten(new (std::nothrow) WCHAR[MAX_PATH]);
  // An entry whose file is marked read-only keeps it as it is, and a new
  // name another entry has is refused: two entries of one name could not
  // be told apart.
  uint32_t keep = (nameChanged ? kRefuseTakenName : kKeepListName) | (commentChanged ? 0 : kKeepListComment) |
                  kRefuseReadOnlyEntry;
  int saved = -1;
  {
    // The entry is written, and recorded again as the fields' entry with
    // its new texts, in one step.
    ScopedPresetListLock lock(context);
    saved = SavePresetAtEntry(context, was.path.c_str(), was.name.c_str(), false, unwritten.get(), keep);
    if (saved > 0) {
      RememberFieldsEntry(context, saved);
      // Renamed here, the current custom setting is still the one current.
      const FieldsEntry* written = FindFieldsEntry(context);
      if (nameChanged && written != nullptr) {
        FollowCurrentPresetName(context, was.path.c_str(), was.name.c_str(), written->entry.name.c_str());
      }
    }
  }
  if (saved > 0) {
    SelectListPlace(context, list, saved);
    RefreshPresetCombos(context);
    return 1;
  }
  // Nothing was written: the fields show what the list holds before the
  // person hears why, so that leaving them again writes nothing. The
  // entry is shown where it stands now; gone, the entry now at its place
  // is, and the person is told so. The focus goes back to the field left:
  // the click that left it (on the list or a button) does nothing more.
  ShowMaintenanceEntry(context, dialog, list, &was, selected, saved == -1);
  switch (saved) {
    case -2:
      ShowMessageWithArgs(context, dialog->window, kMessageTargetNotWritten,
                          unwritten != nullptr && unwritten[0] != 0 ? unwritten.get() : GetSettingsFilePath(context));
      break;
    case kPresetEntryReadOnly:
      ShowWarningMessage(context, dialog->window, kMessageNameInUse);
      break;
    case kPresetEntryNameTaken:
      ShowWarningMessage(context, dialog->window, kMessagePresetNameTaken);
      break;
    default:
      break;
  }
  if (control->window != nullptr && IsWindow(control->window)) SetFocus(control->window);
  return 1;
}

LRESULT MaintenanceControl(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                           WPARAM wParam, LPARAM lParam) {
  if (control->controlId == kControlStatus) {
    if (message == WM_PAINT) BuildSettingsSummary(context, dialog, control);
    return 0;
  }
  if (!IsOwnCommand(control, message, wParam)) return 0;
  ControlRecord* list = FindControlByCtrlId(context, dialog, kControlMaintenanceList);
  if (list == nullptr) return 0;
  LRESULT handled = 0;
  switch (control->controlId) {
    case kControlMaintenanceList:
      handled = ChooseEntry(context, dialog, list, wParam);
      break;
    case kControlMoveBack:
      handled = MoveEntry(context, dialog, list, true);
      break;
    case kControlMoveNext:
      handled = MoveEntry(context, dialog, list, false);
      break;
    case kControlDelete:
      handled = DeleteEntry(context, dialog, control, list);
      break;
    case kControlRefresh:
      handled = RefreshEntries(context, dialog, list);
      break;
    case kControlLoad:
      handled = ImportEntries(context, dialog, control, list, wParam, lParam);
      break;
    case kControlSave:
      handled = SaveEntryToFile(context, dialog, control, list, wParam, lParam);
      break;
    case kControlNameEdit:
    case kControlCommentEdit:
      handled = EditEntryText(context, dialog, control, list, wParam, lParam);
      break;
    default:
      return 0;
  }
  // Whatever read the list last, the dialog shows an entry it found.
  if (handled != 0) FollowFieldsEntry(context, dialog, list);
  return handled;
}

// Two custom settings share a name: the later one is selected for
// renaming.
LRESULT SelectDuplicate(SettingsContext* context, DialogRecord* dialog, WPARAM entry) {
  ControlRecord* list = FindControlByCtrlId(context, dialog, kControlMaintenanceList);
  if (list == nullptr || list->window == nullptr) return 0;
  auto n = static_cast<int>(entry);
  ShowWarningMessage(context, dialog->window, kMessagePresetNameTaken);
  FocusAndSelectAll(FindControlByCtrlId(context, dialog, kControlNameEdit));
  // The entry found there was loaded into the fields when it was found:
  // it is shown wherever it stands now.
  const FieldsEntry* fields = FindFieldsEntry(context);
  ShowMaintenanceEntry(context, dialog, list, fields != nullptr && fields->place == n ? &fields->entry : nullptr, n,
                       false);
  return 1;
}

// ---- The save dialog.

// The save dialog's name field: its window's text, else its item's, in
// the form the list reads back (PutInReadBackForm), as it is checked and
// stored.
void ReadSaveName(SettingsContext* context, DialogRecord* dialog, WCHAR* name) {
  name[0] = 0;
  ControlRecord* field = FindControlByCtrlId(context, dialog, kControlSaveName);
  SettingItem* row = field != nullptr ? GetControlItemRow(context, field) : nullptr;
  HWND window = field != nullptr ? field->window : nullptr;
  if (window == nullptr && dialog->window != nullptr) window = GetDlgItem(dialog->window, kControlSaveName);
  if (window != nullptr) {
    GetWindowTextW(window, name, kTextChars);
  } else if (row == nullptr || GetItemString(context, row, name) == nullptr) {
    name[0] = 0;
  }
  try {
    std::u16string text = name;
    PutInReadBackForm(&text, kPresetNameRoom);
    std::copy(text.c_str(), text.c_str() + text.size() + 1, name);
  } catch (const std::bad_alloc&) {
    name[0] = 0;
  }
  if (window != nullptr && row != nullptr) SetItemString(context, row, name);
}

// The save dialog opens with "copy of" the current name when that name is
// a stored custom setting's.
void SuggestSaveName(SettingsContext* context, DialogRecord* dialog) {
  WCHAR current[kTextChars];
  SettingItem* nameRow = FindItem(context, kItemPresetName);
  if (nameRow == nullptr || GetItemString(context, nameRow, current) == nullptr) return;
  if (FindPresetByName(context, current, GetCurrentPresetIndex(context)) < 0) return;
  WCHAR prefix[kTextChars];
  if (LoadResString(context, kStringPresetCopyPrefix, prefix, kTextChars, 0) <= 0) prefix[0] = 0;
  std::u16string text = std::u16string(prefix) + current;
  // As the list will read it back: the prefix and name cut to the field.
  PutInReadBackForm(&text, kPresetNameRoom);
  ControlRecord* field = FindControlByCtrlId(context, dialog, kControlSaveName);
  SettingItem* row = field != nullptr ? GetControlItemRow(context, field) : nullptr;
  if (row != nullptr) SetItemString(context, row, text.c_str());
  HWND window = dialog->window != nullptr ? GetDlgItem(dialog->window, kControlSaveName) : nullptr;
  if (window != nullptr) SetWindowTextW(window, text.c_str());
}

LRESULT RefuseSaveName(SettingsContext* context, DialogRecord* dialog, uint16_t message) {
  ShowWarningMessage(context, dialog->window, message);
  HWND field = dialog->window != nullptr ? GetDlgItem(dialog->window, kControlSaveName) : nullptr;
  if (field != nullptr) SetFocus(field);
  return 1;
}

// OK of the save dialog: the name decides which custom setting takes the
// settings (item 37; 118 for a new one); one empty in the form the list
// reads back is refused. 0 lets the dialog close and the store run; 1
// keeps it open.
LRESULT CheckSaveName(SettingsContext* context, DialogRecord* dialog) {
  WCHAR name[kTextChars];
  ReadSaveName(context, dialog, name);
  SettingItem* nameRow = FindItem(context, kItemPresetName);
  if (nameRow != nullptr) SetItemString(context, nameRow, name);
  if (nameRow == nullptr || GetItemString(context, nameRow, name) == nullptr) name[0] = 0;
  // A name that reads back empty would list an entry no one can tell.
  if (name[0] == 0) return RefuseSaveName(context, dialog, kMessageNameEmpty);

  ULONG_PTR option = GetOptionById(context, kItemPresetNo);
  int current = static_cast<int>(option) - static_cast<int>(kFirstPresetOption);
  int found = FindPresetByName(context, name, current);
  if (option >= kFirstPresetOption) {
    if (found < 0) found = current;
    if (found >= 0 && found != current) return RefuseSaveName(context, dialog, kMessagePresetNameTaken);
  }
  if (CountPresetsWithFile(context) >= kPresetListMax && found < 0) {
    return RefuseSaveName(context, dialog, kMessagePresetListFull);
  }
  // The default custom setting is never stored over; its name is refused
  // with a message of its own.
  if (found == 0) return RefuseSaveName(context, dialog, kMessageDefaultPresetKept);
  if (found > 0 && CanWritePreset(context, found) == 0) return RefuseSaveName(context, dialog, kMessageNameInUse);
  // The store writes the entry the question names, found again by its file
  // and name once the person answered.
  RememberStoreTarget(context, found > 0 ? found : -1);
  if (found >= 1 && option == kNoPresetOption) {
    if (ShowWarningResourceMessage(context, dialog->window, kMessageOverwritePreset, MB_YESNO) != IDYES) {
      HWND field = dialog->window != nullptr ? GetDlgItem(dialog->window, kControlSaveName) : nullptr;
      if (field != nullptr) SetFocus(field);
      return 1;
    }
  }
  SetOptionById(context, kItemPresetNo, found >= 0 ? PresetOption(found) : kNoPresetOption);
  return 0;
}

LRESULT SaveDialogMessage(SettingsContext* context, DialogRecord* dialog, UINT message, WPARAM wParam) {
  // A store of the plain store command starts as a new custom setting.
  if ((GetChangeBits(context) & kChangeEverything) != 0) {
    SetOptionById(context, kItemPresetNo, kNoPresetOption);
    ClearChangeBits(context, kChangeEverything);
  }
  if (message == WM_INITDIALOG) {
    SuggestSaveName(context, dialog);
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) return CheckSaveName(context, dialog);
  return 0;
}

// A refused entry gives the focus back to the dialog's name field.
LRESULT FocusRefusedField(SettingsContext* context, DialogRecord* dialog) {
  for (const DialogControlPair& row : kRefusedFocus) {
    if (row.dialogId != dialog->dialogId) continue;
    ControlRecord* field = FindControlByCtrlId(context, dialog, row.controlId);
    HWND window = field != nullptr ? field->window : nullptr;
    if (window == nullptr && dialog->window != nullptr) window = GetDlgItem(dialog->window, row.controlId);
    if (window != nullptr) SetFocus(window);
    return 1;
  }
  return 0;
}

LRESULT PageMessage(SettingsContext* context, DialogRecord* dialog, UINT message, WPARAM wParam) {
  switch (dialog->dialogId) {
    case kDialogPresetTab:
      if ((GetChangeBits(context) & kChangeRefreshFollowers) != 0) {
        ControlRecord* source =
            FindControlByCtrlId(context, dialog, static_cast<uint16_t>(GetChangeBits(context) & 0xFFFF));
        if (source != nullptr) RefreshDependentItems(context, dialog, source->node, source->groupKind);
        ClearChangeBits(context, kChangeRefreshFollowers);
      }
      return 0;
    case kDialogMaintenance:
      if (message == UM_PRESETSELECTED) return SelectDuplicate(context, dialog, wParam);
      if (message == WM_INITDIALOG) {
        // A restore list left from an earlier run is of no use any more.
        delete[] context->work->ui.presetRestoreList;
        context->work->ui.presetRestoreList = nullptr;
        // The list as the dialog shows it: its actions find these entries.
        // The entry the fields opened on is selected where this read found
        // it.
        RememberShownPresets(context);
        int place = GetFieldsPlace(context);
        SettingItem* row = FindItem(context, kItemMaintenanceSelection);
        if (place >= 0 && row != nullptr) SetItemOption(context, row, PresetOption(place));
        context->work->ui.shownDuplicatePreset = 0;
        context->work->ui.presetFieldExit = 0;
      }
      return 0;
    case kDialogSavePreset:
      return SaveDialogMessage(context, dialog, message, wParam);
    default:
      return 0;
  }
}

}  // namespace

LRESULT PresetDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam, void* /*privateBlock*/) {
  if (context == nullptr || context->work == nullptr || dialog == nullptr) return 0;
  if (message == UM_CONFLICTREFUSED) return FocusRefusedField(context, dialog);
  if (control == nullptr) return PageMessage(context, dialog, message, wParam);

  uint16_t id = control->controlId;
  if (IsOneOf(id, kPresetCombos)) {
    if (message == WM_INITDIALOG) return FillPresetCombo(context, control);
    if (IsOwnCommand(control, message, wParam)) return ChoosePresetInCombo(context, dialog, control, wParam, lParam);
    return 0;
  }
  if (IsOneOf(id, kPresetNameEdits)) {
    if (!IsOwnCommand(control, message, wParam) || HIWORD(wParam) != kEditKillFocus) return 0;
    DispatchItemCommand(context, dialog, control, wParam, lParam);
    RefreshPresetCombos(context);
    return 1;
  }
  if (IsOneOf(id, kMaintainButtons)) {
    if (!IsOwnCommand(control, message, wParam)) return 0;
    return OpenMaintenance(context, dialog, control, wParam, lParam);
  }
  if (dialog->dialogId == kDialogPresetTab) return PresetTabControl(context, dialog, control, message, wParam, lParam);
  if (dialog->dialogId == kDialogMaintenance) {
    return MaintenanceControl(context, dialog, control, message, wParam, lParam);
  }
  return 0;
}

int32_t PresetNotify(SettingsContext* context, uint32_t code, void* parameter, void* /*privateBlock*/) {
  if (context == nullptr || code != kNotifyControlState || parameter == nullptr) return 0;
  auto* query = static_cast<ControlStateQuery*>(parameter);
  auto* control = reinterpret_cast<ControlRecord*>(query->control);
  auto* dialog = reinterpret_cast<DialogRecord*>(query->dialog);
  if (control == nullptr || dialog == nullptr || dialog->dialogId != kDialogMaintenance) return 0;
  ControlRecord* list = FindControlByCtrlId(context, dialog, kControlMaintenanceList);
  SettingItem* row = FindItem(context, kItemMaintenanceSelection);
  int entry = row != nullptr ? static_cast<int>(GetItemOption(context, row)) - static_cast<int>(kFirstPresetOption)
                              : -1;
  int count = ReadPresetCount(context);
  int entries = list != nullptr && list->window != nullptr ? static_cast<int>(SendTo(list, LB_GETCOUNT, 0, 0)) : count;
  bool enabled = false;
  switch (control->controlId) {
    case kControlMoveBack:
      enabled = entry > 1 && entry < count;
      break;
    case kControlMoveNext:
      enabled = entry > 0 && entry < count - 1;
      break;
    case kControlDelete:
      enabled = entry > 0 && entry < count;
      break;
    case kControlLoad:
      enabled = entries < kPresetListMax;
      break;
    case kControlSave:
      enabled = entry >= 0;
      break;
    default:
      return 0;
  }
  control->state = (control->state & ~kControlDisabledMask) | (enabled ? 0u : 1u << kControlDisabledShift);
  query->handled = 1;
  return 1;
}
