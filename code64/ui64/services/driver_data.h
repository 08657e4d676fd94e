// Driver data records of the interface DLL: the printer-data values that
// name the printer, its driver files and its logs for the rendering DLL
// and the package's programs, items stored under their key names as
// defaults, and the machine-wide values under HKEY_LOCAL_MACHINE. Every
// function answers 0 (false) when the spooler or registry call fails and
// changes nothing else; spooler blocks are freed before returning.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingItem;
struct SettingsContext;

// Printer-data value names.
constexpr char16_t kTplxPrinterNameValue[] = u"TPLXPrinterName";
constexpr char16_t kDriverNameValue[] = u"DriverName";
constexpr char16_t kUserModeDriverValue[] = u"SPLUserModePrinterDriver";
constexpr char16_t kDriverIniFileNameValue[] = u"DriverIniFileName";
constexpr char16_t kDriverGrFileNameValue[] = u"DriverGRFileName";
constexpr char16_t kDriverEdFileNameValue[] = u"DriverEDFileName";
constexpr char16_t kHelpFileNameValue[] = u"HelpFileName";
constexpr char16_t kLogFileNameValue[] = u"LogFileName";
constexpr char16_t kPermissionValue[] = u"Permission";

// Registry keys and values under HKEY_LOCAL_MACHINE.
constexpr char16_t kPrintLogKey[] = u"Software\\ZANTO\\PrintLog";
constexpr char16_t kLogFileDirectoryValue[] = u"LogFileDirectory";
constexpr char16_t kMaxLogFileSizeValue[] = u"MaxLogFileSize";
constexpr char16_t kCustomSetupKey[] = u"Software\\ZANTO\\TplxDrvCustomSetup";
constexpr char16_t kSaveDeviceSetupValue[] = u"SaveDeviceSetup";
// The print-log size written when none is set.
constexpr uint32_t kDefaultMaxLogFileSize = 64;
// Bytes of the buffers the printer name and registry texts are read into.
constexpr uint32_t kPrinterNameValueBytes = 522;
constexpr uint32_t kRegistryTextBytes = 520;

// Reads the item from the printer-data value named by its key name (its
// xdm/wdm name standing in for its value name for the read): the read's
// answer; 0 for a null row or a row without a key name.
int ReadItemDefault(HANDLE printer, SettingsContext* context, SettingItem* row);
// Writes the item the same way under its key name.
int SaveItemDefault(HANDLE printer, SettingsContext* context, SettingItem* row);

// Stores SPLUserModePrinterDriver (the model's output module) and
// DriverIniFileName (its settings-ini name) as terminated REG_SZ: 1 when
// both were stored (a name the model record lacks counts as stored); then
// DriverGRFileName and DriverEDFileName are stored, their answers not
// counted.
int SetSpoolerDriverInfo(HANDLE printer, SettingsContext* context);
// Stores the caller's value as REG_DWORD "Permission": 1 when stored.
int SetPermissionData(HANDLE printer, const void* data, uint32_t byteSize);
// Store the printer's PRINTER_INFO_2 printer name as TPLXPrinterName and
// its driver name as DriverName: 1 when stored, 0 when the information or
// the name cannot be had.
int SaveTplxPrinterName(HANDLE printer);
int SaveDriverNameData(HANDLE printer);
// Reads TPLXPrinterName into `buffer` (261 characters), or into the work
// area's printer-name buffer when `buffer` is null; the text is always
// terminated. 1 when read; 0 leaves the target as it was.
int ReadTplxPrinterName(HANDLE printer, WCHAR* buffer, SettingsContext* context);
// Store the file part of the driver's DRIVER_INFO_3 driver path (the
// rendering DLL) as DriverGRFileName, or of its help file as HelpFileName,
// through the work area's text buffer: 1 when the path has a backslash and
// the value was offered to the spooler (the write's own answer is not
// checked), else 0.
int SaveDriverGRFileName(SettingsContext* context);
int SaveHelpFileNameData(SettingsContext* context);
// Stores key DriverEDFileName of section DriversFileName of the driver
// ini (at most 25 characters, empty when absent) as DriverEDFileName: 1
// when stored.
int SaveDriverEDFileName(SettingsContext* context);
// The file part of the DRIVER_INFO_3 driver path, or of its help file,
// into `buffer` of `size` characters: 1, or 0 (the buffer emptied when it
// has room) without driver information, path or backslash, or when the
// name does not fit.
int GetDriverPathFileName(void* ignored, WCHAR* buffer, uint32_t size, SettingsContext* context);
int GetHelpFileFileName(void* ignored, WCHAR* buffer, uint32_t size, SettingsContext* context);
// EnsurePrintLogSettings, then with `write` non-zero LogFileName: the
// driver path's file part with its extension replaced by "log". 1; 0 when
// memory is short or the driver path has no file part.
int SaveLogFileName(int write, SettingsContext* context);
// Makes sure the print-log values exist: LogFileDirectory (<Windows
// folder>\temp\PrintLog) when it is missing or empty, MaxLogFileSize (64)
// when missing; values present are left alone. 1; 0 when memory is short.
int EnsurePrintLogSettings(SettingsContext* context);
// Writes a value under the HKEY_LOCAL_MACHINE key, creating the key when
// missing: 1 when written.
int WriteRegistryValue(const WCHAR* key, const WCHAR* valueName, const void* data, uint32_t byteSize, DWORD type);
// WriteRegistryValue of a REG_SZ under SOFTWARE\ZANTO\TplxDrv.
int WriteDrvRegistryString(const WCHAR* valueName, const WCHAR* text, uint32_t byteSize);
// SetPrinterDataW of `byteSize` bytes of text as REG_SZ: true when text,
// size and name are given and the value was stored.
bool WritePrinterDataString(HANDLE printer, const WCHAR* text, uint32_t byteSize, const WCHAR* valueName);
// 1 when SaveDeviceSetup of Software\ZANTO\TplxDrvCustomSetup starts with
// the 16-bit word 1; 0 when it is missing, longer than 520 bytes or any
// other value.
int IsSaveDeviceSetupOn(SettingsContext* context);
// 1 when the printer's PRINTER_INFO_2 carries a DEVMODE.
int HasSpoolerDevmode(HANDLE printer);
