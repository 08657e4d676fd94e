// Small queries on a context's items and description nodes.
//  - GetCustomFuncItemValue answers only for items 1505 to 1536.
//  - Nodes by name key, the node's own condition, and the option walk of a
//    list node (none for a node of another type).
#include <gtest/gtest.h>

#include "description/description_query.h"
#include "files/context_queries.h"
#include "items/items.h"
#include "support/sample_printer.h"

namespace {

using ContextQueries = sampleprinter::SampleContextTest;

TEST_F(ContextQueries, CustomFunctionItems) {
  SetItemValue(context_, 1505, 1);
  SetItemValue(context_, 1536, 1);
  struct Case {
    uint16_t id;
    ULONG_PTR value;
  } cases[] = {{1504, 0}, {1505, 1}, {1506, 0}, {1536, 1}, {1537, 0}};
  for (const Case& c : cases) EXPECT_EQ(GetCustomFuncItemValue(context_, c.id), c.value) << c.id;
}

TEST_F(ContextQueries, NodesAndTheirOptions) {
  const uint8_t* paper = FindItemNode(8, context_);
  ASSERT_NE(paper, nullptr);
  uint16_t key = GetNodeNameKey(paper);
  EXPECT_EQ(GetItemNode(context_, key), FindNodeByNameKey(key, context_));
  EXPECT_EQ(IsItemIdConstrained(context_, 0), 0u);
  EXPECT_EQ(IsItemIdConstrained(context_, key), 0u);
  const uint8_t* first = GetNodeOptions(paper);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetNextOptionNode(paper, first), GetNextOption(first));
  const uint8_t* copies = FindItemNode(12, context_);  // a number item: no options to walk
  if (copies != nullptr) {
    EXPECT_EQ(GetNextOptionNode(copies, first), nullptr);
  }
  EXPECT_EQ(GetNextOptionNode(nullptr, first), nullptr);
}

}  // namespace
