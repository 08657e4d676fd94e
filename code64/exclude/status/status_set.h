// The set operation of the TPLXDrv status items: version check, snapshots
// of the settings, restrictions and the constraint gate, the row's set
// handler, the dependent rules, the verify and the rollback.
#pragma once

#include <cstdint>

struct SettingsContext;

// Last-error codes only the set operation reports.
constexpr int32_t kApiErrorUserMacro = 1000;
constexpr int32_t kApiErrorTerminalServer = 1002;

// Bytes of the changed-item bitmap under the current API version (32
// below version 6, else 64).
uint32_t GetStatusBitmapBytes();
// Sets the bit of status id `id` when it lies inside `size` bytes.
void MarkStatusBit(uint8_t* bitmap, uint32_t size, uint32_t id);

// 2 for a null record; 0 when the record's version (its first u32) is not
// above the row's; above it 2 in mode 2, else 1.
int32_t CheckSetStatusVersion(uint32_t statusId, const void* record, uint32_t rowVersion, int32_t mode);

// The body of TPLXDrvSetStatus after the handle and enabled tests: 0 on
// success, the row's structure version for a newer record (set done, or
// nothing done in mode 2), -1 with a last error on failure, with data
// blocks 1 and 3 and the chapter table put back and the bitmap cleared.
int32_t SetStatusItemCore(uint32_t handle, SettingsContext* context, uint32_t statusId, const void* record,
                          uint8_t* changedItems, int32_t mode);

// A capability's answer for the status handlers: 1 when it answers
// neither -1 nor 0.
int IsCapsOfferedForSet(SettingsContext* context, uint32_t capsId);
