// Layout of a compiled description: the compile state written as one
// block, the 16,360-byte header followed by the rule section, the item
// section and the strings, command groups and font lists. Every link is an
// offset from the block's start (rule links and command conditions tagged
// as offset x 16 + 1), so the block is also the byte content of the .BCS
// cache file; description_relocate.h turns it into pointer form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "description/description_compiler.h"

// A compiled description in pointer form: the block itself, read through
// the field helpers of description_layout.h.
struct DescriptionImage;

// The bytes of an image, for the field helpers; the image keeps owning
// them.
inline const uint8_t* DescriptionBytes(const DescriptionImage* image) {
  return reinterpret_cast<const uint8_t*>(image);
}

// Bytes that the layout writes for the rule section, the item section and
// the strings, command groups and font lists of a compile state. They
// measure exactly what SerializeDescription writes; the lists the layout
// walks are left as they were found.
size_t MeasureRuleData(DescriptionCompileState* state);
size_t MeasureOptionLists(DescriptionCompileState* state);
size_t MeasureStringsAndFontLists(DescriptionCompileState* state);
// The size of the whole block: 16,360 plus the three measures; 0 for a
// null state or a description too large for the 32-bit size field.
size_t MeasureDescription(DescriptionCompileState* state);

// Lays the compile state out into `block` (zero-filled, `size` bytes, as
// MeasureDescription gave), the size field included, and frees the state
// in every case. 1 on success; 0 when the state does not fit the block or
// memory for the layout's table of shared lists runs out.
int SerializeDescription(uint8_t* block, size_t size, DescriptionCompileState* state);
