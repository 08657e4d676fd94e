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
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host.h"
#include "output_path.h"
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
    "not built or not written yet are reported and skipped. Everything is\n"
    "checked before a file is written: without the driver's own DLLs and data\n"
    "file, or without any built file in DIR, nothing is installed and the world\n"
    "stays as it was (exit status 1).\n";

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

// One file of the package: where it is copied from and whether it is
// there to copy. A file that is not there is reported and skipped.
struct PackageCopy {
  std::string name;
  std::string source;
  const char* missingWhat;  // "not built yet", "not in the package yet"
  bool present = false;
  std::string partial;  // the staged copy beside its target, once written
};

// The package's files with their sources: the built files from the bin
// folder, the others from the package file's folder.
std::vector<PackageCopy> PlanCopies(const Package& pkg, const std::string& binFolder) {
  std::vector<PackageCopy> copies;
  auto add = [&](const std::string& from, const std::string& name, const char* missingWhat) {
    PackageCopy c;
    c.name = name;
    c.source = from + "/" + name;
    c.missingWhat = missingWhat;
    struct stat st = {};
    c.present = stat(c.source.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    copies.push_back(c);
  };
  for (const std::string& name : pkg.binaries) add(binFolder, name, "not built yet");
  for (const std::string& name : pkg.files) add(pkg.folder, name, "not in the package yet");
  return copies;
}

// Why the planned copies cannot be made, found before anything is
// written: a source that cannot be read, a target that is not a file.
// "" when they can be.
std::string CopyProblem(const std::vector<PackageCopy>& copies, const std::string& toFolder) {
  for (const PackageCopy& c : copies) {
    if (!c.present) continue;
    if (access(c.source.c_str(), R_OK) != 0) return "cannot read " + c.source + ": " + std::strerror(errno);
    std::string target = toFolder + "/" + c.name;
    struct stat st = {};
    if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      return "cannot write " + target + " (a copy of " + c.source + "): something other than a file stands there";
    }
  }
  return "";
}

// Removes the staged copies of an install that stops before they are put
// in place.
void RemoveStaged(std::vector<PackageCopy>* copies) {
  for (PackageCopy& c : *copies) {
    if (c.partial.empty()) continue;
    std::error_code ignored;
    std::filesystem::remove(c.partial, ignored);
    c.partial.clear();
  }
}

// Writes each file present beside its target in the driver folder. The
// copies are written beside the targets and put in place only once every
// one of them is written, so that an install that fails midway (a file
// that cannot be read whole, a full disk) leaves the driver folder as it
// was, and a process that has an old file loaded or mapped (a print, the
// preferences, another install) keeps reading it whole. False, with the
// staged copies removed and a message printed, when one cannot be written.
bool StageCopies(std::vector<PackageCopy>* copies, const std::string& toFolder) {
  for (PackageCopy& c : *copies) {
    if (!c.present) continue;
    std::string target = toFolder + "/" + c.name;
    std::error_code ec;
    std::filesystem::file_time_type time = std::filesystem::last_write_time(c.source, ec);
    if (ec) {
      RemoveStaged(copies);
      Fail("cannot read " + c.source + ": " + ec.message() + "; nothing installed");
      return false;
    }
    std::string partial = target + ".part-" + std::to_string(getpid());
    std::filesystem::copy_file(c.source, partial, std::filesystem::copy_options::overwrite_existing, ec);
    // A copy keeps the source's last-write time, as on Windows, so that
    // installing the same files again leaves caches built from them current.
    if (!ec) std::filesystem::last_write_time(partial, time, ec);
    if (ec) {
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
      RemoveStaged(copies);
      Fail("cannot write " + target + " (a copy of " + c.source + "): " + ec.message() + "; nothing installed");
      return false;
    }
    c.partial = partial;
  }
  return true;
}

// Puts the staged copies in place of their targets and reports each file
// of the package, copied or skipped. False with a message when one cannot
// be put in place (the files named before it are new, the others old).
bool PlaceCopies(std::vector<PackageCopy>* copies, const std::string& toFolder) {
  for (PackageCopy& c : *copies) {
    if (!c.present) {
      std::printf("  %-14s %s: skipped\n", c.name.c_str(), c.missingWhat);
      continue;
    }
    std::string target = toFolder + "/" + c.name;
    std::error_code ec;
    std::filesystem::rename(c.partial, target, ec);
    if (ec) {
      RemoveStaged(copies);
      Fail("cannot write " + target + " (a copy of " + c.source + "): " + ec.message());
      return false;
    }
    c.partial.clear();
    std::printf("  %-14s copied\n", c.name.c_str());
  }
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
  if (hostFolder.empty()) return Fail("cannot create the driver folder " + ToUtf8(folder));
  const std::string buildHint = " (--bin; bash scripts/build.sh demo_programs builds them)";
  std::error_code ec;
  if (!std::filesystem::is_directory(binFolder, ec)) {
    return Fail("--bin " + binFolder + " is not a folder: nothing installed; built files come from the build's bin "
                "folder" + buildHint);
  }
  // Everything is checked before anything is written: an install that
  // cannot put the driver's own files in place, or copies no built file,
  // leaves the world as it was (its driver folder, its driver).
  std::vector<PackageCopy> copies = PlanCopies(pkg, binFolder);
  std::string missing;
  for (const std::u16string* own : {&pkg.driver.driverFile, &pkg.driver.configFile, &pkg.driver.dataFile}) {
    std::string name = ToUtf8(*own);
    auto planned = std::find_if(copies.begin(), copies.end(), [&](const PackageCopy& c) { return c.name == name; });
    bool there = planned != copies.end() ? planned->present
                                         : std::filesystem::is_regular_file(hostFolder + "/" + name, ec);
    if (!there) missing += (missing.empty() ? "" : ", ") + name;
  }
  if (!missing.empty()) {
    return Fail("the driver's own files are not there (" + missing + "): nothing installed; built files come from " +
                binFolder + buildHint + ", the others from " + pkg.folder);
  }
  bool anyBuilt = pkg.binaries.empty();
  for (const PackageCopy& c : copies) anyBuilt = anyBuilt || (c.present && c.source.rfind(binFolder + "/", 0) == 0);
  if (!anyBuilt) return Fail("no built file of the package is in " + binFolder + ": nothing installed" + buildHint);
  std::string problem = CopyProblem(copies, hostFolder);
  if (!problem.empty()) return Fail(problem + "; nothing installed");

  // A copy that fails midway in a fresh world leaves no driver folder the
  // install made.
  hostkit::MadeFolder made = hostkit::NoteFolderToMake(hostFolder);
  if (std::filesystem::create_directories(hostFolder, ec), ec) {
    return Fail("cannot create the driver folder " + ToUtf8(folder) + " (" + hostFolder + "): " + ec.message());
  }
  auto localHelp = pkg.helpFiles.find(GetACP());
  if (localHelp != pkg.helpFiles.end()) pkg.driver.helpFile = localHelp->second;
  std::printf("installing %s into %s\n", ToUtf8(pkg.driver.name).c_str(), ToUtf8(folder).c_str());
  std::vector<std::string> names = pkg.binaries;
  names.insert(names.end(), pkg.files.begin(), pkg.files.end());
  RemoveLeftPartials(hostFolder, names);
  if (!StageCopies(&copies, hostFolder)) {
    hostkit::RemoveIfLeftEmpty(made);
    return 1;
  }
  if (!PlaceCopies(&copies, hostFolder)) return 1;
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
