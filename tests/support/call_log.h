// The tests' call log: names written by test doubles and by feature-module
// rows that listen, read back in the order they came. It lives in the test
// programs only; the library writes nothing to it.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace calllog {

// At most this many names are kept; later ones are counted, not kept.
constexpr int kCallLogSize = 256;

inline std::atomic<int> gCount{0};
inline const char* gEntries[kCallLogSize] = {};

inline void Clear() { gCount.store(0); }

// Writes `name`, which must outlive the log (a literal or a static text).
inline void Log(const char* name) {
  int index = gCount.fetch_add(1);
  if (index >= 0 && index < kCallLogSize) gEntries[index] = name;
}

// The kept names in order.
inline std::vector<std::string> Entries() {
  int kept = gCount.load() < kCallLogSize ? gCount.load() : kCallLogSize;
  std::vector<std::string> log;
  for (int i = 0; i < kept; ++i) log.push_back(gEntries[i] != nullptr ? gEntries[i] : "?");
  return log;
}

}  // namespace calllog
