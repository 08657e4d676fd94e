// Holds the library's global mutex on a thread of its own, so that a test
// sees whether the code under test waits for it.
#pragma once

#include <future>
#include <thread>

#include "context/library_mutex.h"

namespace mutexholder {

class MutexHolder {
 public:
  MutexHolder() {
    std::promise<void> taken;
    std::future<void> ready = taken.get_future();
    thread_ = std::thread([this, &taken] {
      LockGlobalMutex(nullptr);
      taken.set_value();
      release_.get_future().wait();
      UnlockGlobalMutex(nullptr);
    });
    ready.wait();
  }
  ~MutexHolder() { Release(); }
  MutexHolder(const MutexHolder&) = delete;
  MutexHolder& operator=(const MutexHolder&) = delete;
  void Release() {
    if (!thread_.joinable()) return;
    release_.set_value();
    thread_.join();
  }

 private:
  std::promise<void> release_;
  std::thread thread_;
};

// True when another thread can take the mutex at once.
inline bool IsMutexFree() {
  bool free = false;
  std::thread([&free] {
    free = LockGlobalMutex(nullptr) == 1;
    if (free) UnlockGlobalMutex(nullptr);
  }).join();
  return free;
}

}  // namespace mutexholder
