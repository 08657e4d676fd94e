// The caller's DEVMODE a DEVMODE fuzz target hands to the code under test:
// the input laid over a valid DEVMODE of the printer's, in a buffer of
// exactly the input's size (at least the header up to dmFields), with
// dmSize and dmDriverExtra cut to what the buffer holds, so that a read
// past the stated sizes is the sanitizers' to report.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "items/byte_fields.h"
#include "items/settings_image.h"
#include "win/spool.h"

namespace fuzzdevmode {

constexpr size_t kHeaderEnd = offsetof(DEVMODEW, dmFields);

// The shaped DEVMODE of DATA over OWN, owned by the caller.
inline std::unique_ptr<uint8_t[]> CallerDevmode(const std::vector<uint8_t>& own, const uint8_t* data, size_t size) {
  size_t bytes = std::max(size, kHeaderEnd);
  std::unique_ptr<uint8_t[]> in(new uint8_t[bytes]());
  std::memcpy(in.get(), own.data(), std::min(bytes, own.size()));
  for (size_t i = 0; i < size; ++i) in[i] = static_cast<uint8_t>((i < own.size() ? own[i] : 0) ^ data[i]);
  size_t dmSize = std::min<size_t>(LoadU16(in.get(), kDmSizeOffset), size);
  size_t extra = std::min<size_t>(LoadU16(in.get(), kDmDriverExtraOffset), size - dmSize);
  StoreU16(in.get(), kDmSizeOffset, static_cast<uint16_t>(dmSize));
  StoreU16(in.get(), kDmDriverExtraOffset, static_cast<uint16_t>(extra));
  return in;
}

}  // namespace fuzzdevmode
