#include "file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <vector>

#include "file_state.h"
#include "paths.h"
#include "standin/files.h"
#include "world.h"

namespace standin {
namespace {

constexpr std::string_view kTempPrefix = "~tmp.";
constexpr int kCreateAttempts = 100;

std::atomic<uint64_t> g_counter{0};
std::atomic<void (*)()> g_replaceHook{nullptr};
std::atomic<void (*)(const std::u16string&)> g_replacePathHook{nullptr};

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Identifies the mount a path lies on: a rename works only within one.
// The mount id where the kernel gives it (two bind mounts of one file
// system share a device number but refuse renames between them), else the
// device number.
bool MountOf(const std::string& path, uint64_t* mount) {
  struct statx stx;
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_MNT_ID, &stx) != 0) return false;
  if (stx.stx_mask & STATX_MNT_ID) {
    *mount = stx.stx_mnt_id;
  } else {
    *mount = (static_cast<uint64_t>(stx.stx_dev_major) << 32) | stx.stx_dev_minor;
  }
  return true;
}

// The folder in which the temporary for `target` is made: the world's
// private folder (created on first use) when a rename from there can reach
// the target, else the target's own folder.
std::string TempFolderFor(const std::string& target) {
  std::string own = FolderOf(target);
  std::string state = WorldRoot() + "/state";
  std::string hidden = state + "/tmp";
  uint64_t hiddenMount = 0;
  uint64_t ownMount = 0;
  if (!MountOf(hidden, &hiddenMount)) {
    mkdir(state.c_str(), 0777);
    mkdir(hidden.c_str(), 0777);
    if (!MountOf(hidden, &hiddenMount)) return own;
  }
  if (!MountOf(own, &ownMount) || ownMount != hiddenMount) return own;
  return hidden;
}

// The writer's process id of a temporary's name "~tmp.<pid>.<n>", or 0
// when the name is not one of ours.
pid_t WriterOf(std::string_view name) {
  if (name.substr(0, kTempPrefix.size()) != kTempPrefix) return 0;
  name.remove_prefix(kTempPrefix.size());
  size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return 0;
  pid_t pid = 0;
  auto r = std::from_chars(name.data(), name.data() + dot, pid);
  if (r.ec != std::errc() || r.ptr != name.data() + dot || pid <= 0) return 0;
  uint64_t n = 0;
  r = std::from_chars(name.data() + dot + 1, name.data() + name.size(), n);
  if (r.ec != std::errc() || r.ptr != name.data() + name.size()) return 0;
  return pid;
}

bool ProcessIsGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the temporaries in a folder whose writers are gone. The flock
// check keeps a temporary of a live writer that the process id test alone
// would misjudge (a writer in another process id namespace).
void RemoveDeadTemporaries(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent* e = readdir(dir)) {
    pid_t writer = WriterOf(e->d_name);
    if (writer == 0 || writer == getpid() || !ProcessIsGone(writer)) continue;
    std::string path = folder + "/" + e->d_name;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}

}  // namespace

bool BeginReplacement(const std::string& target, Replacement* out) {
  std::string folder = TempFolderFor(target);
  RemoveDeadTemporaries(folder);
  std::string prefix = folder + "/" + std::string(kTempPrefix) + std::to_string(getpid()) + ".";
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    std::string path = prefix + std::to_string(g_counter++);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // A cleaner that took this writer for gone locked it first: it is
      // being removed, so another name is tried.
      unlink(path.c_str());
      close(fd);
      continue;
    }
    out->fd = fd;
    out->path = std::move(path);
    return true;
  }
  errno = EEXIST;
  return false;
}

void RunReplaceHooks(const std::string& target, const std::u16string* windowsPath) {
  if (void (*hook)() = g_replaceHook.load()) hook();
  if (void (*pathHook)(const std::u16string&) = g_replacePathHook.load()) {
    pathHook(windowsPath != nullptr ? *windowsPath : HostToWindowsPath(target));
  }
}

bool CommitReplacement(Replacement* r, const std::string& target) {
  RunReplaceHooks(target, nullptr);
  // The new contents are the same file to the user: its security moves to
  // the new file object.
  struct stat old;
  bool hadOld = lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  std::vector<uint8_t> security;
  if (hadOld) security = LoadObjectSecurity(old);
  // So does its mode: the user's rights on the file stay what they were.
  mode_t mode = hadOld ? old.st_mode & 07777 : 0;
  if (hadOld && (r->fd >= 0 ? fchmod(r->fd, mode) : chmod(r->path.c_str(), mode)) != 0) {
    int error = errno;
    AbandonReplacement(r);
    errno = error;
    return false;
  }
  if (rename(r->path.c_str(), target.c_str()) != 0) {
    int error = errno;
    AbandonReplacement(r);
    errno = error;
    return false;
  }
  struct stat created;
  bool known = r->fd >= 0 ? fstat(r->fd, &created) == 0 : lstat(target.c_str(), &created) == 0;
  if (!security.empty() && known) StoreObjectSecurity(created, security);
  if (hadOld && old.st_nlink <= 1) ForgetObjectSecurity(old);
  if (r->fd >= 0) flock(r->fd, LOCK_UN);
  return true;
}

void AbandonReplacement(Replacement* r) {
  if (!r->path.empty()) unlink(r->path.c_str());
  if (r->fd >= 0) close(r->fd);
  r->fd = -1;
  r->path.clear();
}

void SetReplaceHook(void (*hook)()) { g_replaceHook.store(hook); }

void SetReplacePathHook(void (*hook)(const std::u16string& windowsPath)) { g_replacePathHook.store(hook); }

}  // namespace standin
