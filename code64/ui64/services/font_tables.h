// The interface DLL's side of the printer's fonts: the device and option
// font lists and the TrueType substitution table held in the settings
// (read by the font dialogs), the dialog's replacement of the table, and
// the saves of the three lists and the default table to printer data.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// The number of device fonts plus the number of option fonts (a negative
// count counts 0). The settings services' list and the substitution
// dialog call it GetUserFormCount.
int GetFontListCount(const SettingsContext* context);
// Copies the name of font n, counted over the device fonts and then the
// option fonts, into `buffer` of `size` characters, always terminated; an
// empty name past their end. Returns the name's length; 0 for a null or
// empty buffer. Also called GetUserFormName.
int GetFontListName(const SettingsContext* context, int n, WCHAR* buffer, int size);
// Copies into `buffer` the device font that the substitution table gives
// the TrueType face (case-sensitive, first matching row); for a face the
// table lacks, the first device or option font, or an empty name when
// there is none. Returns the name's length. Also called
// FindUserFormByName.
int FindSubstituteFontName(const SettingsContext* context, const WCHAR* face, WCHAR* buffer, int size);
// Replaces the substitution table by `count` 128-byte pairs of `table`
// (a block from AllocZero that the settings take over), or with a null
// table by the printer's default table (ReloadDefaultFontTables). A call
// while the work area keeps no table moves the table in force there, for
// the snapshot restore to take back or its commit to free. 1 when the table was replaced; 0 for a null
// context, or when the handle table cannot grow (the block then stays the
// caller's and the table in force is kept). Also called SetUserFormTable.
int SetFontSubstitutionTable(SettingsContext* context, uint32_t count, void* table);
// Frees the substitution table in force and reads the printer's default
// table ("DefFontTableNum" and its pairs) in its place; without a default
// table the substitution table stays empty. 1, or 0 when a default table
// is there but could not be read (or no memory).
int ReloadDefaultFontTables(HANDLE printer, SettingsContext* context);
// Writes the changed items of data block 2, then the font lists that
// changed since the saved copy (SaveFontTablesMode2); ...ForServer writes
// the description's lists instead (SaveFontTablesMode1). 1 when both
// steps succeeded.
int SaveFontTables(HANDLE printer, SettingsContext* context);
int SaveFontTablesForServer(HANDLE printer, SettingsContext* context);
// The device fonts, option fonts and substitution table from the items,
// each only when it differs from the saved copy; 1.
int SaveFontTablesMode2(HANDLE printer, SettingsContext* context);
// The three lists of the compiled description, whether changed or not (an
// empty list is not written); 1.
int SaveFontTablesMode1(HANDLE printer, SettingsContext* context);
// Writes the description's substitution table as the printer's default
// table when the printer has none yet. 1 when there was one already or it
// was written; 0 when a write failed.
int SaveDefaultFontTable(HANDLE printer, SettingsContext* context);
// This DLL's form of the substitution pairs' writer: without flag 0x100
// it first deletes the pairs of the table written before
// (DeleteFontTableData), so that a shorter table leaves none behind; then
// it writes as the settings library does. 1 when every value was written;
// 0, with nothing deleted, for pairs missing under a non-zero count.
int InterfaceWriteFontTablePairs(HANDLE printer, const BYTE* pairs, uint32_t count, uint32_t flags);
// Deletes "TTFontTable%d" and "DevFontTable%d" for 1 to the stored
// "LastFontTableNum"; 1.
int DeleteFontTableData(HANDLE printer);
