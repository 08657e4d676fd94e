// System, printer and stored-DEVMODE questions of the entry points, and
// the language lookups.
#include "ui64/services/environment_checks.h"

#include "outside/capability_lists.h"
#include "items/settings_image.h"
#include "rules/command_values.h"
#include "system/languages.h"
#include "system/printer_data.h"
#include "system/printer_queries.h"
#include "ui64/services/context_accessors.h"
#include "win/kernel.h"

namespace {

constexpr DWORD kWindows2000Major = 5;
constexpr DWORD kWindows2000Minor = 0;
constexpr WORD kServicePack4 = 4;
constexpr uint8_t kColorMachineBit = 0x01;
constexpr uint32_t kColorLockBit = 0x01;
constexpr LCID kPrimaryLanguageMask = 0x3FF;
constexpr int kSubLanguageShift = 10;
constexpr LCID kSubLanguageMask = 0x3F;

// The service pack major on Windows 5.0; false on another version or when
// the system cannot be asked.
bool Windows2000ServicePack(WORD* major) {
  OSVERSIONINFOEXW info = {};
  // Setting the size of the EX structure makes GetVersionExW fill in the service pack fields.
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info))) return false;
  if (info.dwMajorVersion != kWindows2000Major || info.dwMinorVersion != kWindows2000Minor) return false;
  *major = info.wServicePackMajor;
  return true;
}

}  // namespace

int IsWindows2000BeforeSp4() {
  WORD major = 0;
  // `major` is compared only after the version check succeeded.
  return Windows2000ServicePack(&major) && major < kServicePack4 ? 1 : 0;
}

int IsWindows2000Sp4() {
  WORD major = 0;
  return Windows2000ServicePack(&major) && major == kServicePack4 ? 1 : 0;
}

int ReadAdminChange(HANDLE printer, uint32_t* value) {
  if (value == nullptr) return 0;
  uint32_t read = 0;
  // A value that cannot be read or equals 0 counts as absent, and `value` is left unchanged.
  if (!ReadPrinterData(printer, &read, sizeof(read), u"AdminChange") || read == 0) return 0;
  *value = read;
  return 1;
}

int IsLocalPrinterHandle(HANDLE printer) { return IsRemotePrinterHandle(printer) != 0 ? 0 : 1; }

int IsRemotePrinterInfo(const PRINTER_INFO_2W* info) {
  return info != nullptr && info->pServerName != nullptr && info->pServerName[0] != 0 ? 1 : 0;
}

int IsStoredDevmodeColor(uint32_t lockWord, const BYTE* image) {
  if (image == nullptr || (DmGetMachineTypeByte(image) & kColorMachineBit) == 0) return 0;
  // A colour machine is refused only when the lock bit is set and the stored dmColor is monochrome
  // together.
  if ((lockWord & kColorLockBit) != 0 && DmGetColor(image) == DMCOLOR_MONOCHROME) return 0;
  return 1;
}

int TestByteBit(uint32_t value, uint32_t bit) {
  uint32_t shift = bit % 32;
  // Only shifts 0 to 7 can hit a bit of the low byte; any other bit answers 0. For example, bit 35
  // becomes shift 3.
  return shift < 8 ? static_cast<int>(((value & 0xFF) >> shift) & 1) : 0;
}

int32_t ListResolutionPairs(SettingsContext* context, int32_t* out) {
  return ListResolutions(context, out, kListResolutionPairs);
}

uint32_t GetUserLanguageNumber() { return GetLanguageNumberOfLcid(GetUserDefaultLCID()); }

uint32_t GetLanguageNumberOfLcid(LCID locale) {
  // Bits 0 to 9 of the LCID give the primary language and bits 10 to 15 the sub-language. For
  // example, 0x0409 gives primary 0x09 and sub 1.
  auto primary = static_cast<uint16_t>(locale & kPrimaryLanguageMask);
  auto sub = static_cast<uint16_t>((locale >> kSubLanguageShift) & kSubLanguageMask);
  return FindStaticRowByKey(primary, sub);
}

uint32_t FindStaticRowByKey(uint16_t primary, uint16_t sub) {
  int count = 0;
  const LanguageRow* rows = GetLanguageTable(&count);
  for (int i = 0; i < count; ++i) {
    const LanguageRow& row = rows[i];
    if (row.primary != primary) continue;
    // Table order decides: the first row with the primary language wins when no sub-language is
    // asked. An asked sub-language matches only a row with that same non-zero sub.
    if (sub == 0 || (row.sub != 0 && row.sub == sub)) return row.driverId;
  }
  return kNoLanguageRow;
}

uint16_t GetWindowsPrimaryLanguage(uint32_t driverNumber) {
  // A number above 255 cannot be passed as a byte, so it is unknown.
  if (driverNumber > 0xFF) return 0;
  return GetWindowsLanguageId(static_cast<uint8_t>(driverNumber), nullptr);
}

int HasCommandValueList(SettingsContext* context, uint32_t command) {
  // Commands beyond 16 bits cannot name an item command and answer 0.
  if (context == nullptr || command > UINT16_MAX) return 0;
  int found = 0;
  CollectCommandValues(context, static_cast<uint16_t>(command), 0, nullptr, &found, 1);
  return found > 0 ? 1 : 0;
}
