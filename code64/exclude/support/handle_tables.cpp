// Live-handle tables of the Exc and TPLXDrv interfaces. Each table is
// guarded by its own lock because programs may work on different handles
// from different threads.
#include "handle_tables.h"

#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "context/context.h"

namespace {

// Each table has its own lock, and each function here takes only one, so Exc and TPLXDrv calls do
// not wait on one another.
std::mutex& ExcLock() {
  static std::mutex lock;
  return lock;
}

// The set holds the handed-out pointers themselves. A value that is not in the set is answered as
// null and is never dereferenced.
std::unordered_set<ExcHandle*>& ExcTable() {
  static std::unordered_set<ExcHandle*> table;
  return table;
}

std::mutex& ApiLock() {
  static std::mutex lock;
  return lock;
}

std::unordered_map<uint32_t, SettingsContext*>& ApiTable() {
  static std::unordered_map<uint32_t, SettingsContext*> table;
  return table;
}

uint32_t& NextApiHandle() {
  // The counter starts at 1 and keeps counting across registrations, so numbers continue past a
  // freed one.
  static uint32_t next = 1;
  return next;
}

}  // namespace

bool RegisterExcHandle(ExcHandle* handle) {
  if (handle == nullptr) return false;
  std::lock_guard<std::mutex> guard(ExcLock());
  try {
    // insert's second member is false when the pointer is already live, so registering the same
    // handle twice returns false.
    return ExcTable().insert(handle).second;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

ExcHandle* FindExcHandle(void* value) {
  if (value == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(ExcLock());
  auto it = ExcTable().find(static_cast<ExcHandle*>(value));
  return it == ExcTable().end() ? nullptr : *it;
}

ExcHandle* UnregisterExcHandle(void* value) {
  if (value == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(ExcLock());
  auto it = ExcTable().find(static_cast<ExcHandle*>(value));
  if (it == ExcTable().end()) return nullptr;
  ExcHandle* handle = *it;
  // The tables never free a handle: after erase the caller owns it, and later lookups answer null.
  ExcTable().erase(it);
  return handle;
}

size_t LiveExcHandleCount() {
  std::lock_guard<std::mutex> guard(ExcLock());
  return ExcTable().size();
}

ExcHandle* UnregisterAnyExcHandle() {
  std::lock_guard<std::mutex> guard(ExcLock());
  auto& table = ExcTable();
  if (table.empty()) return nullptr;
  // Hash order decides which handle comes out. Repeated calls empty the set, and the call after
  // the last handle returns null.
  ExcHandle* handle = *table.begin();
  table.erase(table.begin());
  return handle;
}

uint32_t RegisterApiHandle(SettingsContext* context) {
  if (context == nullptr) return 0;
  std::lock_guard<std::mutex> guard(ApiLock());
  auto& table = ApiTable();
  uint32_t& next = NextApiHandle();
  // Numbers are handed out in turn, passing over 0 and live ones, so a
  // freed number is not given again at once.
  for (size_t tries = 0; tries <= table.size(); ++tries) {
    uint32_t candidate = next;
    // After UINT32_MAX the counter goes to 1, skipping 0, so 0 stays the null handle.
    next = next == UINT32_MAX ? 1 : next + 1;
    if (candidate == 0 || table.count(candidate) != 0) continue;
    try {
      table.emplace(candidate, context);
    } catch (const std::bad_alloc&) {
      // When allocation fails the answer is 0, and next has already moved on past the candidate.
      return 0;
    }
    return candidate;
  }
  return 0;
}

SettingsContext* FindApiContext(uint32_t handle) {
  // 0 is never registered, so it is answered without taking the lock.
  if (handle == 0) return nullptr;
  std::lock_guard<std::mutex> guard(ApiLock());
  auto it = ApiTable().find(handle);
  return it == ApiTable().end() ? nullptr : it->second;
}

SettingsContext* UnregisterApiHandle(uint32_t handle) {
  if (handle == 0) return nullptr;
  std::lock_guard<std::mutex> guard(ApiLock());
  auto it = ApiTable().find(handle);
  if (it == ApiTable().end()) return nullptr;
  SettingsContext* context = it->second;
  ApiTable().erase(it);
  return context;
}

size_t LiveApiHandleCount() {
  std::lock_guard<std::mutex> guard(ApiLock());
  return ApiTable().size();
}

SettingsContext* UnregisterAnyApiHandle() {
  std::lock_guard<std::mutex> guard(ApiLock());
  auto& table = ApiTable();
  if (table.empty()) return nullptr;
  SettingsContext* context = table.begin()->second;
  table.erase(table.begin());
  return context;
}

ApiState* GetApiState(SettingsContext* context) {
  // A context without a work record has no ApiState, and the last-error functions then refuse.
  if (context == nullptr || context->work == nullptr) return nullptr;
  return static_cast<ApiState*>(context->work->apiState);
}
