// The runner of a fuzz target built without libFuzzer (the g++ build, and
// CI's clang build without TPLX_FUZZ): every file of the seed folders
// given, then a bounded number of seeded mutations of them (byte flips,
// cuts, splices of two seeds, repeated and inserted chunks, boundary
// values), each handed to the target's LLVMFuzzerTestOneInput. Under the
// sanitizers any read outside a buffer, leak or undefined behaviour ends
// the run.
//   TARGET ROUNDS SEED_FOLDER...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using Input = std::vector<uint8_t>;

std::vector<Input> ReadSeeds(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 2; i < argc; ++i) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(argv[i], error)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  // The same order on every machine, so that the mutations are too.
  std::sort(files.begin(), files.end());
  std::vector<Input> seeds;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

void Run(const Input& input) {
  // A copy of exactly the input's bytes, so that a read past them is seen.
  auto* copy = static_cast<uint8_t*>(std::malloc(input.size() > 0 ? input.size() : 1));
  if (!input.empty()) std::copy(input.begin(), input.end(), copy);
  LLVMFuzzerTestOneInput(copy, input.size());
  std::free(copy);
}

Input Mutate(const std::vector<Input>& seeds, std::mt19937& random) {
  Input text = seeds[random() % seeds.size()];
  auto at = [&](size_t size) { return static_cast<size_t>(random() % (size + 1)); };
  int steps = 1 + static_cast<int>(random() % 3);
  for (int step = 0; step < steps; ++step) {
    switch (random() % 6) {
      case 0:
        for (int flips = 1 + static_cast<int>(random() % 8); flips > 0 && !text.empty(); --flips) {
          text[random() % text.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        }
        break;
      case 1: text.resize(at(text.size())); break;
      case 2: {
        const Input& other = seeds[random() % seeds.size()];
        size_t from = at(other.size());
        text.resize(at(text.size()));
        text.insert(text.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
        break;
      }
      case 3: {
        // A chunk of the input repeated: long lines, deep nesting.
        if (text.empty()) break;
        size_t from = random() % text.size();
        size_t length = 1 + random() % std::min<size_t>(64, text.size() - from);
        Input chunk(text.begin() + static_cast<std::ptrdiff_t>(from),
                    text.begin() + static_cast<std::ptrdiff_t>(from + length));
        size_t times = 1 + random() % 64;
        size_t where = at(text.size());
        for (size_t i = 0; i < times; ++i) text.insert(text.begin() + static_cast<std::ptrdiff_t>(where), chunk.begin(), chunk.end());
        break;
      }
      case 4: {
        // A boundary value over four bytes.
        static const uint32_t kValues[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
        if (text.size() < 4) break;
        uint32_t value = kValues[random() % (sizeof kValues / sizeof kValues[0])];
        size_t where = random() % (text.size() - 3);
        for (int i = 0; i < 4; ++i) text[where + i] = static_cast<uint8_t>(value >> (8 * i));
        break;
      }
      default: {
        Input bytes(1 + random() % 16);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(at(text.size())), bytes.begin(), bytes.end());
        break;
      }
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ROUNDS SEED_FOLDER...\n", argv[0]);
    return 2;
  }
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  int rounds = std::atoi(argv[1]);
  std::vector<Input> seeds = ReadSeeds(argc, argv);
  if (seeds.empty()) {
    std::fprintf(stderr, "%s: no seeds\n", argv[0]);
    return 2;
  }
  for (const Input& seed : seeds) Run(seed);
  Run({});
  std::mt19937 random(26);
  for (int round = 0; round < rounds; ++round) Run(Mutate(seeds, random));
  std::printf("%s: %zu seeds and %d mutations\n", argv[0], seeds.size(), rounds);
  return 0;
}
