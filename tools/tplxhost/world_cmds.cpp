// world create and user: the world itself and who works in it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host.h"
#include "output_path.h"
#include "standin/security.h"
#include "standin/world.h"

namespace tplxhost {
namespace {

const char kWorldUsage[] =
    "usage: tplxhost world create\n"
    "Creates the folders and the machine profile of the world named by\n"
    "STANDIN_ROOT (or --root DIR); an existing world is kept as it is.\n";

const char kUserUsage[] =
    "usage: tplxhost user [NAME [--admin]]\n"
    "Makes NAME the world's current user; --admin makes that user an\n"
    "administrator, without it the user is a plain user. Without NAME, shows\n"
    "the current user.\n";

bool IsValidUserName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-';
    if (!ok) return false;
  }
  return name != "." && name != "..";
}

// Whether the world's config.ini at `root` names `name` as the current
// user, an administrator or not as `admin` says: the stand-in keeps the
// values in memory even when it cannot write them.
bool StoredUserIs(const std::string& root, const std::string& name, bool admin) {
  std::ifstream in(root + "/config.ini");
  std::string line;
  bool user = false;
  bool role = false;
  while (std::getline(in, line)) {
    if (line == "user=" + name) user = true;
    if (line == std::string("is_admin=") + (admin ? "1" : "0")) role = true;
  }
  return user && role;
}

// Why the world's config.ini at `root` could not be written: the world's
// own reason where it finds one, or the file's.
std::string ConfigWriteReason(const std::string& root) {
  std::string reason = WorldWriteReason();
  if (!reason.empty()) return reason;
  std::error_code ec;
  std::string path = root + "/config.ini";
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
    return path + " is not a regular file";
  }
  return "the file " + path + " could not be replaced";
}

// The world's config.ini as it was before a change: its bytes when it is
// a regular file, or that there was none; anything else (a folder, a file
// that cannot be read) is left alone.
struct SavedConfig {
  enum Kind { kFile, kNone, kOther } kind = kOther;
  std::string bytes;
};

SavedConfig SaveConfig(const std::string& root) {
  SavedConfig saved;
  std::string path = root + "/config.ini";
  std::error_code ec;
  std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    saved.kind = SavedConfig::kNone;
    return saved;
  }
  if (ec || status.type() != std::filesystem::file_type::regular) return saved;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return saved;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) saved.bytes.append(buffer, n);
  bool read = std::ferror(f) == 0;
  std::fclose(f);
  if (read) saved.kind = SavedConfig::kFile;
  return saved;
}

// Puts the world's config.ini back as SaveConfig found it (removes it when
// there was none); false when that cannot be done.
bool RestoreConfig(const std::string& root, const SavedConfig& saved) {
  std::string path = root + "/config.ini";
  if (saved.kind == SavedConfig::kOther) return false;
  std::error_code ec;
  if (saved.kind == SavedConfig::kNone) {
    std::filesystem::remove(path, ec);
    return !ec;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool written = std::fwrite(saved.bytes.data(), 1, saved.bytes.size(), f) == saved.bytes.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace

std::string WorldFolderReason(const std::string& root) {
  std::string file = hostkit::FileOnTheWay(root);
  if (!file.empty()) return ": " + file + " is a file, not a folder (name a folder for the world, or move the file)";
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (ec) return ": " + ec.message();
  std::string probe = root + "/.probe";
  std::FILE* f = std::fopen(probe.c_str(), "w");
  if (f == nullptr) return ": " + std::string(std::strerror(errno));
  std::fclose(f);
  std::filesystem::remove(probe, ec);
  return "";
}

int RunWorld(Args args) {
  if (TakeFlag(args, "--help")) return Usage(kWorldUsage, true);
  if (args.size() != 1 || args[0] != "create") return Usage(kWorldUsage, false);
  std::string root = standin::CurrentWorldRoot();
  if (!standin::UseWorld(root)) return Fail("cannot create the world at " + root + WorldFolderReason(root));
  std::printf("world ready at %s\n", root.c_str());
  return 0;
}

int RunUser(Args args) {
  if (TakeFlag(args, "--help")) return Usage(kUserUsage, true);
  bool admin = TakeFlag(args, "--admin");
  std::string error;
  if (!NoOptionsLeft(args, &error)) return Fail(error);
  if (args.empty() && !admin) {
    if (!RequireWorld()) return 1;
    std::printf("current user: %s (%s)\n", CurrentUserName().c_str(),
                CurrentUserIsAdmin() ? "administrator" : "plain user");
    return 0;
  }
  if (args.size() != 1) return Usage(kUserUsage, false);
  if (!IsValidUserName(args[0])) return Fail("bad user name '" + args[0] + "': use letters, digits, '.', '_', '-'");
  if (!RequireWorld()) return 1;
  std::string root = standin::CurrentWorldRoot();
  // The world must take the new user's folders and objects before the
  // user is stored: a world that cannot keeps its config.ini as it was.
  std::string reason = WorldWriteReason();
  if (!reason.empty()) return Fail("cannot make " + args[0] + " the current user of the world at " + root + ": " + reason);
  SavedConfig saved = SaveConfig(root);
  standin::SetCurrentUser(args[0], admin);
  if (!StoredUserIs(root, args[0], admin)) {
    return Fail("cannot store the current user in " + root + "/config.ini: " + ConfigWriteReason(root));
  }
  // The new user's profile folders, as the world keeps them for every user.
  if (!standin::UseWorld(root)) {
    reason = WorldWriteReason();
    std::string restored = RestoreConfig(root, saved) ? "" : "; " + root + "/config.ini could not be put back";
    return Fail("cannot create the folders of user " + args[0] + " in the world at " + root +
                (reason.empty() ? "" : ": " + reason) + restored);
  }
  std::printf("current user: %s (%s)\n", args[0].c_str(), admin ? "administrator" : "plain user");
  return 0;
}

}  // namespace tplxhost
