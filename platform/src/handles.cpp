/*
 * Keeps one mutex-guarded map from handle values to shared kernel objects, plus a per-thread
 * last-error code, and builds CloseHandle and WaitForSingleObject on them. A lookup returns a copy
 * of the shared_ptr, so the object stays alive even if another thread closes the handle meanwhile.
 */
#include "handles.h"

#include <mutex>
#include <unordered_map>

#include "win/kernel.h"

namespace standin {
namespace {

std::mutex g_mutex;
std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> g_table;
// Handle values start at 0x100 and grow by 4 with each insert, so the first three handles are
// 0x100, 0x104 and 0x108.
uintptr_t g_next = 0x100;

}  // namespace

// Objects that do not override Wait fail the wait as if the handle were bad.
DWORD KernelObject::Wait(DWORD) {
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  std::lock_guard<std::mutex> lock(g_mutex);
  uintptr_t value = g_next;
  g_next += 4;
  g_table[value] = std::move(object);
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_table.find(reinterpret_cast<uintptr_t>(handle));
  return it == g_table.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> victim;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_table.find(reinterpret_cast<uintptr_t>(handle));
    if (it == g_table.end()) return false;
    victim = std::move(it->second);
    g_table.erase(it);
  }
  // The object is destroyed outside the lock: its destructor may close
  // host resources or touch other handles.
  victim.reset();
  return true;
}

size_t OpenHandleCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_table.size();
}

}  // namespace standin

namespace {
// Each thread keeps its own last-error code, starting at 0.
thread_local DWORD t_lastError = 0;
}

WINBASEAPI DWORD WINAPI GetLastError() { return t_lastError; }

WINBASEAPI void WINAPI SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

WINBASEAPI BOOL WINAPI CloseHandle(HANDLE hObject) {
  // The pseudo handles of the current process (-1) and thread (-2) are
  // never in the table; closing them succeeds and does nothing.
  if (hObject == reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)) ||
      hObject == reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2))) {
    return TRUE;
  }
  if (!standin::RemoveHandle(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  std::shared_ptr<standin::KernelObject> o = standin::LookupHandle(hHandle);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  // The wait runs on the copied pointer after the table's lock is released, so other handle calls
  // can go ahead while it blocks.
  return o->Wait(dwMilliseconds);
}
