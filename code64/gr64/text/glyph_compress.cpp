// The glyph code's encoder: zero skips, runs and literal bytes.
#include "gr64/text/glyph_compress.h"

namespace {

constexpr uint8_t kRunBit = 0x80;
constexpr int kZeroShift = 3;
constexpr uint32_t kZeroExtended = 15;
constexpr uint32_t kLengthExtended = 7;
constexpr uint8_t kExtensionGoesOn = 255;
// A run needs its byte and at least two copies behind it.
constexpr uint32_t kShortestRun = 3;

// Appends bytes to the output, remembering when one did not fit.
struct CodeWriter {
  BYTE* out;
  uint32_t size;
  uint32_t used;
  bool full;
  void Put(BYTE b) {
    if (used >= size) {
      full = true;
      return;
    }
    out[used++] = b;
  }
  // The part of a count above its field's largest value, as bytes of 255
  // and a last byte below 255.
  void PutExtension(uint32_t value) {
    for (; value >= kExtensionGoesOn && !full; value -= kExtensionGoesOn) Put(kExtensionGoesOn);
    Put(static_cast<BYTE>(value));
  }
};

// The number of bytes from `at` equal to source[at].
uint32_t EqualRun(const BYTE* source, uint32_t length, uint32_t at) {
  uint32_t end = at + 1;
  while (end < length && source[end] == source[at]) ++end;
  return end - at;
}

// True when a literal token must end before `at`: a zero byte, four equal
// bytes, or three equal bytes followed by a zero byte.
bool EndsLiteral(const BYTE* source, uint32_t length, uint32_t at) {
  if (source[at] == 0) return true;
  if (length - at < kShortestRun || source[at + 1] != source[at] || source[at + 2] != source[at]) return false;
  if (length - at == kShortestRun) return false;
  return source[at + 3] == source[at] || source[at + 3] == 0;
}

}  // namespace

int64_t CompressGlyphBits(const BYTE* source, uint32_t length, BYTE* out, uint32_t outSize) {
  if ((source == nullptr && length != 0) || (out == nullptr && outSize != 0)) return -1;
  CodeWriter w{out, outSize, 0, false};
  uint32_t at = 0;
  while (at < length) {
    uint32_t zeros = 0;
    while (at < length && source[at] == 0) {
      ++zeros;
      ++at;
    }
    if (at == length) break;
    const bool run = length - at >= kShortestRun && EqualRun(source, length, at) >= kShortestRun;
    uint32_t count = 0;
    if (run) {
      count = EqualRun(source, length, at);
    } else {
      count = 1;
      while (at + count < length && !EndsLiteral(source, length, at + count)) ++count;
    }
    const uint32_t code = run ? count - 2 : count - 1;
    const uint32_t zeroField = zeros < kZeroExtended ? zeros : kZeroExtended;
    const uint32_t codeField = code < kLengthExtended ? code : kLengthExtended;
    w.Put(static_cast<BYTE>((run ? kRunBit : 0) | (zeroField << kZeroShift) | codeField));
    if (zeroField == kZeroExtended) w.PutExtension(zeros - kZeroExtended);
    if (codeField == kLengthExtended) w.PutExtension(code - kLengthExtended);
    if (run) {
      w.Put(source[at]);
    } else {
      for (uint32_t i = 0; i < count && !w.full; ++i) w.Put(source[at + i]);
    }
    if (w.full) return -1;
    at += count;
  }
  return w.used;
}

uint32_t CompressGlyphBitmap(TplxPdev* /*pdev*/, const BYTE* bits, BYTE* out, uint32_t outSize, uint32_t height,
                             uint32_t rowBytes) {
  const uint64_t raw = uint64_t{height} * rowBytes;
  if (raw > kLargestGlyphBitmap) return 0;
  const int64_t used = CompressGlyphBits(bits, static_cast<uint32_t>(raw), out, outSize);
  return used > 0 ? static_cast<uint32_t>(used) : 0;
}
