// The sample printer "TPLX Sample" set up on a test's world by tplxhost, as
// a person sets it up: an administrator, the sample model's package
// installed from data/, the printer added.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/host_process.h"

namespace samplehost {

// Makes the world's machine a Japanese one (ANSI code page 932, user
// language Japanese); set before the package is installed. For a
// fixture's SetUp: a failure here is fatal to the test.
inline void MakeJapaneseMachine(const std::string& root) {
  std::ofstream config(root + "/config.ini", std::ios::trunc);
  config << "[machine]\nacp=932\nlcid=1041\n";
  config.close();
  ASSERT_TRUE(config) << root;
}

// For a fixture's SetUp: a failure here is fatal to the test. `package`
// names another package file to install in place of the sample's.
inline void AddSamplePrinter(const std::string& root,
                             const std::string& package = std::string(TPLX_SOURCE_DIR) + "/data/package.ini") {
  auto host = [&](const std::vector<std::string>& args) {
    return hostprocess::RunProgram("tplxhost", "--root", root, args);
  };
  ASSERT_EQ(host({"user", "admin", "--admin"}).status, 0);
  hostprocess::Outcome install = host({"install", "--package", package});
  ASSERT_EQ(install.status, 0) << install.output;
  hostprocess::Outcome add = host({"printer", "add", "TPLX Sample"});
  ASSERT_EQ(add.status, 0) << add.output;
}

}  // namespace samplehost
