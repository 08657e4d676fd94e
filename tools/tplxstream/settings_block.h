// The settings block (0xF7): the public DEVMODE fields by name and the
// private header that follows them (signatures, sizes, data-block starts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "stream_model.h"

namespace tplxstream {

// Appends a devmode entry and a private-header entry for the settings block
// payload p (n bytes, starting at stream offset offset) to out, with a
// warning where the block is too short for a part or disagrees with its own
// sizes or signatures.
void DecodeSettingsBlock(const uint8_t* p, size_t n, uint64_t offset, std::vector<Entry>& out);

}  // namespace tplxstream
