// The capability request of the TPLXDrv interface: the support bitmap of
// the enabled status ids, the all-capabilities ids, the enabled test and
// the call of a row's handler with its gate and terminal-server refusal.
#pragma once

#include <cstdint>

struct SettingsContext;

// Capability ids the frame answers itself.
constexpr uint32_t kCapsSupportBitmap = 0;
constexpr uint32_t kCapsCollectAll = 0x80000001u;
constexpr uint32_t kCapsFreeAll = 0x80000002u;

// The bitmap of the enabled status ids: its size (32 bytes below version
// 6, else 64); with a buffer of that size, the buffer cleared and the bit
// of every enabled status id up to the current limits set.
int32_t GetCapsSupportBitmap(void* buffer);
// Runs the row of `capsId` (handle already live, id enabled): 0 without a
// supported row or handler, when the gate is closed or a terminal-server
// context is refused; -1 with last error 100 when the printer does not
// open; else the handler's answer (the last error as before unless it
// failed).
int32_t CallCapsHandler(uint32_t handle, SettingsContext* context, uint32_t capsId, void* buffer);
// Whether the capability's handler, asked without a handle, offers it
// (answers neither 0 nor -1).
bool IsCapsOffered(SettingsContext* context, uint32_t capsId);
// The capability request after the handle test: bitmap, collector and
// release, 0 for an id that is not enabled, else CallCapsHandler.
int32_t GetApiCaps(uint32_t handle, SettingsContext* context, uint32_t capsId, void* buffer);
// The capability request of a handle as the export TPLXDrvGetCaps answers
// it: -1 for a handle that is not live, else GetApiCaps on its context.
int32_t GetHandleCaps(uint32_t handle, uint32_t capsId, void* buffer);
