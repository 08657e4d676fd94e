// The exported interface of ZTAEE140 as programs outside the driver see it:
// the function types of the 24 exports, the capability and status ids, the
// status structures and the ANSI DEVMODE, shared by the DLL, the client and
// the tests. Every record is fixed in size and layout by static_asserts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

// ---- The ANSI DEVMODE that ExcGetDriverDevmode fills (public part only;
// the driver's private part follows it in the caller's buffer).
constexpr int kDevmodeAnsiNameBytes = 32;
struct DEVMODEA {
  char dmDeviceName[kDevmodeAnsiNameBytes];
  uint16_t dmSpecVersion;
  uint16_t dmDriverVersion;
  uint16_t dmSize;
  uint16_t dmDriverExtra;
  uint32_t dmFields;
  int16_t dmOrientation;
  int16_t dmPaperSize;
  int16_t dmPaperLength;
  int16_t dmPaperWidth;
  int16_t dmScale;
  int16_t dmCopies;
  int16_t dmDefaultSource;
  int16_t dmPrintQuality;
  int16_t dmColor;
  int16_t dmDuplex;
  int16_t dmYResolution;
  int16_t dmTTOption;
  int16_t dmCollate;
  char dmFormName[kDevmodeAnsiNameBytes];
  uint16_t dmLogPixels;
  uint32_t dmBitsPerPel;
  uint32_t dmPelsWidth;
  uint32_t dmPelsHeight;
  uint32_t dmDisplayFlags;
  uint32_t dmDisplayFrequency;
  uint32_t dmICMMethod;
  uint32_t dmICMIntent;
  uint32_t dmMediaType;
  uint32_t dmDitherType;
  uint32_t dmReserved1;
  uint32_t dmReserved2;
  uint32_t dmPanningWidth;
  uint32_t dmPanningHeight;
};
static_assert(sizeof(DEVMODEA) == 156);
static_assert(offsetof(DEVMODEA, dmSpecVersion) == 32);
static_assert(offsetof(DEVMODEA, dmFields) == 40);
static_assert(offsetof(DEVMODEA, dmCollate) == 68);
static_assert(offsetof(DEVMODEA, dmFormName) == 70);
static_assert(offsetof(DEVMODEA, dmLogPixels) == 102);
static_assert(offsetof(DEVMODEA, dmICMMethod) == 124);

// Bytes of the whole driver DEVMODE in ANSI form (public and private part).
constexpr int kDriverDevmodeAnsiBytes = 1172;

// ---- Exc interface. Texts are 8-bit (ANSI code page).
using ExcHandleRef = void*;

// Answers of the Exc functions.
constexpr int kExcDone = 0;
constexpr int kExcTooSmall = 1;       // or: a change list is pending
constexpr int kExcFailed = -1;        // bad handle, syntax error or failure
constexpr int kExcBaseRejected = -2;  // command base missing or rejected

// Longest printer name the Exc functions take, in characters.
constexpr int kExcPrinterNameMax = 260;

using ExcGetExclusiveFn = ExcHandleRef (*)(const char* printerName);
using ExcFreeExclusiveFn = void (*)(ExcHandleRef handle);
using ExcSetCommandBaseFn = int (*)(ExcHandleRef handle, const char* base, int* changeLength);
using ExcGetCommandBaseFn = int (*)(ExcHandleRef handle, int size, char* buffer, int* needed);
using ExcUpdateCommandFn = int (*)(ExcHandleRef handle, const char* command, int* changeLength);
using ExcGetCommandChangeFn = int (*)(ExcHandleRef handle, int size, char* buffer, int* needed);
using ExcGetCommandValueFn = int (*)(ExcHandleRef handle, const char* name, int onlySettable, int size, char* buffer,
                                     int* needed);
using ExcGetPrinterOptionFn = int (*)(ExcHandleRef handle, const char* name, int size, char* buffer, int* needed);
using ExcGetPrinterValueFn = int (*)(ExcHandleRef handle, const char* name, int size, char* buffer, int* needed);
using ExcGetWaterMarkListFn = int (*)(ExcHandleRef handle, int kind, int size, char* buffer, int* needed);
using ExcGetIniFileNameFn = int (*)(const char* printerName, int size, char* buffer, int* needed);
using ExcGetDriverDevmodeFn = int (*)(const char* printerName, int flags, int size, DEVMODEA* buffer, int* needed);

// ---- TPLXDrv interface.
using ApiHandleValue = uint32_t;

// Highest interface version; the version before a client says its own.
constexpr int32_t kApiVersionMax = 19;
constexpr int32_t kApiVersionDefault = 3;

// Longest printer name TPLXDrvEnable takes, in characters.
constexpr int kApiPrinterNameMax = 261;

// What a client tells TPLXDrvInit: the second field is its API version.
struct ApiClientInfo {
  uint32_t size;
  int32_t apiVersion;
};
static_assert(sizeof(ApiClientInfo) == 8);
static_assert(offsetof(ApiClientInfo, apiVersion) == 4);

// Capability ids beyond the numbered table.
constexpr uint32_t CAPS_SUPPORT_BITMAP = 0;
constexpr uint32_t CAPS_ALL_CAPS = 0x80000001u;
constexpr uint32_t CAPS_ALL_CAPS_FREE = 0x80000002u;
constexpr uint32_t CAPS_EXTRA_30000 = 0x30000u;
constexpr uint32_t CAPS_EXTRA_FUNC1_1024 = 0x40000u;
constexpr uint32_t CAPS_EXTRA_HF_LOCK = 0x50000u;
constexpr uint32_t CAPS_WATERMARK_KINDS = 30;

// TPLXDrvGetDevmode and TPLXDrvGetDevmodeEx flags.
constexpr uint32_t kApiDevmodeCurrent = 1;
constexpr uint32_t kApiDevmodeDefault = 2;
constexpr uint32_t kApiDevmodeInput = 8;

// Last-error codes a client reads with TPLXDrvGetLastError.
constexpr int32_t kApiErrorNone = 0;
constexpr int32_t kApiErrorUnknownFlag = 1;
constexpr int32_t kApiErrorIdDisabled = 2;
constexpr int32_t kApiErrorNoInput = 5;
constexpr int32_t kApiErrorSetFailed = 7;
constexpr int32_t kApiErrorPrinter = 100;

// The head of every status record: its structure version.
struct StatusRecordHead {
  uint32_t version;
};
static_assert(sizeof(StatusRecordHead) == 4);

using TPLXDrvCheckAPIVerFn = int32_t (*)(const char* printerName);
using TPLXDrvEnableFn = ApiHandleValue (*)(const char* printerName);
using TPLXDrvInitFn = int32_t (*)(int32_t flag, const ApiClientInfo* client);
using TPLXDrvDisableFn = int32_t (*)(ApiHandleValue handle);
using TPLXDrvGetDevmodeFn = int32_t (*)(ApiHandleValue handle, uint32_t flags, void* devmodeOut);
using TPLXDrvGetDevmodeExFn = int32_t (*)(ApiHandleValue handle, uint32_t flags, void* devmodeOut,
                                          const void* devmodeIn);
using TPLXDrvGetCapsFn = int32_t (*)(ApiHandleValue handle, uint32_t capsId, void* buffer);
using TPLXDrvSetStatusFn = int32_t (*)(ApiHandleValue handle, uint32_t statusId, const void* record,
                                       uint8_t* changedItems, int32_t mode);
using TPLXDrvGetStatusFn = int32_t (*)(ApiHandleValue handle, uint32_t statusId, void* record, uint32_t version);
using TPLXDrvSaveQualityDataFn = int32_t (*)(ApiHandleValue handle);
using TPLXDrvRestoreQualityDataFn = int32_t (*)(ApiHandleValue handle);
using TPLXDrvGetLastErrorFn = int32_t (*)(ApiHandleValue handle);

// The export names, in the order the client resolves them.
inline constexpr const char* kExcExportNames[] = {
    "ExcGetIniFileName",   "ExcGetDriverDevmode", "ExcGetExclusive",     "ExcFreeExclusive",
    "ExcSetCommandBase",   "ExcGetCommandBase",   "ExcUpdateCommand",    "ExcGetCommandChange",
    "ExcGetCommandValue",  "ExcGetPrinterOption", "ExcGetPrinterValue",  "ExcGetWaterMarkList",
};
inline constexpr const char* kDrvExportNames[] = {
    "TPLXDrvCheckAPIVer", "TPLXDrvEnable",    "TPLXDrvInit",           "TPLXDrvDisable",
    "TPLXDrvGetDevmode",  "TPLXDrvGetDevmodeEx", "TPLXDrvGetCaps",     "TPLXDrvSetStatus",
    "TPLXDrvGetStatus",   "TPLXDrvSaveQualityData", "TPLXDrvRestoreQualityData", "TPLXDrvGetLastError",
};
static_assert(sizeof kExcExportNames / sizeof kExcExportNames[0] == 12);
static_assert(sizeof kDrvExportNames / sizeof kDrvExportNames[0] == 12);
