// Little-endian fields at byte offsets of the print stream's blocks and
// records, read through memcpy; the inspector's own copy, kept apart from
// the driver's writers so that each checks the other.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tplxstream {

static_assert(std::endian::native == std::endian::little);

inline uint8_t GetU8(const uint8_t* p, size_t off) { return p[off]; }
inline uint16_t GetU16(const uint8_t* p, size_t off) {
  uint16_t v;
  std::memcpy(&v, p + off, sizeof v);
  return v;
}
inline int16_t GetI16(const uint8_t* p, size_t off) { return static_cast<int16_t>(GetU16(p, off)); }
inline uint32_t GetU32(const uint8_t* p, size_t off) {
  uint32_t v;
  std::memcpy(&v, p + off, sizeof v);
  return v;
}
inline int32_t GetI32(const uint8_t* p, size_t off) { return static_cast<int32_t>(GetU32(p, off)); }

}  // namespace tplxstream
