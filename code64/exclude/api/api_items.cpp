// Availability of items, options and controls, and the value and text
// lists of "PickOne" items, for the TPLXDrv requests.
#include "api_items.h"

#include "context/context.h"
#include "outside/resource_strings.h"
#include "description/description_layout.h"
#include "description/description_options.h"
#include "description/description_query.h"
#include "items/item_main_controls.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/name_tables.h"
#include "rules/condition_eval.h"
#include "rules/rule_actions.h"
#include "files/context_queries.h"

namespace {

// Dialog flags of a property page and of a property sheet.
constexpr uint16_t kDialogIsPage = 0x1;
// FindItemControlNode uses the main control's node only in a dialog with one of these flags.
constexpr uint16_t kDialogIsSheet = 0x20;

// The control record of the item's main control in the context's own
// dialog table, with its dialog; null when any of them is missing.
ControlRecord* FindMainControl(uint16_t item, SettingsContext* context, const DialogRecord** dialogOut) {
  // A missing main-control entry or context answers null before the name tables are read.
  const ItemMainControl* main = FindItemMainControl(item);
  if (main == nullptr || context == nullptr) return nullptr;
  NameTables tables = GetContextNameTables(context);
  const DialogRecord* dialog = FindDialog(&tables, main->dialogId);
  if (dialog == nullptr) return nullptr;
  const ControlRecord* control = FindControlByCtrlId(&tables, dialog, main->controlId);
  // The dialog is handed out whenever it exists, even when its control is missing and the result
  // is null.
  if (dialogOut != nullptr) *dialogOut = dialog;
  // The dialog table is the context's own copy: its records may be written.
  return const_cast<ControlRecord*>(control);
}

// Only the low byte of the raw UI type is compared.
bool IsPickOne(const uint8_t* node) { return (GetNodeRawUiType(node) & 0xFF) == kUiPickOne; }

// Whether an option is left out of a list under `flags`.
bool IsOptionLeftOut(const uint8_t* node, uint16_t code, uint32_t flags, SettingsContext* context) {
  // Only flag 1 leaves options out. It then tests both the disabled state and the second
  // condition, and flag 2 alone lists every option.
  if ((flags & kTestFirstCondition) == 0) return false;
  return IsOptionDisabled(node, code, context) != 0 || IsOptionSecondConditionTrue(node, code, context) != 0;
}

// Walks the item's options for the list routines: calls `take` with the
// listed index, the option code and its API value; the count, or -1.
template <class Take>
int32_t ListOptions(SettingsContext* context, uint16_t item, uint32_t flags, Take take) {
  if (context == nullptr) return -1;
  const uint8_t* node = FindActiveItemNode(item, context);
  if (node == nullptr || !IsPickOne(node)) return -1;
  NameTables tables = GetContextNameTables(context);
  int32_t listed = 0;
  for (const uint8_t* option = GetNodeOptions(node); option != nullptr; option = GetNextOption(option)) {
    uint16_t code = GetOptionCode(option);
    const ValueNameEntry* name = FindValueName(&tables, item, code);
    // An option without a value-name row, or with a zero row flag, aborts the whole list with -1.
    // Slots already written by `take` stay written.
    if (name == nullptr || name->flag == 0) return -1;
    if (IsOptionLeftOut(node, code, flags, context)) continue;
    // `listed` counts only taken options, so the output slots are packed without gaps for left-out
    // options. The API value is cut to 16 bits.
    take(listed, code, static_cast<uint16_t>(name->value));
    ++listed;
  }
  // Nothing listed answers -1 rather than 0.
  return listed > 0 ? listed : -1;
}

}  // namespace

const uint8_t* FindItemControlNode(uint16_t item, SettingsContext* context) {
  if (context == nullptr) return nullptr;
  const DialogRecord* dialog = nullptr;
  const ControlRecord* control = FindMainControl(item, context, &dialog);
  // The main control's alias node counts only for a page or sheet whose name key is not
  // constrained. Any other case, or a missing alias node, falls back to the item's active node.
  if (control != nullptr && (dialog->flags & (kDialogIsPage | kDialogIsSheet)) != 0 &&
      IsItemIdConstrained(context, dialog->nameKey) == 0) {
    const uint8_t* node = FindNodeByNameKeyAlias(control->nameKey, context);
    if (node != nullptr) return node;
  }
  return FindActiveItemNode(item, context);
}

void AttachItemControlNode(uint16_t item, SettingsContext* context) {
  ControlRecord* control = FindMainControl(item, context, nullptr);
  if (control == nullptr) return;
  // The record is overwritten even when the lookup finds no node, leaving it null.
  control->node = FindNodeByNameKeyAlias(control->nameKey, context);
}

namespace {

int ItemAvailableIn(SettingsContext* context, uint16_t item, const DialogRecord* dialog, bool anyDialog) {
  if (context == nullptr) return 0;
  const uint8_t* node = FindActiveItemNode(item, context);
  if (node == nullptr) return 0;
  // Without a dialog-specific search, the null dialog goes to the control lookup. A
  // dialog-specific request whose dialog is missing answers 0 first.
  if (!anyDialog && dialog == nullptr) return 0;
  NameTables tables = GetContextNameTables(context);
  if (FindControlByNameKey(&tables, dialog, GetNodeNameKey(node)) == nullptr) return 0;
  // Option 0 stands for the item as a whole in the disabled test.
  return IsOptionDisabled(node, 0, context) == 0 ? 1 : 0;
}

}  // namespace

int IsItemAvailable(SettingsContext* context, uint16_t item) { return ItemAvailableIn(context, item, nullptr, true); }

int IsItemAvailableInDialog(SettingsContext* context, uint16_t item, uint16_t dialogId) {
  if (context == nullptr) return 0;
  NameTables tables = GetContextNameTables(context);
  return ItemAvailableIn(context, item, FindDialog(&tables, dialogId), false);
}

int IsControlEnabled(SettingsContext* context, uint16_t dialogId, uint16_t controlId, uint32_t flags) {
  if (context == nullptr) return 0;
  NameTables tables = GetContextNameTables(context);
  const DialogRecord* dialog = FindDialog(&tables, dialogId);
  if (dialog == nullptr) return 0;
  const ControlRecord* control = FindControlByCtrlId(&tables, dialog, controlId);
  // A control with name key 0 has no rules to test and counts as disabled.
  if (control == nullptr || control->nameKey == 0) return 0;
  // A rule group that does not exist answers -1, which counts as holding.
  if ((flags & kTestFirstCondition) != 0 && EvalRuleFirstCondition(control->nameKey, 0, context) != 0) return 0;
  if ((flags & kTestSecondCondition) != 0 && EvalRuleSecondCondition(control->nameKey, 0, context) != 0) return 0;
  return 1;
}

int IsOptionSelectable(SettingsContext* context, uint16_t item, uint16_t option, uint32_t flags) {
  // The description check comes first. The option tests then run on the governing node, not
  // necessarily the active one.
  if (context == nullptr || IsItemInDescription(context, 0, item) == 0) return 0;
  const uint8_t* node = FindItemControlNode(item, context);
  if (node == nullptr) return 0;
  if ((flags & kTestFirstCondition) != 0 && IsOptionDisabled(node, option, context) != 0) return 0;
  if ((flags & kTestSecondCondition) != 0 && IsOptionSecondConditionTrue(node, option, context) != 0) return 0;
  return 1;
}

uint16_t FindOptionByApiValue(SettingsContext* context, uint16_t item, uint32_t apiValue) {
  const uint8_t* node = FindItemControlNode(item, context);
  if (node == nullptr || !IsPickOne(node)) return 0;
  NameTables tables = GetContextNameTables(context);
  for (const uint8_t* option = GetNodeOptions(node); option != nullptr; option = GetNextOption(option)) {
    uint16_t code = GetOptionCode(option);
    const ValueNameEntry* name = FindValueName(&tables, item, code);
    // A missing row stops the search with 0. Rows with a zero flag are only skipped, unlike in
    // ListOptions.
    if (name == nullptr) return 0;
    // Option code 0 found this way cannot be told apart from not found.
    if (name->flag != 0 && static_cast<uint32_t>(name->value) == apiValue) return code;
  }
  return 0;
}

int IsSwitchMessageRaised(SettingsContext* context, uint16_t item, uint16_t stringId, ULONG_PTR value, int trial) {
  if (context == nullptr) return 0;
  // The previous value is read before the trial value is set, so it can be restored.
  ULONG_PTR previous = GetItemValue(context, item);
  if (trial != 0) SetItemValue(context, item, value);
  int raised = 0;
  // Without `trial` the current value is tested and `value` is unused.
  uint16_t messageId = EvalNodeSwitch(FindActiveItemNode(item, context), context);
  if (messageId != 0) {
    NameTables tables = GetContextNameTables(context);
    const MessageEntry* message = FindMessage(&tables, messageId);
    raised = message != nullptr && message->stringId == stringId ? 1 : 0;
  }
  // The caller refuses a value that raises the message: the item gets its
  // previous value back; a value that passes stays.
  if (trial != 0 && raised != 0) SetItemValue(context, item, previous);
  return raised;
}

int IsTerminalServerContext(SettingsContext* context) {
  return context != nullptr && context->image != nullptr && GetTerminalServerFlag(context) != 0 ? 1 : 0;
}

int IsRestrictedTerminalUser(SettingsContext* context) {
  return IsTerminalServerContext(context) != 0 && GetAdministratorFlag(context) == 0 ? 1 : 0;
}

int32_t ListOptionApiValues(SettingsContext* context, uint16_t* out, uint16_t item, uint32_t flags) {
  // The option code is not needed for the value list.
  return ListOptions(context, item, flags, [out](int32_t index, uint16_t, uint16_t apiValue) {
    if (out != nullptr) out[index] = apiValue;
  });
}

int32_t ListAllOptionApiValues(SettingsContext* context, uint16_t* out, uint16_t item) {
  return ListOptionApiValues(context, out, item, 0);
}

int32_t ListOptionTexts(SettingsContext* context, WCHAR* out, int step, uint16_t item, uint32_t flags) {
  // A buffer with a step of 0 or less is refused before the walk. A null buffer only counts,
  // whatever the step.
  if (out != nullptr && step <= 0) return -1;
  return ListOptions(context, item, flags, [context, out, step](int32_t index, uint16_t code, uint16_t) {
    // Slot n starts n × step characters in, and step is the slot's length. For example, with step
    // 64 the third listed option is written at out + 128.
    if (out != nullptr) LoadResString(context, code, out + static_cast<size_t>(index) * step, step, 1);
  });
}

int32_t ListAllOptionTexts(SettingsContext* context, WCHAR* out, int step, uint16_t item) {
  return ListOptionTexts(context, out, step, item, 0);
}
