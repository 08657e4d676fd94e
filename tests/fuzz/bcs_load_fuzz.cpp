// Fuzz target of the .BCS cache check: the input is a stored description
// block as a cache file holds it. The target makes its size field and its
// CRC right, as a planted cache would have them, so that every mutation
// reaches the structural check; a block the check takes is walked whole
// (every link, text and condition) and its items are looked up by id.
// Seeds: tests/fuzz/corpus/bcs_load_fuzz (the sample model's block, the
// fixture block with every record kind, and the forged cache whose action
// link holds the tag alone), made again with TPLX_FUZZ_WRITE_SEEDS.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "context/library_memory.h"
#include "description/description_cache.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "description/description_relocate.h"
#include "fuzz/fuzz_seeds.h"
#include "support/description_fixture.h"

namespace {

void WriteSeeds() {
  std::ifstream in(std::string(TPLX_SOURCE_DIR) + "/data/ZTAEE1.XPD", std::ios::binary);
  std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> block = descfixture::StoredBlock(sample, nullptr);
  fuzzseeds::Write("sample_block", block);
  fuzzseeds::Write("every_record_block", descfixture::StoredBlock(descfixture::kEveryRecord));
  // Rule group 0's action list as the tag alone: once taken for null and
  // relocated to the header.
  uint64_t group = LoadU64(block.data(), kHdrRuleGroups);
  if (group != 0) {
    StoreU64(block.data(), group + kCbActions, 1);
    fuzzseeds::Write("forged_action_link", block);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (fuzzseeds::Writing()) WriteSeeds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size <= kDescHeaderSize || size > (16u << 20)) return 0;
  auto* block = static_cast<uint8_t*>(AllocZero(size));
  if (block == nullptr) return 0;
  std::memcpy(block, data, size);
  StoreU32(block, kHdrTotalSize, static_cast<uint32_t>(size));
  StoreU32(block, kHdrCacheCrc, 0);
  StoreU32(block, kHdrCacheCrc, DescriptionBlockCrc(block, size));
  StoreU32(block, kHdrCacheCrc, 0);  // as the loader hands it on
  if (RelocateDescription(block, size) == 1) {
    if (descfixture::DumpImage(block).empty()) std::abort();
    for (uint16_t id : {uint16_t{1}, uint16_t{8}, uint16_t{717}, uint16_t{718}, uint16_t{1586}, uint16_t{10001}}) {
      const uint8_t* node = FindImageItemNode(block, id);
      if (node != nullptr) GetNodeDefault(node);
    }
  }
  FreeMem(block);
  return 0;
}
