// Operations of ZTAEE140 whose own modules come later: the request cores
// behind the exports. Each has its real declaration and the least
// behaviour its callers need until its module replaces it.
#pragma once

#include <cstdint>

#include "tplx_api.h"
#include "win/files.h"
#include "win/types.h"

struct SettingItem;
struct SettingsContext;
struct ExcHandle;

// ---- The Exc request cores (handle already found live).

// Applies a command base. For now -1 (failure), change length 0.
int ExcSetCommandBaseCore(ExcHandle* handle, const char* base, int* changeLength);
// Applies one command. For now -1 (failure), change length 0.
int ExcUpdateCommandCore(ExcHandle* handle, const char* command, int* changeLength);
// The value list of a variable. For now 0 with nothing needed.
int ExcGetCommandValueCore(ExcHandle* handle, const char* name, int onlySettable, int size, char* buffer,
                           int* needed);
// The offered values of a printer option. For now 0 with nothing needed.
int ExcGetPrinterOptionCore(ExcHandle* handle, const char* name, int size, char* buffer, int* needed);
// The text of a printer value. For now 0 with nothing needed.
int ExcGetPrinterValueCore(ExcHandle* handle, const char* name, int size, char* buffer, int* needed);
// The watermark list of a kind. For now 0 with nothing needed.
int ExcGetWaterMarkListCore(ExcHandle* handle, int kind, int size, char* buffer, int* needed);
// The driver DEVMODE of a printer in ANSI form, after the size and flag
// tests. For now -1 (failure).
int ExcGetDriverDevmodeCore(const char* printerName, int size, DEVMODEA* buffer);

// ---- The TPLXDrv request cores (handle already found live).

// The status get and set cores. For now -1 (failure).
int32_t ApiGetStatusCore(uint32_t handle, SettingsContext* context, uint32_t statusId, void* record,
                         uint32_t version);
int32_t ApiSetStatusCore(uint32_t handle, SettingsContext* context, uint32_t statusId, const void* record,
                         uint8_t* changedItems, int32_t mode);
// The all-capabilities record: its address as a 32-bit value (0 on
// failure), and its release (1). For now 0 (no record) and 1.
int32_t GetAllCapabilities(uint32_t handle);
int32_t FreeAllCapabilities(void* record);
