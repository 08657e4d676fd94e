// A test module for the loader: appends its DllMain calls to the host file
// named by LOADER_PROBE_LOG ("<tag> attach", "<tag> detach", or
// "<tag> detach-exit" at process exit) and exports two entries.
#include <cstdio>
#include <cstdlib>

#include "win/windows.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

HINSTANCE g_instance = nullptr;

void Log(const char* event) {
  const char* path = std::getenv("LOADER_PROBE_LOG");
  if (path == nullptr) return;
  FILE* f = std::fopen(path, "a");
  if (f == nullptr) return;
  std::fprintf(f, "%s %s\n", PROBE_TAG, event);
  std::fclose(f);
}

}  // namespace

PROBE_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    DisableThreadLibraryCalls(instance);
    Log("attach");
    return PROBE_ATTACH_ANSWER;
  }
  if (reason == DLL_PROCESS_DETACH) Log(reserved != nullptr ? "detach-exit" : "detach");
  return TRUE;
}

PROBE_EXPORT int WINAPI ProbeAdd(int a, int b) { return a + b; }

PROBE_EXPORT HINSTANCE WINAPI ProbeInstance() { return g_instance; }
