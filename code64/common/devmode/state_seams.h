// Operations that the settings state, the default image, the default
// section and the path macros call and whose own modules come later: the
// stored items and the item-range transfer. Each has its real declaration
// and the least behaviour its callers need; each call is logged, and a test
// can put a double in its place.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// ---- Stored items and settings-file transfers.

// Loads the stored items of data block `block` (LoadStoredItems without
// an accessor); 1. The doubles of the tests may stand in for it.
int LoadStoredItemsOfBlock(HANDLE printer, SettingsContext* context, int block, uint32_t mode);
// Reads (no flag 2) or writes (flag 2) items first to last of the section
// of the file, `keyBuffer` of 261 characters as scratch
// (WriteItemRangeWorker): 1 or 0. The doubles of the tests may stand in
// for it.
int WriteItemRange(const WCHAR* path, uint32_t flags, SettingsContext* context, const WCHAR* section, WCHAR* keyBuffer,
                   uint16_t firstId, uint16_t lastId);

// ---- Doubles and the call log, for tests.

// One slot per operation above; a null slot keeps its least behaviour.
struct StateSeamDoubles {
  int (*loadStoredItemsOfBlock)(HANDLE printer, SettingsContext* context, int block, uint32_t mode);
  int (*writeItemRange)(const WCHAR* path, uint32_t flags, SettingsContext* context, const WCHAR* section,
                        WCHAR* keyBuffer, uint16_t firstId, uint16_t lastId);
};

// Puts the doubles in force (copied); null puts every least behaviour
// back.
void SetStateSeamDoubles(const StateSeamDoubles* doubles);

// The call log: the names of the operations above in the order they were
// called since the last clear (at most kStateSeamLogSize; later calls are
// counted but not kept). A test may add names of its own between them.
constexpr int kStateSeamLogSize = 256;
void ClearStateSeamLog();
void LogStateSeamCall(const char* name);
int GetStateSeamLogCount();
// The name at `index`; null past the kept entries.
const char* GetStateSeamLogEntry(int index);
