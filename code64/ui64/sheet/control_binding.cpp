// Control binding and the first-use state of a context's dialogs.
#include "ui64/sheet/control_binding.h"

#include "context/context.h"
#include "items/snapshots.h"
#include "files/context_queries.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/text_convert.h"
#include "modules/chapters.h"
#include "modules/module_list.h"
#include "modules/preset_cache.h"
#include "outside/resource_strings.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "ui64/services/user_lists.h"
#include "ui64/sheet/custom_settings.h"
#include "ui64/sheet/page_support.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// The control type of a scroll bar coupled to a partner control.
constexpr uint16_t kControlTypeCoupledScroll = 23;
// Custom setting n is option 119 + n, for each n of the list.
// Quality set n is stored as 32 + n.
constexpr int32_t kFirstQualityValue = 32;
constexpr uint16_t kHandCursor = 8000;
constexpr uint16_t kPressedCursor = 8001;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kKeyChars = 64;
constexpr uint16_t kDialogMaintenance = 1007;
constexpr uint16_t kItemMaintenanceSelection = 1588;

bool HasBoundControl(const DialogRecord* dialog) {
  if (dialog == nullptr || dialog->controls == nullptr) return false;
  for (int i = 0; i < dialog->controlCount; ++i) {
    if (dialog->controls[i].node != nullptr) return true;
  }
  return false;
}

const ControlRecord* FindPartner(const DialogRecord& dialog, int16_t partnerId) {
  for (int i = 0; i < dialog.controlCount; ++i) {
    if (dialog.controls[i].controlId == static_cast<uint16_t>(partnerId)) return &dialog.controls[i];
  }
  return nullptr;
}

void BindControls(SettingsContext* context) {
  DialogTable* dialogs = context->dialogs;
  if (dialogs == nullptr || dialogs->rows == nullptr) return;
  bool described = context->description != nullptr;
  for (uint16_t d = 0; d < dialogs->count; ++d) {
    DialogRecord& dialog = dialogs->rows[d];
    if (dialog.controls == nullptr) continue;
    for (int i = 0; i < dialog.controlCount; ++i) {
      ControlRecord& control = dialog.controls[i];
      control.item = FindItemByKey(context, control.nameKey);
      control.node = described ? GetItemNode(context, control.nameKey) : nullptr;
      if (control.controlType == kControlTypeCoupledScroll && control.partnerId != 0) {
        const ControlRecord* partner = FindPartner(dialog, control.partnerId);
        if (partner != nullptr) control.node = described ? GetItemNode(context, partner->nameKey) : nullptr;
      }
      if (control.homeId == 0) control.homeId = control.controlId;
      // The custom settings' maintenance list holds its selection in an
      // item without a name key of its own: it is bound by its id.
      if (dialog.dialogId == kDialogMaintenance && control.controlId == kControlMaintenanceList &&
          control.item == nullptr) {
        control.item = FindItem(context, kItemMaintenanceSelection);
      }
    }
  }
}

// The cursors of the UI resource DLL and the brushes of the dialogs; the
// brushes of an earlier binding are given back first.
void MakeCursorsAndBrushes(SettingsContext* context) {
  DialogUiState& ui = context->work->ui;
  HMODULE module = LoadResourceDll(context);
  ui.handCursor = module != nullptr ? LoadCursorW(module, MAKEINTRESOURCEW(kHandCursor)) : nullptr;
  ui.pressedCursor = module != nullptr ? LoadCursorW(module, MAKEINTRESOURCEW(kPressedCursor)) : nullptr;
  ui.savedCursor = nullptr;
  ui.buttonFaceColor = GetSysColor(COLOR_BTNFACE);
  if (ui.buttonFaceBrush != nullptr) DeleteObject(ui.buttonFaceBrush);
  if (ui.whiteBrush != nullptr) DeleteObject(ui.whiteBrush);
  ui.buttonFaceBrush = CreateSolidBrush(ui.buttonFaceColor);
  ui.whiteBrush = CreateSolidBrush(kWhite);
}

// The current custom setting's name and comment from the settings file
// into the fields of the current settings.
void LoadCurrentPresetTexts(SettingsContext* context) {
  int n = GetCurrentPresetIndex(context);
  if (n < 0) return;
  WCHAR* text = context->work->ui.textBuffer;
  const WCHAR* file = GetSettingsFilePath(context);
  const WCHAR* section = GetPresetSectionName(context);
  WCHAR key[kKeyChars];
  ReadIniString(section, FormatPresetKey(key, n, 1), u"", text, kTextBufferChars, file);
  if (char* name = GetPresetNameBuffer(context)) WideToAnsiField(name, text, kPresetNameBytes);
  ReadIniString(section, FormatPresetKey(key, n, 2), u"", text, kTextBufferChars, file);
  if (char* comment = GetPresetCommentBuffer(context)) WideToAnsiField(comment, text, kPresetCommentBytes);
}

}  // namespace

void PrepareDialogItems(SettingsContext* context, DialogRecord* dialog) {
  if (context == nullptr || context->work == nullptr) return;
  SettingItem* uiStart = nullptr;
  if (GetOptionById(context, kItemUIStart, &uiStart) == 0 && uiStart != nullptr) {
    SetItemOption(context, uiStart, 1);
    uiStart->stateGroup &= ~kStateWriteMask;
  }
  if (context->work->chapterEntries == nullptr) {
    uint32_t capacity = 0;
    GetChapterArray(context, &capacity);
    QueryHookFlag(context);
  }

  DialogRecord* tested = dialog;
  if (tested == nullptr && context->dialogs != nullptr && context->dialogs->count > 0) tested = context->dialogs->rows;
  // Steps past here run once per context. A bound node on the tested
  // dialog marks it, and so do the brushes, which the first binding makes
  // and the context keeps: a first dialog whose controls have no node would
  // otherwise bind again at every dialog, pushing a snapshot each time.
  if (HasBoundControl(tested) || context->work->ui.buttonFaceBrush != nullptr) return;

  InitItemFlags(context);
  BindControls(context);
  AddChangeBits(context, 0);
  LoadFreeSizeList(context);
  MakeCursorsAndBrushes(context);
  LoadCurrentPresetTexts(context);
  // The custom setting the sheet opens on is the one it hands back,
  // wherever other programs move it meanwhile.
  RememberCurrentPreset(context, GetCurrentPresetIndex(context));
  SelectPresetStamp(context);
  if (GetItemValue(context, kItemUseUserMacro) == 1) {
    LoadQualityByIndex(context, static_cast<int32_t>(GetItemValue(context, kItemUserPrintMacro)) - kFirstQualityValue);
  }
  context->work->modified = 0;
  ResetChangeStates(context);
  PushSettingsSnapshot(context);
}

int GetCurrentPresetIndex(SettingsContext* context) {
  uint32_t n = static_cast<uint32_t>(GetOptionById(context, kItemPresetNo)) - kFirstPresetOption;
  return n < static_cast<uint32_t>(kPresetListMax) ? static_cast<int>(n) : -1;
}

int IsAnyItemChanged(const SettingsContext* context) {
  if (context == nullptr || context->items == nullptr || context->items->rows == nullptr) return 0;
  for (uint16_t i = 0; i < context->items->count; ++i) {
    if ((context->items->rows[i].stateGroup & kStateWriteMask) != 0) return 1;
  }
  return 0;
}

void ResetChangeStates(SettingsContext* context) {
  if (context == nullptr || context->items == nullptr || context->items->rows == nullptr) return;
  for (uint16_t i = 0; i < context->items->count; ++i) context->items->rows[i].stateGroup &= ~kStateWriteMask;
}
