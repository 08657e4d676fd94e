// The bidirectional-communication cache ZT00C171.ini in the working folder
// (one section per printer with the printer's answers and a few flags),
// for users who may not write the printer's data; the loading of stored
// settings when a context opens; the two-colour flag of the printer's
// function data; and the copy of a print server's cached answers.
//
// The working folder is writable by every user, so the cache carries only
// device answers: the items the settings files' cache filter names
// (IsCacheFileItem) and the Bidi keys. Nothing else in a cache section is
// ever taken into the settings or passed on to printer data.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// The cache file's name in the working folder.
constexpr char16_t kBidiCacheFileName[] = u"ZT00C171.ini";
// "BidiFlag" as read when the section has none.
constexpr int kBidiIniFlagAbsent = 7;

// True for a key a cache section may hold: a header key, a Bidi key or the
// key name of an item IsCacheFileItem admits (case ignored).
bool IsBidiCacheKey(SettingsContext* context, const WCHAR* key);

// The cache file's path into `buffer` of 260 characters: true, or false
// with the buffer empty.
bool BuildBidiCachePath(WCHAR* buffer, SettingsContext* context);

// Reads the printer's section of the cache file into the settings, then
// "BidiFunc" into xdmBidiFunc; the result of the settings-file read, 0
// without a path. Only cache items change.
int LoadBidiIniCache(SettingsContext* context);
// The same for a given file.
int ReadBidiCacheSection(const WCHAR* path, SettingsContext* context);
// xdmBidiFunc := "BidiFunc" of the printer's section of the file (0 when
// absent): 1; 0 with xdmBidiFunc unchanged for a value that is no number
// from 0 to 255.
int ReadBidiIniFunc(const WCHAR* path, SettingsContext* context);
int ReadBidiIniFuncFromFile(SettingsContext* context);
// Writes the answers into the printer's section of the cache file (then
// removes every key that is not a cache key), then "BidiFlag" = "1",
// "BidiFunc" and "BidiExFlag" = "1"; the result of the settings-file
// write, 0 without a path.
int WriteBidiCacheFile(SettingsContext* context);
// Deletes the printer's whole section from the cache file; 1, 0 without a
// path.
int ClearBidiIniSection(SettingsContext* context);
// Writes the section anew without the keys that are not cache keys (one
// rewrite of the file, none when there are none): 1; 0 when the key list
// cannot be read whole or the section cannot be written, and the section
// is then deleted.
int PruneBidiCacheSection(const WCHAR* path, const WCHAR* section, SettingsContext* context);

// "BidiFlag" of the printer's section: present (any value but 7), set
// (non-zero).
int HasBidiIniFlag(SettingsContext* context);
int IsBidiIniFlagSet(SettingsContext* context);
// Write "1" for a non-zero flag, else "0"; 1 (0 without a path).
int SetBidiIniFlag(SettingsContext* context, uint32_t flag);
int WriteBidiIniExFlag(SettingsContext* context, uint32_t flag);
// Writes the low byte of the value in decimal as "BidiFunc"; 1.
int WriteBidiIniFunc(SettingsContext* context, uint32_t value);

// For item 10434 only: the cached "xdmBidiFuncDataTwoColorPrint" (1 when
// non-zero), and its write ("1" or "0", 1); 0 for other items.
int ReadTwoColorIniFlag(SettingsContext* context, uint16_t id);
int WriteTwoColorIniFlag(SettingsContext* context, uint16_t id, uint32_t value);
// For item 10434 only: sets or clears bit 0 of printer data
// "BidiFuncData", the other bits kept; the write's result, 0 otherwise.
int UpdateBidiFuncData(HANDLE printer, SettingsContext* context, uint16_t id, uint32_t value);
// Stores a printer function flag: in the cache when it holds a non-zero
// two-colour flag (and not in server-client mode), else in printer data.
int StoreBidiFuncData(SettingsContext* context, uint16_t id, uint32_t value);

// Loads the stored settings when a context opens: the stored items, then
// the cached answers when the cache has a set "BidiFlag" (not in
// server-client mode), which move to printer data and leave the cache
// when this caller may write printer data. 1.
int LoadStoredSettingsOnOpen(SettingsContext* context);
// Its first steps: the stored items, then the cached answers under the
// same condition. 1 when the cached answers were read, else 0.
int LoadStoredItemsAndBidiCache(SettingsContext* context);

// Copies a print server's cached answers (the section of the server-side
// printer name in the server's copy `path`) into the local cache under the
// context's printer and marks "PresetRefresh"; without a "BidiFlag" there
// the local section is deleted instead. 1; 0 for a missing argument.
int RefreshCachedPrinterSettings(const WCHAR* path, const WCHAR* serverPrinterName, SettingsContext* context);
