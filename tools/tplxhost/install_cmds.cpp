// install: copies the driver package into the world's driver folder and
// adds its driver. The package is described by an ini file (data/package.ini):
// [Driver] names the driver and its files, [Install] lists the files built
// by this tree (taken from the bin folder) and the data and ini files
// (taken from the package file's folder). A package that ships its help in
// several languages names the help file of a code page as HelpFile<code
// page> (HelpFile932=...); the install takes the one of the world's ANSI
// code page, else HelpFile, as a package made for that language would.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "host.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "win/kernel.h"
#include "win/strings.h"

namespace tplxhost {
namespace {

const char kInstallUsage[] =
    "usage: tplxhost install [--package FILE] [--bin DIR]\n"
    "Copies the driver package described by FILE (default: the source tree's\n"
    "data/package.ini) into the world's driver folder and adds its driver.\n"
    "Built files are taken from DIR (default: this program's folder); files\n"
    "not built or not written yet are reported and skipped, but without the\n"
    "driver's own DLLs and data file the driver is not added.\n";

struct Package {
  std::string folder;
  standin::DriverSetup driver;
  std::vector<std::string> binaries;
  std::vector<std::string> files;
  std::map<unsigned, std::u16string> helpFiles;  // by ANSI code page
};

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A package names files inside one folder: plain names only, so that the
// package cannot reach outside the folders it is copied from and to.
bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-';
    if (!ok) return false;
  }
  return true;
}

bool SplitNames(const std::string& list, std::vector<std::string>* out, std::string* error) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string name = Trim(list.substr(start, comma - start));
    if (!name.empty()) {
      if (!IsPlainFileName(name)) {
        *error = "'" + name + "' is not a plain file name";
        return false;
      }
      out->push_back(name);
    }
    start = comma + 1;
  }
  return true;
}

bool ReadPackage(const std::string& path, Package* pkg, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read the package file " + path;
    return false;
  }
  std::map<std::string, std::string> values;  // "section/key" in lower case
  std::string section;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']') {
        *error = path + ":" + std::to_string(number) + ": bad section line";
        return false;
      }
      section = Lower(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      *error = path + ":" + std::to_string(number) + ": expected key=value";
      return false;
    }
    values[section + "/" + Lower(Trim(line.substr(0, eq)))] = Trim(line.substr(eq + 1));
  }
  if (in.bad()) {
    *error = "cannot read the package file " + path;
    return false;
  }
  auto get = [&](const char* key) {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
  };
  standin::DriverSetup& d = pkg->driver;
  d.name = ToUtf16(get("driver/name"));
  std::string environment = get("driver/environment");
  if (!environment.empty()) d.environment = ToUtf16(environment);
  std::string version = get("driver/version");
  if (!version.empty()) d.version = static_cast<uint32_t>(std::strtoul(version.c_str(), nullptr, 10));
  const struct {
    const char* key;
    std::u16string* field;
    bool required;
  } files[] = {
      {"driver/driverfile", &d.driverFile, true},
      {"driver/configfile", &d.configFile, true},
      {"driver/datafile", &d.dataFile, true},
      {"driver/helpfile", &d.helpFile, false},
  };
  if (d.name.empty()) {
    *error = path + ": [Driver] has no Name";
    return false;
  }
  for (const auto& f : files) {
    std::string name = get(f.key);
    if (name.empty() && f.required) {
      *error = path + ": [Driver] has no " + std::string(f.key + 7);
      return false;
    }
    if (!name.empty() && !IsPlainFileName(name)) {
      *error = path + ": '" + name + "' is not a plain file name";
      return false;
    }
    *f.field = ToUtf16(name);
  }
  std::vector<std::string> dependents;
  if (!SplitNames(get("driver/dependentfiles"), &dependents, error) ||
      !SplitNames(get("install/binaries"), &pkg->binaries, error) ||
      !SplitNames(get("install/files"), &pkg->files, error)) {
    *error = path + ": " + *error;
    return false;
  }
  for (const std::string& name : dependents) d.dependentFiles.push_back(ToUtf16(name));
  const std::string helpKey = "driver/helpfile";
  for (const auto& [key, name] : values) {
    if (key.size() <= helpKey.size() || key.compare(0, helpKey.size(), helpKey) != 0) continue;
    std::string digits = key.substr(helpKey.size());
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
      *error = path + ": [Driver] key '" + key.substr(7) + "' is not HelpFile<code page>";
      return false;
    }
    if (!IsPlainFileName(name)) {
      *error = path + ": '" + name + "' is not a plain file name";
      return false;
    }
    pkg->helpFiles[static_cast<unsigned>(std::strtoul(digits.c_str(), nullptr, 10))] = ToUtf16(name);
  }
  pkg->folder = std::filesystem::path(path).parent_path().string();
  if (pkg->folder.empty()) pkg->folder = ".";
  return true;
}

// Removes the partial copies of the package's files in `folder` that an
// install broken off (Ctrl-C, a crash) left: those whose process is gone.
// A live process's partial copy is its install at work. One pass over the
// folder serves every file of the package.
void RemoveLeftPartials(const std::string& folder, const std::vector<std::string>& names) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string file = entry.path().filename().string();
    size_t mark = file.rfind(".part-");
    if (mark == std::string::npos) continue;
    std::string digits = file.substr(mark + 6);
    if (std::find(names.begin(), names.end(), file.substr(0, mark)) == names.end()) continue;
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t owner = static_cast<pid_t>(std::stol(digits));
    if (kill(owner, 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      std::filesystem::remove(entry.path(), ignored);
    }
  }
}

// Copies one file of the package; a missing source is reported, not fatal.
bool CopyPackageFile(const std::string& from, const std::string& toFolder, const std::string& name,
                     const char* missingWhat) {
  std::error_code ec;
  std::string source = from + "/" + name;
  if (!std::filesystem::is_regular_file(source, ec)) {
    std::printf("  %-14s %s: skipped\n", name.c_str(), missingWhat);
    return true;
  }
  std::string target = toFolder + "/" + name;
  // The source was found readable; what fails from here on is reading it
  // whole or writing the target, which the message names.
  std::filesystem::file_time_type time = std::filesystem::last_write_time(source, ec);
  if (ec) {
    Fail("cannot read " + source + ": " + ec.message());
    return false;
  }
  // The copy is written beside the target and renamed over it, so that a
  // process that has the old file loaded or mapped (a print, the
  // preferences, another install) keeps reading it whole, and a copy
  // broken off midway never stands in the driver folder.
  std::string partial = target + ".part-" + std::to_string(getpid());
  std::filesystem::copy_file(source, partial, std::filesystem::copy_options::overwrite_existing, ec);
  // A copy keeps the source's last-write time, as on Windows, so that
  // installing the same files again leaves caches built from them current.
  if (!ec) std::filesystem::last_write_time(partial, time, ec);
  if (!ec) std::filesystem::rename(partial, target, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    Fail("cannot write " + target + " (a copy of " + source + "): " + ec.message());
    return false;
  }
  std::printf("  %-14s copied\n", name.c_str());
  return true;
}

}  // namespace

std::string PackageDriverName(const std::string& packagePath) {
  Package pkg;
  std::string error;
  if (!ReadPackage(packagePath, &pkg, &error)) {
    Fail(error);
    return "";
  }
  return ToUtf8(pkg.driver.name);
}

int InstallPackage(const std::string& packagePath, const std::string& binFolder) {
  if (!RequireWorld()) return 1;
  Package pkg;
  std::string error;
  if (!ReadPackage(packagePath, &pkg, &error)) return Fail(error);
  std::u16string folder = standin::DriverFolder(pkg.driver.environment);
  if (folder.empty()) return Fail("unknown environment '" + ToUtf8(pkg.driver.environment) + "' in " + packagePath);
  std::string hostFolder = standin::HostPathOf(folder);
  std::error_code ec;
  if (hostFolder.empty() || (std::filesystem::create_directories(hostFolder, ec), ec)) {
    return Fail("cannot create the driver folder " + ToUtf8(folder) + (ec ? " (" + hostFolder + "): " + ec.message() : ""));
  }
  auto localHelp = pkg.helpFiles.find(GetACP());
  if (localHelp != pkg.helpFiles.end()) pkg.driver.helpFile = localHelp->second;
  std::printf("installing %s into %s\n", ToUtf8(pkg.driver.name).c_str(), ToUtf8(folder).c_str());
  std::vector<std::string> names = pkg.binaries;
  names.insert(names.end(), pkg.files.begin(), pkg.files.end());
  RemoveLeftPartials(hostFolder, names);
  for (const std::string& name : pkg.binaries) {
    if (!CopyPackageFile(binFolder, hostFolder, name, "not built yet")) return 1;
  }
  for (const std::string& name : pkg.files) {
    if (!CopyPackageFile(pkg.folder, hostFolder, name, "not in the package yet")) return 1;
  }
  // The driver's own modules and data file are what every printer of it
  // loads: without them in the driver folder (a --bin that holds no build)
  // the driver is not added, where a module of another kind is only
  // reported as skipped.
  std::string missing;
  for (const std::u16string* own : {&pkg.driver.driverFile, &pkg.driver.configFile, &pkg.driver.dataFile}) {
    std::string name = ToUtf8(*own);
    if (!std::filesystem::is_regular_file(hostFolder + "/" + name, ec)) missing += (missing.empty() ? "" : ", ") + name;
  }
  if (!missing.empty()) {
    return Fail("the driver's own files are not there (" + missing + "): not added; built files come from " +
                binFolder + " (--bin; bash scripts/build.sh demo_programs builds them), the others from " +
                pkg.folder);
  }
  // A driver of the same name and environment is replaced: an update,
  // which the spooler tells each of its printers.
  bool update = false;
  for (const standin::DriverSetup& d : standin::InstalledDrivers()) {
    update = update || (ToUtf8(d.name) == ToUtf8(pkg.driver.name) && d.environment == pkg.driver.environment);
  }
  bool added = standin::AddDriver(pkg.driver);
  DWORD failure = GetLastError();
  PrintDriverCallNotes();
  if (!added) return Fail("cannot add the driver " + ToUtf8(pkg.driver.name) + ": " + FailureText(failure));
  std::printf("driver '%s' %s for %s\n", ToUtf8(pkg.driver.name).c_str(), update ? "updated" : "added",
              ToUtf8(pkg.driver.environment).c_str());
  return 0;
}

int RunInstall(Args args) {
  if (TakeFlag(args, "--help")) return Usage(kInstallUsage, true);
  std::string package = DefaultPackagePath();
  std::string bin = ProgramFolder();
  std::string error;
  TakeOption(args, "--package", &package, &error);
  TakeOption(args, "--bin", &bin, &error);
  if (!error.empty()) return Fail(error);
  if (!NoOptionsLeft(args, &error)) return Fail(error);
  if (!args.empty()) return Usage(kInstallUsage, false);
  return InstallPackage(package, bin);
}

}  // namespace tplxhost
