// Process-wide versions of the TPLXDrv interface. They are atomic: every
// handle of the process shares them and programs may call from several
// threads.
#include "api_versions.h"

#include <atomic>

#include "api_support.h"
#include "handle_tables.h"
#include "printer_names.h"
#include "tplx_api.h"

namespace {

constexpr int32_t kLastErrorMinVersion = 9;
constexpr int32_t kVersionAbsent = -1;

// Function-local statics are initialised once and thread-safely, whatever the load order.
std::atomic<int32_t>& Current() {
  static std::atomic<int32_t> value{kApiVersionDefault};
  return value;
}

std::atomic<int32_t>& Requested() {
  static std::atomic<int32_t> value{kApiVersionMax};
  return value;
}

}  // namespace

int32_t GetApiVersion() { return Current().load(); }

int32_t GetRequestedApiVersion() { return Requested().load(); }

void SetApiVersions(int32_t current, int32_t requested) {
  Current().store(current);
  Requested().store(requested);
}

int32_t CheckApiVersion(const char* printerName) {
  if (printerName == nullptr || printerName[0] == 0) return 0;
  WCHAR name[kApiPrinterNameMax + 1];
  int32_t version = kVersionAbsent;
  if (PrinterNameToWide(printerName, name, kApiPrinterNameMax)) version = ReadApiVersion(name);
  // A missing declaration falls back to the default version. Examples: -5 becomes 0, and a value
  // above kApiVersionMax becomes kApiVersionMax.
  if (version == kVersionAbsent) version = kApiVersionDefault;
  // A declared version below -1 names no row of the limit tables: no ids.
  if (version < 0) version = 0;
  if (version > kApiVersionMax) version = kApiVersionMax;
  Requested().store(version);
  // The current version follows only declarations at or below the default; a higher one waits for
  // InitClientVersion.
  if (version <= kApiVersionDefault) Current().store(version);
  return version;
}

int32_t InitClientVersion(int32_t flag, int32_t clientVersion) {
  if (flag == 0) return 0;
  int32_t version = Requested().load();
  // The smaller of requested and client version wins, e.g. requested 19 and client 12 give 12.
  if (clientVersion < version) version = clientVersion;
  Current().store(version);
  return 1;
}

int SetApiLastError(SettingsContext* context, int32_t code) {
  ApiState* state = GetApiState(context);
  // Below version 9 the last error is neither stored nor read, whatever the handle.
  if (state == nullptr || GetApiVersion() < kLastErrorMinVersion) return 0;
  state->lastError = code;
  return 1;
}

int32_t GetApiLastError(SettingsContext* context) {
  ApiState* state = GetApiState(context);
  if (state == nullptr || GetApiVersion() < kLastErrorMinVersion) return -1;
  return state->lastError;
}
