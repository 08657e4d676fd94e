// Open-addressing hash index with linear probing, kept at most half full.
#include "description/description_index.h"

#include "context/library_memory.h"

namespace {

// A first growth makes 64 slot pairs; Grow refuses to go past 2^30, so an index never holds more
// than 2^29 pairs.
constexpr uint32_t kFirstCapacity = 64;
constexpr uint32_t kMostCapacity = 1u << 30;

uint64_t Mix(uint64_t key) {
  key ^= key >> 33;
  key *= 0xFF51AFD7ED558CCDull;
  key ^= key >> 33;
  key *= 0xC4CEB9FE1A85EC53ull;
  key ^= key >> 33;
  return key;
}

// Probes linearly from the hashed slot, wrapping with the mask (slot 63 of 64 moves on to 0). A
// pair with an equal key is placed again, never replaced.
void Place(uint64_t* slots, uint32_t capacity, uint64_t key, uint64_t value) {
  uint32_t mask = capacity - 1;
  uint32_t i = static_cast<uint32_t>(Mix(key)) & mask;
  while (slots[2 * i + 1] != 0) i = (i + 1) & mask;
  slots[2 * i] = key;
  slots[2 * i + 1] = value;
}

// Doubles the table; false when memory runs out or it cannot grow.
bool Grow(DescIndex* index) {
  uint32_t capacity = index->capacity == 0 ? kFirstCapacity : index->capacity * 2;
  if (capacity > kMostCapacity) return false;
  auto* slots = static_cast<uint64_t*>(AllocZero(static_cast<size_t>(capacity) * 2 * sizeof(uint64_t)));
  if (slots == nullptr) return false;
  // Positions depend on the mask, so every used pair is placed anew; the old slots are freed only
  // after the new ones are filled.
  for (uint32_t i = 0; i < index->capacity; ++i) {
    if (index->slots[2 * i + 1] != 0) Place(slots, capacity, index->slots[2 * i], index->slots[2 * i + 1]);
  }
  FreeMem(index->slots);
  index->slots = slots;
  index->capacity = capacity;
  return true;
}

}  // namespace

uint32_t DescIndexStart(const DescIndex* index, uint64_t key) {
  return static_cast<uint32_t>(Mix(key)) & (index->capacity - 1);
}

bool AddDescIndex(DescIndex* index, uint64_t key, uint64_t value) {
  if (index == nullptr || value == 0) return false;
  // Keeps count at most half of capacity: with capacity 64, the 33rd pair (66 > 64) doubles it to
  // 128, and an empty index grows to 64 on its first add.
  if ((index->count + 1) * 2 > index->capacity && !Grow(index)) return false;
  Place(index->slots, index->capacity, key, value);
  ++index->count;
  return true;
}

uint64_t FindDescIndex(const DescIndex* index, uint64_t key) {
  return FindDescIndexIf(index, key, [](uint64_t) { return true; });
}

uint64_t* FindDescIndexValue(DescIndex* index, uint64_t key) {
  if (index == nullptr || index->capacity == 0) return nullptr;
  uint32_t mask = index->capacity - 1;
  // The walk ends at the first free slot, which the half-full rule guarantees exists.
  for (uint32_t i = DescIndexStart(index, key);; i = (i + 1) & mask) {
    if (index->slots[2 * i + 1] == 0) return nullptr;
    // The pointer points into slots and stops being valid once a later add grows the index.
    if (index->slots[2 * i] == key) return &index->slots[2 * i + 1];
  }
}

void FreeDescIndex(DescIndex* index) {
  if (index == nullptr) return;
  FreeMem(index->slots);
  *index = DescIndex{};
}

uint64_t HashDescText(const char* text) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (const char* p = text; p != nullptr && *p != 0; ++p) {
    hash ^= static_cast<uint8_t>(*p);
    hash *= 0x100000001B3ull;
  }
  return hash;
}
