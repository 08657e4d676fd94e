// The administrator's locked values: forcing them from printer data onto a
// context's items, and the locked default image kept in printer data.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// One locked value: its printer-data name and the item it holds; `text`
// for the two texts, stored as wide strings of kLockedTextBytes bytes.
struct LockedValue {
  const WCHAR* name;
  uint16_t item;
  bool text;
};
constexpr uint32_t kLockedTextBytes = 260;
// Model function: the model keeps its colour in xdmColor.
constexpr uint32_t kModelFunctionXdmColor = 19;

// The header/footer lock's twelve values in their stored order.
constexpr int kHeaderFooterLockedValueCount = 12;
extern const LockedValue kHeaderFooterLockedValues[kHeaderFooterLockedValueCount];
// The item that "LockColorData" holds: xdmColor on a model with function
// 19, else dmColor.
uint16_t GetLockedColorItem();

// Module event sent once the locked values are applied: the lock module
// captures its reference values.
constexpr uint16_t kEventLocksApplied = 312;

// For every set lock bit, sets the items that switch its function on and
// reads its locked values from printer data into their items, then sends
// event 312. A value missing in printer data is skipped and the others are
// applied: 1 when every value could be read, 0 otherwise.
int ApplyAdministratorLocks(HANDLE printer, SettingsContext* context);
// Reads printer data "LockDefaultData" into the context's shadow copy: 1
// when read; 0 without a shadow copy or when the value is missing or
// larger than the image.
int ReadLockDefaultData(HANDLE printer, SettingsContext* context);
// The administrator's part of a stored-items load, run once the stored
// items are in: the locked default image when the defaults are locked, and
// with `userFunctions` non-zero the user-function values and the driver
// settings switch. Returns 1.
int LoadAdminStoredData(HANDLE printer, SettingsContext* context, int userFunctions);
// Writes the shadow copy as printer data "LockDefaultData", with every
// password and authentication secret zeroed (every user of the printer can
// read printer data): 1 when written; 0 without a shadow copy, without
// memory or when the write fails. The shadow copy itself is not changed.
int WriteLockDefaultData(HANDLE printer, SettingsContext* context);
