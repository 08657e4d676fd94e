// The capability request frame.
#include "caps_frame.h"

#include <cstring>

#include "all_caps.h"
#include "exclude/api/api_items.h"
#include "exclude/api/api_printer.h"
#include "exclude/support/api_versions.h"
#include "exclude/support/handle_tables.h"
#include "caps_table.h"
#include "context/context.h"
#include "context/model_functions.h"
#include "exclude/support/tplx_api.h"

namespace {

// 32 bytes give one bit to each status id from 1 to 256; this size is used only for API versions
// below 6.
constexpr uint32_t kSmallBitmapBytes = 32;
constexpr int32_t kLargeBitmapMinVersion = 6;
constexpr uint32_t kCapsColor = 8;
constexpr uint32_t kModelFunctionColorLock = 19;

// Ids whose row's gating item must be available.
constexpr uint32_t kGatedIds[] = {55, 61, 64, 65, 70, 72, 75, 126, 128,
                                  262, 263, 264, 265, 266, 267, 268, 269};

// Ids refused on a terminal-server context.
constexpr IdRange kTerminalServerRefused[] = {{49, 53}, {121, 123}};

// The listed ids are gated, and so is colour id 8 when the model lacks function 19.
// CallCapsHandler refuses a gated id whose row's gatingItem is not available.
bool IsGated(uint32_t id) {
  for (uint32_t gated : kGatedIds) {
    if (gated == id) return true;
  }
  return id == kCapsColor && HasModelFunction(kModelFunctionColorLock) == 0;
}

bool IsRefusedOnTerminalServer(uint32_t id) { return IsIdInRanges(kTerminalServerRefused, id); }

}  // namespace

// Bits run most significant first. Id 1 is 0x80 in byte 0, and id 10 is 0x40 in byte 1, since
// (10-1)/8 = 1 and 0x80 >> ((10-1)%8) = 0x40.
int32_t GetCapsSupportBitmap(void* buffer) {
  uint32_t size = GetApiVersion() < kLargeBitmapMinVersion ? kSmallBitmapBytes : kApiBitmapBytes;
  if (buffer == nullptr) return static_cast<int32_t>(size);
  auto* bytes = static_cast<uint8_t*>(buffer);
  std::memset(bytes, 0, size);
  uint32_t basic = GetStatusIdLimit(kApiLimitBasic);
  uint32_t extended = GetStatusIdLimit(kApiLimitExtended);
  for (uint32_t id = 1; id <= extended; ++id) {
    // Ids between the basic limit and the first extended id are skipped by a jump. If the extended
    // limit lies below that first id, the next test ends the loop.
    if (id > basic && id < kApiExtendedFirstId) id = kApiExtendedFirstId;
    if (id > extended) break;
    uint32_t byte = (id - 1) / 8;
    // Ids whose byte lies past the answered size are left out, so the small bitmap simply drops
    // extended ids above 256.
    if (byte >= size || !IsApiItemEnabled(kApiKindStatus, id)) continue;
    bytes[byte] = static_cast<uint8_t>(bytes[byte] | (0x80u >> ((id - 1) % 8)));
  }
  return static_cast<int32_t>(size);
}

int32_t CallCapsHandler(uint32_t, SettingsContext* context, uint32_t capsId, void* buffer) {
  const CapsItem* row = GetCapsItem(capsId);
  // An unknown, unsupported or handler-less row answers 0 without opening the printer.
  if (row == nullptr || row->supported == 0 || row->handler == nullptr) return 0;
  ApiPrinter printer = {};
  if (!OpenApiPrinter(context, &printer, nullptr)) {
    SetApiLastError(context, kApiErrorPrinter);
    return -1;
  }
  // A refused id answers 0, and the printer still gets closed below.
  int32_t result = 0;
  bool refused = (IsGated(capsId) && IsItemAvailable(context, row->gatingItem) == 0) ||
                 (IsRefusedOnTerminalServer(capsId) && IsTerminalServerContext(context) != 0);
  if (!refused) {
    int32_t previous = GetApiLastError(context);
    // The printer error is preset so that it stays set when the handler fails without an error of
    // its own. A handler that sets its own error keeps it, since nothing is restored after -1.
    SetApiLastError(context, kApiErrorPrinter);
    result = row->handler(context, capsId, buffer);
    if (result != -1) SetApiLastError(context, previous);
  }
  CloseApiPrinter(context, &printer);
  return result;
}

int32_t GetApiCaps(uint32_t handle, SettingsContext* context, uint32_t capsId, void* buffer) {
  // A zero handle or a null context fails before any id is looked at, including the ids the frame
  // answers itself.
  if (handle == 0 || context == nullptr) return -1;
  if (capsId == kCapsSupportBitmap) return GetCapsSupportBitmap(buffer);
  if (capsId == kCapsCollectAll) return GetAllCapabilities(handle);
  if (capsId == kCapsFreeAll) return FreeAllCapabilities(buffer);
  if (!IsApiItemEnabled(kApiKindCaps, capsId)) return 0;
  return CallCapsHandler(handle, context, capsId, buffer);
}

int32_t GetHandleCaps(uint32_t handle, uint32_t capsId, void* buffer) {
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr) return -1;
  return GetApiCaps(handle, context, capsId, buffer);
}

bool IsCapsOffered(SettingsContext* context, uint32_t capsId) {
  // With a null buffer, list handlers only count, so any non-empty list or non-zero flag counts as
  // offered.
  int32_t answer = CallCapsHandler(0, context, capsId, nullptr);
  return answer != -1 && answer != 0;
}
