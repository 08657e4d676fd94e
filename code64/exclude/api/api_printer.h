// The printer of a TPLXDrv request, the switches of the driver ini, the
// job-control bridge, the stored action word, checks of files named in a
// request, the installed-font test and the two extra capabilities.
#pragma once

#include <cstdint>
#include <string>

#include "win/spool.h"
#include "win/types.h"

struct SettingItem;
struct SettingsContext;

// ---- Printer of a request.

// What OpenApiPrinter opened and the context's printer handles it
// replaced; CloseApiPrinter puts those back, so a nested request (a getter
// asking a capability) leaves the outer request's handles usable.
struct ApiPrinter {
  HANDLE opened;
  HANDLE previous;
  HANDLE previous2;
};

// Opens the printer named in the context's work area and makes the new
// handle both printer handles of the context: 1, or 0 (nothing changed)
// without context, work area or name, or when the printer does not open.
int OpenApiPrinter(SettingsContext* context, ApiPrinter* printer, PRINTER_DEFAULTSW* defaults);
// Closes what OpenApiPrinter opened and gives the context its previous
// handles back; nothing for a printer that was not opened.
void CloseApiPrinter(SettingsContext* context, ApiPrinter* printer);

// ---- Driver ini switches ([TPLXAPI] TPLXAPIFunc1 of the context's printer).

constexpr uint32_t kApiFunc1Bit512 = 512;
constexpr uint32_t kApiFunc1Bit1024 = 1024;

int IsApiFunc1Bit1(SettingsContext* context);
int IsApiFunc1Bit2(SettingsContext* context);
int IsApiFunc1Bit4(SettingsContext* context);
// 1 when TPLXAPIFunc1 has any bit of `mask`.
int HasApiFunc1Bits(SettingsContext* context, uint32_t mask);

// ---- Job control.

// Receives the job-control values of the mask into their items.
uint32_t ReceiveJobValues(SettingsContext* context, uint32_t mask);
// Sends the job-control values of the mask from their items.
uint32_t SendJobValue(SettingsContext* context, uint32_t mask);

// Saves the row's value to its store under "xdmAction" as a 16-bit value;
// the row's key and type word are the same afterwards. The store's answer.
int SaveItemAsAction(SettingsContext* context, SettingItem* row, const WCHAR* settingsFile);

// ---- Files and fonts.

// Kind 2: 1 for an absolute path of a bitmap file (info-header size 40);
// kind 3: 1 for an absolute path of an existing file of extension "kpo"
// (any case); else 0.
int CheckFileForKind(SettingsContext* context, int kind, const char* path);
// 1 when the desktop lists a TrueType family of the face name (at most 32
// characters compared); vertical ("@") families are passed over.
int IsFontInstalled(SettingsContext* context, const WCHAR* faceName);
// IsFontInstalled for a face name in the ANSI code page (a record's text
// field); false for an empty name.
bool IsFontOfNameInstalled(SettingsContext* context, const std::string& name);

// ---- Extra capabilities.

// Capability 0x40000: 1 above API version 16 with TPLXAPIFunc1 bit 1024.
int32_t GetApiFunction1024Caps(SettingsContext* context, uint32_t capsId, void* buffer);
// Capability 0x50000: above API version 17 whether the header and footer
// lock applies (1 or 0); else 0.
int32_t GetHeaderFooterLockCaps(SettingsContext* context, uint32_t capsId, void* buffer);
