// Setting items: lookup by id, typed reads and writes at the item's place
// in the settings image (current image, saved copy, shadow copy), option
// maps, texts and change tracking.
#pragma once

#include <cstdint>

#include "items/item_table.h"
#include "win/types.h"

struct SettingsContext;

// The value of item 87 that keeps item 90 equal to item 89 (zoom).
constexpr uint32_t kScaleTypeZoom = 1;
// Notification bits a write passes from the row's mask to the change word.
constexpr uint64_t kWriteNotifyMask = 0x11f0000;

// ---- Lookup.

// The context's live row of the item, or null (no row, or an id between
// 1601 and 10000).
SettingItem* FindItem(const SettingsContext* context, uint16_t id);
// The first row with the name key, else the row of the item that the
// item-name table gives for the key; null for key 0 or when none.
SettingItem* FindItemByKey(const SettingsContext* context, uint16_t nameKey);
// The item's wide key name; null when there is no such item or name.
const WCHAR* GetItemKeyName(const SettingsContext* context, uint16_t id);

// ---- Typed access by row. An item reaches nothing (null address, reads 0,
// writes do nothing) when its block is 0 or it does not lie wholly inside
// the image. Values are 32-bit numbers, or the address of a text.

BYTE* GetItemAddress(const SettingsContext* context, const SettingItem* row);
BYTE* GetSavedItemAddress(const SettingsContext* context, const SettingItem* row);
BYTE* GetShadowItemAddress(const SettingsContext* context, const SettingItem* row);
ULONG_PTR ReadItemValue(const SettingsContext* context, const SettingItem* row);
// The item's place in another whole image (GetSettingsImageSize bytes),
// found by that image's own block starts, and its value read from there by
// the item's value type; null and 0 when the item reaches nothing in it.
const BYTE* GetItemAddressIn(const BYTE* image, const SettingItem* row);
ULONG_PTR ReadItemValueIn(const BYTE* image, const SettingItem* row);
ULONG_PTR ReadSavedItemValue(const SettingsContext* context, const SettingItem* row);
ULONG_PTR ReadShadowItemValue(const SettingsContext* context, const SettingItem* row);
// Stores the value (a text item copies its full byte size from the address
// given as the value, or zero-fills for 0), marks the row written, sets the
// modified flag, mirrors item 89 into 90 under zoom and adds the row's
// notification bits to the change word. Returns the new change word when
// bits were added, else 0.
uint32_t WriteItemValue(SettingsContext* context, SettingItem* row, ULONG_PTR value);
// Whether the item holds a number (an integer or a bit), rather than a
// text or block whose value is an address.
bool IsNumberItem(const SettingItem* row);
// Stores a number (WriteItemValue) into an item that holds one: 1 when
// stored; 0, with nothing written, for a null row, a text or block item
// (which would take the number as an address) or an item that reaches
// nothing. The way in for numbers from outside the library.
int SetItemNumber(SettingsContext* context, SettingItem* row, uint32_t value);
// Stores the value into the saved copy only, with no side effect; 1 when
// stored, 0 when the item reaches nothing.
int WriteSavedItemValue(SettingsContext* context, const SettingItem* row, ULONG_PTR value);

// ---- By id; the getters give the row through `rowOut` when it is given.

ULONG_PTR GetItemValue(const SettingsContext* context, uint16_t id, SettingItem** rowOut = nullptr);
ULONG_PTR GetSavedItemValue(const SettingsContext* context, uint16_t id, SettingItem** rowOut = nullptr);
ULONG_PTR GetShadowItemValue(const SettingsContext* context, uint16_t id, SettingItem** rowOut = nullptr);
ULONG_PTR GetOptionById(SettingsContext* context, uint16_t id, SettingItem** rowOut = nullptr);
uint32_t SetItemValue(SettingsContext* context, uint16_t id, ULONG_PTR value);
int SetSavedItemValue(SettingsContext* context, uint16_t id, ULONG_PTR value);
uint32_t SetOptionById(SettingsContext* context, uint16_t id, ULONG_PTR code);
// Text items: `value` is a string id whose resource text is stored with
// SetItemString; other items: SetOptionById.
uint32_t SetItemOptionOrText(SettingsContext* context, uint16_t id, ULONG_PTR value);

// ---- Option maps.

// The stored value mapped through the row's option map.
ULONG_PTR GetItemOption(SettingsContext* context, const SettingItem* row);
// Maps the code to a stored value and writes it (WriteItemValue).
uint32_t SetItemOption(SettingsContext* context, SettingItem* row, ULONG_PTR code);
// The option code of the stored value in the selected list; the value
// unchanged when there is no map or no entry with an option.
ULONG_PTR MapValueToOption(SettingsContext* context, const SettingItem* row, ULONG_PTR value);
// The option code of the stored value in the map's list other than the
// selected one (an option's upright code while the page is turned, or its
// turned code on an upright page); the value unchanged when the map has
// one list or no entry with an option.
ULONG_PTR MapValueToOtherOption(SettingsContext* context, const SettingItem* row, ULONG_PTR value);
// 1 when the selected list holds the value with an option, else 0.
int IsValueInOptionMap(SettingsContext* context, const SettingItem* row, ULONG_PTR value);
// The stored value of the option code (its low 16 bits) in the selected
// list, else in the map's other list (an option's upright and turned
// codes name one value); the code unchanged when no entry matches.
ULONG_PTR MapOptionToValue(SettingsContext* context, const SettingItem* row, ULONG_PTR code);

// ---- Texts.

// Copies the item's text into `buffer`, which holds at least the item's
// byte size in characters: ANSI texts give at most size - 1 characters,
// wide texts at most size / 2 - 1; other items give "wrong". Returns the
// address of the value; null when an argument is null or the item reaches
// nothing.
BYTE* GetItemString(const SettingsContext* context, const SettingItem* row, WCHAR* buffer);
// Clears the item with WriteItemValue(0), then stores the text up to its
// terminator: ANSI texts converted into at most the field's bytes (a text
// that fills the field has no terminator), wide texts at most size / 2 - 1
// characters and a terminator; the rest of the field stays zero. Returns
// the address of the value; null for a null argument, an item that is no
// text or one that reaches nothing.
BYTE* SetItemString(SettingsContext* context, SettingItem* row, const WCHAR* text);

// ---- Change word.

// Bits 0 clear the change word; bits with any of the low 16 bits set first
// clear the low 16 bits of the word. Returns the new change word.
uint32_t AddChangeBits(SettingsContext* context, uint32_t bits);
uint32_t GetChangeBits(const SettingsContext* context);
// Removes the bits from the change word, and from the three snapshot
// change words when any of bits 28-31 is among them.
void ClearChangeBits(SettingsContext* context, uint32_t bits);
