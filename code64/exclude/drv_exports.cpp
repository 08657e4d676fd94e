// The TPLXDrv exports: the version check and client version, building and
// releasing a handle, and the handle test in front of every request. A
// number that is not a live handle is answered as handle 0.
#include <cstring>

#include "api_versions.h"
#include "context/context.h"
#include "context/context_cache.h"
#include "context/library_memory.h"
#include "exclude_seams.h"
#include "exports.h"
#include "handle_tables.h"
#include "items/settings_image.h"
#include "printer_names.h"
#include "win/spool.h"

namespace {

// Bytes of the status state matrix per status id.
constexpr size_t kStatusStateBytes = 64;

// Extended status limit of a version (versions above 19 as 19): the last
// status id the state matrix covers.
uint32_t ExtendedStatusLimit(int32_t version) {
  if (version <= 0) return 0;
  if (version <= 3) return 35;
  if (version <= 5) return 36;
  if (version <= 9) return 264;
  return 269;
}

void FreeApiState(SettingsContext* context) {
  ApiState* state = GetApiState(context);
  if (state == nullptr) return;
  FreeMem(state->statusMatrix);
  FreeMem(state->qualitySnapshot);
  FreeMem(state);
  context->work->apiState = nullptr;
}

void ReleaseApiContext(SettingsContext* context) {
  if (context == nullptr) return;
  FreeApiState(context);
  CloseSettingsContext(context);
  PurgeContextCache(1);
}

// Builds the per-handle state: status state matrix, quality snapshot, last
// error 0. False when a block cannot be allocated (nothing kept).
bool BuildApiState(SettingsContext* context) {
  auto* state = static_cast<ApiState*>(AllocZero(sizeof(ApiState)));
  if (state == nullptr) return false;
  context->work->apiState = state;
  state->statusMatrixBytes = ExtendedStatusLimit(GetRequestedApiVersion()) * kStatusStateBytes;
  if (state->statusMatrixBytes > 0) {
    state->statusMatrix = static_cast<uint8_t*>(AllocZero(state->statusMatrixBytes));
    if (state->statusMatrix == nullptr) return false;
  }
  uint32_t imageBytes = GetSettingsImageSize();
  state->qualitySnapshot = static_cast<BYTE*>(AllocZero(imageBytes));
  if (state->qualitySnapshot == nullptr || context->image == nullptr) return false;
  std::memcpy(state->qualitySnapshot, context->image, imageBytes);
  return true;
}

}  // namespace

void DisableAllApiHandles() {
  while (SettingsContext* context = UnregisterAnyApiHandle()) ReleaseApiContext(context);
}

int32_t TPLXDrvCheckAPIVer(const char* printerName) { return CheckApiVersion(printerName); }

ApiHandleValue TPLXDrvEnable(const char* printerName) {
  if (printerName == nullptr || printerName[0] == 0) return 0;
  CheckApiVersion(printerName);
  WCHAR name[kApiPrinterNameMax + 1];
  if (!PrinterNameToWide(printerName, name, kApiPrinterNameMax)) return 0;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name, &printer, nullptr)) return 0;
  ApiHandleValue handle = 0;
  SettingsContext* context = OpenSettingsContext(printer, printer, nullptr, kModeTplxDrv);
  if (context != nullptr && context->work != nullptr) {
    std::memcpy(context->work->printerName, name, sizeof name);
    if (BuildApiState(context) && RunApiEnableSteps(context, printer)) handle = RegisterApiHandle(context);
    if (handle == 0) ReleaseApiContext(context);
  } else if (context != nullptr) {
    CloseSettingsContext(context);
  }
  ClosePrinter(printer);
  return handle;
}

int32_t TPLXDrvInit(int32_t flag, const ApiClientInfo* client) {
  // A nonzero flag without client information changes nothing.
  if (flag != 0 && client == nullptr) return 0;
  return InitClientVersion(flag, flag == 0 ? 0 : client->apiVersion);
}

int32_t TPLXDrvDisable(ApiHandleValue handle) {
  ReleaseApiContext(UnregisterApiHandle(handle));
  return 1;
}

int32_t TPLXDrvGetDevmode(ApiHandleValue handle, uint32_t flags, void* devmodeOut) {
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr) return -1;
  return ApiGetDevmodeCore(handle, context, flags, devmodeOut, nullptr);
}

int32_t TPLXDrvGetDevmodeEx(ApiHandleValue handle, uint32_t flags, void* devmodeOut, const void* devmodeIn) {
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr) return -1;
  return ApiGetDevmodeCore(handle, context, flags, devmodeOut, devmodeIn);
}

int32_t TPLXDrvGetCaps(ApiHandleValue handle, uint32_t capsId, void* buffer) {
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr) return -1;
  return ApiGetCapsCore(handle, context, capsId, buffer);
}

int32_t TPLXDrvSetStatus(ApiHandleValue handle, uint32_t statusId, const void* record, uint8_t* changedItems,
                         int32_t mode) {
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr) return -1;
  return ApiSetStatusCore(handle, context, statusId, record, changedItems, mode);
}

int32_t TPLXDrvGetStatus(ApiHandleValue handle, uint32_t statusId, void* record, uint32_t version) {
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr) return -1;
  return ApiGetStatusCore(handle, context, statusId, record, version);
}

int32_t TPLXDrvSaveQualityData(ApiHandleValue handle) {
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr) return 0;
  return ApiSaveQualityCore(context);
}

int32_t TPLXDrvRestoreQualityData(ApiHandleValue handle) {
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr) return 0;
  return ApiRestoreQualityCore(context);
}

int32_t TPLXDrvGetLastError(ApiHandleValue handle) {
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr) return -1;
  return GetApiLastError(context);
}
