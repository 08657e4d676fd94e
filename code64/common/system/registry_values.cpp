// Registry values the driver reads.
#include "system/registry_values.h"

#include <cstring>

#include "win/registry.h"

namespace {

constexpr char16_t kBatchMergerKey[] = u"Software\\ZANTO\\ToolSuite\\BatchMerger";
constexpr char16_t kBatchMergerValue[] = u"INSTALL_COUNT";
constexpr char16_t kPreviewKey[] = u"Software\\ZANTO\\ToolSuite\\Preview";
constexpr char16_t kPreviewValue[] = u"VERSION";

}  // namespace

bool ReadTPLXDrvRegistry(const WCHAR* valueName, void* buffer, uint32_t byteSize) {
  return ReadRegistryValue(kDriverRegistryKey, valueName, buffer, byteSize);
}

// The key is closed before the status is tested, so it is closed whether the query succeeds or
// not; the value's type is not checked, and a value larger than byteSize fails the query.
bool ReadRegistryValue(const WCHAR* key, const WCHAR* valueName, void* buffer, uint32_t byteSize) {
  if (key == nullptr || valueName == nullptr || buffer == nullptr || byteSize == 0) return false;
  HKEY opened = nullptr;
  if (RegOpenKeyW(HKEY_LOCAL_MACHINE, key, &opened) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD size = byteSize;
  LONG status = RegQueryValueExW(opened, valueName, nullptr, &type, static_cast<LPBYTE>(buffer), &size);
  RegCloseKey(opened);
  return status == ERROR_SUCCESS;
}

bool IsCompanionToolInstalled(int tool, SettingsContext* /*context*/) {
  const WCHAR* key = nullptr;
  const WCHAR* value = nullptr;
  switch (tool) {
    case kCompanionBatchMerger:
      key = kBatchMergerKey;
      value = kBatchMergerValue;
      break;
    case kCompanionPreview:
      key = kPreviewKey;
      value = kPreviewValue;
      break;
    default:
      return false;
  }
  // The word starts at zero, so a shorter value leaves its high bytes zero; a missing key or
  // value, or one over 4 bytes, means not installed.
  uint32_t word = 0;
  if (!ReadRegistryValue(key, value, &word, sizeof(word))) return false;
  return word != 0;
}
