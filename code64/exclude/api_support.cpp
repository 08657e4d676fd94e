// Support routines of the TPLXDrv interface.
#include "api_support.h"

#include "context/model.h"
#include "files/file_paths.h"
#include "win/profile.h"
#include "win/spool.h"

namespace {

constexpr WCHAR kApiSection[] = u"TPLXAPI";
constexpr WCHAR kApiVersionKey[] = u"TPLXAPIVer";
constexpr int32_t kApiVersionAbsent = -1;

}  // namespace

bool BuildApiDriverIniPath(HANDLE printer, WCHAR* buffer, uint32_t size) {
  // The buffer is emptied first, so every failure leaves it empty.
  if (buffer == nullptr || size == 0) return false;
  buffer[0] = 0;
  const WCHAR* name = ModelText(GetModelRecord(), kModelSecondIniFileName);
  if (name == nullptr || name[0] == 0) return false;
  // A ":" as second character is taken as an absolute path with a drive and copied as it is. For a
  // one-character name, name[1] is the terminator and the driver-folder path is built.
  if (name[1] == u':') {
    uint32_t n = 0;
    while (name[n] != 0 && n + 1 < size) {
      buffer[n] = name[n];
      ++n;
    }
    buffer[n] = 0;
    // A name that does not fit is refused with an empty buffer rather than cut short.
    if (name[n] != 0) {
      buffer[0] = 0;
      return false;
    }
    return true;
  }
  return BuildDriverFolderPath(buffer, size, name, printer);
}

int32_t ReadApiVersion(const WCHAR* printerName) {
  if (printerName == nullptr || printerName[0] == 0) return kApiVersionAbsent;
  WCHAR name[MAX_PATH + 2] = {};
  // At most MAX_PATH + 1 characters are copied into the zeroed buffer, so it always ends with a 0.
  // Longer names are cut.
  for (int n = 0; n < MAX_PATH + 1 && printerName[n] != 0; ++n) name[n] = printerName[n];
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name, &printer, nullptr)) return kApiVersionAbsent;
  WCHAR path[MAX_PATH] = {};
  bool found = BuildApiDriverIniPath(printer, path, MAX_PATH);
  // The printer is closed as soon as the path is built; only the path is needed to read the ini.
  ClosePrinter(printer);
  if (!found) return kApiVersionAbsent;
  return static_cast<int32_t>(GetPrivateProfileIntW(kApiSection, kApiVersionKey, kApiVersionAbsent, path));
}

int32_t ReadDriverIniInt(HANDLE printer, const WCHAR* section, const WCHAR* key) {
  WCHAR path[MAX_PATH] = {};
  // A path that cannot be built answers 0, the same as an absent key.
  if (!BuildApiDriverIniPath(printer, path, MAX_PATH)) return 0;
  return static_cast<int32_t>(GetPrivateProfileIntW(section, key, 0, path));
}
