// Operations that the settings state, the default image, the default
// section and the path macros call and whose own modules come later: the
// administrator locks, the stored items and settings-file transfers. Each
// has its real declaration and the least behaviour its callers need; each
// call is logged, and a test can put a double in its place.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;


// ---- Administrator locks.

// Forces the locked values from printer data onto the items; 1 when every
// one could be read. For now there are none: 1.
int ApplyAdministratorLocks(HANDLE printer, SettingsContext* context);
// Reads printer data "LockDefaultData" into the shadow copy: 1 when read.
// For now there is none: 0.
int ReadLockDefaultData(HANDLE printer, SettingsContext* context);
// Writes the shadow copy as printer data "LockDefaultData" (leaving out
// what must not be stored): 1 when written. For now nothing is written: 0.
int WriteLockDefaultData(HANDLE printer, SettingsContext* context);

// ---- Stored items and settings-file transfers.

// Loads the stored items of data block `block` from printer data; 1. For
// now nothing is loaded.
int LoadStoredItemsOfBlock(HANDLE printer, SettingsContext* context, int block, uint32_t mode);
// Reads (flag 1) or writes (flag 2) the main items of the section in use
// of the file: 1 or 0. For now nothing is transferred: 0.
int TransferSettingsItems(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
// Reads (no flag 2) or writes (flag 2) items first to last of the section
// of the file, `keyBuffer` of 261 characters as scratch: 1 or 0. For now
// nothing is transferred: 0.
int WriteItemRange(const WCHAR* path, uint32_t flags, SettingsContext* context, const WCHAR* section, WCHAR* keyBuffer,
                   uint16_t firstId, uint16_t lastId);

// ---- Doubles and the call log, for tests.

// One slot per operation above; a null slot keeps its least behaviour.
struct StateSeamDoubles {
  int (*applyAdministratorLocks)(HANDLE printer, SettingsContext* context);
  int (*readLockDefaultData)(HANDLE printer, SettingsContext* context);
  int (*writeLockDefaultData)(HANDLE printer, SettingsContext* context);
  int (*loadStoredItemsOfBlock)(HANDLE printer, SettingsContext* context, int block, uint32_t mode);
  int (*transferSettingsItems)(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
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
