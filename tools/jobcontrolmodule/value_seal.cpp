// ChaCha20 as its standard describes it (a 256-bit key, a 96-bit nonce, a
// 32-bit block counter, 20 rounds) and the sealed form of secrets.
#include "value_seal.h"

#include <cstring>

namespace jobcontrolmodule {

namespace {

// UnsealBytes matches sizeof minus one, the 7 characters without the terminating zero.
constexpr char kSealedPrefix[] = "sealed:";
constexpr size_t kBlockBytes = 64;
// Each pass in Block runs a column round then a diagonal round, so 10 passes make 20 rounds.
constexpr int kDoubleRounds = 10;

uint32_t LoadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void StoreLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Callers pass only 16, 12, 8 and 7, so the shift by 32 - n stays below 32.
uint32_t Rotl(uint32_t v, int n) { return v << n | v >> (32 - n); }

void QuarterRound(uint32_t* s, int a, int b, int c, int d) {
  s[a] += s[b];
  s[d] = Rotl(s[d] ^ s[a], 16);
  s[c] += s[d];
  s[b] = Rotl(s[b] ^ s[c], 12);
  s[a] += s[b];
  s[d] = Rotl(s[d] ^ s[a], 8);
  s[c] += s[d];
  s[b] = Rotl(s[b] ^ s[c], 7);
}

// One 64-byte keystream block.
void Block(const uint8_t* key, const uint8_t* nonce, uint32_t counter, uint8_t* out) {
  // Words 0 to 3 hold fixed constants, 4 to 11 the key, 12 the counter and 13 to 15 the nonce;
  // initial stays unmixed so it can be added back at the end.
  uint32_t initial[16] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
  for (int i = 0; i < 8; ++i) initial[4 + i] = LoadLe32(key + 4 * i);
  initial[12] = counter;
  for (int i = 0; i < 3; ++i) initial[13 + i] = LoadLe32(nonce + 4 * i);
  uint32_t s[16];
  std::memcpy(s, initial, sizeof s);
  for (int round = 0; round < kDoubleRounds; ++round) {
    QuarterRound(s, 0, 4, 8, 12);
    QuarterRound(s, 1, 5, 9, 13);
    QuarterRound(s, 2, 6, 10, 14);
    QuarterRound(s, 3, 7, 11, 15);
    QuarterRound(s, 0, 5, 10, 15);
    QuarterRound(s, 1, 6, 11, 12);
    QuarterRound(s, 2, 7, 8, 13);
    QuarterRound(s, 3, 4, 9, 14);
  }
  for (int i = 0; i < 16; ++i) StoreLe32(out + 4 * i, s[i] + initial[i]);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void ChaChaXor(const uint8_t* key, const uint8_t* nonce, uint32_t counter, uint8_t* data, size_t length) {
  uint8_t stream[kBlockBytes];
  // With counter 1 and length 100, block 1 covers bytes 0 to 63 and block 2 bytes 64 to 99; length
  // 0 computes no block.
  for (size_t done = 0; done < length; done += kBlockBytes, ++counter) {
    Block(key, nonce, counter, stream);
    // This is 64 for full blocks and the remainder for the last one, 36 in the example above.
    size_t n = length - done < kBlockBytes ? length - done : kBlockBytes;
    for (size_t i = 0; i < n; ++i) data[done + i] ^= stream[i];
  }
}

std::string ToHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0xF];
  }
  return hex;
}

bool FromHex(const std::string& hex, std::string* bytes) {
  // An odd length is refused; an empty text succeeds with no bytes.
  if (hex.size() % 2 != 0) return false;
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = HexDigit(hex[i]);
    int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
  }
  *bytes = std::move(out);
  return true;
}

std::string SealBytes(const uint8_t* key, const uint8_t* nonce, const std::string& bytes) {
  std::string sealed = bytes;
  ChaChaXor(key, nonce, 1, reinterpret_cast<uint8_t*>(sealed.data()), sealed.size());
  // The nonce leads so that UnsealBytes can recover it: 5 bytes seal to 7 + 24 + 10 = 41
  // characters.
  return kSealedPrefix + ToHex(std::string(reinterpret_cast<const char*>(nonce), kSealNonceBytes)) + ToHex(sealed);
}

bool UnsealBytes(const uint8_t* key, const std::string& sealed, std::string* bytes) {
  constexpr size_t kPrefix = sizeof kSealedPrefix - 1;
  if (sealed.compare(0, kPrefix, kSealedPrefix) != 0) return false;
  std::string raw;
  // The first 12 decoded bytes are the nonce: fewer is refused, and exactly 12 unseals to empty
  // bytes.
  if (!FromHex(sealed.substr(kPrefix), &raw) || raw.size() < kSealNonceBytes) return false;
  std::string out = raw.substr(kSealNonceBytes);
  // XORing with the same key, nonce and counter 1 as SealBytes undoes the seal.
  ChaChaXor(key, reinterpret_cast<const uint8_t*>(raw.data()), 1, reinterpret_cast<uint8_t*>(out.data()),
            out.size());
  *bytes = std::move(out);
  return true;
}

void DeriveSealKey(const std::string& material, uint8_t* key) {
  static const uint8_t kZeroNonce[kSealNonceBytes] = {};
  std::memset(key, 0, kSealKeyBytes);
  // The length goes in first, so that material and material followed by
  // zero bytes give different keys.
  std::string input(8, '\0');
  uint64_t length = material.size();
  // Low byte first: 300 bytes of material put 0x2C, 0x01 and six zeros in front.
  for (int i = 0; i < 8; ++i) input[i] = static_cast<char>(length >> (8 * i));
  input += material;
  // Folds are up to 32 bytes each: empty material gives one fold of 8 bytes, and 40 bytes give
  // folds of 32 and 16.
  for (size_t at = 0; at < input.size(); at += kSealKeyBytes) {
    for (size_t i = 0; i < kSealKeyBytes && at + i < input.size(); ++i) key[i] ^= static_cast<uint8_t>(input[at + i]);
    uint8_t stirred[kBlockBytes];
    // One block is keyed by the key so far, with a zero nonce and counter 0; its first 32 bytes
    // replace the key, so each fold depends on every earlier one.
    Block(key, kZeroNonce, 0, stirred);
    std::memcpy(key, stirred, kSealKeyBytes);
  }
}

}  // namespace jobcontrolmodule
