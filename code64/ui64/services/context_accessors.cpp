// Readers of a context's status bytes and of fixed DEVMODE image fields.
#include "ui64/services/context_accessors.h"

#include <cstddef>

#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/settings_image.h"
#include "win/spool.h"

namespace {

// Image offsets of the fields read here.
constexpr size_t kNupPostKindOffset = 446;   // item 91, u8
// The whole byte is returned, holding items 234 to 241 as one bit each.
constexpr size_t kMachineTypeOffset = 810;   // items 234-241, one bit each
// The position of dmColor in the public DEVMODEW, at the start of the image.
constexpr size_t kDmColorOffset = offsetof(DEVMODEW, dmColor);

// Answers 0 when the context has no image, so an unset flag and a missing image read the same.
uint8_t StatusByte(const SettingsContext* context, uint16_t item) {
  const BYTE* image = GetSettingsImage(context);
  return image != nullptr ? DmGetStatusByte(image, item) : 0;
}

}  // namespace

uint8_t GetPrintLogFlag(const SettingsContext* context) { return StatusByte(context, kItemPrintLog); }

uint8_t GetBiDirectFlag(const SettingsContext* context) { return StatusByte(context, kItemBiDirect); }

uint8_t GetNoPermissionFlag(const SettingsContext* context) { return StatusByte(context, kItemNoPermission); }

uint8_t GetPresentUIMode(const SettingsContext* context) { return StatusByte(context, kItemPresentUIMode); }

uint8_t GetUserCodeGetFlag(const SettingsContext* context) { return StatusByte(context, kItemUserCodeGet); }

// The private part begins right after the public DEVMODEW. A null image gives null.
BYTE* DmGetPrivatePart(BYTE* image) { return image != nullptr ? image + sizeof(DEVMODEW) : nullptr; }

uint8_t DmGetMachineTypeByte(const BYTE* image) { return image != nullptr ? LoadU8(image, kMachineTypeOffset) : 0; }

uint8_t DmGetNupPostKind(const BYTE* image) { return image != nullptr ? LoadU8(image, kNupPostKindOffset) : 0; }

// Read as a signed 16-bit value; 0 for a null image.
int16_t DmGetColor(const BYTE* image) { return image != nullptr ? LoadI16(image, kDmColorOffset) : 0; }
