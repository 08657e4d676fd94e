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

// The enabling steps between the opened context and the returned handle
// that belong to later modules (bitmaps, DEVMODE probe, derived settings,
// quality entry, working stamp, load-share marks). For now 1: nothing done.
int RunApiEnableSteps(SettingsContext* context, HANDLE printer);
// DEVMODE retrieval. For now -1 (failure).
int32_t ApiGetDevmodeCore(uint32_t handle, SettingsContext* context, uint32_t flags, void* out, const void* in);
// A capability request with its id tests. For now 0 (not enabled).
int32_t ApiGetCapsCore(uint32_t handle, SettingsContext* context, uint32_t capsId, void* buffer);
// The status get and set cores. For now -1 (failure).
int32_t ApiGetStatusCore(uint32_t handle, SettingsContext* context, uint32_t statusId, void* record,
                         uint32_t version);
int32_t ApiSetStatusCore(uint32_t handle, SettingsContext* context, uint32_t statusId, const void* record,
                         uint8_t* changedItems, int32_t mode);
// Quality snapshot save and restore. For now 0 (nothing saved or restored).
int32_t ApiSaveQualityCore(SettingsContext* context);
int32_t ApiRestoreQualityCore(SettingsContext* context);
