// Relocation of stored description blocks:
// - Round trip: the fixture with every record kind relocates to the
//   reviewed text of tests/golden; a byte copy of the sample model's block
//   relocates to the same graph as the block itself; a rule list shared by
//   two groups is relocated once.
// - Hostile blocks (table, one damage per row): every damage is refused
//   and the block is left as it was.
// - Seeded byte flips of the sample's block are refused or, when accepted,
//   can be walked whole (run in the sanitizer build to catch any read
//   outside the block).
// - The check's own allocation failing refuses the block.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/description_fixture.h"
#include "description/description_layout.h"
#include "description/description_relocate.h"
#include "standin/core.h"

namespace {

using Block = std::vector<uint8_t>;

// Opens in binary mode so the bytes arrive exactly as stored; a path that cannot be opened yields
// an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Block SampleBlock() {
  std::string text = ReadFile(std::string(TPLX_SOURCE_DIR) + "/data/ZTAEE1.XPD");
  return descfixture::StoredBlock(text, nullptr);
}

// Takes the block by value, so relocation rewrites a copy and the caller's block stays in stored
// form; any result other than 1 is reported as the string "refused", so a refusal shows up plainly
// in a comparison with the golden text.
std::string Relocated(Block block) {
  if (RelocateDescription(block.data(), block.size()) != 1) return "refused";
  return descfixture::DumpImage(block.data());
}

// In the stored form a link is a byte offset from the start of the block, so a field is read or
// written at record offset plus field offset.
uint64_t Link(const Block& b, uint64_t record, size_t field) { return LoadU64(b.data(), record + field); }
void SetLink(Block& b, uint64_t record, size_t field, uint64_t value) { StoreU64(b.data(), record + field, value); }

// Walks the item list from the header's head link until a next link of 0 and returns the first
// node whose name key and linked key both match; a linkedKey of 0 selects the plain node rather
// than a variant. Returns 0 when nothing matches, which cannot be confused with a node because
// offset 0 is the header.
uint64_t NodeOfKey(const Block& b, uint16_t nameKey, uint16_t linkedKey = 0) {
  for (uint64_t n = Link(b, 0, kHdrItemList); n != 0; n = Link(b, n, kNodeNext)) {
    if (LoadU16(b.data(), n + kNodeNameKey) == nameKey && LoadU16(b.data(), n + kNodeLinkedKey) == linkedKey) return n;
  }
  return 0;
}

TEST(DescriptionRelocate, EveryRecordKindRelocatesToTheReviewedGraph) {
  Block block = descfixture::StoredBlock(descfixture::kEveryRecord);
  ASSERT_FALSE(block.empty());
  // Relocated works on a copy, so the block is still in stored form for the in-place relocation
  // that follows.
  EXPECT_EQ(Relocated(block), ReadFile(std::string(TPLX_SOURCE_DIR) + "/tests/description/golden/description_every_record.txt"));

  // Both groups name one option-condition list, relocated once.
  ASSERT_EQ(RelocateDescription(block.data(), block.size()), 1);
  // After relocation the links are addresses, so the group chain is followed with LoadLink instead
  // of offset arithmetic.
  const uint8_t* first = LoadLink(block.data(), kHdrRuleGroups);
  const uint8_t* second = LoadLink(first, kCbNext);
  ASSERT_NE(second, nullptr);
  // The second group follows the first directly, one condition-block size (72 bytes) later.
  EXPECT_EQ(second, first + kConditionBlockSize);
  EXPECT_EQ(LoadLink(first, kCbOptions), LoadLink(second, kCbOptions));
  const uint8_t* entry = LoadLink(LoadLink(first, kCbOptions), kOcNext);
  EXPECT_EQ(entry, LoadLink(first, kCbOptions) + kOptionConditionSize);
  EXPECT_EQ(LoadU16(entry, kOcCode), 2);
}

// Two independently relocated blocks must dump to the same text, so the dump cannot depend on
// where each block sits in memory.
TEST(DescriptionRelocate, CopyOfTheSampleBlockGivesTheSameGraph) {
  Block stored = SampleBlock();
  ASSERT_GT(stored.size(), kDescHeaderSize);
  Block copy(stored);
  std::string original = Relocated(stored);
  ASSERT_NE(original, "refused");
  EXPECT_EQ(Relocated(copy), original);
  EXPECT_NE(original.find("item 8 key"), std::string::npos);
}

// A name, used to label a failing expectation, and a damage function that is applied to a fresh
// copy of the sound block.
struct HostileCase {
  const char* name;
  std::function<void(Block&)> damage;
};

TEST(DescriptionRelocate, HostileBlocksAreRefused) {
  const Block sound = descfixture::StoredBlock(descfixture::kEveryRecord);
  ASSERT_FALSE(sound.empty());
  const uint64_t first = NodeOfKey(sound, 301);
  const uint64_t variant = NodeOfKey(sound, 301, 1);
  const uint64_t paper = NodeOfKey(sound, 310);
  const uint64_t flag = NodeOfKey(sound, 313);
  const uint64_t group = Link(sound, 0, kHdrRuleGroups);
  // Rule links are tagged as offset times 16 plus 1, so shifting right by 4 recovers the offset;
  // for example, a stored 6401 gives 400.
  const uint64_t condition = Link(sound, group, kCbOptions) >> 4;
  const uint64_t jobStart = Link(sound, Link(sound, 0, kHdrCommandGroups), kBlkThen);
  const uint64_t options = Link(sound, first, kNodeOptions);
  const HostileCase cases[] = {
      {"offset past the end", [&](Block& b) { SetLink(b, first, kNodeOptions, b.size() + 8); }},
      {"odd offset", [&](Block& b) { SetLink(b, first, kNodeOptions, options + 1); }},
      {"offset into the header", [&](Block& b) { SetLink(b, first, kNodeOptions, 64); }},
      {"untagged rule link", [&](Block& b) { SetLink(b, group, kCbFirst, Link(b, group, kCbFirst) >> 4); }},
      {"tag with other low bits", [&](Block& b) { SetLink(b, group, kCbOptions, Link(b, group, kCbOptions) + 2); }},
      {"tag alone as action list", [&](Block& b) { SetLink(b, group, kCbActions, 1); }},
      {"tag alone as second action list", [&](Block& b) { SetLink(b, group, kCbActions2, 1); }},
      {"tag alone as condition code", [&](Block& b) { SetLink(b, group, kCbFirst, 1); }},
      {"tag alone as next rule",
       [&](Block& b) { SetLink(b, condition + kOptionConditionSize, kOcNext, 1); }},
      {"item list cycle",
       [&](Block& b) {
         // Finds the last node, then points its next link back at the head, so the list closes
         // into a loop.
         uint64_t last = Link(b, 0, kHdrItemList);
         while (Link(b, last, kNodeNext) != 0) last = Link(b, last, kNodeNext);
         SetLink(b, last, kNodeNext, Link(b, 0, kHdrItemList));
       }},
      {"rule list cycle",
       [&](Block& b) { SetLink(b, condition + kOptionConditionSize, kOcNext, condition * 16 + 1); }},
      {"unterminated text at the block end",
       [&](Block& b) {
         // Appends 8 'A' bytes with no terminating zero and updates the size field to match, so
         // only the unterminated text remains as damage.
         size_t end = b.size();
         b.resize(end + 8, 'A');
         StoreU32(b.data(), kHdrTotalSize, static_cast<uint32_t>(b.size()));
         SetLink(b, options, kOptText, end);
       }},
      {"unterminated version text", [&](Block& b) { std::fill(b.begin(), b.begin() + 32, 'A'); }},
      {"font count beyond the block", [&](Block& b) { StoreU32(b.data(), kHdrDeviceFontCount, 0x10000000); }},
      {"font array without count", [&](Block& b) { StoreU32(b.data(), kHdrFontCartridgeCount, 0); }},
      {"command kind 9", [&](Block& b) { SetLink(b, jobStart, kCnKind, 9); }},
      {"command text length", [&](Block& b) { SetLink(b, jobStart, kCnStringLength, 200); }},
      {"options on an unknown UI type", [&](Block& b) { StoreU16(b.data(), flag + kNodeUiType, 0x0005); }},
      {"variant options of another type",
       [&](Block& b) { SetLink(b, variant, kNodeOptions, Link(b, flag, kNodeOptions)); }},
      {"two plain nodes owning one list", [&](Block& b) { SetLink(b, paper, kNodeOptions, options); }},
      {"records overlapping",
       [&](Block& b) { SetLink(b, Link(b, paper, kNodeOptions), kOptPaperAreas, first + 8); }},
      {"slot naming another item", [&](Block& b) { SetLink(b, 0, DescItemSlotOffset(1), paper); }},
      {"last slot naming another item, after sound ones",
       [&](Block& b) {
         // Finds the last non-zero direct slot, then points it at a node of another id: paper, or
         // the first node if the slot already names paper.
         size_t last = 0;
         for (size_t field = kHdrFirstSlot; field < kHdrFirstSlot + 8 * kHdrSlotCount; field += 8) {
           if (Link(b, 0, field) != 0) last = field;
         }
         SetLink(b, 0, last, Link(b, 0, last) == paper ? first : paper);
       }},
      {"slot naming an options record", [&](Block& b) { SetLink(b, 0, DescItemSlotOffset(1586), options); }},
      {"rule group field naming no group", [&](Block& b) { SetLink(b, first, kNodeRuleGroup, paper); }},
      {"rule groups not 72 bytes apart", [&](Block& b) { SetLink(b, group, kCbNext, group + 144); }},
      {"size field matching a truncated file",
       [&](Block& b) {
         // The size field is made to agree with the shortened block, so the refusal must come from
         // links that now point past the end.
         b.resize(b.size() - 64);
         StoreU32(b.data(), kHdrTotalSize, static_cast<uint32_t>(b.size()));
       }},
      {"size field off by one", [&](Block& b) { StoreU32(b.data(), kHdrTotalSize, static_cast<uint32_t>(b.size() + 1)); }},
      {"text starting inside a record", [&](Block& b) { SetLink(b, options, kOptText, first + 8); }},
      {"condition code inside a record", [&](Block& b) { SetLink(b, group, kCbFirst, (first + 8) * 16 + 1); }},
      {"record laid over a text",
       [&](Block& b) { SetLink(b, first, kNodeCommandTexts, Link(b, options, kOptText)); }},
  };
  // Each case damages its own copy; the snapshot is taken after the damage, so the second
  // expectation requires a refusal to leave every byte untouched.
  for (const HostileCase& c : cases) {
    Block block(sound);
    c.damage(block);
    const Block damaged(block);
    EXPECT_EQ(RelocateDescription(block.data(), block.size()), 0) << c.name;
    EXPECT_EQ(block, damaged) << c.name;
  }
  // The undamaged block is accepted, so each refusal above comes from its damage alone.
  Block block(sound);
  EXPECT_EQ(RelocateDescription(block.data(), block.size()), 1);
}

TEST(DescriptionRelocate, SeededByteFlipsAreRefusedOrWalkable) {
  const Block sound = SampleBlock();
  ASSERT_GT(sound.size(), kDescHeaderSize);
  // A fixed seed makes every round, and any failing round number, reproducible.
  std::mt19937 random(20261213);
  int refused = 0;
  for (int round = 0; round < 2000; ++round) {
    Block block(sound);
    // Rounds cycle through 1, 2 and 3 flips.
    int flips = 1 + round % 3;
    for (int i = 0; i < flips; ++i) {
      // Half the flips fall on the header, where most links live.
      size_t range = round % 2 == 0 ? kDescHeaderSize : block.size();
      // Each flip toggles one randomly chosen bit of one randomly chosen byte within the range.
      block[random() % range] ^= static_cast<uint8_t>(1u << (random() % 8));
    }
    const Block damaged(block);
    if (RelocateDescription(block.data(), block.size()) == 1) {
      // An accepted block must be walkable from end to end; producing a dump exercises every link
      // that was relocated.
      EXPECT_FALSE(descfixture::DumpImage(block.data()).empty());
    } else {
      ++refused;
      EXPECT_EQ(block, damaged) << "round " << round;
    }
  }
  // At least one refusal shows that the flips actually reach the checks.
  EXPECT_GT(refused, 0);
}

TEST(DescriptionRelocate, CheckWithoutMemoryRefuses) {
  Block block = descfixture::StoredBlock(descfixture::kEveryRecord);
  const Block stored(block);
  // Allocation is made to fail before relocation runs, so the check cannot get its working memory
  // and must refuse. It is reset with -1 before the block is compared with its stored copy.
  standin::FailAllocationAfter(0);
  EXPECT_EQ(RelocateDescription(block.data(), block.size()), 0);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(block, stored);
}

}  // namespace
