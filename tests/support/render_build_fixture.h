// Fixture of the tests that run each case through both builds of the
// settings library: the library's own operations, or the rendering DLL's
// table put in force before the sample printer's context is opened (with
// the rendering DLL's open mode) and taken back after it is freed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "context/context.h"
#include "library/context_open.h"
#include "context/library_ops.h"
#include "gr64/device/render_library_ops.h"
#include "support/devmode_fixture.h"
#include "support/sample_printer.h"

namespace renderbuild {

enum class Build { kLibrary, kRendering };

inline std::string BuildName(const ::testing::TestParamInfo<Build>& info) {
  return info.param == Build::kRendering ? "Rendering" : "Library";
}

class BuildTest : public devmodefixture::DevmodeTest, public ::testing::WithParamInterface<Build> {
 protected:
  void SetUp() override {
    if (Rendering()) UseRenderLibraryOps();
    devmodefixture::DevmodeTest::SetUp();
    if (HasFatalFailure() || !Rendering()) return;
    // The context of a PDEV: opened through the table.
    ReleaseSettingsContext(context_, kCloseFree);
    HANDLE printer = sampleprinter::SamplePrinter();
    context_ = OpenSettingsContext(printer, printer, nullptr, kModeRendering);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    devmodefixture::DevmodeTest::TearDown();
    SetLibraryOps(nullptr);
  }
  bool Rendering() const { return GetParam() == Build::kRendering; }
};

}  // namespace renderbuild

#define TPLX_BOTH_BUILDS(Suite)                                                                                     \
  INSTANTIATE_TEST_SUITE_P(Builds, Suite, ::testing::Values(renderbuild::Build::kLibrary,                          \
                                                            renderbuild::Build::kRendering),                       \
                           renderbuild::BuildName)
