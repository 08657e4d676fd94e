// A resource module that carries glyph sets (resource type 260) for the
// device-font tests: id 2 with two runs, id 3 with one run, and id 4 whose
// runs claim more handles than it holds.
#include <cstdint>
#include <cstring>
#include <vector>

#include "win/loader.h"

namespace {

// The glyph-set head (cjThis, flAccel, cGlyphsSupported, cRuns), the runs
// {u16 first, u16 count, 4 bytes, 8-byte pointer} and the 32-bit handles.
std::vector<uint8_t> GlyphSet(const std::vector<std::pair<uint16_t, std::vector<uint32_t>>>& runs, uint16_t extra) {
  uint32_t glyphs = 0;
  for (const auto& r : runs) glyphs += static_cast<uint32_t>(r.second.size());
  const uint32_t size = 16 + 16 * static_cast<uint32_t>(runs.size()) + 4 * glyphs;
  std::vector<uint8_t> bytes(size);
  const uint32_t head[4] = {size, 0, glyphs, static_cast<uint32_t>(runs.size())};
  std::memcpy(bytes.data(), head, sizeof head);
  size_t at = 16;
  size_t handleAt = 16 + 16 * runs.size();
  for (const auto& r : runs) {
    const uint16_t run[2] = {r.first, static_cast<uint16_t>(r.second.size() + extra)};
    std::memcpy(bytes.data() + at, run, sizeof run);
    at += 16;
    for (uint32_t h : r.second) {
      std::memcpy(bytes.data() + handleAt, &h, sizeof h);
      handleAt += 4;
    }
  }
  return bytes;
}

const std::vector<uint8_t> kSetTwo = GlyphSet({{0x20, {1, 2, 3}}, {0x8140, {10, 11}}}, 0);
const std::vector<uint8_t> kSetThree = GlyphSet({{0x41, {7, 8}}}, 0);
const std::vector<uint8_t> kSetShort = GlyphSet({{0x41, {7, 8}}}, 1);

const STANDIN_RESOURCE kEntries[] = {
    {MAKEINTRESOURCEW(260), MAKEINTRESOURCEW(2), 0, kSetTwo.data(), static_cast<DWORD>(kSetTwo.size())},
    {MAKEINTRESOURCEW(260), MAKEINTRESOURCEW(3), 0, kSetThree.data(), static_cast<DWORD>(kSetThree.size())},
    {MAKEINTRESOURCEW(260), MAKEINTRESOURCEW(4), 0, kSetShort.data(), static_cast<DWORD>(kSetShort.size())},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const STANDIN_RESOURCE_TABLE StandinResources = {
    STANDIN_RESOURCE_MAGIC, sizeof kEntries / sizeof kEntries[0], kEntries};
