// A test build of the package's terminal-server DLL. With its entry, the
// entry answers the number in the environment variable ZT00C150_ANSWER (1
// when unset); the other build exports only an unrelated entry.
#include <cstdlib>

#include "win/windows.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

#if ZT00C150_WITH_ENTRY
PROBE_EXPORT int _IsTSE_WMICOM_TPLX_Printer_Driver() {
  const char* answer = std::getenv("ZT00C150_ANSWER");
  return answer != nullptr ? std::atoi(answer) : 1;
}
#endif

PROBE_EXPORT int ProbeVersion() { return 1; }
