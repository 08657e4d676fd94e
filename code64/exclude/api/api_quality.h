// The quality snapshot of a TPLXDrv handle: the whole settings image kept
// at enabling and by a save, from which a restore puts back the quality
// items.
#pragma once

#include <cstdint>

struct SettingsContext;

// Group bits of an item row that mark a quality item.
constexpr uint32_t kQualityGroupMask = 0x30;

// Copies the whole current settings image into the snapshot: 1, or 0 for
// a context without snapshot (nothing changed).
int32_t SaveApiQuality(SettingsContext* context);
// Writes every quality item, then xdmPrintMacro, xdmBalanceMacro and
// xdmUseUserMacro, with its value in the snapshot (read by the snapshot's
// own block starts and the item's type): 1, or 0 for a context without
// snapshot (nothing changed).
int32_t RestoreApiQuality(SettingsContext* context);
