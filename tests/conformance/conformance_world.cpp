// The conformance world: the sample printer and the loaded DLL.
#include "conformance/conformance_world.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "standin/loader.h"
#include "standin/spooler.h"
#include "win/spool.h"

namespace conformance {
namespace {

constexpr char16_t kDriverName[] = u"ZANTO Aurel C3140 TPLX";

// Widens byte by byte, so only ASCII text maps correctly.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

bool AddSamplePrinter(const std::string& name) {
  standin::PrinterSetup printer;
  printer.name = Wide(name);
  printer.driver = kDriverName;
  return standin::AddPrinter(printer);
}

// The steps run in order: temporary world, data file copied into the driver folder, driver and
// printer registered, DLL installed, API loaded from the printer's driver path, then the work
// folder created. Each failure sets `error` and returns false.
bool OpenWorld(World* world, std::string* error) {
  world->world = std::make_unique<standin::TempWorld>();
  std::filesystem::path folder = standin::HostPathOf(standin::DriverFolder());
  std::error_code code;
  // `code` from create_directories is overwritten by copy_file, so only the copy's error is
  // checked.
  std::filesystem::create_directories(folder, code);
  std::filesystem::copy_file(std::string(TPLX_SOURCE_DIR) + "/data/ZTAEE1.XPD", folder / "ZTAEE1.XPD",
                             std::filesystem::copy_options::overwrite_existing, code);
  if (code) {
    *error = "cannot copy the sample data file: " + code.message();
    return false;
  }
  standin::DriverSetup driver;
  driver.name = kDriverName;
  driver.driverFile = u"ZTAEE100.DLL";
  driver.configFile = u"ZTAEE130.DLL";
  driver.dataFile = u"ZTAEE1.XPD";
  if (!standin::AddDriver(driver) || !AddSamplePrinter(kPrinter)) {
    *error = "cannot install the sample printer";
    return false;
  }
  if (!standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEE140.DLL",
                              standin::DriverFolder() + u"\\ZTAEE140.DLL")) {
    *error = "cannot install ZTAEE140.DLL in the driver folder";
    return false;
  }
  // LoadApi fills `error` itself.
  if (!tplxapi::LoadApi(tplxapi::DriverDllPathOf(kPrinter), &world->session, error)) return false;
  // The driver's work folder, which holds the settings ini, exists on an
  // installed machine.
  char path[300] = {};
  int needed = 0;
  // A non-zero return is failure; the answer is a Windows path.
  if (world->session.api.excGetIniFileName(kPrinter, sizeof path, path, &needed) != 0) {
    *error = "no settings ini path for the printer";
    return false;
  }
  std::string windowsPath(path);
  // Everything before the last backslash; for example "C:\a\b.ini" gives "C:\a".
  std::string workFolder = windowsPath.substr(0, windowsPath.find_last_of('\\'));
  std::filesystem::create_directories(standin::HostPathOf(Wide(workFolder)), code);
  return true;
}

void CloseWorld(World* world) {
  tplxapi::UnloadApi(&world->session);
  world->world.reset();
}

void WriteDriverIni(const std::string& text) {
  std::string path = standin::HostPathOf(standin::DriverFolder() + u"\\ZTAEE172.ini");
  // Empty text removes the file instead of writing an empty one.
  if (text.empty()) {
    std::error_code code;
    std::filesystem::remove(path, code);
    return;
  }
  // Binary and truncated, so the text is written exactly, replacing any earlier content.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadWorldFile(const std::string& windowsPath) {
  std::ifstream in(standin::HostPathOf(Wide(windowsPath)), std::ios::binary);
  // A missing or unreadable file reads as "", the same as an empty file.
  if (!in) return "";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWorldFile(const std::string& windowsPath, const std::string& bytes) {
  std::ofstream(standin::HostPathOf(Wide(windowsPath)), std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace conformance
