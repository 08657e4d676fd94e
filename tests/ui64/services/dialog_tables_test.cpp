// The dialogs' static tables: the pages that never mark their sheet
// changed.
#include <gtest/gtest.h>

#include <utility>

#include "ui64/services/dialog_tables.h"

namespace {

TEST(DialogTables, PagesThatNeverMarkTheirSheetChanged) {
  const std::pair<uint32_t, int> cases[] = {{1020, 0}, {1025, 0}, {1019, 1}, {1021, 1}, {0, 1}};
  for (const auto& [page, answer] : cases) EXPECT_EQ(IsNotPage1020Or1025(page), answer) << page;
}

}  // namespace
