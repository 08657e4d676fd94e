// Drivers: GetPrinterDriverW and GetPrinterDriverDirectoryW. Driver files
// are answered as full Windows paths into the environment's driver folder.
#include "spooler_handle.h"
#include "spooler_pack.h"
#include "spooler_store.h"
#include "win/kernel.h"
#include "win/spool.h"
#include "world.h"

namespace standin::spool {
namespace {

std::u16string InFolder(const std::u16string& folder, const std::u16string& file) {
  return file.empty() ? u"" : folder + file;
}

// The driver's files are named inside `folder`, its driver folder.
void PackDriver(InfoPacker& pk, DWORD level, const DriverRecord& d, const std::u16string& folder) {
  // The level-3 record is filled first even for level 2, because DRIVER_INFO_2W starts with the
  // same six fields. Copying the packed pointers across packs each string only once.
  DRIVER_INFO_3W r = {};
  r.cVersion = d.version;
  r.pName = pk.String(d.name);
  r.pEnvironment = pk.String(d.environment);
  r.pDriverPath = pk.String(InFolder(folder, d.driverFile));
  r.pDataFile = pk.String(InFolder(folder, d.dataFile));
  r.pConfigFile = pk.String(InFolder(folder, d.configFile));
  // Level 2 returns before the help file, dependent files, monitor and datatype are packed, so its
  // answer holds only the version and five strings.
  if (level == 2) {
    DRIVER_INFO_2W r2 = {};
    r2.cVersion = r.cVersion;
    r2.pName = r.pName;
    r2.pEnvironment = r.pEnvironment;
    r2.pDriverPath = r.pDriverPath;
    r2.pDataFile = r.pDataFile;
    r2.pConfigFile = r.pConfigFile;
    pk.Record(0, r2);
    return;
  }
  // Each dependent file gets the folder prefix before MultiString joins the list into one
  // double-NUL string.
  std::vector<std::u16string> dependents;
  for (const std::u16string& f : d.dependentFiles) dependents.push_back(InFolder(folder, f));
  r.pHelpFile = pk.OptionalString(InFolder(folder, d.helpFile));
  r.pDependentFiles = pk.MultiString(dependents);
  r.pMonitorName = pk.OptionalString(d.monitor);
  r.pDefaultDataType = pk.OptionalString(d.defaultDatatype);
  pk.Record(0, r);
}

}  // namespace
}  // namespace standin::spool

using namespace standin::spool;

// Resolves the handle to its printer, picks the environment, and looks up the printer's driver for
// that environment. It then packs one DRIVER_INFO_2W or DRIVER_INFO_3W through PackAnswer. The
// handle is checked before pcbNeeded, so a bad handle fails with the last error that
// PrinterOfHandle set.
WINBASEAPI BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                         DWORD cbBuf, LPDWORD pcbNeeded) {
  PrinterRecord p;
  if (!PrinterOfHandle(hPrinter, &p)) return FALSE;
  if (pcbNeeded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (Level != 2 && Level != 3) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // A null or empty environment means kDefaultEnvironment.
  std::u16string environment = pEnvironment != nullptr && *pEnvironment != 0 ? pEnvironment : kDefaultEnvironment;
  // An environment with no known driver folder is refused before any driver lookup.
  if (EnvironmentFolder(environment).empty()) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  DriverRecord d;
  if (!FindDriver(p.driver, environment, &d)) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return FALSE;
  }
  size_t fixed = Level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W);
  // Measuring and packing the answer name the same folder: built once.
  std::u16string folder = DriverFolderPath(d.environment, d.version);
  return PackAnswer(fixed, pDriverInfo, cbBuf, pcbNeeded, [&](InfoPacker& pk) { PackDriver(pk, Level, d, folder); });
}

WINBASEAPI BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                                  LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (pcbNeeded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A given, non-empty server name must be "\\" followed by this machine's name, compared with
  // SameName. "\\" alone fails the length check.
  if (pName != nullptr && *pName != 0) {
    std::u16string_view server(pName);
    if (server.size() < 3 || server.substr(0, 2) != u"\\\\" || !SameName(server.substr(2), LocalMachineName())) {
      SetLastError(ERROR_INVALID_NAME);
      return FALSE;
    }
  }
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::u16string environment = pEnvironment != nullptr && *pEnvironment != 0 ? pEnvironment : kDefaultEnvironment;
  std::u16string folder = EnvironmentFolder(environment);
  if (folder.empty()) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  // Unlike DriverFolderPath, this path has no version folder and no trailing backslash. With a
  // fixed size of 0 the answer is only this string at the start of the buffer, so *pcbNeeded is
  // (length + 1) * 2 bytes.
  std::u16string path = standin::ProfileSystemDir() + u"\\spool\\drivers\\" + folder;
  return PackAnswer(0, pDriverDirectory, cbBuf, pcbNeeded, [&](InfoPacker& pk) { pk.String(path); });
}
