// The printer's three font lists (device fonts, option fonts, the TrueType
// substitution table) in printer data, each held in the settings image by
// a count item and a handle item that refers to a list block of the
// context (items/font_list_handles.h).
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Flags of the list writers.
constexpr uint32_t kFontListFromDescription = 0x1;
constexpr uint32_t kFontListIfChanged = 0x2;
constexpr uint32_t kFontTableDefault = 0x100;

// Bytes of a stored row and of a font name in the substitution values.
constexpr uint32_t kFontRowBytes = 68;
constexpr uint32_t kFontPairBytes = 128;
constexpr uint32_t kFontNameBytes = 64;

// The closing counts of the substitution pairs in printer data.
inline constexpr WCHAR kLastFontTableNumName[] = u"LastFontTableNum";
inline constexpr WCHAR kDefFontTableNumName[] = u"DefFontTableNum";
constexpr int kFontValueNameChars = 32;

// Reads a 2-byte count value of the font lists; true when read.
bool ReadFontListCount(HANDLE printer, const WCHAR* name, uint16_t* count);
// The value name of pair n (from 1): its TrueType name ("TTFontTable%d")
// or, with `deviceName`, its device name ("DevFontTable%d"); the default
// table's names with flag 0x100. `out` holds kFontValueNameChars.
void FormatFontTableValueName(WCHAR* out, bool deviceName, uint32_t flags, uint32_t n);

// Reads the three lists; 1 when all three answer 1.
int ReadFontLists(HANDLE printer, SettingsContext* context);
// Reads one list into its items. A missing count first writes the
// description's list. 1 when the list was loaded (or there is none to
// write); 0 when the stored count is 0 or the list cannot be read, and
// then the items are 0.
int ReadDeviceFontList(HANDLE printer, SettingsContext* context);
int ReadOptionFontList(HANDLE printer, SettingsContext* context);
// The same for the substitution table, dropped whole when one pair cannot
// be read.
int ReadFontTableList(HANDLE printer, SettingsContext* context);
// Writes one list from the description (flag 0x1) or the items; with flag
// 0x2 an unchanged list (against the saved copy) is not written. 1 when
// written or nothing needed writing; 0 when there is no list or a write
// failed (the device and option lists), see the body for the table.
int WriteDeviceFontList(HANDLE printer, SettingsContext* context, uint32_t flags);
int WriteOptionFontList(HANDLE printer, SettingsContext* context, uint32_t flags);
int WriteFontTableList(HANDLE printer, SettingsContext* context, uint32_t flags);
// The substitution values "TTFontTable%d"/"DevFontTable%d" (or the default
// table's names with 0x100) of `count` 128-byte pairs, then the closing
// count; 1 when every value was written. Runs the form in force of the
// table of replaceable operations.
int WriteFontTablePairs(HANDLE printer, const BYTE* pairs, uint32_t count, uint32_t flags);
// The library's form of WriteFontTablePairs: writes over the values of an
// earlier table and leaves any pairs past `count` in place.
int LibraryWriteFontTablePairs(HANDLE printer, const BYTE* pairs, uint32_t count, uint32_t flags);
// Reads `count` pairs into `destination`: 0 when every pair was read, 8
// for a null destination or no memory, else the system error code of the
// last pair that could not be read (its two names are then empty).
uint32_t ReadFontTablePairs(HANDLE printer, BYTE* destination, uint32_t count, uint32_t flags);
// Between 128-byte pairs and two arrays of 64-byte names; a null pointer
// does nothing.
void SplitFontTablePairs(const BYTE* pairs, BYTE* trueTypeNames, BYTE* deviceNames, uint32_t count);
void JoinFontTablePairs(BYTE* destination, const BYTE* trueTypeNames, const BYTE* deviceNames, uint32_t count);
// Frees the three list blocks of the settings image and sets their handle
// items to 0; 1. Nothing without a context or an image.
int FreeSettingsFontLists(SettingsContext* context);
