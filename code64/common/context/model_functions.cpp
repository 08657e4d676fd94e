// The model-function bit set and the model flags.
#include "context/model_functions.h"

#include <array>
#include <atomic>

#include "context/context.h"

namespace {

constexpr uint32_t kModelFunctionBits = 256;

// Inclusive ranges of set bits.
struct BitRange {
  uint32_t first;
  uint32_t last;
};

// Each pair sets bits first through last, inclusive. For example, {144, 160} sets 17 bits: 144-159
// fill the top half of word 4, and 160 becomes bit 0 of word 5.
constexpr BitRange kSetBits[] = {
    {2, 2},     {4, 4},     {7, 7},     {11, 11},   {14, 14},   {16, 17},   {20, 20},   {22, 22},
    {27, 27},   {128, 128}, {134, 134}, {136, 138}, {141, 141}, {144, 160}, {162, 162}, {177, 177},
    {182, 182}, {184, 186}, {189, 189}, {192, 210}, {225, 225}, {227, 227}, {230, 230}, {232, 234},
    {237, 237}, {240, 244},
};

constexpr std::array<uint32_t, kModelFunctionBits / 32> BuildWords() {
  std::array<uint32_t, kModelFunctionBits / 32> words{};
  for (const BitRange& range : kSetBits) {
    for (uint32_t bit = range.first; bit <= range.last; ++bit) words[bit / 32] |= 1u << (bit % 32);
  }
  return words;
}

constexpr std::array<uint32_t, kModelFunctionBits / 32> kModelFunctionWords = BuildWords();

// Bits that tests force on or off; none in a driver.
std::array<std::atomic<uint32_t>, kModelFunctionBits / 32> gForcedOn{};
std::array<std::atomic<uint32_t>, kModelFunctionBits / 32> gForcedOff{};

}  // namespace

// Bit 14 reads word 0 with mask 1 << 14. Unless a test forced it, the compiled word answers 1,
// because {14, 14} is listed.
int HasModelFunction(uint32_t bit) {
  if (bit >= kModelFunctionBits) return 0;
  uint32_t mask = 1u << (bit % 32);
  if (gForcedOn[bit / 32].load() & mask) return 1;
  if (gForcedOff[bit / 32].load() & mask) return 0;
  return (kModelFunctionWords[bit / 32] >> (bit % 32)) & 1u;
}

// Both forced masks are cleared before one is set, so at most one of them holds the bit. The steps
// are separate atomic operations, so a reader racing this call may briefly get the compiled
// answer.
void OverrideModelFunction(uint32_t bit, int value) {
  if (bit >= kModelFunctionBits) return;
  uint32_t mask = 1u << (bit % 32);
  gForcedOn[bit / 32].fetch_and(~mask);
  gForcedOff[bit / 32].fetch_and(~mask);
  if (value == 1) gForcedOn[bit / 32].fetch_or(mask);
  if (value == 0) gForcedOff[bit / 32].fetch_or(mask);
}

// A zero mask always answers 0.
int HasModelFlag(const SettingsContext* context, uint32_t mask) {
  if (context == nullptr || context->work == nullptr) return 0;
  return (context->work->modelFlags & mask) != 0 ? 1 : 0;
}
