// Bidirectional communication in the interface DLL: the on-demand query of
// the device's versions behind a wait window, the once-only takeover of the
// device's default trays into the cover, insert and chapter tray choices
// (recorded by the extended bidi flag "BidiExFlag"), the printer-data
// accessors of the bidi flags, the bidi cache file made writable for every
// user, and the two notifications through which the feature modules decide
// when the device is asked.
//
// A flag lives in the printer's section of the cache ZT00C171.ini when the
// printer is no client connection to a print server (xdmServerClientMode
// is not 1) and that section holds the flag's key; otherwise in printer
// data. A key that reads as 7 counts as absent.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Resource messages: the wait window and the warning of a failed query.
constexpr uint16_t kBidiWaitMessage = 7001;
constexpr uint16_t kBidiWarningMessage = 7002;
// Notifications offered to the feature modules.
constexpr uint32_t kNotifyBidiHookState = 17;
constexpr uint32_t kNotifyBidiRefreshWanted = 65;

// Asks the device for xdmSystemVersion and xdmEmulationVersion behind the
// wait window owned by `owner`: 1 when the status requests ran or the
// model has no bidi support (items unchanged then); 0 otherwise, with both
// versions emptied. 0 and nothing changed when memory runs out.
int QueryPrinterVersionInfo(SettingsContext* context, HWND owner);
// Asks the device for its installed options and state (the whole
// configuration conversation: trays, fitted options, memory, versions and
// status) behind the wait window owned by `window`, storing the answers in
// the items and the bidi flags as the library's device query does: 1 when
// the answers were stored or the model does not talk to printers (items
// unchanged then), 0 when the conversation failed. The wait window shows
// only while a conversation can take place.
int QueryPrinterBidiOptions(SettingsContext* context, HWND window);
// The wait window (the progress window with message 7001), and its
// destruction; also the interface build's hooks around the library's
// device query for a settings state.
HWND ShowBidiProgressDialog(SettingsContext* context, HWND owner);
void CloseBidiProgressDialog(HWND owner, HWND dialog);

// Records that the default trays have been taken over: BidiExFlag := 1
// where the flag lives. The write's result. The settings services' list
// calls it RefreshBidiFlag.
int SetBidiExFlag(SettingsContext* context);
// 1 when BidiExFlag is set where it lives, or when the printer's BidiFlag
// cannot be read and written back (this caller may not change the
// printer's data); else 0.
int ReadBidiExFlag(SettingsContext* context);
// Takes the device's default trays into the tray choices (cover and back
// cover the cover default, insert and reverse cover their own, the chapter
// tray its first default, also into the settings file); nothing when
// ReadBidiExFlag answers 1. 1; 0 without a context.
int ApplyBidiExInfo(SettingsContext* context);
// Sets the 16-bit value into the item unless BidiExFlag is set: then the
// flag's answer (1) and the item is left; else SetItemValue's result.
uint32_t SetItemUnlessBidiEx(uint16_t id, uint16_t value, SettingsContext* context);

// Printer data "BidiFunc" (1 byte) and "BidiExFlag" (4 bytes): 1 on
// success. The read fills `buffer` of the value's size.
int ReadBidiFunc(HANDLE printer, void* buffer, SettingsContext* context);
int ReadBidiExFlagValue(HANDLE printer, void* buffer, SettingsContext* context);
int WriteBidiExFlag(HANDLE printer, uint32_t value, SettingsContext* context);
// 1 when printer data "BidiExFlag" reads and has bit 0 set.
int IsBidiExFlagValueSet(HANDLE printer, SettingsContext* context);
// The printer's section of the cache: holds "BidiExFlag" (any value but
// 7); its "BidiExFlag" is non-zero. 0 when the path cannot be built.
int HasBidiIniExFlag(SettingsContext* context);
int IsBidiIniExFlagSet(SettingsContext* context);

// Makes ZT00C171.ini of the working folder exist (holding a line break)
// with a DACL that gives everyone full access; an existing file gets the
// DACL unless it is a link or has another name, which stay as they are. 1
// when the file was created or its DACL set, else 0.
int CreateClientIniFile(SettingsContext* context);
// The warning box of message 7002: the button that closed it.
int ShowBidiWarning(SettingsContext* context, HWND owner);

// Offers notification 17 with {caller data, answer 0}: the answer a module
// set.
uint32_t QueryBidiHookState(SettingsContext* context, void* callerData);
// Offers notification 65 with a zeroed record: its first 32-bit word, non-
// zero when the device should be asked again although a BidiFlag is stored.
uint32_t QueryBidiRefreshWanted(SettingsContext* context);
