// Which world a host program works on when neither STANDIN_ROOT nor an
// option names one: inside a source tree of this project, the tree's own
// world/ (the one scripts/demo.sh makes), so that every command run from
// a clone meets the world the README's commands made.
#pragma once

#include <string>

namespace hostkit {

// The world/ folder of the nearest source tree at or above `folder`, or
// "" when `folder` lies in none. A source tree is a folder that holds
// scripts/demo.sh and CMakeLists.txt.
std::string SourceTreeWorld(const std::string& folder);

// The world/ of the source tree around the current folder, when
// STANDIN_ROOT is unset or empty; "" otherwise.
std::string DefaultSourceTreeWorld();

}  // namespace hostkit
