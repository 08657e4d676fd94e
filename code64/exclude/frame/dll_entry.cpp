// The DLL entry of ZTAEE140: the settings library is set up at process
// attach and everything it holds is given back at process detach. A
// program that unloads the DLL with handles still open would otherwise
// leave their contexts behind, pointing at descriptions the detach frees:
// an unload (not the end of the process) first frees every open handle.
#include "context/context.h"
#include "library/context_open.h"
#include "exports.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) AttachSettingsLibrary();
  if (reason == DLL_PROCESS_DETACH) {
    // `reserved` is null for an unload; at the end of the process the
    // handles' printers and memory go with it.
    if (reserved == nullptr) {
      FreeAllExcHandles();
      DisableAllApiHandles();
    }
    DetachSettingsLibrary();
  }
  return TRUE;
}
