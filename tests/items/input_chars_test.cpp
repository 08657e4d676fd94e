// Input characters of the text fields: one table of characters per field
// kind, with model function 2 set in this build (Latin-1 range, colon
// allowed in kind 1).
#include <gtest/gtest.h>

#include "items/input_chars.h"

namespace {

TEST(InputChars, ByKind) {
  struct Case {
    uint16_t ch;
    uint32_t kind;
    int allowed;
  } cases[] = {
      {':', 1, 1}, {'"', 1, 0}, {8, 1, 1},   {31, 1, 0},     {' ', 1, 1},    {255, 1, 1},
      {256, 1, 0}, {'A', 2, 1}, {7, 2, 0},   {8, 2, 1},      {'"', 2, 1},    {0x4E00, 2, 0},
      {255, 2, 1}, {'A', 0, 0}, {'A', 3, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidInputChar(c.ch, c.kind), c.allowed) << c.ch << " kind " << c.kind;
}

}  // namespace
