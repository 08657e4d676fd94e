// Process-wide state of the TPLXDrv interface. Every handle of the process
// shares the versions and bitmaps, and programs may work on their handles
// from several threads, so one lock guards the whole record.
#include "api_versions.h"

#include <cstring>
#include <iterator>
#include <mutex>

#include "api_support.h"
#include "handle_tables.h"
#include "printer_names.h"
#include "tplx_api.h"

namespace {

// ReadApiVersion answers -1 for an absent key, a printer that cannot be opened or a driver folder
// that cannot be found. CheckApiVersion maps -1 and anything lower to kApiVersionDefault.
constexpr int32_t kVersionAbsent = -1;
// Versions 0 to 19 give 20 rows in each limit table, so a version passed through ClampVersion
// always indexes a row.
constexpr int kVersionRows = kApiVersionMax + 1;

// Each bitmap holds one bit per id 1 to 512 (64 bytes × 8). current selects the limits the getters
// report. requested is what CheckApiVersion stores, and RebuildEnabledIds filters by it.
struct ApiGlobals {
  uint8_t enabledCaps[kApiBitmapBytes];
  uint8_t enabledStatus[kApiBitmapBytes];
  int32_t current;
  int32_t requested;
};

struct IdLimits {
  uint16_t basic;
  uint16_t extended;
};

// Status id limits by version 0 to 19.
constexpr IdLimits kStatusLimits[kVersionRows] = {
    {0, 0},    {35, 35},  {35, 35},  {35, 35},  {36, 36},  {36, 36},  {45, 264},
    {46, 264}, {47, 264}, {47, 264}, {54, 269}, {56, 269}, {60, 269}, {67, 269},
    {72, 269}, {78, 269}, {79, 269}, {79, 269}, {79, 269}, {80, 269},
};

// Capability id limits by version 0 to 19.
constexpr IdLimits kCapsLimits[kVersionRows] = {
    {0, 0},     {55, 55},   {56, 56},   {56, 56},   {57, 57},   {57, 57},   {69, 275},
    {70, 275},  {71, 275},  {71, 275},  {83, 282},  {86, 282},  {92, 282},  {100, 282},
    {117, 282}, {123, 282}, {127, 282}, {127, 282}, {127, 282}, {144, 282},
};


// Implemented ids: 149 capability ids and 89 status ids.
constexpr IdRange kCapsTemplate[] = {{1, 57}, {60, 67}, {69, 127}, {257, 272}, {274, 282}};
// Caps: 57 + 8 + 59 + 16 + 9 = 149. Status: 36 + 6 + 35 + 6 + 6 = 89, so status ids 37, 44, 80 and
// 263 are never implemented.
constexpr IdRange kStatusTemplate[] = {{1, 36}, {38, 43}, {45, 79}, {257, 262}, {264, 269}};

// A function-local static is built on first call, so the lock exists before any caller uses it,
// whatever order the module's other statics start in.
std::mutex& GlobalsLock() {
  static std::mutex lock;
  return lock;
}

ApiGlobals& Globals() {
  // At load current is 3 and requested is 19. The bitmaps stay empty until RebuildEnabledIds runs,
  // so until then IsApiItemEnabled answers 1 only for the three extra capability ids.
  static ApiGlobals globals = {{}, {}, kApiVersionDefault, kApiVersionMax};
  return globals;
}

int32_t ClampVersion(int32_t version) {
  if (version < 0) return 0;
  // For example, -5 becomes 0, 25 becomes 19 and 7 stays 7.
  return version > kApiVersionMax ? kApiVersionMax : version;
}

// Bit of id n: byte (n-1)/8, mask 0x80 >> ((n-1) mod 8).
bool TestBit(const uint8_t* bitmap, uint32_t id) {
  if (id == 0 || id > kApiBitmapIds) return false;
  // Id 10 gives byte 9/8 = 1 and mask 0x80 >> 1 = 0x40. Id 512 gives byte 63 and mask 0x01. Id 0
  // and ids above 512 never reach the array.
  return (bitmap[(id - 1) / 8] & (0x80u >> ((id - 1) % 8))) != 0;
}

void SetBit(uint8_t* bitmap, uint32_t id) {
  if (id == 0 || id > kApiBitmapIds) return;
  bitmap[(id - 1) / 8] = static_cast<uint8_t>(bitmap[(id - 1) / 8] | (0x80u >> ((id - 1) % 8)));
}

}  // namespace

int32_t GetApiVersion() {
  std::lock_guard<std::mutex> guard(GlobalsLock());
  return Globals().current;
}

int32_t GetRequestedApiVersion() {
  std::lock_guard<std::mutex> guard(GlobalsLock());
  return Globals().requested;
}

void SetApiVersions(int32_t current, int32_t requested) {
  std::lock_guard<std::mutex> guard(GlobalsLock());
  // Both values are clamped, so no caller can store a version that would index past the 20 table
  // rows.
  Globals().current = ClampVersion(current);
  Globals().requested = ClampVersion(requested);
}

uint32_t StatusIdLimitOf(int32_t version, int kind) {
  const IdLimits& row = kStatusLimits[ClampVersion(version)];
  // Any kind other than kApiLimitBasic reads the extended column. Version 10, for example, gives
  // 54 basic and 269 extended.
  return kind == kApiLimitBasic ? row.basic : row.extended;
}

uint32_t GetStatusIdLimit(int kind) { return StatusIdLimitOf(GetApiVersion(), kind); }

uint32_t CapsIdLimitOf(int32_t version, int kind) {
  // An unknown kind answers the number of extra rows, 3, rather than a column, unlike the status
  // lookup. Version 19 gives 144 basic and 282 extended.
  if (kind != kApiLimitBasic && kind != kApiLimitExtended) return kExtraCapsRowCount;
  const IdLimits& row = kCapsLimits[ClampVersion(version)];
  return kind == kApiLimitBasic ? row.basic : row.extended;
}

uint32_t GetCapsIdLimit(int kind) { return CapsIdLimitOf(GetApiVersion(), kind); }

int IsExtraCapsId(uint32_t id) {
  return id == CAPS_MACHINECOLOR || id == CAPS_APIFUNCTION1024 || id == CAPS_HEADERFOOTERLOCK ? 1 : 0;
}

int IsApiIdImplemented(int kind, uint32_t id) {
  if (kind == kApiKindCaps) return IsIdInRanges(kCapsTemplate, id) ? 1 : 0;
  return IsIdInRanges(kStatusTemplate, id) ? 1 : 0;
}

int IsApiItemEnabled(int kind, uint32_t id) {
  // The extra ids are larger than 512 and have no bit, so they are answered before the lock is
  // taken.
  if (kind == kApiKindCaps && IsExtraCapsId(id)) return 1;
  std::lock_guard<std::mutex> guard(GlobalsLock());
  const ApiGlobals& globals = Globals();
  // Only kApiKindCaps is tested, so any other kind value reads the status bitmap.
  return TestBit(kind == kApiKindCaps ? globals.enabledCaps : globals.enabledStatus, id) ? 1 : 0;
}

void RebuildEnabledIds(ApiRowSupported capsRow, ApiRowSupported statusRow) {
  std::lock_guard<std::mutex> guard(GlobalsLock());
  ApiGlobals& globals = Globals();
  // Clearing first means an id that the requested version no longer supports loses its bit.
  std::memset(globals.enabledCaps, 0, sizeof globals.enabledCaps);
  std::memset(globals.enabledStatus, 0, sizeof globals.enabledStatus);
  for (uint32_t id = 1; id <= kCapsLastId; ++id) {
    // The filter uses requested, not current, so the bitmaps follow the printer's declared version
    // even after a client has lowered current.
    if (capsRow(globals.requested, id) && IsApiIdImplemented(kApiKindCaps, id)) SetBit(globals.enabledCaps, id);
  }
  for (uint32_t id = 1; id <= kStatusLastId; ++id) {
    if (statusRow(globals.requested, id) && IsApiIdImplemented(kApiKindStatus, id)) SetBit(globals.enabledStatus, id);
  }
}

int32_t CheckApiVersion(const char* printerName) {
  // A null or empty name returns 0 before the lock is taken, and neither version changes.
  if (printerName == nullptr || printerName[0] == 0) return 0;
  WCHAR name[kApiPrinterNameMax + 1];
  int32_t version = kVersionAbsent;
  // A name that does not convert, for example one longer than 261 characters, leaves version at
  // -1, which becomes 3 below.
  if (PrinterNameToWide(printerName, name, kApiPrinterNameMax)) version = ReadApiVersion(name);
  // A declared version below -1 names no row of the limit tables: it counts
  // as missing.
  if (version <= kVersionAbsent) version = kApiVersionDefault;
  if (version > kApiVersionMax) version = kApiVersionMax;
  std::lock_guard<std::mutex> guard(GlobalsLock());
  Globals().requested = version;
  // A declared 12 sets requested to 12 and leaves current as it was. A declared 2 sets both to 2.
  if (version <= kApiVersionDefault) Globals().current = version;
  return version;
}

int32_t InitClientVersion(int32_t flag, int32_t clientVersion) {
  if (flag == 0) return 0;
  // A negative client version would index the limit tables below row 0.
  if (clientVersion < 0) clientVersion = 0;
  std::lock_guard<std::mutex> guard(GlobalsLock());
  int32_t version = Globals().requested;
  // With requested 12, a client version of 8 makes current 8, and a client version of 15 makes
  // current 12.
  if (clientVersion < version) version = clientVersion;
  Globals().current = version;
  return 1;
}

int SetApiLastError(SettingsContext* context, int32_t code) {
  ApiState* state = GetApiState(context);
  // Below version 9 the code is neither stored nor reported, so SetApiLastError answers 0 and
  // GetApiLastError answers -1.
  if (state == nullptr || GetApiVersion() < kApiLastErrorMinVersion) return 0;
  state->lastError = code;
  return 1;
}

int32_t GetApiLastError(SettingsContext* context) {
  ApiState* state = GetApiState(context);
  if (state == nullptr || GetApiVersion() < kApiLastErrorMinVersion) return -1;
  return state->lastError;
}
