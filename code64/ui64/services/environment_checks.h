// Questions the interface DLL's entry points ask about the system, the
// printer and a stored DEVMODE before they set the environment flags of
// the settings, and the lookups between Windows locales and the driver's
// language numbers.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;

// The answer of the language lookups when no row matches.
constexpr uint32_t kNoLanguageRow = 0xFFFF;

// 1 on Windows 5.0 with a service pack major below 4 (or exactly 4).
int IsWindows2000BeforeSp4();
int IsWindows2000Sp4();
// 1 when printer data "AdminChange" was read and is not 0 (stored in
// `value`); 0 otherwise, `value` then not to be used.
int ReadAdminChange(HANDLE printer, uint32_t* value);
// 1 unless the printer's PRINTER_INFO_2 names a server (also when it
// cannot be read).
int IsLocalPrinterHandle(HANDLE printer);
// 1 when the information is given and names a server.
int IsRemotePrinterInfo(const PRINTER_INFO_2W* info);
// The colour-device answer for a stored DEVMODE image: 0 when the model is
// no colour machine, 0 when the colour lock (bit 0 of `lockWord`) holds a
// monochrome dmColor, else 1; 0 for a null image. The settings services'
// list calls it IsDevmodeUsable (the image first, then the lock word).
int IsStoredDevmodeColor(uint32_t lockWord, const BYTE* image);
// Bit (`bit` mod 32) of the low byte of `value`.
int TestByteBit(uint32_t value, uint32_t bit);
// The {x dpi, y dpi} pairs of the enabled resolutions into `out` (two
// entries a pair) when given; their number.
int32_t ListResolutionPairs(SettingsContext* context, int32_t* out);

// The driver language number of the user's default locale, or of a locale
// id; 0xFFFF when no row of the language table matches.
uint32_t GetUserLanguageNumber();
uint32_t GetLanguageNumberOfLcid(LCID locale);
// The driver language number of the first row with the primary language
// whose sub-language matches (an asked sub-language 0 matches every row,
// another only a row of that sub-language), in the low 16 bits; 0xFFFF when
// none.
uint32_t FindStaticRowByKey(uint16_t primary, uint16_t sub);
// The Windows primary language of a driver language number; 0 when
// unknown.
uint16_t GetWindowsPrimaryLanguage(uint32_t driverNumber);
// 1 when the option command of the item offers at least one value under
// the current settings, fallback rows left out (the staple capability asks
// it of xdmStapleType); else 0.
int HasCommandValueList(SettingsContext* context, uint32_t command);
