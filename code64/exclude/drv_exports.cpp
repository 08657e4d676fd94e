// The TPLXDrv exports: the version check and client version, building and
// releasing a handle, and the handle test in front of every request. A
// number that is not a live handle is answered as handle 0.
#include "api_devmode.h"
#include "api_enable.h"
#include "api_quality.h"
#include "api_versions.h"
#include "caps_frame.h"
#include "context/context.h"
#include "exports.h"
#include "handle_tables.h"
#include "status_get.h"
#include "status_set.h"

namespace {

// A status request reaches its core only for an enabled id; any other id
// fails with last error 2.
bool IsStatusIdEnabled(SettingsContext* context, uint32_t statusId) {
  // The enable test goes by id alone, not by handle; the refusal is stored on the context, so a
  // later TPLXDrvGetLastError on the same handle reports it.
  if (IsApiItemEnabled(kApiKindStatus, statusId)) return true;
  SetApiLastError(context, kApiErrorIdDisabled);
  return false;
}

}  // namespace

// Takes registered handles off one at a time and releases each context, until
// UnregisterAnyApiHandle yields null; each context is released only after it is off its table.
void DisableAllApiHandles() {
  while (SettingsContext* context = UnregisterAnyApiHandle()) ReleaseApiContext(context);
}

int32_t TPLXDrvCheckAPIVer(const char* printerName) { return CheckApiVersion(printerName); }

ApiHandleValue TPLXDrvEnable(const char* printerName) { return EnableApiHandle(printerName); }

int32_t TPLXDrvInit(int32_t flag, const ApiClientInfo* client) {
  // Without client information nothing changes.
  if (flag == 0 || client == nullptr) return 0;
  // Only apiVersion is taken from the client record, and InitClientVersion's result is returned as
  // it is.
  return InitClientVersion(flag, client->apiVersion);
}

// Answers 1 for any handle, known or not. The handle is unregistered first, so it can no longer be
// found, and only then is its context released.
int32_t TPLXDrvDisable(ApiHandleValue handle) {
  ReleaseApiContext(UnregisterApiHandle(handle));
  return 1;
}

// The devmode, caps, status and last-error requests answer -1 for a handle that is not live; the
// quality requests below answer 0 instead.
int32_t TPLXDrvGetDevmode(ApiHandleValue handle, uint32_t flags, void* devmodeOut) {
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr) return -1;
  return GetApiDevmode(context, flags, devmodeOut);
}

int32_t TPLXDrvGetDevmodeEx(ApiHandleValue handle, uint32_t flags, void* devmodeOut, const void* devmodeIn) {
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr) return -1;
  return GetApiDevmodeEx(context, flags, devmodeOut, devmodeIn);
}

int32_t TPLXDrvGetCaps(ApiHandleValue handle, uint32_t capsId, void* buffer) {
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr) return -1;
  // Like the status cores, the caps core receives the handle value as well as its context.
  return GetApiCaps(handle, context, capsId, buffer);
}

int32_t TPLXDrvSetStatus(ApiHandleValue handle, uint32_t statusId, const void* record, uint8_t* changedItems,
                         int32_t mode) {
  SettingsContext* context = FindApiContext(handle);
  // The handle is looked up before the id test, so an unknown handle fails with -1 and stores no
  // last error, since there is no context to hold one.
  if (context == nullptr || !IsStatusIdEnabled(context, statusId)) return -1;
  return SetStatusItemCore(handle, context, statusId, record, changedItems, mode);
}

int32_t TPLXDrvGetStatus(ApiHandleValue handle, uint32_t statusId, void* record, uint32_t version) {
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr || !IsStatusIdEnabled(context, statusId)) return -1;
  return GetStatusItemCore(handle, context, statusId, record, version);
}

int32_t TPLXDrvSaveQualityData(ApiHandleValue handle) {
  SettingsContext* context = FindApiContext(handle);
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
  if (context == nullptr) return -1;
  return GetApiLastError(context);
}
