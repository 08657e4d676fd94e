// The interface DLL's forms of the value check, the user macro load, the
// paper sizes of a DEVMODE and the private header names; the user paper
// slot chosen for the custom paper dialog; and the setters of single flag
// bytes of the private DEVMODE that mark how and by whom it was made.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingItem;
struct SettingsContext;

// The common mark of the private header and its version.
constexpr char kCommonMark[] = "ZCOMMON";
constexpr uint8_t kCommonMarkVersion = 5;

// The library's check without its two always-allowed values: item 179
// with 160 and item 134 with 255 are judged like any other value.
int InterfaceCheckItemValue(SettingItem* row, uint16_t id, ULONG_PTR value, SettingsContext* context,
                            const uint8_t* node);
// Unless item 176 is 1, its value. A user macro of item 179 (32-39, or 160
// for quality entry 128) reads the settings file stored under its key
// "QualityList<n>" (flags 0x1010) and, under merge flag 0x80000, loads the
// entry's name; then 0. Any other macro value is answered unchanged; 0
// also when memory runs out before anything is read.
int InterfaceLoadUserMacroSettings(SettingsContext* context);
// The library's paper form, except that mode 1 in landscape keeps a user
// size turned for dmPaperLength and dmPaperWidth as well.
void InterfaceApplyPaperSizeToDevmode(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image,
                                      uint32_t mode);
// The library's header names, with the common mark "ZCOMMON" and version
// 5; both blocks behind them cleared.
void InterfaceWritePrivateHeaderNames(SettingsContext* context);

// Modes of SelectFreeSizePaper.
constexpr int kFreeSizeAnswerTray = 0;
constexpr int kFreeSizeSelectTray = 1;
// For a user paper (384-393) or custom paper (256, 448): its slot takes
// the current custom size; mode 0 answers the slot's tray, mode 1 makes it
// the paper source (item 13) and answers 1, another mode 0. 0 for any other
// paper, nothing changed.
uint16_t SelectFreeSizePaper(SettingsContext* context, uint32_t paperId, int mode);

// Each writes one flag byte of the context's image, without marking the
// item changed or raising notification bits.
void ClearCallSrcFlag(SettingsContext* context);
void ClearBatchInstFlag(SettingsContext* context);
void SetPrintLogFlag(SettingsContext* context);
void SetNoPermissionFlag(SettingsContext* context);
// SetNoPermissionFlag when `noPermission`, else clears the flag.
void SetNoPermission(SettingsContext* context, bool noPermission);
void SetUserCodeGetFlag(SettingsContext* context);
void SetPropertyTypeFlag(SettingsContext* context);
void SetUserCodeDllFlag(SettingsContext* context);
