// The TPLXDrv exports: the version check and client version, building and
// releasing a handle, and the handle test in front of every request. A
// number that is not a live handle is answered as handle 0.
#include <type_traits>

#include "exclude/api/api_devmode.h"
#include "exclude/frame/api_enable.h"
#include "exclude/api/api_quality.h"
#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_frame.h"
#include "context/context.h"
#include "exports.h"
#include "exclude/support/handle_tables.h"
#include "exclude/status/status_get.h"
#include "exclude/status/status_set.h"
#include "exclude/support/tplx_api.h"

// Clients call every export through its pointer type of the public
// header: each definition has exactly that type.
static_assert(std::is_same_v<decltype(&ExcGetExclusive), ExcGetExclusiveFn>);
// A mismatch between an export and its published pointer type stops the build here, so every
// export's signature must change together with its typedef.
static_assert(std::is_same_v<decltype(&ExcFreeExclusive), ExcFreeExclusiveFn>);
static_assert(std::is_same_v<decltype(&ExcSetCommandBase), ExcSetCommandBaseFn>);
static_assert(std::is_same_v<decltype(&ExcGetCommandBase), ExcGetCommandBaseFn>);
static_assert(std::is_same_v<decltype(&ExcUpdateCommand), ExcUpdateCommandFn>);
static_assert(std::is_same_v<decltype(&ExcGetCommandChange), ExcGetCommandChangeFn>);
static_assert(std::is_same_v<decltype(&ExcGetCommandValue), ExcGetCommandValueFn>);
static_assert(std::is_same_v<decltype(&ExcGetPrinterOption), ExcGetPrinterOptionFn>);
static_assert(std::is_same_v<decltype(&ExcGetPrinterValue), ExcGetPrinterValueFn>);
static_assert(std::is_same_v<decltype(&ExcGetWaterMarkList), ExcGetWaterMarkListFn>);
static_assert(std::is_same_v<decltype(&ExcGetIniFileName), ExcGetIniFileNameFn>);
static_assert(std::is_same_v<decltype(&ExcGetDriverDevmode), ExcGetDriverDevmodeFn>);
static_assert(std::is_same_v<decltype(&TPLXDrvCheckAPIVer), TPLXDrvCheckAPIVerFn>);
static_assert(std::is_same_v<decltype(&TPLXDrvEnable), TPLXDrvEnableFn>);
static_assert(std::is_same_v<decltype(&TPLXDrvInit), TPLXDrvInitFn>);
static_assert(std::is_same_v<decltype(&TPLXDrvDisable), TPLXDrvDisableFn>);
static_assert(std::is_same_v<decltype(&TPLXDrvGetDevmode), TPLXDrvGetDevmodeFn>);
static_assert(std::is_same_v<decltype(&TPLXDrvGetDevmodeEx), TPLXDrvGetDevmodeExFn>);
static_assert(std::is_same_v<decltype(&TPLXDrvGetCaps), TPLXDrvGetCapsFn>);
static_assert(std::is_same_v<decltype(&TPLXDrvSetStatus), TPLXDrvSetStatusFn>);
static_assert(std::is_same_v<decltype(&TPLXDrvGetStatus), TPLXDrvGetStatusFn>);
static_assert(std::is_same_v<decltype(&TPLXDrvSaveQualityData), TPLXDrvSaveQualityDataFn>);
static_assert(std::is_same_v<decltype(&TPLXDrvRestoreQualityData), TPLXDrvRestoreQualityDataFn>);
static_assert(std::is_same_v<decltype(&TPLXDrvGetLastError), TPLXDrvGetLastErrorFn>);

namespace {

// A status request reaches its core only for an enabled id; any other id
// fails with last error 2.
bool IsStatusIdEnabled(SettingsContext* context, uint32_t statusId) {
  // The enabled set is process-wide and is rebuilt from the caps and status row tests at each
  // enabling. It therefore reflects the most recent enabling, not necessarily the one that built
  // this handle.
  if (IsApiItemEnabled(kApiKindStatus, statusId)) return true;
  // The error is stored on this handle's context, so a following TPLXDrvGetLastError on the same
  // handle returns 2.
  SetApiLastError(context, kApiErrorIdDisabled);
  return false;
}

}  // namespace

// Handles are taken out of the table one at a time, and each context is released only after it is
// unregistered, so a lookup never finds a released context. DllMain runs this on an unload, after
// the Exc handles are freed.
void DisableAllApiHandles() {
  while (SettingsContext* context = UnregisterAnyApiHandle()) ReleaseApiContext(context);
}

int32_t TPLXDrvCheckAPIVer(const char* printerName) { return CheckApiVersion(printerName); }

ApiHandleValue TPLXDrvEnable(const char* printerName) { return EnableApiHandle(printerName); }

// A zero flag or a null client returns 0 and leaves the client version as it was; otherwise only
// the client's apiVersion is passed on.
int32_t TPLXDrvInit(int32_t flag, const ApiClientInfo* client) {
  // Without client information nothing changes.
  if (flag == 0 || client == nullptr) return 0;
  return InitClientVersion(flag, client->apiVersion);
}

int32_t TPLXDrvDisable(ApiHandleValue handle) {
  // Unregistering comes first so the number stops resolving before its context is freed. A null
  // result makes the release do nothing, so the export returns 1 for any number.
  ReleaseApiContext(UnregisterApiHandle(handle));
  return 1;
}

int32_t TPLXDrvGetDevmode(ApiHandleValue handle, uint32_t flags, void* devmodeOut) {
  SettingsContext* context = FindApiContext(handle);
  // A number that is not a live handle gives -1 without touching the output DEVMODE.
  if (context == nullptr) return -1;
  return GetApiDevmode(context, flags, devmodeOut);
}

int32_t TPLXDrvGetDevmodeEx(ApiHandleValue handle, uint32_t flags, void* devmodeOut, const void* devmodeIn) {
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr) return -1;
  return GetApiDevmodeEx(context, flags, devmodeOut, devmodeIn);
}

int32_t TPLXDrvGetCaps(ApiHandleValue handle, uint32_t capsId, void* buffer) {
  // Unlike its neighbours, this export passes the raw handle on and leaves the lookup to the caps
  // code.
  return GetHandleCaps(handle, capsId, buffer);
}

int32_t TPLXDrvSetStatus(ApiHandleValue handle, uint32_t statusId, const void* record, uint8_t* changedItems,
                         int32_t mode) {
  SettingsContext* context = FindApiContext(handle);
  // Both the handle test and the id test run before the core. A dead handle fails without setting
  // any error, because there is no context to store one in.
  if (context == nullptr || !IsStatusIdEnabled(context, statusId)) return -1;
  return SetStatusItemCore(handle, context, statusId, record, changedItems, mode);
}

int32_t TPLXDrvGetStatus(ApiHandleValue handle, uint32_t statusId, void* record, uint32_t version) {
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr || !IsStatusIdEnabled(context, statusId)) return -1;
  // The caller's version goes to the core unchanged, and the enabled-id test does not depend on
  // it.
  return GetStatusItemCore(handle, context, statusId, record, version);
}

int32_t TPLXDrvSaveQualityData(ApiHandleValue handle) {
  SettingsContext* context = FindApiContext(handle);
  // The quality exports answer 0 for a dead handle, where the other exports answer -1.
  if (context == nullptr) return 0;
  return SaveApiQuality(context);
}

int32_t TPLXDrvRestoreQualityData(ApiHandleValue handle) {
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr) return 0;
  return RestoreApiQuality(context);
}

int32_t TPLXDrvGetLastError(ApiHandleValue handle) {
  SettingsContext* context = FindApiContext(handle);
  // -1 here cannot be told apart from a stored error of -1, if the context ever holds one.
  if (context == nullptr) return -1;
  return GetApiLastError(context);
}
