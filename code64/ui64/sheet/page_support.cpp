// Page support of the dialog engine: the binding facts applied once per
// context, the built-in page handler, the refresh of control groups and the
// tray status painter.
#include "ui64/sheet/page_support.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <iterator>
#include <new>

#include "context/context.h"
#include "context/model_functions.h"
#include "files/settings_lists.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/constant_tables.h"
#include "modules/preset_cache.h"
#include "outside/resource_strings.h"
#include "ui64/sheet/settings_summary.h"
#include "ui64/services/control_items.h"
#include "ui64/services/user_lists.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/dialog_procs.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/item_dispatch.h"
#include "ui64/sheet/item_control.h"
#include "ui64/sheet/pictures.h"
#include "ui64/sheet/custom_settings.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Dialogs and controls this module names.
constexpr uint16_t kDialogPreset = 1001;            // XPD_IDD_PRESET
constexpr uint16_t kDialogBasic = 1002;             // XPD_IDD_BASIC
constexpr uint16_t kDialogEdit = 1003;              // XPD_IDD_EDIT
constexpr uint16_t kDialogFinish = 1004;            // XPD_IDD_FINISH
constexpr uint16_t kDialogMaintenance = 1007;       // XPD_IDD_MAINTENANCE
constexpr uint16_t kDialogInit = 1010;              // XPD_IDD_DIALOG_INIT
constexpr uint16_t kDialogOption = 1011;            // XPD_IDD_DIALOG_OPTION
constexpr uint16_t kDialogUserIcmMode = 1038;       // XPD_IDD_DIALOG_USER_ICMMODE
constexpr uint16_t kDialogHeaderFooterText = 1039;  // XPD_IDD_DIALOG_INPUT_HFSTRING
constexpr uint16_t kDialogLimitation = 4031;        // XPD_IDD_DIALOG_LIMITATION

constexpr uint16_t kControlOverlayButton = 2407;     // XPD_IDC_EDIT_BUTTON_OVERLAY
constexpr uint16_t kControlStampChoice = 2088;       // XPD_IDC_EDIT_CHOICE_STAMP
constexpr uint16_t kControlNupChoice = 2082;         // XPD_IDC_EDIT_CHOICE_NUP
constexpr uint16_t kControlStampType = 2089;         // XPD_IDC_EDIT_CHOICE_STAMP_TYPE
constexpr uint16_t kControlPunchChoice = 2101;       // XPD_IDC_FINISH_CHOICE_PUNCH
constexpr uint16_t kControlOptionPaperSize = 2168;   // XPD_IDC_OPTION_CHOICE_PAPERSIZE
constexpr uint16_t kControlOptionPaperMedia = 2170;  // XPD_IDC_OPTION_CHOICE_PAPERMEDIA
constexpr uint16_t kControlFeedRadioFirst = 2173;
constexpr uint16_t kControlFeedRadioSecond = 2175;
constexpr uint16_t kControlBillingPreset = 3240;
constexpr uint16_t kControlBillingBasic = 3238;
constexpr uint16_t kControlColorAdjustPicture = 2249;
constexpr uint16_t kControlPagePreview = 2039;
constexpr uint16_t kControlPresetIconList = 2001;

// Strings set by the page handler.
constexpr uint16_t kStringOverlayStamp = 563;
constexpr uint16_t kStringNupModel = 13500;
constexpr uint16_t kStringFeedLong = 13725;
constexpr uint16_t kStringFeedShort = 13724;
constexpr uint16_t kStringPunchModel = 13814;
constexpr uint16_t kStringTraySeparator = 854;
// The paper or media of a tray that has none set.
constexpr uint16_t kStringTrayNotSet = 32672;

// Model functions that change page texts.
constexpr uint32_t kModelFunctionNupText = 6;
constexpr uint32_t kModelFunctionPunchText = 18;

// The preset list's first preset, and the option of the first preset code.
constexpr ULONG_PTR kOptionFirstPreset = 119;

// Feed icons of a tray line: the short edge first, the long edge first.
constexpr ULONG_PTR kPictureFeedShort = 6193;
constexpr ULONG_PTR kPictureFeedLong = 6194;
// Trays 29 to 31 have no feed icon and no media.
constexpr int kFirstTrayWithoutFeed = 29;
constexpr int kLastTrayWithoutFeed = 31;

// ---- Notification masks.

// Items whose change is announced to the paper, device and module parts.
constexpr uint64_t kMaskPaperAndDevice = 0x1030000;
constexpr uint64_t kMaskLayout = 0x80000000;
constexpr uint64_t kMaskLayoutAndSize = 0xC0000000;
constexpr uint64_t kMaskTrayPrint = 0x100000;

struct ItemRange {
  uint16_t first;
  uint16_t last;
};
constexpr ItemRange kPaperAndDeviceItems[] = {
    {7, 8},         {13, 13},       {46, 46},       {54, 56},       {58, 58},       {78, 78},       {91, 91},
    {94, 94},       {209, 209},     {511, 511},     {10013, 10014}, {10018, 10018}, {10020, 10021}, {10023, 10023},
    {10047, 10049}, {10056, 10059}, {10062, 10062}, {10066, 10070}, {10143, 10206}, {10290, 10290},
};
constexpr ItemRange kLayoutItems[] = {{96, 99}, {691, 692}, {704, 707}};
constexpr uint16_t kLayoutAndSizeItems[] = {702, 703, 709};
constexpr uint16_t kTrayPrintItems[] = {10062, 10070};

// ---- Control flags.

struct ControlFlagRow {
  uint16_t controlId;
  uint32_t flags;
};
// Flags words replaced whole.
constexpr ControlFlagRow kReplacedFlags[] = {
    {2032, 0x100000}, {2041, 0x100000}, {2100, 0x10000}, {2102, 0x20000}, {2895, 0x1000000},
};
// The save-preset buttons act as the sheet's store button.
constexpr uint16_t kStoreButtons[] = {2038, 2080, 2097, 2115, 2715, 2923, 3115};
constexpr uint16_t kNoArrowStepEdits[] = {2263, 2266, 2269, 2272, 2274, 2276, 2322, 2325, 2328, 2344, 2419,
                                          2421, 2470, 2602, 2649, 2935, 2953, 2956, 2965, 3031, 3034, 3037};
constexpr uint16_t kPathEdits[] = {2341, 2586};
constexpr uint16_t kKeepBlankEdits[] = {2243, 2423, 2532, 2988, 2996, 2999, 3003, 3006, 3058, 3059, 3107, 3235};
// Keeps its blanks only on the header and footer text dialog.
constexpr uint16_t kHeaderFooterTextEdit = 2667;
// Hidden functions offered on the document sheet only.
constexpr DialogControlPair kDocumentSheetHiddenFunctions[] = {{1025, 2361}, {4027, 3085}};
constexpr uint16_t kControlTypePictureList = 47;
constexpr uint16_t kPictureLists[] = {2085, 2087, 2100, 2102, 2895, 2941, 2457};
constexpr uint16_t kControlTypeFirstList = 42;
constexpr uint16_t kControlTypeLastList = 49;
constexpr uint16_t kPresetComboLists[] = {2164, 2036, 2078, 2095, 2921, 3112, 2109, 2713, 2134, 2384};

// ---- Shared name keys: the target control takes the source's name key.

struct SharedKeyRow {
  DialogControlPair target;
  DialogControlPair source;
};
constexpr SharedKeyRow kSharedKeys[] = {
    {{1003, 2078}, {1002, 2036}}, {{1004, 2095}, {1002, 2036}}, {{4016, 2921}, {1002, 2036}},
    {{4030, 3112}, {1002, 2036}}, {{1005, 2109}, {1002, 2036}}, {{1042, 2713}, {1002, 2036}},
    {{1001, 2408}, {1007, 2145}}, {{1032, 2452}, {1007, 2145}}, {{1032, 2453}, {1007, 2146}},
    {{1033, 2455}, {1021, 2281}}, {{4004, 2385}, {4004, 2289}}, {{1009, 2385}, {1009, 2380}},
    {{4004, 2384}, {4004, 2290}}, {{1009, 2384}, {1009, 2382}},
};
// Group bits 2-3 of the preset name and comment: 01 (the preset group).
constexpr uint32_t kGroupBitsMask = 0xC;

// ---- Shared storage: the target item reads and writes the source's bytes.

struct SharedStorageRow {
  uint16_t target;
  uint16_t source;
};
constexpr SharedStorageRow kSharedStorage[] = {
    {975, 92},   {976, 94},   {977, 120},  {978, 121},  {1127, 511}, {1140, 522},
    {1195, 343}, {1196, 343}, {1197, 347}, {1198, 347}, {1199, 940}, {1200, 940},
};

// ---- The two process-wide picture blocks.

constexpr size_t kColorAdjustBlockSize = 18;
constexpr size_t kColorAdjustFirstEntry = 3;  // words 3 to 8: six control ids
constexpr size_t kColorAdjustEntries = 6;
constexpr uint16_t kColorAdjustDefaultItem = 138;  // 138 to 143 for empty entries
constexpr size_t kPagePreviewBlockSize = 30;
constexpr size_t kPagePreviewEntries = 14;  // words 1 to 14: name keys
constexpr size_t kPagePreviewFontWord = 2;

struct PictureBlocks {
  std::mutex lock;
  bool colorAdjustBuilt = false;
  bool pagePreviewBuilt = false;
  alignas(8) uint8_t colorAdjust[kColorAdjustBlockSize] = {};
  alignas(8) uint8_t pagePreview[kPagePreviewBlockSize] = {};
};
PictureBlocks& Blocks() {
  static PictureBlocks blocks;
  return blocks;
}

// ---- Tables.

constexpr OptionMapEntry kPresetOptionMap[] = {
    {0xFFFFFFFFu, 118, 0}, {0, 119, 0},  {1, 120, 0},  {2, 121, 0},  {3, 122, 0},  {4, 123, 0},
    {5, 124, 0},           {6, 125, 0},  {7, 126, 0},  {8, 127, 0},  {9, 128, 0},  {10, 129, 0},
    {11, 130, 0},          {12, 131, 0}, {13, 132, 0}, {14, 133, 0}, {15, 134, 0}, {0, 0, 0},
};

constexpr TrayStatusRow kTrayStatus[] = {
    {2410, 0},  {2412, 1},  {2413, 2},  {2411, 28}, {2458, 0},  {2459, 1},  {2460, 2},  {2461, 28}, {2462, 0},
    {2463, 1},  {2464, 2},  {2465, 28}, {2518, 0},  {2519, 1},  {2520, 2},  {2521, 28}, {2538, 3},  {2539, 25},
    {2540, 27}, {2541, 3},  {2542, 25}, {2543, 27}, {2544, 3},  {2545, 25}, {2546, 27}, {2547, 3},  {2548, 25},
    {2549, 27}, {2566, 25}, {2567, 25}, {2568, 25}, {2569, 25}, {2770, 4},  {2768, 4},  {2717, 4},  {2809, 29},
    {2718, 4},  {2810, 29}, {2772, 0},  {2782, 1},  {2783, 2},  {2786, 3},  {2787, 25}, {2784, 25}, {2788, 27},
    {2785, 28}, {2720, 4},  {2812, 29}, {2754, 0},  {2760, 1},  {2761, 2},  {2764, 3},  {2765, 25}, {2762, 25},
    {2766, 27}, {2763, 28}, {2719, 4},  {2811, 29}, {0, 0},
};

constexpr DialogControlPair kPresetTrayLists[] = {{1001, 2007}, {1002, 2007}, {0, 0}};
constexpr DialogControlPair kPresetPaperLists[] = {{1001, 2017}, {1001, 2023}, {1002, 2017}, {1002, 2053}, {0, 0}};
constexpr DialogControlPair kPresetOutputLists[] = {{1001, 2011}, {1002, 2066}, {0, 0}};
constexpr DialogControlPair kStampPositionLists[] = {{1003, 2085}, {1003, 2087}, {0, 0}};
// The maintenance list, the preset icon list, then each tab's preset combo
// and preset name edit.
constexpr DialogControlPair kPresetCombos[] = {
    {1007, 2139}, {1001, 2001}, {1002, 2036}, {1002, 2388}, {1003, 2078}, {1003, 2389}, {1004, 2095}, {1004, 2390},
    {4016, 2921}, {4016, 2924}, {4030, 3112}, {4030, 3113}, {1005, 2109}, {1005, 2391}, {1042, 2713}, {1042, 2733},
};
// The maintenance dialog's list of custom settings.
constexpr DialogControlPair kMaintenanceList = {1007, 2139};
// Only the first two go back to the first preset when past the stored ones.
constexpr int kPresetListsChecked = 2;

// ---- Helpers.

ControlRecord* FindDialogControl(SettingsContext* context, DialogControlPair pair) {
  DialogRecord* dialog = FindDialog(context, pair.dialogId);
  return dialog != nullptr ? FindControlByCtrlId(context, dialog, pair.controlId) : nullptr;
}

// Sets the text of string `stringId` (decorated) on a control of the
// dialog's window.
void SetControlString(SettingsContext* context, HWND dialog, uint16_t controlId, uint16_t stringId) {
  std::unique_ptr<WCHAR[]> text(new (std::nothrow) WCHAR[kTextBufferChars]());
  if (text == nullptr) return;
  LoadResString(context, stringId, text.get(), kTextBufferChars, 1);
  SetDlgItemTextW(dialog, controlId, text.get());
}

// The text of item `id` on a control of the dialog's window when the
// control is there.
void ShowItemStringOn(SettingsContext* context, HWND dialog, uint16_t controlId, uint16_t id) {
  HWND control = GetDlgItem(dialog, controlId);
  SettingItem* row = FindItem(context, id);
  if (control == nullptr || row == nullptr) return;
  size_t chars = ItemSize(row->typeWord) + 1;
  std::unique_ptr<WCHAR[]> text(new (std::nothrow) WCHAR[chars]());
  if (text == nullptr) return;
  GetItemString(context, row, text.get());
  text[chars - 1] = 0;
  SetWindowTextW(control, text.get());
}

// ---- Binding steps.

void SetNotificationMasks(SettingsContext* context) {
  SettingItemTable* items = context->items;
  for (uint16_t i = 0; i < items->count; ++i) items->rows[i].notifyMask = 0;
  auto add = [&](uint16_t id, uint64_t mask) {
    if (SettingItem* row = FindItem(context, id)) row->notifyMask |= mask;
  };
  for (const ItemRange& range : kPaperAndDeviceItems) {
    for (uint32_t id = range.first; id <= range.last; ++id) add(static_cast<uint16_t>(id), kMaskPaperAndDevice);
  }
  for (const ItemRange& range : kLayoutItems) {
    for (uint32_t id = range.first; id <= range.last; ++id) add(static_cast<uint16_t>(id), kMaskLayout);
  }
  for (uint16_t id : kLayoutAndSizeItems) add(id, kMaskLayoutAndSize);
  for (uint16_t id : kTrayPrintItems) add(id, kMaskTrayPrint);
}

void SetControlFlags(SettingsContext* context) {
  DialogTable* dialogs = context->dialogs;
  bool documentSheet = GetItemValue(context, kItemPropertyType) == 0;
  for (uint16_t d = 0; d < dialogs->count; ++d) {
    DialogRecord& dialog = dialogs->rows[d];
    for (int c = 0; c < dialog.controlCount; ++c) {
      ControlRecord& control = dialog.controls[c];
      uint16_t id = control.controlId;
      for (const ControlFlagRow& row : kReplacedFlags) {
        if (row.controlId == id) control.flags = row.flags;
      }
      if (IsOneOf(id, kStoreButtons)) control.flags |= kControlActsAsStore;
      if (IsOneOf(id, kNoArrowStepEdits)) control.flags |= kControlFlagNoArrowStep;
      if (IsOneOf(id, kPathEdits)) control.flags |= kControlFlagPathLimit;
      if (IsOneOf(id, kKeepBlankEdits) ||
          (id == kHeaderFooterTextEdit && dialog.dialogId == kDialogHeaderFooterText)) {
        control.flags |= kControlFlagKeepBlanks;
      }
      for (const DialogControlPair& pair : kDocumentSheetHiddenFunctions) {
        if (documentSheet && pair.dialogId == dialog.dialogId && pair.controlId == id) {
          control.flags |= kControlHiddenFunctions;
        }
      }
      if (control.controlType == kControlTypePictureList && IsOneOf(id, kPictureLists)) {
        control.flags |= kControlFlagPictureList;
      }
      if (control.controlType >= kControlTypeFirstList && control.controlType <= kControlTypeLastList &&
          IsOneOf(id, kPresetComboLists)) {
        control.flags |= kControlFlagPresetCombo;
      }
      if (dialog.dialogId == kDialogLimitation && control.lockedMessageId != 0) {
        control.extraFlags |= kExtraFlagLockIcon;
      }
    }
  }
}

void SetPresetOptionMaps(SettingsContext* context) {
  SettingItem* preset = FindItem(context, kItemPresetNo);
  if (preset != nullptr && preset->extra != nullptr) preset->extra->optionMap = kPresetOptionMap;
  ControlRecord* list = FindDialogControl(context, {kDialogMaintenance, kControlMaintenanceList});
  SettingItem* behind = list != nullptr ? GetControlItemRow(context, list) : nullptr;
  if (behind != nullptr && behind->extra != nullptr) behind->extra->optionMap = kPresetOptionMap;
}

void ShareNameKeys(SettingsContext* context) {
  for (const SharedKeyRow& row : kSharedKeys) {
    ControlRecord* source = FindDialogControl(context, row.source);
    ControlRecord* target = FindDialogControl(context, row.target);
    if (source != nullptr && target != nullptr) target->nameKey = source->nameKey;
  }
  for (uint16_t id : {kItemPresetName, kItemPresetComment}) {
    if (SettingItem* item = FindItem(context, id))
      item->stateGroup = (item->stateGroup & ~kGroupBitsMask) | kGroupPreset;
  }
}

// The item id a control of the dialog is bound to; 0 without one.
uint16_t ControlItemId(SettingsContext* context, const DialogRecord* dialog, uint16_t controlId) {
  ControlRecord* control = FindControlByCtrlId(context, dialog, controlId);
  SettingItem* row = control != nullptr ? GetControlItemRow(context, control) : nullptr;
  return row != nullptr ? row->id : 0;
}

// Builds the colour-adjust sample's block from the control's own block:
// its six control ids become the ids of the items bound to them (138 to
// 143 for an empty entry). The control then points at the shared copy.
void BindColorAdjustPicture(SettingsContext* context) {
  DialogRecord* dialog = FindDialog(context, kDialogUserIcmMode);
  ControlRecord* control =
      dialog != nullptr ? FindControlByCtrlId(context, dialog, kControlColorAdjustPicture) : nullptr;
  if (control == nullptr) return;
  PictureBlocks& blocks = Blocks();
  std::lock_guard<std::mutex> guard(blocks.lock);
  if (!blocks.colorAdjustBuilt) {
    if (GetItemExtraBlock(control, kExtraBlockColorAdjust) == nullptr) return;
    uint8_t built[kColorAdjustBlockSize];
    std::memcpy(built, control->extra, sizeof(built));
    for (size_t i = 0; i < kColorAdjustEntries; ++i) {
      size_t offset = 2 * (kColorAdjustFirstEntry + i);
      uint16_t controlId = LoadU16(built, offset);
      uint16_t item = controlId == 0 ? static_cast<uint16_t>(kColorAdjustDefaultItem + i)
                                     : ControlItemId(context, dialog, controlId);
      StoreU16(built, offset, item);
    }
    std::memcpy(blocks.colorAdjust, built, sizeof(built));
    blocks.colorAdjustBuilt = true;
  }
  control->extra = blocks.colorAdjust;
}

// Builds the page preview's block from the control's own block: its name
// keys become the ids of the items with those keys, word 2 the watermark
// font name. The preview pictures of every page point at the shared copy.
void BindPagePreviewPicture(SettingsContext* context) {
  PictureBlocks& blocks = Blocks();
  std::lock_guard<std::mutex> guard(blocks.lock);
  if (!blocks.pagePreviewBuilt) {
    ControlRecord* control = FindDialogControl(context, {kDialogBasic, kControlPagePreview});
    if (GetItemExtraBlock(control, kExtraBlockStampSample) == nullptr) return;
    uint8_t built[kPagePreviewBlockSize];
    std::memcpy(built, control->extra, sizeof(built));
    for (size_t word = 1; word <= kPagePreviewEntries; ++word) {
      uint16_t key = LoadU16(built, 2 * word);
      SettingItem* item = key != 0 ? FindItemByKey(context, key) : nullptr;
      StoreU16(built, 2 * word, item != nullptr ? item->id : 0);
    }
    StoreU16(built, 2 * kPagePreviewFontWord, kItemWmFontName);
    std::memcpy(blocks.pagePreview, built, sizeof(built));
    blocks.pagePreviewBuilt = true;
  }
  for (DialogControlPair pair : {DialogControlPair{kDialogPreset, kControlPresetIconList},
                                 DialogControlPair{kDialogMaintenance, kControlMaintenanceList}}) {
    if (ControlRecord* control = FindDialogControl(context, pair)) control->extra = blocks.pagePreview;
  }
  DialogTable* dialogs = context->dialogs;
  for (uint16_t d = 0; d < dialogs->count; ++d) {
    DialogRecord& dialog = dialogs->rows[d];
    for (int c = 0; c < dialog.controlCount; ++c) {
      if (dialog.controls[c].controlId == kControlPagePreview) dialog.controls[c].extra = blocks.pagePreview;
    }
  }
}

void ShareStorage(SettingsContext* context) {
  for (const SharedStorageRow& row : kSharedStorage) {
    SettingItem* target = FindItem(context, row.target);
    const SettingItem* source = FindItem(context, row.source);
    if (target == nullptr || source == nullptr) continue;
    target->typeWord = source->typeWord;
    target->offset = source->offset;
  }
}

// ---- Tray painting.

int TextLength(const WCHAR* text) {
  int length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// Appends `tail` to `text` (capacity kTextBufferChars), cutting what does
// not fit.
void AppendText(WCHAR* text, const WCHAR* tail) {
  int length = TextLength(text);
  for (int i = 0; tail[i] != 0 && length < kTextBufferChars - 1; ++i) text[length++] = tail[i];
  text[length] = 0;
}

// The decorated name of the option that item `id`'s option maps to through
// the item of the control `controlId` (found in any dialog); empty without
// that control.
void LoadTrayName(SettingsContext* context, uint16_t controlId, uint16_t id, WCHAR* text) {
  text[0] = 0;
  ControlRecord* control = FindControlByCtrlId(context, nullptr, controlId);
  SettingItem* row = control != nullptr ? GetControlItemRow(context, control) : nullptr;
  if (row == nullptr) return;
  ULONG_PTR option = MapValueToOption(context, row, GetOptionById(context, id));
  LoadResString(context, static_cast<uint32_t>(option), text, kTextBufferChars, 1);
}

// Tray indexes name the items 10143 + n, 10175 + n and 10207 + n of the
// 32 trays.
bool IsTrayIndex(int trayIndex) { return trayIndex >= 0 && trayIndex <= kLastTrayWithoutFeed; }

bool HasFeedIcon(int trayIndex) { return trayIndex < kFirstTrayWithoutFeed || trayIndex > kLastTrayWithoutFeed; }

// The texts of a tray line: three buffers of kTextBufferChars.
struct TrayTexts {
  WCHAR first[kTextBufferChars];
  WCHAR paper[kTextBufferChars];
  WCHAR media[kTextBufferChars];
};

void DrawTrayLine(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HDC dc, int trayIndex,
                  int mode, TrayTexts* texts) {
  RECT client = {};
  GetClientRect(control->window, &client);
  bool greyed = (control->state & kControlDisabledMask) != 0;
  COLORREF oldText = SetTextColor(dc, GetSysColor(greyed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
  COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  HGDIOBJ font = dialog != nullptr && dialog->window != nullptr
                     ? reinterpret_cast<HGDIOBJ>(SendMessageW(dialog->window, WM_GETFONT, 0, 0))
                     : nullptr;
  HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  if (face != nullptr) {
    FillRect(dc, &client, face);
    DeleteObject(face);
  }

  // The line's own text on the first page, else the name of the option the
  // control's item holds, with the separator unless only that text shows
  // (on the first page too, so that the paper does not run into the
  // tray's name).
  if (dialog != nullptr && dialog->dialogId == kDialogInit) {
    GetWindowTextW(control->window, texts->first, kTextBufferChars);
  } else {
    LoadResString(context, static_cast<uint32_t>(GetControlItemOption(context, control)), texts->first,
                  kTextBufferChars, 1);
  }
  if (mode != kTrayPaintTextOnly) {
    LoadResString(context, kStringTraySeparator, texts->paper, kTextBufferChars, 1);
    AppendText(texts->first, texts->paper);
  }
  int height = client.bottom - client.top;
  SIZE extent = {};
  int firstLength = TextLength(texts->first);
  GetTextExtentPoint32W(dc, texts->first, firstLength, &extent);
  RECT firstArea = client;
  ExtTextOutW(dc, client.left, client.top + (height - extent.cy) / 2, ETO_CLIPPED, &firstArea, texts->first,
              static_cast<UINT>(firstLength), nullptr);

  if (mode != kTrayPaintTextOnly && FindControlByCtrlId(context, nullptr, kControlOptionPaperSize) != nullptr) {
    int left = client.left + extent.cx;
    int tray = trayIndex;
    LoadTrayName(context, kControlOptionPaperSize, static_cast<uint16_t>(kItemTray1Paper + tray), texts->paper);
    LoadTrayName(context, kControlOptionPaperMedia, static_cast<uint16_t>(kItemTray1Media + tray), texts->media);
    // A tray not yet loaded with a paper or media says so.
    if (texts->paper[0] == 0) LoadResString(context, kStringTrayNotSet, texts->paper, kTextBufferChars, 1);
    if (texts->media[0] == 0) LoadResString(context, kStringTrayNotSet, texts->media, kTextBufferChars, 1);
    SIZE slash = {};
    GetTextExtentPoint32W(dc, u"/", 1, &slash);
    // The feed icon takes a square as high as the line, clear of the texts
    // on both sides.
    int textHeight = height > slash.cy ? height : slash.cy;
    int reserved = 0;
    if (HasFeedIcon(tray)) {
      reserved = textHeight;
      if (mode == kTrayPaintFull) {
        SIZE media = {};
        GetTextExtentPoint32W(dc, texts->media, TextLength(texts->media), &media);
        reserved += slash.cx + media.cx;
      }
    }
    // The paper name takes the room left, cut with an ellipsis, or only its
    // own width when it is narrower.
    int paperLength = TextLength(texts->paper);
    SIZE paper = {};
    GetTextExtentPoint32W(dc, texts->paper, paperLength, &paper);
    int room = client.right - reserved - left;
    if (room < 0) room = 0;
    RECT paperArea = {left, client.top, left + room, client.bottom};
    DrawTextW(dc, texts->paper, paperLength, &paperArea, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    left += paper.cx < room ? paper.cx : room;

    if (HasFeedIcon(tray)) {
      ULONG_PTR picture = GetTrayFeedPicture(context, tray);
      RECT icon = {left, client.top, left + textHeight, client.bottom};
      ComposePreview(context, dialog, control, dc, &icon, 0, 0, picture, 1, 0);
      left += textHeight;
      if (mode == kTrayPaintFull) {
        WCHAR* line = texts->paper;
        line[0] = u'/';
        line[1] = 0;
        AppendText(line, texts->media);
        RECT mediaArea = {left, client.top, client.right, client.bottom};
        int lineLength = TextLength(line);
        SIZE lineExtent = {};
        GetTextExtentPoint32W(dc, line, lineLength, &lineExtent);
        ExtTextOutW(dc, left, client.top + (height - lineExtent.cy) / 2, ETO_CLIPPED, &mediaArea, line,
                    static_cast<UINT>(lineLength), nullptr);
      }
    }
  }

  if (oldFont != nullptr) SelectObject(dc, oldFont);
  SetBkColor(dc, oldBack);
  SetTextColor(dc, oldText);
}

}  // namespace

// ---- Page handler.

LRESULT InitPageExtras(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                       WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (control != nullptr || message != WM_INITDIALOG) return 0;
  if (context == nullptr || dialog == nullptr || dialog->window == nullptr) return 0;
  HWND window = dialog->window;
  switch (dialog->dialogId) {
    case kDialogEdit: {
      ControlRecord* overlay = FindControlByCtrlId(context, dialog, kControlOverlayButton);
      if (overlay != nullptr && IsNodeOptionDisabled(context, overlay->node, kControlOverlayButton) == 0) {
        SetControlString(context, window, kControlStampChoice, kStringOverlayStamp);
      }
      if (HasModelFunction(kModelFunctionNupText) != 0)
        SetControlString(context, window, kControlNupChoice, kStringNupModel);
      break;
    }
    case kDialogOption: {
      bool zero = GetItemValue(context, kItemMachineTypeFeed) == 0;
      SetControlString(context, window, kControlFeedRadioFirst, zero ? kStringFeedLong : kStringFeedShort);
      SetControlString(context, window, kControlFeedRadioSecond, zero ? kStringFeedShort : kStringFeedLong);
      break;
    }
    case kDialogPreset:
      ShowItemStringOn(context, window, kControlBillingPreset, kItemBillingCode);
      break;
    case kDialogBasic:
      ShowItemStringOn(context, window, kControlBillingBasic, kItemBillingCode);
      break;
    case kDialogFinish:
      if (HasModelFunction(kModelFunctionPunchText) != 0) {
        SetControlString(context, window, kControlPunchChoice, kStringPunchModel);
      }
      break;
    default:
      break;
  }
  return 0;
}

// ---- Refresh.

void ReattachItemControls(SettingsContext* context, const DialogControlPair* list) {
  if (context == nullptr || list == nullptr) return;
  for (const DialogControlPair* pair = list; pair->dialogId != 0 || pair->controlId != 0; ++pair) {
    DialogRecord* dialog = FindDialog(context, pair->dialogId);
    if (dialog == nullptr || dialog->window == nullptr) continue;
    if (ControlRecord* control = FindControlByCtrlId(context, dialog, pair->controlId)) {
      AttachItemControl(context, dialog, control);
    }
  }
}

void RefreshPresetTrayLists(SettingsContext* context) { ReattachItemControls(context, kPresetTrayLists); }
void RefreshPresetPaperLists(SettingsContext* context) { ReattachItemControls(context, kPresetPaperLists); }
void RefreshPresetOutputLists(SettingsContext* context) { ReattachItemControls(context, kPresetOutputLists); }
void RefreshStampPositionLists(SettingsContext* context) { ReattachItemControls(context, kStampPositionLists); }

void RefreshPresetCombos(SettingsContext* context) {
  if (context == nullptr) return;
  // The lists show the current custom setting where it stands now, found
  // by its file and name: another program may have moved it since it
  // became current, and the place it had may hold another one by now.
  int fieldsPlace = -1;
  int count = 0;
  {
    // The current custom setting's place, the list's read and its count
    // are taken at one moment: another program's change in between would
    // put a place past the count it read.
    PresetLoadScope lock(context);
    SettleCurrentPreset(context);
    // The maintenance dialog's list is filled again below: what it shows
    // from now on is the list as it stands.
    if (HasShownPresets(context)) RememberShownPresets(context);
    // The maintenance list selects the entry its dialog's fields hold,
    // where that read found it.
    fieldsPlace = GetFieldsPlace(context);
    count = ReadPresetCount(context);
  }
  int index = 0;
  for (const DialogControlPair& pair : kPresetCombos) {
    bool checked = index++ < kPresetListsChecked;
    DialogRecord* dialog = FindDialog(context, pair.dialogId);
    if (dialog == nullptr || dialog->window == nullptr) continue;
    ControlRecord* control = FindControlByCtrlId(context, dialog, pair.controlId);
    if (control == nullptr) continue;
    if (pair.dialogId == kMaintenanceList.dialogId && pair.controlId == kMaintenanceList.controlId &&
        fieldsPlace >= 0) {
      SetControlItemOption(context, control, kOptionFirstPreset + static_cast<ULONG_PTR>(fieldsPlace));
    }
    if (checked) {
      // A preset past the stored ones (deleted meanwhile) falls back to the
      // first; "none" (118) stays.
      int64_t shown =
          static_cast<int64_t>(GetControlItemOption(context, control)) - static_cast<int64_t>(kOptionFirstPreset);
      if (shown >= count) SetControlItemOption(context, control, kOptionFirstPreset);
    }
    AttachItemControl(context, dialog, control);
  }
}

void RefreshStampList(SettingsContext* context) {
  if (context == nullptr || GetSelectedStampNumber(context) == -1) return;
  DialogRecord* dialog = FindDialog(context, kDialogEdit);
  ControlRecord* control = dialog != nullptr ? FindControlByCtrlId(context, dialog, kControlStampType) : nullptr;
  if (control == nullptr) return;
  if (control->window != nullptr) SendMessageW(control->window, CB_RESETCONTENT, 0, 0);
  AttachItemControl(context, dialog, control);
}

// ---- Binding.

void InitItemFlags(SettingsContext* context) {
  if (context == nullptr || context->items == nullptr || context->items->rows == nullptr) return;
  SetNotificationMasks(context);
  if (context->dialogs != nullptr && context->dialogs->rows != nullptr) {
    SetControlFlags(context);
    SetPresetOptionMaps(context);
    ShareNameKeys(context);
    BindColorAdjustPicture(context);
    BindPagePreviewPicture(context);
    AttachSummaryLists(context);
  }
  ShareStorage(context);
}

const OptionMapEntry* GetPresetOptionMap() { return kPresetOptionMap; }

const TrayStatusRow* GetTrayStatusTable(int* count) {
  if (count != nullptr) *count = static_cast<int>(std::size(kTrayStatus)) - 1;
  return kTrayStatus;
}

const uint8_t* GetColorAdjustPictureBlock() {
  PictureBlocks& blocks = Blocks();
  std::lock_guard<std::mutex> guard(blocks.lock);
  return blocks.colorAdjustBuilt ? blocks.colorAdjust : nullptr;
}

const uint8_t* GetPagePreviewPictureBlock() {
  PictureBlocks& blocks = Blocks();
  std::lock_guard<std::mutex> guard(blocks.lock);
  return blocks.pagePreviewBuilt ? blocks.pagePreview : nullptr;
}

// ---- Tray painting.

ULONG_PTR GetTrayFeedPicture(SettingsContext* context, int trayIndex) {
  if (!IsTrayIndex(trayIndex) || !HasFeedIcon(trayIndex)) return 0;
  bool turned = GetItemValue(context, static_cast<uint16_t>(kItemTrayOrient0 + trayIndex)) != 0;
  bool longEdgeMachine = GetItemValue(context, kItemMachineTypeFeed) == 1;
  return turned == longEdgeMachine ? kPictureFeedLong : kPictureFeedShort;
}

LRESULT PaintTrayStatus(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                        int trayIndex, int mode) {
  if (context == nullptr || context->work == nullptr || control == nullptr || control->window == nullptr) return 0;
  if (message == WM_ERASEBKGND) {
    PostMessageW(control->window, WM_PAINT, 0, 0);
    return 1;
  }
  if (message != WM_PAINT || !IsTrayIndex(trayIndex)) return 0;
  std::unique_ptr<TrayTexts> texts(new (std::nothrow) TrayTexts());
  if (texts == nullptr) return 0;
  PAINTSTRUCT paint = {};
  HDC dc = BeginPaint(control->window, &paint);
  if (dc == nullptr) return 0;
  DialogUiState& ui = context->work->ui;
  HDC savedPaintDc = ui.paintDc;
  ui.paintDc = dc;
  DrawTrayLine(context, dialog, control, dc, trayIndex, mode, texts.get());
  ui.paintDc = savedPaintDc;
  EndPaint(control->window, &paint);
  return 1;
}

LRESULT PaintTrayStatusFull(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                            int trayIndex) {
  return PaintTrayStatus(context, dialog, control, message, trayIndex, kTrayPaintFull);
}

LRESULT PaintTrayStatusNoMedia(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                               int trayIndex) {
  return PaintTrayStatus(context, dialog, control, message, trayIndex, kTrayPaintNoMedia);
}

LRESULT PaintTrayStatusTextOnly(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                                int trayIndex) {
  return PaintTrayStatus(context, dialog, control, message, trayIndex, kTrayPaintTextOnly);
}

LRESULT PaintTrayStatusControls(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message) {
  if (control == nullptr && message == WM_ERASEBKGND && dialog != nullptr) {
    for (const TrayStatusRow* row = kTrayStatus; row->controlId != 0; ++row) {
      ControlRecord* line = FindControlByCtrlId(context, dialog, row->controlId);
      if (line != nullptr && (line->state & kControlHiddenMask) == 0) {
        control = line;
        message = WM_PAINT;
        break;
      }
    }
  }
  if (control == nullptr || (control->state & kControlHiddenMask) != 0) return 0;
  for (const TrayStatusRow* row = kTrayStatus; row->controlId != 0; ++row) {
    if (row->controlId == control->controlId) {
      return PaintTrayStatusFull(context, dialog, control, message, row->trayIndex);
    }
  }
  return 0;
}
