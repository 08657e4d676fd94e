// The exports of the rendering DLL: its entry point, the graphics engine's
// driver enabling with the table of thirty graphics entry points, and the
// driver query. The DLL's instance handle is kept from process attach.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/types.h"

// An export of the DLL: a C name with default visibility (the version
// script keeps every other symbol local).
#define GR64_EXPORT extern "C" __attribute__((visibility("default")))

// The engine's oldest version the driver serves and the version it reports.
constexpr ULONG kMinEngineVersion = 0x30000;
constexpr ULONG kDriverVersion = 0x30101;
constexpr int kDdiTableRows = 30;

// Process attach keeps the instance handle, attaches the settings library
// and puts this DLL's build of its replaceable operations in force;
// process detach frees its cached contexts, descriptions and locks and
// puts the library's own operations back. Always TRUE.
GR64_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
// Hands the engine the driver version and the function table:
// ERROR_BAD_DRIVER_LEVEL for an engine older than 0x30000,
// ERROR_INVALID_PARAMETER for a record under 16 bytes.
GR64_EXPORT BOOL APIENTRY DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data);
GR64_EXPORT VOID APIENTRY DrvDisableDriver();
// Mode DRVQUERY_USERMODE: reports 4 bytes needed and writes 1 (a user-mode
// driver) into a buffer of at least 4 bytes, else ERROR_INSUFFICIENT_BUFFER;
// any other mode ERROR_INVALID_PARAMETER.
GR64_EXPORT BOOL APIENTRY DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed);

// The work of DrvEnableDriver: checks the engine's version and record size
// and stores the driver version and the function table in the record.
BOOL FillDriverEnableData(ULONG engineVersion, ULONG size, DRVENABLEDATA* data);
// The DLL's instance handle from process attach; null before it.
HINSTANCE GetDriverInstance();
