/*
 * Gives a host program's default world: from a folder it climbs toward the root until one folder
 * holds both scripts/demo.sh and CMakeLists.txt, then returns that folder's world/. A non-empty
 * STANDIN_ROOT suppresses this and yields "".
 */
#include "world_choice.h"

#include <cstdlib>
#include <filesystem>

namespace hostkit {

std::string SourceTreeWorld(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path at = std::filesystem::absolute(folder, ec);
  if (ec) return "";
  for (;;) {
    if (std::filesystem::is_regular_file(at / "scripts" / "demo.sh", ec) &&
        std::filesystem::is_regular_file(at / "CMakeLists.txt", ec)) {
      return (at / "world").string();
    }
    // At a root, parent_path() equals the path itself, so this check ends the climb.
    if (!at.has_parent_path() || at.parent_path() == at) return "";
    at = at.parent_path();
  }
}

std::string DefaultSourceTreeWorld() {
  const char* env = std::getenv("STANDIN_ROOT");
  if (env != nullptr && *env != 0) return "";
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? std::string() : SourceTreeWorld(here.string());
}

}  // namespace hostkit
