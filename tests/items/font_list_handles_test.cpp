// Font-list blocks by handle:
// - Handles are never 0 and never given twice in a context, also after a
//   block was freed, so a stale handle (or one an image brought from
//   elsewhere) resolves to nothing instead of another block.
// - The table grows past its first capacity without losing a block, and
//   freeing them all (as the context's release does) leaves nothing.
// - A block that cannot be taken stays the caller's.
#include "items/font_list_handles.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "context/library_memory.h"
#include "standin/core.h"
#include "support/sample_printer.h"

namespace {

using FontListHandlesTest = sampleprinter::SampleContextTest;

TEST_F(FontListHandlesTest, HandlesAreUniqueAndStaleOnesResolveToNothing) {
  size_t baseline = standin::LiveAllocations();
  std::vector<void*> blocks;
  std::set<uint32_t> handles;
  for (int i = 0; i < 9; ++i) {
    blocks.push_back(AllocZero(8));
    uint32_t handle = AddFontListBlock(context_, blocks.back());
    EXPECT_NE(handle, 0u);
    EXPECT_TRUE(handles.insert(handle).second);
  }
  int i = 0;
  for (uint32_t handle : handles) EXPECT_EQ(GetFontListBlock(context_, handle), blocks[i++]);
  uint32_t first = *handles.begin();
  FreeFontListBlock(context_, first);
  EXPECT_EQ(GetFontListBlock(context_, first), nullptr);
  FreeFontListBlock(context_, first);  // a second free is ignored
  uint32_t again = AddFontListBlock(context_, AllocZero(8));
  EXPECT_EQ(handles.count(again), 0u);
  EXPECT_EQ(GetFontListBlock(context_, 0), nullptr);
  EXPECT_EQ(GetFontListBlock(context_, 0x7FFFFFFF), nullptr);
  FreeAllFontListBlocks(context_);
  EXPECT_EQ(standin::LiveAllocations(), baseline);
  EXPECT_EQ(GetFontListBlock(context_, again), nullptr);
}

TEST_F(FontListHandlesTest, ABlockThatCannotBeTakenStaysTheCallers) {
  void* block = AllocZero(8);
  standin::FailAllocationAfter(0);  // the handle table
  EXPECT_EQ(AddFontListBlock(context_, block), 0u);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(AddFontListBlock(context_, nullptr), 0u);
  EXPECT_EQ(AddFontListBlock(nullptr, block), 0u);
  FreeMem(block);
}

}  // namespace
