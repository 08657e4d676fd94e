// Texts of the UI resource DLL: loading the DLL once per context, strings
// by id with their current value added for the decorated ids, scaled
// numbers in the locale's decimal form, and the bitmap-file test.
#pragma once

#include <cstdint>

#include "win/files.h"
#include "win/types.h"

struct SettingsContext;

// Kinds of the decoration table.
constexpr uint32_t kDecorateTrayName = 1;
constexpr uint32_t kDecoratePaperSize = 2;
constexpr uint32_t kDecorateUnitName = 3;
constexpr uint32_t kDecorateByModules = 4;
constexpr uint32_t kDecorateSizeRange = 5;
constexpr uint32_t kDecorateMediaName = 6;

// String ids of the unit names.
constexpr uint32_t kStringMillimetres = 153;
constexpr uint32_t kStringInches = 154;

// Characters a FormatScaledNumber buffer must hold.
constexpr int kScaledNumberChars = 32;

// One row of the decoration table: the string id, its item or slot and
// its kind.
struct DecorationRow {
  uint32_t stringId;
  uint16_t itemOrSlot;
  uint32_t kind;
};
// The decoration table (79 rows, then an end row of string id 0);
// `count` receives 79.
const DecorationRow* GetDecorationTable(int* count);

// The context's UI resource DLL, loaded on first use from the driver
// folder; null when it cannot be loaded (the next call tries again).
HMODULE LoadResourceDll(SettingsContext* context);
// Frees the context's two resource modules that are set and clears them.
void FreeResourceDlls(SettingsContext* context);

// Empties `buffer` (size characters) and fills it with the string of the
// resource DLL, decorated with its current value when `decorate` is non-
// zero. Returns the length of the text; without the DLL it stays empty.
int LoadResString(SettingsContext* context, uint32_t stringId, WCHAR* buffer, int size, int decorate);
// Adds the current value to a loaded string by the decoration table's
// row for the id; no row leaves the text. Never writes past `size`.
void AppendValueToResString(SettingsContext* context, uint32_t stringId, WCHAR* buffer, int size);

// Decoration kind 6: the custom media name of item `item` in place of the
// text, when the media-name feature, model function and model flag are on
// and the name is not empty. The library keeps at most size - 1 ANSI
// bytes of it (never half a double-byte character).
void DecorateMediaName(SettingsContext* context, uint16_t item, WCHAR* buffer, int size);
// How much of the name DecorateMediaNameWith puts in the buffer: what
// size - 1 ANSI bytes hold, or the whole name (bounded only by the
// buffer's `size` characters).
enum class MediaNameFit { kBufferBytes, kWhole };
void DecorateMediaNameWith(SettingsContext* context, uint16_t item, WCHAR* buffer, int size, MediaNameFit fit);

// Writes value / scale as decimal text with as many decimals as scale has
// powers of ten (1 to 4; else the plain value) into `buffer` (at least
// kScaledNumberChars), with the locale's separator; a negative value is
// written as "-" and its magnitude. Returns the buffer.
WCHAR* FormatScaledNumber(WCHAR* buffer, uint32_t scale, int32_t value, SettingsContext* context);
// Turns every "." after the last "(" (the whole text without one) into ",".
void LocalizeDecimalSeparator(WCHAR* text);

// 1 when the file opens for reading and its info header size (offset 14)
// is 40: the file stays open after those bytes and *file holds it. Else 0
// with the file closed (*file is HFILE_ERROR when it did not open).
int OpenBitmapFile(const WCHAR* path, HFILE* file);
