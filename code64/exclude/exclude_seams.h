// Operations of ZTAEE140 whose own modules come later: the request cores
// behind the exports and the library services of the bidirectional and
// job-control bindings. Each has its real declaration and the least
// behaviour its callers need until its module replaces it.
#pragma once

#include <cstdint>

#include "tplx_api.h"
#include "win/files.h"
#include "win/types.h"

struct SettingItem;
struct SettingsContext;
struct ExcHandle;

// ---- Library services of the outside-component bindings.

// Refreshes the bidirectional state of the context (`ask` 1 when a handle
// is being opened). For now nothing is refreshed: 1.
int RefreshBidiState(SettingsContext* context, int ask);
// Reads one job value (index 1: the user code) through the job-control DLL
// into `buffer`; 0 when the DLL, its interface or the session is missing.
// For now 0.
int QueryJobControlValue(HANDLE printer, uint32_t index, int flag, WCHAR* buffer);

// ---- Library operations of the settings-file, stamp-list and small
// query modules, built in parallel.

// Writes the row's value to its store (printer data for class 1 of block
// 2, the settings file `file` or the model settings file for class 2):
// 1, or 0 when the write fails. For now nothing is written: 0.
int SaveItem(HANDLE printer, SettingsContext* context, SettingItem* row, const WCHAR* file);
// "Stamp%d%s" of stamp entry n and the context's language code into
// `buffer`. For now the empty text (no section is found).
void FormatStampSectionName(WCHAR* buffer, int n, SettingsContext* context);
// Whether the node of the name key reports option 0 as constrained (its
// own first condition); 0 for key 0 or no node. For now 0.
int IsItemIdConstrained(SettingsContext* context, uint16_t nameKey);
// Opens a bitmap file whose info-header size is 40 for reading, leaving it
// positioned after that field: 1 with the handle, else 0. For now 0.
int OpenBitmapFile(const char* path, HFILE* handle);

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
