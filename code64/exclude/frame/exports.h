// The 24 exports of ZTAEE140 and its DLL entry, with C names and default
// visibility; everything else of the DLL stays hidden.
#pragma once

#include <cstdint>

#include "exclude/support/tplx_api.h"
#include "win/loader.h"
#include "win/types.h"

// extern "C" turns off C++ name mangling, so each export is found under its bare function name,
// and default visibility keeps the symbol exported when the build hides symbols by default.
#define TPLX_EXPORT extern "C" __attribute__((visibility("default")))

// WINAPI gives the entry the calling convention the loader uses to call it.
TPLX_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

// What the DLL entry calls when a program unloads the DLL with handles
// still open (not exported): every open Exc handle is freed, every
// TPLXDrv handle disabled.
void FreeAllExcHandles();
void DisableAllApiHandles();

// Exc interface.
TPLX_EXPORT ExcHandleRef ExcGetExclusive(const char* printerName);
TPLX_EXPORT void ExcFreeExclusive(ExcHandleRef handle);
// Each call below that takes an ExcHandleRef looks the value up first and answers kExcFailed for a
// value that is not live, before it reads any other argument.
TPLX_EXPORT int ExcSetCommandBase(ExcHandleRef handle, const char* base, int* changeLength);
// For ExcGetCommandBase and ExcGetCommandChange, kExcTooSmall means that nothing was copied and
// that needed holds the size to retry with.
TPLX_EXPORT int ExcGetCommandBase(ExcHandleRef handle, int size, char* buffer, int* needed);
TPLX_EXPORT int ExcUpdateCommand(ExcHandleRef handle, const char* command, int* changeLength);
TPLX_EXPORT int ExcGetCommandChange(ExcHandleRef handle, int size, char* buffer, int* needed);
TPLX_EXPORT int ExcGetCommandValue(ExcHandleRef handle, const char* name, int onlySettable, int size, char* buffer,
                                   int* needed);
TPLX_EXPORT int ExcGetPrinterOption(ExcHandleRef handle, const char* name, int size, char* buffer, int* needed);
TPLX_EXPORT int ExcGetPrinterValue(ExcHandleRef handle, const char* name, int size, char* buffer, int* needed);
TPLX_EXPORT int ExcGetWaterMarkList(ExcHandleRef handle, int kind, int size, char* buffer, int* needed);
// These two take a printer name instead of an ExcHandleRef, so they need no ExcGetExclusive first;
// ExcGetIniFileName opens and closes its own printer handle.
TPLX_EXPORT int ExcGetIniFileName(const char* printerName, int size, char* buffer, int* needed);
// Only flags 1 and a buffer of at least kDriverDevmodeAnsiBytes reach the core.
TPLX_EXPORT int ExcGetDriverDevmode(const char* printerName, int flags, int size, DEVMODEA* buffer, int* needed);

// TPLXDrv interface.
TPLX_EXPORT int32_t TPLXDrvCheckAPIVer(const char* printerName);
TPLX_EXPORT ApiHandleValue TPLXDrvEnable(const char* printerName);
TPLX_EXPORT int32_t TPLXDrvInit(int32_t flag, const ApiClientInfo* client);
TPLX_EXPORT int32_t TPLXDrvDisable(ApiHandleValue handle);
TPLX_EXPORT int32_t TPLXDrvGetDevmode(ApiHandleValue handle, uint32_t flags, void* devmodeOut);
TPLX_EXPORT int32_t TPLXDrvGetDevmodeEx(ApiHandleValue handle, uint32_t flags, void* devmodeOut,
                                        const void* devmodeIn);
TPLX_EXPORT int32_t TPLXDrvGetCaps(ApiHandleValue handle, uint32_t capsId, void* buffer);
TPLX_EXPORT int32_t TPLXDrvSetStatus(ApiHandleValue handle, uint32_t statusId, const void* record,
                                     uint8_t* changedItems, int32_t mode);
TPLX_EXPORT int32_t TPLXDrvGetStatus(ApiHandleValue handle, uint32_t statusId, void* record, uint32_t version);
TPLX_EXPORT int32_t TPLXDrvSaveQualityData(ApiHandleValue handle);
TPLX_EXPORT int32_t TPLXDrvRestoreQualityData(ApiHandleValue handle);
TPLX_EXPORT int32_t TPLXDrvGetLastError(ApiHandleValue handle);
