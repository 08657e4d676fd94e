// The system install ini's place and its DrvInstSet mark.
#include "ui64/services/install_ini.h"

#include <string>

#include "system/file_paths.h"
#include "system/ini_access.h"

namespace {

constexpr char16_t kSystemIniName[] = u"TPLX.ini";
constexpr uint32_t kPathChars = MAX_PATH;
// What an absent key reads as.
constexpr int kAbsentMark = 0x7fff;

}  // namespace

const WCHAR* GetSystemIniName() { return kSystemIniName; }

void BuildSystemIniPath(WCHAR* buffer, uint32_t size) {
  if (buffer == nullptr || size < kPathChars) return;
  BuildSystemFolderPath(buffer, size, kSystemIniName);
}

int IsDrvInstSet(const WCHAR* iniPath, const WCHAR* section) {
  if (iniPath == nullptr || iniPath[0] == 0 || section == nullptr) return 0;
  int mark = ReadIniInt(section, kDrvInstSetKey, kAbsentMark, iniPath);
  return mark != 0 && mark != kAbsentMark ? 1 : 0;
}

int SetDrvInstSet(const WCHAR* iniPath, const WCHAR* section, uint32_t value) {
  if (iniPath == nullptr || iniPath[0] == 0 || section == nullptr) return 0;
  std::string digits = std::to_string(value);
  std::u16string text(digits.begin(), digits.end());
  return WriteIniString(section, kDrvInstSetKey, text.c_str(), iniPath);
}
