// Little-endian fields at byte offsets of the system's fixed-layout
// records (the settings image, the compiled description), read and written
// through memcpy so that no record is ever reached through a cast.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Host order is the records' order; a big-endian host would need swaps here.
static_assert(std::endian::native == std::endian::little);

inline uint8_t LoadU8(const uint8_t* rec, size_t off) { return rec[off]; }
inline void StoreU8(uint8_t* rec, size_t off, uint8_t v) { rec[off] = v; }
inline uint16_t LoadU16(const uint8_t* rec, size_t off) {
  uint16_t v;
  std::memcpy(&v, rec + off, sizeof v);
  return v;
}
inline int16_t LoadI16(const uint8_t* rec, size_t off) { return static_cast<int16_t>(LoadU16(rec, off)); }
inline uint32_t LoadU32(const uint8_t* rec, size_t off) {
  uint32_t v;
  std::memcpy(&v, rec + off, sizeof v);
  return v;
}
inline int32_t LoadI32(const uint8_t* rec, size_t off) { return static_cast<int32_t>(LoadU32(rec, off)); }
inline uint64_t LoadU64(const uint8_t* rec, size_t off) {
  uint64_t v;
  std::memcpy(&v, rec + off, sizeof v);
  return v;
}
inline int64_t LoadI64(const uint8_t* rec, size_t off) { return static_cast<int64_t>(LoadU64(rec, off)); }
inline void StoreU16(uint8_t* rec, size_t off, uint16_t v) { std::memcpy(rec + off, &v, sizeof v); }
inline void StoreI16(uint8_t* rec, size_t off, int16_t v) { StoreU16(rec, off, static_cast<uint16_t>(v)); }
inline void StoreU32(uint8_t* rec, size_t off, uint32_t v) { std::memcpy(rec + off, &v, sizeof v); }
inline void StoreI32(uint8_t* rec, size_t off, int32_t v) { StoreU32(rec, off, static_cast<uint32_t>(v)); }
inline void StoreU64(uint8_t* rec, size_t off, uint64_t v) { std::memcpy(rec + off, &v, sizeof v); }
inline void StoreI64(uint8_t* rec, size_t off, int64_t v) { StoreU64(rec, off, static_cast<uint64_t>(v)); }
