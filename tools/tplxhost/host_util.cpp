#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "host.h"
#include "output_path.h"
#include "world_choice.h"
#include "standin/core.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "win/kernel.h"
#include "win/strings.h"

namespace tplxhost {

int Fail(const std::string& message) {
  std::fprintf(stderr, "tplxhost: %s\n", hostkit::ShownText(message).c_str());
  return 1;
}

int Usage(const char* text, bool asked) {
  std::fputs(text, asked ? stdout : stderr);
  return asked ? 0 : 1;
}

bool TakeOption(Args& args, const std::string& name, std::string* value, std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != name) continue;
    if (i + 1 >= args.size()) {
      *error = "option " + name + " needs a value";
      args.erase(args.begin() + static_cast<long>(i));
      return false;
    }
    *value = args[i + 1];
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    // An empty value ("") names no file, folder, printer or number: taken
    // as absent, it would quietly drop what the option asks for.
    if (value->empty()) {
      *error = "option " + name + " needs a value, not an empty one";
      return false;
    }
    return true;
  }
  return false;
}

bool TakeFlag(Args& args, const std::string& name) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      args.erase(args.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

bool NoOptionsLeft(const Args& args, std::string* error) {
  for (const std::string& a : args) {
    if (a.size() > 2 && a[0] == '-' && a[1] == '-') {
      *error = "unknown option " + a;
      return false;
    }
  }
  return true;
}

std::u16string ToUtf16(const std::string& s) {
  if (s.empty()) return u"";
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n > 0 ? n : 0), u'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

std::string ToUtf8(const std::u16string& s) { return standin::Utf16ToUtf8(s); }

std::string ErrorText(DWORD error) {
  static const struct {
    DWORD code;
    const char* name;
  } kNames[] = {
      {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND"},
      {ERROR_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND"},
      {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED"},
      {ERROR_INVALID_HANDLE, "ERROR_INVALID_HANDLE"},
      {ERROR_FILE_EXISTS, "ERROR_FILE_EXISTS"},
      {ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER"},
      {ERROR_INSUFFICIENT_BUFFER, "ERROR_INSUFFICIENT_BUFFER"},
      {ERROR_MOD_NOT_FOUND, "ERROR_MOD_NOT_FOUND"},
      {ERROR_PROC_NOT_FOUND, "ERROR_PROC_NOT_FOUND"},
      {ERROR_MORE_DATA, "ERROR_MORE_DATA"},
      {ERROR_BADDB, "ERROR_BADDB"},
      {ERROR_CANTWRITE, "ERROR_CANTWRITE"},
      {ERROR_UNKNOWN_PRINTER_DRIVER, "ERROR_UNKNOWN_PRINTER_DRIVER"},
      {ERROR_INVALID_PRINTER_NAME, "ERROR_INVALID_PRINTER_NAME"},
      {ERROR_PRINTER_ALREADY_EXISTS, "ERROR_PRINTER_ALREADY_EXISTS"},
      {ERROR_INVALID_ENVIRONMENT, "ERROR_INVALID_ENVIRONMENT"},
      {ERROR_INVALID_FORM_NAME, "ERROR_INVALID_FORM_NAME"},
      {ERROR_PRINTER_DRIVER_IN_USE, "ERROR_PRINTER_DRIVER_IN_USE"},
  };
  for (const auto& n : kNames) {
    if (n.code == error) return std::string(n.name) + " (" + std::to_string(error) + ")";
  }
  return "error " + std::to_string(error);
}

namespace {

// Why the spooler's store of the world cannot be written: its lock file
// (or folder) cannot be created; "" when both can.
std::string StoreWriteReason() {
  std::string spool = standin::CurrentWorldRoot() + "/spool";
  std::error_code ec;
  std::filesystem::create_directories(spool, ec);
  if (ec) return "cannot create the folder " + spool + ": " + ec.message();
  std::string lock = spool + "/.lock";
  int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return "cannot create the lock file " + lock + ": " + std::strerror(errno);
  close(fd);
  return "";
}

// Lock files of the stand-in (the named objects' guard, the stores'
// locks), which every process of the world opens for writing.
bool IsLockFile(const std::string& name) {
  return name == ".guard" || (name.size() >= 5 && name.compare(name.size() - 5, 5, ".lock") == 0);
}

// Why `folder` of the world cannot be written: a file cannot be created in
// it, or one of its lock files cannot be opened for writing; "" when both
// can.
std::string FolderWriteReason(const std::filesystem::path& folder) {
  std::string probe = (folder / ".tplxhost-probe").string();
  int fd = open(probe.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno != EEXIST) return "cannot create a file in the folder " + folder.string() + ": " + std::strerror(errno);
  if (fd >= 0) {
    close(fd);
    unlink(probe.c_str());
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (!IsLockFile(name)) continue;
    int lock = open(entry.path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock < 0) return "cannot create the lock file " + entry.path().string() + ": " + std::strerror(errno);
    close(lock);
  }
  return "";
}

// The deepest folders of the world the walk looks into, and the most it
// looks at, so that a large world costs a bounded walk.
constexpr int kWorldWalkDepth = 4;
constexpr int kWorldWalkFolders = 400;

}  // namespace

std::string WorldWriteReason() {
  std::filesystem::path root = standin::CurrentWorldRoot();
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return "";
  std::vector<std::pair<std::filesystem::path, int>> folders = {{root, 0}};
  for (size_t i = 0; i < folders.size() && i < static_cast<size_t>(kWorldWalkFolders); ++i) {
    auto [folder, depth] = folders[i];
    std::string reason = FolderWriteReason(folder);
    if (!reason.empty()) return reason;
    if (depth >= kWorldWalkDepth) continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (entry.is_directory(ec) && !entry.is_symlink(ec) && !IsLockFile(entry.path().filename().string()))
        folders.push_back({entry.path(), depth + 1});
    }
  }
  return "";
}

std::string FailureText(DWORD error) {
  std::string text = ErrorText(error);
  if (error == ERROR_CANTWRITE || error == ERROR_PATH_NOT_FOUND) {
    std::string reason = error == ERROR_CANTWRITE ? StoreWriteReason() : "";
    if (reason.empty()) reason = WorldWriteReason();
    if (!reason.empty()) text += "; " + reason;
  } else if (error == ERROR_ACCESS_DENIED) {
    // A world this process cannot write refuses even a reading (the
    // stand-in keeps its files' share modes in the world), whoever the
    // current user is: that comes first.
    std::string reason = WorldWriteReason();
    if (!reason.empty()) {
      text += "; " + reason;
    } else if (!CurrentUserIsAdmin()) {
      std::string user = CurrentUserName();
      text += "; the current user '" + user + "' is not an administrator (make it one with 'tplxhost user " + user +
              " --admin')";
    }
  }
  return text;
}

std::string CurrentUserName() {
  WCHAR name[257] = {};
  DWORD size = 257;
  if (!GetUserNameW(name, &size)) return "(unknown)";
  return ToUtf8(name);
}

bool CurrentUserIsAdmin() {
  std::string value = standin::GetProfileValue("is_admin");
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value == "1" || value == "true" || value == "yes" || value == "on";
}

bool UseDefaultWorld() {
  const char* env = std::getenv("STANDIN_ROOT");
  if (env != nullptr && *env != 0) return true;
  // The world is named before the stand-in first reads STANDIN_ROOT, and
  // created only by the commands that create one.
  std::string tree = hostkit::DefaultSourceTreeWorld();
  if (!tree.empty() && setenv("STANDIN_ROOT", tree.c_str(), 1) != 0) {
    Fail("cannot name the world at " + tree + ": " + std::strerror(errno));
    return false;
  }
  std::fprintf(stderr, "tplxhost: STANDIN_ROOT is not set: working on the world at %s%s\n",
               standin::CurrentWorldRoot().c_str(), tree.empty() ? "" : " (the source tree's)");
  return true;
}

void PrintDriverCallNotes() {
  for (const std::string& note : standin::TakeDriverCallNotes()) std::printf("  note: %s\n", note.c_str());
}

bool RequireWorld() {
  std::string root = standin::CurrentWorldRoot();
  std::error_code ec;
  if (std::filesystem::is_directory(root + "/spool", ec)) return true;
  std::string file = hostkit::FileOnTheWay(root);
  if (!file.empty()) {
    Fail("no world at " + root + ": " + file + " is a file, not a folder (STANDIN_ROOT or --root names the " +
         "world's folder)");
    return false;
  }
  Fail("no world at " + root + ": run 'tplxhost world create' first (STANDIN_ROOT or --root names the world)");
  return false;
}

std::string ProgramFolder() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

std::string DefaultPackagePath() { return std::string(TPLX_DATA_DIR) + "/package.ini"; }

}  // namespace tplxhost
