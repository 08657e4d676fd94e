// Install files: the settings-file version check.
#include "ui64/services/install_files.h"

#include "context/context.h"
#include "context/model.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "system/ini_access.h"

namespace {

// What a missing "KstVersion" reads as.
constexpr int kNoKstVersion = 0xFFFF;

}  // namespace

int CheckKstVersion(const WCHAR* iniPath, const WCHAR* /*unused*/, int* missing, SettingsContext* context) {
  if (missing != nullptr) *missing = 0;
  if (context == nullptr || context->work == nullptr || iniPath == nullptr || iniPath[0] == 0) return 0;
  int version = ReadIniInt(GetStampSectionName(context), u"KstVersion", kNoKstVersion, iniPath);
  if (version == kNoKstVersion) {
    if (missing != nullptr) *missing = 1;
    return 1;
  }
  uint32_t own = ModelNumber(context->model, kModelSettingsFileVersion);
  return IsSameMajorVersion(static_cast<uint32_t>(version), own) != 0 ? 0 : 1;
}
