// Relocation of a compiled description: a block in stored form (as laid
// out, or as read from a .BCS file) is checked and its offsets turned into
// pointers in place. A block from a file is outside input: every link is
// checked before any is followed, so a damaged or planted cache is refused
// instead of being trusted.
#pragma once

#include <cstddef>
#include <cstdint>

// Checks the stored block of `size` bytes and, when it is sound, turns
// every link into a pointer (block start + offset). 1 when the block is
// now in pointer form; 0 when a check failed or memory for the check ran
// out, and the block is then unchanged.
int RelocateDescription(uint8_t* block, size_t size);
