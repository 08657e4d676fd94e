// The live handles of the two interfaces: an Exc handle is the pointer
// handed out, a TPLXDrv handle a small nonzero number mapped to its
// context. A value that is not live is answered as the null (0) handle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "context/api_state.h"
#include "win/types.h"

struct SettingsContext;

// Bytes of a TPLXDrv handle's status state matrix per status id.
constexpr uint32_t kStatusStateBytes = 64;

// Positions an Exc handle records: items 1 to 743, then the punch-hole and
// booklet kinds.
constexpr int kExcWorkLength = 745;

// One open Exc handle: its printer, context, recorded values, base and
// pending change list.
struct ExcHandle {
  SettingsContext* context;
  HANDLE printer;
  int32_t workLength;
  uint8_t* recordedFlags;
  int32_t* recordedValues;
  int32_t baseLength;
  char* base;
  int32_t changeLength;
  char* changeList;
};

// Adds a handle to the live set: true, or false when it cannot be kept.
bool RegisterExcHandle(ExcHandle* handle);
// The handle when `value` is live, else null.
ExcHandle* FindExcHandle(void* value);
// Takes the handle out of the live set; the handle when it was live.
ExcHandle* UnregisterExcHandle(void* value);
// Live Exc handles of the process.
size_t LiveExcHandleCount();
// Takes some live handle out of the set; null when none is left.
ExcHandle* UnregisterAnyExcHandle();

// A new handle number for the context, unique among the live ones and
// never 0; 0 when it cannot be kept.
uint32_t RegisterApiHandle(SettingsContext* context);
// The context of a live handle number, else null.
SettingsContext* FindApiContext(uint32_t handle);
// Takes the number out of the table; its context when it was live.
SettingsContext* UnregisterApiHandle(uint32_t handle);
// Live TPLXDrv handles of the process.
size_t LiveApiHandleCount();
// Takes some live number out of the table and gives its context; null
// when none is left.
SettingsContext* UnregisterAnyApiHandle();
// The ApiState of a context, or null.
ApiState* GetApiState(SettingsContext* context);
