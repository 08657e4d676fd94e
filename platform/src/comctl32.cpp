// comctl32.dll, answered by the stand-in: DllGetVersion reports the
// common-controls version, 6.0 unless the machine profile's
// "comctl32_version" gives "major.minor".
#include <cstdlib>
#include <string>

#include "builtin_modules.h"
#include "standin/world.h"
#include "win/shell.h"

namespace standin {
namespace {

HRESULT CALLBACK DllGetVersion(DLLVERSIONINFO* pdvi) {
  if (pdvi == nullptr || pdvi->cbSize != sizeof(DLLVERSIONINFO)) return E_INVALIDARG;
  std::string version = GetProfileValue("comctl32_version", "6.0");
  char* end = nullptr;
  unsigned long major = std::strtoul(version.c_str(), &end, 10);
  unsigned long minor = 0;
  if (end != nullptr && *end == '.') minor = std::strtoul(end + 1, &end, 10);
  if (end == nullptr || *end != 0 || end == version.c_str()) {
    major = 6;
    minor = 0;
  }
  pdvi->dwMajorVersion = static_cast<DWORD>(major);
  pdvi->dwMinorVersion = static_cast<DWORD>(minor);
  pdvi->dwBuildNumber = 0;
  pdvi->dwPlatformID = DLLVER_PLATFORM_NT;
  return S_OK;
}

[[maybe_unused]] const bool kComctl32 =
    RegisterBuiltinModule(u"comctl32.dll", {{"DllGetVersion", 0, ToFarProc(&DllGetVersion)}});

}  // namespace
}  // namespace standin
