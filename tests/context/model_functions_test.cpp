// Model functions: the bit set answers its listed bits (range ends
// included) and nothing beyond 256 bits; a test override turns one bit on
// or off and gives it back; model flags follow the context.
#include <gtest/gtest.h>

#include "context/context.h"
#include "library/context_open.h"
#include "context/model_functions.h"
#include "support/sample_printer.h"
#include "standin/world.h"

namespace {

TEST(ModelFunctions, BitSet) {
  for (uint32_t bit : {2u, 4u, 16u, 17u, 27u, 144u, 160u, 192u, 210u, 240u, 244u}) {
    EXPECT_EQ(HasModelFunction(bit), 1) << bit;
  }
  for (uint32_t bit : {0u, 1u, 8u, 12u, 19u, 29u, 143u, 161u, 211u, 245u, 255u, 256u, 100000u}) {
    EXPECT_EQ(HasModelFunction(bit), 0) << bit;
  }
}

TEST(ModelFunctions, TestOverrideAndItsEnd) {
  OverrideModelFunction(12, 1);
  OverrideModelFunction(2, 0);
  EXPECT_EQ(HasModelFunction(12), 1);
  EXPECT_EQ(HasModelFunction(2), 0);
  EXPECT_EQ(HasModelFunction(13), 0);
  OverrideModelFunction(12, -1);
  OverrideModelFunction(2, -1);
  EXPECT_EQ(HasModelFunction(12), 0);
  EXPECT_EQ(HasModelFunction(2), 1);
}

TEST(ModelFunctions, ModelFlagsOfContext) {
  standin::TempWorld world;
  HANDLE printer = sampleprinter::SamplePrinter();
  SettingsContext* context = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(HasModelFlag(context, 0xffffffffu), 0);
  context->work->modelFlags = 0x4;
  EXPECT_EQ(HasModelFlag(context, 0x5), 1);
  EXPECT_EQ(HasModelFlag(context, 0x1), 0);
  EXPECT_EQ(HasModelFlag(nullptr, 0x4), 0);
  ReleaseSettingsContext(context, kCloseFree);
}

}  // namespace
