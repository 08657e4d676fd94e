// Packed values: groups of bit items kept as one value (the three lock
// words in printer data, the job actions in the model settings file),
// read and written through the group's first row with its value name and
// value type swapped for the call. The old single values are read once,
// when the packed value does not exist yet, and the packed value is then
// written so later loads find it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingItem;
struct SettingsContext;

// Stores 1 and 3 mean the settings file; any other printer data.
constexpr int kPackedStoreFile = 1;
constexpr int kPackedStorePrinterData = 2;

// Reads the packed value through `firstRow`; when it is missing reads the
// rows of ids first to last on their own and writes the packed value.
// The row is put back on every path. 1 when the packed value was read, 0
// when it was rebuilt from the single values.
int LoadLockBitRange(HANDLE printer, SettingsContext* context, SettingItem* firstRow, int store, uint32_t packedType,
                     const WCHAR* packedName, uint16_t firstId, uint16_t lastId);
// Writes the packed value through `firstRow` to its store; the row is put
// back. The result of SaveItem.
int SaveLockBitRange(HANDLE printer, SettingsContext* context, SettingItem* firstRow, int store, uint32_t packedType,
                     const WCHAR* packedName);
