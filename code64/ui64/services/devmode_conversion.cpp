// DEVMODE conversion for the spooler and the checked copy.
#include "ui64/services/devmode_conversion.h"

#include <cstring>

#include "items/settings_image.h"
#include "system/devmode_copy.h"
#include "win/kernel.h"

namespace {

// A DEVMODE of the first 32-bit systems: 188 public bytes, the driver
// version of that release.
constexpr WORD kDevmode351Size = 188;
constexpr WORD kDevmode351DriverVersion = 0x350;

// True only when `out` exists and `*size` is non-negative and at least `needed`; a negative size
// never passes the unsigned comparison.
bool HasRoom(const LONG* size, const DEVMODEW* out, uint32_t needed) {
  return out != nullptr && *size >= 0 && static_cast<uint32_t>(*size) >= needed;
}

int Fail(DWORD error) {
  SetLastError(error);
  return kConvertFailed;
}

int ConvertInOwnVersion(const DEVMODEW* in, DEVMODEW* out, LONG* size) {
  if (out == nullptr || *size < 0) return Fail(ERROR_INVALID_PARAMETER);
  // The bytes come from `out`'s own header, so the caller must set `out->dmSize` and
  // `dmDriverExtra` beforehand; on success `*size` becomes this sum, not the buffer size.
  uint32_t outBytes = static_cast<uint32_t>(out->dmSize) + out->dmDriverExtra;
  if (static_cast<uint32_t>(*size) < outBytes) return Fail(ERROR_INVALID_PARAMETER);
  if (CopyDevmodeAnyVersion(in, kDevmodeBytesUnknown, out, static_cast<size_t>(*size)) <= 0) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  *size = static_cast<LONG>(outBytes);
  return kConvertDone;
}

int ConvertTo351(const DEVMODEW* in, DEVMODEW* out, LONG* size) {
  // For example, with a private part of 300 bytes, 488 bytes are needed, and a short buffer gets
  // 488 back in `*size`.
  uint32_t needed = kDevmode351Size + GetPrivateDevmodeSize();
  if (!HasRoom(size, out, needed)) {
    *size = static_cast<LONG>(needed);
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  // The header is set before the copy so that the copy keeps to the 188-byte public part and this
  // driver's private part.
  out->dmSpecVersion = kDmSpecVersion188;
  out->dmSize = kDevmode351Size;
  out->dmDriverVersion = kDevmode351DriverVersion;
  out->dmDriverExtra = static_cast<WORD>(GetPrivateDevmodeSize());
  if (CopyDevmodeAnyVersion(in, kDevmodeBytesUnknown, out, static_cast<size_t>(*size)) <= 0) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  *size = static_cast<LONG>(needed);
  return kConvertDone;
}

int CheckDefaultRoom(DEVMODEW* out, LONG* size) {
  uint32_t needed = GetPublicDevmodeSize() + GetPrivateDevmodeSize();
  // `*size` receives the needed bytes whether or not there is room.
  bool room = HasRoom(size, out, needed);
  *size = static_cast<LONG>(needed);
  return room ? kConvertCallerFills : Fail(ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace

int ConvertDevmodeCore(const WCHAR* /*printerName*/, const DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD type) {
  // Checked once here, because each branch reads or writes `*size`.
  if (size == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  switch (type) {
    case kConvertDevmode:
      return ConvertInOwnVersion(in, out, size);
    case kConvertDevmode351:
      return ConvertTo351(in, out, size);
    case kConvertDriverDefault:
      return CheckDefaultRoom(out, size);
    default:
      // Unknown types leave `*size` and the last error untouched.
      return kConvertCallerFills;
  }
}

int CopyDevmodeChecked(const DEVMODEW* source, const DEVMODEW* pattern, DEVMODEW* target) {
  if (target == nullptr) return -1;
  // A missing source is not an error: the target is left as it was.
  if (source == nullptr) return 0;
  if (pattern == nullptr) {
    std::memmove(target, source, static_cast<size_t>(source->dmSize) + source->dmDriverExtra);
    return 1;
  }
  // For example, a pattern with dmSize 188 and a source with 220 give the target 188; on equal
  // sizes the source's header is taken.
  const DEVMODEW* publicFrom = pattern->dmSize < source->dmSize ? pattern : source;
  const DEVMODEW* privateFrom = pattern->dmDriverExtra < source->dmDriverExtra ? pattern : source;
  target->dmSpecVersion = publicFrom->dmSpecVersion;
  target->dmSize = publicFrom->dmSize;
  target->dmDriverVersion = privateFrom->dmDriverVersion;
  target->dmDriverExtra = privateFrom->dmDriverExtra;
  return CopyDevmodeAnyVersion(source, target) > 0 ? 1 : 0;
}
