// The per-user functions of the model: their values from the user
// information file named by the model's second ini file, and the driver
// settings switch of the current user's registry.
#pragma once

#include <cstdint>

struct SettingsContext;

// Number of user functions (items 1201 to 1216).
constexpr int kUserFunctionCount = 16;

// Fills items 1201 to 1216: 0 for a function the model lacks, else
// "Function<n>" of the section that "SectionName" of the user information
// file names; every item from a failing step on is 0.
void ReadUserInfoFile(SettingsContext* context);
// When the model has function 1, sets item 1202 from
// ReadDriverSettingsEnabled.
void ApplyDriverSettingsSwitch(SettingsContext* context);
// Reads "Enabled" of the current user's driver settings key (4 bytes, any
// type): 1 when read, else 0. `value` is 2 for 1, 1 for 0 and 0 for any
// other value or a missing key or value.
int ReadDriverSettingsEnabled(uint32_t* value);
