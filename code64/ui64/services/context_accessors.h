// Small readers of a context's settings image that the interface DLL's
// sheets and dialogs share: private status bytes by context, and a few
// fields of a DEVMODE image. No logic beyond the read.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// The private status bytes of xdmPrintLog (730), xdmBiDirect (731),
// xdmNoPermission (732), xdmPresentUIMode (733) and xdmUserCodeGet (737);
// 0 without an image.
uint8_t GetPrintLogFlag(const SettingsContext* context);
uint8_t GetBiDirectFlag(const SettingsContext* context);
uint8_t GetNoPermissionFlag(const SettingsContext* context);
uint8_t GetPresentUIMode(const SettingsContext* context);
uint8_t GetUserCodeGetFlag(const SettingsContext* context);

// Fields of a settings image (a DEVMODE of at least its full size). The
// private part: the image plus the public DEVMODE size. The byte of the
// machine-type bit items 234-241 (xdmMachineTypeColor is bit 0).
// xdmNUPPOSTKind (item 91). The public dmColor. Null or 0 for a null
// image.
BYTE* DmGetPrivatePart(BYTE* image);
uint8_t DmGetMachineTypeByte(const BYTE* image);
uint8_t DmGetNupPostKind(const BYTE* image);
int16_t DmGetColor(const BYTE* image);
