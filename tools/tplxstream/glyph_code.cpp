// Glyph code decoder. A token is a header byte (bit 7: run, bits 3-6: zero
// bytes before the data, bits 0-2: length code), extension bytes for a zero
// count of 15 and for a length code of 7 (each adds its value; 255 asks for
// another), then one byte repeated length + 2 times (run) or length + 1
// literal bytes.
#include "glyph_code.h"

#include <cstring>

namespace tplxstream {

namespace {

constexpr uint8_t kRunBit = 0x80;
constexpr unsigned kZeroShift = 3;
constexpr unsigned kZeroMask = 0x0F;
constexpr unsigned kLengthMask = 0x07;
constexpr unsigned kZeroExtended = 15;
constexpr unsigned kLengthExtended = 7;
constexpr uint8_t kExtensionGoesOn = 255;

// Adds the extension bytes at *pos to *value; false when the code ends
// inside the extension.
bool ReadExtension(const uint8_t* code, size_t size, size_t* pos, size_t* value) {
  for (;;) {
    if (*pos >= size) return false;
    const uint8_t b = code[(*pos)++];
    *value += b;
    if (b != kExtensionGoesOn) return true;
  }
}

bool Fail(std::string* error, const char* what, size_t at) {
  if (error != nullptr) *error = std::string(what) + " at code byte " + std::to_string(at);
  return false;
}

}  // namespace

bool DecodeGlyphCode(const uint8_t* code, size_t code_size, uint8_t* out, size_t out_size, std::string* error) {
  if (out_size > 0) std::memset(out, 0, out_size);
  size_t pos = 0;
  size_t written = 0;
  while (pos < code_size) {
    const size_t token = pos;
    const uint8_t header = code[pos++];
    size_t zeros = (header >> kZeroShift) & kZeroMask;
    size_t length = header & kLengthMask;
    if (zeros == kZeroExtended && !ReadExtension(code, code_size, &pos, &zeros)) {
      return Fail(error, "zero count cut short", token);
    }
    if (length == kLengthExtended && !ReadExtension(code, code_size, &pos, &length)) {
      return Fail(error, "length cut short", token);
    }
    const bool run = (header & kRunBit) != 0;
    const size_t count = run ? length + 2 : length + 1;
    const size_t data = run ? 1 : count;
    if (code_size - pos < data) return Fail(error, "token data cut short", token);
    if (zeros > out_size - written || count > out_size - written - zeros) {
      return Fail(error, "token runs past the bitmap", token);
    }
    written += zeros;  // the bitmap is already zero there
    if (run) {
      std::memset(out + written, code[pos], count);
    } else {
      std::memcpy(out + written, code + pos, count);
    }
    written += count;
    pos += data;
  }
  return true;
}

}  // namespace tplxstream
