#include "builtin_modules.h"

#include <cstring>
#include <mutex>
#include <string>

#include "unicode.h"

namespace standin {
namespace {

// Modules are registered by static initializers of other files, so the
// registry is built on first use; it is never destroyed, which keeps the
// records valid for modules still in use while the process exits.
struct Registry {
  std::mutex mutex;
  std::vector<BuiltinModule*> modules;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

bool RegisterBuiltinModule(std::u16string_view name, std::vector<BuiltinEntry> entries,
                           const STANDIN_RESOURCE_TABLE* resources) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Records are never changed once published (callers use them without
  // the lock); a new registration of a name hides the earlier one.
  r.modules.push_back(new BuiltinModule{std::u16string(name), std::move(entries), resources});
  return true;
}

const BuiltinModule* FindBuiltinModule(std::u16string_view fileName) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto it = r.modules.rbegin(); it != r.modules.rend(); ++it) {
    if (EqualNoCase((*it)->name, fileName)) return *it;
  }
  return nullptr;
}

FARPROC FindBuiltinEntry(const BuiltinModule& module, const char* procName) {
  uintptr_t value = reinterpret_cast<uintptr_t>(procName);
  if (value >> 16 == 0) {
    WORD ordinal = static_cast<WORD>(value);
    if (ordinal == 0) return nullptr;
    for (const BuiltinEntry& e : module.entries) {
      if (e.ordinal == ordinal) return e.proc;
    }
    return nullptr;
  }
  for (const BuiltinEntry& e : module.entries) {
    if (std::strcmp(e.name, procName) == 0) return e.proc;
  }
  return nullptr;
}

}  // namespace standin
