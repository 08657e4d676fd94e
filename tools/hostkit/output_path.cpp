/*
 * Checks output paths before a host program acts, and undoes folders it made. The two Reason
 * functions return a message or "", naming a blocking non-folder through FileOnTheWay.
 * NoteFolderToMake must run before the folders are created, since it records which are missing at
 * that moment; RemoveIfLeftEmpty later climbs back up to that record.
 */
#include "output_path.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace hostkit {
namespace {

// The nearest folder that exists on the way to `path` (the path itself
// when it is one); empty when a file stands in the way or the path
// cannot be made absolute.
std::filesystem::path NearestExistingFolder(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) return {};
  // The first part that exists decides: a folder is returned and a file gives empty. The root has
  // no relative path, which ends the climb.
  while (!p.empty()) {
    if (std::filesystem::exists(p, ec)) return std::filesystem::is_directory(p, ec) ? p : std::filesystem::path();
    if (!p.has_relative_path()) break;
    p = p.parent_path();
  }
  return {};
}

}  // namespace

std::string OutputFileReason(const std::string& option, const std::string& path) {
  std::error_code ec;
  std::filesystem::path file(path);
  if (std::filesystem::is_directory(file, ec)) return option + " " + path + " is a folder: give a file";
  std::filesystem::path parent = std::filesystem::absolute(file, ec).parent_path();
  // An unresolvable path or a parent that is not a folder is explained by the first non-folder on
  // the way (dir/file for dir/file/new.bin), otherwise as a missing folder.
  if (ec || !std::filesystem::is_directory(parent, ec)) {
    std::string blocker = FileOnTheWay(parent.string());
    if (!blocker.empty()) return option + " " + path + ": " + blocker + " is a file, not a folder";
    return option + " " + path + ": the folder " + parent.string() + " does not exist";
  }
  bool exists = std::filesystem::exists(file, ec);
  // An existing file needs write permission itself; a new one needs write and search permission on
  // its folder.
  if (exists ? access(path.c_str(), W_OK) != 0 : access(parent.c_str(), W_OK | X_OK) != 0) {
    return option + " " + path + ": " + (exists ? "the file" : "the folder " + parent.string()) + " cannot be written";
  }
  return "";
}

std::string OutputFolderReason(const std::string& option, const std::string& path, const std::string& what) {
  std::error_code ec;
  std::filesystem::path folder(path);
  if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
    return option + " " + path + " is not a folder: give a folder for " + what;
  }
  std::filesystem::path existing = NearestExistingFolder(folder);
  if (existing.empty()) {
    std::string blocker = FileOnTheWay(path);
    return option + " " + path + ": a file stands in its path where a folder is needed" +
           (blocker.empty() ? "" : " (" + blocker + ")");
  }
  if (access(existing.c_str(), W_OK | X_OK) != 0) {
    return option + " " + path + ": the folder " + existing.string() + " cannot be written";
  }
  return "";
}

std::string FileOnTheWay(const std::string& path) {
  std::error_code ec;
  std::filesystem::path whole = std::filesystem::absolute(path, ec);
  if (ec) return "";
  std::filesystem::path at;
  // Adds one part at a time from the root; a missing part ends the search with "", since nothing
  // below it can exist.
  for (const std::filesystem::path& part : whole) {
    at /= part;
    std::filesystem::file_status status = std::filesystem::status(at, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) return "";
    if (status.type() != std::filesystem::file_type::directory) return at.string();
  }
  return "";
}

MadeFolder NoteFolderToMake(const std::string& path) {
  MadeFolder made;
  made.path = path;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) return made;
  // Climb while the folder is missing: the last missing one is the first
  // that making the path creates.
  while (!p.empty() && !std::filesystem::exists(p, ec) && !ec) {
    made.firstMissing = p.string();
    if (!p.has_relative_path()) break;
    p = p.parent_path();
  }
  return made;
}

void RemoveIfLeftEmpty(const MadeFolder& made) {
  if (made.firstMissing.empty()) return;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(made.path, ec);
  if (ec) return;
  const std::filesystem::path last(made.firstMissing);
  // remove() takes a folder only when it is empty.
  for (;;) {
    // The first folder that is not empty or cannot be removed ends the climb, so a folder that was
    // written into keeps every folder above it.
    if (!std::filesystem::is_directory(p, ec) || !std::filesystem::is_empty(p, ec) ||
        !std::filesystem::remove(p, ec)) {
      return;
    }
    // Stops after the recorded first missing folder, so folders that existed before stay.
    if (p == last || !p.has_relative_path()) return;
    p = p.parent_path();
  }
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  // Cleared so that a stream failure without a system error reads "the write failed" rather than a
  // stale reason.
  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (file) file.close();
  if (file) return true;
  *error = errno != 0 ? std::strerror(errno) : "the write failed";
  return false;
}

}  // namespace hostkit
