// A loaded DLL held for the length of a call: freed on every path out.
#pragma once

#include "win/loader.h"

// Frees the module it holds (null is allowed) when it goes out of scope.
class ScopedModule {
 public:
  explicit ScopedModule(HMODULE module) : module_(module) {}
  ~ScopedModule() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  ScopedModule(const ScopedModule&) = delete;
  ScopedModule& operator=(const ScopedModule&) = delete;
  HMODULE get() const { return module_; }
  // The address of an export of the module; null when the module is null
  // or has no export of that name.
  FARPROC Entry(const char* name) const { return module_ != nullptr ? GetProcAddress(module_, name) : nullptr; }

 private:
  HMODULE module_;
};
