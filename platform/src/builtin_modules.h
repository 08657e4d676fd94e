// System modules that the stand-in answers itself instead of loading a
// file: shell32.dll, ole32.dll, UserEnv.dll now; the user-interface modules
// later. Each source that provides one registers it at start-up with a
// namespace-scope initializer:
//
//   [[maybe_unused]] const bool kRegistered = standin::RegisterBuiltinModule(
//       u"shell32.dll", {{"SHGetKnownFolderPath", 0, ToFarProc(&SHGetKnownFolderPath)}});
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/loader.h"

namespace standin {

// One exported entry of a built-in module; ordinal 0 means "by name only".
struct BuiltinEntry {
  const char* name;
  WORD ordinal;
  FARPROC proc;
};

struct BuiltinModule {
  std::u16string name;  // file name, e.g. u"shell32.dll"
  std::vector<BuiltinEntry> entries;
  const STANDIN_RESOURCE_TABLE* resources;  // may be null
};

// Adds a module to the registry (a later registration of the same name,
// compared without case, hides the earlier one). Returns true so that
// it can initialise a namespace-scope constant.
bool RegisterBuiltinModule(std::u16string_view name, std::vector<BuiltinEntry> entries,
                           const STANDIN_RESOURCE_TABLE* resources = nullptr);
// The built-in module of a file name (compared without case), or null.
// The record lives as long as the process.
const BuiltinModule* FindBuiltinModule(std::u16string_view fileName);
// Entry of a built-in module by name or, when the high bits of procName are
// zero, by ordinal; null when it has none.
FARPROC FindBuiltinEntry(const BuiltinModule& module, const char* procName);

// Any function pointer as the FARPROC that GetProcAddress answers.
template <class F>
FARPROC ToFarProc(F* f) {
  return reinterpret_cast<FARPROC>(f);
}

}  // namespace standin
