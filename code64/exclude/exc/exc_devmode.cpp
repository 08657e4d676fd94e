// The driver's DEVMODE of a printer in ANSI form.
#include "exc_devmode.h"

#include <cstring>

#include "context/context.h"
#include "library/context_open.h"
#include "context/context_cache.h"
#include "exclude/api/api_devmode.h"
#include "items/byte_fields.h"
#include "items/text_convert.h"
#include "exclude/support/printer_names.h"
#include "win/spool.h"
#include "win/strings.h"

namespace {

// Offsets of the wide and the ANSI DEVMODE.
constexpr size_t kWideNameBytes = 64;       // dmDeviceName, 32 characters
constexpr size_t kWideSizeOffset = 68;      // dmSize
constexpr size_t kWideExtraOffset = 70;     // dmDriverExtra
constexpr size_t kWideCollateEnd = 102;     // end of dmCollate
constexpr size_t kWideFormNameEnd = 166;    // end of dmFormName
constexpr size_t kAnsiNameBytes = 32;
constexpr size_t kAnsiSizeOffset = 36;
constexpr size_t kAnsiFormNameOffset = 70;
constexpr size_t kAnsiFormNameEnd = 102;
constexpr size_t kFormNameChars = 32;
// The ANSI form keeps dmDeviceName and dmFormName in 32 bytes each instead of 64, so its dmSize is
// 64 bytes smaller than the wide one.
constexpr uint16_t kNamesShrink = 64;       // two names of 32 characters
constexpr uint32_t kStoredSettings = 1;     // retrieval flag of the stored settings

// Copies at most `limit` bytes of `name`, never half a double-byte
// character.
void CopyCutName(char* field, const char* name, size_t limit) {
  // Walks the name by characters: a lead byte followed by a non-NUL byte counts as 2 bytes. With
  // limit 31 and a lead byte at offset 30, 30 + 2 > 31 stops the walk, so only 30 bytes are
  // copied.
  size_t at = 0;
  while (name[at] != 0) {
    size_t step = IsDBCSLeadByte(static_cast<BYTE>(name[at])) && name[at + 1] != 0 ? 2 : 1;
    if (at + step > limit) break;
    at += step;
  }
  // No NUL is written here; the caller zeroes the field first, so the bytes left after `at` end
  // the name.
  std::memcpy(field, name, at);
}

}  // namespace

int MakeAnsiDevmode(const uint8_t* devmode, const char* printerName, uint8_t* out) {
  if (devmode == nullptr || printerName == nullptr || out == nullptr) return 0;
  uint16_t size = LoadU16(devmode, kWideSizeOffset);
  uint16_t extra = LoadU16(devmode, kWideExtraOffset);
  // The tail after dmFormName must be exactly what both forms hold.
  if (size < kWideFormNameEnd || static_cast<size_t>(size) + extra != static_cast<size_t>(kDriverDevmodeBytes)) {
    return 0;
  }
  std::memset(out, 0, kDriverDevmodeAnsiBytes);
  // The limit of 31 leaves the last byte of the 32-byte field as the NUL from the memset.
  CopyCutName(reinterpret_cast<char*>(out), printerName, kAnsiNameBytes - 1);
  // Wide bytes 64 to 102 (38 bytes) land at ANSI 32 to 70, so everything between the device name
  // and the form name, dmDriverExtra included, is copied unchanged.
  std::memcpy(out + kAnsiNameBytes, devmode + kWideNameBytes, kWideCollateEnd - kWideNameBytes);
  // Only dmSize is adjusted here, after the copy above has already stored the wide value at this
  // offset.
  StoreU16(out, kAnsiSizeOffset, static_cast<uint16_t>(size - kNamesShrink));
  // The extra element keeps the 32 copied characters NUL-terminated for the conversion even when
  // the wide form name fills its field.
  WCHAR form[kFormNameChars + 1] = {};
  std::memcpy(form, devmode + kWideCollateEnd, kFormNameChars * sizeof(WCHAR));
  WideToAnsiField(reinterpret_cast<char*>(out + kAnsiFormNameOffset), form, kFormNameChars);
  // The remaining kDriverDevmodeBytes - 166 bytes, the private part among them, follow the 32-byte
  // ANSI form name at offset 102.
  std::memcpy(out + kAnsiFormNameEnd, devmode + kWideFormNameEnd, kDriverDevmodeBytes - kWideFormNameEnd);
  return 1;
}

int ExcGetDriverDevmodeCore(const char* printerName, int size, DEVMODEA* buffer) {
  // The size is checked before the printer is opened, so a short buffer never costs an open.
  if (buffer == nullptr || size < kDriverDevmodeAnsiBytes) return kExcTooSmall;
  WCHAR name[kExcPrinterNameMax + 1];
  if (!PrinterNameToWide(printerName, name, kExcPrinterNameMax)) return kExcFailed;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name, &printer, nullptr)) return kExcFailed;
  int result = kExcFailed;
  SettingsContext* context = OpenSettingsContext(printer, printer, nullptr, kModeExc);
  if (context != nullptr) {
    uint8_t devmode[kDriverDevmodeBytes] = {};
    if (GetApiDevmode(context, kStoredSettings, devmode) == kDriverDevmodeBytes &&
        MakeAnsiDevmode(devmode, printerName, reinterpret_cast<uint8_t*>(buffer))) {
      result = kExcDone;
    }
    // The context is closed and the cache purged while the printer handle it was opened with is
    // still open; ClosePrinter comes last.
    CloseSettingsContext(context);
    PurgeContextCache(1);
  }
  ClosePrinter(printer);
  return result;
}
