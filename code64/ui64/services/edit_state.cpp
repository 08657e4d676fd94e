// Edit state and host checks of the interface DLL.
#include "ui64/services/edit_state.h"

#include "context/context.h"
#include "context/library_memory.h"
#include "context/model.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "rules/condition_eval.h"
#include "ui64/services/control_items.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/loader.h"
#include "win/strings.h"
#include "items/item_ids.h"

namespace {

// Bit of the model record's flag word that UsesHtmlHelp tests.
constexpr uint32_t kHtmlHelpFlag = 0x1;

// The adjustment items whose number controls accept a minus sign.
constexpr uint16_t kAdjustmentItems[] = {702, 703, 709};


// Appended to the Windows folder to form the full path that the host module is compared with.
constexpr WCHAR kExplorerName[] = u"\\explorer.exe";

// Whether the text item holds a text: read through a buffer of twice the
// item's byte size; an item that cannot be read, or a buffer that cannot
// be allocated, counts as empty.
bool IsTextFilled(SettingsContext* context, uint16_t id) {
  SettingItem* row = FindItem(context, id);
  if (row == nullptr) return false;
  // The buffer holds twice the item's byte size in characters plus one character for the
  // terminator, all zeroed. For example, an item size of 32 gives 2*32*2+2 = 130 bytes.
  ScopedMem buffer(AllocZero(2 * static_cast<size_t>(ItemSize(row->typeWord)) * sizeof(WCHAR) + sizeof(WCHAR)));
  auto* text = static_cast<WCHAR*>(buffer.get());
  // Empty means unreadable, not allocated, or a first character of 0.
  return text != nullptr && GetItemString(context, row, text) != nullptr && text[0] != 0;
}

}  // namespace

void SetAdjustmentEditItem(SettingsContext* context, const ControlRecord* control) {
  if (context == nullptr || context->work == nullptr) return;
  const SettingItem* row = GetControlItemRow(context, control);
  if (row == nullptr) return;
  // All three ids are checked; a control on any other item leaves pendingItem as it was.
  for (uint16_t id : kAdjustmentItems) {
    if (row->id == id) context->work->pendingItem = id;
  }
}

void ClearAdjustmentEditItem(SettingsContext* context) {
  if (context != nullptr && context->work != nullptr) context->work->pendingItem = 0;
}

void ClearOpenFileCount(SettingsContext* context) { SetOpenFileCount(context, 0); }

uint32_t GetOpenFileCount(const SettingsContext* context) {
  return context != nullptr && context->work != nullptr ? context->work->openFileCount : 0;
}

void SetOpenFileCount(SettingsContext* context, uint32_t count) {
  if (context != nullptr && context->work != nullptr) context->work->openFileCount = count;
}

uint16_t CheckUserInfoStrings(SettingsContext* context, uint32_t which) {
  // With authentication mode off, nothing counts as filled, whatever `which` asks.
  if (GetItemValue(context, kItemPrnFuncAuthMode) == 0) return 0;
  uint16_t filled = 0;
  if ((which & kUserInfoName) != 0 && IsTextFilled(context, kItemAuthUserName)) filled |= kUserInfoName;
  if ((which & kUserInfoPassword) != 0 && IsTextFilled(context, kItemAuthPassword)) filled |= kUserInfoPassword;
  // The network key counts only when secure mode is on and its text is filled.
  if ((which & kUserInfoNetworkKey) != 0 && GetItemValue(context, kItemPrnFuncAuthSecureMode) != 0 &&
      IsTextFilled(context, kItemAuthNetworkKey)) {
    filled |= kUserInfoNetworkKey;
  }
  return filled;
}

uint32_t GetDriverLockInfo(SettingsContext* context) {
  return static_cast<uint32_t>(GetItemValue(context, kItemLockInfoLockInfo));
}

int IsControlLocked(SettingsContext* context, const ControlRecord* control) {
  if (control == nullptr || control->lockable == 0) return 0;
  const uint8_t* block = GetNodeConditionBlock(control->node);
  if (block != nullptr) {
    // The description's lock condition decides where it gives one: the
    // control's option first, else the whole item.
    const uint8_t* option = FindOptionConditions(block, control->controlId);
    // An option-level condition takes precedence, but only when its record carries the third link.
    if (option != nullptr && LoadLink(option, kOcThird) != nullptr) {
      return EvaluateItemOptionCondition(control->node, control->controlId, context) != 0 ? 1 : 0;
    }
    // Otherwise the item-wide condition decides, when the block carries one.
    if (LoadLink(block, kCbThird) != nullptr) {
      return EvaluateItemOptionCondition(control->node, 0, context) != 0 ? 1 : 0;
    }
  }
  // Without a description condition, the control's lock item decides; lock item 0 never locks.
  return control->lockItem != 0 && GetItemValue(context, control->lockItem) != 0 ? 1 : 0;
}

int IsHostProcessExplorer() {
  WCHAR module[MAX_PATH] = {};
  WCHAR explorer[MAX_PATH + 16] = {};
  // A length of MAX_PATH means the module name was cut off, so the check below rejects it.
  DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  UINT folder = GetWindowsDirectoryW(explorer, MAX_PATH);
  // The Windows folder is at most MAX_PATH-1 characters, and the 16 spare characters of `explorer`
  // take "\explorer.exe" and its terminator.
  if (length == 0 || length >= MAX_PATH || folder == 0 || folder >= MAX_PATH) return 0;
  lstrcatW(explorer, kExplorerName);
  return lstrcmpiW(module, explorer) == 0 ? 1 : 0;
}

int UsesHtmlHelp(const SettingsContext* context) {
  if (context == nullptr) return 0;
  return (ModelNumber(context->model, kModelFlagWord) & kHtmlHelpFlag) != 0 ? 1 : 0;
}

uint32_t EvaluateItemOptionCondition(const uint8_t* node, uint16_t optionCode, SettingsContext* context) {
  return EvaluateOptionCondition(GetNodeConditionBlock(node), optionCode, context);
}

uint32_t EvaluateOptionCondition(const uint8_t* block, uint16_t optionCode, SettingsContext* context) {
  if (block == nullptr) return 0;
  // Option 0 selects the condition of the whole item.
  if (optionCode == 0) return EvaluateCondition(LoadLink(block, kCbThird), context);
  const uint8_t* option = FindOptionConditions(block, optionCode);
  // An option without its own record evaluates to 0.
  return option != nullptr ? EvaluateCondition(LoadLink(option, kOcThird), context) : 0;
}
