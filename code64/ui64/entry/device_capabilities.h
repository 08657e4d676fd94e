// DrvDeviceCapabilities' handler: the DeviceCapabilities indexes 1 to 33.
// Fixed facts come from the static template and its model record, facts
// of one printer from its printer data and its stored default DEVMODE,
// lists from a short-lived context of the printer merged with the
// caller's DEVMODE, which goes back to cache table 1 so that the next
// query for the printer within 500 ms takes it again.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;

// The answer of an index that is not served, and of a failure.
constexpr DWORD kCapabilityUnserved = 0xFFFFFFFF;
// Characters of a name in the name lists.
constexpr int kBinNameChars = 24;
constexpr int kPaperNameChars = 64;
constexpr int kPersonalityChars = 32;
// Trays whose papers DC_MEDIAREADY lists.
constexpr int kMediaReadyTrays = 32;
// Bits of the lock byte "xdmLock000InfoBit" read here.
constexpr uint8_t kLockDuplexBit = 0x20;
constexpr uint8_t kLockNupBit = 0x08;
constexpr uint8_t kLockNupAllBit = 0x10;

// The capability, taken as a 16-bit index (the device name is not read):
// the answer of its row, kCapabilityUnserved for index 0, 34 and above,
// DC_MANUFACTURER, DC_MODEL and DC_PRINTERMEM. `output` may be null
// (only the count); it receives the layouts of the operating system's
// DeviceCapabilities.
DWORD HandleDeviceCapabilities(HANDLE printer, const WCHAR* deviceName, WORD capability, void* output,
                               const DEVMODEW* devmode);
// The list indexes on a context of the printer (open mode 0x1000000, the
// printer's PRINTER_INFO_2), merged with `devmode` except for DC_TRUETYPE
// and DC_DATATYPE_PRODUCED and released into cache table 1: the list's
// answer; -1 when the install check refuses, no context opens, the merge
// fails or the index is not a list index.
int32_t QueryDeviceCapabilityList(HANDLE printer, void* reserved, uint16_t index, void* output,
                                  const DEVMODEW* devmode);
// From the printer's stored DEVMODE: DC_COLORDEVICE (0 for a printer that
// prints no colour or whose colour lock holds monochrome, else 1; -1
// without a stored DEVMODE), DC_VERSION and DC_DRIVER (its dmSpecVersion and
// dmDriverVersion, else the model record's); -1 for any other index.
int32_t QueryStoredDevmodeCapability(HANDLE printer, void* reserved, uint16_t index);
// The printer's stored DEVMODE copied into `buffer` of the full DEVMODE
// size (zero-filled first): TRUE; FALSE when it has none.
BOOL ReadStoredDevmode(HANDLE printer, BYTE* buffer);

// DC_DUPLEX (index 7, else -1): the printer data value "Duplex" decides, 1
// when it is non-zero or the duplex lock bit is set; -1 when it is
// missing.
int32_t QueryDuplexCapability(HANDLE printer, uint16_t index);
// DC_FILEDEPENDENCIES: none, 0.
int32_t QueryFileDependencies();
// DCTT_BITMAP, with DCTT_SUBDEV when bit 0 of xdmFrontFunc is set.
int32_t QueryTrueTypeCapability(SettingsContext* context);
// 1 when the sort type offers more than the single value 0, else 0.
int32_t QueryCollateCapability(SettingsContext* context);
// 1 when the staple type offers a value, else 0.
int32_t QueryStapleCapability(SettingsContext* context);
// "TPLX" into the first 32 characters of `output` (zeroed first) when
// given; always 1.
int32_t QueryPersonality(void* output);
// The "PPM" integer of the driver ini's section of the printer's driver
// name; 0 when absent or memory runs out. QueryPrintRate answers the same.
int32_t ReadPagesPerMinute(HANDLE printer);
int32_t QueryPrintRate(HANDLE printer);
// The distinct papers that the fitted trays hold, in tray order, their
// names (64 characters each) into `output` when given: the number of
// papers.
int32_t QueryMediaReady(SettingsContext* context, WCHAR* output);
// The pages-per-sheet values the printer offers: with the N-up lock (lock
// byte bit 0x08 without 0x10) 1 and the value of the stored DEVMODE's
// N-up kind when that is another kind, each written when `output` is
// given, and the number of values (0 when the stored DEVMODE cannot be
// read); otherwise all five (1, 2, 4, 9, 16): 5.
int32_t QueryNupList(HANDLE printer, uint8_t lockByte, DWORD* output);
