// Hash indexes of the description compiler and the layout writer: 64-bit
// keys to non-zero 64-bit values (record addresses, offsets, counts), so
// that looking up a rule, a symbol, a node or an offset costs the same
// however long the data file is. Memory comes from the library's heap; a
// failed growth is reported and leaves the index as it was.
#pragma once

#include <cstdint>

// A zero-filled DescIndex is an empty index.
struct DescIndex {
  uint64_t* slots;    // capacity pairs of key and value; value 0 is free
  uint32_t capacity;  // a power of two, or 0
  uint32_t count;
};

// Key kinds: the high byte of a key says what the low bytes hold, so that
// one index can serve several lookups.
constexpr uint64_t DescIndexKey(uint64_t kind, uint64_t low) { return (kind << 56) ^ (low & 0x00FFFFFFFFFFFFFFull); }

// Adds a pair; the key may already be there (lookups then meet both).
// false when memory runs out or the value is 0.
bool AddDescIndex(DescIndex* index, uint64_t key, uint64_t value);
// The value of a pair of the key (the first one met), 0 when none.
uint64_t FindDescIndex(const DescIndex* index, uint64_t key);
// The value of the first pair of the key met whose value `accept` takes,
// 0 when none; the walk meets every pair of the key, so keys made of
// hashes can be told apart by what their values name.
template <typename Accept>
uint64_t FindDescIndexIf(const DescIndex* index, uint64_t key, Accept accept);
// The value field of the first pair of the key, for changing it in place
// (never to 0); null when there is none.
uint64_t* FindDescIndexValue(DescIndex* index, uint64_t key);
// Frees the slots and leaves an empty index.
void FreeDescIndex(DescIndex* index);
// 64-bit FNV-1a hash of a text, for keys made of names.
uint64_t HashDescText(const char* text);

// The slot where the walk for a key starts (capacity above 0).
uint32_t DescIndexStart(const DescIndex* index, uint64_t key);

template <typename Accept>
uint64_t FindDescIndexIf(const DescIndex* index, uint64_t key, Accept accept) {
  if (index == nullptr || index->capacity == 0) return 0;
  uint32_t mask = index->capacity - 1;
  for (uint32_t i = DescIndexStart(index, key);; i = (i + 1) & mask) {
    uint64_t value = index->slots[2 * i + 1];
    if (value == 0) return 0;
    if (index->slots[2 * i] == key && accept(value)) return value;
  }
}
