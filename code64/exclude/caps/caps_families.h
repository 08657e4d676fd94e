// The capability handler families of the TPLXDrv interface and the list
// routines they share: presence and selectable flags, command and
// description value lists with their name lists, range bounds, raw 16-bit
// bounds, text lengths, version and switch answers. Each family is a plain
// function of its item and flags, and a handler template that fixes them so
// that a capability row names its handler as data.
#pragma once

#include <cstdint>

#include "caps_table.h"
#include "win/types.h"

struct SettingsContext;

// ---- Callbacks of the name lists.

// A 16-bit value list of an item: its count with a null buffer, else the
// values written and their count; -1 on failure.
using CapsValueCallback = int32_t (*)(SettingsContext* context, uint16_t* buffer, uint16_t item);
// The names of the same entries in slots of `width` wide characters.
using CapsNameCallback = int32_t (*)(SettingsContext* context, WCHAR* buffer, int width, uint16_t item);

// Widths of a name entry in bytes.
constexpr int kCapsNameShort = 24;
constexpr int kCapsNameMedium = 64;
constexpr int kCapsNameLong = 260;

// The UI resource string a command value unknown to the description is
// named by.
constexpr uint32_t kCapsUnknownValueString = 204;

// ---- List routines. A null buffer only counts; with a buffer exactly the
// counted entries are written.

// The command values the item's option command allows now. For the output
// tray item (53): a leading 0, then the non-zero values, and only the 0
// (answer 1) when at most one non-zero value exists. Count, 0 when none,
// -1 when memory runs out.
int32_t CapsCommandValueList(SettingsContext* context, uint32_t capsId, uint32_t* buffer, uint16_t item);
// The names of CapsCommandValueList of the item, entry for entry: the name
// the callbacks give the equal description value, else resource string
// 204. -1 when there are no command values, the value and name lists of
// the callbacks differ in length or are empty, memory runs out or a name
// does not fit `width` bytes (entries before it stay written).
int32_t ConvertCommandNameList(SettingsContext* context, uint32_t capsId, char* buffer, uint16_t item, int width,
                               CapsValueCallback values, CapsNameCallback names);
// The stored values of the item's enabled "PickOne" options; count or -1.
int32_t GetCapsValueList(SettingsContext* context, uint32_t* buffer, uint16_t item);
// The names of GetCapsValueList of the item, entry for entry, through the
// item's option map: mode 1 loads the option code as a resource string,
// mode 0 the string that the option-string table gives the code. An entry
// without a name is written empty. Count, or -1 for an empty or failed
// list, no memory or a name that does not fit.
int32_t ConvertOptionNameList(SettingsContext* context, uint32_t capsId, char* buffer, uint16_t item, int width,
                              int mode);
// The callback's 16-bit values zero-extended to 32 bits; count or -1.
int32_t WidenValueList(SettingsContext* context, uint32_t capsId, uint32_t* buffer, uint16_t item,
                       CapsValueCallback values);
// The callback's wide names converted into entries of `width` bytes; count,
// or -1 when the callback fails, memory runs out or a name does not fit.
int32_t ConvertNameList(SettingsContext* context, uint32_t capsId, char* buffer, int width, uint16_t item,
                        CapsNameCallback names);

// Converts up to `chars` characters of `text` (to its first NUL) into an
// entry of `width` bytes, zero-filled and NUL-terminated: true, or false
// with the entry empty when the text does not fit.
bool WriteCapsNameEntry(char* entry, int width, const WCHAR* text, int chars);

// ---- Option strings of the print and balance macros.

struct OptionStringEntry {
  uint16_t optionCode;
  uint16_t stringId;
};
// The table, ended by a row of option code 0; `count` receives the rows
// before it.
const OptionStringEntry* GetOptionStringTable(int* count);
// The string id of the first row of `optionCode`; 0 when none.
uint16_t FindOptionStringId(uint16_t optionCode);

// ---- Families.

// 1 when the item's description node is not "TypeUnknown", else 0.
int32_t CapsPresence(SettingsContext* context, uint16_t item);
// IsOptionSelectable of option 0 under the flags (1, 2 or 3).
int32_t CapsSelectable(SettingsContext* context, uint16_t item, uint32_t flags);
// One bound of the item's numeric range (the maximum for a non-zero
// `maximum`), a length of 1/1200 inch answered in 0.1 mm rounded up (sign
// kept); -1 without a numeric node.
int32_t CapsLengthBound(SettingsContext* context, uint16_t item, int maximum);
// The same bound as it is stored; -1 without a numeric node.
int32_t CapsPlainBound(SettingsContext* context, uint16_t item, int maximum);
// The low 16 bits of the bound, zero-extended; 65535 without a numeric
// node.
int32_t CapsRawBound(SettingsContext* context, uint16_t item, int maximum);
// The maximum text length of the item's governing "String" node; 0 without
// one.
int32_t CapsTextLength(SettingsContext* context, uint16_t item);
// 1 when the current API version is `version` or higher.
int32_t CapsVersionAtLeast(int32_t version);
// 1 when [TPLXAPI] TPLXAPIFunc1 of the request's printer has a bit of
// `mask`.
int32_t CapsApiSwitch(SettingsContext* context, uint32_t mask);

// ---- Handlers: the families with their item and flags fixed.

template <int32_t Value>
int32_t ConstantCapsHandler(SettingsContext*, uint32_t, void*) {
  return Value;
}
template <uint16_t Item>
int32_t PresenceCapsHandler(SettingsContext* context, uint32_t, void*) {
  return CapsPresence(context, Item);
}
template <uint16_t Item, uint32_t Flags>
int32_t SelectableCapsHandler(SettingsContext* context, uint32_t, void*) {
  return CapsSelectable(context, Item, Flags);
}
template <uint16_t Item>
int32_t CommandValuesCapsHandler(SettingsContext* context, uint32_t capsId, void* buffer) {
  return CapsCommandValueList(context, capsId, static_cast<uint32_t*>(buffer), Item);
}
template <uint16_t Item>
int32_t ValuesCapsHandler(SettingsContext* context, uint32_t, void* buffer) {
  return GetCapsValueList(context, static_cast<uint32_t*>(buffer), Item);
}
template <uint16_t Item, CapsValueCallback Values>
int32_t WidenedValuesCapsHandler(SettingsContext* context, uint32_t capsId, void* buffer) {
  return WidenValueList(context, capsId, static_cast<uint32_t*>(buffer), Item, Values);
}
template <uint16_t Item, int Width, CapsValueCallback Values, CapsNameCallback Names>
int32_t CommandNamesCapsHandler(SettingsContext* context, uint32_t capsId, void* buffer) {
  return ConvertCommandNameList(context, capsId, static_cast<char*>(buffer), Item, Width, Values, Names);
}
template <uint16_t Item, int Width, CapsNameCallback Names>
int32_t NamesCapsHandler(SettingsContext* context, uint32_t capsId, void* buffer) {
  return ConvertNameList(context, capsId, static_cast<char*>(buffer), Width, Item, Names);
}
template <uint16_t Item, int Width, int Mode>
int32_t OptionNamesCapsHandler(SettingsContext* context, uint32_t capsId, void* buffer) {
  return ConvertOptionNameList(context, capsId, static_cast<char*>(buffer), Item, Width, Mode);
}
template <uint16_t Item, int Maximum>
int32_t LengthBoundCapsHandler(SettingsContext* context, uint32_t, void*) {
  return CapsLengthBound(context, Item, Maximum);
}
template <uint16_t Item, int Maximum>
int32_t RawBoundCapsHandler(SettingsContext* context, uint32_t, void*) {
  return CapsRawBound(context, Item, Maximum);
}
template <uint16_t Item>
int32_t TextLengthCapsHandler(SettingsContext* context, uint32_t, void*) {
  return CapsTextLength(context, Item);
}
template <int32_t Version>
int32_t VersionCapsHandler(SettingsContext*, uint32_t, void*) {
  return CapsVersionAtLeast(Version);
}
template <uint32_t Mask>
int32_t ApiSwitchCapsHandler(SettingsContext* context, uint32_t, void*) {
  return CapsApiSwitch(context, Mask);
}
