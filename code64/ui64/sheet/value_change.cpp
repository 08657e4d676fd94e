// Value changes, constraint conflicts and option-group refreshes.
#include "ui64/sheet/value_change.h"

#include "context/context.h"
#include "context/module_broadcast.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "devmode/paper_selection.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/snapshots.h"
#include "modules/custom_paper.h"
#include "modules/preset_cache.h"
#include "outside/resource_strings.h"
#include "rules/condition_eval.h"
#include "rules/rule_actions.h"
#include "ui64/sheet/constraint_focus.h"
#include "ui64/services/control_items.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/sheet/custom_settings.h"
#include "ui64/sheet/dialog_procs.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/item_control.h"
#include "ui64/sheet/item_dialogs.h"
#include "ui64/sheet/item_dispatch.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace {

constexpr int kCaptionChars = 260;
// UM_SHOWCONFLICT's wParam carries a value to put back.
constexpr WPARAM kConflictPostRestore = 0x10000;
// The Close button's command.
constexpr uint16_t kCommandClose = 8;

// Messages that settle themselves for a print method: the answer's actions
// run, the value stays and the custom setting is left alone.
constexpr ULONG_PTR kPrnMethodExemptA = 56;
constexpr uint16_t kExemptTextsA[] = {10011, 10012};
constexpr ULONG_PTR kPrnMethodExemptB = 13360;
constexpr uint16_t kExemptTextB = 12061;

// Button and icon styles of a conflict rule that accept the change.
constexpr uint16_t kButtonsOk = MB_OK;
constexpr uint16_t kButtonsOkCancel = MB_OKCANCEL;
constexpr uint16_t kIconInformation = MB_ICONINFORMATION;

const MessageEntry* FindRuleMessage(const SettingsContext* context, const uint8_t* rule) {
  NameTables tables = GetContextNameTables(context);
  return FindMessage(&tables, LoadU16(rule, kSrMessage));
}

const uint8_t* NodeSwitchRules(const uint8_t* node) {
  const uint8_t* block = GetNodeConditionBlock(node);
  return block != nullptr ? GetBlockSwitchRules(block) : nullptr;
}

bool IsRuleOfNode(const uint8_t* node, const uint8_t* rule) {
  for (const uint8_t* r = NodeSwitchRules(node); r != nullptr; r = LoadLink(r, kSrNext)) {
    if (r == rule) return true;
  }
  return false;
}

bool IsExemptMessage(SettingsContext* context, const uint8_t* rule) {
  const MessageEntry* message = FindRuleMessage(context, rule);
  if (message == nullptr) return false;
  ULONG_PTR method = GetOptionById(context, kItemPrnMethod);
  if (method == kPrnMethodExemptA) {
    return message->stringId == kExemptTextsA[0] || message->stringId == kExemptTextsA[1];
  }
  return method == kPrnMethodExemptB && message->stringId == kExemptTextB;
}

bool IsAnswerAccepted(const uint8_t* rule, int answer) {
  auto buttons = static_cast<uint16_t>(LoadI16(rule, kSrButtons));
  auto icon = static_cast<uint16_t>(LoadI16(rule, kSrIcon));
  if (buttons == kButtonsOkCancel) return answer == IDOK;
  return buttons == kButtonsOk && icon == kIconInformation;
}

void SetPendingConflict(SettingsContext* context, const uint8_t* node) {
  context->work->ui.pendingConflict = 1;
  context->work->ui.pendingConflictNode = node;
}

// Opens the dialog the rules named, modal to `dialog`; Cancel there
// refreshes the owner fully.
void OpenNamedDialog(SettingsContext* context, DialogRecord* dialog, const uint8_t* node, uint16_t dialogId) {
  SetPendingConflict(context, node);
  if (OpenItemDialog(context, kItemDialogSingle, dialogId, dialog->window) == IDCANCEL) {
    RefreshDialogItems(context, dialog, 1);
  }
}

// When the rules moved item 37 to another custom setting, that setting is
// loaded and selected in the dialog's preset list.
void FollowCustomSetting(SettingsContext* context, DialogRecord* dialog, ULONG_PTR before) {
  ULONG_PTR now = GetOptionById(context, kItemPresetNo);
  if (now == before) return;
  int n = static_cast<int>(now) - static_cast<int>(kFirstPresetOption);
  LoadPresetByIndex(context, n);
  SetOptionById(context, kItemPresetNo, static_cast<ULONG_PTR>(n + static_cast<int>(kFirstPresetOption)));
  RememberCurrentPreset(context, n);
  ControlRecord* list = FindControlByCtrlId(context, dialog, kControlPresetList);
  if (list == nullptr) return;
  if (list->window != nullptr) SendMessageW(list->window, LB_SETCURSEL, static_cast<WPARAM>(n), 0);
  RefreshDialogItems(context, dialog, 1);
}

// The user's answer to a conflict carried out: accepted, the answer's
// actions run on the new value; refused, they run on the old value put back
// (when `restore`), the modules and the dialog are told.
int SettleConflict(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, const uint8_t* rule,
                   int answer, ULONG_PTR before, bool restore, ULONG_PTR old) {
  auto key = static_cast<uint16_t>(answer);
  if (IsExemptMessage(context, rule)) {
    FocusConditionControl(control->node, rule, key, context);
    return 0;
  }
  if (IsAnswerAccepted(rule, answer)) {
    FocusConditionControl(control->node, rule, key, context);
    FollowCustomSetting(context, dialog, before);
    return 0;
  }
  if (restore) SetControlItemOption(context, control, old);
  FocusConditionControl(control->node, rule, key, context);
  BroadcastModuleNotify(context, kNotifyChangeRefused, nullptr);
  FollowCustomSetting(context, dialog, before);
  DispatchDialogEvent(context, dialog, control, UM_CONFLICTREFUSED, LoadU16(rule, kSrMessage), 0);
  return 1;
}

// The node's conflict rules asked; under PSN_APPLY the item table is kept
// from anything the evaluation writes.
uint16_t EvaluateConflicts(SettingsContext* context, const uint8_t* node) {
  if (context->work->ui.applyInProgress == 0) return EvalNodeSwitch(node, context);
  SettingItemTable* saved = SaveItemTable(context);
  uint16_t message = EvalNodeSwitch(node, context);
  RestoreItemTable(context, saved);
  return message;
}

bool IsUsableOption(SettingsContext* context, const uint8_t* node, const uint8_t* option) {
  uint16_t code = GetNodeOptionValue(node, option, nullptr);
  return code != 0 && IsOptionDisabled(node, code, context) == 0;
}

}  // namespace

int ChangeItemValue(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, ULONG_PTR value) {
  return ApplyItemValue(context, dialog, control, value, 1);
}

int ApplyItemValue(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, ULONG_PTR value, int store) {
  if (context == nullptr || context->work == nullptr || dialog == nullptr || control == nullptr) return 0;
  HideHintWindow(context);
  ULONG_PTR old = 0;
  if (store != 0) {
    old = GetControlItemOption(context, control);
    SetControlItemOption(context, control, value);
  }
  const uint8_t* node = control->node;
  if (node == nullptr) return 0;
  ULONG_PTR before = GetOptionById(context, kItemPresetNo);
  if (EvaluateConflicts(context, node) == 0) {
    RefreshDependentItems(context, dialog, node, control->groupKind);
    FollowCustomSetting(context, dialog, before);
    return 0;
  }
  const uint8_t* rule = FindMatchingCondition(NodeSwitchRules(node), context);
  if (rule == nullptr) return 0;
  // A number edit is being typed in: its box waits until the dialog handles
  // the posted message, and the answer is settled there.
  if (control->controlType == kControlTypeNumberEdit && dialog->window != nullptr) {
    // The value to put back goes with the message: the next field's focus
    // replaces the remembered one before the box shows.
    const DialogUiState& ui = context->work->ui;
    WPARAM posted = MakeConflictPost(control->controlId, ui.editFocusControlId == control->controlId,
                                     ui.editFocusOption);
    PostMessageW(dialog->window, UM_SHOWCONFLICT, posted, reinterpret_cast<LPARAM>(rule));
    return 0;
  }
  int answer = ShowConflictMessage(context, rule, dialog->window);
  return SettleConflict(context, dialog, control, rule, answer, before, store != 0, old);
}

WPARAM MakeConflictPost(uint16_t controlId, bool restore, ULONG_PTR old) {
  WPARAM posted = controlId;
  if (restore) posted |= kConflictPostRestore | (static_cast<WPARAM>(static_cast<uint32_t>(old)) << 32);
  return posted;
}

int ResolvePostedConflict(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, const uint8_t* rule,
                          WPARAM posted) {
  if (context == nullptr || context->work == nullptr || dialog == nullptr || control == nullptr) return 0;
  // The rule arrives in a posted message: only a rule of the control's own
  // node is taken.
  if (rule == nullptr || !IsRuleOfNode(control->node, rule)) return 0;
  // The field may have been left again, or the settings changed, while the
  // message waited: a rule that no longer holds asks nothing.
  if (FindMatchingCondition(NodeSwitchRules(control->node), context) != rule) return 0;
  ULONG_PTR before = GetOptionById(context, kItemPresetNo);
  // The box takes the focus from the field, whose loss of focus evaluates
  // the rules again: while this node's box is open no second one opens.
  DialogUiState& ui = context->work->ui;
  if (ui.pendingConflict != 0 && ui.pendingConflictNode == control->node) return 0;
  // The value to put back is the one the field had when it took the focus
  // before the box, carried by the message: neither the box's own focus
  // changes nor another field's focus may replace it.
  bool restore = (posted & kConflictPostRestore) != 0;
  ULONG_PTR old = static_cast<ULONG_PTR>(static_cast<uint32_t>(posted >> 32));
  int32_t keptConflict = ui.pendingConflict;
  const uint8_t* keptNode = ui.pendingConflictNode;
  SetPendingConflict(context, control->node);
  int answer = ShowConflictMessage(context, rule, dialog->window);
  ui.pendingConflict = keptConflict;
  ui.pendingConflictNode = keptNode;
  return SettleConflict(context, dialog, control, rule, answer, before, restore, old);
}

void RememberEditFocusValue(SettingsContext* context, DialogRecord* dialog, WPARAM wParam) {
  if (context == nullptr || context->work == nullptr || dialog == nullptr || HIWORD(wParam) != EN_SETFOCUS) return;
  ControlRecord* control = FindControlByCtrlId(context, dialog, LOWORD(wParam));
  if (control == nullptr || control->controlType != kControlTypeNumberEdit) return;
  context->work->ui.editFocusControlId = control->controlId;
  context->work->ui.editFocusOption = GetControlItemOption(context, control);
}

int ShowConflictMessage(SettingsContext* context, const uint8_t* rule, HWND owner) {
  if (context == nullptr || context->work == nullptr || rule == nullptr) return 0;
  const MessageEntry* message = FindRuleMessage(context, rule);
  if (message == nullptr) return 0;
  WCHAR caption[kCaptionChars + 1] = {};
  auto captionId = static_cast<uint16_t>(message->zero);
  if (captionId == 0 || LoadResString(context, captionId, caption, kCaptionChars, 0) <= 0) {
    const WCHAR* name = context->work->printerName;
    int i = 0;
    for (; i < kCaptionChars && name[i] != 0; ++i) caption[i] = name[i];
    caption[i] = 0;
  }
  WCHAR* text = context->work->ui.textBuffer;
  text[0] = 0;
  LoadResString(context, message->stringId, text, kTextBufferChars, 0);
  if (owner != nullptr) PostMessageW(owner, WM_PAINT, 0, 0);
  UINT style = static_cast<uint16_t>(LoadI16(rule, kSrButtons)) | static_cast<uint16_t>(LoadI16(rule, kSrIcon));
  return MessageBoxW(owner, text, caption, style);
}

int ResolveConflictByDialog(SettingsContext* context, DialogRecord* dialog, const uint8_t* node) {
  if (context == nullptr || context->work == nullptr || node == nullptr) return 0;
  if (EvaluateConflicts(context, node) == 0) return 0;
  const uint8_t* rule = FindMatchingCondition(NodeSwitchRules(node), context);
  if (rule == nullptr) return 0;
  int answer = ShowConflictMessage(context, rule, dialog != nullptr ? dialog->window : nullptr);
  auto opened = static_cast<uint16_t>(FocusConditionControl(node, rule, static_cast<uint16_t>(answer), context));
  if (opened != 0 && dialog != nullptr) OpenNamedDialog(context, dialog, node, opened);
  return answer;
}

int RefreshDependentItems(SettingsContext* context, DialogRecord* dialog, const uint8_t* node, int16_t kind) {
  if (context == nullptr || context->work == nullptr || node == nullptr) return 0;
  const DialogUiState& ui = context->work->ui;
  if (ui.pendingConflict != 0 && ui.pendingConflictNode == node) return 0;
  PaperSizeNotifyRecord record = {reinterpret_cast<uint64_t>(dialog), reinterpret_cast<int64_t>(node), 0, 0};
  BroadcastModuleNotify(context, kNotifyDependentRefresh, &record);
  uint16_t opened = ApplyNodeActions(node, context);
  RefreshOptionGroup(context, static_cast<uint16_t>(kind));
  if (opened == 0 || dialog == nullptr) return 0;
  OpenNamedDialog(context, dialog, node, opened);
  return 1;
}

void RefreshOptionGroup(SettingsContext* context, uint16_t kind) {
  if (context == nullptr) return;
  switch (kind) {
    case kPaperSelectionRefresh:
    case kPaperSelectionSourceUser:
    case kPaperSelectionOutputUser:
      ApplyPaperSelection(context, kind);
      return;
    case kGroupEverything:
      AddChangeBits(context, kChangeEverything);
      return;
    default:
      BroadcastModuleEvent(context, kind);
      return;
  }
}

void ResetPendingConflict(SettingsContext* context, UINT message, WPARAM wParam, LPARAM lParam, int force) {
  if (context == nullptr || context->work == nullptr) return;
  bool clear = force != 0;
  if (message == WM_NOTIFY && lParam != 0) {
    UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
    clear = clear || code == static_cast<UINT>(PSN_APPLY) || code == static_cast<UINT>(PSN_RESET);
  }
  if (message == WM_COMMAND) {
    switch (LOWORD(wParam)) {
      case IDOK:
      case IDCANCEL:
      case IDYES:
      case IDNO:
      case kCommandClose:
        clear = true;
        break;
      default:
        break;
    }
  }
  if (!clear) return;
  context->work->ui.pendingConflict = 0;
  context->work->ui.pendingConflictNode = nullptr;
}

LRESULT AdvanceItemValue(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control, UINT /*message*/,
                         WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (context == nullptr || control == nullptr || control->node == nullptr) return 0;
  const uint8_t* node = control->node;
  SettingItem* row = GetControlItemRow(context, control);
  if (row == nullptr) return 0;
  ULONG_PTR current = GetItemOption(context, row);
  const uint8_t* first = GetNodeOptions(node);
  const uint8_t* found = first;
  while (found != nullptr && GetNodeOptionValue(node, found, nullptr) != current) found = GetNextOption(found);
  if (found == nullptr) return 0;
  const uint8_t* next = GetNextOption(found);
  while (next != nullptr && !IsUsableOption(context, node, next)) next = GetNextOption(next);
  if (next == nullptr) {
    next = first;
    while (next != nullptr && !IsUsableOption(context, node, next)) next = GetNextOption(next);
  }
  if (next == nullptr) return 0;
  SetItemOption(context, row, GetNodeOptionValue(node, next, nullptr));
  return 1;
}
