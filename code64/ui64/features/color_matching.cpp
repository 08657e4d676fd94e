// Feature module 2 of this DLL: the colour-matching list and its add and
// change dialogs, the object-kind table's rebinding and the module's
// commands.
#include "ui64/features/color_matching.h"

#include <cstring>
#include <iterator>
#include <mutex>

#include "context/context.h"
#include "context/module_broadcast.h"
#include "context/os_version.h"
#include "context/model_functions.h"
#include "description/description_query.h"
#include "files/context_queries.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/value_lists.h"
#include "modules/color_matching.h"
#include "outside/resource_strings.h"
#include "rules/condition_eval.h"
#include "ui64/sheet/file_dialogs.h"
#include "ui64/features/user_quality.h"
#include "ui64/services/control_items.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/sheet/profile_dialog.h"
#include "ui64/services/messages.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/item_dispatch.h"
#include "ui64/sheet/value_change.h"
#include "win/commdlg.h"
#include "win/files.h"
#include "win/strings.h"
#include "win/user.h"
#include "items/item_ids.h"

namespace {

constexpr uint16_t kItemIcmIntentText = 979;
constexpr uint16_t kItemIcmIntentLine = 980;
constexpr uint16_t kItemIcmIntentImage = 981;

constexpr uint16_t kDialogUserQuality = 1021;
constexpr uint16_t kDialogColorAdjust = 1038;
constexpr uint16_t kDialogSaveUser = 1033;
constexpr uint16_t kDialogPrintQuality = 1006;
constexpr uint16_t kDialogColorList = 4010;
constexpr uint16_t kDialogAddProfile = 4011;
constexpr uint16_t kDialogChangeProfile = 4012;
constexpr uint16_t kDialogDensity = 4024;

constexpr uint16_t kControlColorList = 2256;
constexpr uint16_t kControlProfileButton = 2826;
constexpr uint16_t kControlIcmIntent = 2574;
constexpr uint16_t kControlAdjustChoice = 2632;
constexpr uint16_t kControlDensityChoice = 3029;
constexpr uint16_t kControlUserSetName = 2281;
constexpr uint16_t kControlSaveUserName = 2455;
constexpr uint16_t kControlSamplePicture = 2249;

// Record 4003's flags while the profile dialog runs (a profile file or all
// files) and at rest.
constexpr uint16_t kProfileDialogFlags = 0x4400;
constexpr uint16_t kFileReferFlags = 0x400;
// The change word's bit that empties the entry fields at the next message
// of a page.
constexpr uint32_t kChangeEmptyEntry = 0x10000000;

constexpr uint32_t kFirstEntryOption = 565;
constexpr uint32_t kNotifyColorModes = 36;
constexpr UINT kConflictRefused = 32775;  // UM_CONFLICTREFUSED

// Events of the module.
constexpr uint16_t kEventNoAdjustChoice = 100;
constexpr uint16_t kEventRefreshText = 104;
constexpr uint16_t kEventRefreshImage = 106;
constexpr uint16_t kEventRefreshPage = 108;
constexpr uint16_t kEventIcmIntent = 110;
constexpr uint16_t kEventAdd = 111;
constexpr uint16_t kEventDelete = 112;
constexpr uint16_t kEventSaveSelected = 113;
constexpr uint16_t kEventSaveAndRefresh = 122;
constexpr uint16_t kEventAddAndSelect = 123;
constexpr uint16_t kEventLibraryLast = 124;
constexpr uint16_t kEventNoDensityChoice = 308;
constexpr uint16_t kEventShowUserSet = 310;
constexpr uint16_t kEventUserSetName = 311;
constexpr uint16_t kEventSaveUserSet = 325;

// ---- The object-kind table.

struct ObjectKindRow {
  uint16_t dialogId;
  uint16_t controlId;
  uint16_t items[4];  // whole page, text, line art, image
};

constexpr ObjectKindRow kObjectKindTable[] = {
    {1021, 2258, {137, 988, 989, 990}},      // dither type
    {1021, 2256, {133, 982, 983, 984}},      // colour-matching mode
    {1021, 2260, {134, 985, 986, 987}},      // colour mode
    {1021, 2574, {132, 979, 980, 981}},      // ICM intent
    {1021, 2820, {163, 1073, 1089, 1105}},   // colour revision
    {1038, 2264, {138, 991, 992, 993}},      // brightness
    {1038, 2263, {138, 991, 992, 993}},
    {1038, 2267, {139, 994, 995, 996}},      // contrast
    {1038, 2266, {139, 994, 995, 996}},
    {1038, 2270, {140, 997, 998, 999}},      // saturation
    {1038, 2269, {140, 997, 998, 999}},
    {1038, 2273, {141, 1000, 1001, 1002}},   // colour balance red
    {1038, 2272, {141, 1000, 1001, 1002}},
    {1038, 2275, {142, 1003, 1004, 1005}},   // green
    {1038, 2274, {142, 1003, 1004, 1005}},
    {1038, 2277, {143, 1006, 1007, 1008}},   // blue
    {1038, 2276, {143, 1006, 1007, 1008}},
    {1038, kControlSamplePicture, {0, 0, 0, 0}},  // the sample picture
    {4010, 2256, {133, 982, 983, 984}},
    {4010, 2574, {132, 979, 980, 981}},
};
static_assert(std::size(kObjectKindTable) == 20);

// The sample picture's block: u16 kind, two u16, six item ids.
constexpr size_t kSampleBlockSize = 18;
constexpr size_t kSampleItemsOffset = 6;
constexpr uint16_t kSampleItems[4][6] = {
    {138, 139, 140, 141, 142, 143},
    {991, 994, 997, 1000, 1003, 1006},
    {992, 995, 998, 1001, 1004, 1007},
    {993, 996, 999, 1002, 1005, 1008},
};

// One copy of the sample's block per rebinding code, shared by every
// context of the process and built once.
struct SampleBlocks {
  std::mutex lock;
  bool built[4] = {};
  alignas(8) uint8_t blocks[4][kSampleBlockSize] = {};
};
SampleBlocks& Samples() {
  static SampleBlocks samples;
  return samples;
}

// The column of the table a rebinding code binds: 0 whole page, 1 text,
// 2 line art, 3 image.
int ColumnOf(uint16_t code) {
  switch (code) {
    case kEventBindText:
      return 1;
    case kEventBindLine:
      return 2;
    case kEventBindImage:
      return 3;
    default:
      return 0;
  }
}

void MarkChanged(SettingItem* item) {
  if (item != nullptr) item->stateGroup = (item->stateGroup & ~kStateWriteMask) | kStateWritten;
}

// Binds the control to the item and its description node.
void BindControl(SettingsContext* context, ControlRecord* control, uint16_t itemId) {
  SettingItem* item = FindItem(context, itemId);
  if (item == nullptr) return;
  control->item = item;
  control->nameKey = item->nameKey;
  control->node = context->description != nullptr ? GetItemNode(context, item->nameKey) : nullptr;
  MarkChanged(item);
}

// The shared copy of the picture's block for the column, built from the
// control's own block the first time.
uint8_t* SampleBlockFor(const ControlRecord* control, int column) {
  SampleBlocks& samples = Samples();
  std::lock_guard<std::mutex> guard(samples.lock);
  if (!samples.built[column]) {
    if (control->extra == nullptr) return nullptr;
    uint8_t* block = samples.blocks[column];
    std::memcpy(block, control->extra, kSampleBlockSize);
    for (size_t i = 0; i < 6; ++i) {
      uint16_t item = kSampleItems[column][i];
      std::memcpy(block + kSampleItemsOffset + 2 * i, &item, sizeof(item));
    }
    samples.built[column] = true;
  }
  return samples.blocks[column];
}

void RebindObjectKinds(SettingsContext* context, uint16_t code) {
  int column = ColumnOf(code);
  for (const ObjectKindRow& row : kObjectKindTable) {
    ControlRecord* control = FindControlByCtrlId(context, FindDialog(context, row.dialogId), row.controlId);
    if (control == nullptr) continue;
    if (row.items[0] == 0) {
      uint8_t* block = SampleBlockFor(control, column);
      if (block != nullptr) control->extra = block;
      MarkChanged(control->item);
      continue;
    }
    BindControl(context, control, row.items[column]);
  }
}

// Control `controlId` of any dialog shows no selection: its item takes
// option -1.
void ClearChoice(SettingsContext* context, uint16_t dialogId, uint16_t controlId) {
  ControlRecord* control = FindControlByCtrlId(context, FindDialog(context, dialogId), controlId);
  if (control == nullptr || control->item == nullptr) return;
  SetOptionById(context, control->item->id, static_cast<ULONG_PTR>(-1));
  if (control->window != nullptr) SendMessageW(control->window, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// Control 2574 edits the rendering intent of the object kind being edited
// (or the page's, without per-kind ICM).
void BindIntentControl(SettingsContext* context) {
  if (GetItemValue(context, kItemAdjustMode) == 0) return;
  for (const ObjectKindRow& row : kObjectKindTable) {
    if (row.controlId != kControlIcmIntent) continue;
    ControlRecord* control = FindControlByCtrlId(context, FindDialog(context, row.dialogId), row.controlId);
    if (control == nullptr) continue;
    uint16_t item = kItemXdmIcmIntent;
    if (GetItemValue(context, kItemIcmType) != 0) {
      switch (GetItemValue(context, kItemAdjustObject)) {
        case 0:
          item = kItemIcmIntentText;
          break;
        case 1:
          item = kItemIcmIntentLine;
          break;
        default:
          item = kItemIcmIntentImage;
          break;
      }
    }
    BindControl(context, control, item);
  }
}

void BindIcmIntent(SettingsContext* context) {
  RefreshOptionGroup(context, kEventNoAdjustChoice);
  BindIntentControl(context);
}

// The dialog whose window is up: the context's current dialog.
void RefreshCurrentDialog(SettingsContext* context) {
  DialogRecord* dialog = FindDialog(context, static_cast<uint16_t>(context->dialogId));
  if (dialog != nullptr) RefreshDialogItems(context, dialog, 0);
}

void AddEntry(SettingsContext* context) {
  int count = GetCmmCount(context);
  if (count >= GetCmmMax(context)) {
    ShowWarningMessage(context, nullptr, kMessageCmmFull);
    return;
  }
  SetCmmCount(context, count + 1);
  SaveCmmProfile(context, count);
}

// ---- The colour-matching list.

bool IsListType(const ControlRecord* control) {
  switch (control->controlType) {
    case 42:
    case 47:
    case 49:
    case 50:
      return true;
    default:
      return false;
  }
}

struct ListMessages {
  UINT reset;
  UINT add;
  UINT setData;
  UINT getData;
};

ListMessages MessagesOf(const ControlRecord* control) {
  if (IsListType(control)) return {LB_RESETCONTENT, LB_ADDSTRING, LB_SETITEMDATA, LB_GETITEMDATA};
  return {CB_RESETCONTENT, CB_ADDSTRING, CB_SETITEMDATA, CB_GETITEMDATA};
}

LRESULT Send(const ControlRecord* control, UINT message, WPARAM wParam, LPARAM lParam) {
  if (control == nullptr || control->window == nullptr) return -1;
  return SendMessageW(control->window, message, wParam, lParam);
}

void AddLine(const ControlRecord* list, const WCHAR* text, uint16_t code) {
  ListMessages messages = MessagesOf(list);
  LRESULT index = Send(list, messages.add, 0, reinterpret_cast<LPARAM>(text));
  if (index >= 0) Send(list, messages.setData, static_cast<WPARAM>(index), code);
}

LRESULT FillColorList(SettingsContext* context, DialogRecord* dialog, ControlRecord* list) {
  if (list->item == nullptr) return 1;
  int count = GetCmmCount(context);
  int max = GetCmmMax(context);
  Send(list, MessagesOf(list).reset, 0, 0);
  const uint8_t* node = list->node;
  SettingItem* name = FindItem(context, kItemEntryName);
  if (const ControlRecord* field = FindCmmNameControl(context); field != nullptr && field->item != nullptr) {
    name = field->item;
  }
  for (const uint8_t* option = node != nullptr ? GetNodeOptions(node) : nullptr; option != nullptr;
       option = GetNextOption(option)) {
    const uint8_t* conditions = nullptr;
    uint16_t code = GetNodeOptionValue(node, option, &conditions);
    if (code == 0) break;
    bool stored = code >= kFirstEntryOption && code < kFirstEntryOption + static_cast<uint32_t>(max);
    if (stored) {
      int k = static_cast<int>(code - kFirstEntryOption);
      // The stored entries follow one another: the first one beyond the
      // count ends the list.
      if (k >= count) break;
      LoadCmmProfile(context, k);
      WCHAR text[kTextBufferChars] = {};
      if (name != nullptr) GetItemString(context, name, text);
      AddLine(list, text, code);
      continue;
    }
    if (conditions != nullptr && IsOptionDisabled(node, code, context) != 0) continue;
    WCHAR text[kTextBufferChars] = {};
    LoadResString(context, code, text, kTextBufferChars, 1);
    AddLine(list, text, code);
  }
  BroadcastModuleNotify(context, kNotifyColorModes, nullptr);
  MarkChanged(list->item);
  UpdateItemControl(context, dialog, list);
  return 1;
}

LRESULT OnColorListMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* list, UINT message,
                           WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return FillColorList(context, dialog, list);
  if (message == WM_COMMAND && LOWORD(wParam) == list->controlId) {
    // Only a choice is the list's command. A focus, drop-down or close-up
    // notice answered here makes the dialog refresh, which puts the list
    // back on the item's value; a combo box may report the close-up before
    // the choice, which would then be lost. Those are left to the engine,
    // as for any other list.
    if (HIWORD(wParam) != (IsListType(list) ? LBN_SELCHANGE : CBN_SELCHANGE)) return 0;
    DispatchItemCommand(context, dialog, list, wParam, lParam);
    // A stored entry's line carries its option code (565 + n); the item
    // stores the entry as 200 + n.
    ListMessages messages = MessagesOf(list);
    LRESULT line = Send(list, IsListType(list) ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
    LRESULT data = line >= 0 ? Send(list, messages.getData, static_cast<WPARAM>(line), 0) : -1;
    if (data >= static_cast<LRESULT>(kFirstEntryOption) &&
        data < static_cast<LRESULT>(kFirstEntryOption) + GetCmmMax(context)) {
      SelectCmmEntry(context, static_cast<int>(data - kFirstEntryOption));
    }
    LoadCmmProfile(context, GetSelectedCmmIndex(context));
    return 1;
  }
  return 0;
}

// ---- The add and change dialogs.

LRESULT OnProfileButton(SettingsContext* context, DialogRecord* dialog, ControlRecord* button, WPARAM wParam,
                        LPARAM lParam) {
  DialogRecord* fileDialog = FindDialog(context, kDialogProfileFile);
  if (fileDialog != nullptr) fileDialog->flags = kProfileDialogFlags;
  DispatchItemCommand(context, dialog, button, wParam, lParam);
  // Cancelled or not, the record is the plain file dialog's again.
  if (fileDialog != nullptr) fileDialog->flags = kFileReferFlags;
  return 1;
}

void EmptyEntryFields(SettingsContext* context) {
  const WCHAR empty[1] = {0};
  SettingItem* name = FindItem(context, kItemEntryName);
  SettingItem* path = FindItem(context, kItemEntryPath);
  if (const ControlRecord* field = FindCmmNameControl(context); field != nullptr && field->item != nullptr) {
    name = field->item;
  }
  if (const ControlRecord* field = FindCmmPathControl(context); field != nullptr && field->item != nullptr) {
    path = field->item;
  }
  if (name != nullptr) SetItemString(context, name, empty);
  if (path != nullptr) SetItemString(context, path, empty);
}

// ---- Pages 1021 and 4024.

// The page opens on the settings as they stand: the controls are bound to
// the whole page's items or to the object kind's, and the rendering intent
// with them. The balance preset keeps its choice, which the refresh of a
// changed object kind clears (event 100): opening the page and closing it
// with OK changes nothing.
void InitUserQualityPage(SettingsContext* context) {
  ULONG_PTR mode = GetItemValue(context, kItemAdjustMode);
  ULONG_PTR object = GetItemValue(context, kItemAdjustObject);
  if (mode == 0) {
    RefreshOptionGroup(context, kEventBindPage);
  } else if (mode == 1 && object <= 2) {
    RefreshOptionGroup(context, static_cast<uint16_t>(kEventBindText + object));
  } else {
    return;
  }
  BindIntentControl(context);
}

void FocusControl(SettingsContext* context, DialogRecord* dialog, uint16_t controlId) {
  ControlRecord* control = FindControlByCtrlId(context, dialog, controlId);
  if (control != nullptr && control->window != nullptr) SetFocus(control->window);
}

}  // namespace

void InterfaceSelectCmmEntry(SettingsContext* context, int n) {
  const ControlRecord* list = FindCmmListControl(context);
  if (list == nullptr || list->item == nullptr) return;
  if (n >= 0 && n < GetCmmCount(context)) {
    SetItemValue(context, list->item->id, kCmmFirstValue + static_cast<uint32_t>(n));
    return;
  }
  LRESULT data = Send(list, MessagesOf(list).getData, 0, 0);
  if (data == CB_ERR || data == LB_ERR) return;
  SetOptionById(context, list->item->id, static_cast<ULONG_PTR>(data));
}

LRESULT ColorMatchDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                             WPARAM wParam, LPARAM lParam, void*) {
  if (context == nullptr || context->work == nullptr) return 0;
  if (dialog == nullptr) {
    if (message == WM_MEASUREITEM && control != nullptr) return MeasureUserSetList(control, lParam);
    return 0;
  }
  uint16_t id = dialog->dialogId;
  if (message == kConflictRefused) {
    if (id == kDialogUserQuality) {
      FocusControl(context, dialog, kControlUserSetName);
      return 1;
    }
    if (id == kDialogSaveUser) {
      FocusControl(context, dialog, kControlSaveUserName);
      return 1;
    }
  }
  if (id == kDialogPrintQuality) return UserQualityPageProc(context, dialog, control, message, wParam, lParam);
  if (control == nullptr) {
    if ((id == kDialogAddProfile || id == kDialogChangeProfile) && (GetChangeBits(context) & kChangeEmptyEntry) != 0) {
      EmptyEntryFields(context);
      ClearChangeBits(context, kChangeEmptyEntry);
    }
    // The colour adjustment page binds its sliders, fields and sample to
    // the items of the adjustment chosen, as the colour quality dialog
    // binds its lists: both edit the same object-kind table.
    if (message == WM_INITDIALOG && (id == kDialogUserQuality || id == kDialogColorAdjust)) {
      InitUserQualityPage(context);
    }
    if (message == WM_INITDIALOG && id == kDialogDensity) RefreshOptionGroup(context, kEventNoDensityChoice);
    return 0;
  }
  if (message == WM_MEASUREITEM) return MeasureUserSetList(control, lParam);
  if (id == kDialogColorList && control->controlId == kControlColorList) {
    return OnColorListMessage(context, dialog, control, message, wParam, lParam);
  }
  // The colour quality dialog shows the same list of the same item: it is
  // filled the same way, so that it names the stored entries and no slot
  // beyond them. A choice there is the combo box's own command.
  if (id == kDialogUserQuality && control->controlId == kControlColorList && message == WM_INITDIALOG) {
    return FillColorList(context, dialog, control);
  }
  if ((id == kDialogAddProfile || id == kDialogChangeProfile) && control->controlId == kControlProfileButton &&
      message == WM_COMMAND && LOWORD(wParam) == kControlProfileButton) {
    return OnProfileButton(context, dialog, control, wParam, lParam);
  }
  return 0;
}

int32_t InterfaceColorMatchModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock) {
  switch (code) {
    case kEventNoAdjustChoice:
      if (context != nullptr) ClearChoice(context, kDialogUserQuality, kControlAdjustChoice);
      return 1;
    case kEventBindText:
    case kEventBindLine:
    case kEventBindImage:
    case kEventBindPage:
      if (context != nullptr) RebindObjectKinds(context, code);
      return 1;
    case kEventRefreshText:
    case kEventRefreshText + 1:
    case kEventRefreshImage:
    case kEventRefreshPage:
      if (context != nullptr) {
        RefreshOptionGroup(context, code == kEventRefreshPage ? kEventBindPage : static_cast<uint16_t>(code - 3));
        RefreshOptionGroup(context, kEventNoAdjustChoice);
        RefreshOptionGroup(context, kEventIcmIntent);
      }
      return 1;
    case kEventAdjustObject:
      if (context != nullptr) {
        ULONG_PTR object = GetItemValue(context, kItemAdjustObject);
        if (object <= 2) RefreshOptionGroup(context, static_cast<uint16_t>(kEventRefreshText + object));
        RefreshOptionGroup(context, kEventIcmIntent);
      }
      return 1;
    case kEventIcmIntent:
      if (context != nullptr) BindIcmIntent(context);
      return 1;
    case kEventAdd:
      if (context != nullptr) AddEntry(context);
      return 1;
    case kEventDelete:
    case kEventSaveAndRefresh:
      ColorMatchModuleEvent(context, code, privateBlock);
      if (context != nullptr) RefreshCurrentDialog(context);
      return 1;
    case kEventAddAndSelect:
      if (context == nullptr) return 1;
      BroadcastModuleEvent(context, kEventAdd);
      SelectCmmEntry(context, GetCmmCount(context) - 1);
      RefreshCurrentDialog(context);
      return 1;
    case kEventNoDensityChoice:
      if (context != nullptr) ClearChoice(context, kDialogDensity, kControlDensityChoice);
      return 1;
    case kEventShowUserSet:
      if (context != nullptr) ShowSelectedUserSet(context);
      return 1;
    case kEventUserSetName:
      if (context != nullptr) LoadNameOfUserSetInUse(context);
      return 1;
    case kEventSaveUserSet:
      if (context != nullptr) SaveUserSetInUse(context);
      return 1;
    default:
      if (code >= kEventSaveSelected && code <= kEventLibraryLast) return ColorMatchModuleEvent(context, code, privateBlock);
      return 0;
  }
}
