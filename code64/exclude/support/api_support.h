// Small routines shared by the TPLXDrv requests and their handlers: the
// driver-ini switches, the printer of a request, availability of items and
// options, names, paths and files, settings snapshots and the model's
// constant tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// ---- Driver ini.

// The path of the printer's driver ini: the model's driver-ini name when
// its second character is ":", else the printer's driver folder and that
// name. False with the buffer empty when the driver folder cannot be found
// (the readers then answer the key's default).
bool BuildApiDriverIniPath(HANDLE printer, WCHAR* buffer, uint32_t size);
// [TPLXAPI] TPLXAPIVer of the printer's driver ini; -1 when absent, when
// the printer cannot be opened or its driver folder found.
int32_t ReadApiVersion(const WCHAR* printerName);
// An integer of the driver ini of the request's printer; 0 when absent.
int32_t ReadDriverIniInt(HANDLE printer, const WCHAR* section, const WCHAR* key);

// ---- Names, paths and files (8-bit ANSI texts, double-byte aware).

// 1 when every character is 0-9, A-Z or a-z (an empty text too).
int IsAlphanumeric(const char* text);
// 0 for null or when a character is one of / : ; , * ? " < > | or, unless
// allowed, a backslash; a lead byte and its trail byte are passed together.
int IsValidPathChars(const char* text, int allowBackslash);
// IsValidPathChars without backslash.
int IsValidFileNameA(const char* text);
// Passes a drive prefix, then IsValidPathChars with backslash.
int IsValidPathA(const char* text);
// The part after the last backslash, or the whole text.
const char* FindFileNamePartA(const char* text);
// The extension after the last dot of the file-name part and its length;
// the text itself and length 0 without folder part or dot.
const char* FindFileExtensionA(const char* text, int* length);
// 1 for a valid path with a folder part, a valid file name and the
// extension "kpo" in any case.
int IsValidOverlayPath(const char* text);
// 1 when the character occurs outside double-byte pairs.
int ContainsCharA(const char* text, char character);
// Copies the path unchanged; 0 for null arguments.
int CopyShortPath(const char* source, char* destination);
// Whether a file could be created at `path`: the file is created new and
// deleted again, and a missing folder one level up is created for the
// test and removed. A file that exists or appears meanwhile is never
// touched. 1 with the full path (ANSI, 260 bytes) when `fullPath` is
// given, else 0.
int CheckFileCreatable(const char* path, char* fullPath);

// ---- Constant tables of the model.

struct StatusSwitchRow {
  uint32_t statusId;
  uint16_t switchItem;
  uint16_t flags;
};
// The switch item of a status id (0 when none) and its row.
uint16_t FindStatusSwitchItem(uint32_t statusId, const StatusSwitchRow** row);
// The watermark kinds listed by capability 30.
const uint32_t* GetWatermarkKinds(int* count);
struct BasicColourRow {
  uint8_t index, red, green, blue;
};
// The row whose index is the low byte of `value`, or null.
const BasicColourRow* FindBasicColour(uint32_t value);
// The source codes of the 32 tray slots.
const uint32_t* GetTraySlotSources(int* count);
// The item used for a colour item and object kind (0 text, 1 line, 2
// image); the item itself when not in the table or another kind.
uint16_t LookUpAdjustItem(SettingsContext* context, uint16_t item, uint32_t objectKind);
// With xdmAdjustMode 1 the item of the current adjust object, else the item.
uint16_t MapAdjustValue(SettingsContext* context, uint16_t item);
// 1 for the binding-side values 1, 2 and 3.
int IsBindingSideValue(uint32_t value);
