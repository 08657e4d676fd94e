// world create and user: the world itself and who works in it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host.h"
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

// The bytes of the world's config.ini at `root`: false when it has none
// (or it cannot be read).
bool ReadConfig(const std::string& root, std::string* bytes) {
  std::ifstream in(root + "/config.ini", std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Puts the world's config.ini back as ReadConfig found it (removes it when
// there was none); false when the file cannot be written.
bool RestoreConfig(const std::string& root, bool existed, const std::string& bytes) {
  std::string path = root + "/config.ini";
  bool done = true;
  if (!existed) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    done = !ec;
  } else {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    done = static_cast<bool>(out);
  }
  return done;
}

}  // namespace

std::string WorldFolderReason(const std::string& root) {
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
  std::string saved;
  bool hadConfig = ReadConfig(root, &saved);
  standin::SetCurrentUser(args[0], admin);
  if (!StoredUserIs(root, args[0], admin)) {
    return Fail("cannot store the current user in " + root + "/config.ini: " + ConfigWriteReason(root));
  }
  // The new user's profile folders, as the world keeps them for every user.
  if (!standin::UseWorld(root)) {
    reason = WorldWriteReason();
    std::string restored = RestoreConfig(root, hadConfig, saved) ? "" : "; " + root + "/config.ini could not be put back";
    return Fail("cannot create the folders of user " + args[0] + " in the world at " + root +
                (reason.empty() ? "" : ": " + reason) + restored);
  }
  std::printf("current user: %s (%s)\n", args[0].c_str(), admin ? "administrator" : "plain user");
  return 0;
}

}  // namespace tplxhost
