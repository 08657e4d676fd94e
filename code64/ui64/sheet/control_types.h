// The control types of the data-described dialogs: the control-type record
// and the table of the 34 types, the control flags, extra-block kinds and
// module notifications the types use, the readers of a description node's
// Numeric and String value records, and the rules every type shares (the
// value list of a control, the text of an option, the current value, a
// value chosen or refused, owner-drawn entries).
#pragma once

#include <cstdint>

#include "win/gdi.h"
#include "win/types.h"
#include "win/user.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// The six handler slots of a control type; each is null where the type has
// none. A click, command or message handler answers non-zero when it
// handled the input (the engine then repaints the dialog).
typedef LRESULT (*ControlClickHandler)(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                                       UINT message, WPARAM wParam, LPARAM lParam);
typedef LRESULT (*ControlFillHandler)(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
typedef void (*ControlUpdateHandler)(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
typedef LRESULT (*ControlCommandHandler)(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                                         WPARAM wParam, LPARAM lParam);
typedef LRESULT (*ControlMessageHandler)(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                                         UINT message, WPARAM wParam, LPARAM lParam);

// A row of the control-type table.
struct ControlType {
  uint16_t code;
  ControlClickHandler click;
  ControlFillHandler fill;
  ControlUpdateHandler update;
  ControlCommandHandler command;
  ControlMessageHandler message;
  WNDPROC windowProc;
};

// The number of rows of the driver's control-type table (no end row).
constexpr int kControlTypeCount = 34;

// The driver's control-type table, kControlTypeCount rows in stored order.
const ControlType* GetControlTypeTable();

// The row of the type code: a linear search of every row of the driver's
// table; null when no row has it (such a control is never subclassed,
// filled, shown or dispatched).
const ControlType* FindControlType(uint16_t code);


// ---- Control flags read by the control types.

// The item holds a length in 1/1200 inch, shown and taken in the user's
// unit.
constexpr uint32_t kControlFlagLengthInUnits = 0x80000000;
// Arrow keys do not step the number (numeric edits).
constexpr uint32_t kControlFlagNoArrowStep = 0x200000;
// The list has a bit of the preset combo boxes.
constexpr uint32_t kControlFlagPresetCombo = 0x4000000;
// The owner-drawn list draws each entry as a picture.
constexpr uint32_t kControlFlagPictureList = 0x8000000;
// The edit box keeps blanks at both ends of its text.
constexpr uint32_t kControlFlagKeepBlanks = 0x800000;
// The edit box's text limit is at most 260 characters.
constexpr uint32_t kControlFlagPathLimit = 0x400000;

// ---- Extra-block kinds (the first u16 of a control's extra block).

constexpr uint16_t kExtraBlockColorAdjust = 1;   // picture: six colour-adjustment items
constexpr uint16_t kExtraBlockScrollSteps = 3;   // scroll bar: line and page step, track picture
constexpr uint16_t kExtraBlockRefusal = 4;       // list, combo, edit: refusal flag and picture
constexpr uint16_t kExtraBlockLinkedItems = 5;   // caption button: rows of linked controls
constexpr uint16_t kExtraBlockTabPages = 6;      // tab control: page rows
constexpr uint16_t kExtraBlockStampSample = 8;   // picture: fourteen stamp items
constexpr uint16_t kExtraBlockCaptionTexts = 9;  // caption button: two string ids and a line flag

// ---- Module notifications sent by the control types (BroadcastModuleNotify);
// each record starts with the control record, the other fields 64-bit.

constexpr uint32_t kNotifyPaintStampSample = 7;
constexpr uint32_t kNotifyPaintOverPicture = 29;
constexpr uint32_t kNotifyNumberOverride = 38;
constexpr uint32_t kNotifyNumberTyped = 39;
constexpr uint32_t kNotifyNumberCompare = 40;
constexpr uint32_t kNotifyNumberChanged = 41;
constexpr uint32_t kNotifyScrollPosition = 43;
constexpr uint32_t kNotifyScrollRange = 46;
constexpr uint32_t kNotifyNumberInchDisplay = 51;
constexpr uint32_t kNotifyPictureVariant = 56;
constexpr uint32_t kNotifyBarMirrored = 58;
constexpr uint32_t kNotifyComboChanged = 67;

// The record of the notifications that carry a control and one value
// (38-43, 51, 55, 58): a module answers by writing the value.
struct ControlNotifyRecord {
  uint64_t control;
  int64_t value;
};

// ---- Value records of a description node.

// The Numeric node's value record (24 bytes).
struct NumericValueRecord {
  uint16_t unitStringId;  // resource string appended to the number (0: none)
  uint16_t digitLimit;    // characters the number may take
  int16_t scale;          // stored value = shown number x scale
  uint16_t page;          // page size of horizontal scroll bars
  int32_t defaultValue;
  int32_t minimum;
  int32_t maximum;
};

// The String node's value record (8 bytes).
struct StringValueRecord {
  uint16_t singleValue;  // the node's one value (a label's string id)
  uint16_t maxLength;    // characters
  uint16_t charKinds;    // kStringChar... bits
  uint16_t displayKind;  // kStringShow... bits
};

// Character kinds a String node accepts, and how it shows its text.
constexpr uint16_t kStringCharMultiByte = 1;
constexpr uint16_t kStringCharAscii = 2;
constexpr uint16_t kStringCharNumeric = 4;
constexpr uint16_t kStringCharCapital = 8;
constexpr uint16_t kStringCharSmall = 16;
constexpr uint16_t kStringShowPassword = 256;
constexpr uint16_t kStringShowCapital = 512;
constexpr uint16_t kStringShowSmall = 1024;

// The value kind of a node: the low byte of its UI type (1 PickOne and the
// kinds built on it, 2 PickMany, 4 Boolean, 8 Numeric, 0x10 String); 0 for
// no node.
uint16_t GetNodeValueKind(const uint8_t* node);
// Reads the value record of a Numeric (String) node into `record`: 1, or 0
// with `record` zeroed when the node is none, of another kind or has no
// record.
int ReadNumericValueRecord(const uint8_t* node, NumericValueRecord* record);
int ReadStringValueRecord(const uint8_t* node, StringValueRecord* record);

// ---- Rules every control type follows.

// The allowed values of a node in list order: the option values of a
// PickOne or PickMany node, the single value of a String node, none for
// other kinds; the list ends at the first value 0, and a value whose first
// (disable) condition holds is left out. Writes at most `capacity` values
// to `values` (may be null with capacity 0); answers how many there are.
int ListNodeValues(SettingsContext* context, const uint8_t* node, uint16_t* values, int capacity);

// The text of an option value (the value is its string id) with its value
// decoration, into the context's 1025-character text buffer of the dialog
// UI state; the buffer, or null without a context. The buffer is the
// context's and is overwritten by the next call.
const WCHAR* LoadOptionText(SettingsContext* context, uint16_t value);

// The option the control's live item holds (GetItemOption); 0 without an
// item.
ULONG_PTR GetCurrentControlValue(SettingsContext* context, const ControlRecord* control);
// Whether a combo entry's item data stands for `value`: compared in 16
// bits when the control's item has value type 2 or 5, else in 32 bits.
bool IsComboEntryValue(const ControlRecord* control, ULONG_PTR entryData, ULONG_PTR value);

// Takes a value chosen in the control: ChangeItemValue when it differs from
// the item's option, else ApplyItemValue without storing (the rules are
// evaluated again). 1 when the rules refused it, else 0.
int ChooseControlValue(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, ULONG_PTR value);

// The control's refusal block (extra block of kind 4): its refusal flag
// (u32 at 4) and refusal picture (u16 at 8). 1 when the control has one.
struct RefusalBlock {
  uint32_t flag;
  uint16_t pictureId;
};
int ReadRefusalBlock(const ControlRecord* control, RefusalBlock* block);
// Whether choosing `value` in the control is refused: its second condition
// holds, the control's refusal block has a non-zero flag and the control
// has an information message.
bool IsValueRefused(SettingsContext* context, const ControlRecord* control, uint16_t value);
// The picture drawn beside a refused value in owner-drawn lists: the
// refusal block's picture when the block refuses at all; 0 when refused
// values are drawn like the others.
uint16_t GetRefusalPicture(const ControlRecord* control);
// Tells the user a chosen value was refused: a message box on the
// control's window with the information message's text, captioned
// "Information". Answers the box's result (0 when nothing was shown).
int ShowRefusalMessage(SettingsContext* context, const ControlRecord* control);

// Colours of an owner-drawn entry (COLOR_... indices).
struct OwnerEntryColors {
  int background;
  int text;
};
// Greyed control: button face and grey text; selected entry: highlight;
// else window background and menu text.
OwnerEntryColors PickOwnerEntryColors(bool greyed, bool selected);
// Draws an owner-drawn list or combo entry for WM_DRAWITEM: for
// ODA_DRAWENTIRE and ODA_SELECT the entry's background and `text`,
// vertically centred, clipped and opaque, after a square of the entry's
// height holding picture `pictureId` when it is non-zero (drawn by the
// picture service); `greyText` draws the text grey whatever the state. The
// text colour goes back to COLOR_MENUTEXT and the background colour to its
// old value; with ODA_FOCUS or ODS_FOCUS the focus rectangle is drawn.
// Answers 1; 0 for a missing record or DC.
LRESULT DrawOwnerEntry(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                       const DRAWITEMSTRUCT* item, const WCHAR* text, uint16_t pictureId, bool greyText);
