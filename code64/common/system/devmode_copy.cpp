// DEVMODE copies. The header fields are read and written through the byte
// helpers of the settings image at their fixed public offsets.
#include "system/devmode_copy.h"

#include <algorithm>
#include <cstring>

#include "items/settings_image.h"

namespace {

constexpr uint16_t kDmSize188 = 188;
constexpr uint16_t kDmSize212 = 212;
constexpr uint16_t kDmSize220 = 220;
// A public part must at least reach past dmDriverExtra.
constexpr uint32_t kDmHeaderEnd = kDmDriverExtraOffset + 2;

const BYTE* Bytes(const DEVMODEW* devmode) { return reinterpret_cast<const BYTE*>(devmode); }
BYTE* Bytes(DEVMODEW* devmode) { return reinterpret_cast<BYTE*>(devmode); }

uint16_t DmSize(const DEVMODEW* devmode) { return LoadU16(Bytes(devmode), kDmSizeOffset); }
uint16_t DmDriverExtra(const DEVMODEW* devmode) { return LoadU16(Bytes(devmode), kDmDriverExtraOffset); }
uint16_t DmDriverVersion(const DEVMODEW* devmode) { return LoadU16(Bytes(devmode), kDmDriverVersionOffset); }

// The header fields a copy must not take from the source.
struct KeptFields {
  uint16_t driverVersion;
  uint16_t size;
  uint16_t driverExtra;
};

bool HasHeaderFields(const DEVMODEW* devmode) { return DmSize(devmode) >= kDmHeaderEnd; }

// A buffer that holds the header fields and everything they claim.
bool FitsItsBuffer(const DEVMODEW* devmode, size_t bytes) {
  if (bytes < kDmHeaderEnd) return false;
  return static_cast<size_t>(DmSize(devmode)) + DmDriverExtra(devmode) <= bytes;
}

// Copies the public part, as far as both hold it (never beyond the public
// DEVMODE size), keeps the target's header fields and stamps its
// dmSpecVersion. Returns the bytes copied.
uint32_t CopyPublicPart(const DEVMODEW* source, DEVMODEW* target, uint16_t targetSpecVersion) {
  KeptFields kept = {DmDriverVersion(target), DmSize(target), DmDriverExtra(target)};
  uint32_t count = std::min<uint32_t>({DmSize(source), kept.size, GetPublicDevmodeSize()});
  std::memmove(Bytes(target), Bytes(source), count);
  BYTE* out = Bytes(target);
  StoreU16(out, kDmSpecVersionOffset, targetSpecVersion);
  StoreU16(out, kDmDriverVersionOffset, kept.driverVersion);
  StoreU16(out, kDmSizeOffset, kept.size);
  StoreU16(out, kDmDriverExtraOffset, kept.driverExtra);
  return count;
}

// Copies the private part as far as both hold it; a whole private part of
// this driver gets the block starts of this driver's image. Returns the
// bytes copied.
uint32_t CopyPrivatePart(const DEVMODEW* source, DEVMODEW* target) {
  uint32_t count = std::min(DmDriverExtra(source), DmDriverExtra(target));
  std::memmove(Bytes(target) + DmSize(target), Bytes(source) + DmSize(source), count);
  // The header writer knows the image layout, whose public part has the
  // full size.
  if (count == GetPrivateDevmodeSize() && DmSize(target) == GetPublicDevmodeSize()) {
    SetSettingsHeaderSizes(Bytes(target));
  }
  return count;
}

}  // namespace

uint16_t GetDevmodeSpecVersion(const DEVMODEW* devmode) {
  if (devmode == nullptr) return 0;
  switch (DmSize(devmode)) {
    case kDmSize188:
      return kDmSpecVersion188;
    case kDmSize212:
      return kDmSpecVersion212;
    case kDmSize220:
      return kDmSpecVersion220;
    default:
      return LoadU16(Bytes(devmode), kDmSpecVersionOffset);
  }
}

int32_t CopyDevmodeAnyVersion(const DEVMODEW* source, size_t sourceBytes, DEVMODEW* target, size_t targetBytes) {
  if (source == nullptr || target == nullptr) return -1;
  if (!FitsItsBuffer(source, sourceBytes) || !FitsItsBuffer(target, targetBytes)) return -1;
  uint16_t sourceVersion = GetDevmodeSpecVersion(source);
  uint16_t targetVersion = GetDevmodeSpecVersion(target);
  if (sourceVersion == 0 || targetVersion == 0) return -1;
  if (!HasHeaderFields(source) || !HasHeaderFields(target)) return -1;
  if (DmSize(source) != GetPublicDevmodeSize() && sourceVersion != kDmSpecVersion188) return -1;
  uint32_t copied = CopyPublicPart(source, target, targetVersion);
  copied += CopyPrivatePart(source, target);
  return static_cast<int32_t>(copied);
}

int32_t CopyDevmode(const DEVMODEW* source, size_t sourceBytes, DEVMODEW* target, size_t targetBytes) {
  if (source == nullptr || target == nullptr) return -1;
  if (!FitsItsBuffer(source, sourceBytes) || !FitsItsBuffer(target, targetBytes)) return -1;
  if (GetDevmodeSpecVersion(source) == kDmSpecVersion188)
    return CopyDevmodeAnyVersion(source, sourceBytes, target, targetBytes);
  if (!HasHeaderFields(source) || !HasHeaderFields(target)) return -1;
  uint32_t copied = CopyPublicPart(source, target, GetDevmodeSpecVersion(target));
  if (DmDriverExtra(source) != GetPrivateDevmodeSize() || DmDriverVersion(source) != DmDriverVersion(target)) {
    return -1;
  }
  copied += CopyPrivatePart(source, target);
  return static_cast<int32_t>(copied);
}
