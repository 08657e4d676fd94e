// The set and verify handlers of the cover, layout and finishing status
// items: covers, mark sheets, N-up, duplex, image shift, sorting,
// stapling, punching, folding, index rotation, insert paper types, edge
// corner, margin overlap, crops, creep margins and toner economy. Values
// hang on a function switch: a caller's switch of 0 writes only the
// switch, and a value is probed against the rules that switching the
// function on would run. Each handler answers 1, or -1 when it refuses
// (last error 7 unless the handler set another).
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Whether `value` stays allowed for `item` once `switchItem` is on: true
// at once when it is on already; else the switch and the value are tried,
// the switch item's rules run and the DEVMODE part is put back byte for
// byte whatever the answer. Out of memory: last error 100, false.
bool ProbeSwitchedValue(SettingsContext* context, uint32_t statusId, uint16_t switchItem, uint16_t item,
                        ULONG_PTR value);

// Switched members: ids 12, 13, 14, 15, 19, 20, 21, 51 and 264.
int32_t SetSwitchedLayoutStatus(SettingsContext* context, uint32_t statusId, const void* record,
                                uint8_t* changedItems, int32_t mode);
int32_t VerifySwitchedLayoutStatus(SettingsContext* context, uint32_t statusId, const void* record,
                                   uint8_t* changedItems, int32_t mode);
// The other members: ids 18, 62, 64, 65, 66, 68, 69, 70, 71 and 79.
int32_t SetLayoutStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                        int32_t mode);
int32_t VerifyLayoutStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                           int32_t mode);
// The verify shared by ids 15, 18, 20, 21 and 51: -1 without a switch
// item; 1 when the caller's switch is 0 or the switch item is on.
int32_t VerifySwitchStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                           int32_t mode);
