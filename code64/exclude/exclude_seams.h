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

// ---- The TPLXDrv request cores (handle already found live).

// The status set core. For now -1 (failure).
int32_t ApiSetStatusCore(uint32_t handle, SettingsContext* context, uint32_t statusId, const void* record,
                         uint8_t* changedItems, int32_t mode);
// The all-capabilities record: its address as a 32-bit value (0 on
// failure), and its release (1). For now 0 (no record) and 1.
int32_t GetAllCapabilities(uint32_t handle);
int32_t FreeAllCapabilities(void* record);
