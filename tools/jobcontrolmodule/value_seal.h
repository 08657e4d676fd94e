// How the job-control module keeps secrets: a job's passwords and the
// authentication network key never reach its values file in the clear.
// They are sealed with a key of the user's own (32 random bytes kept in a
// file of their own beside the values) by the ChaCha20 stream cipher, a
// fresh nonce for every value, and kept as "sealed:" followed by the hex of
// the nonce and of the sealed bytes. The same cipher, keyed by the
// authentication user name and network key, masks the password that the
// keyed transform hands to the rendering DLL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace jobcontrolmodule {

constexpr size_t kSealKeyBytes = 32;
constexpr size_t kSealNonceBytes = 12;

// XORs `length` bytes of `data` with the ChaCha20 keystream of the key and
// nonce, the block counter starting at `counter`.
void ChaChaXor(const uint8_t* key, const uint8_t* nonce, uint32_t counter, uint8_t* data, size_t length);

// Upper-case hex of the bytes; FromHex reads it back (either case): false
// for an odd length or a character that is no hex digit.
std::string ToHex(const std::string& bytes);
bool FromHex(const std::string& hex, std::string* bytes);

// `bytes` sealed under the key with the nonce: "sealed:" + hex of the nonce
// + hex of the sealed bytes.
std::string SealBytes(const uint8_t* key, const uint8_t* nonce, const std::string& bytes);
// True for a text that SealBytes made; the bytes it sealed in `*bytes`.
// False for any other text (the caller keeps nothing of it).
bool UnsealBytes(const uint8_t* key, const std::string& sealed, std::string* bytes);

// A key of kSealKeyBytes drawn from `material` (any length): the material
// folded into the key 32 bytes at a time, each fold stirred by one
// ChaCha20 block. The same material always gives the same key.
void DeriveSealKey(const std::string& material, uint8_t* key);

}  // namespace jobcontrolmodule
