// DEVMODE retrieval of the TPLXDrv interface: the printer's stored
// settings, its default DEVMODE, the handle's current settings, or a
// caller's DEVMODE validated and merged, each rebuilt in the context's
// settings image and copied out as the driver's whole DEVMODE (1236
// bytes). Callable on any context whose work area names its printer (a
// context without ApiState keeps no last error).
#pragma once

#include <cstdint>

#include "exclude/support/tplx_api.h"

// The flags are tplx_api.h's kApiDevmode* constants.
struct SettingsContext;

// Runs the first selector of `flags` on the context and copies the
// DEVMODE part of its image to `out` when given (GetDevmodeSize bytes):
// the DEVMODE size, or -1 (last error 100 when the printer does not open,
// 1 without a selector).
int32_t GetApiDevmode(SettingsContext* context, uint32_t flags, void* out);
// As GetApiDevmode for flags with a selector; flags of exactly 8 validate
// and merge `in` (a DEVMODE of its own dmSize + dmDriverExtra bytes; null:
// -1 with last error 5); any other flags -1 with last error 1.
int32_t GetApiDevmodeEx(SettingsContext* context, uint32_t flags, void* out, const void* in);
// -1 when xdmDstResolutionW has no governing node; 0 for a "PickOne" item
// with options, 1 for a "Numeric" item whose value is not 0; else -1.
int32_t GetResolutionKind(SettingsContext* context);
