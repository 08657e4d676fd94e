// Edit boxes and numeric edits: their fills, updates, notifications and
// the reader of typed numbers.
#include "ui64/sheet/edit_controls.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "context/context.h"
#include "context/module_broadcast.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/paper_values.h"
#include "items/units.h"
#include "modules/custom_paper.h"
#include "outside/resource_strings.h"
#include "system/languages.h"
#include "ui64/services/edit_state.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/item_control.h"
#include "ui64/sheet/value_change.h"
#include "win/strings.h"
#include "win/user.h"

namespace {

// The free-size dialogs, whose length fields keep to the shown range.
constexpr uint16_t kDialogFreeSize = 1017;
constexpr uint16_t kDialogFreeSizeInput = 1041;
// Value types of wide-string items (besides kTypeWideText).
constexpr uint32_t kTypeWideTextShort = 8;
// The characters a unit text may take, and the number shown in it.
constexpr int kUnitTextChars = 16;
constexpr int kShownNumberChars = 32;
// The backspace a refused length character is taken back with.
constexpr WPARAM kBackspace = 8;
// The shown-state bits of a control's state word.
constexpr uint32_t kShownStateMask = 0x3;

bool HasLiveItem(const SettingsContext* context, const ControlRecord* control) {
  return context != nullptr && context->work != nullptr && control != nullptr && control->item != nullptr;
}

// Whether the item lives in the settings image (a data block is named).
bool IsImageItem(const ControlRecord* control) {
  return control->item != nullptr && ItemBlock(control->item->typeWord) != 0;
}

bool IsLengthControl(const ControlRecord* control) { return (control->flags & kControlFlagLengthInUnits) != 0; }

bool IsMultiLine(const ControlRecord* control) {
  return (GetWindowLongPtrW(control->window, GWL_STYLE) & ES_MULTILINE) != 0;
}

int TextLength(const WCHAR* text) {
  int length = 0;
  while (text[length] != 0) ++length;
  return length;
}

bool SameText(const WCHAR* a, const WCHAR* b) {
  int i = 0;
  for (; a[i] != 0 && a[i] == b[i]; ++i) {
  }
  return a[i] == b[i];
}

// Copies `text` into `buffer` of `size` characters, cut where needed.
void CopyText(WCHAR* buffer, int size, const WCHAR* text) {
  int i = 0;
  for (; i < size - 1 && text[i] != 0; ++i) buffer[i] = text[i];
  buffer[i] = 0;
}

// Appends `text` to the text in `buffer` of `size` characters, cut where
// needed.
void AppendText(WCHAR* buffer, int size, const WCHAR* text) {
  int start = TextLength(buffer);
  if (start < size) CopyText(buffer + start, size - start, text);
}

// Every backslash-n pair of the stored text becomes CR LF, into `out` of
// `size` characters; a pair that no longer fits is left out whole.
void StoredToShown(const WCHAR* text, WCHAR* out, int size) {
  int o = 0;
  for (int i = 0; text[i] != 0 && o < size - 1; ++i) {
    if (text[i] == u'\\' && text[i + 1] == u'n') {
      if (o + 2 > size - 1) break;
      out[o++] = u'\r';
      out[o++] = u'\n';
      ++i;
    } else {
      out[o++] = text[i];
    }
  }
  out[o] = 0;
}

// Every CR LF of the shown text becomes backslash-n, in place (the text
// keeps its length).
void ShownToStored(WCHAR* text) {
  for (int i = 0; text[i] != 0; ++i) {
    if (text[i] == u'\r' && text[i + 1] == u'\n') {
      text[i] = u'\\';
      text[i + 1] = u'n';
      ++i;
    }
  }
}

// The item's byte size and the characters a text buffer for it needs.
int ItemBytes(const ControlRecord* control) { return static_cast<int>(ItemSize(control->item->typeWord)); }
int TextBufferChars(const ControlRecord* control) { return std::max(kTextBufferChars, ItemBytes(control) + 1); }

std::unique_ptr<WCHAR[]> NewText(int chars) {
  std::unique_ptr<WCHAR[]> text(new (std::nothrow) WCHAR[static_cast<size_t>(chars)]);
  if (text != nullptr) text[0] = 0;
  return text;
}

// ---- What a typed or pasted change of an edit box keeps.

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether the item holds wide text, each character kept as it is; other
// text items hold the ANSI code page's bytes.
bool IsWideItem(const ControlRecord* control) { return ItemValueType(control->item->typeWord) == kTypeWideText; }

// What the item holds of text, its terminator left out: characters of a
// wide item, else bytes.
int ItemTextRoom(const ControlRecord* control) {
  int bytes = ItemBytes(control);
  return std::max(IsWideItem(control) ? bytes / 2 - 1 : bytes - 1, 0);
}

// What `count` characters of `text` take in the item: units of a wide
// item, else ANSI bytes.
int ItemCost(const WCHAR* text, int count, bool wide) {
  if (count <= 0) return 0;
  if (wide) return count;
  return std::max(WideCharToMultiByte(CP_ACP, 0, text, count, nullptr, 0, nullptr, nullptr), 0);
}

// The units of the character that starts at text[i] of `end`: a surrogate
// pair and a CR LF go whole.
int CharUnits(const WCHAR* text, int i, int end) {
  if (i + 1 >= end) return 1;
  bool pair = IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]);
  return pair || (text[i] == u'\r' && text[i + 1] == u'\n') ? 2 : 1;
}

// Appends to `out` (at `*length`, at most `capacity` units more) the
// characters of the inserted run `run` of `count` units, in order, while
// `room` takes them. In an ANSI item each goes in as the code page gives
// it back, so that one the code page cannot hold shows as what is stored
// ("?"); one that does not convert at all, and the first half of a
// surrogate pair still being typed at the run's end, are left out.
// Returns the units appended.
int KeepInsertion(const WCHAR* run, int count, int room, bool wide, WCHAR* out, int* length, int capacity) {
  int appended = 0;
  int i = 0;
  while (i < count) {
    int units = CharUnits(run, i, count);
    const WCHAR* c = run + i;
    i += units;
    if (wide) {
      if (units > room || appended + units > capacity) break;
      for (int k = 0; k < units; ++k) out[(*length)++] = c[k];
      room -= units;
      appended += units;
      continue;
    }
    if (units == 1 && IsHighSurrogate(c[0]) && i == count) break;
    char bytes[8] = {};
    int need = WideCharToMultiByte(CP_ACP, 0, c, units, bytes, static_cast<int>(sizeof bytes), nullptr, nullptr);
    if (need <= 0) continue;
    if (need > room) break;
    WCHAR back[8] = {};
    int backUnits = MultiByteToWideChar(CP_ACP, 0, bytes, need, back, 8);
    if (backUnits <= 0) continue;
    if (appended + backUnits > capacity) break;
    for (int k = 0; k < backUnits; ++k) out[(*length)++] = back[k];
    room -= need;
    appended += backUnits;
  }
  return appended;
}

// The units `a` and `b` share at their starts, at most `most`.
int CommonPrefix(const WCHAR* a, const WCHAR* b, int most) {
  int n = 0;
  while (n < most && a[n] == b[n]) ++n;
  return n;
}

// The units the texts of lengths `na` and `nb` share at their ends, at
// most `most`.
int CommonSuffix(const WCHAR* a, int na, const WCHAR* b, int nb, int most) {
  int n = 0;
  while (n < most && a[na - 1 - n] == b[nb - 1 - n]) ++n;
  return n;
}

// Shows `text` in the box with the selection from `start` to `end`.
void ShowWithSelection(HWND window, const WCHAR* text, int start, int end) {
  SetWindowTextW(window, text);
  SendMessageW(window, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

// A change of the box's text (EN_UPDATE, EN_CHANGE) kept in its item as
// typed. The change is the run between what the box and the item (shown
// as the box shows it) share at their starts and ends, ending at the
// caret where that fits; of the run's inserted characters as many as the
// item's room takes are kept, in order, an ANSI item's unconvertible ones
// as the code page stores them. The box shows what was kept, the caret
// right after it; when nothing of a typed or pasted text was kept, the
// box shows the item as before with the selection as it was. A box text
// set from outside that the item cannot hold even around the run is cut
// whole at the item's room.
void KeepTypedText(SettingsContext* context, ControlRecord* control) {
  HWND window = control->window;
  bool wide = IsWideItem(control);
  bool multiLine = IsMultiLine(control);
  int chars = TextBufferChars(control);
  int boxLength = std::max(GetWindowTextLengthW(window), 0);
  std::unique_ptr<WCHAR[]> box = NewText(boxLength + 1);
  std::unique_ptr<WCHAR[]> kept = NewText(boxLength + 1);
  std::unique_ptr<WCHAR[]> text = NewText(boxLength + 1);
  std::unique_ptr<WCHAR[]> stored = NewText(chars);
  std::unique_ptr<WCHAR[]> held = NewText(chars);
  // Out of memory: the item and the box stay as they are.
  if (box == nullptr || kept == nullptr || text == nullptr || stored == nullptr || held == nullptr) return;
  boxLength = std::clamp(GetWindowTextW(window, box.get(), boxLength + 1), 0, boxLength);
  box[boxLength] = 0;
  if (GetItemString(context, control->item, stored.get()) == nullptr) stored[0] = 0;
  if (multiLine) {
    StoredToShown(stored.get(), held.get(), chars);
  } else {
    CopyText(held.get(), chars, stored.get());
  }
  if (SameText(box.get(), held.get())) return;
  int heldLength = TextLength(held.get());

  // The run: what follows the caret is the text the item had at its end
  // when it matches; else the longest shared end.
  DWORD selectionStart = 0;
  DWORD selectionEnd = 0;
  SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart), reinterpret_cast<LPARAM>(&selectionEnd));
  int shortest = std::min(boxLength, heldLength);
  int caret = static_cast<int>(std::min<DWORD>(selectionEnd, static_cast<DWORD>(boxLength)));
  int suffix = boxLength - caret;
  if (suffix > shortest || CommonSuffix(box.get(), boxLength, held.get(), heldLength, suffix) != suffix) {
    suffix = CommonSuffix(box.get(), boxLength, held.get(), heldLength, shortest);
  }
  int prefix = CommonPrefix(box.get(), held.get(), shortest - suffix);
  // Never between the halves of a surrogate pair or of a CR LF.
  if (prefix > 0 && (IsHighSurrogate(box[prefix - 1]) || (box[prefix - 1] == u'\r' && box[prefix] == u'\n'))) {
    --prefix;
  }
  int suffixAt = boxLength - suffix;
  if (suffix > 0 && suffixAt > 0 &&
      (IsLowSurrogate(box[suffixAt]) || (box[suffixAt] == u'\n' && box[suffixAt - 1] == u'\r'))) {
    --suffix;
  }
  int room = ItemTextRoom(control) - ItemCost(box.get(), prefix, wide) -
             ItemCost(box.get() + boxLength - suffix, suffix, wide);
  if (room < 0) {
    prefix = 0;
    suffix = 0;
    room = ItemTextRoom(control);
  }
  int runEnd = boxLength - suffix;

  int length = 0;
  for (; length < prefix; ++length) kept[length] = box[length];
  int taken = KeepInsertion(box.get() + prefix, runEnd - prefix, room, wide, kept.get(), &length, runEnd - prefix);
  if (taken == 0 && runEnd > prefix) {
    ShowWithSelection(window, held.get(), prefix, heldLength - suffix);
    return;
  }
  for (int i = runEnd; i < boxLength; ++i) kept[length++] = box[i];
  kept[length] = 0;

  // The stored form (CR LF as backslash-n), and the box's text as the item
  // shows it again, so that a backslash-n typed in a multi-line box is a
  // line break there; both keep the length, and so the caret's place.
  CopyText(text.get(), boxLength + 1, kept.get());
  if (multiLine) {
    ShownToStored(text.get());
    StoredToShown(text.get(), kept.get(), boxLength + 1);
  }
  if (!SameText(text.get(), stored.get())) SetItemString(context, control->item, text.get());
  int caretAfter = prefix + taken;
  if (!SameText(kept.get(), box.get())) ShowWithSelection(window, kept.get(), caretAfter, caretAfter);
}

// The record of notifications 38-43, 51 and 58: the control and a value.
ControlNotifyRecord Notify(SettingsContext* context, uint32_t code, ControlRecord* control, int64_t value) {
  ControlNotifyRecord record = {reinterpret_cast<uint64_t>(control), value};
  BroadcastModuleNotify(context, code, &record);
  return record;
}

// Marks the item changed, so that the next refresh shows it again.
void MarkItemChanged(SettingItem* item) { item->stateGroup = (item->stateGroup & ~kStateWriteMask) | kStateWritten; }

bool IsItemChanged(const SettingItem* item) { return (item->stateGroup & kStateWriteMask) == kStateWritten; }

int32_t ItemOption(SettingsContext* context, const ControlRecord* control) {
  return static_cast<int32_t>(GetItemOption(context, control->item));
}

// The scale of a length field: tenths of a millimetre or hundredths of
// an inch.
int32_t UnitScale(SettingsContext* context) { return IsMetricUnits(context) != 0 ? 10 : 100; }

// Holds the pending size item (702, 703 or 709) while a numeric handler
// runs, so that the key filter and the number formatter take a sign.
class PendingSizeItem {
 public:
  PendingSizeItem(SettingsContext* context, const ControlRecord* control) : context_(context) {
    SetAdjustmentEditItem(context, control);
  }
  ~PendingSizeItem() { ClearAdjustmentEditItem(context_); }
  PendingSizeItem(const PendingSizeItem&) = delete;
  PendingSizeItem& operator=(const PendingSizeItem&) = delete;

 private:
  SettingsContext* context_;
};

// The record's unit text with its decoration (empty without one).
void LoadUnitText(SettingsContext* context, const NumericValueRecord& record, WCHAR* unit) {
  unit[0] = 0;
  if (record.unitStringId != 0) LoadResString(context, record.unitStringId, unit, kUnitTextChars, 1);
}

// `value` as the field shows it: with the scale's decimals (1: the plain
// integer), then the unit text when there is a record; into `out` of
// `size` characters.
void FormatFieldText(SettingsContext* context, const NumericValueRecord* record, int32_t scale, int32_t value,
                     WCHAR* out, int size) {
  WCHAR number[kScaledNumberChars] = {};
  FormatScaledNumber(number, static_cast<uint32_t>(std::max(scale, 1)), value, context);
  CopyText(out, size, number);
  if (record == nullptr) return;
  WCHAR unit[kUnitTextChars] = {};
  LoadUnitText(context, *record, unit);
  AppendText(out, size, unit);
}

// The number in the text with an overflow flag: the reader behind
// ParseNumberText, which the length checks also ask whether the text was
// too large.
// The decimals of a scale: how often it divides by 10 while above 1 (1:
// none, 10: one, 100: two).
int DecimalsOfScale(int32_t scale) {
  int decimals = 0;
  for (int32_t s = scale; s > 1; s /= 10) ++decimals;
  return decimals;
}

int32_t ParseNumber(const WCHAR* text, int32_t scale, SettingsContext* context, bool* overflow) {
  *overflow = false;
  int decimals = DecimalsOfScale(scale);
  WCHAR separator = IsEuropeanLanguage(context) != 0 ? u',' : u'.';
  constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
  bool negative = false;
  int64_t value = 0;
  bool digits = false;
  for (int i = 0; text != nullptr && text[i] != 0; ++i) {
    WCHAR c = text[i];
    if (c == u'-') {
      negative = true;
      continue;
    }
    if (c < u'0' || c > u'9') continue;
    digits = true;
    // The checks come before each step, so that the value never leaves
    // what 32 bits hold.
    for (; text[i] >= u'0' && text[i] <= u'9'; ++i) {
      value = value * 10 + (text[i] - u'0');
      if (value > kLimit) {
        *overflow = true;
        return 0;
      }
    }
    int given = 0;
    if (text[i] == separator) {
      for (++i; given < decimals && text[i] >= u'0' && text[i] <= u'9'; ++i, ++given) {
        value = value * 10 + (text[i] - u'0');
        if (value > kLimit) {
          *overflow = true;
          return 0;
        }
      }
    }
    for (; given < decimals; ++given) {
      value *= 10;
      if (value > kLimit) {
        *overflow = true;
        return 0;
      }
    }
    break;
  }
  if (!digits) return 0;
  return static_cast<int32_t>(negative ? -value : value);
}

// ---- Numeric edit pieces.

// The characters `value` takes as the field shows it (decimals, separator
// and sign included, no unit text).
int ShownNumberChars(SettingsContext* context, int32_t scale, int32_t value) {
  WCHAR number[kScaledNumberChars] = {};
  FormatScaledNumber(number, static_cast<uint32_t>(std::max(scale, 1)), value, context);
  return TextLength(number);
}

// The characters a number of the record's range may take: the record's
// digit limit, but never fewer than the range's largest (and, for a range
// below zero, its smallest) value takes as the field shows it, so that
// every value of the range can be typed.
int NumberDigitLimit(SettingsContext* context, const ControlRecord* control, const NumericValueRecord& record) {
  bool length = IsLengthControl(control);
  int32_t scale = length ? UnitScale(context) : record.scale;
  auto shown = [&](int32_t value) { return length ? GetItemInUserUnits(context, 0, value) : value; };
  int limit = std::max<int>(record.digitLimit, ShownNumberChars(context, scale, shown(record.maximum)));
  if (record.minimum < 0) limit = std::max(limit, ShownNumberChars(context, scale, shown(record.minimum)));
  return limit;
}

// `value` held within the record's range: the nearer bound when outside.
int32_t ClampToRecordRange(const NumericValueRecord& record, int32_t value) {
  if (record.minimum > record.maximum) return value;
  return std::clamp(value, record.minimum, record.maximum);
}

// The length field's typed value that does not fit its item: above the
// 16-bit items' maxima, negative outside the pending size items, or more
// whole units than 2^31 / 1200 inch hold.
bool LengthRefused(SettingsContext* context, const ControlRecord* control, const WCHAR* text, int32_t typed) {
  uint32_t valueType = ItemValueType(control->item->typeWord);
  if (valueType == kTypeS16 && typed > 32767) return true;
  if (valueType == kTypeU16 && typed > 65535) return true;
  if (typed < 0 && GetPendingSizeItem(context) == 0) return true;
  bool overflow = false;
  int32_t whole = ParseNumber(text, 0, context, &overflow);
  int32_t limit = IsMetricUnits(context) != 0 ? kMaxLengthMillimetres : kMaxLengthInches;
  return overflow || whole > limit;
}

// EN_CHANGE of a numeric edit: 1 when the typed number was stored.
LRESULT StoreTypedNumber(SettingsContext* context, ControlRecord* control) {
  WCHAR* text = context->work->ui.textBuffer;
  text[0] = 0;
  GetWindowTextW(control->window, text, kTextBufferChars);
  uint32_t valueType = ItemValueType(control->item->typeWord);
  if (valueType < kTypeS8 || valueType > kTypeU32) return 1;
  NumericValueRecord record = {};
  bool hasRecord = ReadNumericValueRecord(control->node, &record) != 0;
  bool length = IsLengthControl(control);
  bool overflow = false;
  int32_t raw = ParseNumber(text, length ? UnitScale(context) : (hasRecord ? record.scale : 0), context, &overflow);
  int32_t typed = length ? SetItemFromUserUnits(context, 0, raw) : raw;
  if (length) {
    if (overflow || LengthRefused(context, control, text, typed)) {
      PostMessageW(control->window, WM_CHAR, kBackspace, 0);
      return 0;
    }
    if (raw == GetItemInUserUnits(context, 0, ItemOption(context, control))) return 0;
  }
  if (typed == ItemOption(context, control)) return 0;
  Notify(context, kNotifyNumberTyped, control, raw);
  SetItemOption(context, control->item, static_cast<ULONG_PTR>(typed));
  return 1;
}

// EN_UPDATE of a numeric edit: the digit limit, and room for the unit text
// when the text ends with it.
void LimitNumberText(SettingsContext* context, ControlRecord* control) {
  NumericValueRecord record = {};
  if (ReadNumericValueRecord(control->node, &record) == 0) return;
  int limit = NumberDigitLimit(context, control, record);
  WCHAR unit[kUnitTextChars] = {};
  LoadUnitText(context, record, unit);
  int unitLength = TextLength(unit);
  if (unitLength > 0) {
    WCHAR* text = context->work->ui.textBuffer;
    text[0] = 0;
    int length = GetWindowTextW(control->window, text, kTextBufferChars);
    if (length >= unitLength && SameText(text + length - unitLength, unit)) limit += unitLength;
  }
  SendMessageW(control->window, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

// On the free-size dialogs: a length outside the shown range becomes the
// nearer bound (HoldLengthInShownRange).
void KeepLengthInShownRange(SettingsContext* context, ControlRecord* control) {
  int32_t minimum = 0;
  int32_t maximum = 0;
  if (GetNumericRangeInUserUnits(context, control, &minimum, &maximum) == 0) return;
  int32_t option = ItemOption(context, control);
  int32_t value = HoldLengthInShownRange(context, option, minimum, maximum);
  if (value == option) return;
  Notify(context, kNotifyNumberChanged, control, value);
  SetItemOption(context, control->item, static_cast<ULONG_PTR>(value));
}

// After the field was left: a text whose number the item does not hold
// (one outside the range, held to the bound) shows the item's value at
// once, so that the box never shows a number the settings do not have.
void ShowHeldNumber(SettingsContext* context, ControlRecord* control, const NumericValueRecord& record) {
  if (control->window == nullptr) return;
  WCHAR* text = context->work->ui.textBuffer;
  text[0] = 0;
  GetWindowTextW(control->window, text, kTextBufferChars);
  bool length = IsLengthControl(control);
  int32_t scale = length ? UnitScale(context) : record.scale;
  int32_t option = ItemOption(context, control);
  int32_t shownValue = length ? GetItemInUserUnits(context, 0, option) : option;
  bool overflow = false;
  if (ParseNumber(text, scale, context, &overflow) == shownValue && !overflow) return;
  WCHAR shown[kShownNumberChars] = {};
  FormatFieldText(context, &record, scale, shownValue, shown, kShownNumberChars);
  SetWindowTextW(control->window, shown);
}

}  // namespace

int32_t ParseNumberText(const WCHAR* text, int32_t scale, SettingsContext* context) {
  bool overflow = false;
  return ParseNumber(text, scale, context, &overflow);
}

int NumberFieldDecimals(SettingsContext* context, const ControlRecord* control) {
  if (context == nullptr || control == nullptr) return 0;
  int32_t scale = 0;
  if (IsLengthControl(control)) {
    scale = UnitScale(context);
  } else {
    NumericValueRecord record = {};
    if (ReadNumericValueRecord(control->node, &record) != 0) scale = record.scale;
  }
  return DecimalsOfScale(scale);
}

// ==== Edit boxes.

LRESULT FillEditItem(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  if (!HasLiveItem(context, control)) return 0;
  StringValueRecord record = {};
  int limit = 0;
  if (ReadStringValueRecord(control->node, &record) != 0) {
    limit = record.maxLength;
    if (limit > kPathTextLimit && (control->flags & kControlFlagPathLimit) != 0) limit = kPathTextLimit;
    SendMessageW(control->window, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    // A password field hides its text whatever other display bits it has.
    if ((record.displayKind & kStringShowPassword) != 0 &&
        SendMessageW(control->window, EM_GETPASSWORDCHAR, 0, 0) != u'*') {
      SendMessageW(control->window, EM_SETPASSWORDCHAR, u'*', 0);
    }
    return 0;
  }
  uint32_t valueType = ItemValueType(control->item->typeWord);
  int bytes = ItemBytes(control);
  limit = (valueType == kTypeWideTextShort || valueType == kTypeWideText) ? bytes / 2 - 1 : bytes - 1;
  SendMessageW(control->window, EM_LIMITTEXT, static_cast<WPARAM>(std::max(limit, 0)), 0);
  return 0;
}

void UpdateEditItem(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  if (context == nullptr || context->work == nullptr || control == nullptr || control->window == nullptr) return;
  if (GetItemExtraBlock(control, kExtraBlockRefusal) != nullptr) return;
  int chars = control->item != nullptr ? TextBufferChars(control) : kTextBufferChars;
  std::unique_ptr<WCHAR[]> wanted = NewText(chars);
  std::unique_ptr<WCHAR[]> shown = NewText(chars);
  std::unique_ptr<WCHAR[]> current = NewText(kTextBufferChars);
  if (wanted == nullptr || shown == nullptr || current == nullptr) return;  // out of memory: the box stays
  GetWindowTextW(control->window, current.get(), kTextBufferChars);
  if (IsImageItem(control)) {
    if (GetItemString(context, control->item, wanted.get()) == nullptr) wanted[0] = 0;
  } else {
    CopyText(wanted.get(), chars, current.get());
  }
  if (IsMultiLine(control)) {
    StoredToShown(wanted.get(), shown.get(), chars);
  } else {
    CopyText(shown.get(), chars, wanted.get());
  }
  if (!SameText(shown.get(), current.get())) SetWindowTextW(control->window, shown.get());
}

LRESULT HandleEditCommand(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control, WPARAM wParam,
                          LPARAM /*lParam*/) {
  if (!HasLiveItem(context, control) || !IsImageItem(control)) return 0;
  uint16_t code = GetNotifyCode(wParam);
  int bytes = ItemBytes(control);
  if (code == EN_CHANGE || code == EN_UPDATE) {
    KeepTypedText(context, control);
    return 1;
  }
  if (code == EN_KILLFOCUS) {
    int chars = bytes + 2;
    std::unique_ptr<WCHAR[]> text = NewText(chars);
    if (text == nullptr) return 0;
    GetWindowTextW(control->window, text.get(), chars);
    if (IsMultiLine(control)) ShownToStored(text.get());
    if ((control->flags & kControlFlagKeepBlanks) != 0) return 0;
    int length = TextLength(text.get());
    int start = 0;
    while (start < length && text[start] == u' ') ++start;
    int end = length;
    while (end > start && text[end - 1] == u' ') --end;
    if (end - start == length) return 0;
    text[end] = 0;
    const WCHAR* trimmed = text.get() + start;
    SetItemString(context, control->item, trimmed);
    // The box shows the stored text in its own form (CR LF in a
    // multi-line box).
    std::unique_ptr<WCHAR[]> shown = NewText(chars * 2);
    if (shown == nullptr) return 0;
    if (IsMultiLine(control)) {
      StoredToShown(trimmed, shown.get(), chars * 2);
    } else {
      CopyText(shown.get(), chars * 2, trimmed);
    }
    SetWindowTextW(control->window, shown.get());
    return 0;
  }
  return 0;
}

// ==== The numeric edit.

LRESULT FillNumberItem(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  if (!HasLiveItem(context, control)) return 0;
  NumericValueRecord record = {};
  int limit = kDefaultDigitLimit;
  if (ReadNumericValueRecord(control->node, &record) != 0) {
    limit = NumberDigitLimit(context, control, record);
    WCHAR unit[kUnitTextChars] = {};
    LoadUnitText(context, record, unit);
    limit += TextLength(unit);
  }
  SendMessageW(control->window, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  return 0;
}

void UpdateNumberItem(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  if (!HasLiveItem(context, control)) return;
  PendingSizeItem pending(context, control);
  WCHAR* text = context->work->ui.textBuffer;
  text[0] = 0;
  GetWindowTextW(control->window, text, kTextBufferChars);
  NumericValueRecord record = {};
  bool hasRecord = ReadNumericValueRecord(control->node, &record) != 0;
  bool length = IsLengthControl(control);
  int32_t unitScale = UnitScale(context);
  int32_t typed = 0;
  if (length) {
    // A unit switch shows the field anew in the other unit.
    SettingItem* unitItem = FindItem(context, kItemDspUnit);
    if (unitItem != nullptr && IsItemChanged(unitItem)) text[0] = 0;
    typed = SetItemFromUserUnits(context, 0, ParseNumberText(text, unitScale, context));
  } else {
    typed = ParseNumberText(text, hasRecord ? record.scale : 0, context);
  }
  int64_t answer = Notify(context, kNotifyNumberOverride, control, 0).value;
  int32_t current = answer != 0 ? SetItemFromUserUnits(context, 0, static_cast<int32_t>(answer))
                                : ItemOption(context, control);
  bool same = false;
  if (length && unitScale == 100 && Notify(context, kNotifyNumberInchDisplay, control, 0).value != 0) {
    same = ParseNumberText(text, 100, context) == GetItemInUserUnits(context, 0, ItemOption(context, control));
  }
  bool focused = GetFocus() == control->window && control->window != nullptr;
  bool empty = text[0] == 0;
  bool rewrite = (empty && !focused) || (IsItemChanged(control->item) && !focused) || (current != typed && !same);
  if (!rewrite) return;

  int32_t value = current;
  int32_t shownValue = value;
  if (length) {
    shownValue = GetItemInUserUnits(context, 0, value);
    if (hasRecord) {
      if (empty && IsWindowVisible(control->window)) {
        value = std::clamp(value, record.minimum, std::max(record.minimum, record.maximum));
        SetItemOption(context, control->item, static_cast<ULONG_PTR>(value));
      }
      shownValue = GetItemInUserUnits(context, 0, value);
      int32_t minimum = 0;
      int32_t maximum = 0;
      if (GetNumericRangeInUserUnits(context, control, &minimum, &maximum) != 0) {
        if (value <= record.maximum && shownValue > maximum) shownValue = maximum;
        if (value >= record.minimum && shownValue < minimum) shownValue = minimum;
      }
    }
  }
  int32_t scale = length ? unitScale : (hasRecord ? record.scale : 1);
  WCHAR shown[kTextBufferChars] = {};
  FormatFieldText(context, hasRecord ? &record : nullptr, scale, shownValue, shown, kTextBufferChars);
  if (!SameText(shown, text)) SetWindowTextW(control->window, shown);
}

LRESULT HandleNumberCommand(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control, WPARAM wParam,
                            LPARAM /*lParam*/) {
  if (context == nullptr || context->work == nullptr || control == nullptr) return 0;
  if ((control->state & kShownStateMask) != 0) return 0;
  PendingSizeItem pending(context, control);
  uint16_t code = GetNotifyCode(wParam);
  if (code == EN_CHANGE && control->item != nullptr) return StoreTypedNumber(context, control);
  if (code == EN_UPDATE) LimitNumberText(context, control);
  return 0;
}

LRESULT HandleNumberMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                            WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (message != WM_KILLFOCUS || !HasLiveItem(context, control)) return 0;
  PendingSizeItem pending(context, control);
  NumericValueRecord record = {};
  bool hasRecord = ReadNumericValueRecord(control->node, &record) != 0;
  bool length = IsLengthControl(control);
  if (hasRecord) {
    WCHAR* text = context->work->ui.textBuffer;
    text[0] = 0;
    GetWindowTextW(control->window, text, kTextBufferChars);
    int32_t option = ItemOption(context, control);
    int32_t typed = option;
    if (length) {
      // A field the user left as shown keeps its exact length.
      int32_t unitScale = UnitScale(context);
      WCHAR shown[kShownNumberChars] = {};
      FormatFieldText(context, &record, unitScale, GetItemInUserUnits(context, 0, option), shown, kShownNumberChars);
      if (!SameText(text, shown)) typed = SetItemFromUserUnits(context, 0, ParseNumberText(text, unitScale, context));
    } else {
      typed = ParseNumberText(text, record.scale, context);
    }
    // The field never leaves its item outside the range: a number typed
    // outside it becomes the nearer bound, which the field then shows.
    typed = ClampToRecordRange(record, typed);
    int64_t answer = Notify(context, kNotifyNumberCompare, control, 0).value;
    int32_t base = answer != 0 ? SetItemFromUserUnits(context, 0, static_cast<int32_t>(answer)) : option;
    if (base != typed) {
      if (answer != 0) Notify(context, kNotifyNumberChanged, control, typed);
      SetItemOption(context, control->item, static_cast<ULONG_PTR>(typed));
    }
  }
  ApplyItemValue(context, dialog, control, 0, 0);
  if (dialog != nullptr && (dialog->dialogId == kDialogFreeSize || dialog->dialogId == kDialogFreeSizeInput) &&
      length && hasRecord) {
    KeepLengthInShownRange(context, control);
  }
  MarkItemChanged(control->item);
  if (hasRecord) ShowHeldNumber(context, control, record);
  if (control->window != nullptr) InvalidateRect(control->window, nullptr, TRUE);
  return 0;
}

void HoldFocusedNumberInRange(SettingsContext* context, DialogRecord* dialog) {
  if (context == nullptr || context->work == nullptr || dialog == nullptr) return;
  HWND focus = GetFocus();
  if (focus == nullptr) return;
  for (int i = 0; i < dialog->controlCount; ++i) {
    ControlRecord* control = &dialog->controls[i];
    if (control->window != focus || control->controlType != kControlTypeNumberEdit) continue;
    NumericValueRecord record = {};
    if (!HasLiveItem(context, control) || ReadNumericValueRecord(control->node, &record) == 0) return;
    PendingSizeItem pending(context, control);
    int32_t option = ItemOption(context, control);
    int32_t held = ClampToRecordRange(record, option);
    if (held != option) {
      SetItemOption(context, control->item, static_cast<ULONG_PTR>(held));
      MarkItemChanged(control->item);
    }
    ShowHeldNumber(context, control, record);
    return;
  }
}
