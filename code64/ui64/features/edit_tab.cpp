// The edit tab's module: the stamp list and its dialogs, the font combos,
// the margin and header/footer dialog and the copy-protection dialog.
#include "ui64/features/edit_tab.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "context/context.h"
#include "context/model_functions.h"
#include "description/description_fonts.h"
#include "devmode/default_font_name.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/snapshots.h"
#include "outside/resource_strings.h"
#include "system/lock_bits.h"
#include "ui64/features/truetype_substitution.h"
#include "ui64/services/control_items.h"
#include "ui64/services/free_names.h"
#include "ui64/services/messages.h"
#include "ui64/services/user_lists.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/item_dialogs.h"
#include "ui64/sheet/item_dispatch.h"
#include "ui64/sheet/picture_items.h"
#include "ui64/sheet/stamp_painter.h"
#include "ui64/sheet/value_change.h"
#include "win/gdi.h"
#include "win/strings.h"
#include "win/user.h"

namespace {

// The edit tab.
constexpr uint16_t kControlStampOn = 2088;       // XPD_IDC_EDIT_CHOICE_STAMP
constexpr uint16_t kControlStampList = 2089;     // XPD_IDC_EDIT_CHOICE_STAMP_TYPE
constexpr uint16_t kControlStampChange = 2090;   // XPD_IDC_EDIT_BUTTON_STAMP
constexpr uint16_t kControlNewText = 2091;       // XPD_IDC_EDIT_BUTTON_CHARSTAMP
constexpr uint16_t kControlNewImage = 2092;      // XPD_IDC_EDIT_BUTTON_IMAGESTAMP
constexpr uint16_t kControlEditDefault = 2093;   // XPD_IDC_EDIT_BUTTON_DEFAULT
constexpr uint16_t kControlStampDelete = 2406;   // XPD_IDC_EDIT_BUTTON_STAMP_DEL
constexpr uint16_t kControlNewOverlay = 2407;    // XPD_IDC_EDIT_BUTTON_OVERLAY
// The stamp dialogs: names, texts or files, font and Default buttons.
constexpr uint16_t kControlTextName = 2310;
constexpr uint16_t kControlTextText = 2312;
constexpr uint16_t kControlTextFont = 2314;
constexpr uint16_t kControlTextDefault = 2330;
constexpr uint16_t kControlImageName = 2339;
constexpr uint16_t kControlImageFile = 2341;
constexpr uint16_t kControlImageDefault = 2347;
constexpr uint16_t kControlOverlayName = 2584;
constexpr uint16_t kControlOverlayFile = 2586;
constexpr uint16_t kControlOverlayDefault = 2581;
// The margin dialog.
constexpr uint16_t kControlHeaderFont = 2647;    // XPD_IDC_HF_CHOICE_FONT
constexpr uint16_t kControlMarginDefault = 2357; // XPD_IDC_MARGIN_BUTTON_DEFAULT
constexpr uint16_t kControlMarginPoint = 3199;   // XPD_IDC_MARGIN_STATIC_POINT
constexpr uint16_t kControlUnitButton = 2505;
constexpr uint16_t kControlUnitAnchor = 2664;
constexpr uint16_t kControlHelp = 9;
constexpr uint16_t kMarginNumbers[] = {2352, 2355, 2396, 2605, 3273, 3275, 3278, 3280, 3282, 3284, 3287};
// The edge/corner, crop-mark and creep controls a model without function
// 6 does not offer.
constexpr uint16_t kFoldedControls[] = {3181, 3182, 3183, 3184, 3185, 3186, 3187, 3188, 3189,
                                        3190, 3191, 3192, 3193, 3194, 3195, 3198, 3209};
constexpr uint32_t kModelFunctionBindingEdges = 6;
// The copy-protection dialog.
constexpr uint16_t kControlCopyProtectFont = 2948;
constexpr uint16_t kControlCopyProtectDefault = 2973;

constexpr uint16_t kItemValidDefaultStamp = 1261;  // wdmWorkFuncValidDefaultStamp
constexpr uint16_t kItemWmImageName = 953;         // wdmWmImageName

// Change-word bits the New and change buttons leave for the sub-dialog.
constexpr uint32_t kChangeRefreshDependents = 0x20000000;
// Flag bits of the change word, which sit above the 16 bits of kChangeLowMask. OnStampNewOrChange
// ORs one flag with an id, and OnStampPageInit reads the pair when the sub-dialog initialises and
// clears the flag.
constexpr uint32_t kChangeCaption = 0x2000000;
// The low word carries the id that goes with the flag: the Default button's control id with
// kChangeRefreshDependents, or a string resource id for the caption with kChangeCaption.
constexpr uint32_t kChangeLowMask = 0xFFFF;

// String ids for OnStampDelete's messages: the refusal for a built-in entry, and the delete
// question in two forms, chosen by whether the overlay button is hidden.
constexpr uint16_t kMessageBuiltInStamp = 10041;
constexpr uint16_t kMessageDeleteStamp = 10029;
constexpr uint16_t kMessageDeleteStampNoOverlay = 10063;

// Combo and edit notification codes as they arrive in the high word of WPARAM; the handlers ignore
// every other notification.
constexpr WORD kComboSelChange = 1;  // CBN_SELCHANGE
constexpr uint16_t kCheckBoxType = 22;
constexpr WORD kEditKillFocus = 0x200;
constexpr WORD kEditChange = 0x300;
// ComboText refuses a face name of kFaceChars characters or more, so such an entry is never
// matched or stored; it is not cut short.
constexpr int kFaceChars = 64;
constexpr int kStampTextChars = 1100;  // above the largest stamp item
// The values of kItemWmKind. LoadedStampName, OnStampNewOrChange and OnStampPageInit use them to
// pick the name control and the dialog; any other value counts as no kind.
constexpr int kStampKindText = 1;
constexpr int kStampKindImage = 2;
constexpr int kStampKindOverlay = 3;

// An exact, case-sensitive comparison by code units; both strings must be null-terminated.
bool SameText(const WCHAR* a, const WCHAR* b) { return std::u16string_view(a) == std::u16string_view(b); }

void Invalidate(SettingsContext* context, DialogRecord* page, uint16_t controlId) {
  // Does nothing when the page has no window for the id.
  HWND window = FindControlWindowById(context, page, controlId);
  if (window != nullptr) InvalidateRect(window, nullptr, TRUE);
}

void SetTextItem(SettingsContext* context, uint16_t itemId, const WCHAR* text) {
  SettingItem* row = FindItem(context, itemId);
  if (row != nullptr) SetItemString(context, row, text);
}

void GetTextItem(SettingsContext* context, uint16_t itemId, WCHAR* buffer) {
  // The buffer is emptied first, so an item that is not found reads as an empty string.
  buffer[0] = 0;
  SettingItem* row = FindItem(context, itemId);
  if (row != nullptr) GetItemString(context, row, buffer);
}

// The text of combo entry `index` into `text` of kFaceChars; false when
// there is none or it does not fit.
bool ComboText(HWND combo, LRESULT index, WCHAR* text, int size) {
  // Emptied first, so every false return leaves an empty string behind.
  text[0] = 0;
  if (combo == nullptr || index < 0) return false;
  LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  // The length excludes the terminator, so a length equal to `size` would leave no room for it;
  // CB_ERR is negative and is caught by the first test.
  if (length < 0 || length >= size) return false;
  return SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)) != CB_ERR;
}

// The index of the entry whose text is `face` exactly; -1 when none.
int FindFace(HWND combo, const WCHAR* face) {
  // A linear scan in which the first exact match wins; with no entries it returns -1.
  auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  WCHAR text[kFaceChars] = {};
  for (int i = 0; i < count; ++i) {
    if (ComboText(combo, i, text, kFaceChars) && SameText(text, face)) return i;
  }
  return -1;
}

// Selects entry `index` and stores it: the index into the combo's item,
// the entry's text into the face item.
void TakeFaceEntry(SettingsContext* context, ControlRecord* combo, int index, uint16_t itemId) {
  // With index -1 the selection is cleared and the item keeps option 0. ComboText then fails for
  // -1, so the face item stays unchanged.
  SendMessageW(combo->window, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SetControlItemOption(context, combo, static_cast<ULONG_PTR>(index < 0 ? 0 : index));
  WCHAR text[kFaceChars] = {};
  if (ComboText(combo->window, index, text, kFaceChars)) SetTextItem(context, itemId, text);
}

// ---- The stamp list.

// The list's option: its own item's, else xdmWmID, which the list shows.
ULONG_PTR ListOption(SettingsContext* context, const ControlRecord* list) {
  // The read and SetListOption's write choose between the two places by the same test, so they
  // always meet in the same place.
  if (GetControlItemRow(context, list) != nullptr) return GetControlItemOption(context, list);
  return GetOptionById(context, kItemWmId);
}

void SetListOption(SettingsContext* context, const ControlRecord* list, ULONG_PTR option) {
  if (GetControlItemRow(context, list) != nullptr) {
    SetControlItemOption(context, list, option);
  } else {
    SetOptionById(context, kItemWmId, option);
  }
}

// Null also when the control has no window, so callers can send it messages without another check.
ControlRecord* StampList(SettingsContext* context, DialogRecord* page) {
  ControlRecord* list = FindControlByCtrlId(context, page, kControlStampList);
  return list != nullptr && list->window != nullptr ? list : nullptr;
}

// Item data is reset to each entry's position. After deleting position 5 of 8, the old entries 6
// and 7 carry 5 and 6, in step with the stored entries.
void RenumberStampList(HWND list) {
  auto count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(i), i);
}

// The name of the loaded entry as the list shows it.
void LoadedStampName(SettingsContext* context, WCHAR* text) {
  text[0] = 0;
  uint16_t nameControl = 0;
  // The kind of the loaded entry decides which dialog's name control holds its name.
  switch (static_cast<int>(GetItemValue(context, kItemWmKind))) {
    case kStampKindText: nameControl = kControlTextName; break;
    case kStampKindImage: nameControl = kControlImageName; break;
    case kStampKindOverlay: nameControl = kControlOverlayName; break;
    default: break;
  }
  // An unknown kind, or a name that cannot be read, shows the fixed text instead. `text` must have
  // room for it, terminator included, since sizeof counts the terminator.
  if (nameControl == 0 || GetOptionItemString(context, nameControl, text) == nullptr) {
    const WCHAR kReadError[] = u"read error";
    for (int i = 0; i < static_cast<int>(sizeof kReadError / sizeof(WCHAR)); ++i) text[i] = kReadError[i];
  }
}

// Lists every stored entry by its name, loading each inside a snapshot
// that gives the current settings back afterwards.
LRESULT FillStampList(SettingsContext* context, ControlRecord* list) {
  // A list that is already filled is left alone, so a second WM_INITDIALOG does not add the
  // entries twice.
  if (SendMessageW(list->window, CB_GETCOUNT, 0, 0) > 0) return 1;
  PushSettingsSnapshot(context);
  // The sections present, not a larger "StampCount": a stamp without its
  // section would show and print the last one's settings.
  int count = CountStoredStamps(context);
  WCHAR text[kStampTextChars] = {};
  // Bounded as well by kMaxStampEntries. Each entry's item data is its stored index i, whatever
  // position CB_ADDSTRING gives it.
  for (int i = 0; i < count && i < kMaxStampEntries; ++i) {
    LoadStampEntry(context, i);
    SetListOption(context, list, static_cast<ULONG_PTR>(i));
    LoadedStampName(context, text);
    LRESULT index = SendMessageW(list->window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (index >= 0) SendMessageW(list->window, CB_SETITEMDATA, static_cast<WPARAM>(index), i);
  }
  PopSettingsSnapshot(context, 1);
  // Read after the snapshot is popped, so the list selects the current settings' entry, not the
  // last one loaded.
  SendMessageW(list->window, CB_SETCURSEL, static_cast<WPARAM>(ListOption(context, list)), 0);
  return 1;
}

LRESULT OnStampListCommand(SettingsContext* context, DialogRecord* page, ControlRecord* list, WPARAM wParam,
                           LPARAM lParam) {
  // Any other notification answers 0 and is left to the engine.
  if (HIWORD(wParam) != kComboSelChange) return 0;
  LRESULT selection = SendMessageW(list->window, CB_GETCURSEL, 0, 0);
  // With no selection the message counts as handled and nothing is loaded.
  if (selection < 0) return 1;
  // The entry is loaded and the option set before the item command runs, so the command acts on
  // the newly selected entry's settings.
  LoadStampEntry(context, static_cast<int>(selection));
  SetListOption(context, list, static_cast<ULONG_PTR>(selection));
  DispatchItemCommand(context, page, list, wParam, lParam);
  return 1;
}

// Does what a list selection does, without the item command. It does nothing when there is no list
// or no selection.
void LoadSelectedStamp(SettingsContext* context, DialogRecord* page) {
  ControlRecord* list = StampList(context, page);
  if (list == nullptr) return;
  LRESULT selection = SendMessageW(list->window, CB_GETCURSEL, 0, 0);
  if (selection < 0) return;
  LoadStampEntry(context, static_cast<int>(selection));
  SetListOption(context, list, static_cast<ULONG_PTR>(selection));
}

// Stamps switched on take the entry the list shows. A check box acts only
// when its state differs from the setting; a switch of another kind (a
// combo box) runs its own command first and is judged by the result.
LRESULT OnStampSwitch(SettingsContext* context, DialogRecord* page, ControlRecord* box, WPARAM wParam,
                      LPARAM lParam) {
  // Read before any command runs, so the off-to-on change can be told apart afterwards.
  bool on = GetItemValue(context, kItemFuncSelectWaterMark) != 0;
  if (box->controlType != kCheckBoxType) {
    DispatchItemCommand(context, page, box, wParam, lParam);
    // The entry is loaded only when the command switched stamps from off to on.
    if (!on && GetItemValue(context, kItemFuncSelectWaterMark) != 0) LoadSelectedStamp(context, page);
    return 1;
  }
  bool ticked = SendMessageW(box->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
  // A click that leaves the box matching the setting changes nothing.
  if (ticked == on) return 1;
  // Switching on loads the shown entry before the command stores the new state.
  if (ticked) LoadSelectedStamp(context, page);
  DispatchItemCommand(context, page, box, wParam, lParam);
  return 1;
}

LRESULT OnStampDelete(SettingsContext* context, DialogRecord* page) {
  ControlRecord* list = StampList(context, page);
  if (list == nullptr) return 1;
  auto i = static_cast<int>(SendMessageW(list->window, CB_GETCURSEL, 0, 0));
  if (i < 0) return 1;
  // Positions below kBuiltInStamps hold the built-in entries, which are never deleted.
  if (i < kBuiltInStamps) {
    ShowWarningMessage(context, page->window, kMessageBuiltInStamp);
    return 1;
  }
  ControlRecord* overlay = FindControlByCtrlId(context, page, kControlNewOverlay);
  // Hidden means the control's hidden bits equal exactly 1; a control that is not found counts as
  // shown.
  bool overlayHidden = overlay != nullptr && (overlay->state & kControlHiddenMask) == 1;
  uint16_t question = overlayHidden ? kMessageDeleteStampNoOverlay : kMessageDeleteStamp;
  // Any answer but OK leaves the list and the stored entries as they were.
  if (ShowMessageStyled(context, page->window, question, 0, MB_OKCANCEL) != IDOK) return 1;
  // The list string and the stored entry are removed at the same position, and the renumbering
  // then brings the remaining item data back in step with their positions.
  SendMessageW(list->window, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
  DeleteStampEntry(context, i);
  RenumberStampList(list->window);
  auto count = static_cast<int>(SendMessageW(list->window, CB_GETCOUNT, 0, 0));
  // The current option chooses the entry to show next; past the end it falls back to 0. With 8
  // entries and option 7, deleting 7 leaves a count of 7, so 0 is loaded; with option 5, deleting
  // 5 loads the former entry 6.
  auto next = static_cast<int>(ListOption(context, list));
  if (next < 0 || next >= count) next = 0;
  LoadStampEntry(context, next);
  SetListOption(context, list, static_cast<ULONG_PTR>(next));
  SendMessageW(list->window, CB_SETCURSEL, static_cast<WPARAM>(next), 0);
  InvalidateRect(list->window, nullptr, TRUE);
  // Any deletion switches stamps off.
  ControlRecord* box = FindControlByCtrlId(context, page, kControlStampOn);
  // The box's own item is reset only when it has one; the setting and the check mark are always
  // cleared.
  if (box != nullptr && box->item != nullptr) SetControlItemOption(context, box, 0);
  SetItemValue(context, kItemFuncSelectWaterMark, 0);
  if (box != nullptr && box->window != nullptr) SendMessageW(box->window, BM_SETCHECK, BST_UNCHECKED, 0);
  return 1;
}

// Names that differ only in the case of their ASCII letters are the same
// name to a person choosing from the list.
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  // Only A–Z are folded to lower case. "Draft" and "DRAFT" match, while non-ASCII letters must be
  // identical, and strings of different lengths never match.
  if (a.size() != b.size()) return false;
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  for (size_t k = 0; k < a.size(); ++k) {
    if (lower(a[k]) != lower(b[k])) return false;
  }
  return true;
}

// Whether an entry of the list other than `except` is named `name`.
bool StampNameTaken(HWND list, const WCHAR* name, int except) {
  // `except` -1 checks every entry.
  auto count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
  WCHAR entry[kStampTextChars] = {};
  for (int k = 0; k < count; ++k) {
    // Skipping `except` lets an entry keep its own name when it is changed.
    if (k == except) continue;
    LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(k), 0);
    // Entries too long for the buffer are skipped and never count as a clash.
    if (length < 0 || length >= kStampTextChars) continue;
    entry[0] = 0;
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(entry));
    if (SameNameIgnoringCase(name, entry)) return true;
  }
  return false;
}

// A stamp is chosen by its name, so no two entries share one: a name the
// list already holds (other than entry `except`, the one being changed)
// gets the first free " (2)", " (3)", ... after it, the name cut where the
// item would not hold it, and the name item takes the result. `name`
// (kStampTextChars characters) receives the name the list shows.
void KeepStampNameUnique(SettingsContext* context, HWND list, uint16_t nameControl, WCHAR* name, int except) {
  if (!StampNameTaken(list, name, except)) return;
  // The text name control maps to kItemWmCharName; any other name control, the overlay's included,
  // maps to kItemWmImageName.
  uint16_t itemId = nameControl == kControlTextName ? kItemWmCharName : kItemWmImageName;
  SettingItem* item = FindItem(context, itemId);
  // The characters the item holds (one byte each at least; its end taken).
  int room = item != nullptr ? static_cast<int>(ItemSize(item->typeWord)) - 1 : kStampTextChars - 1;
  // Capped so that the result, with its terminator, fits `name`.
  room = std::min(room, kStampTextChars - 1);
  // Each candidate is tested against the list with the same `except` rule as the first check.
  std::u16string candidate = FreeNumberedName(name, room, kMaxStampEntries + 1, [&](const std::u16string& text) {
    return StampNameTaken(list, text.c_str(), except);
  });
  // With no free name, `name` and the name item stay as they were.
  if (candidate.empty()) return;
  SetOptionItemString(context, nameControl, candidate.c_str());
  size_t k = 0;
  // At most kStampTextChars - 1 characters are copied, and the name is always terminated.
  for (; k < candidate.size() && k + 1 < static_cast<size_t>(kStampTextChars); ++k) name[k] = candidate[k];
  name[k] = 0;
}

// The New buttons open an empty stamp dialog; the change button opens the
// dialog of the selected entry's kind under its own caption.
LRESULT OnStampNewOrChange(SettingsContext* context, DialogRecord* page, uint16_t button) {
  ControlRecord* list = StampList(context, page);
  if (list == nullptr) return 1;
  // `i` may be -1 when nothing is selected; `n` is the count before any entry is added.
  auto i = static_cast<int>(SendMessageW(list->window, CB_GETCURSEL, 0, 0));
  auto n = static_cast<int>(SendMessageW(list->window, CB_GETCOUNT, 0, 0));
  bool accepted = false;
  WCHAR text[kStampTextChars] = {};
  if (button != kControlStampChange) {
    int kind = kStampKindText;
    uint16_t nameControl = kControlTextName;
    uint16_t dialog = kDialogStampText;
    uint16_t defaultButton = kControlTextDefault;
    // Only New text clears kItemValidDefaultStamp; New image and New overlay leave it as it is.
    if (button == kControlNewText) SetItemValue(context, kItemValidDefaultStamp, 0);
    if (button == kControlNewImage) {
      kind = kStampKindImage, nameControl = kControlImageName, dialog = kDialogStampImage;
      defaultButton = kControlImageDefault;
    } else if (button == kControlNewOverlay) {
      kind = kStampKindOverlay, nameControl = kControlOverlayName, dialog = kDialogOverlay;
      defaultButton = kControlOverlayDefault;
    }
    // The Default button's id travels in the low word; OnStampPageInit uses it to refresh the
    // items that depend on that button and to empty the name and text fields.
    AddChangeBits(context, kChangeRefreshDependents | defaultButton);
    accepted = OpenItemDialog(context, 4, dialog, page->window) == IDOK;
    if (accepted) {
      // The kind is written only after OK, so a cancelled New dialog leaves kItemWmKind unchanged.
      SetItemValue(context, kItemWmKind, static_cast<ULONG_PTR>(kind));
      GetOptionItemString(context, nameControl, text);
      // A new entry is checked against every existing entry (`except` -1).
      KeepStampNameUnique(context, list->window, nameControl, text, -1);
      LRESULT index = SendMessageW(list->window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      SendMessageW(list->window, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      // `i` becomes the new entry's position. `n` counts it, so the commit below also runs when
      // the list was empty: a count of 0 becomes 1.
      i = static_cast<int>(index);
      ++n;
    }
  } else if (n > 0) {
    // Settings that never loaded a stamp (the stamp switched off) carry no
    // kind: the entry the list shows is loaded first, so that its dialog
    // opens on it.
    auto kindNow = static_cast<int>(GetItemValue(context, kItemWmKind));
    // Loaded only when there is a selection and the current kind is none of the three.
    if (i >= 0 && kindNow != kStampKindText && kindNow != kStampKindImage && kindNow != kStampKindOverlay) {
      LoadStampEntry(context, i);
    }
    // Change sets kItemValidDefaultStamp to 1, while New text sets it to 0.
    SetItemValue(context, kItemValidDefaultStamp, 1);
    uint16_t caption = 0;
    uint16_t dialog = 0;
    uint16_t nameControl = 0;
    // An unknown kind opens no dialog, so `accepted` stays false and nothing is committed.
    switch (static_cast<int>(GetItemValue(context, kItemWmKind))) {
      case kStampKindText: caption = 5005, dialog = kDialogStampText, nameControl = kControlTextName; break;
      case kStampKindImage: caption = 5006, dialog = kDialogStampImage, nameControl = kControlImageName; break;
      case kStampKindOverlay: caption = 5007, dialog = kDialogOverlay, nameControl = kControlOverlayName; break;
      default: break;
    }
    if (dialog != 0) {
      // The caption's string id rides in the low word, and OnStampPageInit sets it as the dialog's
      // title.
      AddChangeBits(context, kChangeCaption | caption);
      accepted = OpenItemDialog(context, 4, dialog, page->window) == IDOK;
    }
    if (accepted && i >= 0) {
      GetOptionItemString(context, nameControl, text);
      KeepStampNameUnique(context, list->window, nameControl, text, i);
      // Replaces the entry in place: the new text goes in at `i`, which pushes the old string to
      // `i + 1`, where it is deleted.
      SendMessageW(list->window, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      SendMessageW(list->window, CB_DELETESTRING, static_cast<WPARAM>(i + 1), 0);
    }
  }
  // Only an accepted dialog with a valid position commits: the option, the selection and the
  // stored entry at `i`, then the renumbering. A cancel leaves the stored entries unchanged.
  if (n > 0 && accepted && i >= 0) {
    SetListOption(context, list, static_cast<ULONG_PTR>(i));
    SendMessageW(list->window, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    SaveStampEntry(context, i);
    RenumberStampList(list->window);
  }
  // The four buttons are repainted so that EditNotify's disabled state, which depends on the count
  // and the selection, shows at once.
  for (uint16_t id : {kControlStampChange, kControlNewText, kControlNewImage, kControlNewOverlay}) {
    Invalidate(context, page, id);
  }
  return 1;
}

// The page's own WM_INITDIALOG: what the New and change buttons left in
// the change word for the sub-dialog.
LRESULT OnStampPageInit(SettingsContext* context, DialogRecord* page) {
  // Reached only through the WM_INITDIALOG branch of StampHandler, whenever a stamp page of this
  // module opens.
  uint32_t bits = GetChangeBits(context);
  if ((bits & kChangeRefreshDependents) != 0) {
    ClearChangeBits(context, kChangeRefreshDependents);
    // The low word is the control id that OnStampNewOrChange stored.
    auto source = static_cast<uint16_t>(bits & kChangeLowMask);
    ControlRecord* control = FindControlByCtrlId(context, page, source);
    if (control != nullptr) RefreshDependentItems(context, page, control->node, control->groupKind);
    // Emptying the names, the text and the files makes the New dialog open blank.
    for (uint16_t id : {kControlTextName, kControlImageName, kControlOverlayName, kControlTextText, kControlImageFile,
                        kControlOverlayFile}) {
      SetOptionItemString(context, id, u"");
    }
    // The font item takes the face of the dialog's own font. Without a window or a font, the item
    // keeps its value.
    HFONT font = page->window != nullptr
                     ? reinterpret_cast<HFONT>(SendMessageW(page->window, WM_GETFONT, 0, 0))
                     : nullptr;
    LOGFONTW logFont = {};
    if (font != nullptr && GetObjectW(font, sizeof logFont, &logFont) != 0) {
      SetTextItem(context, kItemWmFontName, logFont.lfFaceName);
    }
  }
  // Read again, since the first block has cleared its own flag.
  bits = GetChangeBits(context);
  if ((bits & kChangeCaption) != 0) {
    ClearChangeBits(context, kChangeCaption);
    WCHAR caption[kTextBufferChars] = {};
    // The low word is used as a string resource id; an empty string leaves the title unchanged.
    LoadResString(context, bits & kChangeLowMask, caption, kTextBufferChars, 0);
    if (caption[0] != 0 && page->window != nullptr) SetWindowTextW(page->window, caption);
  }
  // Opening the dialog of a kind sets that kind, whether it came from New or from Change.
  switch (page->dialogId) {
    case kDialogStampText: SetItemValue(context, kItemWmKind, kStampKindText); break;
    case kDialogStampImage: SetItemValue(context, kItemWmKind, kStampKindImage); break;
    case kDialogOverlay: SetItemValue(context, kItemWmKind, kStampKindOverlay); break;
    default: break;
  }
  // Answers 0, so the engine's own WM_INITDIALOG processing still runs.
  return 0;
}

LRESULT FontComboMessage(SettingsContext* context, DialogRecord* page, ControlRecord* combo, UINT message,
                         WPARAM wParam, uint16_t itemId) {
  if (message == WM_INITDIALOG) {
    FillFontCombo(context, page, combo, itemId);
    return 1;
  }
  if (message == WM_COMMAND) {
    // Other notifications of the combo are still answered 1, with no action.
    if (HIWORD(wParam) == kComboSelChange) SelectFontFromCombo(context, page, combo, itemId);
    return 1;
  }
  return 0;
}

LRESULT StampHandler(SettingsContext* context, DialogRecord* page, ControlRecord* control, UINT message,
                     WPARAM wParam, LPARAM lParam) {
  // At page level, only WM_INITDIALOG is handled, and it answers 0.
  if (control == nullptr) return message == WM_INITDIALOG ? OnStampPageInit(context, page) : 0;
  if (control->window == nullptr) return 0;
  // A WM_COMMAND counts only when its id is this control's.
  bool command = message == WM_COMMAND && LOWORD(wParam) == control->controlId;
  switch (control->controlId) {
    case kControlStampList:
      if (message == WM_INITDIALOG) return FillStampList(context, control);
      return command ? OnStampListCommand(context, page, control, wParam, lParam) : 0;
    case kControlStampOn:
      return command ? OnStampSwitch(context, page, control, wParam, lParam) : 0;
    case kControlEditDefault:
      if (!command) return 0;
      DispatchItemCommand(context, page, control, wParam, lParam);
      // After the item command has run, the entry recorded in the kItemWmId option is loaded
      // again.
      LoadStampEntry(context, static_cast<int>(GetOptionById(context, kItemWmId)));
      return 1;
    case kControlTextDefault:
      if (!command) return 0;
      DispatchItemCommand(context, page, control, wParam, lParam);
      // The font combo then selects the face that ResetFontCombo picks for this dialog.
      ResetFontCombo(context, page, control, kItemWmFontName, kControlTextFont);
      return 1;
    case kControlTextFont:
      return FontComboMessage(context, page, control, message, wParam, kItemWmFontName);
    case kControlStampDelete:
      return command ? OnStampDelete(context, page) : 0;
    case kControlStampChange:
    case kControlNewText:
    case kControlNewImage:
    case kControlNewOverlay:
      return command ? OnStampNewOrChange(context, page, control->controlId) : 0;
    default:
      return 0;
  }
}

LRESULT CopyProtectHandler(SettingsContext* context, DialogRecord* page, ControlRecord* control, UINT message,
                           WPARAM wParam, LPARAM lParam) {
  if (control == nullptr || control->window == nullptr) return 0;
  // Commands for other controls are left to the engine.
  if (message == WM_COMMAND && LOWORD(wParam) != control->controlId) return 0;
  if (control->controlId == kControlCopyProtectFont) {
    return FontComboMessage(context, page, control, message, wParam, kItemCopyProtectFontName);
  }
  // The Default button acts only on WM_COMMAND; its other messages answer 0.
  if (control->controlId == kControlCopyProtectDefault && message == WM_COMMAND) {
    DispatchItemCommand(context, page, control, wParam, lParam);
    ResetFontCombo(context, page, control, kItemCopyProtectFontName, kControlCopyProtectFont);
    return 1;
  }
  return 0;
}

// ---- The margin dialog's layout without the binding-edge settings.

RECT ClientRectOf(HWND dialog, HWND control) {
  // The control's screen rectangle in the dialog's client coordinates.
  RECT rect = {};
  GetWindowRect(control, &rect);
  ScreenRectToClient(dialog, &rect);
  return rect;
}

void MoveTop(HWND dialog, HWND control, int top) {
  if (control == nullptr) return;
  RECT rect = ClientRectOf(dialog, control);
  // Only the vertical position changes; the left edge and the size are kept.
  MoveWindow(control, rect.left, top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

// Collapses the binding-edge controls onto the anchor's corner, lifts the buttons to the anchor's
// top, and shortens the dialog by the space this frees.
void FoldMarginLayout(HWND dialog) {
  HWND point = GetDlgItem(dialog, kControlMarginPoint);
  HWND ok = GetDlgItem(dialog, IDOK);
  if (point == nullptr || ok == nullptr) return;
  RECT anchor = {};
  GetWindowRect(point, &anchor);
  // Kept in screen coordinates, like okRect below, before `anchor` is converted to client
  // coordinates.
  int anchorBottom = anchor.bottom;
  ScreenRectToClient(dialog, &anchor);
  for (uint16_t id : kFoldedControls) {
    HWND control = GetDlgItem(dialog, id);
    // Each folded control shrinks to one pixel at the anchor's top-left corner instead of being
    // removed.
    if (control != nullptr) MoveWindow(control, anchor.left, anchor.top, 1, 1, TRUE);
  }
  RECT okRect = {};
  GetWindowRect(ok, &okRect);
  // Taken before the buttons move, so it gives the old gap below the anchor.
  int okTop = okRect.top;
  int okHeight = okRect.bottom - okRect.top;
  for (uint16_t id : {static_cast<uint16_t>(IDOK), static_cast<uint16_t>(IDCANCEL), kControlHelp,
                      kControlMarginDefault}) {
    MoveTop(dialog, GetDlgItem(dialog, id), anchor.top);
  }
  HWND unitAnchor = GetDlgItem(dialog, kControlUnitAnchor);
  // The unit button lines up with its anchor's top; without an anchor it stays where it is.
  if (unitAnchor != nullptr) MoveTop(dialog, GetDlgItem(dialog, kControlUnitButton), ClientRectOf(dialog, unitAnchor).top);
  RECT own = {};
  GetWindowRect(dialog, &own);
  HWND parent = GetParent(dialog);
  RECT parentRect = own;
  if (parent != nullptr) GetWindowRect(parent, &parentRect);
  // The dialog goes to the parent's top-left corner, lowered by one button height. The corner is
  // converted into the parent's client coordinates only for a child window.
  POINT corner = {parentRect.left, parentRect.top + okHeight};
  if (parent != nullptr && (GetWindowLongW(dialog, GWL_STYLE) & WS_CHILD) != 0) ScreenToClient(parent, &corner);
  // The dialog shrinks by the gap between the anchor's bottom and the OK button's old top. With a
  // height of 500, an OK top at 900 and an anchor bottom at 700, the new height is 300.
  int height = (own.bottom - own.top) - (okTop - anchorBottom);
  MoveWindow(dialog, corner.x, corner.y, own.right - own.left, height, TRUE);
}

bool IsMarginNumber(uint16_t id) {
  // A linear search over the fixed id table.
  for (uint16_t number : kMarginNumbers) {
    if (number == id) return true;
  }
  return false;
}

}  // namespace

LRESULT EditDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                       WPARAM wParam, LPARAM lParam, void* /*privateBlock*/) {
  // Without a context or a dialog, nothing is handled.
  if (context == nullptr || dialog == nullptr) return 0;
  switch (dialog->dialogId) {
    case kDialogMargin:
      return MarginDialogProc(context, dialog, control, message, wParam, lParam);
    case kDialogEdit:
    case kDialogStampText:
    case kDialogStampImage:
    case kDialogOverlay:
      return StampHandler(context, dialog, control, message, wParam, lParam);
    case kDialogCopyProtect:
      return CopyProtectHandler(context, dialog, control, message, wParam, lParam);
    default:
      return 0;
  }
}

LRESULT MarginDialogProc(SettingsContext* context, DialogRecord* page, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam) {
  if (context == nullptr || page == nullptr) return 0;
  if (control == nullptr) {
    // Folding happens only at WM_INITDIALOG on a model without the function, and the answer 0 lets
    // the engine go on with the initialisation.
    if (message == WM_INITDIALOG && page->window != nullptr && HasModelFunction(kModelFunctionBindingEdges) == 0) {
      FoldMarginLayout(page->window);
    }
    return 0;
  }
  if (control->window == nullptr) return 0;
  if (message == WM_COMMAND && LOWORD(wParam) != control->controlId) return 0;
  if (IsMarginNumber(control->controlId)) {
    // Only kill-focus and change notifications act; after the item command, the whole page is
    // refreshed from the new values.
    if (message != WM_COMMAND || (HIWORD(wParam) != kEditKillFocus && HIWORD(wParam) != kEditChange)) return 0;
    DispatchItemCommand(context, page, control, wParam, lParam);
    RefreshDialogItems(context, page, 0);
    return 1;
  }
  if (control->controlId == kControlMarginDefault) {
    if (message != WM_COMMAND) return 0;
    DispatchItemCommand(context, page, control, wParam, lParam);
    // After the Default command, the header/footer font combo selects the face that ResetFontCombo
    // picks.
    ResetFontCombo(context, page, control, kItemHFFontName, kControlHeaderFont);
    return 1;
  }
  if (control->controlId == kControlHeaderFont) {
    return FontComboMessage(context, page, control, message, wParam, kItemHFFontName);
  }
  return 0;
}

int32_t EditNotify(SettingsContext* context, uint32_t event, void* data, void* /*privateBlock*/) {
  // A null payload is never handled.
  if (context == nullptr || data == nullptr) return 0;
  if (event == kNotifyPaintStampSample) {
    const auto* notice = static_cast<const StampSampleNotice*>(data);
    const auto* control = reinterpret_cast<const ControlRecord*>(notice->control);
    auto width = static_cast<int>(notice->width);
    auto height = static_cast<int>(notice->height);
    auto target = reinterpret_cast<HDC>(notice->target);
    const auto* rect = reinterpret_cast<const RECT*>(notice->rect);
    // Both painters get the same arguments for every sample paint.
    DrawStampSample(context, control, width, height, target, rect);
    DrawCopyProtectSample(context, control, width, height, target, rect);
    return 1;
  }
  if (event != kNotifyControlState) return 0;
  auto* query = static_cast<ControlStateQuery*>(data);
  auto* control = reinterpret_cast<ControlRecord*>(query->control);
  auto* dialog = reinterpret_cast<DialogRecord*>(query->dialog);
  if (control == nullptr) return 0;
  uint16_t id = control->controlId;
  // Any other control answers 0 and keeps its normal state.
  if (id != kControlStampDelete && id != kControlNewText && id != kControlNewImage && id != kControlNewOverlay) return 0;
  ControlRecord* list = dialog != nullptr ? FindControlByCtrlId(context, dialog, kControlStampList) : nullptr;
  // Answers 1 but leaves `handled` unset when the page has no list window.
  if (list == nullptr || list->window == nullptr) return 1;
  bool grey = false;
  if (id == kControlStampDelete) {
    LRESULT selection = SendMessageW(list->window, CB_GETCURSEL, 0, 0);
    // Delete is disabled while a built-in entry is selected; with no selection, it stays enabled.
    grey = selection >= 0 && selection < kBuiltInStamps;
  } else {
    // The New buttons are disabled once the list holds kMaxStampEntries entries.
    grey = SendMessageW(list->window, CB_GETCOUNT, 0, 0) >= kMaxStampEntries;
  }
  // These buttons have no description node to enable them again, so the
  // answer sets the state both ways.
  control->state = (control->state & ~kControlDisabledMask) | (grey ? 1u << kControlDisabledShift : 0u);
  query->handled = 1;
  return 1;
}

void FillFontCombo(SettingsContext* context, DialogRecord* page, ControlRecord* combo, uint16_t itemId) {
  if (context == nullptr || combo == nullptr || combo->window == nullptr) return;
  // Emptied first, so a second fill does not duplicate faces.
  SendMessageW(combo->window, CB_RESETCONTENT, 0, 0);
  FontFaceTarget target = {context, combo, nullptr};
  HDC dc = GetDC(nullptr);
  if (dc != nullptr) {
    EnumFontFamiliesW(dc, nullptr, AddFontFace, reinterpret_cast<LPARAM>(&target));
    ReleaseDC(nullptr, dc);
  }
  auto count = static_cast<int>(SendMessageW(combo->window, CB_GETCOUNT, 0, 0));
  // Item data is set to each face's position after enumeration.
  for (int i = 0; i < count; ++i) SendMessageW(combo->window, CB_SETITEMDATA, static_cast<WPARAM>(i), i);
  WCHAR face[kFaceChars] = {};
  GetTextItem(context, itemId, face);
  int index = FindFace(combo->window, face);
  // A saved face that is still listed is selected and stored as the combo's option.
  if (index >= 0) {
    SendMessageW(combo->window, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SetControlItemOption(context, combo, static_cast<ULONG_PTR>(index));
  } else {
    // The face is no longer installed: the default face, else the first.
    WCHAR fallback[kFontNameChars + 1] = {};
    GetDefaultFontName(context, fallback);
    index = FindFace(combo->window, fallback);
    TakeFaceEntry(context, combo, index >= 0 ? index : 0, itemId);
  }
  // The control is updated from its item once the selection is settled.
  UpdateItemControl(context, page, combo);
}

void SelectFontFromCombo(SettingsContext* context, DialogRecord* /*page*/, ControlRecord* combo, uint16_t itemId) {
  if (context == nullptr || combo == nullptr || combo->window == nullptr) return;
  LRESULT selection = SendMessageW(combo->window, CB_GETCURSEL, 0, 0);
  // With no selection, the items stay unchanged.
  if (selection < 0) return;
  TakeFaceEntry(context, combo, static_cast<int>(selection), itemId);
}

void ResetFontCombo(SettingsContext* context, DialogRecord* page, ControlRecord* /*control*/, uint16_t itemId,
                    uint16_t comboId) {
  if (context == nullptr || page == nullptr) return;
  ControlRecord* combo = FindControlByCtrlId(context, page, comboId);
  if (combo == nullptr || combo->window == nullptr) return;
  WCHAR face[kFaceChars] = {};
  // With defaults locked, the margin and copy-protection dialogs keep the face their item already
  // holds. With only the header/footer lock, the margin dialog keeps it too; every other case
  // takes the default face name.
  if (IsDefaultLocked(context) != 0 && page->dialogId == kDialogMargin) {
    GetTextItem(context, kItemHFFontName, face);
  } else if (IsDefaultLocked(context) != 0 && page->dialogId == kDialogCopyProtect) {
    GetTextItem(context, kItemCopyProtectFontName, face);
  } else if (IsDefaultLocked(context) == 0 && IsHeaderFooterLocked(context) != 0 && page->dialogId == kDialogMargin) {
    GetTextItem(context, kItemHFFontName, face);
  } else {
    GetDefaultFontName(context, face);
  }
  int index = FindFace(combo->window, face);
  // A face that is not listed falls back to entry 0.
  TakeFaceEntry(context, combo, index >= 0 ? index : 0, itemId);
}

void ScreenRectToClient(HWND window, RECT* rect) {
  if (rect == nullptr) return;
  POINT topLeft = {rect->left, rect->top};
  POINT bottomRight = {rect->right, rect->bottom};
  // Converts both corners, so the rectangle keeps its size in client coordinates.
  ScreenToClient(window, &topLeft);
  ScreenToClient(window, &bottomRight);
  *rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}
