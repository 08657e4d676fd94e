// Emptying the job values of one job-control request: the setting items
// that the request reads and writes, as both the interface DLL and the
// rendering DLL reset them.
#pragma once

#include <cstdint>

struct SettingsContext;

// Empties the items of the request code: the texts of 1, 2, 4, 5, 6, 16
// and 9 to 11; for 3 and 8 the job or stored password, with the wide
// password beside it when the model has model function 14; 7 sets the
// telephone line to 0. Returns 0, or 0x20000001 for a code outside 1 to
// 11 and 16 (nothing changed) or a missing context.
uint32_t SetJobControlItemDefault(SettingsContext* context, uint32_t request);
