// The stand-in graphics engine's process state: its objects (surfaces,
// palettes, devices) by handle, the journal of calls, misuse reports and
// injected failures. One mutex guards it; pixel work and calls into a
// driver run without it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gdi/raster_bitmap.h"
#include "standin/engine.h"
#include "win/ddi.h"

namespace standin::engine {

// An engine surface: a bitmap with pixel memory or a device surface.
struct Surface {
  SURFOBJ obj{};            // what EngLockSurface hands out
  BYTE* ownBits = nullptr;  // pixel memory the engine allocated, freed with it
  bool device = false;
  bool associated = false;
  FLONG hooks = 0;
  bool banding = false;
  int locks = 0;
};

std::mutex& EngineMutex();

// A new handle value, never reused in the process (engine and colour
// management objects share one sequence, so a handle of one kind is never
// taken for another).
uint64_t NewHandleValue();
template <class H>
H HandleOf(uint64_t value) {
  return reinterpret_cast<H>(static_cast<uintptr_t>(value));
}
template <class H>
uint64_t ValueOf(H handle) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
}

// ---- Surfaces (callers hold the mutex).
// Makes a bitmap surface; null (with the Windows error set) when the
// arguments are bad or memory is short. Registered and counted as live.
Surface* NewBitmapSurface(SIZEL size, LONG stride, ULONG format, FLONG flags, PVOID bits);
Surface* NewDeviceSurface(DHSURF dhsurf, SIZEL size, ULONG format);
Surface* FindSurface(uint64_t handle);
// The engine surface whose SURFOBJ this is, or null for a record the engine
// did not make.
Surface* SurfaceOfObject(const SURFOBJ* so);
// Unregisters and frees a surface.
void DestroySurface(Surface* surface);
// True when the handle was made and released before.
bool WasReleased(uint64_t handle);
void MarkReleased(uint64_t handle);

// The raster core's view of a bitmap surface (of any maker); false for a
// device surface or fields that do not describe pixel memory.
bool BitmapOf(const SURFOBJ* so, raster::Bitmap* bitmap);

// ---- Journal and reports (take the mutex themselves).
// One call's entry; arguments added after construction land in the same
// entry, which was placed in the journal when the call began.
class CallRecord {
 public:
  explicit CallRecord(const char* name);
  CallRecord& Arg(const char* key, int64_t value);
  CallRecord& Handle(const char* key, const void* handle);
  CallRecord& Rect(const char* prefix, const RECTL* rect);
  CallRecord& Point(const char* prefix, const POINTL* point);

 private:
  size_t index_;
  uint64_t generation_;
};
void ReportMisuse(const char* call, uint64_t handle, const char* what);
// Counts a call of the function; true when this call is to fail.
bool InjectFailure(EngineFault which);

// ---- Drawing objects of one kind, keyed by the address of the public
// object that is their first member (callers hold the mutex).
template <class Record>
struct ObjectRegistry {
  std::map<const void*, std::unique_ptr<Record>> live;

  Record* Find(const void* object) const {
    auto it = live.find(object);
    return it == live.end() ? nullptr : it->second.get();
  }
  // Takes the record; returns the public object.
  auto* Add(std::unique_ptr<Record> record) {
    auto* object = &record->obj;
    live[object] = std::move(record);
    return object;
  }
  // The record taken out (null when it was not live).
  std::unique_ptr<Record> Remove(const void* object) {
    auto it = live.find(object);
    if (it == live.end()) return nullptr;
    std::unique_ptr<Record> record = std::move(it->second);
    live.erase(it);
    return record;
  }
};

// ---- Devices.
// The driver entry point of a function index for a device, or null.
PFN DeviceFunction(HDEV hdev, ULONG index);
bool IsDevice(HDEV hdev);
DHPDEV DevicePdev(HDEV hdev);

}  // namespace standin::engine
