/*
 * Switches the process to a world root folder. UseWorld creates the folders first and returns
 * false before the root or STANDIN_ROOT is set if that fails. TempWorld records the current root,
 * makes and uses a fresh temporary folder, and on destruction restores the old root and variable,
 * then deletes the folder unless STANDIN_KEEP_WORLD is set.
 */
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "paths.h"
#include "standin/world.h"
#include "world.h"

namespace standin {

bool UseWorld(const std::string& root) {
  if (!CreateWorldFolders(root)) return false;
  SetWorldRoot(root);
  setenv("STANDIN_ROOT", root.c_str(), 1);
  return true;
}

std::string CurrentWorldRoot() { return WorldRoot(); }

void SetProfileValue(const std::string& key, const std::string& value) { ProfileSet(key.c_str(), value); }

std::string GetProfileValue(const std::string& key, const std::string& dflt) { return ProfileString(key.c_str(), dflt); }

std::string HostPathOf(const std::u16string& windowsPath) {
  std::string host;
  if (!MapPath(windowsPath, &host)) return "";
  return host;
}

TempWorld::TempWorld() {
  previous_ = WorldRoot();
  std::string base = std::filesystem::temp_directory_path().string() + "/tplx-world-XXXXXX";
  // mkdtemp fills in the trailing XXXXXX inside the string's own buffer; on failure root_ stays
  // empty, so the current world is kept and the destructor deletes nothing.
  char* made = mkdtemp(base.data());
  root_ = made != nullptr ? std::string(made) : std::string();
  if (!root_.empty()) UseWorld(root_);
}

TempWorld::~TempWorld() {
  SetWorldRoot(previous_);
  setenv("STANDIN_ROOT", previous_.c_str(), 1);
  if (!root_.empty() && std::getenv("STANDIN_KEEP_WORLD") == nullptr) {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
}

}  // namespace standin
