// Bidirectional communication with the printer: whether the model talks to
// printers, the status-monitor service that may own the connection, the
// binding of the package's DLL for one conversation, the device model
// check, the conversation itself and the bidi state of the settings.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Conversation flags.
constexpr uint16_t kBidiForSettingsState = 0x1;
constexpr uint16_t kBidiStatusOnly = 0x2;
constexpr uint16_t kBidiSilent = 0x8;

// Request-group flags handed to BeginRequests.
constexpr uint32_t kBidiGroupsStatusOnly = 0x104;
constexpr uint32_t kBidiGroupsConfig = 0x2011C;
constexpr uint32_t kBidiGroupsTwoColor = 0x4000000;
constexpr uint32_t kBidiGroupsCustomMedia = 0x2000000;

// Model functions that bidirectional communication asks about.
constexpr uint32_t kModelFunctionStatusServiceDorvel = 0;
constexpr uint32_t kModelFunctionStatusServiceZm = 7;
constexpr uint32_t kModelFunctionCustomMediaQuery = 11;
constexpr uint32_t kModelFunctionCustomMedia = 12;
constexpr uint32_t kModelFunctionMediaAsAnswered = 13;
constexpr uint32_t kModelFunctionTwoColor = 19;
// The model flag that goes with custom media.
constexpr uint32_t kModelFlagCustomMedia = 0x1;

// Error codes of the TPLXDrv interface for failed DLL calls.
constexpr int32_t kBidiErrorGeneral = 200;
constexpr int32_t kBidiErrorNoMemory = 201;
constexpr int32_t kBidiErrorBadFormat = 202;

// Results of GetStatusServiceConnection.
constexpr int kStatusServiceNone = 0;
constexpr int kStatusServiceHolds = 1;
constexpr int kStatusServiceFree = 2;

// Runs a whole conversation and stores the answers; 1 also when the model
// does not talk to printers or the status service holds the connection.
int QueryDeviceConfig(SettingsContext* context, void* state, uint16_t flags);
// The library's wait window around a query for a settings state: none
// (null), and nothing to close.
HWND LibraryShowBidiWaitDialog(SettingsContext* context, HWND owner);
void LibraryCloseBidiWaitDialog(HWND owner, HWND dialog);
// QueryDeviceConfig with the silent flag, or for the context's settings.
int QueryDeviceConfigSilently(SettingsContext* context);
int QueryDeviceConfigIntoSettings(SettingsContext* context, void* state);
// Brings xdmBiDirect up to date from the stored flags (cache first, then
// printer data), querying the printer when `queryAllowed`; that result.
int RefreshBidiState(SettingsContext* context, uint32_t queryAllowed);
// The library's form of RefreshBidiState (the form in force runs).
int LibraryRefreshBidiState(SettingsContext* context, uint32_t queryAllowed);
// xdmBiDirect := 1 when IsBidiSupported, else 0; returns 1.
int SetBidiStateFromSupportFlag(SettingsContext* context);

// The model settings file flags "bIsBIDISupportForTPLX" and
// "bIsBIDISupportForTPLXModel" (read with default 1 in the language
// section; off for a path without a drive letter): 1 when on.
int IsBidiSupported(SettingsContext* context);
int IsBidiModelCheckOn(SettingsContext* context);
int ReadBidiSupportFlag(SettingsContext* context, const WCHAR* key);

// 1 when the DLL loads, has its entry and reports the printer ready; the
// port is closed and the DLL freed again in every case.
int CanOpenBidiPort(SettingsContext* context, uint16_t flags);
// Binds the DLL, checks the device model and runs the requests; their
// result, 0 on any earlier failure. The port is closed and the DLL freed.
int RunBidiSession(SettingsContext* context, uint16_t flags);
// The request-group flags for BeginRequests under the conversation flags.
uint32_t GetBidiRequestGroups(SettingsContext* context, uint16_t flags);

// Printer data "BidiFlag" (4 bytes) and "BidiFunc" (1 byte).
int ReadBidiFlag(HANDLE printer, void* buffer, SettingsContext* context);
int ReadBidiFlagOfPrinter(HANDLE printer, SettingsContext* context);
int WriteBidiFlag(HANDLE printer, uint32_t value, SettingsContext* context);
int WriteBidiFunc(HANDLE printer, uint32_t value, SettingsContext* context);
// Reads "BidiFlag" and writes it back: 1 only when both succeed, that is
// when this caller may write the printer's data.
int RewriteBidiFlag(SettingsContext* context);

// The status-monitor service: 0 none applies, 1 it holds the connection,
// 2 it is there but does not hold it.
int GetStatusServiceConnection(SettingsContext* context);
// 1 when the service's registry flag is 1 and its DLL is present.
int IsStatusServiceInstalled(SettingsContext* context);
// Printer data "DorvelConnection" into a 4-byte buffer: 1 when read.
int ReadStatusServiceConnection(HANDLE printer, void* buffer, SettingsContext* context);
// The system folder, a backslash and the service DLL's name into `buffer`
// of `byteSize` bytes: 1, or 0 (buffer empty) when the model has no
// service or the path does not fit.
int GetStatusServiceDllPath(WCHAR* buffer, uint32_t byteSize, SettingsContext* context);

// The TPLXDrv error code of a last-error code.
int32_t MapBidiError(DWORD code);
// Stores the mapped last-error code into the context's API state, when one
// is attached.
void RecordBidiError(SettingsContext* context);
