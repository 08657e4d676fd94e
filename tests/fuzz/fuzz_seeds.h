// Seeds a fuzz target derives from the tree (a compiled block, a DEVMODE,
// a saved settings file) are written into the folder that the environment
// variable TPLX_FUZZ_WRITE_SEEDS names, when it is set, so that the seed
// folders of tests/fuzz/corpus can be made again:
//   TPLX_FUZZ_WRITE_SEEDS=tests/fuzz/corpus/bcs_load_fuzz build/bin/bcs_load_fuzz 0 tests/fuzz/corpus/bcs_load_fuzz
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fuzzseeds {

inline bool Writing() { return std::getenv("TPLX_FUZZ_WRITE_SEEDS") != nullptr; }

inline void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  const char* folder = std::getenv("TPLX_FUZZ_WRITE_SEEDS");
  if (folder == nullptr) return;
  std::filesystem::create_directories(folder);
  std::ofstream(std::filesystem::path(folder) / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void Write(const std::string& name, const std::string& text) {
  Write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace fuzzseeds
