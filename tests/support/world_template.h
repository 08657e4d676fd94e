// A template of the sample printer's world, made once per test program and
// copied into a test's fresh world in place of installing the printer and
// compiling its description again in every test process.
//
// The template is made by a child process on a world of its own (so that
// nothing the test process has set or loaded reaches it): the sample data
// file copied, the driver and printer added, the description compiled and
// its cache written. It is kept beside the test program, in a folder named
// by the program's and the data file's size and time, so that a rebuild
// or a changed data file makes a new one. Programs running side by side
// take turns on a lock file while it is made. Copies keep the files'
// times, so that the copied cache is current for the copied data file,
// and their security records.
// Whenever something fails, the caller installs from scratch as before.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "standin/world.h"

namespace worldtemplate {

namespace fs = std::filesystem;

// "size-seconds.nanoseconds" of a file, or "" when it cannot be read.
inline std::string FileStamp(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "";
  return std::to_string(st.st_size) + "-" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

// The name of a file's security record in a world: "<device>-<inode>" in
// hexadecimal, under state/security.
inline std::string SecurityRecordName(const fs::path& file) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return "";
  char name[48];
  std::snprintf(name, sizeof name, "%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  return name;
}

// Copies the world under `from` into the world `to`, keeping file times,
// without replacing any file that `to` already holds. The world's state
// folder is kept by file identity, not by name: the locks are left out
// (they are made on use) and each security record moves to the copy of
// its file. Returns false on an error.
inline bool CopyWorld(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to / "state" / "security", ec);
  if (ec) return false;
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    fs::path relative = fs::relative(it->path(), from, ec);
    if (ec) return false;
    if (*relative.begin() == "state") {
      it.disable_recursion_pending();
      continue;
    }
    fs::path target = to / relative;
    if (it->is_directory(ec)) {
      fs::create_directories(target, ec);
    } else if (!fs::exists(target, ec)) {
      fs::copy_file(it->path(), target, ec);
      if (!ec) fs::last_write_time(target, it->last_write_time(ec), ec);
      fs::path record = from / "state" / "security" / SecurityRecordName(it->path());
      if (!ec && fs::is_regular_file(record, ec)) {
        fs::copy_file(record, to / "state" / "security" / SecurityRecordName(target),
                      fs::copy_options::overwrite_existing, ec);
      }
    }
    if (ec) return false;
  }
  return !ec;
}

// The template folder of this test program for `name`, made with `make`
// (which works on the current world and returns whether it succeeded) in
// a child process when missing; "" when it cannot be had. `inputs` are
// files whose change must make a new template.
inline std::string TemplateFolder(const std::string& name, const std::vector<std::string>& inputs,
                                  const std::function<bool()>& make) {
  std::error_code ec;
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  std::string key = FileStamp(program.string());
  for (const std::string& input : inputs) key += "_" + FileStamp(input);
  if (key.find("__") != std::string::npos || key.front() == '_') return "";
  fs::path folder = program.parent_path() / "test-worlds" / (program.filename().string() + "-" + name);
  fs::path ready = folder / key;
  if (fs::is_directory(ready, ec)) return ready.string();
  fs::create_directories(folder, ec);
  if (ec) return "";
  int lock = open((folder / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lock < 0) return "";
  std::string result;
  if (flock(lock, LOCK_EX) == 0) {
    if (fs::is_directory(ready, ec)) {
      result = ready.string();
    } else {
      // Templates of earlier builds go; the new one is made aside and
      // renamed into place, so that a reader never sees half of it.
      for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().filename() != "lock") fs::remove_all(entry.path(), ec);
      }
      fs::path making = folder / ("making-" + std::to_string(getpid()));
      pid_t child = fork();
      if (child == 0) {
        bool made = standin::UseWorld(making.string()) && make();
        _exit(made ? 0 : 1);
      }
      int status = 0;
      if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
          rename(making.c_str(), ready.c_str()) == 0) {
        result = ready.string();
      } else {
        fs::remove_all(making, ec);
      }
    }
    flock(lock, LOCK_UN);
  }
  close(lock);
  return result;
}

}  // namespace worldtemplate
