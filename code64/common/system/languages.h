// Driver languages and charsets: the language table (driver language id,
// Windows language, two-letter code), the language of the help file name,
// the charset code of the system's ANSI code page and the driver id item.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// A row of the language table.
struct LanguageRow {
  uint16_t driverId;
  uint16_t primary;    // Windows primary language id
  uint16_t sub;        // Windows sublanguage id, 0 for none
  uint16_t classValue;
  const WCHAR* code;   // two-letter code
};

// The fallback language: English, "us".
constexpr uint16_t kDefaultLanguageId = 1;

// The language table: 21 rows followed by an end row whose ids are all
// 0xffff and whose code is null. `count` receives 21 when given.
const LanguageRow* GetLanguageTable(int* count);

// The driver charset code of the system's ANSI code page (through its
// Windows charset); 0 when the charset is not in the charset table.
uint32_t GetAnsiCharsetCode();
// Stores GetAnsiCharsetCode into the item with SetItemValue.
void SetAuthCharsetItem(SettingsContext* context, uint16_t id);
// Flag bit 0: item 613; bit 1: item 614.
void SetAuthCharsetItems(SettingsContext* context, uint32_t flags);
// Item 684 := the integer "DriverID" of the driver name's section of the
// driver ini file (default 0); 0 when that path is empty or has no drive.
void ReadDriverIdItem(SettingsContext* context);

// 1 when item 169 is a European language (2-15 or 21).
int IsEuropeanLanguage(SettingsContext* context);
// Driver id of the row whose code equals `code` (case-insensitive); 1 when
// none matches or the code is null.
uint16_t FindLanguageIdByCode(const WCHAR* code);
// The row's two-letter code; "us" when no row holds the id. Static text.
const WCHAR* GetLanguageCodeOfId(uint32_t driverId);
// The code as the table writes it (case-insensitive match); "us" when
// none matches or the code is null. Static text.
const WCHAR* NormalizeLanguageCode(const WCHAR* code);
// The Windows primary language id of the driver id, 0 when no row holds
// it. `sub`, when given, is set to 0 and then to the row's sublanguage.
uint8_t GetWindowsLanguageId(uint8_t driverId, uint16_t* sub);
// 1 when a row holds the driver id.
int IsKnownLanguageId(uint32_t driverId);
// GetLanguageCodeOfId of item 169.
const WCHAR* GetItemLanguageCode(SettingsContext* context);
// FindLanguageIdByCode of the two characters before the dot of the file
// name's extension; 1 for a null name or one without them.
uint16_t GetLanguageIdFromFileName(const WCHAR* fileName);
// NormalizeLanguageCode of the same two characters; "us" for a null name
// or one without them.
const WCHAR* GetLanguageCodeFromFileName(const WCHAR* fileName);
// The same for the printer's help file name (printer data "HelpFileName",
// read into the work area's text buffer); 1 or "us" when it cannot be
// read.
uint16_t GetHelpLanguageId(SettingsContext* context);
const WCHAR* GetHelpLanguageCode(SettingsContext* context);
// Copies `code` (cut to 31 characters) into the work area's language
// code and returns that buffer; null without a work area or a code.
WCHAR* CopyIntoLanguageBuffer(SettingsContext* context, const WCHAR* code);
// Copies GetHelpLanguageCode into the work area's language code and
// returns that buffer; null without a work area.
WCHAR* CopyHelpLanguageCode(SettingsContext* context);
// Copies GetItemLanguageCode into the same buffer (so each copy overwrites
// the other's) and returns it; null without a work area.
WCHAR* CopyLanguageCode(SettingsContext* context);
// GetItemLanguageCode, not copied.
const WCHAR* GetSettingsLanguageCode(SettingsContext* context);
