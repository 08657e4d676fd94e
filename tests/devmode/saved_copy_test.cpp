// The saved copy's own font lists.
//  - A 3-row font table gets its own 384-byte copy that survives freeing
//    the current list.
//  - A second snapshot frees the first one's duplicates, and freeing the
//    saved lists twice is harmless (no leak, no double free under ASan).
#include <gtest/gtest.h>

#include <cstring>

#include "context/context.h"
#include "context/library_memory.h"
#include "devmode/saved_copy.h"
#include "items/font_list_handles.h"
#include "items/items.h"
#include "support/sample_printer.h"

namespace {

constexpr uint16_t kFontTableNum = 10004;
constexpr uint16_t kFontTable = 10005;
constexpr size_t kThreeRows = 3 * 128;

using SavedCopy = sampleprinter::SampleContextTest;

TEST_F(SavedCopy, FontTableGetsItsOwnCopy) {
  auto* rows = static_cast<unsigned char*>(AllocZero(kThreeRows));
  ASSERT_NE(rows, nullptr);
  for (size_t i = 0; i < kThreeRows; ++i) rows[i] = static_cast<unsigned char>(i * 7);
  uint32_t current = AddFontListBlock(context_, rows);
  ASSERT_NE(current, 0u);
  SetItemValue(context_, kFontTableNum, 3);
  SetItemValue(context_, kFontTable, current);

  EXPECT_EQ(SaveSettingsSnapshot(context_), 1);
  auto saved = static_cast<uint32_t>(GetSavedItemValue(context_, kFontTable));
  EXPECT_EQ(GetSavedItemValue(context_, kFontTableNum), 3u);
  ASSERT_NE(saved, 0u);
  EXPECT_NE(saved, current);
  FreeFontListBlock(context_, current);
  SetItemValue(context_, kFontTable, 0);
  const void* copy = GetFontListBlock(context_, saved);
  ASSERT_NE(copy, nullptr);
  for (size_t i = 0; i < kThreeRows; ++i) {
    ASSERT_EQ(static_cast<const unsigned char*>(copy)[i], static_cast<unsigned char>(i * 7)) << i;
  }

  // The next snapshot frees the earlier duplicate; the current list is
  // gone, so the saved copy has none.
  EXPECT_EQ(SaveSettingsSnapshot(context_), 1);
  EXPECT_EQ(GetFontListBlock(context_, saved), nullptr);
  EXPECT_EQ(GetSavedItemValue(context_, kFontTableNum), 0u);
  EXPECT_EQ(GetSavedItemValue(context_, kFontTable), 0u);
  EXPECT_EQ(FreeSnapshotFontLists(context_), 1);
  EXPECT_EQ(FreeSnapshotFontLists(context_), 1);
}

TEST_F(SavedCopy, WithoutSavedCopy) {
  EXPECT_EQ(SaveSettingsSnapshot(nullptr), 0);
  EXPECT_EQ(FreeSnapshotFontLists(nullptr), 0);
  BYTE* saved = context_->work->savedCopy;
  context_->work->savedCopy = nullptr;
  EXPECT_EQ(SaveSettingsSnapshot(context_), 0);
  EXPECT_EQ(FreeSnapshotFontLists(context_), 0);
  context_->work->savedCopy = saved;
}

}  // namespace
