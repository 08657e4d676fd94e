// The colour-matching module: the entry list in the model settings file,
// the dialog fields, the colour modes and the row's handlers.
#include "modules/color_matching.h"

#include <cstring>
#include <string>

#include "context/context.h"
#include "context/library_ops.h"
#include "context/library_memory.h"
#include "items/snapshots.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "files/settings_lists.h"
#include "items/items.h"
#include "items/value_lists.h"
#include "modules/module_list.h"
#include "system/languages.h"
#include "items/name_tables.h"
#include "items/item_ids.h"
#include "items/text_convert.h"

namespace {

// The three toner-save density items that DisplayValue picks between for the toner-save control.
constexpr uint16_t kItemTonerSaveText = 604;   // xdmTonerSaveDensityText
constexpr uint16_t kItemTonerSaveLine = 605;   // xdmTonerSaveDensityLine
constexpr uint16_t kItemTonerSaveImage = 606;  // xdmTonerSaveDensityImage

// The four colour-mode items and their remembered-mode flags, in order.
constexpr uint16_t kModeItems[4] = {kItemColorMatchingMode, kItemColorMatchingText, kItemColorMatchingLine, kItemColorMatchingImage};
// There is one bit per slot of kModeItems. Slot 0 is the overall mode and slots 1 to 3 are text,
// line and image. RememberColorMode ORs in a slot's bit when it stores that slot's value, and
// RestoreRememberedColorModes writes back only the slots whose bit is set.
constexpr uint8_t kModeFlags[4] = {1, 2, 4, 8};

// The name and path controls are looked up in the add-profile dialog, and the entry list control
// in the quality dialog.
constexpr uint16_t kDialogAddProfile = 4011;
constexpr uint16_t kControlEntryName = 2823;
constexpr uint16_t kControlEntryPath = 2825;
constexpr uint16_t kDialogQuality = 4010;
constexpr uint16_t kControlSelectedEntry = 2256;
constexpr uint16_t kControlTonerSave = 3039;
// Notification 58 sets the record's flag to 1 for these controls only.
constexpr uint16_t kFlaggedControls[3] = {3032, 3035, 3038};

// ColorMatchModuleEvent answers 111 to 124. The apply range 114 to 117 and the save range 118 to
// 121 index kModeItems by their offset from the range's first code. For example, event 116 and
// event 120 both use kModeItems[2], the line item.
constexpr uint16_t kEventAdd = 111;
constexpr uint16_t kEventDelete = 112;
constexpr uint16_t kEventSaveSelected = 113;
constexpr uint16_t kEventApplyFirst = 114;
constexpr uint16_t kEventApplyLast = 117;
constexpr uint16_t kEventSaveFirst = 118;
constexpr uint16_t kEventSaveLast = 121;
constexpr uint16_t kEventSaveSelectedAgain = 122;
constexpr uint16_t kEventAddAndSelect = 123;
constexpr uint16_t kEventApplyAdjusted = 124;

constexpr uint32_t kNotifyEntryName = 16;
constexpr uint32_t kNotifyColorModes = 36;
constexpr uint32_t kNotifyDialogKept = 35;
constexpr uint32_t kNotifyDisplayValue = 56;
constexpr uint32_t kNotifyControlFlag = 58;

// These are the judge ids that EvalCmmJudgeHook answers; any other id gives 0.
constexpr uint16_t kJudgeBuiltIn = 1335;
constexpr uint16_t kJudgeFull = 1336;
constexpr uint16_t kJudgeProfilePath = 1337;

// These are the sixteen string ids whose text is an entry's name. The entry index is the id minus
// 565, so id 567 reads entry 2.
constexpr uint32_t kEntryStringFirst = 565;
constexpr uint32_t kEntryStringLast = 580;

// kEntryChars bounds what LoadField reads from the file. kSectionChars bounds a section name;
// Append cuts anything longer.
constexpr int kEntryChars = 260;
constexpr int kNumberChars = 16;
constexpr int kSectionChars = 64;
// Room for the path field's text (521 bytes).
constexpr int kFieldChars = 600;
// 1042 bytes are 521 characters, the size the path field's text is given above kFieldChars.
constexpr size_t kPathTestBytes = 1042;

// These header keys live in the section named by the language code, next to the count key.
const WCHAR kKeyDefault[] = u"CmmDefault";
const WCHAR kKeyMax[] = u"CmmMax";

// Copying stops at the end of the text or when only the terminator's place is left, and out[at] is
// always written, so a null text still leaves a terminated buffer. Example: size 64 and at 62 copy
// one character to index 62 and write 0 at 63. The caller must keep at below size.
void Append(WCHAR* out, int& at, int size, const WCHAR* text) {
  for (; text != nullptr && *text != 0 && at < size - 1; ++text) out[at++] = *text;
  out[at] = 0;
}

// A null language code becomes the empty text, which CopyHeader tests for through section[0].
const WCHAR* LanguageCode(SettingsContext* context) {
  const WCHAR* code = GetSettingsLanguageCode(context);
  return code != nullptr ? code : u"";
}

// "ColorMatching<n><language code>".
void FormatEntrySection(SettingsContext* context, int n, WCHAR* out) {
  // The whole name is held to 63 characters, so a long language code is cut off at the end.
  int at = 0;
  WCHAR number[kNumberChars];
  FormatDecimalW(number, kNumberChars, n);
  Append(out, at, kSectionChars, kCmmSectionPrefix);
  Append(out, at, kSectionChars, number);
  Append(out, at, kSectionChars, LanguageCode(context));
}

// The header's numbers are read from the model settings file, in the section named by the language
// code. The fallback is passed straight to ReadIniInt.
int ReadHeader(SettingsContext* context, const WCHAR* key, int fallback) {
  return ReadIniInt(LanguageCode(context), key, fallback, GetSettingsFilePath(context));
}

void WriteNumber(const WCHAR* section, const WCHAR* key, int value, const WCHAR* file) {
  WCHAR text[kNumberChars];
  FormatDecimalW(text, kNumberChars, value);
  WriteIniString(section, key, text, file);
}

// The live item a dialog field edits: the control's bound item, else the
// field's own item; null when the control is absent.
SettingItem* FieldItem(SettingsContext* context, const ControlRecord* control, uint16_t item) {
  if (control == nullptr) return nullptr;
  if (control->item != nullptr) return FindItem(context, control->item->id);
  return FindItem(context, item);
}

// The item whose name key is the field control's; null as above.
SettingItem* FieldItemByKey(SettingsContext* context, const ControlRecord* control) {
  // A name key of 0 gives null, and LoadField then does nothing.
  if (control == nullptr || control->nameKey == 0) return nullptr;
  return FindItemByKey(context, control->nameKey);
}

SettingItem* NameItem(SettingsContext* context) {
  return FieldItem(context, FindCmmNameControl(context), kItemEntryName);
}
SettingItem* PathItem(SettingsContext* context) {
  return FieldItem(context, FindCmmPathControl(context), kItemEntryPath);
}

const ControlRecord* FindControlOf(SettingsContext* context, uint16_t dialogId, uint16_t controlId) {
  if (context == nullptr) return nullptr;
  const DialogRecord* dialog = FindDialog(context, dialogId);
  if (dialog == nullptr) return nullptr;
  return FindControlByCtrlId(context, dialog, controlId);
}

// Stores entry n's key text (n < 0: the empty text) into the item.
void LoadField(SettingsContext* context, SettingItem* row, int n, const WCHAR* key) {
  if (row == nullptr) return;
  // The zeroed buffer is what gets stored when n is negative. ReadIniString falls back to the
  // empty text when the key is absent.
  WCHAR text[kEntryChars] = {};
  if (n >= 0) {
    WCHAR section[kSectionChars];
    FormatEntrySection(context, n, section);
    ReadIniString(section, key, u"", text, kEntryChars, GetSettingsFilePath(context));
  }
  SetItemString(context, row, text);
}

void SaveField(SettingsContext* context, SettingItem* row, int n, const WCHAR* key) {
  if (row == nullptr) return;
  // GetItemString is given no size, so this buffer relies on kFieldChars covering the item's text.
  WCHAR text[kFieldChars] = {};
  GetItemString(context, row, text);
  WCHAR section[kSectionChars];
  FormatEntrySection(context, n, section);
  WriteIniString(section, key, text, GetSettingsFilePath(context));
}

// Mode values from kCmmFirstValue upward name entries. Example: kCmmFirstValue + 2 gives index 2
// when the count is above 2, and -1 otherwise. The 64-bit difference keeps values below
// kCmmFirstValue negative instead of wrapping.
int IndexOfValue(SettingsContext* context, uint32_t value) {
  int64_t index = static_cast<int64_t>(value) - kCmmFirstValue;
  return index >= 0 && index < GetCmmCount(context) ? static_cast<int>(index) : -1;
}

// Only the low 8 bits of the item value are kept, as in the remembered-mode bytes.
uint8_t ModeValue(SettingsContext* context, uint16_t item) { return static_cast<uint8_t>(GetItemValue(context, item)); }

// The colour-mode item xdmAdjustMode and xdmAdjustObject choose for event
// 124: 133 for mode 0, else 982, 983 or 984 (any other object).
uint16_t AdjustedModeItem(SettingsContext* context) {
  if (GetItemValue(context, kItemAdjustMode) == 0) return kItemColorMatchingMode;
  switch (GetItemValue(context, kItemAdjustObject)) {
    case 0:
      return kItemColorMatchingText;
    case 1:
      return kItemColorMatchingLine;
    default:
      return kItemColorMatchingImage;
  }
}

// Nothing happens once the count has reached CmmMax. The count is raised first because
// SaveCmmProfile refuses an index at or past the count. The new entry then takes the current name
// and path items. Example: count 4 and max 16 give count 5, and entry 4 is written.
void AddEntry(SettingsContext* context) {
  int count = GetCmmCount(context);
  if (count >= GetCmmMax(context)) return;
  SetCmmCount(context, count + 1);
  SaveCmmProfile(context, count);
}

// When the removed entry was the last one, the selection is cleared to -1. The current mode is
// then remembered, and notification 36 goes out, which this module answers with
// RevalidateColorModes.
void DeleteSelected(SettingsContext* context) {
  int selected = GetSelectedCmmIndex(context);
  int count = DeleteCmmProfile(context, selected);
  if (selected >= count) SelectCmmEntry(context, -1);
  RememberColorMode(context);
  BroadcastModuleNotify(context, kNotifyColorModes, nullptr);
}

// CmmMax and CmmDefault are copied from the source file to the target. The target's count becomes
// the default unless keep is set and the target already has a count; -1 marks an absent count. The
// result is 0 only without a language code; with a missing file it is still 1.
int32_t CopyHeader(SettingsContext* context, const CmmHeaderCopyRecord* record) {
  const WCHAR* section = LanguageCode(context);
  if (section[0] == 0) return 0;
  if (record->source == nullptr || record->target == nullptr) return 1;
  WriteNumber(section, kKeyMax, ReadIniInt(section, kKeyMax, 0, record->source), record->target);
  int builtIn = ReadIniInt(section, kKeyDefault, 0, record->source);
  WriteNumber(section, kKeyDefault, builtIn, record->target);
  bool keep = static_cast<uint32_t>(record->keep) != 0;
  if (!keep || ReadIniInt(section, kCmmCountKey, -1, record->target) == -1) {
    WriteNumber(section, kCmmCountKey, builtIn, record->target);
  }
  return 1;
}

// The entry is loaded into the name and path items, so those items are overwritten as a side
// effect, and an index past the count reads entry 0. At most size - 1 characters are copied, then
// a terminator. Example: size 8 and a 12-character name give 7 characters and 0.
int32_t EntryName(SettingsContext* context, CmmTextRequest* request) {
  uint32_t id = static_cast<uint32_t>(request->stringId);
  if (id < kEntryStringFirst || id > kEntryStringLast) return 0;
  SettingItem* name = NameItem(context);
  if (name == nullptr || request->buffer == nullptr || request->size == 0) return 1;
  LoadCmmProfile(context, static_cast<int>(id - kEntryStringFirst));
  WCHAR text[kFieldChars] = {};
  GetItemString(context, name, text);
  size_t length = std::char_traits<char16_t>::length(text);
  if (length > request->size - 1) length = static_cast<size_t>(request->size - 1);
  std::memcpy(request->buffer, text, length * sizeof(WCHAR));
  request->buffer[length] = 0;
  return 1;
}

// This acts only for control 3039. The string id picks the density item. That item's option 0, 1
// or 2 sets the value to 25, 13 or 0, and any other option leaves the value as it was.
void DisplayValue(SettingsContext* context, CmmDisplayRecord* record) {
  const auto* control = reinterpret_cast<const ControlRecord*>(record->control);
  if (control == nullptr || control->controlId != kControlTonerSave) return;
  uint16_t item = 0;
  switch (static_cast<uint16_t>(record->stringId)) {
    case 6990:
      item = kItemTonerSaveImage;
      break;
    case 6982:
      item = kItemTonerSaveText;
      break;
    case 7668:
      item = kItemTonerSaveLine;
      break;
    default:
      return;
  }
  switch (GetOptionById(context, item)) {
    case 0:
      record->value = 25;
      break;
    case 1:
      record->value = 13;
      break;
    case 2:
      record->value = 0;
      break;
    default:
      break;
  }
}

}  // namespace

// An absent count reads as 0, and absent defaults read as 4 and 16 below.
int GetCmmCount(SettingsContext* context) { return ReadHeader(context, kCmmCountKey, 0); }

void SetCmmCount(SettingsContext* context, int count) {
  if (context == nullptr) return;
  WriteNumber(LanguageCode(context), kCmmCountKey, count, GetSettingsFilePath(context));
}

int GetCmmDefault(SettingsContext* context) { return ReadHeader(context, kKeyDefault, 4); }
int GetCmmMax(SettingsContext* context) { return ReadHeader(context, kKeyMax, 16); }

// An index at or past the count falls back to entry 0. A negative index stays negative, so
// LoadField stores the empty text. The targets are the items the add-profile controls edit.
void LoadCmmProfile(SettingsContext* context, int n) {
  if (context == nullptr) return;
  if (n >= GetCmmCount(context)) n = 0;
  LoadField(context, NameItem(context), n, kCmmNameKey);
  LoadField(context, PathItem(context), n, kCmmPathKey);
}

// This uses the same fallback, but it fills the items found through the controls' name keys rather
// than their bound items.
void ApplyCmmProfile(SettingsContext* context, int n) {
  if (context == nullptr) return;
  if (n >= GetCmmCount(context)) n = 0;
  LoadField(context, FieldItemByKey(context, FindCmmNameControl(context)), n, kCmmNameKey);
  LoadField(context, FieldItemByKey(context, FindCmmPathControl(context)), n, kCmmPathKey);
}

const ControlRecord* FindCmmNameControl(SettingsContext* context) {
  return FindControlOf(context, kDialogAddProfile, kControlEntryName);
}

const ControlRecord* FindCmmPathControl(SettingsContext* context) {
  return FindControlOf(context, kDialogAddProfile, kControlEntryPath);
}

const ControlRecord* FindCmmListControl(SettingsContext* context) {
  return FindControlOf(context, kDialogQuality, kControlSelectedEntry);
}

void SaveCmmProfile(SettingsContext* context, int n) {
  if (context == nullptr || n < 0 || n >= GetCmmCount(context)) return;
  SaveField(context, NameItem(context), n, kCmmNameKey);
  SaveField(context, PathItem(context), n, kCmmPathKey);
}

// Each later entry is moved down one place by loading it into the name and path items and saving
// it at the index before. Example: count 5 with n 1 moves entries 2, 3 and 4 to 1, 2 and 3, and
// returns 4. The name and path items end up holding the old last entry.
int DeleteCmmProfile(SettingsContext* context, int n) {
  if (context == nullptr) return 0;
  int count = GetCmmCount(context);
  // Without a selected entry nothing is removed.
  if (n < 0 || n >= count) return count;
  for (int b = n + 1; b < count; ++b) {
    LoadCmmProfile(context, b);
    SaveCmmProfile(context, b - 1);
  }
  SetCmmCount(context, count - 1);
  return count - 1;
}

// The result is -1 without a context or when the item's value names no entry.
int GetCmmIndexOfItem(SettingsContext* context, uint16_t item) {
  if (context == nullptr) return -1;
  return IndexOfValue(context, ModeValue(context, item));
}

// The list control's bound item is used, or the overall mode item when the control has none.
int GetSelectedCmmIndex(SettingsContext* context) {
  const ControlRecord* control = FindCmmListControl(context);
  if (control == nullptr) return -1;
  uint16_t item = control->item != nullptr ? control->item->id : kItemColorMatchingMode;
  return GetCmmIndexOfItem(context, item);
}

// These calls go through the library's operations table. The library's own versions select nothing
// and accept every path.
void SelectCmmEntry(SettingsContext* context, int n) { GetLibraryOps()->selectCmmEntry(context, n); }

void LibrarySelectCmmEntry(SettingsContext*, int) {}

int IsValidColorProfile(const WCHAR* path) { return GetLibraryOps()->isValidColorProfile(path); }

int LibraryIsValidColorProfile(const WCHAR*) { return 1; }

// The slot is 0 when the adjust mode is 0, and otherwise the adjust object plus one. An object
// above 2 records nothing. Example: mode 1 with object 1 gives slot 2 and flag 4, and stores the
// line item's value.
void RememberColorMode(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return;
  int slot = 0;
  if (GetItemValue(context, kItemAdjustMode) != 0) {
    ULONG_PTR object = GetItemValue(context, kItemAdjustObject);
    if (object > 2) return;
    slot = static_cast<int>(object) + 1;
  }
  context->work->colourModeFlags = static_cast<uint8_t>(context->work->colourModeFlags | kModeFlags[slot]);
  context->work->colourModes[slot] = ModeValue(context, kModeItems[slot]);
}

// This acts only for dialogs carrying kDialogFlagColorModes. After the flagged slots are written
// back, notification 36 revalidates them. The modes are saved into the selected user quality when
// there is one, and the dialog goes out with notification 35.
void RestoreRememberedColorModes(SettingsContext* context, const DialogRecord* dialog) {
  if (context == nullptr || context->work == nullptr || dialog == nullptr) return;
  if ((dialog->flags & kDialogFlagColorModes) == 0) return;
  for (int slot = 0; slot < 4; ++slot) {
    if ((context->work->colourModeFlags & kModeFlags[slot]) != 0) {
      SetItemValue(context, kModeItems[slot], context->work->colourModes[slot]);
    }
  }
  BroadcastModuleNotify(context, kNotifyColorModes, nullptr);
  int quality = GetUserMacroIndex(context);
  if (quality >= 0) SaveQualityByIndex(context, quality);
  BroadcastModuleNotify(context, kNotifyDialogKept, const_cast<DialogRecord*>(dialog));
}

// Clearing every flag means a later restore for such a dialog writes nothing back.
void ForgetColorModes(SettingsContext* context, const DialogRecord* dialog) {
  if (context == nullptr || context->work == nullptr || dialog == nullptr) return;
  if ((dialog->flags & kDialogFlagColorModes) != 0) context->work->colourModeFlags = 0;
}

// Any mode whose value names an entry at or past the count takes the value the selected user
// quality holds. Values below kCmmFirstValue are kept. Example: count 3 with value kCmmFirstValue
// + 4 is replaced. Nothing changes when no user quality is selected.
void RevalidateColorModes(SettingsContext* context) {
  if (context == nullptr) return;
  int quality = GetUserMacroIndex(context);
  if (quality == -1) return;
  uint8_t before[4];
  uint8_t fromQuality[4];
  for (int i = 0; i < 4; ++i) before[i] = ModeValue(context, kModeItems[i]);
  // The quality is loaded only to read its modes: the image and the item
  // table go back as they were. Without room for the table copy nothing
  // is tried.
  SettingItemTable* table = SaveItemTable(context);
  if (table == nullptr) return;
  PushSettingsSnapshot(context);
  LoadUserQualityByIndex(context, quality);
  for (int i = 0; i < 4; ++i) fromQuality[i] = ModeValue(context, kModeItems[i]);
  PopSettingsSnapshot(context, 1);
  RestoreItemTable(context, table);
  int count = GetCmmCount(context);
  for (int i = 0; i < 4; ++i) {
    if (before[i] >= kCmmFirstValue && before[i] - static_cast<int>(kCmmFirstValue) >= count) {
      SetItemValue(context, kModeItems[i], fromQuality[i]);
    }
  }
}

// 1335 asks whether the selected index is below CmmDefault, 1336 whether the count has reached
// CmmMax, and 1337 whether the library accepts the path item's text.
int32_t EvalCmmJudgeHook(SettingsContext* context, uint16_t id) {
  if (context == nullptr) return 0;
  switch (id) {
    case kJudgeBuiltIn:
      return GetSelectedCmmIndex(context) < GetCmmDefault(context) ? 1 : 0;
    case kJudgeFull:
      return GetCmmCount(context) >= GetCmmMax(context) ? 1 : 0;
    case kJudgeProfilePath: {
      SettingItem* path = PathItem(context);
      if (path == nullptr) return 0;
      // The zeroed buffer gives the empty text if nothing is written. A failed allocation answers
      // 0.
      auto* buffer = static_cast<WCHAR*>(AllocZero(kPathTestBytes));
      if (buffer == nullptr) return 0;
      GetItemString(context, path, buffer);
      int valid = IsValidColorProfile(buffer);
      FreeMem(buffer);
      return valid;
    }
    default:
      return 0;
  }
}

// The result is 0 for codes outside 111 to 124, and 1 for every code inside it, even without a
// context.
int32_t ColorMatchModuleEvent(SettingsContext* context, uint16_t code, void*) {
  if (code < kEventAdd || code > kEventApplyAdjusted) return 0;
  if (context == nullptr) return 1;
  if (code >= kEventApplyFirst && code <= kEventApplyLast) {
    ApplyCmmProfile(context, GetCmmIndexOfItem(context, kModeItems[code - kEventApplyFirst]));
    return 1;
  }
  if (code >= kEventSaveFirst && code <= kEventSaveLast) {
    int n = GetCmmIndexOfItem(context, kModeItems[code - kEventSaveFirst]);
    if (n >= 0) SaveCmmProfile(context, n);
    return 1;
  }
  switch (code) {
    case kEventAdd:
      AddEntry(context);
      break;
    case kEventDelete:
      DeleteSelected(context);
      break;
    case kEventSaveSelected:
      SaveCmmProfile(context, GetSelectedCmmIndex(context));
      break;
    case kEventSaveSelectedAgain:
      // Events 122 and 123 broadcast 113 and 111 to every module. Event 123 then selects the new
      // last entry, whose index is the count after the add minus one.
      BroadcastModuleEvent(context, kEventSaveSelected);
      break;
    case kEventAddAndSelect:
      BroadcastModuleEvent(context, kEventAdd);
      SelectCmmEntry(context, GetCmmCount(context) - 1);
      break;
    default: {  // 124
      // Event 124 applies an entry only when the current adjust mode is an allowed value of its
      // item. The entry comes from the mode item AdjustedModeItem picks.
      if (IsValueAllowedForItem(kItemAdjustMode, static_cast<uint32_t>(GetItemValue(context, kItemAdjustMode))) == 0) {
        break;
      }
      int n = GetCmmIndexOfItem(context, AdjustedModeItem(context));
      if (n >= 0) ApplyCmmProfile(context, n);
      break;
    }
  }
  return 1;
}

// Unknown codes give 0. A header copy without its context or record still answers 1, and an
// entry-name request without them answers 0.
int32_t ColorMatchModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void*) {
  switch (code) {
    case kNotifyCmmHeaderCopy:
      if (context == nullptr || parameter == nullptr) return 1;
      return CopyHeader(context, static_cast<CmmHeaderCopyRecord*>(parameter));
    case kNotifyEntryName:
      if (context == nullptr || parameter == nullptr) return 0;
      return EntryName(context, static_cast<CmmTextRequest*>(parameter));
    case kNotifyColorModes:
      RevalidateColorModes(context);
      return 1;
    case kNotifyDisplayValue:
      if (context != nullptr && parameter != nullptr) DisplayValue(context, static_cast<CmmDisplayRecord*>(parameter));
      return 1;
    case kNotifyControlFlag:
      // The flag is only ever set to 1, so for other controls the record keeps the flag it came
      // with.
      if (parameter != nullptr) {
        auto* record = static_cast<CmmControlFlagRecord*>(parameter);
        const auto* control = reinterpret_cast<const ControlRecord*>(record->control);
        if (control != nullptr) {
          for (uint16_t id : kFlaggedControls) {
            if (control->controlId == id) record->flag = 1;
          }
        }
      }
      return 1;
    default:
      return 0;
  }
}
