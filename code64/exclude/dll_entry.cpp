// The DLL entry of ZTAEE140: the settings library is set up at process
// attach and everything it holds is given back at process detach.
#include "context/context.h"
#include "exports.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) AttachSettingsLibrary();
  if (reason == DLL_PROCESS_DETACH) DetachSettingsLibrary();
  return TRUE;
}
