// The process's table of kernel handles. Every kernel object of the
// stand-in (file, mapping, mutex, find, process, token, ...) derives from
// KernelObject and is reached through its HANDLE.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "win/types.h"

namespace standin {

enum class ObjectKind : int {
  File = 1,
  Mapping,
  Mutex,
  Find,
  Process,
  Token,
  Event,
  Other,
};

struct KernelObject {
  virtual ~KernelObject() = default;
  virtual ObjectKind Kind() const = 0;
  // Waits for the object; objects that cannot be waited on answer
  // WAIT_FAILED with ERROR_INVALID_HANDLE.
  virtual DWORD Wait(DWORD milliseconds);
};

// Adds an object to the table and returns its new handle (never null and
// never INVALID_HANDLE_VALUE); null when the table is full.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
// The object of a handle, or null.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
// The object of a handle when it has the given kind, or null.
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle, ObjectKind kind) {
  std::shared_ptr<KernelObject> o = LookupHandle(handle);
  if (!o || o->Kind() != kind) return nullptr;
  return std::static_pointer_cast<T>(std::move(o));
}
// Removes a handle; false when it was not in the table.
bool RemoveHandle(HANDLE handle);
// Number of open handles (for leak checks in tests).
size_t OpenHandleCount();

}  // namespace standin
