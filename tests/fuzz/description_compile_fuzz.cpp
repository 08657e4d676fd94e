// Fuzz target of the data-file compiler: the input is a data file, compiled
// with the driver's own name tables and laid out as a stored block. A
// block the compiler lays out with any statement in it must pass the check
// a .BCS cache gets, and its graph is then walked whole. Inputs above 1 MB are skipped (the cap
// on Judge code is proportional to the file, so work stays linear).
// Seeds: tests/fuzz/corpus/description_compile_fuzz (the sample model's
// data file, a small one, and the Judge chain and fan-out that the cap
// stops).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "context/library_memory.h"
#include "description/description_compiler.h"
#include "description/description_layout.h"
#include "description/description_relocate.h"
#include "description/description_writer.h"
#include "support/description_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  DescriptionCompileState* state = ParseDescriptionText(data, static_cast<uint32_t>(size), nullptr);
  if (state == nullptr) return 0;
  size_t bytes = MeasureDescription(state);
  auto* block = bytes != 0 ? static_cast<uint8_t*>(AllocZero(bytes)) : nullptr;
  if (block == nullptr) {
    FreeCompileState(state);
    return 0;
  }
  // A file without statements lays out as the header alone, which no
  // cache holds.
  if (SerializeDescription(block, bytes, state) == 1 && bytes > kDescHeaderSize) {
    if (RelocateDescription(block, bytes) != 1) std::abort();
    if (descfixture::DumpImage(block).empty()) std::abort();
  }
  FreeMem(block);
  return 0;
}
