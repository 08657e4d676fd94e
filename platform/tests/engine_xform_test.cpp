// Transform objects: XFORMOBJ_iGetXform fills the matrix of floats and
// answers its kind (identity, offset, scale, general).
#include <gtest/gtest.h>

#include "standin/engine.h"
#include "win/ddi.h"

namespace {

TEST(EngineXform, MatrixAndComplexity) {
  struct Row {
    XFORML m;
    ULONG kind;
  } rows[] = {
      {{1, 0, 0, 1, 0, 0}, GX_IDENTITY},
      {{1, 0, 0, 1, 5, -2}, GX_OFFSET},
      {{0.5f, 0, 0, 2, 0, 0}, GX_SCALE},
      {{0, -1, 1, 0, 0, 0}, GX_GENERAL},
  };
  for (const Row& r : rows) {
    XFORMOBJ* x = standin::CreateTransform(r.m);
    XFORML out{};
    EXPECT_EQ(XFORMOBJ_iGetXform(x, &out), r.kind);
    EXPECT_EQ(out.eM11, r.m.eM11);
    EXPECT_EQ(out.eM12, r.m.eM12);
    EXPECT_EQ(out.eDy, r.m.eDy);
    standin::DeleteTransform(x);
  }
}

}  // namespace
